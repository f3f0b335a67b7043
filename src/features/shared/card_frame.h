#pragma once

#include <QFrame>

#include <functional>
#include <memory>

namespace tavrik {
class Timer;
class TimerFactory;
} // namespace tavrik

namespace tavrik::ui {

// The frame of a card on the lists section: a tap opens its item, a long press or a secondary click
// asks for its other use.
class CardFrame : public QFrame {
    Q_OBJECT
public:
    CardFrame(TimerFactory& timers, QWidget* parent = nullptr);
    ~CardFrame() override;

    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return m_highlighted; }

signals:
    void tapped();
    void longPressed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<Timer> m_longPress;
    bool m_pressed = false;
    bool m_highlighted = false;
};

} // namespace tavrik::ui
