#include "features/shared/prompt_text.h"

#include "core/direction/text_direction.h"
#include "features/shared/dialog_title_row.h"
#include "l10n/gen/app_localizations.h"

#include <QHBoxLayout>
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
    : QDialog(parent)
    , m_field(new QLineEdit(initial, this))
    , m_confirm(new QPushButton(confirm.value_or(l10n.create()), this))
{
    setObjectName(QStringLiteral("promptText"));
    setWindowTitle(title);
    setMinimumWidth(360);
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
    m_confirm->setAutoDefault(false);
    layout->addWidget(m_confirm, 0, Qt::AlignRight);

    connect(m_close, &QToolButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, &PromptTextDialog::confirm);
    connect(m_field, &QLineEdit::returnPressed, this, &PromptTextDialog::confirm);
    m_field->setFocus();
}

void PromptTextDialog::confirm()
{
    m_answer = m_field->text().trimmed();
    accept();
}

QFuture<std::optional<QString>> promptText(QWidget* parent, const AppLocalizations& l10n, const QString& hint,
                                           const QString& title, const std::optional<QString>& confirm,
                                           const QString& initial)
{
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    promise->start();
    auto* dialog =
        new PromptTextDialog(l10n, hint, title, confirm, initial, parent ? parent->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, promise](int) {
        promise->addResult(dialog->answer());
        promise->finish();
    });
    dialog->open();
    return promise->future();
}

} // namespace tavrik::ui
