#pragma once

#include <QColor>
#include <QWidget>

class QLabel;
class QVariantAnimation;

namespace tavrik::ui {

// What the hold banner shows: the whole seconds recorded, and whether the pointer is far enough to
// the left that a release discards.
struct HoldBannerState {
    int seconds = 0;
    bool cancelling = false;

    bool operator==(const HoldBannerState&) const = default;
};

// The box at the bottom of the window while a hold records: a microphone, or a bin while cancelling,
// the elapsed time and a one-line hint. It lets every click through to the window.
class HoldBanner final : public QWidget {
    Q_OBJECT
public:
    static constexpr int sideSpace = 16;
    static constexpr int bottomSpace = 24;
    static constexpr int radius = 14;
    static constexpr int fadeMs = 150;

    explicit HoldBanner(QWidget* window);

    void setState(const HoldBannerState& state, const QString& hint);
    const HoldBannerState& state() const { return m_state; }
    QLabel* timeLabel() const { return m_time; }
    QLabel* hintLabel() const { return m_hint; }
    QColor background() const { return m_background; }
    QString hint() const { return m_hintText; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();
    void elideHint();
    QColor targetColour() const;

    HoldBannerState m_state;
    QLabel* m_icon;
    QLabel* m_time;
    QLabel* m_hint;
    QString m_hintText;
    QColor m_background;
    QVariantAnimation* m_fade;
};

} // namespace tavrik::ui
