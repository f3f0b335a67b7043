/*
 * Holds the theme mode and accent being chosen and tells listeners through changed() after each
 * step. The brightness on screen is worked out on demand from the mode and the platform's answer,
 * so it is not stored.
 */
#include "features/appearance/appearance_controller.h"

#include "core/theme/themed_app.h"

namespace tavrik::ui {

AppearanceController::AppearanceController(domain::ThemeMode mode, QString palette,
                                           std::function<Brightness()> platform, Save save, QObject* parent)
    : QObject(parent)
    , m_mode(mode)
    , m_palette(std::move(palette))
    , m_platform(std::move(platform))
    , m_save(std::move(save))
{
}

Brightness AppearanceController::shownBrightness() const
{
    return effectiveBrightness(m_mode, m_platform());
}

bool AppearanceController::isSelected(Brightness half) const
{
    return half == Brightness::light ? m_mode == domain::ThemeMode::light : m_mode == domain::ThemeMode::dark;
}

bool AppearanceController::hasCurrentBadge(Brightness half) const
{
    return following() && half == shownBrightness();
}

void AppearanceController::tapHalf(Brightness half)
{
    m_mode = half == Brightness::dark ? domain::ThemeMode::dark : domain::ThemeMode::light;
    emit changed();
}

void AppearanceController::setFollowing(bool follow)
{
    // Here shownBrightness() still sees the old mode. If the mode is system and the platform is
    // dark, the choice becomes dark and the look stays.
    if (follow)
        m_mode = domain::ThemeMode::system;
    else
        m_mode = shownBrightness() == Brightness::dark ? domain::ThemeMode::dark : domain::ThemeMode::light;
    emit changed();
}

void AppearanceController::choosePalette(const QString& name)
{
    m_palette = name;
    emit changed();
}

QFuture<void> AppearanceController::continueWithChoice()
{
    // Set and announced before the save starts, so a listener can block a second one; it stays set
    // afterwards.
    m_saving = true;
    emit changed();
    return m_save(m_mode, m_palette);
}

} // namespace tavrik::ui
