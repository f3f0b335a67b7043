/*
 * Turns raw input on a card into two signals, tapped and longPressed, and draws its rounded
 * border. A left press sets m_pressed and arms the timer; whichever comes first, the timer or the
 * release, decides the outcome, and clearing m_pressed keeps the other from also firing. Context
 * menu and key events skip that state and emit directly.
 */
#include "features/shared/card_frame.h"

#include "core/theme/app_colors.h"
#include "features/shared/long_press.h"
#include "platform/timers.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace tavrik::ui {

CardFrame::CardFrame(TimerFactory& timers, QWidget* parent)
    : QFrame(parent)
    , m_longPress(timers.create())
{
    setCursor(Qt::PointingHandCursor);
    // Lets the card take focus by Tab as well as by click, so keyPressEvent can be reached without
    // a mouse.
    setFocusPolicy(Qt::StrongFocus);
    setContentsMargins(12, 10, 12, 10);
}

CardFrame::~CardFrame() = default;

void CardFrame::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    update();
}

void CardFrame::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QFrame::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    m_longPress->start(longPressDelay, [this] {
        // Cleared before the signal, so the release that follows a long press does not count as a
        // tap too.
        m_pressed = false;
        emit longPressed();
    });
}

void CardFrame::mouseReleaseEvent(QMouseEvent* event)
{
    m_longPress->stop();
    if (event->button() != Qt::LeftButton || !m_pressed) {
        QFrame::mouseReleaseEvent(event);
        return;
    }
    m_pressed = false;
    // Dragging off the card before letting go cancels the tap.
    if (rect().contains(event->position().toPoint()))
        emit tapped();
}

void CardFrame::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    emit longPressed();
}

void CardFrame::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        emit tapped();
        return;
    }
    if (event->key() == Qt::Key_Menu) {
        emit longPressed();
        return;
    }
    QFrame::keyPressEvent(event);
}

void CardFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppPalette& palette = AppColors::current();
    painter.setBrush(m_highlighted ? palette.accent100 : palette.surface);
    painter.setPen(QPen(m_highlighted ? palette.accent : palette.divider, m_highlighted ? 1.5 : 1.0));
    // The inset is half of the 1.5 highlighted pen, which keeps the whole stroke inside the
    // widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 12, 12);
}

} // namespace tavrik::ui
