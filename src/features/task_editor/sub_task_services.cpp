// The checklist's writes, kept apart from its widget so that the widget only shows and asks.
#include "features/task_editor/sub_task_editor.h"

#include "core/app_services.h"
#include "data/repository/repository.h"
#include "features/task_editor/editor_providers.h"

namespace tavrik::ui {

// The returned functions hold appServices by reference, so it must outlive them; parentId is
// copied because create is called after this method has returned.
SubTaskEditor::Services SubTaskEditor::servicesOf(AppServices& appServices, const QString& parentId)
{
    Services services;
    services.items = &EditorProviders::of(appServices).subTasksProvider(parentId);
    services.create = [&appServices, parentId](const QString& title) {
        // createSubTask yields the new item, while Services::create promises a QFuture<void>, so
        // the empty continuation drops the value.
        return appServices
            .write([parentId, title](repo::Repository& repository) {
                return repository.createSubTask(parentId, title);
            })
            .then([](const db::SubTask&) {});
    };
    // The inner function takes its own copy of the item, so the write does not depend on the
    // caller's reference staying valid.
    services.toggle = [&appServices](const db::SubTask& item) {
        return appServices.write(
            [item](repo::Repository& repository) { return repository.toggleSubTask(item); });
    };
    services.remove = [&appServices](const db::SubTask& item) {
        return appServices.write(
            [item](repo::Repository& repository) { return repository.deleteSubTask(item); });
    };
    return services;
}

} // namespace tavrik::ui
