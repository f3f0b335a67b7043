#pragma once

#include <QAbstractButton>
#include <QColor>

class QKeyEvent;
class QVariantAnimation;

namespace tavrik::ui {

// The voice sheet's round microphone: the accent colour with a microphone, or red with a stop sign
// while recording; the change between the two fades.
class VoiceMicButton final : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int diameter = 72;
    static constexpr int iconSize = 32;
    static constexpr int fadeMs = 200;

    explicit VoiceMicButton(QWidget* parent = nullptr);

    void setRecording(bool recording);
    bool isRecording() const { return m_recording; }
    QSize sizeHint() const override { return {diameter, diameter}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    // Enter presses it, as Space does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QColor lookColour() const;

    bool m_recording = false;
    QColor m_colour;
    QVariantAnimation* m_fade;
};

} // namespace tavrik::ui
