/*
 * Paints a rounded box over the bottom of a window and keeps it there as the window resizes.
 * setState is the way in: it updates icon, time and hint at once, while a change of the cancelling
 * flag also fades the background. The fade works by writing m_background and asking for a repaint,
 * so paintEvent only ever draws the current colour. The full hint is kept in m_hintText, and the
 * label holds just what fits.
 */
#include "features/voice/hold_banner.h"

#include "features/shared/motion_environment.h"
#include "features/shared/reduced_motion.h"
#include "features/shared/icons.h"
#include "features/voice/elapsed_time.h"
#include "features/voice/voice_icons.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVariantAnimation>

namespace tavrik::ui {

namespace {

const QColor idleGrey(0x30, 0x30, 0x30);
const QColor cancellingRed(0xE5, 0x39, 0x35);
constexpr int holdIconSize = 20;

QLabel* whiteLabel(QWidget* parent, int pixelSize, bool bold)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    return label;
}

} // namespace

HoldBanner::HoldBanner(QWidget* window)
    : QWidget(window)
    , m_icon(new QLabel(this))
    , m_time(whiteLabel(this, 15, true))
    , m_hint(whiteLabel(this, 12, false))
    , m_background(idleGrey)
    , m_fade(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("holdBanner"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(16);
    shadow->setOffset(0, 4);
    shadow->setColor(QColor(0, 0, 0, 90));
    setGraphicsEffect(shadow);
    // As wide as the widest figures, so that the hint never jumps while the seconds count.
    int widest = 0;
    // In many fonts the digits differ in width, so "00:00" to "99:99" are measured and the widest
    // counts. It is a minimum only: a longer time such as "125:00" can still widen the label.
    for (QChar digit = u'0'; digit <= u'9'; digit = QChar(digit.unicode() + 1))
        widest = std::max(
            widest, m_time->fontMetrics().horizontalAdvance(QString(2, digit) + u':' + QString(2, digit)));
    m_time->setMinimumWidth(widest);
    m_time->setAlignment(Qt::AlignCenter);
    m_hint->setMinimumWidth(0);
    // Ignored keeps a long hint from widening the row; the label takes the space left over and
    // elideHint shortens the text to it.
    m_hint->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    row->addWidget(m_icon);
    row->addWidget(m_time);
    row->addWidget(m_hint, 1);
    m_fade->setDuration(fadeMs);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_background = value.value<QColor>();
        update();
    });
    // A child gets no event of its own when its window resizes, so the window's events are
    // watched.
    window->installEventFilter(this);
    place();
    raise();
}

void HoldBanner::setState(const HoldBannerState& state, const QString& hint)
{
    // Must be compared before m_state is overwritten below.
    const bool colourChanges = state.cancelling != m_state.cancelling;
    m_state = state;
    m_icon->setPixmap(state.cancelling
                          ? shapePixmap(voiceIcons::bin, Qt::white, holdIconSize, devicePixelRatioF())
                          : iconPixmap(Icon::microphone, Qt::white, holdIconSize, devicePixelRatioF()));
    m_time->setText(elapsedTime(state.seconds));
    m_hintText = hint;
    elideHint();
    if (!colourChanges)
        return;
    m_fade->stop();
    // With reduced motion, or while nothing can be seen, the colour is set directly.
    if (motionReduced() || !isVisible()) {
        m_background = targetColour();
        update();
        return;
    }
    // Starts from the colour now shown, which may be halfway through an earlier fade, so that
    // turning back does not make the colour jump.
    m_fade->setStartValue(m_background);
    m_fade->setEndValue(targetColour());
    m_fade->start();
}

QColor HoldBanner::targetColour() const
{
    return m_state.cancelling ? cancellingRed : idleGrey;
}

void HoldBanner::place()
{
    const QWidget* window = parentWidget();
    const int height = std::max(sizeHint().height(), 48);
    // In a window of 400 by 700 with a height of 48, the box starts at x 16 and y 628 and is 368
    // wide.
    setGeometry(sideSpace, window->height() - bottomSpace - height, window->width() - 2 * sideSpace, height);
}

void HoldBanner::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    elideHint();
}

void HoldBanner::elideHint()
{
    // The time or icon may just have changed size; activating the layout first makes the hint's
    // width below the current one.
    layout()->activate();
    m_hint->setText(
        m_hint->fontMetrics().elidedText(m_hintText, Qt::ElideRight, std::max(0, m_hint->width())));
}

bool HoldBanner::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    // The window's event is only observed and passes on.
    return QWidget::eventFilter(watched, event);
}

void HoldBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_background);
    painter.drawRoundedRect(rect(), radius, radius);
}

} // namespace tavrik::ui
