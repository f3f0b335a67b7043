#pragma once

#include "overlay/floating_window.h"

#include <QPoint>

#include <memory>
#include <optional>

namespace tavrik::overlay {

// The floating window on a desktop: a frameless top-level window kept above the others and on the screen
// it stands on. While draggable, pressing anywhere on it and moving
// the pointer moves the window; the content still sees the same pointer events.
class DesktopFloatingWindow final : public FloatingWindow {
    Q_OBJECT
public:
    explicit DesktopFloatingWindow(QObject* parent = nullptr);
    ~DesktopFloatingWindow() override;

    void setContent(QWidget* content) override;
    void resize(QSize size, bool draggable) override;

    QWidget& window() const { return *m_window; }
    bool draggable() const { return m_draggable; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void keepOnScreen();

    std::unique_ptr<QWidget> m_window;
    bool m_draggable = true;
    // Where the pointer holds the window, from its top-left corner, while it is pressed.
    std::optional<QPoint> m_hold;
};

} // namespace tavrik::overlay
