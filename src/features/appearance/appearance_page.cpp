/*
 * Shows a frameless dialog over the main window where the user picks light, dark or the device's
 * theme, and an accent. Clicks go to the controller, its changed() signal runs refresh(), and
 * refresh() writes the whole state back into the widgets, so these keep no choice of their own.
 * Each half paints a sample of the app in its own palette. Escape and close requests are refused
 * until "Continue" has run the save, whose end, good or bad, closes the page.
 * showAppearancePicker() wires this to the settings and returns a future that completes when the
 * page finishes.
 */
#include "features/appearance/appearance_page.h"

#include "core/app_services.h"
#include "core/l10n/localization.h"
#include "core/theme/app_colors.h"
#include "core/theme/themed_look.h"
#include "data/domain/settings_actions.h"
#include "features/appearance/palette_label.h"
#include "features/appearance/palette_swatches.h"
#include "l10n/formatting_locale.h"
#include "platform/continue_on.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QDate>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPromise>
#include <QPushButton>
#include <QScrollArea>

#include <memory>

namespace tavrik::ui {

namespace {

constexpr int maxColumnWidth = 980;
constexpr int halfGap = 16;
// Fixed heights, since the halves paint themselves and have no content to size them. Stacked, the
// pair takes 300 + 12 + 300 = 612 pixels.
constexpr int wideHalfHeight = 360;
constexpr int stackedHalfHeight = 300;
constexpr int stackedGap = 12;

// Takes the font by value, so the caller's stays as it was; the pixel size is rounded, as QFont
// takes whole pixels.
QFont sized(QFont font, qreal pixels, int weight = QFont::Normal)
{
    font.setPixelSize(qRound(pixels));
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

// Arabic puts the day before the month and drops the comma; the other languages get the form "Mon,
// Jan 5", with names from the formatting locale.
QString shortDate(const QString& language)
{
    const QLocale locale = formattingLocale(language);
    return locale.toString(QDate::currentDate(),
                           language == u"ar" ? QStringLiteral("ddd d MMM") : QStringLiteral("ddd, MMM d"));
}

} // namespace

// The palette without an accent is a starting value; the page's first refresh() replaces it
// through setLook().
AppearanceHalf::AppearanceHalf(Brightness brightness, Localization& localization, QWidget* parent)
    : QWidget(parent)
    , m_brightness(brightness)
    , m_localization(localization)
    , m_palette(AppPalette::resolve(brightness, std::nullopt))
{
    setObjectName(brightness == Brightness::light ? QStringLiteral("lightHalf") : QStringLiteral("darkHalf"));
    setCursor(Qt::PointingHandCursor);
    setMinimumWidth(200);
}

void AppearanceHalf::setLook(const AppPalette& palette, bool selected, bool currentBadge)
{
    m_palette = palette;
    m_selected = selected;
    m_badge = currentBadge;
    update();
}

// Reports the tap and changes nothing here. The new look comes back from the controller through
// setLook().
void AppearanceHalf::mouseReleaseEvent(QMouseEvent*)
{
    emit tapped();
}

void AppearanceHalf::paintEvent(QPaintEvent*)
{
    // The colours come from the half's own palette, not the app's current one, so the dark half
    // looks dark while the app is light.
    const AppPalette& p = m_palette;
    const AppLocalizations& l10n = m_localization.l10n();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path, so the card is inset by half the border: 1.5 for the selected
    // 3-pixel frame, 0.5 for the plain one. Otherwise the outer half of the stroke would be cut
    // off at the widget's edge.
    const qreal border = m_selected ? 3 : 1;
    const QRectF card = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    painter.setPen(QPen(m_selected ? p.accent : p.divider, border));
    painter.setBrush(p.background);
    painter.drawRoundedRect(card, 20, 20);

    // Top line: the radio mark, the label and the badge, from the start edge.
    const qreal pad = 16;
    // x is the left edge of the 18-pixel mark in both directions. In a selected half 400 wide the
    // card runs from 1.5 to 398.5, so x is 17.5 left to right and 398.5 - 16 - 18 = 364.5 right to
    // left.
    qreal x = rtl ? card.right() - pad - 18 : card.left() + pad;
    const qreal top = card.top() + pad;
    const QRectF mark(x, top + 1, 18, 18);
    if (m_selected) {
        painter.setPen(QPen(p.accent, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(mark.adjusted(1, 1, -1, -1));
        painter.setPen(Qt::NoPen);
        painter.setBrush(p.accent);
        // Leaves a dot of 18 - 2 * 5 = 8 pixels in the middle of the ring.
        painter.drawEllipse(mark.adjusted(5, 5, -5, -5));
    } else {
        painter.setPen(QPen(p.neutral500, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(mark.adjusted(1, 1, -1, -1));
    }
    const QString label = m_brightness == Brightness::light ? l10n.appearanceLight() : l10n.appearanceDark();
    painter.setFont(sized(font(), 15, QFont::Bold));
    // Measured after setFont(), because the metrics follow the painter's font. The width also
    // places the badge: beyond the label left to right, before it right to left.
    const int labelWidth = painter.fontMetrics().horizontalAdvance(label);
    x = rtl ? mark.left() - 10 - labelWidth : mark.right() + 10;
    painter.setPen(p.text);
    painter.drawText(QRectF(x, top, labelWidth + 1, 20), Qt::AlignVCenter, label);
    if (m_badge) {
        painter.setFont(sized(font(), 11, QFont::DemiBold));
        const QString badge = l10n.appearanceCurrent();
        // The extra 16 gives the badge 8 pixels on either side of its text.
        const int badgeWidth = painter.fontMetrics().horizontalAdvance(badge) + 16;
        const qreal bx = rtl ? x - 10 - badgeWidth : x + labelWidth + 10;
        const QRectF tag(bx, top, badgeWidth, 20);
        painter.setPen(Qt::NoPen);
        painter.setBrush(p.accent100);
        painter.drawRoundedRect(tag, 8, 8);
        painter.setPen(p.accent700);
        painter.drawText(tag, Qt::AlignCenter, badge);
    }
    // The preview starts 16 + 34 = 50 below the card's top; the heading line ends at 16 + 20 = 36,
    // which leaves a gap of 14.
    const QRectF preview = card.adjusted(pad, pad + 34, -pad, -pad);
    painter.save();
    // Keeps the sample inside the card when the half is narrow; restore() lifts the clip again.
    painter.setClipRect(preview);
    paintPreview(painter, preview);
    painter.restore();
}

// Draws from top to bottom with y as the running position: a 36-pixel heading, three rows of 44, a
// gap of 14 and a 32-pixel pill, 214 in all. In the lower, stacked layout a selected half leaves
// 300 - 3 - 50 - 16 = 231, so it fits there too.
void AppearanceHalf::paintPreview(QPainter& painter, const QRectF& area)
{
    const AppPalette& p = m_palette;
    const AppLocalizations& l10n = m_localization.l10n();
    const Qt::Alignment start = Qt::AlignLeading | Qt::AlignVCenter;
    const Qt::Alignment end = Qt::AlignTrailing | Qt::AlignVCenter;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Mirrors a box within the area for right-to-left layouts, so positions below are written
    // once, as for left to right. In an area from 16 to 316, a box from 30 to 48 moves to 284 to
    // 302: it was 14 from the left edge and is now 14 from the right.
    const auto flip = [&](const QRectF& r) {
        return rtl ? QRectF(area.left() + area.right() - r.right(), r.top(), r.width(), r.height()) : r;
    };

    qreal y = area.top();
    painter.setFont(sized(font(), 17, QFont::Bold));
    painter.setPen(p.text);
    painter.drawText(QRectF(area.left(), y, area.width(), 26), start, l10n.tabToday());
    painter.setFont(sized(font(), 12));
    painter.setPen(p.neutral500);
    painter.drawText(QRectF(area.left(), y, area.width(), 26), end, shortDate(m_localization.language()));
    y += 36;

    const QStringList titles{l10n.sampleTaskDone(), l10n.sampleTaskActions(), l10n.sampleTaskChecklist()};
    const qreal rowHeight = 44;
    const QRectF card(area.left(), y, area.width(), rowHeight * titles.size());
    painter.setPen(QPen(p.divider, 1));
    painter.setBrush(p.surface);
    painter.drawRoundedRect(card, 14, 14);
    painter.setFont(sized(font(), 13));
    for (int i = 0; i < titles.size(); ++i) {
        const qreal rowTop = y + i * rowHeight;
        if (i > 0) {
            painter.setPen(QPen(p.divider, 1));
            // One pixel short at either end, so that the divider does not run over the card's
            // frame.
            painter.drawLine(QPointF(card.left() + 1, rowTop), QPointF(card.right() - 1, rowTop));
        }
        const QRectF mark = flip(QRectF(card.left() + 14, rowTop + (rowHeight - 18) / 2, 18, 18));
        // The first title is the finished sample: it gets the filled mark, the strike-out and the
        // grey text, so the order of the titles matters.
        const bool done = i == 0;
        if (done) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(p.accent);
            painter.drawEllipse(mark);
            QPainterPath check;
            const QPointF c = mark.center();
            check.moveTo(c + QPointF(-4, 0.3));
            check.lineTo(c + QPointF(-1.2, 3));
            check.lineTo(c + QPointF(4, -2.8));
            painter.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(check);
        } else {
            painter.setPen(QPen(p.neutral400, 1.6));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(mark.adjusted(0.8, 0.8, -0.8, -0.8));
        }
        // The text starts at 44, which is the margin of 14, the mark of 18 and a gap of 12. The
        // width is cut by 58, which leaves 14 free at the far end: in a card of 300, the text runs
        // from 44 to 286.
        const QRectF textBox = flip(QRectF(card.left() + 44, rowTop, card.width() - 58, rowHeight));
        // A font of its own for each row, so the strike-out of the first does not carry over to
        // the next.
        QFont rowFont = sized(font(), 13);
        rowFont.setStrikeOut(done);
        painter.setFont(rowFont);
        painter.setPen(done ? p.neutral500 : p.text);
        const QString text =
            painter.fontMetrics().elidedText(titles[i], Qt::ElideRight, int(textBox.width()));
        painter.drawText(textBox, start, text);
    }
    y = card.bottom() + 14;

    painter.setFont(sized(font(), 12, QFont::DemiBold));
    const QString pill = QStringLiteral("+  ") + l10n.previewNewTask();
    // 14 pixels of room on either side of the text. The tag after it starts 10 pixels beyond this
    // width, so the pill has to be measured first.
    const qreal pillWidth = painter.fontMetrics().horizontalAdvance(pill) + 28;
    const QRectF pillBox = flip(QRectF(area.left(), y, pillWidth, 32));
    painter.setPen(Qt::NoPen);
    painter.setBrush(p.accent);
    painter.drawRoundedRect(pillBox, 16, 16);
    painter.setPen(Qt::white);
    painter.drawText(pillBox, Qt::AlignCenter, pill);
    painter.setFont(sized(font(), 12, QFont::Bold));
    const QString tag = l10n.spaceWork();
    const qreal tagWidth = painter.fontMetrics().horizontalAdvance(tag) + 20;
    // The offset of 4 centres the 24-pixel tag on the 32-pixel pill.
    const QRectF tagBox = flip(QRectF(area.left() + pillWidth + 10, y + 4, tagWidth, 24));
    painter.setPen(QPen(p.accent, 1));
    painter.setBrush(p.accent100);
    painter.drawRoundedRect(tagBox, 8, 8);
    painter.setPen(p.accent700);
    painter.drawText(tagBox, Qt::AlignCenter, tag);
}

// The widgets made here without a parent get one when they are added to the layouts below. The
// texts are read once; refresh() looks up just the accent's name again.
AppearancePage::AppearancePage(domain::ThemeMode mode, const QString& palette,
                               std::function<Brightness()> platform, AppearanceController::Save save,
                               Localization& localization, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog)
    , m_controller(mode, palette, std::move(platform), std::move(save))
    , m_localization(localization)
    , m_light(new AppearanceHalf(Brightness::light, localization))
    , m_dark(new AppearanceHalf(Brightness::dark, localization))
    , m_follow(new QPushButton)
    , m_accentName(new QLabel)
    , m_continue(new QPushButton)
{
    const AppLocalizations& l10n = localization.l10n();
    setObjectName(QStringLiteral("appearancePage"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    outer->addWidget(scroll);
    auto* content = new QWidget;
    scroll->setWidget(content);
    auto* centring = new QHBoxLayout(content);
    centring->setContentsMargins(20, 28, 20, 28);
    auto* columnBox = new QWidget(content);
    // In a window wider than this the box stops growing, and the layout centres it in the space
    // left.
    columnBox->setMaximumWidth(maxColumnWidth);
    centring->addWidget(columnBox);
    auto* column = new QVBoxLayout(columnBox);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    auto* title = new QLabel(l10n.appearanceTitle());
    title->setObjectName(QStringLiteral("appearanceTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: 700;"));
    column->addWidget(title);
    auto* intro = new QLabel(l10n.appearanceIntro());
    intro->setTextFormat(Qt::PlainText);
    intro->setWordWrap(true);
    intro->setAlignment(Qt::AlignCenter);
    column->addWidget(intro);

    m_halves = new QBoxLayout(QBoxLayout::LeftToRight);
    m_halves->addWidget(m_light, 1);
    m_halves->addWidget(m_dark, 1);
    column->addLayout(m_halves);

    m_follow->setObjectName(QStringLiteral("followDeviceChip"));
    m_follow->setProperty("chip", true);
    m_follow->setCheckable(true);
    m_follow->setText(l10n.appearanceFollowDevice());
    column->addWidget(m_follow, 0, Qt::AlignHCenter);
    auto* caption = new QLabel(l10n.appearanceAccent());
    caption->setTextFormat(Qt::PlainText);
    caption->setStyleSheet(QStringLiteral("font-weight: 600;"));
    column->addWidget(caption, 0, Qt::AlignHCenter);
    // The swatches report a choice to the controller and are marked through setSelected() in
    // refresh(), like the other inputs.
    m_swatches = new PaletteSwatches(
        palette, [this](const QString& name) { m_controller.choosePalette(name); }, localization);
    column->addWidget(m_swatches);
    m_accentName->setObjectName(QStringLiteral("accentName"));
    m_accentName->setTextFormat(Qt::PlainText);
    m_accentName->setAlignment(Qt::AlignCenter);
    column->addWidget(m_accentName);
    m_continue->setObjectName(QStringLiteral("filledButton"));
    m_continue->setText(l10n.appearanceContinue());
    m_continue->setMinimumWidth(180);
    column->addWidget(m_continue, 0, Qt::AlignHCenter);
    column->addStretch();

    connect(m_light, &AppearanceHalf::tapped, this, [this] { m_controller.tapHalf(Brightness::light); });
    connect(m_dark, &AppearanceHalf::tapped, this, [this] { m_controller.tapHalf(Brightness::dark); });
    // clicked, not toggled: refresh() calls setChecked(), which emits toggled but not clicked, so
    // writing the state back cannot start another change.
    connect(m_follow, &QPushButton::clicked, this, [this](bool on) { m_controller.setFollowing(on); });
    connect(&m_controller, &AppearanceController::changed, this, &AppearancePage::refresh);
    connect(m_continue, &QPushButton::clicked, this, [this] {
        QPointer<AppearancePage> self(this);
        // Used for success and failure alike, so a failed save does not hold the user on the page.
        // The page may be gone by then, hence the guarded pointer. m_confirmed is set before
        // accept(), as closeEvent() turns down a close without it.
        const auto close = [self] {
            if (!self)
                return;
            self->m_confirmed = true;
            self->accept();
        };
        // continueWithChoice() emits changed() before it saves, so refresh() has disabled the
        // button by the time the save begins, and a second click cannot start another.
        continueOn(this, m_controller.continueWithChoice(), close,
                   [close](const std::exception_ptr&) { close(); });
    });
    // Fills in the looks, the checks and the accent's name before the first show; until the
    // controller changes, nothing else does.
    refresh();
    if (parent) {
        m_owner = parent->window();
        // The filter lets the page follow the window as it moves or changes size.
        m_owner->installEventFilter(this);
        coverOwner();
    }
}

bool AppearancePage::sideBySide() const
{
    return m_halves->direction() == QBoxLayout::LeftToRight;
}

void AppearancePage::refresh()
{
    const QString name = m_controller.palette();
    for (AppearanceHalf* half : {m_light, m_dark}) {
        // Both halves take the chosen accent, each resolved for its own brightness, so a new
        // accent shows in the light and the dark sample at once.
        half->setLook(AppPalette::resolve(half->brightness(), name),
                      m_controller.isSelected(half->brightness()),
                      m_controller.hasCurrentBadge(half->brightness()));
    }
    m_follow->setChecked(m_controller.following());
    m_swatches->setSelected(name);
    m_accentName->setText(paletteLabel(m_localization.l10n(), name));
    setThemedStyleSheet(m_accentName, [](const AppPalette& colors) {
        return QStringLiteral("font-size: 12px; color: %1;").arg(colors.neutral500.name());
    });
    m_continue->setEnabled(!m_controller.saving());
}

void AppearancePage::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The page's width decides, with the limit itself counting as wide. Direction, gap and heights
    // change together here, and sideBySide() reads the direction back.
    const bool wide = width() >= sideBySideFrom;
    m_halves->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_halves->setSpacing(wide ? halfGap : stackedGap);
    for (AppearanceHalf* half : {m_light, m_dark})
        half->setFixedHeight(wide ? wideHalfHeight : stackedHalfHeight);
}

// QDialog would take Escape as reject(), so the key is dropped before the base class sees it;
// other keys go on as usual.
void AppearancePage::keyPressEvent(QKeyEvent* event)
{
    // "Continue" is the only way out.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

void AppearancePage::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Set again on showing, since the window may have changed between construction and now.
    coverOwner();
}

void AppearancePage::closeEvent(QCloseEvent* event)
{
    // The window manager's close request is no way out either; only "Continue" closes the page.
    if (!m_confirmed) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Watches without consuming: the event goes on to the base class, so the window still handles its
// own move or resize.
bool AppearancePage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_owner && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        coverOwner();
    return QDialog::eventFilter(watched, event);
}

void AppearancePage::coverOwner()
{
    // The page stands exactly over the main window, so it is centred on it whatever its size.
    if (m_owner)
        setGeometry(m_owner->geometry());
}

// Opens the page without blocking. The stored mode and accent are read once as starting values,
// and the future completes when the page finishes, after the save has ended.
QFuture<void> showAppearancePicker(QWidget* parent, AppServices& appServices,
                                   std::function<Brightness()> platform)
{
    // The save function holds this pointer and runs later, on "Continue", so the services must
    // outlive the page.
    AppServices* p = &appServices;
    auto save = [p](domain::ThemeMode mode, const QString& palette) {
        return domain::setAppearance(p->settingsRef(), mode, palette);
    };
    auto* page =
        new AppearancePage(appServices.settings.themeMode(), appServices.settings.palette(),
                           std::move(platform), save, appServices.localizationProvider.read(), parent);
    page->setAttribute(Qt::WA_DeleteOnClose);
    // Shared because a QPromise cannot be copied and the slot has to keep it after this function
    // returns. If the page is destroyed without finishing, the slot goes with it, the last
    // reference is dropped and the future ends as cancelled.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QObject::connect(page, &QDialog::finished, page, [promise](int) { promise->finish(); });
    page->open();
    return promise->future();
}

} // namespace tavrik::ui
