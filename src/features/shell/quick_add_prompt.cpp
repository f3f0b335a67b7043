#include "features/shell/quick_add_prompt.h"

#include "core/routing/router.h"
#include "providers.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPromise>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace tavrik::ui {

QuickAddPrompt::QuickAddPrompt(const AppLocalizations& l10n, Qt::LayoutDirection direction, QWidget* parent)
    : QDialog(parent)
    , m_field(new QLineEdit(this))
    , m_add(new QPushButton(l10n.add(), this))
{
    setObjectName(QStringLiteral("quickAddPrompt"));
    setWindowTitle(l10n.quickAddTitle());
    setLayoutDirection(direction);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(l10n.quickAddTitle(), this);
    title->setTextFormat(Qt::PlainText);
    layout->addWidget(title);
    m_field->setPlaceholderText(l10n.quickAddHint());
    layout->addWidget(m_field);
    auto* buttons = new QDialogButtonBox(this);
    m_add->setDefault(true);
    buttons->addButton(m_add, QDialogButtonBox::AcceptRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(this, &QDialog::finished, this,
            [this](int result) { emit answered(result == QDialog::Accepted ? m_field->text() : QString()); });
    setMinimumWidth(360);
}

QFuture<void> quickAdd(Providers& providers)
{
    QWidget* page = providers.routerProvider.read().currentPage();
    if (!page)
        return QtFuture::makeReadyFuture();
    // A second press of the hotkey while the prompt is open brings that prompt forward.
    if (auto* open = page->window()->findChild<QuickAddPrompt*>(); open && open->isVisible()) {
        open->raise();
        open->activateWindow();
        return QtFuture::makeReadyFuture();
    }
    const Localization& localization = providers.localizationProvider.read();
    auto* prompt = new QuickAddPrompt(localization.l10n(), localization.direction(), page->window());
    prompt->setAttribute(Qt::WA_DeleteOnClose);
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QObject::connect(prompt, &QuickAddPrompt::answered, prompt, [&providers, promise](const QString& answer) {
        const QString text = answer.trimmed();
        if (text.isEmpty()) {
            promise->finish();
            return;
        }
        // A failed write ends the capture without a message, like every write started from a screen.
        providers.quickCapture(text)
            .then(&providers, [promise] { promise->finish(); })
            .onFailed(&providers, [promise] { promise->finish(); });
    });
    prompt->open();
    return promise->future();
}

} // namespace tavrik::ui
