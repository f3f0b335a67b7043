#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>

#include <functional>

class QWidget;
class QWindow;

namespace tavrik::windows {

// Resizing by the edges and corners of a window without a frame: the contents fill it to the border,
// so the pointer is watched on the window itself, before any child sees it. The window system resizes
// where it offers to; elsewhere the window follows the pointer.
class EdgeResizer final : public QObject {
    Q_OBJECT
public:
    // How far in from the border a press still grabs the edge, in logical pixels.
    static constexpr int grabWidth = 5;

    // Asks the window system to resize the window from those edges; false where it does not offer to.
    using SystemResize = std::function<bool(QWindow& handle, Qt::Edges edges)>;
    static bool resizeBySystem(QWindow& handle, Qt::Edges edges);

    explicit EdgeResizer(QWidget& window, SystemResize systemResize = resizeBySystem);

    // The edges a press at that point of the window grabs; none inside.
    Qt::Edges edgesAt(QPoint local) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void attach();
    bool onPointer(QEvent* event);
    void followPointer(QPoint global);
    void showCursorFor(Qt::Edges edges, QPoint local);

    QWidget& m_window;
    SystemResize m_systemResize;
    QPointer<QWindow> m_handle;
    Qt::Edges m_dragged;
    QPoint m_pressedAt;
    QRect m_startGeometry;
    bool m_cursorShown = false;
};

} // namespace tavrik::windows
