#pragma once

#include "features/home/focus_card_controller.h"
#include "features/tasks/task_row_hooks.h"

#include <QFrame>

class QLabel;
class QToolButton;

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

class BidiText;

// The ongoing task above the main list, with buttons to complete it and to stop showing it; takes
// no room while no task is ongoing.
class FocusCard final : public QFrame {
    Q_OBJECT
public:
    FocusCard(AppServices& appServices, TaskRowHooks hooks, QWidget* parent = nullptr);

    FocusCardController& controller() { return *m_controller; }
    QLabel* caption() const { return m_caption; }
    BidiText* title() const { return m_title; }
    QToolButton* doneButton() const { return m_done; }
    QToolButton* stopButton() const { return m_stop; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void refresh();

    AppServices& m_appServices;
    TaskRowHooks m_hooks;
    FocusCardController* m_controller;
    QLabel* m_play;
    QLabel* m_caption;
    BidiText* m_title;
    QToolButton* m_done;
    QToolButton* m_stop;
    QColor m_barColor;
};

} // namespace tavrik::ui
