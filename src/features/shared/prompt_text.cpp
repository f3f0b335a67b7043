/*
 * Asks for one line of text on a card inside a centred BottomSheet. The confirm button and Enter
 * both run confirm, which stores the trimmed text and emits finished; the close button emits
 * finished alone and leaves the answer at none. finished closes the sheet, and the sheet's closed
 * signal then reads the answer and completes the future. A sheet closed without the prompt's doing
 * therefore gives none as well.
 */
#include "features/shared/prompt_text.h"

#include "core/direction/text_direction.h"
#include "features/shared/bottom_sheet.h"
#include "features/shared/dialog_title_row.h"
#include "l10n/gen/app_localizations.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPromise>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavrik::ui {

PromptTextDialog::PromptTextDialog(const AppLocalizations& l10n, const QString& hint, const QString& title,
                                   const std::optional<QString>& confirm, const QString& initial,
                                   QWidget* parent)
    : QWidget(parent)
    , m_field(new QLineEdit(initial, this))
    , m_confirm(new QPushButton(confirm.value_or(l10n.create()), this))
{
    setObjectName(QStringLiteral("promptText"));
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 16, 16);
    layout->setSpacing(14);

    const DialogTitleRow titleRow = makeDialogTitleRow(this);
    titleRow.title->setText(title);
    titleRow.title->setWordWrap(true);
    m_close = titleRow.close;
    m_close->setToolTip(l10n.close());
    m_close->setAccessibleName(l10n.close());
    layout->addLayout(titleRow.layout);

    m_field->setPlaceholderText(hint);
    new AutoDirection(m_field);
    layout->addWidget(m_field);

    m_confirm->setObjectName(QStringLiteral("filledButton"));
    m_confirm->setCursor(Qt::PointingHandCursor);
    // Enter in the field already confirms through returnPressed. As an auto-default button inside
    // a QDialog, this one could be pressed by the same key and confirm twice.
    m_confirm->setAutoDefault(false);
    layout->addWidget(m_confirm, 0, Qt::AlignRight);

    // Goes straight to finished, past confirm, so text typed so far is dropped.
    connect(m_close, &QToolButton::clicked, this, &PromptTextDialog::finished);
    connect(m_confirm, &QPushButton::clicked, this, &PromptTextDialog::confirm);
    connect(m_field, &QLineEdit::returnPressed, this, &PromptTextDialog::confirm);
}

void PromptTextDialog::keyPressEvent(QKeyEvent* event)
{
    // The field has answered Enter already; a dialog under the card must not take it as its own.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    // Other keys, Escape among them, keep the default handling and can travel on to the parent
    // widgets.
    QWidget::keyPressEvent(event);
}

void PromptTextDialog::confirm()
{
    // Stored before finished is emitted, because that signal starts the closing that reads it. A
    // field holding only spaces gives the empty text, which still counts as confirmed.
    m_answer = m_field->text().trimmed();
    emit finished();
}

QFuture<std::optional<QString>> promptText(QWidget* parent, const AppLocalizations& l10n, const QString& hint,
                                           const QString& title, const std::optional<QString>& confirm,
                                           const QString& initial)
{
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    promise->start();
    // Made without a parent and then handed to the sheet as its content. It must still exist when
    // closed is emitted, as the handler below reads its answer.
    auto* prompt = new PromptTextDialog(l10n, hint, title, confirm, initial, nullptr);
    auto* sheet = new BottomSheet(parent, prompt, 0.0, BottomSheet::Placement::centre);
    QObject::connect(prompt, &PromptTextDialog::finished, sheet, &BottomSheet::closeSheet);
    QObject::connect(sheet, &BottomSheet::closed, sheet, [prompt, promise] {
        promise->addResult(prompt->answer());
        promise->finish();
    });
    sheet->open();
    // QLineEdit selects its text when focused by Tab or a shortcut, not for this reason, so an
    // initial text stays unselected and typing adds to it.
    prompt->field()->setFocus(Qt::PopupFocusReason);
    return promise->future();
}

} // namespace tavrik::ui
