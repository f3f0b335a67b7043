#pragma once

#include "features/calendar/calendar_page_controller.h"

#include <QWidget>

class QLabel;

namespace tavrik::ui {

class DayCell;

// The weekday names over up to six weeks of day cells. The cells are made once and updated in place.
class MonthGrid final : public QWidget {
    Q_OBJECT
public:
    explicit MonthGrid(QWidget* parent = nullptr);

    void setWeekdays(const QStringList& names);
    void setCells(const std::vector<CalendarCell>& cells, const QDate& today, const QDate& selected);
    // The cells of the weeks shown, blanks included, in reading order.
    QList<DayCell*> shownCells() const;
    DayCell* cellOf(const QDate& day) const;

signals:
    void dayTapped(const QDate& day);

private:
    QList<QLabel*> m_weekdays;
    QList<DayCell*> m_cells;
    int m_shown = 0;
};

} // namespace tavrik::ui
