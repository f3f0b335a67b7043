/*
 * Keeps one set of settings values in memory and tells listeners about changes. Each setter hands
 * its member and the new value to assign, and emits its own signal with that value when assign
 * returns true. Nothing is stored or sent from here, so a caller that wants a change to last must
 * also write it to the store.
 */
#include "data/domain/settings.h"

namespace tavrik::domain {
namespace {

// Assigns and reports whether anything changed, so a signal fires only for a real change.
template <class T>
bool assign(T& field, const T& value)
{
    // Stops here when "indigo" is set over "indigo", which also ends the loop when two objects set
    // each other from their signals.
    if (field == value)
        return false;
    // Written before the caller emits, so a slot that reads the getter already finds the new
    // value.
    field = value;
    return true;
}

} // namespace

Settings::Settings(QObject* parent)
    : QObject(parent)
{
}

void Settings::setThemeMode(ThemeMode mode)
{
    if (assign(m_themeMode, mode))
        emit themeModeChanged(mode);
}

void Settings::setPalette(const QString& palette)
{
    if (assign(m_palette, palette))
        emit paletteChanged(palette);
}

void Settings::setLocale(const QString& locale)
{
    if (assign(m_locale, locale))
        emit localeChanged(locale);
}

void Settings::setActiveSpace(const QString& space)
{
    if (assign(m_activeSpace, space))
        emit activeSpaceChanged(space);
}

void Settings::setSpeechEngine(SpeechEngine engine)
{
    if (assign(m_speechEngine, engine))
        emit speechEngineChanged(engine);
}

void Settings::setHomeLayout(HomeLayout layout)
{
    if (assign(m_homeLayout, layout))
        emit homeLayoutChanged(layout);
}

void Settings::setCelebrations(bool enabled)
{
    if (assign(m_celebrations, enabled))
        emit celebrationsChanged(enabled);
}

void Settings::setElevenVoice(const std::optional<TtsVoice>& voice)
{
    if (assign(m_elevenVoice, voice))
        emit elevenVoiceChanged(voice);
}

void Settings::setDeviceVoice(const std::optional<TtsVoice>& voice)
{
    if (assign(m_deviceVoice, voice))
        emit deviceVoiceChanged(voice);
}

void Settings::setWorkSchedule(const WorkSchedule& schedule)
{
    if (assign(m_workSchedule, schedule))
        emit workScheduleChanged(schedule);
}

} // namespace tavrik::domain
