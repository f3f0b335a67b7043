#pragma once

#include <QList>
#include <QWidget>

#include <optional>

class QVariantAnimation;

namespace tavrik::ui {

// Pages side by side, one in view at a time. They follow a horizontal drag with the mouse and, on
// release, settle on a page; a drag of a small part of a page goes on to the next one in its direction.
// Every move to a page eases out over 250 ms. In a right-to-left layout the next page lies to the left.
class SwipePages final : public QWidget {
    Q_OBJECT
public:
    static constexpr int moveMilliseconds = 250;
    // The part of a page a drag must cover to turn it.
    static constexpr double turnShare = 0.15;

    explicit SwipePages(QWidget* parent = nullptr);

    void addPage(QWidget* page);
    int count() const { return int(m_pages.size()); }
    // The page nearest to the view: it changes half-way through a move.
    int currentIndex() const { return m_current; }
    // How far the pages have moved, in pages: 0 shows the first, 1 the second.
    double position() const { return m_position; }
    void moveTo(int index);

signals:
    void currentChanged(int index);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setPosition(double position);
    void place();
    // Pages the mouse went across since the press, positive towards the next page.
    double draggedPages(const QPointF& at) const;

    QList<QWidget*> m_pages;
    double m_position = 0;
    int m_current = 0;
    QVariantAnimation* m_move;
    std::optional<QPointF> m_pressedAt;
    double m_positionAtPress = 0;
    bool m_dragging = false;
};

} // namespace tavrik::ui
