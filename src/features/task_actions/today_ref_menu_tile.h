#pragma once

#include "data/db/gen/tables.h"

#include <QPointer>
#include <QWidget>

#include <optional>

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

class BottomSheet;
class SheetEntry;

// The action-sheet entry that puts a list task or project task on Today, or takes it off; it follows
// the window's Today references, so it switches as soon as a reference is written or removed.
class TodayRefMenuTile final : public QWidget {
    Q_OBJECT
public:
    // actionContext: where the sheet was opened; the change and its message act there.
    TodayRefMenuTile(AppServices& appServices, std::optional<db::ProjectTask> projectTask,
                     std::optional<db::Task> task, BottomSheet* sheetContext, QWidget* actionContext,
                     QWidget* parent = nullptr);

    bool isOnToday() const { return m_onToday; }
    SheetEntry* entry() const { return m_entry; }

private:
    void refresh();
    void activate();

    AppServices& m_appServices;
    std::optional<db::ProjectTask> m_projectTask;
    std::optional<db::Task> m_task;
    QPointer<BottomSheet> m_sheet;
    QPointer<QWidget> m_actionContext;
    SheetEntry* m_entry;
    bool m_onToday = false;
};

} // namespace tavrik::ui
