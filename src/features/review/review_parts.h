#pragma once

#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QBoxLayout;

namespace tavrik::ui {

// A small bold muted label over a part of the review, shown as written.
QLabel* reviewSection(const QString& text, QWidget* parent);
// A small muted line of explanation.
QLabel* reviewHint(const QString& text, QWidget* parent);

// Figure tiles sharing a row's width equally: each value in large type over its label.
QWidget* statRow(const std::vector<std::pair<QString, QString>>& valuesAndLabels, QWidget* parent);

// A dense row that runs its action when clicked or activated with the keyboard.
class TappableRow final : public QWidget {
    Q_OBJECT
public:
    TappableRow(std::function<void()> onTap, QWidget* parent = nullptr);
    QBoxLayout* row() const { return m_row; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    std::function<void()> m_onTap;
    QBoxLayout* m_row;
    bool m_hovered = false;
};

} // namespace tavrik::ui
