#pragma once

#include "data/domain/calendar_days.h"

#include <QFuture>
#include <QObject>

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
class CalendarPageController final : public QObject {
    Q_OBJECT
public:
    explicit CalendarPageController(AppServices& providers, QObject* parent = nullptr);

    QDate today() const;
    const QDate& month() const { return m_month; }
    const QDate& selected() const { return m_selected; }
    bool adding() const { return m_adding; }
    const std::optional<db::TaskList>& mainList() const { return m_mainList; }
    const domain::DayBuckets& buckets() const { return m_buckets; }

    std::vector<CalendarCell> cells() const;
    bool selectedIsPast() const { return m_selected < today(); }
    // The Add task button: a main list to add to and a day that is not over.
    bool canAdd() const { return m_mainList && !selectedIsPast(); }
    bool showsQuickAdd() const { return m_adding && m_mainList; }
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

    AppServices& m_providers;
    QDate m_month;
    QDate m_selected;
    bool m_adding = false;
    std::optional<db::TaskList> m_mainList;
    domain::DayBuckets m_buckets;
};

} // namespace tavrik::ui
