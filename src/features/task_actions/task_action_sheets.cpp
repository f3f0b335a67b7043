/*
 * Builds the bottom sheets that act on one task and carries out what their entries choose. A local
 * builder puts a head and a column of entries into a sheet; a click closes the sheet and then runs
 * the entry's action. Actions hold copies of the task and a guarded pointer to the opening widget,
 * because both may be gone by the time they run. Changes go through AppServices::write, either
 * unawaited with failures logged, or through deleteWithUndo, which follows the write with an undo
 * bar.
 */
#include "features/task_actions/task_action_sheets.h"

#include "core/app_services.h"
#include "core/theme/app_colors.h"
#include "data/repository/repository.h"
#include "features/shared/bottom_sheet.h"
#include "features/shared/color_picker.h"
#include "features/shared/sheet_entry.h"
#include "features/sharing/public_link_dialog.h"
#include "features/task_actions/action_icons.h"
#include "features/task_actions/move_sheets.h"
#include "features/task_actions/today_ref_menu_tile.h"
#include "features/task_actions/today_ref_target.h"
#include "features/task_editor/edit_task_dialog.h"
#include "features/task_screen/task_side_panel.h"
#include "features/tasks/reschedule_sheet.h"
#include "features/tasks/undo_bar.h"
#include "features/today/today_entries.h"

#include <QDebug>
#include <QPointer>
#include <QVBoxLayout>

namespace tavrik::ui {

namespace {

constexpr double maxSheetShare = 0.85;
const QColor dropRed(0xD3, 0x2F, 0x2F);

// Whether a task of this list may be put on Today: a list linked to a project, not the main list.
bool offersToday(const AsyncValue<std::optional<db::TaskList>>& list)
{
    // There are two levels to check before the double dereference: the value may not have been
    // read yet, and a finished read may have found no list.
    if (!list.hasData() || !*list.data)
        return false;
    const db::TaskList& found = **list.data;
    return !found.isMain && found.projectId.has_value();
}

// Writes whose outcome the sheet does not wait for; a failure shows nothing.
template <class Op>
void writeUnawaited(AppServices& appServices, Op op)
{
    // Takes the exception off the future and leaves it in the debug log. Use deleteWithUndo's
    // pattern instead when something has to follow the write.
    appServices.write(std::move(op)).onFailed([](const std::exception& error) {
        qDebug().noquote() << "tasks: write failed:" << error.what();
    });
}

// Holds plain pointers, so a copy works on the same sheet; showTaskActions relies on this when its
// callbacks carry the builder by value. Add the entries first and call finish() last, since that
// is what opens the sheet.
class EntrySheetBuilder {
public:
    EntrySheetBuilder(QWidget* context, QWidget* head)
        : m_content(new QWidget)
        , m_column(new SheetColumn(m_content))
    {
        auto* layout = new QVBoxLayout(m_content);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        // The head arrives without a parent and is owned by the content from here on.
        head->setParent(m_content);
        layout->addWidget(head);
        layout->addWidget(m_column, 1);
        m_sheet = openEntrySheet(context, m_content);
    }

    BottomSheet* sheet() const { return m_sheet; }
    QWidget* column() const { return m_column->column(); }

    // The entry closes the sheet, then acts.
    SheetEntry* add(ActionIcon icon, const QString& title, const QString& subtitle, std::function<void()> act,
                    const QColor& color = AppColors::neutral700())
    {
        auto* entry = new SheetEntry(actionIcon(icon, color), title, subtitle, column());
        column()->layout()->addWidget(entry);
        // The sheet is the connection's context, so the handler goes away with it. act runs after
        // closeSheet(), so it must hold what it needs by value and not reach back into the sheet.
        QObject::connect(entry, &QPushButton::clicked, m_sheet, [sheet = m_sheet, act = std::move(act)] {
            sheet->closeSheet();
            act();
        });
        return entry;
    }
    void addWidget(QWidget* widget) { column()->layout()->addWidget(widget); }
    void insertWidget(int index, QWidget* widget)
    {
        // A plain QLayout has no insertWidget, hence the cast; it relies on the column being laid
        // out by a QVBoxLayout. The index counts layout items from zero.
        qobject_cast<QVBoxLayout*>(column()->layout())->insertWidget(index, widget);
    }
    void finish()
    {
        // The stretch takes the spare height and keeps the entries at the top. An entry added
        // after it would land below the gap.
        qobject_cast<QVBoxLayout*>(column()->layout())->addStretch(1);
        m_sheet->open();
    }

private:
    QWidget* m_content;
    SheetColumn* m_column;
    BottomSheet* m_sheet;
};

} // namespace

BottomSheet* openEntrySheet(QWidget* context, QWidget* content)
{
    // Measured once, at opening: in a window 1000 px high the content gets at most 850 px.
    content->setMaximumHeight(int(context->window()->height() * maxSheetShare));
    return new BottomSheet(context, content);
}

// The write starts at once and the undo bar follows only if it succeeds. A failed write skips the
// continuation and is passed on in the returned future.
QFuture<void> deleteWithUndo(QWidget* context, AppServices& appServices, const db::Task& task)
{
    QPointer<QWidget> caller(context);
    AppServices* container = &appServices;
    // The task is copied into the lambda, as the caller's reference need not last until the write
    // runs.
    return appServices.write([task](repo::Repository& r) { return r.deleteTask(task); })
        .then(&appServices, [caller, container, task] {
            if (!caller)
                return;
            const AppLocalizations& l10n = container->localizationProvider.read().l10n();
            showUndo(
                caller, l10n, l10n.taskDeleted(),
                [container, task] {
                    // Restores from the copy taken before the deletion, and goes through the
                    // container because the caller may have closed while the bar was showing.
                    container->write([task](repo::Repository& r) { return r.restoreTask(task); });
                },
                &container->timers());
        });
}

// Which entries appear depends on the task: its focus, its scheduled date and whether it is a
// Today reference. For a reference the sheet is open on return; for any other task the returned
// sheet may still be waiting for data.
BottomSheet* showTaskActions(QWidget* context, AppServices& appServices, const db::Task& task,
                             std::function<void()> onSelect)
{
    const AppLocalizations& l10n = appServices.localizationProvider.read().l10n();
    const bool reference = isTodayReference(task);
    EntrySheetBuilder sheet(context, sheetHead(task.title, l10n.actionsTaskSubtitle(), nullptr));
    QPointer<QWidget> caller(context);
    // A pointer, because the entries capture with [=], and capturing the reference that way would
    // mean copying the AppServices object. The task is meant to be copied like that.
    AppServices* container = &appServices;

    sheet.add(ActionIcon::pencil, l10n.taskEditAction(), l10n.actionsEditSubtitle(), [=] {
        if (!caller)
            return;
        if (reference)
            openTodayRefTarget(caller, *container, task);
        else
            showEditTaskDialog(caller, *container, task.id, makeTaskSidePanel);
    });
    // An unset focused counts as not focused, so exactly one of the two entries is shown. Clearing
    // the focus is a setFocus with no task.
    if (task.focused.value_or(false))
        sheet.add(ActionIcon::stopCircle, l10n.actionsStopOngoing(), {}, [=] {
            writeUnawaited(*container, [](repo::Repository& r) { return r.setFocus(std::nullopt); });
        });
    else
        sheet.add(ActionIcon::playCircle, l10n.actionsSetOngoing(), l10n.actionsOngoingSubtitle(), [=] {
            writeUnawaited(*container, [task](repo::Repository& r) { return r.setFocus(task); });
        });
    if (task.scheduledDate)
        sheet.add(ActionIcon::snooze, l10n.actionsReschedule(), l10n.actionsRescheduleSubtitle(), [=] {
            if (caller)
                showRescheduleSheet(caller, *container, task);
        });
    // Moving is offered for real list tasks only, not for references.
    if (!reference) {
        sheet.add(ActionIcon::folderArrow, l10n.taskBulkMove(), {}, [=] {
            if (caller)
                showMoveSheet(caller, *container, task);
        });
        sheet.add(ActionIcon::folder, l10n.taskBulkMoveToProject(), l10n.actionsMoveToProjectSubtitle(), [=] {
            if (caller)
                showMoveToProjectSheet(caller, *container, {task});
        });
    }
    if (onSelect)
        sheet.add(ActionIcon::checklist, l10n.actionsSelectTasks(), l10n.actionsSelectTasksSubtitle(),
                  onSelect);
    // Tints the palette icon with the task's present colour, or neutral grey when it has none.
    const QColor taskColor = task.color.isEmpty() ? AppColors::neutral700() : AppColors::fromHex(task.color);
    sheet.add(
        ActionIcon::palette, l10n.actionsChangeColour(), {},
        [=] {
            if (!caller)
                return;
            // The chain hangs on the container, so a picked colour is still written if the opening
            // widget has closed meanwhile. No colour means nothing is written.
            pickColor(caller, container->localizationProvider.read().l10n(), task.color)
                .then(container, [container, task](const std::optional<QString>& color) {
                    if (!color)
                        return;
                    writeUnawaited(*container, [task, color = *color](repo::Repository& r) {
                        return r.updateTask(task, {.color = color});
                    });
                });
        },
        taskColor);
    sheet.add(ActionIcon::globe, l10n.actionsPublicLink(), {}, [=] {
        if (caller)
            showPublicLinkDialog(caller, *container, task.id, QStringLiteral("task"), task.title);
    });
    // Both entries delete this same row and offer the same undo; just the icon and the wording
    // differ. For a reference, the task it points to is not touched here.
    if (reference)
        sheet.add(ActionIcon::calendarOff, l10n.todayRemove(), {},
                  [=] { deleteWithUndo(caller, *container, task); });
    else
        sheet.add(ActionIcon::trash, l10n.taskDeleteAction(), {},
                  [=] { deleteWithUndo(caller, *container, task); });
    if (reference) {
        sheet.finish();
        return sheet.sheet();
    }
    // The task's list, and whether the task is already on Today, may not have been read yet (a card, a
    // search result): the sheet opens once they have, so that "Put on Today" is there the first time.
    appServices.listProvider(task.listId)
        .whenReady(sheet.sheet(), [=](const AsyncValue<std::optional<db::TaskList>>& list) mutable {
            // The opening widget went away during the wait, so the unopened sheet is closed
            // instead of shown. Each branch of these two callbacks ends in either closeSheet() or
            // finish(); a new branch must do so too, or the sheet stays unopened.
            if (!caller)
                return sheet.sheet()->closeSheet();
            if (!offersToday(list))
                return sheet.finish();
            container->todayReferencesProvider.whenReady(sheet.sheet(), [=](const auto&) mutable {
                if (!caller)
                    return sheet.sheet()->closeSheet();
                // Index 1 puts the tile right after the first item of the column, though the other
                // entries are already there. It has to go in before finish() opens the sheet.
                sheet.insertWidget(1, new TodayRefMenuTile(*container, std::nullopt, task, sheet.sheet(),
                                                           caller, sheet.column()));
                sheet.finish();
            });
        });
    return sheet.sheet();
}

// Its entries need no data beyond the task, so unlike showTaskActions it opens the sheet before
// returning.
BottomSheet* showCarrySheet(QWidget* context, AppServices& appServices, const db::Task& task, int carryDays)
{
    const AppLocalizations& l10n = appServices.localizationProvider.read().l10n();
    EntrySheetBuilder sheet(context, sheetHead(task.title, l10n.actionsCarryStillOpen(carryDays), nullptr));
    QPointer<QWidget> caller(context);
    AppServices* container = &appServices;
    sheet.add(ActionIcon::playCircle, l10n.actionsDoItToday(), l10n.actionsOngoingSubtitle(),
              [=] { writeUnawaited(*container, [task](repo::Repository& r) { return r.setFocus(task); }); });
    sheet.add(ActionIcon::snooze, l10n.actionsReschedule(), {}, [=] {
        if (caller)
            showRescheduleSheet(caller, *container, task);
    });
    SheetEntry* drop = sheet.add(
        ActionIcon::trash, l10n.actionsDropIt(), {}, [=] { deleteWithUndo(caller, *container, task); },
        dropRed);
    // The colour given to add() reaches the icon only, so the text is coloured separately.
    drop->setTextColor(dropRed);
    sheet.finish();
    return sheet.sheet();
}

} // namespace tavrik::ui
