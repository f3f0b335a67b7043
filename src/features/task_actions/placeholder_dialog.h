#pragma once

#include <QFuture>
#include <QString>

class QWidget;

namespace tavrik {
class AppLocalizations;
}

namespace tavrik::ui {

// A small dialog standing in for a screen that comes later: its title, a note and a close button.
// Completes when it closes.
QFuture<void> showPlaceholderDialog(QWidget* parent, const AppLocalizations& l10n, const QString& title,
                                    const QString& note);

} // namespace tavrik::ui
