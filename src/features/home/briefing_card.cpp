/*
 * Shows the briefing as a card with a heading, one label per line, a close button and a button to
 * the review page. BriefingCardState decides whether the card shows; a new briefing, a dismissal
 * and the activation of the window all go to it first, and its changed signal leads to refresh. A
 * change of language or theme calls refresh directly, since it affects only the texts and colours.
 * refresh then hides the card or fills it from the current briefing.
 */
#include "features/home/briefing_card.h"

#include "core/app_services.h"
#include "core/direction/text_direction.h"
#include "core/theme/app_colors.h"
#include "core/theme/theme_changes.h"
#include "data/db/app_database.h"
#include "data/domain/briefing_provider.h"
#include "features/home/page_on_top.h"
#include "features/shared/icons.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavrik::ui {

namespace {

// Bare SVG elements without a root element or a colour; shapePixmap is given the colour and size,
// so the sun can follow the theme.
constexpr const char* sunShape =
    R"(<circle cx="12" cy="12" r="4"/><path d="M12 2.5v2.5M12 19v2.5M2.5 12H5M19 12h2.5M5.3 5.3l1.8 1.8M16.9 16.9l1.8 1.8M18.7 5.3l-1.8 1.8M7.1 16.9l-1.8 1.8"/>)";

} // namespace

BriefingCard::BriefingCard(AppServices& appServices, domain::BriefingProvider& briefing, QWidget* parent)
    : QFrame(parent)
    , m_appServices(appServices)
    , m_briefing(briefing)
    , m_sun(new QLabel(this))
    , m_heading(new QLabel(this))
    , m_dismiss(new QToolButton(this))
    , m_lines(new QVBoxLayout)
    , m_review(new QPushButton(this))
{
    setObjectName(QStringLiteral("briefingCard"));
    // The state gets functions instead of values, so it sees the briefing and the card's
    // visibility as they are when it asks. They capture this card, which as the parent also owns
    // the state.
    m_state = new BriefingCardState(
        {appServices.databaseProvider.read(), appServices.clock(), appServices.timers(),
         [this] { return m_briefing.value(); },
         [this] {
             const auto state = QGuiApplication::applicationState();
             // An inactive application still counts: its window can be in view while another one
             // has the focus. A hidden card or one under another page does not.
             return isVisible() && (state == Qt::ApplicationActive || state == Qt::ApplicationInactive) &&
                    isPageOnTop(this);
         }},
        this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 10, 8, 10);
    column->setSpacing(6);
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(m_sun);
    m_heading->setTextFormat(Qt::PlainText);
    m_heading->setObjectName(QStringLiteral("briefingHeading"));
    header->addWidget(m_heading, 1);
    m_dismiss->setAutoRaise(true);
    m_dismiss->setIconSize(QSize(14, 14));
    m_dismiss->setCursor(Qt::PointingHandCursor);
    header->addWidget(m_dismiss);
    column->addLayout(header);
    m_lines->setSpacing(2);
    column->addLayout(m_lines);
    m_review->setObjectName(QStringLiteral("textButton"));
    m_review->setCursor(Qt::PointingHandCursor);
    // Trailing is the right edge in a left-to-right layout and the left edge in a right-to-left
    // one.
    column->addWidget(m_review, 0, Qt::AlignTrailing);

    connect(m_dismiss, &QToolButton::clicked, m_state, &BriefingCardState::dismiss);
    connect(m_review, &QPushButton::clicked, this,
            [this] { m_appServices.routerProvider.read().push(QStringLiteral("/review")); });
    connect(m_state, &BriefingCardState::changed, this, &BriefingCard::refresh);
    connect(&m_briefing, &domain::BriefingProvider::changed, m_state, &BriefingCardState::update);
    connect(&appServices.localizationProvider.read(), &Localization::changed, this, &BriefingCard::refresh);
    connect(&ThemeChanges::instance(), &ThemeChanges::changed, this, &BriefingCard::refresh);
    // Comes last because it needs the state and all the widgets above.
    refresh();
}

void BriefingCard::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    // Becoming active again may let the first showing be recorded.
    window()->removeEventFilter(this);
    // Done on showing because the card may not be in its final window when it is constructed.
    // Removing the filter first keeps a single one however often the card is shown.
    window()->installEventFilter(this);
}

bool BriefingCard::eventFilter(QObject* watched, QEvent* event)
{
    // The filter may still sit on a window the card has since left, so the sender is compared with
    // the present one. The event itself is passed on in any case.
    if (watched == window() && event->type() == QEvent::WindowActivate)
        m_state->update();
    return QFrame::eventFilter(watched, event);
}

// Reads the labels and not the briefing, so it gives what was last put on the card, even while the
// card is hidden.
QStringList BriefingCard::lines() const
{
    QStringList texts;
    for (int i = 0; i < m_lines->count(); ++i)
        if (auto* label = qobject_cast<QLabel*>(m_lines->itemAt(i)->widget()))
            texts << label->text();
    return texts;
}

void BriefingCard::refresh()
{
    const bool shows = m_state->shows();
    setVisible(shows);
    if (!shows)
        return;
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    // Fetched on each refresh, which is how the icons take on a changed theme.
    const AppPalette& palette = AppColors::current();
    m_sun->setPixmap(shapePixmap(sunShape, palette.accent700, 14, devicePixelRatioF()));
    QFont headingFont = font();
    // Gives 7.5 points, the size of 10 pixels at 96 dots per inch; the lines below get 9.75 points
    // for 13 pixels.
    headingFont.setPointSizeF(10 * 0.75);
    headingFont.setWeight(QFont::Black);
    headingFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    m_heading->setFont(headingFont);
    m_heading->setText(l10n.briefingCardTitle().toUpper());
    m_dismiss->setIcon(makeIcon(Icon::close, palette.neutral500, 14));
    m_dismiss->setToolTip(l10n.briefingDismiss());
    m_dismiss->setAccessibleName(l10n.briefingDismiss());
    m_review->setText(l10n.briefingOpenReview());

    // The briefing is used here without a check, so shows() may be true only while there is one.
    const QStringList texts = m_briefing.value()->lines(l10n);
    while (m_lines->count() > texts.size())
        delete m_lines->takeAt(m_lines->count() - 1)->widget();
    QFont lineFont = font();
    lineFont.setPointSizeF(13 * 0.75);
    // Labels are reused in order and added only when they run out: with two labels and three
    // texts, two get a new text and one is created. The cast relies on m_lines holding nothing but
    // BidiText.
    for (int i = 0; i < texts.size(); ++i) {
        BidiText* label = nullptr;
        if (i < m_lines->count()) {
            label = static_cast<BidiText*>(m_lines->itemAt(i)->widget());
        } else {
            label = new BidiText({}, this);
            label->setWordWrap(true);
            m_lines->addWidget(label);
        }
        label->setFont(lineFont);
        label->setText(texts[i]);
    }
}

void BriefingCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppPalette& palette = AppColors::current();
    painter.setBrush(palette.surface);
    painter.setPen(QPen(palette.divider, 1));
    // A pen one pixel wide is centred on its path, so the half-pixel inset keeps the whole border
    // inside the widget and on full pixels.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
}

} // namespace tavrik::ui
