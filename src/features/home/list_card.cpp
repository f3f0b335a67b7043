/*
 * Shows one task list as a card and turns clicks and drops on it into changes made through the
 * section's controller. setCard() stores the list, its first tasks and the full count, and
 * refresh() draws header, rows and footnote from them. Row signals carry only a task id, which is
 * looked up in the stored tasks before anything is done. Toggles and drops finish later, so their
 * continuations work on copies taken beforehand and then offer an undo.
 */
#include "features/home/list_card.h"

#include "core/app_services.h"
#include "core/desktop_windows.h"
#include "core/theme/app_colors.h"
#include "features/home/card_header.h"
#include "features/home/compact_task_rows.h"
#include "features/shared/relative_day.h"
#include "features/shared/master_detail.h"
#include "features/sharing/shared_chip.h"
#include "features/tasks/undo_bar.h"

#include <QDragEnterEvent>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace tavrik::ui {

ListCard::ListCard(AppServices& appServices, ListsSectionController& controller, TaskRowHooks hooks,
                   QWidget* parent)
    : CardFrame(appServices.timers(), parent)
    , m_appServices(appServices)
    , m_controller(controller)
    , m_hooks(std::move(hooks))
    , m_header(new CardHeader(this))
    , m_rows(new CompactTaskRows(this))
    , m_footnote(new QLabel(this))
{
    setObjectName(QStringLiteral("listCard"));
    setAcceptDrops(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(4);
    column->addWidget(m_header);
    column->addWidget(m_rows);
    m_footnote->setTextFormat(Qt::PlainText);
    m_footnote->setObjectName(QStringLiteral("cardFootnote"));
    QFont small = m_footnote->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    m_footnote->setFont(small);
    column->addWidget(m_footnote);

    connect(m_rows, &CompactTaskRows::tapped, this, &ListCard::tapRow);
    connect(m_rows, &CompactTaskRows::actionsAsked, this, &ListCard::askActions);
    // The id is read when the click comes, not when the connection is made, because setCard() can
    // give the card newer data at any time.
    connect(this, &CardFrame::tapped, this, [this] { openDetail(this, QStringLiteral("list"), m_list.id); });
    connect(this, &CardFrame::longPressed, this, [this] {
        // The provider can hold null, in which case a long press does nothing.
        if (DesktopWindows* desktop = m_appServices.desktopProvider.value())
            desktop->openSticky(QStringLiteral("list"), m_list.id);
    });
}

// The card must carry a list, as the pointer is dereferenced without a test. List, tasks and count
// are all replaced before refresh(), which reads the three together.
void ListCard::setCard(const HomeCard& card)
{
    m_list = *card.list;
    m_tasks = card.firstTasks;
    m_taskCount = card.taskCount;
    refresh();
}

void ListCard::refresh()
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    const QDateTime now = m_appServices.clock().now();
    const QString role = m_list.sharedRole.value_or(QString());
    // Cut as the shared chip is, so a long owner's name neither widens the card nor hides the role.
    const QString kind =
        SharedChip::shownFor(m_list.sharedRole)
            ? SharedChip::shareText(QFontMetrics(m_header->metaFont()), l10n,
                                    m_list.ownerName.value_or(QString()), role, SharedChip::maxWidth)
            : l10n.homeKindList();
    m_header->setContent(m_list.color, m_list.name, kind, relativeDay(l10n, m_list.updatedAt, now));

    m_rows->setTasks(m_tasks, role == u"viewer", l10n, now.date());
    m_rows->setVisible(!m_tasks.empty());
    // With three rows shown, a list of 5 tasks reads as 2 more and an empty one gets the empty
    // text. For 1 to 3 tasks neither branch runs and the old text stays in the label, which is why
    // the visibility below repeats both conditions.
    if (m_taskCount == 0)
        m_footnote->setText(l10n.homeEmptyList());
    else if (m_taskCount > shownTasks)
        m_footnote->setText(l10n.homeMoreTasks(m_taskCount - shownTasks));
    m_footnote->setVisible(m_taskCount == 0 || m_taskCount > shownTasks);
    QPalette palette = m_footnote->palette();
    palette.setColor(QPalette::WindowText, AppColors::neutral500());
    m_footnote->setPalette(palette);
}

// Gives a copy, so the caller's task stays valid when a refresh replaces the stored ones. An id
// that is no longer among the shown tasks gives none.
std::optional<db::Task> ListCard::taskOf(const QString& taskId) const
{
    for (const db::Task& task : m_tasks)
        if (task.id == taskId)
            return task;
    return std::nullopt;
}

void ListCard::tapRow(const QString& taskId)
{
    const auto task = taskOf(taskId);
    // The row may belong to a task that has since left the card, and a viewer of a shared list may
    // not change it.
    if (!task || m_list.sharedRole == u"viewer")
        return;
    // An open task tied to a project is not toggled here; the hook takes over. Once done, such a
    // task goes on to the ordinary toggle below and can be reopened.
    if (task->projectId && !task->done) {
        // Posting the day's update marks the item done.
        m_hooks.postUpdateForProject(*task->projectId);
        return;
    }
    // The state before the toggle is kept by value: the continuation needs it after the stored
    // tasks may have been replaced.
    const db::Task before = *task;
    AppServices* appServices = &m_appServices;
    m_controller.toggleTask(before).then(this, [this, appServices, before] {
        // Reopening a finished task offers no undo; only completing one does.
        if (before.done)
            return;
        // Undo is a second toggle, so it has to start from the finished state. A task with done
        // false was toggled to true; the copy is set to true as well, and toggling it leads back
        // to open. The call goes through the static toggleTask with the services alone, so it
        // needs neither this card nor its controller.
        db::Task reopen = before;
        reopen.done = true;
        showUndo(
            this, appServices->localizationProvider.read().l10n(),
            appServices->localizationProvider.read().l10n().taskDone(),
            [appServices, reopen] { ListsSectionController::toggleTask(*appServices, reopen); },
            &appServices->timers());
    });
}

void ListCard::askActions(const QString& taskId)
{
    const auto task = taskOf(taskId);
    if (task && m_list.sharedRole != u"viewer")
        m_hooks.showTaskActions(*task, {});
}

// Accepting here is what makes Qt send the later move and drop events to this card. A drag that
// carries no task, or one this list does not take, is left without a highlight.
void ListCard::dragEnterEvent(QDragEnterEvent* event)
{
    const auto drag = TaskDragMime::dragOf(event->mimeData());
    if (!drag || !ListsSectionController::acceptsDrop(m_list, *drag)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    setHighlighted(true);
}

// Each move is judged again against the current list, which setCard() may have replaced since the
// drag entered.
void ListCard::dragMoveEvent(QDragMoveEvent* event)
{
    const auto drag = TaskDragMime::dragOf(event->mimeData());
    if (drag && ListsSectionController::acceptsDrop(m_list, *drag))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ListCard::dragLeaveEvent(QDragLeaveEvent* event)
{
    setHighlighted(false);
    CardFrame::dragLeaveEvent(event);
}

void ListCard::dropEvent(QDropEvent* event)
{
    // Qt sends no leave event after a drop, so the highlight is cleared here, before the early
    // return for a refused drag.
    setHighlighted(false);
    const auto drag = TaskDragMime::dragOf(event->mimeData());
    if (!drag || !ListsSectionController::acceptsDrop(m_list, *drag)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // List and drag are copied because both the move and a later undo must refer to the list as it
    // was at the drop, even if the card is refreshed in between.
    const db::TaskList list = m_list;
    const TaskDrag dragged = *drag;
    ListsSectionController* controller = &m_controller;
    AppServices* appServices = &m_appServices;
    m_controller.drop(list, dragged).then(this, [this, list, dragged, controller, appServices](bool moved) {
        if (!moved)
            return;
        // The undo button can be pressed after the section and its controller are gone; the
        // guarded pointer then makes it do nothing.
        showUndo(
            this, appServices->localizationProvider.read().l10n(), controller->movedMessage(list),
            [controller = QPointer<ListsSectionController>(controller), list, dragged] {
                if (controller)
                    controller->undoDrop(list, dragged);
            },
            &appServices->timers());
    });
}

} // namespace tavrik::ui
