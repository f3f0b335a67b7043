#pragma once

#include "data/repository/task_records.h"
#include "data/db/gen/tables.h"

#include <QFuture>
#include <QMetaObject>
#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

// The logic of the home screen's main section without widgets: the active space's main list and its
// tasks for the day, the counts line, and what its buttons write. Nothing is written without a main
// list.
class MainSectionController final : public QObject {
    Q_OBJECT
public:
    explicit MainSectionController(AppServices& appServices, QObject* parent = nullptr);

    // None while the main list loads or does not exist yet.
    const std::optional<db::TaskList>& mainList() const { return m_mainList; }
    const repo::TaskRecords& tasks() const { return *m_tasks; }
    // The same, shared with the live query that read them: a list view given it again copies nothing.
    const std::shared_ptr<const repo::TaskRecords>& sharedTasks() const { return m_tasks; }
    // "Syncing your account…" without a main list, else the open and done counts; a blank line while only
    // the first part of a long list is read, as a count of that part would be wrong.
    QString subtitle() const;
    // The titles of the open tasks in list order, for reading aloud.
    QStringList openTitles() const;
    bool canOpenSticky() const;

    // A task for today in the main list.
    QFuture<void> addTask(const QString& title);
    QFuture<void> sortOpenFirst();
    // For the card of the project tasks assigned to the user.
    static QFuture<void> toggleProjectTask(AppServices& appServices, const db::ProjectTask& task);
    void openSticky();

signals:
    void changed();

private:
    void followMainList();
    void followTasks();
    // Counts the open tasks of fresh, the next result after m_tasks.
    void countOpen(const std::shared_ptr<const repo::TaskRecords>& fresh);

    AppServices& m_appServices;
    std::optional<db::TaskList> m_mainList;
    std::shared_ptr<const repo::TaskRecords> m_tasks = std::make_shared<const repo::TaskRecords>();
    QMetaObject::Connection m_tasksConnection;
    int m_openCount = 0;
    bool m_tasksPartial = false;
};

} // namespace tavrik::ui
