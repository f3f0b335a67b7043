/*
 * Lays out seven weekday labels over a fixed pool of 42 day cells and shows as many of them as the
 * caller supplies. The constructor builds the pool once; setCells fills the leading cells and
 * hides the others. The count it stores in m_shown then decides what shownCells returns and what
 * cellOf can find.
 */
#include "features/calendar/month_grid.h"

#include "core/theme/themed_look.h"
#include "features/calendar/day_cell.h"

#include <QGridLayout>
#include <QLabel>

#include <algorithm>

namespace tavrik::ui {

namespace {

constexpr int maxWeeks = 6;

} // namespace

MonthGrid::MonthGrid(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("monthGrid"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(2);
    grid->setVerticalSpacing(2);
    for (int column = 0; column < 7; ++column) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("weekdayLabel"));
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        setThemedTextColor(label, &AppPalette::neutral500);
        grid->addWidget(label, 0, column);
        grid->setColumnStretch(column, 1);
        m_weekdays << label;
    }
    for (int index = 0; index < maxWeeks * 7; ++index) {
        auto* cell = new DayCell(this);
        connect(cell, &DayCell::tapped, this, &MonthGrid::dayTapped);
        // Row 0 belongs to the weekday names, so index 9 lands in row 2, column 2.
        grid->addWidget(cell, 1 + index / 7, index % 7);
        m_cells << cell;
    }
}

void MonthGrid::setWeekdays(const QStringList& names)
{
    for (int column = 0; column < 7 && column < names.size(); ++column)
        m_weekdays[column]->setText(names[column]);
}

void MonthGrid::setCells(const std::vector<CalendarCell>& cells, const QDate& today, const QDate& selected)
{
    // 35 cells show five weeks and hide the last seven widgets; anything past 42 is dropped.
    m_shown = std::min(int(cells.size()), int(m_cells.size()));
    for (int index = 0; index < m_cells.size(); ++index) {
        DayCell* cell = m_cells[index];
        const bool shown = index < m_shown;
        if (shown) {
            const CalendarCell& value = cells[std::size_t(index)];
            cell->setCell(value, value.day == today, value.day == selected);
        }
        cell->setVisible(shown);
    }
}

QList<DayCell*> MonthGrid::shownCells() const
{
    return m_cells.first(m_shown);
}

DayCell* MonthGrid::cellOf(const QDate& day) const
{
    // A hidden cell keeps the day it last held, so only the shown ones are searched.
    for (DayCell* cell : shownCells()) {
        if (cell->cell().day == day)
            return cell;
    }
    return nullptr;
}

} // namespace tavrik::ui
