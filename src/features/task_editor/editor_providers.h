#pragma once

#include "core/providers/future_provider.h"
#include "core/providers/provider.h"
#include "data/db/gen/tables.h"
#include "platform/json.h"

#include <QHash>
#include <QObject>

#include <vector>

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

// The checklist's done and total items of one parent.
struct SubTaskCount {
    int done = 0;
    int total = 0;
    bool operator==(const SubTaskCount&) const = default;
};

// The providers of the checklist and of the people suggested as assignees, kept for the life of the
// window's container like the others.
class EditorProviders final : public QObject {
    Q_OBJECT
public:
    using SubTasks = std::vector<db::SubTask>;

    // The one set of the container, made on first use.
    static EditorProviders& of(AppServices& appServices);

    explicit EditorProviders(AppServices& appServices);

    // The live items of a parent, by position then creation time.
    ProviderFamily<SubTasks> subTasksProvider;
    // Every live item of every parent.
    StreamProvider<SubTasks> allSubTasksProvider;
    // The people the user works with, in the server's order; fetched once.
    FutureProvider<std::vector<Json>> peopleProvider;

    // Parent id to its counts; parents without live items have no entry, and the map is empty while the
    // items load.
    QHash<QString, SubTaskCount> subTaskCounts();
};

QHash<QString, SubTaskCount> countSubTasks(const std::vector<db::SubTask>& items);

} // namespace tavrik::ui
