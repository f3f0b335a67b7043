/*
 * Draws a play badge over a video and reports taps on its whole area. setPlaying starts a fade,
 * whose steps write m_opacity and repaint. Opacity affects only the painting, so a tap still works
 * when the badge has faded out.
 */
#include "features/attachments/play_badge.h"

#include "features/shared/icons.h"

#include <QMouseEvent>
#include <QPainter>

namespace tavrik::ui {

namespace {

constexpr int badgeSize = 52;
constexpr int arrowSize = 30;
constexpr int fadeMs = 200;

} // namespace

PlayBadge::PlayBadge(std::function<void()> onTap, QWidget* parent)
    : QWidget(parent)
    , m_onTap(std::move(onTap))
{
    setCursor(Qt::PointingHandCursor);
    m_fade.setDuration(fadeMs);
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_opacity = value.toReal();
        update();
    });
}

void PlayBadge::setPlaying(bool playing)
{
    // m_playing is empty at first, so the first call always gets past this check.
    if (m_playing == playing)
        return;
    m_playing = playing;
    m_fade.stop();
    // Starts from the opacity reached so far: turned back at 0.4, the badge goes from 0.4 to 1
    // without a jump.
    m_fade.setStartValue(m_opacity);
    m_fade.setEndValue(playing ? 0.0 : 1.0);
    m_fade.start();
}

void PlayBadge::paintEvent(QPaintEvent*)
{
    if (m_opacity <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_opacity);
    const QRect badge(QPoint((width() - badgeSize) / 2, (height() - badgeSize) / 2),
                      QSize(badgeSize, badgeSize));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 140));
    painter.drawEllipse(badge);
    const QPixmap arrow = iconPixmap(Icon::play, Qt::white, arrowSize, devicePixelRatioF());
    // The 1 makes up for QRect::center() rounding down. In a width of 200 the badge covers 74 to
    // 125 with its centre at 99, and the arrow covers 85 to 114, leaving 11 pixels on both sides.
    painter.drawPixmap(
        QRect(badge.center() - QPoint(arrowSize / 2 - 1, arrowSize / 2 - 1), QSize(arrowSize, arrowSize)),
        arrow);
}

void PlayBadge::mouseReleaseEvent(QMouseEvent* event)
{
    // A press that is dragged outside before the release does not count as a tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
    QWidget::mouseReleaseEvent(event);
}

} // namespace tavrik::ui
