/*
 * Asks a yes-or-no question in a window-modal message box and delivers the answer through a
 * future, so the caller is not blocked. The finished handler shares ownership of the promise and
 * completes it when the box closes; the box then deletes itself.
 */
#include "features/projects/confirm_dialog.h"

#include "l10n/gen/app_localizations.h"

#include <QMessageBox>
#include <QPromise>
#include <QPushButton>

namespace tavrik::ui {

QFuture<bool> askToConfirm(QWidget* parent, const AppLocalizations& l10n, const QString& title,
                           const QString& text, const QString& confirmLabel)
{
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    auto* box = new QMessageBox(QMessageBox::NoIcon, title, QString(), QMessageBox::NoButton,
                                parent ? parent->window() : nullptr);
    box->setObjectName(QStringLiteral("confirmDialog"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::PlainText);
    box->setText(title);
    box->setInformativeText(text);
    box->addButton(l10n.cancel(), QMessageBox::RejectRole);
    QPushButton* confirm = box->addButton(confirmLabel, QMessageBox::AcceptRole);
    confirm->setObjectName(QStringLiteral("filledButton"));
    // Compares the clicked button rather than the result code, so Cancel, Escape and closing the
    // window all give false.
    QObject::connect(box, &QMessageBox::finished, box, [box, confirm, promise](int) {
        promise->addResult(box->clickedButton() == confirm);
        promise->finish();
    });
    box->open();
    return promise->future();
}

} // namespace tavrik::ui
