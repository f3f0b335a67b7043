#pragma once

#include "platform/timers.h"

#include <QString>

#include <chrono>
#include <functional>

class QWidget;

namespace tavrik {
class AppLocalizations;
}

namespace tavrik::ui {

inline constexpr std::chrono::milliseconds undoBarDuration{3000};

// The one undo bar of a window after an undoable change; it replaces the message shown before. Without an
// undo the message shows alone.
void showUndo(QWidget* context, const AppLocalizations& l10n, const QString& message,
              std::function<void()> undo, TimerFactory* timers = nullptr);

} // namespace tavrik::ui
