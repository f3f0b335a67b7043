#pragma once

#include "data/db/app_database.h"
#include "data/domain/reminders.h"
#include "data/domain/settings.h"
#include "platform/json.h"

#include <QFuture>

#include <functional>
#include <optional>
#include <vector>

namespace tavrik::domain {

// What a settings change tells the application's windows. Either may be empty: the tray exists only in
// the main window, and neither exists before the desktop integration is up.
struct WindowMessages {
    std::function<void()> broadcastRefresh;
    std::function<void()> refreshTray;
};

// Copies some settings into the server profile (the profile update call of the server client).
using ProfileSync = std::function<QFuture<void>(const Json& changes)>;

// The window's services that the setters use. settings, database, reminders, setActiveSpace, reminderTasks
// and openTaskIdsAmong are required; updateProfile may be empty (no server client), so may the window
// messages.
struct SettingsRef {
    Settings* settings = nullptr;
    db::AppDatabase* database = nullptr;
    Reminders* reminders = nullptr;
    // The repository's cached active space and its "active_space" entry.
    std::function<QFuture<void>(const QString& space)> setActiveSpace;
    // The tasks that can arm a reminder, and which of some tasks are open, as the repository reads them.
    std::function<QFuture<std::vector<db::Task>>()> reminderTasks;
    Reminders::OpenTaskIdsAmong openTaskIdsAmong;
    ProfileSync updateProfile;
    WindowMessages windows;
};

// Fills every holder from the key-value store; unknown or malformed entries give the defaults.
QFuture<void> loadSettings(Settings& settings, db::AppDatabase& database);

bool celebrationsEnabled(sql::Connection& db);
QFuture<bool> celebrationsEnabled(db::AppDatabase& database);

// Each setter changes the holder first, then the store, then what the change needs. Store and reminder
// errors reach the caller; a failed copy to the server profile is ignored.
QFuture<void> setAppearance(const SettingsRef& ref, std::optional<ThemeMode> mode,
                            const std::optional<QString>& palette);
// Takes the appearance from a freshly loaded server profile; sends nothing back.
QFuture<void> applyServerAppearance(const SettingsRef& ref, const Json& profile);
// The language code, or the empty text to follow the system.
QFuture<void> setLocale(const SettingsRef& ref, const QString& language);
QFuture<void> setActiveSpace(const SettingsRef& ref, const QString& space);
QFuture<void> setWorkSchedule(const SettingsRef& ref, const WorkSchedule& schedule);
QFuture<void> setSpeechEngine(const SettingsRef& ref, SpeechEngine engine);
QFuture<void> setHomeLayout(const SettingsRef& ref, HomeLayout layout);
QFuture<void> setCelebrations(const SettingsRef& ref, bool enabled);
QFuture<void> setTtsVoice(const SettingsRef& ref, SpeechEngine engine, const std::optional<TtsVoice>& voice);

} // namespace tavrik::domain
