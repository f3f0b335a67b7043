/*
 * Shows a row of child widgets as pages, placed by one fractional position counted in pages.
 * Dragging and the animation both change that position through setPosition(), which lays the pages
 * out and reports a new nearest page. A press stops the animation and remembers where it was,
 * moves shift the position from there, and the release picks a whole page for moveTo().
 */
#include "features/onboarding/swipe_pages.h"

#include "features/shared/anim_frame.h"
#include "features/shared/motion_environment.h"

#include <QApplication>
#include <QMouseEvent>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace tavrik::ui {

namespace {

qreal easeOut(qreal progress)
{
    return cubicBezierEasing(0, 0, 0.58, 1, progress);
}

} // namespace

SwipePages::SwipePages(QWidget* parent)
    : QWidget(parent)
    , m_move(new QVariantAnimation(this))
{
    m_move->setDuration(moveMilliseconds);
    QEasingCurve curve;
    // The easing curve takes a plain function pointer, so easeOut() is a free function.
    curve.setCustomType(easeOut);
    m_move->setEasingCurve(curve);
    connect(m_move, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setPosition(value.toDouble()); });
}

void SwipePages::addPage(QWidget* page)
{
    page->setParent(this);
    m_pages << page;
    place();
    // setParent() hides a widget, so the page is shown again, once it has its place.
    page->show();
}

void SwipePages::moveTo(int index)
{
    // Without pages the upper limit is held at 0, which keeps the clamp's range valid.
    const double target = std::clamp(index, 0, std::max(0, count() - 1));
    m_move->stop();
    // The jump still goes through setPosition(), so the current page is updated and reported as
    // after an animation.
    if (motionReduced() || target == m_position) {
        setPosition(target);
        return;
    }
    m_move->setStartValue(m_position);
    m_move->setEndValue(target);
    m_move->start();
}

void SwipePages::setPosition(double position)
{
    m_position = position;
    place();
    const int nearest = int(std::lround(position));
    if (nearest != m_current) {
        // Updated before the signal, so a receiver that asks for currentIndex() gets the new page.
        m_current = nearest;
        emit currentChanged(nearest);
    }
}

void SwipePages::place()
{
    const int forward = layoutDirection() == Qt::RightToLeft ? -1 : 1;
    for (int i = 0; i < count(); ++i) {
        // At width 400 and position 0.25 the first page lies at -100 and the second at 300; right
        // to left, at 100 and -300.
        const double x = forward * (i - m_position) * width();
        m_pages[i]->setGeometry(int(std::lround(x)), 0, width(), height());
    }
}

double SwipePages::draggedPages(const QPointF& at) const
{
    // Needs a stored press, which the caller has checked. A drag of 100 to the left at width 400
    // gives 0.25, or -0.25 right to left.
    const double across = at.x() - m_pressedAt->x();
    const double forward = layoutDirection() == Qt::RightToLeft ? 1 : -1;
    return width() > 0 ? forward * across / width() : 0;
}

void SwipePages::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // A press catches a moving page where it is.
    m_move->stop();
    m_pressedAt = event->position();
    m_positionAtPress = m_position;
    m_dragging = false;
}

void SwipePages::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressedAt || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    // The distance is tested only until the drag begins; after that the pages also follow the
    // mouse back to where it was pressed.
    if (!m_dragging && std::abs(event->position().x() - m_pressedAt->x()) < QApplication::startDragDistance())
        return;
    m_dragging = true;
    const double last = count() - 1;
    setPosition(std::clamp(m_positionAtPress + draggedPages(event->position()), 0.0, std::max(0.0, last)));
}

void SwipePages::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_pressedAt || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Counted from where the press caught the pages. From page 0, a drag to 0.2 goes on to page 1
    // and one to 0.1 returns; from page 1, a drag back to 0.8 goes to page 0. A press without a
    // drag settles on the nearest page.
    const double dragged = m_dragging ? m_position - m_positionAtPress : 0;
    m_pressedAt.reset();
    m_dragging = false;
    if (dragged >= turnShare)
        moveTo(int(std::ceil(m_position)));
    else if (dragged <= -turnShare)
        moveTo(int(std::floor(m_position)));
    else
        moveTo(int(std::lround(m_position)));
}

void SwipePages::resizeEvent(QResizeEvent*)
{
    // The position is counted in pages, so a new size needs only a new layout.
    place();
}

void SwipePages::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LayoutDirectionChange)
        place();
    QWidget::changeEvent(event);
}

} // namespace tavrik::ui
