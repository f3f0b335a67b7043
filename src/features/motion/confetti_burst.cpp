/*
 * Runs and paints one confetti burst, then reports its end once. The constructor makes the pieces
 * and queues begin(), which either starts the frame ticker or, under reduced motion, goes straight
 * to finish(). While the ticker runs, tick() stores the elapsed seconds in m_t and asks for a
 * repaint, and paintEvent() works out the pieces and the card for that moment. finish() stops the
 * ticker, hides the widget and calls the owner's callback.
 */
#include "features/motion/confetti_burst.h"

#include "core/theme/app_colors.h"
#include "features/shared/reduced_motion.h"

#include <QPainter>
#include <QPainterPath>

#include <numbers>

namespace tavrik::ui {

namespace {

constexpr std::chrono::milliseconds burstLength{3200};
constexpr double cardRadius = 14;
constexpr int cardPaddingX = 18;
constexpr int cardPaddingY = 10;
constexpr int shadowBlur = 16;
const QString partyPopper = QStringLiteral("\U0001F389  ");

QFont cardFont(const QFont& base)
{
    QFont font = base;
    font.setPixelSize(16);
    font.setWeight(QFont::DemiBold);
    return font;
}

// A soft black shadow at 18 %: rings of falling strength around the card stand in for a blur.
void paintShadow(QPainter& painter, const QRectF& card, double opacity)
{
    constexpr int rings = 8;
    painter.setPen(Qt::NoPen);
    // Drawn from the widest ring inwards, so the layers pile up towards the card: ring 8 reaches 8
    // pixels out and ring 1 one pixel, all shifted 2 down. At full opacity each has alpha int(255
    // * 0.18 / 8) = 5.
    for (int ring = rings; ring >= 1; --ring) {
        const double spread = shadowBlur * double(ring) / rings;
        const double strength = 0.18 * opacity / rings;
        painter.setBrush(QColor(0, 0, 0, int(255 * strength)));
        painter.drawRoundedRect(card.adjusted(-spread / 2, -spread / 2 + 2, spread / 2, spread / 2 + 2),
                                cardRadius + spread / 2, cardRadius + spread / 2);
    }
}

} // namespace

ConfettiBurst::ConfettiBurst(std::optional<QString> message, std::function<void()> onDone, int pieceCount,
                             QWidget* parent)
    : QWidget(parent)
    , m_message(std::move(message))
    , m_onDone(std::move(onDone))
    , m_reducedMotion(motionEnvironment().reducedMotion)
    , m_ticker([this](std::chrono::milliseconds elapsed) { tick(elapsed); })
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    std::mt19937 source{std::random_device{}()};
    m_pieces.reserve(std::size_t(pieceCount));
    for (int i = 0; i < pieceCount; ++i)
        m_pieces.push_back(ConfettiPiece::random(source, i));
    // Decided once the burst is on screen, so that its owner has finished setting it up.
    QMetaObject::invokeMethod(this, &ConfettiBurst::begin, Qt::QueuedConnection);
}

void ConfettiBurst::begin()
{
    if (m_finished)
        return;
    if (m_reducedMotion->isReduced())
        finish();
    else
        m_ticker.start();
}

void ConfettiBurst::tick(std::chrono::milliseconds elapsed)
{
    // A frame at exactly 3200 ms is still painted; one at 3201 ms ends the burst.
    if (elapsed > burstLength) {
        finish();
        return;
    }
    m_t = double(elapsed.count()) / 1000.0;
    update();
}

void ConfettiBurst::finish()
{
    if (m_finished)
        return;
    // Set before the callback, so that a repeated call returns above and m_onDone runs at most
    // once.
    m_finished = true;
    m_ticker.stop();
    hide();
    if (m_onDone)
        m_onDone();
}

void ConfettiBurst::paintEvent(QPaintEvent*)
{
    // Nothing is painted until begin() has started the ticker.
    if (m_finished || !m_ticker.isRunning())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintPieces(painter, confettiOpacity(m_t));
    if (m_message)
        paintCard(painter, cardOpacity(m_t));
}

void ConfettiBurst::paintPieces(QPainter& painter, double opacity)
{
    const auto colors = confettiColors(AppColors::current().accent);
    painter.setPen(Qt::NoPen);
    for (const ConfettiPiece& piece : m_pieces) {
        const auto pose = piecePose(piece, m_t, size());
        if (!pose)
            continue;
        QColor color = colors[std::size_t(piece.colorIndex)];
        color.setAlphaF(float(opacity));
        painter.setBrush(color);
        painter.save();
        // Moved first, then turned, so that a piece spins about its own centre. The pose's angle
        // is in radians, while QPainter takes degrees.
        painter.translate(pose->position);
        painter.rotate(pose->angle * 180.0 / std::numbers::pi);
        const double w = piece.width * pose->flip;
        switch (piece.shape) {
        case 0:
            painter.drawRect(QRectF(-w / 2, -piece.height / 2, w, piece.height));
            break;
        case 1:
            // Its height comes from the width, so it is a full circle at flip 1 and narrows as it
            // turns; piece.height plays no part.
            painter.drawEllipse(QRectF(-w / 2, -piece.width / 2, w, piece.width));
            break;
        default:
            painter.drawRoundedRect(QRectF(-w / 4, -piece.height * 0.8, w / 2, piece.height * 1.6), 1, 1);
            break;
        }
        painter.restore();
    }
}

void ConfettiBurst::paintCard(QPainter& painter, double opacity)
{
    if (opacity <= 0)
        return;
    const AppPalette& palette = AppColors::current();
    const QFont font = cardFont(this->font());
    const QString text = partyPopper + *m_message;
    const QFontMetricsF metrics(font);
    // Leaves room for padding and shadow on both sides: a 400-pixel view gives 400 - 2 * (18 + 16)
    // = 332. Views narrower than 68 pixels get 0, not a negative width.
    const double maxTextWidth = std::max(0.0, width() - 2.0 * (cardPaddingX + shadowBlur));
    const QRectF textBounds =
        metrics.boundingRect(QRectF(0, 0, maxTextWidth, 1e6), Qt::AlignCenter | Qt::TextWordWrap, text);
    QRectF card(0, 0, textBounds.width() + 2 * cardPaddingX, textBounds.height() + 2 * cardPaddingY);
    card.moveCenter(QRectF(rect()).center());

    painter.save();
    painter.setOpacity(opacity);
    // The painter's opacity already fades the shadow, so passing opacity here too would apply it
    // twice.
    paintShadow(painter, card, 1.0);
    QColor surface = palette.surface;
    surface.setAlphaF(0.94f);
    painter.setBrush(surface);
    // Has no outline because paintShadow() left the painter without a pen.
    painter.drawRoundedRect(card, cardRadius, cardRadius);
    painter.setFont(font);
    painter.setPen(palette.text);
    painter.drawText(card.adjusted(cardPaddingX, cardPaddingY, -cardPaddingX, -cardPaddingY),
                     Qt::AlignCenter | Qt::TextWordWrap, text);
    painter.restore();
}

} // namespace tavrik::ui
