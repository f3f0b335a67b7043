/*
 * Shows one sheet entry whose icon and text depend on whether an item is on Today, and toggles
 * that when clicked. The state comes from todayRefsProvider: refresh() reads it at construction
 * and again on each change, while activate() closes the sheet and passes the item on.
 */
#include "features/task_actions/today_ref_menu_tile.h"

#include "core/app_services.h"
#include "core/theme/app_colors.h"
#include "features/shared/bottom_sheet.h"
#include "features/shared/sheet_entry.h"
#include "features/task_actions/action_icons.h"
#include "features/today/today_actions.h"

#include <QVBoxLayout>

namespace tavrik::ui {

TodayRefMenuTile::TodayRefMenuTile(AppServices& appServices, std::optional<db::ProjectTask> projectTask,
                                   std::optional<db::Task> task, BottomSheet* sheetContext,
                                   QWidget* actionContext, QWidget* parent)
    : QWidget(parent)
    , m_appServices(appServices)
    , m_projectTask(std::move(projectTask))
    , m_task(std::move(task))
    , m_sheet(sheetContext)
    , m_actionContext(actionContext)
    , m_entry(new SheetEntry({}, {}, {}, this))
{
    setObjectName(QStringLiteral("todayRefMenuTile"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_entry);
    connect(m_entry, &QPushButton::clicked, this, &TodayRefMenuTile::activate);
    connect(&m_appServices.todayRefsProvider, &ProviderNotifier::changed, this, &TodayRefMenuTile::refresh);
    refresh();
}

void TodayRefMenuTile::refresh()
{
    // The project task's id wins if both items are given.
    const QString itemId = m_projectTask ? m_projectTask->id : m_task ? m_task->id : QString();
    m_onToday = m_appServices.todayRefsProvider.value().contains(itemId);
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    const QColor color = AppColors::neutral700();
    if (m_onToday)
        m_entry->setEntry(actionIcon(ActionIcon::eventBusy, color), l10n.todayRemove());
    else
        m_entry->setEntry(actionIcon(ActionIcon::today, color), l10n.todayPutOn(), l10n.todayPutOnSubtitle());
}

void TodayRefMenuTile::activate()
{
    // The sheet goes first. The toggle then acts on the widget that opened it, since this tile
    // sits inside the closing sheet. It receives the item, not m_onToday.
    if (m_sheet)
        m_sheet->closeSheet();
    toggleOnToday(m_actionContext, m_appServices, m_projectTask, m_task);
}

} // namespace tavrik::ui
