#pragma once

#include <QWidget>

#include <memory>

class QStackedLayout;

namespace tavrik {
class Providers;
}

namespace tavrik::ui {

class PlatformBrightness;
class ThemedApp;

// The main window's root view: the themed frame around the routed pages. It runs the start hook when
// the window starts signed in and at every sign-in, and follows each new router after a change of the
// sign-in flag.
class TavrikApp final : public QWidget {
    Q_OBJECT
public:
    TavrikApp(Providers& providers, bool autostart, PlatformBrightness& brightness,
              QWidget* parent = nullptr);
    ~TavrikApp() override;

    bool autostart() const { return m_autostart; }
    ThemedApp& themedApp() { return *m_themedApp; }

private:
    void showCurrentRouter();
    void retitle();

    Providers& m_providers;
    bool m_autostart;
    ThemedApp* m_themedApp;
    QStackedLayout* m_pages;
};

} // namespace tavrik::ui
