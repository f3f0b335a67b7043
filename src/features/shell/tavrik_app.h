#pragma once

#include <QFuture>
#include <QWidget>

#include <memory>

class QStackedLayout;

namespace tavrik {
class AppServices;
class Timer;
} // namespace tavrik

namespace tavrik::windows {
class DesktopIntegration;
struct DesktopPlatform;
} // namespace tavrik::windows

namespace tavrik::ui {

class MainWindowPlacement;
class PlatformBrightness;
class ThemedApp;
class TodayCelebration;

// The main window's root view: the themed frame around the routed pages. It runs the start hook when
// the window starts signed in and at every sign-in, and follows each new router after a change of the
// sign-in flag. Given a desktop platform, it builds the desktop integration, publishes it after the
// first frame and then starts it.
class TavrikApp final : public QWidget {
    Q_OBJECT
public:
    TavrikApp(AppServices& appServices, bool autostart, PlatformBrightness& brightness,
              const windows::DesktopPlatform* desktopPlatform = nullptr, QWidget* parent = nullptr);
    ~TavrikApp() override;

    bool autostart() const { return m_autostart; }
    // Shows the window where the user left it at the last start, or fitted to its screen.
    QFuture<void> showPlaced();
    MainWindowPlacement& placement() { return *m_placement; }
    ThemedApp& themedApp() { return *m_themedApp; }
    PlatformBrightness& platformBrightness() { return m_brightness; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void startDesktop();
    void showCurrentRouter();
    void retitle();

    AppServices& m_appServices;
    bool m_autostart;
    PlatformBrightness& m_brightness;
    ThemedApp* m_themedApp = nullptr;
    QStackedLayout* m_pages;
    TodayCelebration* m_celebration;
    std::unique_ptr<Timer> m_celebrationTimer;
    std::unique_ptr<windows::DesktopIntegration> m_desktop;
    MainWindowPlacement* m_placement;
    bool m_firstFramePainted = false;
};

} // namespace tavrik::ui
