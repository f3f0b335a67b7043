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
    Toast::show(context, message, Toast::Action{l10n.taskUndo(), std::move(undo)}, undoBarDuration, timers);
}

} // namespace tavrik::ui
