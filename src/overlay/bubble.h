#pragma once

#include "overlay/bubble_gesture.h"

#include <QWidget>

namespace tavrik::overlay {

// The collapsed floating window: a round button in the accent colour with a checklist. A tap or a quick
// horizontal fling asks to expand; a slow drag only moves the window.
class Bubble final : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize collapsedSize{60, 60};

    explicit Bubble(QWidget* parent = nullptr);

signals:
    void expandRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    BubbleGesture m_gesture;
};

} // namespace tavrik::overlay
