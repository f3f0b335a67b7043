/*
 * Lays out and refills the part of the calendar page that belongs to the selected day. The
 * constructor builds the fixed widgets once; refresh() copies the controller's state into them and
 * then runs placeLists() and showArchive(), which compare with what was last shown before they
 * touch any rows. Input goes the other way: the add button and the add field call the controller,
 * whose signals lead the screen to call refresh() again. The two task lists exist only while a
 * main list is known and are replaced as a pair when its id changes.
 */
#include "features/calendar/calendar_day_section.h"

#include "core/app_services.h"
#include "core/direction/text_direction.h"
#include "core/theme/app_colors.h"
#include "core/theme/themed_look.h"
#include "features/calendar/calendar_page_controller.h"
#include "features/shared/calendar_labels.h"
#include "features/calendar/fitted_task_list.h"
#include "features/calendar/planning_icons.h"
#include "features/shared/day_labels.h"
#include "features/tasks/quick_add.h"
#include "features/tasks/task_list_view.h"
#include "features/tasks/task_rows_view.h"
#include "l10n/gen/app_localizations.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace tavrik::ui {

namespace {

void setMuted(QLabel* label)
{
    setThemedTextColor(label, &AppPalette::neutral500);
}

// One finished task that the daily rollover has moved to the archive; shown, not tappable.
QWidget* archiveRow(const db::ArchiveEntry& entry, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("archiveRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 4, 16, 4);
    layout->setSpacing(12);
    auto* icon = new QLabel(row);
    icon->setPixmap(
        planningIcon(PlanningIcon::checkCircleFilled, AppColors::current().accent, 20, row->layoutDirection())
            .pixmap(20, 20));
    layout->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* title = new BidiText(entry.title, row);
    title->setObjectName(QStringLiteral("archiveTitle"));
    title->setMaxLines(2);
    // The ignored width hint keeps a long title from forcing the row wider; the texts column takes
    // the width that is left through its stretch of 1.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(title);
    // An entry without a list name gets no second label, so its row is not taller for an empty
    // line.
    if (!entry.listName.isEmpty()) {
        auto* list = new BidiText(entry.listName, row);
        list->setObjectName(QStringLiteral("archiveListName"));
        QFont small = list->font();
        small.setPointSizeF(small.pointSizeF() * 0.85);
        list->setFont(small);
        setMuted(list);
        texts->addWidget(list);
    }
    layout->addLayout(texts, 1);
    return row;
}

} // namespace

// Members are initialised in the order of the header, so m_archiveRows must stay declared before
// m_archiveLayout, which is installed on it. m_open and m_done stay null here, as the id of the
// main list they are built for may not be known yet.
CalendarDaySection::CalendarDaySection(AppServices& appServices, TaskRowHooks hooks,
                                       CalendarPageController& controller, QWidget* parent)
    : QWidget(parent)
    , m_appServices(appServices)
    , m_hooks(std::move(hooks))
    , m_controller(controller)
    , m_column(new QVBoxLayout(this))
    , m_title(new QLabel(this))
    , m_addButton(new QPushButton(this))
    , m_emptyLine(new QLabel(this))
    , m_completedLabel(new QLabel(this))
    , m_archiveRows(new QWidget(this))
    , m_archiveLayout(new QVBoxLayout(m_archiveRows))
{
    setObjectName(QStringLiteral("calendarDay"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(4);

    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(16, 8, 8, 0);
    m_title->setObjectName(QStringLiteral("calendarDayTitle"));
    m_title->setTextFormat(Qt::PlainText);
    QFont bold = m_title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.1);
    m_title->setFont(bold);
    titleRow->addWidget(m_title, 1);
    m_addButton->setObjectName(QStringLiteral("calendarAddTask"));
    m_addButton->setFlat(true);
    m_addButton->setCursor(Qt::PointingHandCursor);
    // One button both opens and cancels: refresh() changes its text and icon to fit the state that
    // the toggle leaves behind.
    connect(m_addButton, &QPushButton::clicked, &m_controller, &CalendarPageController::toggleAdding);
    titleRow->addWidget(m_addButton);
    m_column->addLayout(titleRow);

    // One callback passes the title on and returns the future of the write, the other closes the
    // field through the controller. The controller's flag thus remains the one record of whether
    // the field is open, and refresh() derives the visibility from it.
    m_quickAdd = new QuickAdd(
        QString(), [this](const QString& title) { return m_controller.addTask(title); },
        [this] { m_controller.closeAdding(); }, this);
    m_quickAdd->hide();
    m_column->addWidget(m_quickAdd);

    m_emptyLine->setObjectName(QStringLiteral("calendarEmptyLine"));
    m_emptyLine->setTextFormat(Qt::PlainText);
    m_emptyLine->setContentsMargins(16, 8, 16, 8);
    setMuted(m_emptyLine);
    m_column->addWidget(m_emptyLine);

    m_completedLabel->setObjectName(QStringLiteral("calendarCompleted"));
    m_completedLabel->setTextFormat(Qt::PlainText);
    m_completedLabel->setContentsMargins(16, 12, 16, 2);
    QFont small = m_completedLabel->font();
    small.setBold(true);
    small.setPointSizeF(small.pointSizeF() * 0.8);
    m_completedLabel->setFont(small);
    setMuted(m_completedLabel);
    m_column->addWidget(m_completedLabel);
    m_archiveLayout->setContentsMargins(0, 0, 0, 0);
    m_archiveLayout->setSpacing(0);
    m_column->addWidget(m_archiveRows);
}

// Takes everything from the controller anew, the translated texts included, so a change of
// language needs no path of its own: the screen's retranslate() ends up here as well.
void CalendarDaySection::refresh()
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    const QDate today = m_controller.today();
    const QDate selected = m_controller.selected();
    m_title->setText(dayTitle(l10n, selected, today));

    m_addButton->setVisible(m_controller.canAdd());
    const bool adding = m_controller.adding();
    const QColor ink = AppColors::current().accent;
    m_addButton->setText(adding ? l10n.quickAddCancel() : l10n.calendarAddTask());
    m_addButton->setIcon(
        planningIcon(adding ? PlanningIcon::close : PlanningIcon::add, ink, 18, layoutDirection()));

    m_quickAdd->field()->setPlaceholderText(l10n.calendarTaskFor(monthDayLabel(selected, l10n.localeName())));
    m_quickAdd->setVisible(m_controller.showsQuickAdd());

    // The controller counts open, done and archived tasks for this, so a day that has only archive
    // rows does not show the line above them.
    m_emptyLine->setVisible(m_controller.selectedIsEmpty());
    m_emptyLine->setText(m_controller.selectedIsPast() ? l10n.calendarNothingDone()
                                                       : l10n.calendarNothingScheduled());
    placeLists();
    showArchive();
    m_completedLabel->setText(l10n.calendarCompleted());
}

// Keeps both views bound to the current main list and fills them when the selected day or its
// revision has moved on.
void CalendarDaySection::placeLists()
{
    const auto& main = m_controller.mainList();
    // A view is built for one list id, so another main list, or none, ends both views. What was
    // shown must be forgotten with them, or the new, still empty views would pass for up to date.
    // QPointer turns null on delete, which is what the test of m_open further down relies on.
    if (m_open && (!main || m_open->controller().listId() != main->id)) {
        delete m_open;
        delete m_done;
        m_shownOpen.reset();
        m_shownDone.reset();
        m_shownRevision.reset();
    }
    if (main && !m_open) {
        // The views go between the empty line and the completed label. With the title row at 0,
        // the add field at 1 and the empty line at 2, they land at 3 and 4 and push the label to 5
        // and the archive rows to 6.
        const int at = m_column->indexOf(m_emptyLine) + 1;
        m_open = new TaskListView(m_appServices, main->id, m_hooks, this);
        m_open->setObjectName(QStringLiteral("calendarOpenTasks"));
        m_done = new TaskListView(m_appServices, main->id, m_hooks, this);
        m_done->setObjectName(QStringLiteral("calendarDoneTasks"));
        m_done->rows()->tile().setLastItemHeight(0, false);
        for (TaskListView* list : {m_open.data(), m_done.data()}) {
            list->setGroupToday(false);
            fitToRows(list);
        }
        m_column->insertWidget(at, m_open);
        m_column->insertWidget(at + 1, m_done);
        // Both start hidden because showTasks() returns early for a new view and a day without
        // tasks, and so would not hide them itself.
        m_open->hide();
        m_done->hide();
    }
    if (!main)
        return;
    // Redrawn for anything on the page, the day's lists are read again only when their tasks may differ.
    const std::pair shown(m_controller.selected(), m_controller.selectedRevision());
    // The day is part of the key because revisions alone do not tell days apart: after
    // everyDayChanged() all days answer with the same number.
    if (shown == m_shownRevision)
        return;
    m_shownRevision = shown;
    showTasks(m_open, m_shownOpen, m_controller.selectedOpen());
    showTasks(m_done, m_shownDone, m_controller.selectedDone());
}

void CalendarDaySection::showTasks(TaskListView* list, TaskListController::SharedTasks& shown,
                                   std::vector<db::Task> tasks)
{
    // The list and this section hold the same copy of a long day's tasks.
    const bool same =
        shown ? shown->size() == tasks.size() && std::equal(tasks.begin(), tasks.end(), shown->begin())
              : tasks.empty();
    // isHidden() tells whether the list itself was hidden, whatever its parents are, so the
    // comparison also holds while the whole page is out of view.
    if (same && list->isHidden() == tasks.empty())
        return;
    shown = std::make_shared<const repo::TaskRecords>(std::move(tasks));
    list->setTasks(shown);
    // The tasks were moved away above, so only shown can still tell whether there are any.
    list->setVisible(!shown->empty());
}

void CalendarDaySection::showArchive()
{
    std::vector<db::ArchiveEntry> entries = m_controller.selectedArchived();
    // Visibility is set before the comparison below. On the first call a day without entries
    // equals the still empty m_shownArchive and returns there, and the label would otherwise stay
    // in view with nothing under it.
    m_completedLabel->setVisible(!entries.empty());
    m_archiveRows->setVisible(!entries.empty());
    if (entries == m_shownArchive)
        return;
    // takeAt() hands over the layout item, and deleting an item does not delete its widget. The
    // widget goes first, since it is reached through the item.
    while (QLayoutItem* item = m_archiveLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const db::ArchiveEntry& entry : entries)
        m_archiveLayout->addWidget(archiveRow(entry, m_archiveRows));
    m_shownArchive = std::move(entries);
}

} // namespace tavrik::ui
