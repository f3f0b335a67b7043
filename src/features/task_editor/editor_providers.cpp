#include "features/task_editor/editor_providers.h"

#include "core/app_services.h"
#include "data/api/api_client.h"
#include "data/repository/repository.h"

namespace tavrik::ui {

EditorProviders& EditorProviders::of(AppServices& providers)
{
    if (auto* existing = providers.findChild<EditorProviders*>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new EditorProviders(providers);
}

EditorProviders::EditorProviders(AppServices& providers)
    : QObject(&providers)
    , subTasksProvider([&providers](const QString& parentId) {
        return providers.repositoryProvider.read().watchSubTasks(parentId);
    })
    , allSubTasksProvider([&providers] { return providers.repositoryProvider.read().watchAllSubTasks(); })
    , peopleProvider([&providers] { return providers.apiClientProvider.read().people(); })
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
