#pragma once

#include <QLabel>

#include <chrono>

class QVariantAnimation;

namespace tavrik::ui {

// A picture of the window in its old colours laid over it and faded out, so a change of theme blends
// into the new colours instead of jumping. Removes itself when the fade is over.
class ThemeCrossFade final : public QLabel {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds duration{200};

    // Covers the window with its current picture; call before the new theme is applied.
    static void start(QWidget& window);

    QVariantAnimation& animation() const { return *m_animation; }

private:
    explicit ThemeCrossFade(QWidget& window);

    QVariantAnimation* m_animation;
};

} // namespace tavrik::ui
