#pragma once

#include <QTimer>
#include <QWidget>

namespace tavrik::ui {

// A small spinning arc in the accent colour; it turns only while shown.
class ProgressCircle final : public QWidget {
    Q_OBJECT
public:
    explicit ProgressCircle(int diameter = 16, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer m_ticker;
    int m_angle = 0;
};

} // namespace tavrik::ui
