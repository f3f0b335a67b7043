/*
 * Wires the checklist and people providers to the repository and the API client, and turns the
 * flat list of checklist items into counts per parent. The loaders look up the repository or
 * client when they run, not when the set is constructed.
 */
#include "features/task_editor/editor_providers.h"

#include "core/app_services.h"
#include "data/api/api_client.h"
#include "data/repository/repository.h"

namespace tavrik::ui {

EditorProviders& EditorProviders::of(AppServices& appServices)
{
    if (auto* existing = appServices.findChild<EditorProviders*>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    // The constructor makes appServices the QObject parent, which deletes this object later and
    // lets the next findChild call find it.
    return *new EditorProviders(appServices);
}

EditorProviders::EditorProviders(AppServices& appServices)
    : QObject(&appServices)
    , subTasksProvider([&appServices](const QString& parentId) {
        return appServices.repositoryProvider.read().watchSubTasks(parentId);
    })
    , allSubTasksProvider([&appServices] { return appServices.repositoryProvider.read().watchAllSubTasks(); })
    , peopleProvider([&appServices] { return appServices.apiClientProvider.read().people(); })
{
}

QHash<QString, SubTaskCount> EditorProviders::subTaskCounts()
{
    const auto& value = allSubTasksProvider.value();
    return value.data ? countSubTasks(*value.data) : QHash<QString, SubTaskCount>{};
}

QHash<QString, SubTaskCount> countSubTasks(const std::vector<db::SubTask>& items)
{
    QHash<QString, SubTaskCount> counts;
    for (const db::SubTask& item : items) {
        // Skipped before the lookup below, because operator[] inserts an entry: a parent with only
        // deleted items must get none. With one open, one done and one deleted item, the count is
        // 1 of 2.
        if (item.deletedAt)
            continue;
        SubTaskCount& count = counts[item.taskId];
        ++count.total;
        if (item.done)
            ++count.done;
    }
    return counts;
}

} // namespace tavrik::ui
