/*
 * Shows the sign-in page as a picture of its controller's state. build() creates the widgets of
 * both steps once, without texts, and refresh() fills in texts, colours and visibility. User input
 * goes straight to the controller, whose changed() signal leads back to refresh(), as do changes
 * of language, theme and layout direction. The page itself remembers only whether the address was
 * copied and which discard question is open. The answer to that question returns to the
 * controller, which then continues or cancels the sign-in.
 */
#include "features/auth/login_screen.h"

#include "core/l10n/localization.h"
#include "core/theme/app_colors.h"
#include "core/theme/theme_changes.h"
#include "features/auth/code_field.h"
#include "features/auth/window_overlays.h"
#include "features/shared/progress_circle.h"
#include "features/updates/app_version_label.h"

#include <QClipboard>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tavrik::ui {

namespace {

// A page narrower than 408 pixels, 360 plus 24 on either side, squeezes the column below its full
// width.
constexpr int columnWidth = 360;
constexpr int outerSpace = 24;

// The kind becomes the object name, which a style sheet can select. Several buttons share one
// kind, so the name does not identify a single button.
QPushButton* makeButton(const char* kind, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(kind));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QFrame* makeLine(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    // Expanding sideways lets the two lines fill the space on either side of the word between
    // them.
    line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return line;
}

// setText() moves the cursor to the end. Each typed character comes back here through the
// controller and refresh(), so without the comparison an edit in the middle of the text would
// throw the cursor to the end.
void setTextKeepingCursor(QLineEdit* field, const QString& text)
{
    if (field->text() != text)
        field->setText(text);
}

} // namespace

// The controller is a child of the screen and is destroyed with it; the localization is only
// referenced and must outlive the screen.
LoginScreen::LoginScreen(LoginController::Services services, Localization& localization, QWidget* parent)
    : QWidget(parent)
    , m_localization(localization)
    , m_controller(new LoginController(std::move(services), this))
{
    // Must come first: refresh() writes to the widgets created here without checking for null.
    build();
    connect(m_controller, &LoginController::changed, this, &LoginScreen::refresh);
    connect(&localization, &Localization::changed, this, &LoginScreen::refresh);
    connect(&ThemeChanges::instance(), &ThemeChanges::changed, this, &LoginScreen::refresh);
    refresh();
    // Once the router has placed the page in its window.
    QMetaObject::invokeMethod(this, &LoginScreen::closeOverlays, Qt::QueuedConnection);
}

void LoginScreen::closeOverlays()
{
    closeOverlaysOf(window(), this);
}

// Adds the widgets in the order they appear down the column. It sets no wording, so a change of
// language needs only refresh(). Widgets of both steps exist side by side, and visibility decides
// which are seen.
void LoginScreen::build()
{
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The page grows with the view, which lets the column sit in the middle, and scrolls when the
    // window is too small for it.
    scroll->setWidgetResizable(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    // Created without a parent because setWidget() takes ownership.
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("loginPage"));
    scroll->setWidget(page);
    auto* pageLayout = new QHBoxLayout(page);
    pageLayout->setContentsMargins(outerSpace, outerSpace, outerSpace, outerSpace);
    pageLayout->setSpacing(0);
    auto* column = new QWidget(page);
    m_column = column;
    column->setObjectName(QStringLiteral("loginColumn"));
    // The full column width at every step, whatever the texts of the step need; narrower only when the
    // window is.
    column->setMaximumWidth(columnWidth);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    pageLayout->addStretch(1);
    // The factor of 1000 against 1 gives the column nearly all the width until it reaches its
    // maximum; the side stretches then share the rest. On an 800 pixel page, 752 remain inside the
    // margins, the column takes 360 and each side gets 196.
    pageLayout->addWidget(column, 1000, Qt::AlignVCenter);
    pageLayout->addStretch(1);

    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    auto* logo = new QLabel(column);
    logo->setPixmap(QIcon(QStringLiteral(":/assets/logo.png")).pixmap(72, 72));
    // QIcon may return a smaller pixmap than requested; the fixed size keeps the layout the same.
    logo->setFixedSize(72, 72);
    layout->addWidget(logo, 0, Qt::AlignHCenter);

    m_title = new QLabel(column);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_title);

    m_sessionLost = new QLabel(column);
    m_sessionLost->setObjectName(QStringLiteral("sessionLostNotice"));
    m_sessionLost->setTextFormat(Qt::PlainText);
    m_sessionLost->setWordWrap(true);
    m_sessionLost->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_sessionLost);

    m_unsent = new QLabel(column);
    m_unsent->setObjectName(QStringLiteral("unsentChangesNotice"));
    m_unsent->setTextFormat(Qt::PlainText);
    m_unsent->setWordWrap(true);
    m_unsent->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_unsent);

    m_explanation = new QLabel(column);
    // The text can contain the typed address, which must not be read as markup.
    m_explanation->setTextFormat(Qt::PlainText);
    m_explanation->setWordWrap(true);
    m_explanation->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_explanation);

    m_emailField = new QLineEdit(column);
    // An address reads from left to right even in a right-to-left interface, and a direction set
    // explicitly is not replaced by the parent's.
    m_emailField->setLayoutDirection(Qt::LeftToRight);
    m_emailField->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase |
                                      Qt::ImhNoPredictiveText);
    layout->addWidget(m_emailField);
    // textEdited fires for the user's edits only. With textChanged, the setText() calls of
    // refresh() would be sent back to the controller as input.
    connect(m_emailField, &QLineEdit::textEdited, m_controller, &LoginController::setEmail);
    connect(m_emailField, &QLineEdit::returnPressed, m_controller, &LoginController::send);

    m_codeField = new CodeField(column);
    m_codeField->setLayoutDirection(Qt::LeftToRight);
    m_codeField->setObjectName(QStringLiteral("codeField"));
    layout->addWidget(m_codeField);
    connect(m_codeField, &QLineEdit::textEdited, m_controller, &LoginController::setCode);
    // Return works at any length; verify() ignores it until the trimmed code has six characters.
    connect(m_codeField, &QLineEdit::returnPressed, m_controller, &LoginController::verify);

    m_error = new QLabel(column);
    // The message can come from outside the application, so a "<" in it has to show as a
    // character.
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    // Set once, unlike the colours that refresh() writes again to follow the theme.
    m_error->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(alertRed.name()));
    layout->addWidget(m_error);

    // One container for the text, the address and the copy button, so a single setVisible() covers
    // all three.
    m_unopened = new QWidget(column);
    auto* unopenedLayout = new QVBoxLayout(m_unopened);
    unopenedLayout->setContentsMargins(0, 0, 0, 0);
    unopenedLayout->setSpacing(6);
    m_unopenedText = new QLabel(m_unopened);
    m_unopenedText->setTextFormat(Qt::PlainText);
    m_unopenedText->setWordWrap(true);
    unopenedLayout->addWidget(m_unopenedText);
    auto* addressRow = new QHBoxLayout;
    addressRow->setSpacing(8);
    m_address = new QLineEdit(m_unopened);
    m_address->setObjectName(QStringLiteral("signInAddress"));
    // Read-only instead of disabled, so the user can still select the address and copy it by hand.
    m_address->setReadOnly(true);
    m_address->setLayoutDirection(Qt::LeftToRight);
    addressRow->addWidget(m_address, 1);
    m_copyButton = makeButton("textButton", m_unopened);
    addressRow->addWidget(m_copyButton);
    unopenedLayout->addLayout(addressRow);
    layout->addWidget(m_unopened);
    connect(m_copyButton, &QPushButton::clicked, this, &LoginScreen::copyAddress);

    m_sendButton = makeButton("filledButton", column);
    layout->addWidget(m_sendButton);
    connect(m_sendButton, &QPushButton::clicked, m_controller, &LoginController::send);

    m_orRow = new QWidget(column);
    auto* orLayout = new QHBoxLayout(m_orRow);
    orLayout->setContentsMargins(0, 4, 0, 4);
    m_orLabel = new QLabel(m_orRow);
    m_orLabel->setTextFormat(Qt::PlainText);
    orLayout->addWidget(makeLine(m_orRow), 1);
    orLayout->addWidget(m_orLabel);
    orLayout->addWidget(makeLine(m_orRow), 1);
    layout->addWidget(m_orRow);

    // Icon and label laid out together, so the icon stays beside the label in both directions.
    m_googleButton = makeButton("outlinedButton", column);
    auto* googleLayout = new QHBoxLayout(m_googleButton);
    googleLayout->setContentsMargins(16, 0, 16, 0);
    googleLayout->setSpacing(8);
    auto* googleIcon = new QLabel(m_googleButton);
    googleIcon->setPixmap(QIcon(QStringLiteral(":/assets/google_g.svg")).pixmap(18, 18));
    googleIcon->setFixedSize(18, 18);
    m_googleLabel = new QLabel(m_googleButton);
    m_googleLabel->setObjectName(QStringLiteral("googleLabel"));
    m_googleLabel->setTextFormat(Qt::PlainText);
    // Mouse events pass through both labels to the button beneath, which handles them as it does
    // on its own surface.
    for (QLabel* part : {googleIcon, m_googleLabel})
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    // This stretch and the one at the end keep the icon and label together in the middle.
    googleLayout->addStretch();
    googleLayout->addWidget(googleIcon);
    googleLayout->addWidget(m_googleLabel);
    googleLayout->addStretch();
    layout->addWidget(m_googleButton);
    connect(m_googleButton, &QPushButton::clicked, m_controller, &LoginController::google);

    m_codeButton = makeButton("filledButton", column);
    layout->addWidget(m_codeButton);
    connect(m_codeButton, &QPushButton::clicked, m_controller, &LoginController::verify);

    m_waitingRow = new QWidget(column);
    auto* waitingLayout = new QHBoxLayout(m_waitingRow);
    waitingLayout->setContentsMargins(0, 0, 0, 0);
    waitingLayout->addStretch();
    waitingLayout->addWidget(new ProgressCircle(14, m_waitingRow));
    m_waitingLabel = new QLabel(m_waitingRow);
    m_waitingLabel->setTextFormat(Qt::PlainText);
    waitingLayout->addWidget(m_waitingLabel);
    waitingLayout->addStretch();
    layout->addWidget(m_waitingRow);

    m_sendAgainButton = makeButton("textButton", column);
    layout->addWidget(m_sendAgainButton);
    // The same call as the first request: its answer replaces the session, empties the code and
    // restarts polling.
    connect(m_sendAgainButton, &QPushButton::clicked, m_controller, &LoginController::send);

    m_otherAddressButton = makeButton("textButton", column);
    layout->addWidget(m_otherAddressButton);
    // Returns to the address step with the typed address still in the field.
    connect(m_otherAddressButton, &QPushButton::clicked, m_controller, &LoginController::back);

    m_version = new AppVersionLabel(m_localization, {}, column);
    layout->addSpacing(8);
    layout->addWidget(m_version);
}

void LoginScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The queued call from the constructor runs once; this one covers each later time the page is
    // shown.
    closeOverlays();
    // In the code step the e-mail field is hidden, so focus is left alone there.
    if (m_controller->step() == LoginController::Step::enter && !m_emailField->hasFocus())
        m_emailField->setFocus();
}

void LoginScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The alignments set here follow the interface's direction.
    if (event->type() == QEvent::LayoutDirectionChange)
        refresh();
}

void LoginScreen::copyAddress()
{
    QGuiApplication::clipboard()->setText(m_address->text());
    // Changes the button's label until refresh() meets a different address.
    m_addressCopied = true;
    refresh();
}

// Opens the question without blocking. The answer arrives later through finished(), and refresh()
// relies on m_discardQuestion to know that a box is already open.
void LoginScreen::askToDiscard()
{
    const AppLocalizations& l10n = m_localization.l10n();
    const QString question = l10n.loginDiscardUnsentQuestion(m_controller->unsentChanges());
    m_discardQuestion =
        new QMessageBox(QMessageBox::NoIcon, question, QString(), QMessageBox::NoButton, this);
    QMessageBox* box = m_discardQuestion;
    box->setObjectName(QStringLiteral("discardUnsentQuestion"));
    // The box frees itself once closed, so the finished handler must drop the stored pointer.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::PlainText);
    box->setText(question);
    box->setInformativeText(l10n.loginDiscardUnsentExplanation());
    box->addButton(l10n.cancel(), QMessageBox::RejectRole);
    QPushButton* discard = box->addButton(l10n.loginDiscardUnsentConfirm(), QMessageBox::AcceptRole);
    discard->setObjectName(QStringLiteral("discardUnsentButton"));
    // Every way out but the discard button keeps the changes, Esc and the window's close button included.
    connect(box, &QDialog::finished, this, [this, box, discard] {
        const bool discarded = box->clickedButton() == discard;
        // Reset before the controller is called, because its changed() signal can run refresh(),
        // which must not take this closing box for an open question.
        m_discardQuestion = nullptr;
        if (discarded)
            m_controller->discardAndSignIn();
        else
            m_controller->keepChangesAndCancel();
    });
    // Returns at once, so the refresh() that asked goes on to update the rest of the page.
    box->open();
}

// Writes the complete state each time instead of tracking what changed, so it may run at any
// moment after build() and as often as needed. Style sheets are set again because their colours
// depend on the theme.
void LoginScreen::refresh()
{
    const AppLocalizations& l10n = m_localization.l10n();
    const LoginController& state = *m_controller;
    const bool entering = state.step() == LoginController::Step::enter;
    const bool busy = state.isBusy();
    const QString secondary = AppColors::neutral500().name();

    m_title->setText(l10n.appTitle());
    m_title->setStyleSheet(QStringLiteral("font-size: 24px; font-weight: 700;"));
    m_explanation->setText(entering ? l10n.loginIntro() : l10n.loginLinkSent(state.trimmedEmail()));
    m_explanation->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(secondary));

    m_sessionLost->setText(l10n.loginSessionLost());
    m_sessionLost->setStyleSheet(
        QStringLiteral("background: %1; color: %2; border-radius: 10px; padding: 10px 12px;")
            .arg(AppColors::accent100().name(), AppColors::accent700().name()));
    m_sessionLost->setVisible(state.isSessionLost());
    m_unsent->setText(l10n.loginUnsentChanges(state.unsentChanges()));
    // Copies the style just written above, so it has to stay after it.
    m_unsent->setStyleSheet(m_sessionLost->styleSheet());
    m_unsent->setVisible(state.unsentChanges() > 0);
    // A change of theme or language can bring refresh() here while the box is open; the null check
    // prevents a second one.
    if (state.isAskingToDiscard() && !m_discardQuestion)
        askToDiscard();

    const bool showCode = !entering;
    // Read before setVisible() below changes the answer. After a successful send the code field is
    // still hidden, so this is true once and focus moves there; on the next refresh it is false
    // and the user's focus stays put. isHidden() is used because isVisible() is also false while
    // the whole page is not shown.
    const bool codeAppears = showCode && m_codeField->isHidden();
    const bool emailAppears = entering && m_emailField->isHidden();
    m_emailField->setVisible(entering);
    m_emailField->setPlaceholderText(l10n.loginEmailHint());
    // Needed for changes the user did not type, such as the address returned by the server.
    setTextKeepingCursor(m_emailField, state.email());
    m_codeField->setVisible(showCode);
    m_codeField->setHint(l10n.loginCodeHint());
    setTextKeepingCursor(m_codeField, state.code());
    if (codeAppears)
        m_codeField->setFocus();
    if (emailAppears)
        m_emailField->setFocus();

    // Server texts are often English; they still start at the column's leading edge.
    const Qt::Alignment leading =
        (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
    // An expired sign-in has no message of its own in the controller, so the localized text takes
    // the place of the error.
    const QString error = state.isExpired() ? l10n.loginExpired() : state.error();
    m_error->setText(error);
    // The side was already chosen from the layout direction. AlignAbsolute stops Qt from mirroring
    // it again, which would put right-to-left text on the left.
    m_error->setAlignment(leading);
    // A hidden label takes no room, so an empty error leaves no gap in the column.
    m_error->setVisible(!error.isEmpty());

    const bool unopened = !state.unopenedAddress().isEmpty();
    // Only a different address is written, since setText() would drop the user's selection on
    // every refresh. Cursor position 0 shows the start of a long address, and the new one has not
    // been copied yet.
    if (m_address->text() != state.unopenedAddress()) {
        m_address->setText(state.unopenedAddress());
        m_address->setCursorPosition(0);
        m_addressCopied = false;
    }
    m_copyButton->setText(m_addressCopied ? l10n.copied() : l10n.copy());
    m_unopenedText->setText(l10n.loginBrowserUnopened());
    m_unopenedText->setAlignment(leading);
    m_unopened->setVisible(unopened);

    m_sendButton->setText(l10n.loginSendLink());
    m_sendButton->setVisible(entering);
    m_sendButton->setEnabled(!busy);
    m_orLabel->setText(l10n.loginOr());
    m_orLabel->setStyleSheet(QStringLiteral("color: %1;").arg(secondary));
    m_orRow->setVisible(entering);
    m_googleLabel->setText(l10n.loginWithGoogle());
    // The label has its own colour, which disabling the button does not change, so the paler shade
    // for the busy state is picked here.
    m_googleLabel->setStyleSheet(
        QStringLiteral("color: %1; font-weight: 600;")
            .arg((busy ? AppColors::neutral400() : AppColors::current().accent).name()));
    // The button has no text of its own, only a label laid over it, so assistive tools need the
    // name set explicitly.
    m_googleButton->setAccessibleName(l10n.loginWithGoogle());
    m_googleButton->setVisible(entering);
    m_googleButton->setEnabled(!busy);

    m_codeButton->setText(l10n.loginWithCode());
    m_codeButton->setVisible(!entering);
    m_codeButton->setEnabled(!busy);
    m_waitingLabel->setText(l10n.loginWaitingForEmail());
    m_waitingLabel->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(secondary));
    // Without a session nothing is polled, so the row would announce a wait that is not taking
    // place.
    m_waitingRow->setVisible(!entering && !state.session().isEmpty());
    m_sendAgainButton->setText(l10n.loginSendAgain());
    m_sendAgainButton->setVisible(!entering);
    m_sendAgainButton->setEnabled(!busy);
    m_otherAddressButton->setText(l10n.loginUseOtherAddress());
    m_otherAddressButton->setVisible(!entering);
}

} // namespace tavrik::ui
