#pragma once

#include "data/db/gen/tables.h"

#include <QWidget>

namespace tavrik::ui {
class BidiText;
}

namespace tavrik::overlay {

// One task of the bubble's panel: its colour, a tick box and its title; a tap anywhere on the row ticks
// or unticks it.
class OverlayTaskRow final : public QWidget {
    Q_OBJECT
public:
    explicit OverlayTaskRow(QWidget* parent = nullptr);

    void setTask(const db::Task& task);
    // A 1 px divider above the row, between it and the one before.
    void setDividerAbove(bool divider);
    const db::Task& task() const { return m_task; }
    ui::BidiText* title() const { return m_title; }

signals:
    void tapped(const db::Task& task);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void restyle();

    db::Task m_task;
    bool m_dividerAbove = false;
    QWidget* m_marks;
    ui::BidiText* m_title;
};

} // namespace tavrik::overlay
