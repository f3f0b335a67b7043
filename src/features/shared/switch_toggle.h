#pragma once

#include <QAbstractButton>
#include <QVariantAnimation>

namespace tavrik::ui {

// The application's one on/off switch: a rounded track in the accent colour when on, with a thumb that
// slides to the end edge (mirrored in right-to-left layouts). Space and a click toggle it.
class SwitchToggle final : public QAbstractButton {
    Q_OBJECT
public:
    explicit SwitchToggle(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void checkStateSet() override;
    void nextCheckState() override;
    bool hitButton(const QPoint& pos) const override;

private:
    void animateTo(bool on);

    QVariantAnimation m_slide;
    double m_position = 0.0;
};

} // namespace tavrik::ui
