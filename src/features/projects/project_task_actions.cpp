/*
 * Builds the pop-up menus and bottom sheets through which one project task is changed. Each entry
 * keeps its own copy of the task and, when chosen, hands appServices.write a function that makes
 * the change on the repository. The action sheet closes before its follow-up opens: a dialog for
 * editing, or the list picker for moving. The picker fills itself only after both list providers
 * have answered. Follow-ups open on the calling widget, which is watched because it can be
 * destroyed while a sheet is up.
 */
#include "features/projects/project_task_actions.h"

#include "core/app_services.h"
#include "core/direction/text_direction.h"
#include "core/theme/app_colors.h"
#include "data/repository/repository.h"
#include "features/lists/list_page_parts.h"
#include "features/project_tasks/project_format.h"
#include "features/shared/priority_flag.h"
#include "features/project_tasks/project_icons.h"
#include "features/project_tasks/project_task_editor.h"
#include "features/project_tasks/project_task_rows.h"
#include "features/shared/bottom_sheet.h"
#include "features/shared/icons.h"
#include "features/shared/sheet_column.h"
#include "features/shared/sheet_entry.h"
#include "features/shared/view_only_refusal.h"
#include "features/task_actions/move_sheets.h"
#include "features/task_actions/today_ref_menu_tile.h"
#include "l10n/gen/app_localizations.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace tavrik::ui {

// Returns while the menu is still showing, because popup() does not wait for a choice. The menu
// deletes itself on closing, so a caller that keeps the pointer longer needs a guard such as
// QPointer.
QMenu* showStatusMenu(QWidget* context, AppServices& appServices, const db::ProjectTask& task,
                      const QStringList& states, const QPoint& at)
{
    auto* menu = new QMenu(context);
    menu->setObjectName(QStringLiteral("projectStatusMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setToolTip(appServices.localizationProvider.read().l10n().projectChangeStatus());
    // The marked entry is the one displayedState picks for this task among the given states, so
    // the menu relies on that function rather than on its own reading of the task.
    const QString shown = displayedState(task, states);
    for (const QString& state : states) {
        const bool current = state == shown;
        // Qt takes a single ampersand in an action's text as a shortcut mark and hides it, so it
        // is doubled: a state "R&D" is passed as "R&&D" and reads "R&D". The replacement works on
        // a copy, which leaves the state itself intact for the write below.
        QAction* action =
            menu->addAction(shapeIcon(current ? projectIcons::radioOn : projectIcons::circle,
                                      current ? AppColors::accent700() : AppColors::neutral400(), 16),
                            QString(state).replace(QLatin1Char('&'), QStringLiteral("&&")));
        // The task and state are copied in, since the choice comes after this function has
        // returned and its references may be gone. Only appServices is held by reference, so it
        // has to outlive the menu.
        QObject::connect(action, &QAction::triggered, menu, [&appServices, task, state] {
            appServices.write(
                [task, state](repo::Repository& r) { return r.setProjectTaskStatus(task, state); });
        });
    }
    menu->popup(at);
    return menu;
}

QMenu* showPriorityMenu(QWidget* context, AppServices& appServices, const db::ProjectTask& task,
                        const QPoint& at)
{
    const AppLocalizations& l10n = appServices.localizationProvider.read().l10n();
    auto* menu = new QMenu(context);
    menu->setObjectName(QStringLiteral("projectPriorityMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // A task without a priority counts as 0, so the last entry of the menu is the checked one for
    // it.
    const qint64 current = task.priority.value_or(0);
    // Runs from the highest value down to 0. A priority for which priorityColor gives no colour
    // falls back to the outlined flag in neutral grey; the others get the filled flag in their own
    // colour.
    for (qint64 priority : {3, 2, 1, 0}) {
        const std::optional<QColor> color = priorityColor(priority);
        QAction* action = menu->addAction(shapeIcon(color ? projectIcons::flagFilled : projectIcons::flag,
                                                    color.value_or(AppColors::neutral400()), 18),
                                          AppColors::priorityLabelL10n(l10n, int(priority)));
        action->setCheckable(true);
        action->setChecked(priority == current);
        QObject::connect(action, &QAction::triggered, menu, [&appServices, task, priority] {
            appServices.write(
                [task, priority](repo::Repository& r) { return r.setProjectTaskPriority(task, priority); });
        });
    }
    menu->popup(at);
    return menu;
}

BottomSheet* showProjectTaskActions(QWidget* context, AppServices& appServices, const db::ProjectTask& task,
                                    bool readOnly)
{
    const AppLocalizations& l10n = appServices.localizationProvider.read().l10n();
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("projectTaskActions"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(0);
    column->addWidget(sheetHead(task.title, {}, content));
    auto* sheet = new BottomSheet(context, content);
    // Becomes null if the calling widget is destroyed while the sheet is open. The entries test it
    // before opening anything on that widget.
    QPointer<QWidget> caller(context);
    const QColor ink = AppColors::neutral700();
    auto* edit = new SheetEntry(shapeIcon(projectIcons::edit, ink, 20), l10n.taskEditAction(), {}, content);
    edit->setObjectName(QStringLiteral("editEntry"));
    QObject::connect(edit, &QPushButton::clicked, content, [sheet, caller, &appServices, task] {
        sheet->closeSheet();
        if (caller)
            showEditProjectTaskDialog(caller, appServices, task);
    });
    column->addWidget(edit);
    // A viewer gets no Today entry: ticking the reference would write the task.
    if (!readOnly) {
        column->addWidget(new TodayRefMenuTile(appServices, task, std::nullopt, sheet, context, content));
        auto* move = new SheetEntry(shapeIcon(projectIcons::folderMove, ink, 20), l10n.projectMoveToList(),
                                    l10n.projectMoveToListNote(), content);
        move->setObjectName(QStringLiteral("moveEntry"));
        // Moving takes two sheets: this one closes, then the picker opens on the same caller with
        // the same copy of the task. Nothing is written until a list is tapped there.
        QObject::connect(move, &QPushButton::clicked, content, [sheet, caller, &appServices, task] {
            sheet->closeSheet();
            if (caller)
                pickTargetList(caller, appServices, task);
        });
        column->addWidget(move);
        auto* remove =
            new SheetEntry(shapeIcon(projectIcons::bin, ink, 20), l10n.projectTaskDelete(), {}, content);
        remove->setObjectName(QStringLiteral("deleteEntry"));
        // Needs no caller, unlike the entries above: nothing opens afterwards, so the delete is
        // written even if the page has gone in the meantime.
        QObject::connect(remove, &QPushButton::clicked, content, [sheet, &appServices, task] {
            sheet->closeSheet();
            appServices.write([task](repo::Repository& r) { return r.deleteProjectTask(task); });
        });
        column->addWidget(remove);
    }
    sheet->open();
    return sheet;
}

// The sheet is returned at once but is filled and opened by fillAndOpen, so a caller must not
// count on its rows being there yet.
BottomSheet* pickTargetList(QWidget* context, AppServices& appServices, const db::ProjectTask& task)
{
    const AppLocalizations& l10n = appServices.localizationProvider.read().l10n();
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("moveToListSheet"));
    QVBoxLayout* column = titledSheetColumn(content, l10n.projectMoveToList());
    auto* sheet = new BottomSheet(context, content, 0.0);
    QPointer<QWidget> caller(context);
    // Adds rows without removing earlier ones, so a second run on the same sheet would list every
    // target twice. The localization is read inside, when the lists are there, instead of being
    // captured as a reference beforehand.
    const auto fillAndOpen = [sheet, content, column, caller, &appServices, task] {
        // The lists a task may move to, as the task sheets offer them: none shared to view only.
        const std::vector<MoveTarget> targets = moveTargets(
            valueOrEmpty(appServices.mainListProvider), valueOrEmpty(appServices.otherListsProvider), {}, {},
            appServices.localizationProvider.read().l10n());
        for (const MoveTarget& target : targets) {
            const db::TaskList& list = target.list;
            // Starts without an icon, because the dot is drawn at the pixel ratio of the row
            // itself; setEntry puts it in below.
            auto* row = new SheetEntry(QIcon(), target.name, {}, content);
            row->setObjectName(list.id);
            // The pixmap is sized in device pixels and drawn in logical ones. At a ratio of 2 it
            // holds 24 by 24 pixels, while the circle is still given as 12 by 12 and stays sharp.
            QPixmap dot(QSize(12, 12) * row->devicePixelRatioF());
            dot.setDevicePixelRatio(row->devicePixelRatioF());
            // A new pixmap has undefined content, so without this the corners around the circle
            // could show stray pixels.
            dot.fill(Qt::transparent);
            {
                // The block ends the painter before the pixmap is copied into the icon; a pixmap
                // should not be copied while it is still being painted on.
                QPainter painter(&dot);
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setPen(Qt::NoPen);
                painter.setBrush(AppColors::fromHex(list.color));
                painter.drawEllipse(QRectF(0, 0, 12, 12));
            }
            row->setEntry(QIcon(dot), target.name);
            // The list is copied as well: it refers into targets, which is gone once the filling
            // is done.
            QObject::connect(row, &QPushButton::clicked, content, [sheet, caller, &appServices, task, list] {
                sheet->closeSheet();
                // The list may have been shared to view only since the sheet opened.
                tellingViewOnly(appServices.write([task, list](repo::Repository& r) {
                    return r.moveProjectTaskToList(task, list);
                }),
                                caller, appServices);
            });
            column->addWidget(row);
        }
        sheet->open();
    };
    // Opened once both list queries have answered: a page that did not read them yet gets every list.
    appServices.mainListProvider.whenReady(sheet, [&appServices, sheet, fillAndOpen](const auto&) {
        // Nested so that the filling waits for both answers, whichever comes first. Two separate
        // waits would each fill the sheet, the first possibly with half of the lists.
        appServices.otherListsProvider.whenReady(sheet, [fillAndOpen](const auto&) { fillAndOpen(); });
    });
    return sheet;
}

} // namespace tavrik::ui
