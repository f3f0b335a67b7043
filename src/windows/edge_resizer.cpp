/*
 * Lets the user resize a window by dragging a strip along its border. An event filter on the
 * widget finds the QWindow behind it, and a second filter on that QWindow sees the pointer before
 * the widgets do. A left press on an edge is offered to the system first; if that declines,
 * m_dragged, m_pressedAt and m_startGeometry record the drag and followPointer() sets the geometry
 * until release. Moves with no button held only change the cursor.
 */
#include "windows/edge_resizer.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace tavrik::windows {

namespace {

// Expects at least one edge: an empty set would give the vertical cursor.
Qt::CursorShape cursorFor(Qt::Edges edges)
{
    const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
    const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
    if (horizontal && vertical) {
        // The top-left and bottom-right corners share the diagonal that falls to the right; the
        // other two share the rising one.
        const bool falling =
            edges == (Qt::TopEdge | Qt::LeftEdge) || edges == (Qt::BottomEdge | Qt::RightEdge);
        return falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    }
    return horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor;
}

// The cursor a widget shows: its own, or the nearest one set on its way up to the window.
QCursor effectiveCursor(QWidget* widget)
{
    for (; widget; widget = widget->parentWidget()) {
        if (widget->testAttribute(Qt::WA_SetCursor))
            return widget->cursor();
    }
    return QCursor(Qt::ArrowCursor);
}

} // namespace

bool EdgeResizer::resizeBySystem(QWindow& handle, Qt::Edges edges)
{
    return handle.startSystemResize(edges);
}

EdgeResizer::EdgeResizer(QWidget& window, SystemResize systemResize)
    : QObject(&window)
    , m_window(window)
    , m_systemResize(std::move(systemResize))
{
    window.installEventFilter(this);
    // Covers a widget whose QWindow already exists; otherwise the filter above calls attach() on
    // Show or WinIdChange.
    attach();
}

Qt::Edges EdgeResizer::edgesAt(QPoint local) const
{
    // If grabWidth were 6, a window 100 wide would have an inner span of 6 to 93, so x = 5 is the
    // left edge and x = 94 the right.
    const QRect inner = m_window.rect().adjusted(grabWidth, grabWidth, -grabWidth, -grabWidth);
    if (!m_window.rect().contains(local) || inner.contains(local))
        return {};
    Qt::Edges edges;
    if (local.x() < inner.left())
        edges |= Qt::LeftEdge;
    else if (local.x() > inner.right())
        edges |= Qt::RightEdge;
    if (local.y() < inner.top())
        edges |= Qt::TopEdge;
    else if (local.y() > inner.bottom())
        edges |= Qt::BottomEdge;
    return edges;
}

void EdgeResizer::attach()
{
    // The window system's window exists only once the widget is about to be shown.
    QWindow* handle = m_window.windowHandle();
    // Runs at every show, so a handle already watched is left alone.
    if (!handle || handle == m_handle)
        return;
    if (m_handle)
        m_handle->removeEventFilter(this);
    m_handle = handle;
    m_handle->installEventFilter(this);
}

bool EdgeResizer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_window) {
        if (event->type() == QEvent::Show || event->type() == QEvent::WinIdChange)
            attach();
        return false;
    }
    if (watched != m_handle)
        return false;
    return onPointer(event);
}

bool EdgeResizer::onPointer(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* press = static_cast<QMouseEvent*>(event);
        const Qt::Edges edges = edgesAt(press->position().toPoint());
        if (press->button() != Qt::LeftButton || !edges)
            return false;
        // When the system takes the resize over, m_dragged stays empty and later moves are not
        // followed here.
        if (!m_systemResize(*m_handle, edges)) {
            m_dragged = edges;
            // Global, because local coordinates shift when the left or top edge moves.
            m_pressedAt = press->globalPosition().toPoint();
            m_startGeometry = m_window.geometry();
        }
        return true;
    }
    case QEvent::MouseMove: {
        auto* move = static_cast<QMouseEvent*>(event);
        if (m_dragged) {
            followPointer(move->globalPosition().toPoint());
            return true;
        }
        if (move->buttons() == Qt::NoButton)
            showCursorFor(edgesAt(move->position().toPoint()), move->position().toPoint());
        return false;
    }
    case QEvent::MouseButtonRelease:
        if (!m_dragged)
            return false;
        m_dragged = {};
        return true;
    case QEvent::Leave:
        showCursorFor({}, {});
        return false;
    default:
        return false;
    }
}

void EdgeResizer::followPointer(QPoint global)
{
    // Measured from the press, not from the last move, so steps do not add up errors.
    const QPoint by = global - m_pressedAt;
    const QSize smallest = m_window.minimumSize();
    QRect bounds = m_startGeometry;
    // The opposite edge stays put at the minimum size. With left 100, right 399 and minimum width
    // 200, a drag by 150 gives min(250, 200) = 200, which leaves the width at 200.
    if (m_dragged & Qt::LeftEdge)
        bounds.setLeft(std::min(bounds.left() + by.x(), bounds.right() + 1 - smallest.width()));
    if (m_dragged & Qt::RightEdge)
        bounds.setRight(std::max(bounds.right() + by.x(), bounds.left() - 1 + smallest.width()));
    if (m_dragged & Qt::TopEdge)
        bounds.setTop(std::min(bounds.top() + by.y(), bounds.bottom() + 1 - smallest.height()));
    if (m_dragged & Qt::BottomEdge)
        bounds.setBottom(std::max(bounds.bottom() + by.y(), bounds.top() - 1 + smallest.height()));
    m_window.setGeometry(bounds);
}

void EdgeResizer::showCursorFor(Qt::Edges edges, QPoint local)
{
    if (edges) {
        m_handle->setCursor(cursorFor(edges));
        // Remembers that the cursor is ours, so it is put back once and ordinary moves inside the
        // window leave it alone.
        m_cursorShown = true;
    } else if (m_cursorShown) {
        // Back to what the widget under the pointer shows.
        QWidget* under = m_window.childAt(local);
        m_handle->setCursor(effectiveCursor(under ? under : &m_window));
        m_cursorShown = false;
    }
}

} // namespace tavrik::windows
