/*
 * Builds a small dialog on the heap and ties a future to its lifetime. The finished signal of the
 * dialog finishes the promise, so a caller can chain work after closing, while Qt frees the dialog
 * itself.
 */
#include "features/task_actions/placeholder_dialog.h"

#include "core/direction/text_direction.h"
#include "l10n/gen/app_localizations.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPromise>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace tavrik::ui {

QFuture<void> showPlaceholderDialog(QWidget* parent, const AppLocalizations& l10n, const QString& title,
                                    const QString& note)
{
    // QPromise can be moved but not copied, so the slot shares it through a pointer that outlives
    // this function.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    auto* dialog = new QDialog(parent ? parent->window() : nullptr);
    dialog->setObjectName(QStringLiteral("placeholderDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    auto* layout = new QVBoxLayout(dialog);
    auto* heading = new BidiText(title, dialog);
    heading->setMaxLines(2);
    heading->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700;"));
    layout->addWidget(heading);
    auto* text = new QLabel(note, dialog);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(dialog);
    buttons->addButton(l10n.taskBulkClose(), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // Runs for the close button and for Escape alike. If the dialog is destroyed without
    // finishing, the last hold on the promise goes and the future ends cancelled.
    QObject::connect(dialog, &QDialog::finished, dialog, [promise](int) { promise->finish(); });
    dialog->open();
    return promise->future();
}

} // namespace tavrik::ui
