#include "features/shared/time_picker.h"

#include "l10n/gen/app_localizations.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPromise>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace tavrik::ui {

TimePickerDialog::TimePickerDialog(const AppLocalizations& l10n, const QTime& initial, const QLocale& locale,
                                   QWidget* parent)
    : QDialog(parent)
    , m_editor(new QTimeEdit(initial, this))
    , m_ok(new QPushButton(l10n.ok(), this))
{
    setObjectName(QStringLiteral("timePicker"));
    setWindowTitle(l10n.timePickerTitle());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(14);
    auto* title = new QLabel(l10n.timePickerTitle(), this);
    title->setTextFormat(Qt::PlainText);
    title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700;"));
    layout->addWidget(title);
    m_editor->setLocale(locale);
    m_editor->setDisplayFormat(locale.timeFormat(QLocale::ShortFormat));
    m_editor->setLayoutDirection(Qt::LeftToRight);
    QFont big = m_editor->font();
    big.setPixelSize(20);
    m_editor->setFont(big);
    layout->addWidget(m_editor);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(l10n.cancel(), this);
    cancel->setObjectName(QStringLiteral("textButton"));
    m_ok->setObjectName(QStringLiteral("filledButton"));
    m_ok->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(m_ok);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ok, &QPushButton::clicked, this, [this] {
        m_picked = m_editor->time();
        accept();
    });
    m_editor->setFocus();
}

QFuture<std::optional<QTime>> pickTime(QWidget* parent, const AppLocalizations& l10n, const QTime& initial,
                                       const QLocale& locale)
{
    auto promise = std::make_shared<QPromise<std::optional<QTime>>>();
    promise->start();
    auto* dialog = new TimePickerDialog(l10n, initial, locale, parent ? parent->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, promise](int) {
        promise->addResult(dialog->picked());
        promise->finish();
    });
    dialog->open();
    return promise->future();
}

} // namespace tavrik::ui
