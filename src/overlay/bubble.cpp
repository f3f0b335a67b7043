/*
 * Paints a filled circle with a centred icon and hands the pointer's events to m_gesture. The
 * gesture alone judges them, and expandRequested is emitted only when it accepts the release.
 * Nothing here moves the window.
 */
#include "overlay/bubble.h"

#include "core/theme/app_colors.h"
#include "core/theme/tinted_icon.h"

#include <QMouseEvent>
#include <QPainter>

namespace tavrik::overlay {

namespace {

constexpr int iconSize = 28;

} // namespace

Bubble::Bubble(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("overlayBubble"));
    setFixedSize(collapsedSize);
    setCursor(Qt::PointingHandCursor);
}

void Bubble::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // No shadow: the window is exactly as large as the circle and would cut it off.
    painter.setBrush(ui::AppColors::current().accent);
    painter.drawEllipse(QRectF(rect()));
    const QPixmap icon = ui::tintedIcon(QStringLiteral(":/assets/icons/checklist.svg"), Qt::white, iconSize,
                                        devicePixelRatioF());
    // In the 60 pixel square the icon starts at (60 - 28) / 2 = 16 on both axes.
    painter.drawPixmap(QPointF((width() - iconSize) / 2.0, (height() - iconSize) / 2.0), icon);
}

void Bubble::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // Positions inside the widget would hardly change while the window follows the pointer, and a
    // drag would pass for a tap.
    m_gesture.press(event->globalPosition(), qint64(event->timestamp()));
}

void Bubble::mouseMoveEvent(QMouseEvent* event)
{
    // Needs no button check, since the gesture ignores moves that no press came before.
    m_gesture.move(event->globalPosition(), qint64(event->timestamp()));
}

void Bubble::mouseReleaseEvent(QMouseEvent* event)
{
    // Another button's release leaves a running left-button gesture untouched.
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    if (m_gesture.release(event->globalPosition(), qint64(event->timestamp())))
        emit expandRequested();
}

} // namespace tavrik::overlay
