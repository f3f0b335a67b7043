#pragma once

#include <QFuture>
#include <QString>

class QWidget;

namespace tavrik {
class AppLocalizations;
}

namespace tavrik::ui {

// Asks a question with "Cancel" and a filled confirming button; true only for that button.
QFuture<bool> askToConfirm(QWidget* parent, const AppLocalizations& l10n, const QString& title,
                           const QString& text, const QString& confirmLabel);

} // namespace tavrik::ui
