/*
 * Builds the dialog for publishing one target and keeps it in step with a PublicLinkController.
 * All parts are made once in the constructor; redraw() then shows, hides and enables them from the
 * controller's state, and runs again on each changed() signal. The create and stop buttons call
 * the controller directly, while copy and open take the link from it at the moment of the click.
 * showPublicLinkDialog() opens the dialog without blocking and ties a future to its end.
 */
#include "features/sharing/public_link_dialog.h"

#include "core/app_services.h"
#include "core/direction/text_direction.h"
#include "core/links/open_link.h"
#include "core/theme/app_colors.h"
#include "core/theme/themed_look.h"
#include "data/api/api_client.h"
#include "features/attachments/attachment_icons.h"
#include "features/shared/flow_layout.h"
#include "features/shared/icons.h"
#include "features/shared/progress_circle.h"
#include "features/shared/toast.h"
#include "features/sharing/public_link_controller.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPromise>
#include <QPushButton>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

namespace tavrik::ui {

namespace {

constexpr int linkDialogWidth = 440;

// Sizes given in logical pixels that are not whole, such as 12.5.
QFont linkFontOfPixels(const QFont& base, qreal pixels)
{
    QFont font = base;
    // QFont takes pixel sizes as whole numbers only, so the size is converted to points at 96
    // pixels to the inch: 12.5 pixels become 12.5 * 72 / 96 = 9.375 points.
    font.setPointSizeF(pixels * 72.0 / 96.0);
    return font;
}

// The style becomes the object name, which is what a "#name" selector in a style sheet matches. It
// does not identify one button: stop and close are both "textButton".
QPushButton* button(const QString& style, const QIcon& icon, QWidget* parent)
{
    auto* made = new QPushButton(parent);
    made->setObjectName(style);
    made->setIcon(icon);
    made->setCursor(Qt::PointingHandCursor);
    return made;
}

} // namespace

PublicLinkDialog::PublicLinkDialog(AppServices& appServices, const QString& id, const QString& kind,
                                   const QString& title, QWidget* parent)
    : QDialog(parent)
    , m_controller(new PublicLinkController(appServices.apiClientProvider.read(), kind, id, this))
{
    setObjectName(QStringLiteral("publicLinkDialog"));
    const AppLocalizations& l10n = appServices.localizationProvider.read().l10n();
    const QColor accent = AppColors::current().accent;
    setWindowTitle(l10n.publicLinkTitle(title));
    // Kept for copy(), which has no access to the translations.
    m_linkCopied = l10n.publicLinkCopied();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    auto* content = new QWidget(this);
    // The fixed width makes long texts wrap instead of widening the dialog. With the column's side
    // margins of 24 the dialog is 440 + 48 = 488 wide, unless the bottom row needs more.
    content->setFixedWidth(linkDialogWidth);
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(12);
    column->addWidget(content);

    auto* heading = new BidiText(l10n.publicLinkTitle(title), content);
    heading->setObjectName(QStringLiteral("publicLinkTitle"));
    heading->setMaxLines(2);
    heading->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700;"));
    body->addWidget(heading);

    auto* explanation = new QLabel(l10n.publicLinkExplanation(), content);
    explanation->setTextFormat(Qt::PlainText);
    explanation->setWordWrap(true);
    explanation->setFont(linkFontOfPixels(explanation->font(), 12.5));
    // The colour is given as a function of the palette and not as a finished string, so it can be
    // worked out again for another palette.
    setThemedStyleSheet(explanation, [](const AppPalette& colors) {
        return QStringLiteral("color: %1;").arg(colors.neutral500.name());
    });
    body->addWidget(explanation);

    // The spinner, the "not shared" line and the link area sit one below the other in the same
    // column; redraw() shows at most one of them at a time.
    m_spinner = new ProgressCircle(24, content);
    body->addWidget(m_spinner, 0, Qt::AlignHCenter);

    m_notShared = new QLabel(l10n.publicLinkNotShared(), content);
    m_notShared->setTextFormat(Qt::PlainText);
    m_notShared->setStyleSheet(QStringLiteral("font-size: 13px;"));
    body->addWidget(m_notShared);

    m_linkArea = new QWidget(content);
    auto* linkColumn = new QVBoxLayout(m_linkArea);
    linkColumn->setContentsMargins(0, 0, 0, 0);
    linkColumn->setSpacing(10);
    auto* box = new QFrame(m_linkArea);
    box->setObjectName(QStringLiteral("publicLinkBox"));
    setThemedStyleSheet(box, [](const AppPalette& colors) {
        return QStringLiteral("#publicLinkBox { background: %1; border-radius: 8px; }")
            .arg(colors.fill.name());
    });
    auto* boxRow = new QHBoxLayout(box);
    boxRow->setContentsMargins(10, 8, 10, 8);
    auto* linkIcon = new QLabel(box);
    linkIcon->setPixmap(makeAttachmentIcon(AttachmentIcon::link, AppColors::neutral700(), 18).pixmap(18, 18));
    boxRow->addWidget(linkIcon, 0, Qt::AlignTop);
    m_address = new QPlainTextEdit(box);
    m_address->setObjectName(QStringLiteral("publicLinkAddress"));
    m_address->setReadOnly(true);
    // Selecting stays possible by mouse and keyboard, so part of the address can be taken, while
    // editing is off.
    m_address->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // An address has no spaces to break at; two lines of it at most.
    m_address->setWordWrapMode(QTextOption::WrapAnywhere);
    // Without scroll bars a longer address may be cut off in view. Copy and open are not affected,
    // since they use the controller's link and not this text.
    m_address->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_address->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_address->setFrameShape(QFrame::NoFrame);
    m_address->setFont(linkFontOfPixels(m_address->font(), 12.5));
    m_address->setStyleSheet(QStringLiteral("background: transparent; padding: 0;"));
    // Two lines of text, the document's margin above and below, and 2 spare pixels. With a line
    // spacing of 16 and a margin of 4 that is 32 + 8 + 2 = 42.
    m_address->setFixedHeight(2 * QFontMetrics(m_address->font()).lineSpacing() +
                              2 * int(m_address->document()->documentMargin()) + 2);
    boxRow->addWidget(m_address, 1);
    linkColumn->addWidget(box);
    auto* actions = new QWidget(m_linkArea);
    // The layout belongs to the widget it is given, so it needs no variable; the loop below
    // reaches it through actions->layout().
    new FlowLayout(actions, 0, 8, 8);
    m_copy = button(QStringLiteral("tonalButton"), makeIcon(Icon::copy, AppColors::accent700(), 16), actions);
    m_copy->setText(l10n.publicLinkCopy());
    m_copy->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: "
                       "10px; padding: 10px 16px; font-weight: 600; }")
            .arg(AppColors::accent100().name(), AppColors::accent700().name()));
    m_open = button(QStringLiteral("outlinedButton"), makeAttachmentIcon(AttachmentIcon::openInNew, accent),
                    actions);
    m_open->setText(l10n.publicLinkOpen());
    m_stop = button(QStringLiteral("textButton"), makeIcon(Icon::linkOff, accent, 16), actions);
    m_stop->setText(l10n.publicLinkStop());
    for (QPushButton* action : {m_copy, m_open, m_stop})
        actions->layout()->addWidget(action);
    linkColumn->addWidget(actions);
    body->addWidget(m_linkArea);

    m_error = new QLabel(content);
    m_error->setObjectName(QStringLiteral("publicLinkError"));
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(errorRed.name()));
    body->addWidget(m_error);

    auto* bottom = new QHBoxLayout();
    bottom->addStretch(1);
    m_close = button(QStringLiteral("textButton"), {}, this);
    m_close->setText(l10n.close());
    m_create =
        button(QStringLiteral("filledButton"), makeAttachmentIcon(AttachmentIcon::globe, Qt::white), this);
    m_create->setText(l10n.publicLinkCreate());
    bottom->addWidget(m_close);
    bottom->addWidget(m_create);
    column->addLayout(bottom);
    // The dialog takes exactly the size its layout asks for. It therefore grows and shrinks as
    // redraw() shows and hides parts, and the user cannot resize it.
    column->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    // No check is needed here: create() and revoke() return at once while an action is running or
    // when there is nothing for them to do.
    connect(m_create, &QPushButton::clicked, m_controller, &PublicLinkController::create);
    connect(m_stop, &QPushButton::clicked, m_controller, &PublicLinkController::revoke);
    connect(m_copy, &QPushButton::clicked, this, &PublicLinkDialog::copy);
    // The link is looked up on the click, because it can have been replaced or withdrawn since the
    // dialog was built.
    connect(m_open, &QPushButton::clicked, this, [this] {
        if (m_controller->link())
            openLink(QUrl(m_controller->link()->url));
    });
    // Connected before load() is called, so its answer cannot arrive unnoticed.
    connect(m_controller, &PublicLinkController::changed, this, &PublicLinkDialog::redraw);
    // Closing does not cancel a running request. From here on the controller drops the answers,
    // also in the time between closing and deletion.
    connect(this, &QDialog::finished, m_controller, &PublicLinkController::close);
    // load() emits nothing until it has an answer, so this call sets the first look: the spinner,
    // with the link area, the create button and the error line hidden.
    redraw();
    m_controller->load();
}

PublicLinkDialog::~PublicLinkDialog() = default;

// Works from the controller's state alone, so it can run at any time and in any order of events.
// After a failed first read, for example, the spinner and the "not shared" line are hidden, and
// the create button and the error are visible.
void PublicLinkDialog::redraw()
{
    const PublicLinkController& state = *m_controller;
    const bool loaded = !state.isLoading();
    m_spinner->setVisible(!loaded);
    // Only the server's word makes it "not shared": after a failed read the error says what is known.
    m_notShared->setVisible(loaded && state.isKnown() && !state.link());
    m_linkArea->setVisible(loaded && state.link());
    // The text is set only when it differs, since setting it again would lose the user's
    // selection. When the link goes, the old text stays in the hidden field.
    if (state.link() && m_address->toPlainText() != state.link()->url)
        m_address->setPlainText(state.link()->url);
    // While an action runs, copy and open stay enabled: the controller keeps its links until the
    // action ends.
    m_stop->setEnabled(!state.isBusy());
    // Offered after a failed read too, because create() reads the list again before it makes
    // anything.
    m_create->setVisible(loaded && !state.link());
    m_create->setEnabled(!state.isBusy());
    m_error->setText(state.error().value_or(QString()));
    m_error->setVisible(state.error().has_value());
}

void PublicLinkDialog::copy()
{
    if (!m_controller->link())
        return;
    QGuiApplication::clipboard()->setText(m_controller->link()->url);
    // The clipboard is filled in either case; the message needs a visible dialog to appear over.
    if (isVisible())
        Toast::show(this, m_linkCopied);
}

QFuture<void> showPublicLinkDialog(QWidget* context, AppServices& appServices, const QString& id,
                                   const QString& kind, const QString& title)
{
    // Shared with the handler below, which keeps the promise alive as long as the dialog. Should
    // the dialog be destroyed without having finished, the promise's destructor cancels the
    // future.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    // Without a context the dialog has no parent and is a window of its own.
    auto* dialog = new PublicLinkDialog(appServices, id, kind, title, context ? context->window() : nullptr);
    // Nobody keeps the pointer after this function, so the dialog deletes itself when it is
    // closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::finished, dialog, [promise](int) { promise->finish(); });
    // open() returns at once, so the caller gets the future while the dialog is still showing.
    dialog->open();
    return promise->future();
}

} // namespace tavrik::ui
