/*
 * Describes an observable holder of user settings that lives in memory. Getters hand out copies,
 * setters compare and replace, and a change signal carries the new value to whoever is connected.
 * The members start with usable defaults, so the object can be read before loadSettings has
 * finished; loading then signals just the values that differ from the current ones.
 */
#pragma once

#include "data/domain/settings_values.h"
#include "data/domain/work_schedule.h"

#include <QObject>
#include <QString>

#include <optional>

namespace tavrik::domain {

// The current value of each user setting in one window, with a signal per change. Filled by
// loadSettings and changed through the setters of settings_actions.h, which also store the values.
class Settings : public QObject {
    Q_OBJECT
public:
    explicit Settings(QObject* parent = nullptr);

    ThemeMode themeMode() const { return m_themeMode; }
    QString palette() const { return m_palette; }
    // The interface language ("en" or "ar"), empty to follow the system.
    QString locale() const { return m_locale; }
    QString activeSpace() const { return m_activeSpace; }
    SpeechEngine speechEngine() const { return m_speechEngine; }
    HomeLayout homeLayout() const { return m_homeLayout; }
    bool celebrations() const { return m_celebrations; }
    std::optional<TtsVoice> elevenVoice() const { return m_elevenVoice; }
    std::optional<TtsVoice> deviceVoice() const { return m_deviceVoice; }
    WorkSchedule workSchedule() const { return m_workSchedule; }

    void setThemeMode(ThemeMode mode);
    void setPalette(const QString& palette);
    void setLocale(const QString& locale);
    void setActiveSpace(const QString& space);
    void setSpeechEngine(SpeechEngine engine);
    void setHomeLayout(HomeLayout layout);
    void setCelebrations(bool enabled);
    // Passing no voice clears the choice. Voices compare by every field, so the same id and name
    // with another detail or sample still counts as a change.
    void setElevenVoice(const std::optional<TtsVoice>& voice);
    void setDeviceVoice(const std::optional<TtsVoice>& voice);
    void setWorkSchedule(const WorkSchedule& schedule);

signals:
    // Types from the namespace are written in full because Qt's string-based connections match a
    // signal's parameters by their spelling.
    void themeModeChanged(tavrik::domain::ThemeMode mode);
    void paletteChanged(const QString& palette);
    void localeChanged(const QString& locale);
    void activeSpaceChanged(const QString& space);
    void speechEngineChanged(tavrik::domain::SpeechEngine engine);
    void homeLayoutChanged(tavrik::domain::HomeLayout layout);
    void celebrationsChanged(bool enabled);
    void elevenVoiceChanged(const std::optional<tavrik::domain::TtsVoice>& voice);
    void deviceVoiceChanged(const std::optional<tavrik::domain::TtsVoice>& voice);
    void workScheduleChanged(const tavrik::domain::WorkSchedule& schedule);

private:
    ThemeMode m_themeMode = ThemeMode::system;
    QString m_palette = QStringLiteral("indigo");
    QString m_locale;
    // The same name that loadSettings falls back to. Keep the two equal, or loading an empty store
    // would switch the space and emit a signal.
    QString m_activeSpace = QStringLiteral("work");
    SpeechEngine m_speechEngine = SpeechEngine::elevenlabs;
    HomeLayout m_homeLayout = HomeLayout::autoLayout;
    bool m_celebrations = true;
    std::optional<TtsVoice> m_elevenVoice;
    std::optional<TtsVoice> m_deviceVoice;
    WorkSchedule m_workSchedule;
};

} // namespace tavrik::domain
