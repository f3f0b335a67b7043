#pragma once

#include <QAbstractButton>

namespace tavrik::ui {

// One accent as a round swatch, with room around the circle for the keyboard's focus frame. It is checked
// only when told: a click, Space or Enter chooses it, and the owner marks the choice and decides which
// swatch is the row's one tab stop.
class AccentSwatch final : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int circleSize = 36;
    static constexpr int focusMargin = 4;
    static constexpr int boxSize = circleSize + 2 * focusMargin;

    AccentSwatch(QString name, QWidget* parent);

    const QString& name() const { return m_name; }
    QSize sizeHint() const override { return {boxSize, boxSize}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void nextCheckState() override {}

private:
    QString m_name;
};

} // namespace tavrik::ui
