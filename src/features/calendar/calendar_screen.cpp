/*
 * Assembles the calendar page and ties its widgets to the controller it owns. Taps and clicks go
 * to the controller, and either of its signals leads to redraw(), which sets the month label, the
 * grid and the day section from the same state. A change of language, direction or palette goes
 * through retranslate(), which ends in redraw(). Show and hide events switch the controller's
 * reading of the store on and off.
 */
#include "features/calendar/calendar_screen.h"

#include "core/app_services.h"
#include "core/theme/app_colors.h"
#include "features/app_menu/app_menu.h"
#include "features/calendar/calendar_day_section.h"
#include "features/shared/calendar_labels.h"
#include "features/calendar/month_grid.h"
#include "features/calendar/planning_icons.h"
#include "features/shared/title_bar.h"
#include "l10n/gen/app_localizations.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavrik::ui {

namespace {

// In pixels. The layout centres the page once it can grow no further: a body 1000 wide leaves 140
// free on each side.
constexpr int maxBodyWidth = 720;

} // namespace

CalendarScreen::CalendarScreen(AppServices& appServices, TaskRowHooks hooks, bool leadsWithMenu,
                               QWidget* parent)
    : QWidget(parent)
    , m_appServices(appServices)
    , m_controller(appServices)
{
    setObjectName(QStringLiteral("calendarScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildTitleBar(leadsWithMenu));

    m_body = new QScrollArea(this);
    m_body->setObjectName(QStringLiteral("calendarBody"));
    m_body->setFrameShape(QFrame::NoFrame);
    // The content follows the width of the viewport, so with the horizontal bar off the page
    // scrolls only up and down.
    m_body->setWidgetResizable(true);
    m_body->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Made without a parent, since setWidget() below hands its ownership to the scroll area.
    auto* content = new QWidget;
    auto* centred = new QHBoxLayout(content);
    centred->setContentsMargins(0, 0, 0, 0);
    auto* page = new QWidget(content);
    page->setMaximumWidth(maxBodyWidth);
    centred->addWidget(page);
    auto* pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(8, 8, 8, 24);
    pageColumn->setSpacing(6);
    pageColumn->addWidget(buildMonthHeader(page));
    m_grid = new MonthGrid(page);
    connect(m_grid, &MonthGrid::dayTapped, &m_controller, &CalendarPageController::selectDay);
    pageColumn->addWidget(m_grid);
    // The hooks are moved from here, so nothing further down may use them. The section keeps a
    // reference to m_controller, not a copy, and shares its state with the grid.
    m_day = new CalendarDaySection(appServices, std::move(hooks), m_controller, page);
    pageColumn->addWidget(m_day);
    // Takes up spare height, so that a short day stays right under the grid.
    pageColumn->addStretch(1);
    m_body->setWidget(content);
    column->addWidget(m_body, 1);

    connect(&m_controller, &CalendarPageController::dataChanged, this, &CalendarScreen::redraw);
    connect(&m_controller, &CalendarPageController::viewChanged, this, &CalendarScreen::redraw);
    connect(&appServices.localizationProvider.read(), &Localization::changed, this,
            &CalendarScreen::retranslate);
    // Has to come last: it writes to the header buttons, the grid and the day section, which must
    // all exist by then. It also gives them their first texts and icons.
    retranslate();
}

QWidget* CalendarScreen::buildTitleBar(bool leadsWithMenu)
{
    auto* bar = new TitleBar(m_appServices.localizationProvider.read(), this);
    if (leadsWithMenu)
        bar->addMenu();
    else
        bar->addExit(this, TitleBar::Exit::back);
    // The title is given as a function of the localisation instead of a finished text. The label
    // kept in m_title also tells changeEvent() that building has begun.
    m_title = bar->addTitle([](const AppLocalizations& l10n) { return l10n.tabCalendar(); });
    bar->row()->addWidget(tabBarActions(m_appServices, bar, false));
    return bar;
}

// Builds the row without tooltips, arrow icons or the Today text; these depend on language,
// palette and direction, so retranslate() sets them.
QWidget* CalendarScreen::buildMonthHeader(QWidget* parent)
{
    auto* header = new QWidget(parent);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    m_previous = new QToolButton(header);
    m_previous->setObjectName(QStringLiteral("previousMonth"));
    m_previous->setAutoRaise(true);
    connect(m_previous, &QToolButton::clicked, &m_controller, &CalendarPageController::showPreviousMonth);
    row->addWidget(m_previous);
    m_monthLabel = new QLabel(header);
    m_monthLabel->setObjectName(QStringLiteral("monthLabel"));
    m_monthLabel->setTextFormat(Qt::PlainText);
    m_monthLabel->setAlignment(Qt::AlignCenter);
    QFont bold = m_monthLabel->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.15);
    m_monthLabel->setFont(bold);
    // The stretch gives the label all spare width, which keeps the arrows at the two ends.
    row->addWidget(m_monthLabel, 1);
    m_todayButton = new QPushButton(header);
    m_todayButton->setObjectName(QStringLiteral("calendarToday"));
    m_todayButton->setFlat(true);
    m_todayButton->setCursor(Qt::PointingHandCursor);
    connect(m_todayButton, &QPushButton::clicked, &m_controller, &CalendarPageController::goToday);
    row->addWidget(m_todayButton);
    m_next = new QToolButton(header);
    m_next->setObjectName(QStringLiteral("nextMonth"));
    m_next->setAutoRaise(true);
    connect(m_next, &QToolButton::clicked, &m_controller, &CalendarPageController::showNextMonth);
    row->addWidget(m_next);
    return header;
}

// Runs in full for both signals. That stays cheap because the day section and DayCell::setCell()
// compare with what they already show.
void CalendarScreen::redraw()
{
    const QString language = m_appServices.localizationProvider.read().language();
    m_monthLabel->setText(monthYearLabel(m_controller.month(), language));
    m_grid->setCells(m_controller.cells(), m_controller.today(), m_controller.selected());
    m_day->refresh();
}

void CalendarScreen::retranslate()
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    m_todayButton->setText(l10n.homeToday());
    m_previous->setToolTip(l10n.calendarPreviousMonth());
    m_next->setToolTip(l10n.calendarNextMonth());
    m_grid->setWeekdays(weekdayHeaders(l10n.localeName()));
    const QColor ink = AppColors::current().text;
    // The icons are made anew here as well, because their ink comes from the current palette and
    // their drawing takes the layout direction.
    m_previous->setIcon(planningIcon(PlanningIcon::chevronStart, ink, 22, layoutDirection()));
    m_next->setIcon(planningIcon(PlanningIcon::chevronEnd, ink, 22, layoutDirection()));
    redraw();
}

void CalendarScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Reads the main list and the archive at once, and may therefore redraw before this returns.
    m_controller.setShown(true);
}

void CalendarScreen::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Drops the query and the tasks, but the month, the selected day and the add field keep their
    // state for the next showing.
    m_controller.setShown(false);
}

void CalendarScreen::changeEvent(QEvent* event)
{
    const bool restyle =
        event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::PaletteChange;
    // Events can arrive before the title bar is built, when there is nothing to restyle. They are
    // not lost, as the constructor ends with retranslate().
    if (restyle && m_title)
        retranslate();
    QWidget::changeEvent(event);
}

} // namespace tavrik::ui
