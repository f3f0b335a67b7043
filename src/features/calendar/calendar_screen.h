#pragma once

#include "features/calendar/calendar_page_controller.h"
#include "features/tasks/task_row_hooks.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

class CalendarDaySection;
class MonthGrid;

// One month as a Monday-first grid of days with their counts, and under it the selected day's tasks.
// As the Calendar tab the bar leads with the drawer's menu button; as a pushed page with a way back.
// It reads the store only while it is in view.
class CalendarScreen final : public QWidget {
    Q_OBJECT
public:
    CalendarScreen(AppServices& appServices, TaskRowHooks hooks, bool leadsWithMenu,
                   QWidget* parent = nullptr);

    CalendarPageController& controller() { return m_controller; }
    QLabel* monthLabel() const { return m_monthLabel; }
    QToolButton* previousButton() const { return m_previous; }
    QToolButton* nextButton() const { return m_next; }
    QPushButton* todayButton() const { return m_todayButton; }
    MonthGrid* grid() const { return m_grid; }
    CalendarDaySection* daySection() const { return m_day; }

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* buildTitleBar(bool leadsWithMenu);
    QWidget* buildMonthHeader(QWidget* parent);
    void redraw();
    void retranslate();

    AppServices& m_appServices;
    CalendarPageController m_controller;
    QLabel* m_title = nullptr;
    QToolButton* m_previous = nullptr;
    QLabel* m_monthLabel = nullptr;
    QPushButton* m_todayButton = nullptr;
    QToolButton* m_next = nullptr;
    MonthGrid* m_grid = nullptr;
    CalendarDaySection* m_day = nullptr;
    QScrollArea* m_body = nullptr;
};

} // namespace tavrik::ui
