/*
 * Asks for one line of text over the current page, hands it to the quick capture and confirms a
 * successful write. quickAdd() opens a QuickAddPrompt, whose single answered signal carries either
 * the text or an empty string. A non-empty answer goes to quickCapture(), and a true result puts a
 * QuickAddNotice on the same window. The future returned by quickAdd() ends on each of these
 * paths, a failed write included.
 */
#include "features/shell/quick_add_prompt.h"

#include "core/app_services.h"
#include "core/routing/router.h"
#include "core/theme/app_colors.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPromise>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace tavrik::ui {

namespace {

constexpr int noticeBottomMargin = 24;

} // namespace

QuickAddPrompt::QuickAddPrompt(const AppLocalizations& l10n, Qt::LayoutDirection direction, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_field(new QLineEdit(this))
    , m_add(new QPushButton(l10n.add(), this))
    , m_cancel(new QPushButton(l10n.quickAddCancel(), this))
{
    setObjectName(QStringLiteral("quickAddPrompt"));
    // The heading names the prompt; the title bar names the application, so the two never repeat.
    setWindowTitle(l10n.appTitle());
    setLayoutDirection(direction);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(12);
    auto* heading = new QLabel(l10n.quickAddTitle(), this);
    heading->setObjectName(QStringLiteral("quickAddHeading"));
    heading->setTextFormat(Qt::PlainText);
    heading->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 700;"));
    layout->addWidget(heading);
    m_field->setPlaceholderText(l10n.quickAddHint());
    layout->addWidget(m_field);
    auto* buttons = new QDialogButtonBox(this);
    m_add->setObjectName(QStringLiteral("filledButton"));
    // Add is the default button, so Enter in the field accepts. Cancel gives up auto-default
    // below, otherwise it would take over as the default on receiving focus.
    m_add->setDefault(true);
    m_add->setCursor(Qt::PointingHandCursor);
    m_cancel->setObjectName(QStringLiteral("textButton"));
    m_cancel->setAutoDefault(false);
    m_cancel->setCursor(Qt::PointingHandCursor);
    buttons->addButton(m_add, QDialogButtonBox::AcceptRole);
    buttons->addButton(m_cancel, QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // finished follows accepting, cancelling, Escape and the close button alike, so one connection
    // covers every ending: "milk" with Add sends "milk", "milk" with Escape sends an empty string.
    connect(this, &QDialog::finished, this,
            [this](int result) { emit answered(result == QDialog::Accepted ? m_field->text() : QString()); });
    setMinimumWidth(400);
}

QuickAddNotice::QuickAddNotice(const QString& text, TimerFactory& timers, QWidget* window)
    : QLabel(window)
    , m_timer(timers.create())
{
    setObjectName(QStringLiteral("quickAddNotice"));
    setTextFormat(Qt::PlainText);
    setText(text);
    setAlignment(Qt::AlignCenter);
    const AppPalette& colors = AppColors::current();
    // Inverted colours, so the notice stands out from the page in both themes.
    setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 10px; padding: 10px 16px;")
                      .arg(colors.text.name(), colors.surface.name()));
    // Clicks on the notice reach the page beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The notice is in no layout, so it watches the window's resizes to keep its place.
    window->installEventFilter(this);
    place();
    show();
    raise();
    // deleteLater() waits for the event loop; deleting here would destroy the timer while its own
    // callback is running.
    m_timer->start(duration, [this] { deleteLater(); });
}

// Defined here because the header only forward-declares Timer, and unique_ptr needs the full type
// to destroy it.
QuickAddNotice::~QuickAddNotice() = default;

bool QuickAddNotice::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        place();
    return QLabel::eventFilter(watched, event);
}

void QuickAddNotice::place()
{
    adjustSize();
    const QWidget* window = parentWidget();
    // Centred, with the margin below: a 200 by 40 notice in a 1024 by 720 window goes to x = (1024
    // - 200) / 2 = 412 and y = 720 - 40 - 24 = 656.
    move((window->width() - width()) / 2, window->height() - height() - noticeBottomMargin);
}

QFuture<void> quickAdd(AppServices& appServices)
{
    QWidget* page = appServices.routerProvider.read().currentPage();
    if (!page)
        return QtFuture::makeReadyFuture();
    // A second press of the hotkey while the prompt is open brings that prompt forward.
    if (auto* open = page->window()->findChild<QuickAddPrompt*>(); open && open->isVisible()) {
        // This call returns a finished future at once; only the first call's future waits for the
        // answer. The visibility test skips a prompt that has closed but is still waiting to be
        // deleted.
        open->raise();
        open->activateWindow();
        return QtFuture::makeReadyFuture();
    }
    const Localization& localization = appServices.localizationProvider.read();
    QWidget* window = page->window();
    auto* prompt = new QuickAddPrompt(localization.l10n(), localization.direction(), window);
    prompt->setAttribute(Qt::WA_DeleteOnClose);
    // QPromise cannot be copied, so the answer handler and both continuations share one.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QObject::connect(prompt, &QuickAddPrompt::answered, prompt,
                     [&appServices, promise, window = QPointer<QWidget>(window)](const QString& answer) {
                         // Spaces alone count as no answer: "  milk " is captured as "milk", "   "
                         // ends like a cancel.
                         const QString text = answer.trimmed();
                         if (text.isEmpty()) {
                             promise->finish();
                             return;
                         }
                         // A failed write ends the capture without a message, like every write started
                         // from a screen.
                         appServices.quickCapture(text)
                             .then(&appServices,
                                   [&appServices, promise, window](bool added) {
                                       // The window may close while the write runs; the QPointer
                                       // is then null and the notice is skipped.
                                       if (added && window) {
                                           // Deleted at once, so the old notice and its timer are
                                           // gone before the new one appears; deleting null does
                                           // nothing.
                                           delete window->findChild<QuickAddNotice*>();
                                           new QuickAddNotice(
                                               appServices.localizationProvider.read().l10n().quickAddDone(),
                                               appServices.timers(), window);
                                       }
                                       promise->finish();
                                   })
                             .onFailed(&appServices, [promise] { promise->finish(); });
                     });
    // open() returns immediately, so the future reaches the caller while the prompt is still
    // showing.
    prompt->open();
    return promise->future();
}

} // namespace tavrik::ui
