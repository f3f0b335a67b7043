#pragma once

#include <QWidget>

#include <functional>
#include <memory>

namespace tavrik {
class AppServices;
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
// bubble's page. The window starts collapsed to the bubble. When the sign-in it started with ends
// elsewhere, all of it is built afresh over a new container, which takes up whatever sign-in is stored
// then: nothing of the account that is over stays in memory.
class OverlayApp final : public QWidget {
    Q_OBJECT
public:
    using MakeProviders = std::function<std::unique_ptr<AppServices>()>;

    OverlayApp(MakeProviders makeProviders, FloatingWindow& window, ui::PlatformBrightness& brightness,
               QWidget* parent = nullptr);
    ~OverlayApp() override;

    // The store was written, by this program or another: the page looks whether its sign-in still holds.
    void checkSession();

    // Replaced when the sign-in ends.
    AppServices& appServices() const { return *m_appServices; }
    OverlayRoot& root() const { return *m_root; }

private:
    void open();
    void close();
    void restart();

    MakeProviders m_makeProviders;
    FloatingWindow& m_window;
    ui::PlatformBrightness& m_brightness;
    std::unique_ptr<AppServices> m_appServices;
    ui::ThemedApp* m_themedApp = nullptr;
    OverlayRoot* m_root = nullptr;
};

} // namespace tavrik::overlay
