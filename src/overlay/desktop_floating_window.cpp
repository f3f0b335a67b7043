/*
 * Shows its content in a frameless window that stays on top and can be dragged by any part of it.
 * A filter on the whole application picks out the mouse events of this window's widgets: a left
 * press stores the grip in m_hold, moves place the window by it, and a release clears it. A resize
 * sets whether dragging is allowed, then pulls the window back into the screen's available area.
 */
#include "overlay/desktop_floating_window.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

namespace tavrik::overlay {

DesktopFloatingWindow::DesktopFloatingWindow(QObject* parent)
    : FloatingWindow(parent)
    , m_window(
          std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint))
{
    m_window->setObjectName(QStringLiteral("floatingWindow"));
    // The bubble is round: the corners around it show what lies below.
    m_window->setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    // Every press reaches the content first; the window only follows the pointer.
    qApp->installEventFilter(this);
}

DesktopFloatingWindow::~DesktopFloatingWindow()
{
    qApp->removeEventFilter(this);
}

void DesktopFloatingWindow::setContent(QWidget* content)
{
    m_window->layout()->addWidget(content);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        // Starts at the middle of the screen's end edge, out of the way.
        const QRect area = screen->availableGeometry();
        // Reckoned with the size the window has now; a later resize keeps this corner unless the
        // window would leave the screen.
        m_window->move(area.right() - m_window->width() - 24, area.center().y() - m_window->height() / 2);
    }
    m_window->show();
}

void DesktopFloatingWindow::resize(QSize size, bool draggable)
{
    m_draggable = draggable;
    // Moves check only m_hold, so a grip left over from before would still drag a window that has
    // just been fixed.
    m_hold.reset();
    m_window->setFixedSize(size);
    keepOnScreen();
}

void DesktopFloatingWindow::keepOnScreen()
{
    QScreen* screen = m_window->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    QRect frame(m_window->pos(), m_window->size());
    if (frame.right() > area.right())
        frame.moveRight(area.right());
    if (frame.bottom() > area.bottom())
        frame.moveBottom(area.bottom());
    // Left and top are put right last, so a window larger than the area keeps its top-left corner
    // in view.
    if (frame.left() < area.left())
        frame.moveLeft(area.left());
    if (frame.top() < area.top())
        frame.moveTop(area.top());
    m_window->move(frame.topLeft());
}

bool DesktopFloatingWindow::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    // The filter sees events for every object of the application, including ones that are no
    // widgets and other windows' widgets.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != m_window.get())
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint pointer = mouse->globalPosition().toPoint();
    // Pressed at (510, 310) with the window at (500, 300), the grip is (10, 10); the pointer at
    // (530, 320) then puts the window at (520, 310).
    if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton && m_draggable)
        m_hold = pointer - m_window->pos();
    else if (type == QEvent::MouseMove && m_hold && (mouse->buttons() & Qt::LeftButton))
        m_window->move(pointer - *m_hold);
    else if (type == QEvent::MouseButtonRelease)
        m_hold.reset();
    return false;
}

} // namespace tavrik::overlay
