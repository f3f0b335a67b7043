#pragma once

#include "data/domain/calendar_days.h"
#include "platform/sql/live_query.h"

#include <QFuture>
#include <QObject>

#include <memory>

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

// One cell of the month grid; a blank cell has no day and no counts.
struct CalendarCell {
    std::optional<QDate> day;
    int open = 0;
    int done = 0;
    bool operator==(const CalendarCell&) const = default;
};

// The calendar without widgets: the shown month, the selected day and the add field, over the live
// tasks, archive and main list. Today is read from the clock at every call, so that the screen follows
// midnight at its next redraw. A live query that loads or has failed counts as empty.
// Only the days in view are read: the shown month and the selected day, from the store. While the
// screen is hidden it follows nothing and holds no task; it reads again when shown.
class CalendarPageController final : public QObject {
    Q_OBJECT
public:
    explicit CalendarPageController(AppServices& appServices, QObject* parent = nullptr);

    QDate today() const;
    const QDate& month() const { return m_month; }
    const QDate& selected() const { return m_selected; }
    bool adding() const { return m_adding; }
    const std::optional<db::TaskList>& mainList() const { return m_mainList; }
    // Whether the screen is in view; only then does the calendar read and follow the store.
    void setShown(bool shown);
    // How many tasks have been put on their days so far: what the calendar's changes have cost.
    qint64 placedTasks() const { return m_placedTasks; }

    std::vector<CalendarCell> cells() const;
    bool selectedIsPast() const { return m_selected < today(); }
    // The Add task button: a main list to add to and a day that is not over.
    bool canAdd() const { return m_mainList && !selectedIsPast(); }
    bool showsQuickAdd() const { return m_adding && m_mainList; }
    // Moves on whenever the tasks of the selected day may have changed, and only then: a tick or a
    // rename moves on the days of the tasks it replaced, anything else every day.
    quint64 selectedRevision() const;
    std::vector<db::Task> selectedOpen() const;
    std::vector<db::Task> selectedDone() const;
    std::vector<db::ArchiveEntry> selectedArchived() const;
    bool selectedIsEmpty() const;

    void showPreviousMonth();
    void showNextMonth();
    void goToday();
    void selectDay(const QDate& day);
    void toggleAdding();
    void closeAdding();
    // A task of the main list planned for the selected day; nothing without a main list.
    QFuture<void> addTask(const QString& title);

signals:
    // The stored tasks, archive or main list changed.
    void dataChanged();
    // The month, the selected day or the add field changed.
    void viewChanged();

private:
    void reload();
    // Follows the tasks of the days in view, when they are not those followed already.
    void follow();
    void takeTasks();
    void forgetTasks();
    void everyDayChanged();

    AppServices& m_appServices;
    QDate m_month;
    QDate m_selected;
    bool m_adding = false;
    bool m_shown = false;
    std::optional<db::TaskList> m_mainList;
    std::map<QDate, std::vector<db::ArchiveEntry>> m_archived;
    // The main list's tasks from the first day in view up to the day after the last.
    std::optional<std::tuple<QString, QDate, QDate>> m_followed;
    std::unique_ptr<sql::LiveQuery<repo::TaskRecords>> m_query;
    std::shared_ptr<const repo::TaskRecords> m_tasks = std::make_shared<const repo::TaskRecords>();
    domain::TaskDays m_days;
    quint64 m_revision = 0;
    quint64 m_everyDayRevision = 0;
    std::map<QDate, quint64> m_dayRevisions;
    qint64 m_placedTasks = 0;
};

} // namespace tavrik::ui
