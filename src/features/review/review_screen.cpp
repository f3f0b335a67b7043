/*
 * Shows the review as one scrolling column that is filled anew whenever the controller reports a
 * change. The constructor builds the fixed frame once; redraw then picks the loading, error or
 * data view from the controller's state, and for data calls fill, which empties the column and
 * adds the sections from top to bottom. The rows keep copies of what their actions need and pass
 * clicks on to the hooks, the controller, the reschedule sheet or the detail page.
 */
#include "features/review/review_screen.h"

#include "core/app_services.h"
#include "core/direction/text_direction.h"
#include "core/theme/app_colors.h"
#include "features/calendar/planning_icons.h"
#include "features/shared/relative_day.h"
#include "features/review/review_charts.h"
#include "features/review/review_parts.h"
#include "features/shared/async_view.h"
#include "features/shared/master_detail.h"
#include "features/shared/title_bar.h"
#include "features/shared/toast.h"
#include "features/tasks/reschedule_sheet.h"
#include "l10n/gen/app_localizations.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavrik::ui {

namespace {

// The widest the body grows, in pixels. In a viewport 1000 wide the layout centres it with 140
// free on each side.
constexpr int reviewMaxBodyWidth = 720;

class ColourBar final : public QWidget {
public:
    ColourBar(const QColor& colour, QWidget* parent)
        : QWidget(parent)
        , m_colour(colour)
    {
        setFixedSize(3, 22);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), m_colour); }

private:
    QColor m_colour;
};

QLabel* iconLabel(const QIcon& icon, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(icon.pixmap(20, 20));
    return label;
}

QToolButton* iconButton(const QIcon& icon, const QString& tip, const QString& name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setIcon(icon);
    button->setIconSize(QSize(20, 20));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    return button;
}

} // namespace

ReviewScreen::ReviewScreen(AppServices& appServices, TaskRowHooks hooks, QWidget* parent)
    : QWidget(parent)
    , m_appServices(appServices)
    , m_hooks(std::move(hooks))
    , m_controller(appServices)
{
    setObjectName(QStringLiteral("reviewScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildTitleBar());

    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("reviewBody"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    // The holder follows the viewport's width, so long texts have to wrap or be cut rather than
    // scroll sideways.
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* holder = new QWidget;
    auto* centred = new QHBoxLayout(holder);
    centred->setContentsMargins(0, 0, 0, 0);
    m_content = new QWidget(holder);
    m_content->setMaximumWidth(reviewMaxBodyWidth);
    centred->addWidget(m_content);
    m_column = new QVBoxLayout(m_content);
    m_column->setContentsMargins(16, 8, 16, 24);
    m_column->setSpacing(4);
    m_scroll->setWidget(holder);

    m_error = new QLabel;
    m_error->setObjectName(QStringLiteral("reviewError"));
    m_error->setTextFormat(Qt::PlainText);
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    m_async = new AsyncView(m_scroll, m_error, this);
    column->addWidget(m_async, 1);

    connect(&m_controller, &ReviewController::changed, this, &ReviewScreen::redraw);
    connect(&m_controller, &ReviewController::told, this, [this](const QString& message) {
        Toast::show(this, message, {}, Toast::defaultDuration, &m_appServices.timers());
    });
    // The body's texts are looked up while it is filled, so a new language is shown by drawing the
    // same data again.
    connect(&appServices.localizationProvider.read(), &Localization::changed, this, &ReviewScreen::redraw);
    // The controller exists before the connections above, so the state it already has is drawn by
    // hand; later states arrive through its signal.
    redraw();
}

QWidget* ReviewScreen::buildTitleBar()
{
    auto* bar = new TitleBar(m_appServices.localizationProvider.read(), this);
    bar->addExit(this, TitleBar::Exit::back);
    bar->addTitle([](const AppLocalizations& l10n) { return l10n.reviewTitle(); });
    return bar;
}

void ReviewScreen::redraw()
{
    switch (m_controller.state()) {
    case ReviewController::State::loading:
        m_async->showLoading();
        break;
    case ReviewController::State::error:
        m_error->setText(m_controller.error());
        m_async->showError();
        break;
    case ReviewController::State::data:
        // The data is dereferenced without a check: the data state has to mean that a value is
        // there.
        fill(*m_controller.data());
        m_async->showData();
        break;
    }
}

void ReviewScreen::fill(const ReviewData& data)
{
    // Rows are made afresh for each answer; the reader keeps their place on the page.
    const int scrolled = m_scroll->verticalScrollBar()->value();
    // A layout item does not own its widget, so both are deleted. For the spacing and the stretch
    // widget() is null, and deleting null does nothing. The column must hold no nested layouts, as
    // the widgets inside one would not be removed here.
    while (QLayoutItem* item = m_column->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    const QString language = l10n.localeName();
    m_column->addWidget(
        reviewSection(l10n.reviewTodaySection(fullDayLabel(data.today, language)), m_content));
    m_column->addWidget(statRow({{QString::number(data.doneToday), l10n.reviewStatDone()},
                                 {QString::number(data.openTasks.size()), l10n.reviewStatStillOpen()},
                                 {QString::number(data.carriedTaskIds.size()), l10n.reviewStatCarried()}},
                                m_content));
    addOpenTasks(data);
    if (!data.staleProjects.empty()) {
        m_column->addWidget(reviewHint(l10n.reviewStaleProjects(), m_content));
        const QColor muted = AppColors::neutral500();
        for (const db::Project& project : data.staleProjects) {
            auto* chevron =
                iconLabel(planningIcon(PlanningIcon::chevronEnd, muted, 20, layoutDirection()), m_content);
            // The empty subtitle makes projectRow leave out its second line, and the chevron
            // stands where the project section puts a sparkline.
            m_column->addWidget(projectRow(project, QString(), chevron));
        }
    }
    m_column->addWidget(reviewSection(l10n.reviewLast14Days(), m_content));
    // The average is rounded to one decimal, so 1.214 reads 1.2. The two counts are whole numbers.
    m_column->addWidget(statRow({{QString::number(data.completedCount()), l10n.reviewStatCompleted()},
                                 {QString::number(data.avgPerDay(), 'f', 1), l10n.reviewStatPerDay()},
                                 {QString::number(data.longestCarryDays), l10n.reviewStatLongestCarry()}},
                                m_content));
    auto* bars = new DayBars(m_content);
    bars->setCounts(data.dayCounts, language);
    m_column->addSpacing(8);
    m_column->addWidget(bars);
    addProjects(data);
    // Takes up the spare height, so that a short page keeps its rows together at the top.
    m_column->addStretch(1);
    // A scroll bar clamps its value to its range, and the range follows the height of the content.
    // The sizes are therefore settled now, the body first and then its holder, before the old
    // position is put back; against a range still ending at 0, a saved 600 would become 0.
    m_content->adjustSize();
    m_scroll->widget()->adjustSize();
    m_scroll->verticalScrollBar()->setValue(scrolled);
}

void ReviewScreen::addOpenTasks(const ReviewData& data)
{
    if (data.openTasks.empty())
        return;
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    m_column->addWidget(reviewHint(l10n.reviewOpenHint(), m_content));
    for (const db::Task& task : data.openTasks)
        m_column->addWidget(openTaskRow(data, task));
}

QWidget* ReviewScreen::openTaskRow(const ReviewData& data, const db::Task& task)
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    // The task is copied into each action of the row, so a later click does not depend on the data
    // the row was drawn from.
    auto* row = new TappableRow([this, task] { m_hooks.openEditor(task); }, m_content);
    row->setObjectName(QStringLiteral("openTaskRow"));
    row->row()->addWidget(new ColourBar(AppColors::fromHex(task.color), row));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* title = new BidiText(task.title, row);
    title->setObjectName(QStringLiteral("openTaskTitle"));
    title->setMaxLines(2);
    // An ignored width hint keeps a long title from widening the row and pushing the buttons out;
    // the title gets the width left over through the stretch given to its layout below.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(title);
    if (data.isCarried(task)) {
        QLabel* age = reviewHint(l10n.reviewOpenForDays(data.ageOf(task)), row);
        age->setObjectName(QStringLiteral("openTaskAge"));
        // reviewHint sets margins meant for a line on its own; under a title they are taken away
        // again.
        age->setContentsMargins(0, 0, 0, 0);
        texts->addWidget(age);
    }
    row->row()->addLayout(texts, 1);
    const QColor ink = AppColors::current().text;
    auto* done = iconButton(planningIcon(PlanningIcon::checkCircle, ink, 20, layoutDirection()),
                            l10n.focusDone(), QStringLiteral("reviewDone"), row);
    // The button takes its own mouse events, so a click on it does not also open the editor
    // through the row.
    connect(done, &QToolButton::clicked, this, [this, task] { m_controller.markDone(task); });
    row->row()->addWidget(done);
    auto* move = iconButton(planningIcon(PlanningIcon::event, ink, 20, layoutDirection()),
                            l10n.taskReschedule(), QStringLiteral("reviewReschedule"), row);
    connect(move, &QToolButton::clicked, this,
            [this, task] { showRescheduleSheet(this, m_appServices, task); });
    row->row()->addWidget(move);
    return row;
}

QWidget* ReviewScreen::projectRow(const db::Project& project, const QString& subtitle, QWidget* trailing)
{
    const QString id = project.id;
    auto* row = new TappableRow([this, id] { openDetail(this, QStringLiteral("project"), id); }, m_content);
    row->setObjectName(QStringLiteral("projectRow"));
    row->row()->addWidget(iconLabel(
        planningIcon(PlanningIcon::folder, AppColors::fromHex(project.color), 20, layoutDirection()), row));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* name = new BidiText(project.name, row);
    name->setObjectName(QStringLiteral("projectName"));
    name->setMaxLines(1);
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(name);
    if (!subtitle.isEmpty()) {
        QLabel* line = reviewHint(subtitle, row);
        line->setObjectName(QStringLiteral("projectSummary"));
        line->setContentsMargins(0, 0, 0, 0);
        texts->addWidget(line);
    }
    row->row()->addLayout(texts, 1);
    // The caller may hand over a widget with another parent, as with the chevron, or with none, as
    // with the sparkline. From here on the row owns it, and it goes when the row is deleted.
    trailing->setParent(row);
    row->row()->addWidget(trailing, 0, Qt::AlignVCenter);
    return row;
}

void ReviewScreen::addProjects(const ReviewData& data)
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    m_column->addWidget(reviewSection(l10n.reviewProjectsSection(), m_content));
    // The heading stays when there are no figures, with a hint in place of the rows.
    if (data.projectStats.empty()) {
        m_column->addWidget(reviewHint(l10n.reviewNoProjectUpdates(), m_content));
        return;
    }
    for (const ProjectStat& stat : data.projectStats) {
        // The phrase is counted from the review's own day and not from the clock, so it agrees
        // with the other figures even when the page stays open past midnight.
        const QString summary = l10n.reviewUpdatesSummary(
            stat.updateCount, lastUpdatePhrase(l10n, stat.lastUpdateAt, data.today));
        m_column->addWidget(projectRow(stat.project, summary, new Sparkline(stat.weekly)));
    }
}

} // namespace tavrik::ui
