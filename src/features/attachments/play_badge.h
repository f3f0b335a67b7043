#pragma once

#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

namespace tavrik::ui {

// The full-size tap area over a video: a round dark badge with a white play arrow in its centre that
// fades out while the video plays and back in when it stops.
class PlayBadge final : public QWidget {
public:
    PlayBadge(std::function<void()> onTap, QWidget* parent);

    void setPlaying(bool playing);
    qreal opacity() const { return m_opacity; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> m_onTap;
    std::optional<bool> m_playing;
    qreal m_opacity = 1;
    QVariantAnimation m_fade;
};

} // namespace tavrik::ui
