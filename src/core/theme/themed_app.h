#pragma once

#include "core/theme/app_theme.h"
#include "core/theme/platform_brightness.h"
#include "data/domain/settings.h"

#include <QObject>

#include <functional>

namespace tavrik::ui {

Brightness effectiveBrightness(domain::ThemeMode mode, Brightness platform);

// The themed frame of a window: turns the theme mode, the accent and the desktop's brightness into the
// current palette and applies it to the application (Fusion style with keyboard-only focus frames, widget
// palette, style sheet), again on every change of any of them.
class ThemedApp final : public QObject {
    Q_OBJECT
public:
    // applyTheme receives each new theme; by default it styles the whole application. loadSettings,
    // when given, is started at once without waiting: windows whose start-up did not load them.
    ThemedApp(domain::Settings& settings, PlatformBrightness& platform,
              std::function<void(const AppTheme&)> applyTheme = applyToApplication,
              const std::function<void()>& loadSettings = {}, QObject* parent = nullptr);

    const AppTheme& theme() const { return m_theme; }
    Brightness brightness() const { return m_theme.colors.brightness; }

    static void applyToApplication(const AppTheme& theme);

signals:
    void themeChanged();

private:
    void rebuild();

    domain::Settings& m_settings;
    PlatformBrightness& m_platform;
    std::function<void(const AppTheme&)> m_applyTheme;
    AppTheme m_theme;
    bool m_applied = false;
};

} // namespace tavrik::ui
