/*
 * Shows a short introduction as a fixed-size dialog of three swipeable pages, with a row of dots
 * and buttons below. Drags and the Next button both act on SwipePages, whose currentChanged signal
 * runs refresh to bring dots and buttons in line with the page. The answer is whether sample
 * content was asked for: one button sets m_addSamples before closing, and the other ways out leave
 * it alone. showIntroDialog hands that answer over through a future once the dialog has finished.
 */
#include "features/onboarding/intro_dialog.h"

#include "core/l10n/localization.h"
#include "core/theme/app_colors.h"
#include "core/theme/tinted_icon.h"
#include "features/onboarding/swipe_pages.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPromise>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace tavrik::ui {

namespace {

constexpr int dialogSize = 380;
constexpr int introBadgeSize = 80;
constexpr int introIconSize = 40;
constexpr int introDotSize = 8;

// Builds one page as a centred column of badge, heading and text, owned by the parent. The palette
// is read once here, so the page keeps the colours it was built with.
QWidget* introPage(const QString& iconPath, const QString& title, const QString& body, QWidget* parent)
{
    const AppPalette& c = AppColors::current();
    auto* page = new QWidget(parent);
    // Nothing on a page is clicked: the mouse drags the pages, wherever it takes hold.
    page->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(8, 8, 8, 0);
    column->setSpacing(12);
    // Together with the stretch at the end this centres the content vertically, however many lines
    // the text wraps to.
    column->addStretch();
    auto* badge = new QLabel(page);
    badge->setFixedSize(introBadgeSize, introBadgeSize);
    badge->setAlignment(Qt::AlignCenter);
    // A radius of half the side, 80 / 2 = 40, turns the square label into a circle.
    badge->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;")
                             .arg(c.accent100.name())
                             .arg(introBadgeSize / 2));
    badge->setPixmap(tintedIcon(iconPath, c.accent700, introIconSize, page->devicePixelRatioF()));
    column->addWidget(badge, 0, Qt::AlignHCenter);
    auto* heading = new QLabel(title, page);
    heading->setObjectName(QStringLiteral("introTitle"));
    heading->setTextFormat(Qt::PlainText);
    heading->setAlignment(Qt::AlignCenter);
    heading->setWordWrap(true);
    heading->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 700;"));
    column->addWidget(heading);
    auto* text = new QLabel(page);
    text->setObjectName(QStringLiteral("introBody"));
    // Our own fixed text; markup only for its line height.
    text->setTextFormat(Qt::RichText);
    // The text goes into markup, so it is escaped: an "&" or "<" in a translation then shows as
    // typed.
    text->setText(
        QStringLiteral("<p align=\"center\" style=\"line-height: 150%\">%1</p>").arg(body.toHtmlEscaped()));
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("font-size: 13.5px; color: %1;").arg(c.neutral700.name()));
    column->addWidget(text);
    column->addStretch();
    return page;
}

} // namespace

IntroDialog::IntroDialog(Localization& localization, QWidget* parent)
    : QDialog(parent)
    , m_pages(new SwipePages(this))
    , m_skip(new QPushButton(this))
    , m_next(new QPushButton(this))
    , m_start(new QPushButton(this))
    , m_addSamplesButton(new QPushButton(this))
{
    const AppLocalizations& l10n = localization.l10n();
    setObjectName(QStringLiteral("introDialog"));
    setWindowTitle(l10n.appTitle());
    setFixedSize(dialogSize, dialogSize);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    m_pages->addPage(introPage(QStringLiteral(":/assets/icons/today.svg"), l10n.introDayTitle(),
                               l10n.introDayBody(), m_pages));
    m_pages->addPage(introPage(QStringLiteral(":/assets/icons/sticky_note.svg"), l10n.introListsTitle(),
                               l10n.introListsBody(), m_pages));
    m_pages->addPage(introPage(QStringLiteral(":/assets/icons/mic.svg"), l10n.introCaptureTitle(),
                               l10n.introCaptureBody(), m_pages));
    // The pages alone stretch, so they get the height that the dots and buttons leave over.
    column->addWidget(m_pages, 1);

    auto* dots = new QHBoxLayout;
    dots->setSpacing(6);
    dots->addStretch();
    // pageCount has to equal the number of pages added above: the dots are made from it, and
    // refresh finds the last page by it. Were it larger, the closing buttons of the last page
    // would never appear.
    for (int i = 0; i < pageCount; ++i) {
        auto* dot = new QLabel(this);
        dot->setFixedSize(introDotSize, introDotSize);
        m_dots << dot;
        dots->addWidget(dot);
    }
    dots->addStretch();
    column->addLayout(dots);
    column->addSpacing(12);

    m_skip->setObjectName(QStringLiteral("textButton"));
    m_skip->setText(l10n.introSkip());
    m_next->setObjectName(QStringLiteral("filledButton"));
    m_next->setText(l10n.introNext());
    m_start->setObjectName(QStringLiteral("outlinedButton"));
    m_start->setText(l10n.introStart());
    m_addSamplesButton->setObjectName(QStringLiteral("filledButton"));
    m_addSamplesButton->setText(l10n.introAddSamples());
    // Enter presses Next as long as no other button has the focus.
    m_next->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_skip);
    buttons->addStretch();
    buttons->addWidget(m_next);
    buttons->addWidget(m_start);
    buttons->addWidget(m_addSamplesButton);
    column->addLayout(buttons);

    // Skip and Start both reject, leaving m_addSamples untouched; the dialog's result code is not
    // what tells the answers apart.
    connect(m_skip, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_start, &QPushButton::clicked, this, &QDialog::reject);
    // Adding one stays in range because refresh hides this button on the last page.
    connect(m_next, &QPushButton::clicked, this, [this] { goToPage(currentPage() + 1); });
    // Connected after the pages and dots exist, so refresh never works on a half-filled row of
    // dots.
    connect(m_pages, &SwipePages::currentChanged, this, &IntroDialog::refresh);
    connect(m_addSamplesButton, &QPushButton::clicked, this, [this] {
        // Set before accept, which emits finished at once; the handler in showIntroDialog reads
        // the answer there.
        m_addSamples = true;
        accept();
    });
    // Sets up the first page, for which no change of page has been signalled; without it the dots
    // would have no colour and all the buttons would show together.
    refresh();
}

int IntroDialog::currentPage() const
{
    return m_pages->currentIndex();
}

void IntroDialog::goToPage(int index)
{
    m_pages->moveTo(index);
}

void IntroDialog::refresh()
{
    const AppPalette& c = AppColors::current();
    for (int i = 0; i < m_dots.size(); ++i) {
        // The current page's dot gets the accent colour and the others the fill colour; the
        // palette is read anew on each call.
        m_dots[i]->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;")
                                     .arg((i == currentPage() ? c.accent700 : c.fill).name())
                                     .arg(introDotSize / 2));
    }
    const bool last = currentPage() == pageCount - 1;
    // On the last page Next gives way to the two closing buttons, while Skip stays visible
    // throughout.
    m_next->setVisible(!last);
    m_start->setVisible(last);
    m_addSamplesButton->setVisible(last);
}

// Returns as soon as the dialog is open; the future gets its value when the dialog finishes. If
// the dialog is destroyed before that, the handler's hold on the promise goes with it and QPromise
// cancels the future without a result, so callers must allow for that.
QFuture<bool> showIntroDialog(QWidget* parent, Localization& localization)
{
    auto* dialog = new IntroDialog(localization, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // QPromise cannot be copied, so it is shared; the handler's reference keeps it alive after
    // this function returns.
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    // Deleting on close is deferred to the event loop, so the dialog can still be asked here.
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, promise](int) {
        promise->addResult(dialog->addSamples());
        promise->finish();
    });
    dialog->open();
    return promise->future();
}

} // namespace tavrik::ui
