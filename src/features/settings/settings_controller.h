#pragma once

#include "data/domain/settings_actions.h"

#include <QFuture>
#include <QObject>

#include <functional>
#include <optional>

namespace tavrik::ui {

// What the settings screen does with the window's settings: every control shows a value of the
// settings holder and writes through its setter, never through the write path. The two desktop
// switches read and write through the desktop integration and the sticky-note store instead.
class SettingsController final : public QObject {
    Q_OBJECT
public:
    // The body takes its two-pane form from this width on.
    static constexpr int wideFrom = 760;
    static bool isWide(int bodyWidth) { return bodyWidth >= wideFrom; }

    struct Services {
        domain::SettingsRef settings;
        // Empty in a window without desktop integration.
        std::function<QFuture<bool>()> isLaunchAtStartup;
        std::function<QFuture<void>(bool)> setLaunchAtStartup;
        std::function<QFuture<bool>()> stickyPinOnStart;
        std::function<QFuture<void>(bool)> setStickyPinOnStart;
    };

    explicit SettingsController(Services services, QObject* parent = nullptr);

    const domain::Settings& settings() const { return *m_services.settings.settings; }

    // "" while the language follows the device.
    QString language() const { return settings().locale(); }
    void chooseLanguage(const QString& code);
    void chooseThemeMode(domain::ThemeMode mode);
    void chooseAccent(const QString& accent);
    void setCelebrations(bool enabled);
    void chooseLayout(domain::HomeLayout layout);
    // The device engine cannot be chosen on this platform.
    void chooseSpeechEngine(domain::SpeechEngine engine);
    std::optional<domain::TtsVoice> currentVoice() const;

    void toggleWorkDay(int weekday);
    bool workDaysEmpty() const { return settings().workSchedule().days.empty(); }
    void setWorkdayReminder(bool enabled);
    void setWorkdayStart(const domain::TimeOfDay& start);
    void setReview(bool enabled);
    void setWorkdayEnd(const domain::TimeOfDay& end);

    // None until the system has answered; without an integration it stays off and cannot change.
    std::optional<bool> launchAtStartup() const { return m_launchAtStartup; }
    bool canChangeLaunchAtStartup() const { return bool(m_services.isLaunchAtStartup) && m_launchAtStartup; }
    void refreshLaunchAtStartup();
    void toggleLaunchAtStartup(bool enabled);

    // None until read; the switch shows on meanwhile and cannot change.
    std::optional<bool> stickyPin() const { return m_stickyPin; }
    void loadStickyPin();
    void toggleStickyPin(bool enabled);

signals:
    void changed();

private:
    void changeSchedule(const domain::WorkSchedule::Changes& changes);

    Services m_services;
    std::optional<bool> m_launchAtStartup;
    std::optional<bool> m_stickyPin;
};

} // namespace tavrik::ui
