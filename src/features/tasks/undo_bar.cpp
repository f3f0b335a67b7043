#include "features/tasks/undo_bar.h"

#include "features/shared/toast.h"
#include "l10n/gen/app_localizations.h"

#include <QWidget>

namespace tavrik::ui {

void showUndo(QWidget* context, const AppLocalizations& l10n, const QString& message,
              std::function<void()> undo, TimerFactory* timers)
{
    if (!context || !context->window())
        return;
    // A change that did not happen has nothing to undo: its message shows alone.
    Toast::Action action = undo ? Toast::Action{l10n.taskUndo(), std::move(undo)} : Toast::Action{};
    Toast::show(context, message, std::move(action), undoBarDuration, timers);
}

} // namespace tavrik::ui
