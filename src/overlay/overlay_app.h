#pragma once

#include <QWidget>

#include <memory>

namespace tavrik {
class Providers;
}

namespace tavrik::ui {
class PlatformBrightness;
class ThemedApp;
} // namespace tavrik::ui

namespace tavrik::overlay {

class FloatingWindow;
class OverlayRoot;

// What the floating-bubble engine runs: the themed frame over a container of services of its own (its
// own store connection, server client and sync service), which loads its settings itself, around the
// bubble's page. The window starts collapsed to the bubble.
class OverlayApp final : public QWidget {
    Q_OBJECT
public:
    OverlayApp(std::unique_ptr<Providers> providers, FloatingWindow& window,
               ui::PlatformBrightness& brightness, QWidget* parent = nullptr);
    ~OverlayApp() override;

    Providers& providers() const { return *m_providers; }
    OverlayRoot& root() const { return *m_root; }

private:
    std::unique_ptr<Providers> m_providers;
    ui::ThemedApp* m_themedApp;
    OverlayRoot* m_root;
};

} // namespace tavrik::overlay
