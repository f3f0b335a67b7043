#pragma once

#include "data/repository/task_records.h"
#include "features/lists/list_screen_controller.h"

namespace tavrik::ui {

// The logic of the main-list page, without widgets: the active space's main list and its tasks, the
// switch that hides done tasks (on when the page opens, never stored), and the page's writes.
class MainListController final : public QObject {
    Q_OBJECT
public:
    explicit MainListController(AppServices& appServices, QObject* parent = nullptr);

    // None while loading and when the active space has no main list.
    std::optional<db::TaskList> mainList() const;
    // Every task of the main list as the list pages show them; empty without a main list.
    std::vector<db::Task> tasks() const;
    // The tasks shown: all of them while done ones are shown, else the open ones, in the same order. The
    // list's own result when that is all of it: a long list is neither copied nor described again whole.
    std::shared_ptr<const repo::TaskRecords> shownTasks() const;
    QStringList openTaskTitles() const;
    bool showDone() const { return m_showDone; }
    void toggleShowDone();

    // "Today · " and the date in the interface language.
    QString title() const;
    // Dated today; fails without a main list.
    QFuture<db::Task> addTask(const QString& title);
    // The whole main list, done tasks included even while hidden; none without a main list.
    std::optional<ExportedText> exportText() const;

signals:
    void mainListChanged();
    void tasksChanged();

private:
    void followMainList();
    // The list's own result, shared; an empty one without a main list.
    std::shared_ptr<const repo::TaskRecords> allTasks() const;

    AppServices& m_appServices;
    std::optional<QString> m_followedId;
    QMetaObject::Connection m_tasksConnection;
    bool m_showDone = true;
};

} // namespace tavrik::ui
