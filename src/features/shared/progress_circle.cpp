/*
 * Draws an open arc of 270 degrees whose start angle a timer moves on. The show and hide events
 * start and stop that timer, so a hidden circle costs no repaints.
 */
#include "features/shared/progress_circle.h"

#include "core/theme/app_colors.h"

#include <QPainter>

namespace tavrik::ui {

ProgressCircle::ProgressCircle(int diameter, QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(diameter, diameter);
    m_ticker.setInterval(40);
    connect(&m_ticker, &QTimer::timeout, this, [this] {
        // 18 degrees every 40 ms make a full turn in 20 ticks, or 800 ms.
        m_angle = (m_angle + 18) % 360;
        update();
    });
}

void ProgressCircle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(AppColors::current().accent, 2.0);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // The inset keeps the pen, which reaches 1 pixel to either side of the arc, inside the widget.
    const QRectF bounds = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    // drawArc counts in sixteenths of a degree and counter-clockwise, so the negated angle turns
    // the arc clockwise.
    painter.drawArc(bounds, -m_angle * 16, 270 * 16);
}

void ProgressCircle::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_ticker.start();
}

void ProgressCircle::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_ticker.stop();
}

} // namespace tavrik::ui
