/*
 * Keeps the application's look in step with the settings and the desktop. Each change signal leads
 * to rebuild(), which works out the brightness, replaces the shared colours, builds a theme and,
 * if it differs from the last one, passes it to the callback before announcing it.
 */
#include "core/theme/themed_app.h"

#include "core/theme/app_colors.h"
#include "core/theme/keyboard_focus.h"
#include "core/theme/theme_changes.h"
#include "core/theme/theme_cross_fade.h"

#include <QApplication>

namespace tavrik::ui {

Brightness effectiveBrightness(domain::ThemeMode mode, Brightness platform)
{
    switch (mode) {
    case domain::ThemeMode::dark:
        return Brightness::dark;
    case domain::ThemeMode::light:
        return Brightness::light;
    case domain::ThemeMode::system:
        break;
    }
    // Only the system mode gets here; with light chosen, a dark desktop has no effect.
    return platform;
}

ThemedApp::ThemedApp(domain::Settings& settings, PlatformBrightness& platform,
                     std::function<void(const AppTheme&)> applyTheme,
                     const std::function<void()>& loadSettings, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_platform(platform)
    , m_applyTheme(std::move(applyTheme))
{
    // Connected before loading, so settings that change during the load are not missed. The
    // rebuild at the end supplies a theme even if no signal came.
    connect(&settings, &domain::Settings::themeModeChanged, this, &ThemedApp::rebuild);
    connect(&settings, &domain::Settings::paletteChanged, this, &ThemedApp::rebuild);
    connect(&platform, &PlatformBrightness::changed, this, &ThemedApp::rebuild);
    if (loadSettings)
        loadSettings();
    rebuild();
}

void ThemedApp::rebuild()
{
    const Brightness brightness = effectiveBrightness(m_settings.themeMode(), m_platform.brightness());
    // The palette is replaced before any view is restyled, so views that read it while restyling see
    // the new colours.
    AppColors::apply(brightness, m_settings.palette());
    AppTheme next = themeOf(AppColors::current());
    // The widget palette needs no comparison, as it is derived from the colours. The style sheet
    // is compared because it also depends on the font family.
    const bool same = next.colors == m_theme.colors && next.styleSheet == m_theme.styleSheet;
    m_theme = std::move(next);
    // The first theme is applied in any case.
    if (m_applied && same)
        return;
    m_applied = true;
    if (m_applyTheme)
        m_applyTheme(m_theme);
    // Listeners are told last, when the callback has already run.
    emit themeChanged();
    emit ThemeChanges::instance().changed();
}

void ThemedApp::applyToApplication(const AppTheme& theme)
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    useKeyboardFocusFrames(*app);
    // The snapshots have to be taken before the palette and style sheet change, or they would show
    // the new colours.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = window->windowType();
        if (window->isVisible() && type != Qt::Popup && type != Qt::ToolTip)
            ThemeCrossFade::start(*window);
    }
    QApplication::setPalette(theme.palette);
    app->setStyleSheet(theme.styleSheet);
}

} // namespace tavrik::ui
