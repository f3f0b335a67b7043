#pragma once

#include "platform/json.h"
#include "platform/timers.h"

#include <QFuture>
#include <QObject>

#include <chrono>
#include <functional>
#include <optional>

namespace tavrik::ui {

// A first sync may still bring the account's data in: onboarding looks every 250 ms, 40 times at most.
constexpr std::chrono::milliseconds syncCheckInterval{250};
constexpr int syncCheckRounds = 40;

// What the first-run decision reaches.
struct OnboardingServices {
    // The server profile, or its stored fallback.
    std::function<QFuture<Json>()> profile;
    std::function<QFuture<void>()> showAppearancePicker;
    // The look in force once the picker has closed, as the profile's "theme_mode" and "palette".
    std::function<Json()> chosenAppearance;
    // Whether the main screen frame is still shown.
    std::function<bool()> mounted;
    int buildNumber = 0;
    std::function<QFuture<std::optional<QString>>(const QString& key)> getValue;
    std::function<QFuture<void>(const QString& key, const QString& value)> setValue;
    std::function<bool()> syncing;
    TimerFactory* timers = nullptr;
    // Every row of tasks, notes and archive entries, deleted ones included, is absent.
    std::function<QFuture<bool>()> storeIsEmpty;
    // The introduction's answer: true for "Add sample tasks".
    std::function<QFuture<bool>()> showIntro;
    std::function<QFuture<void>()> createSampleTasks;
    // The notes of this build from the server; none on any failure.
    std::function<QFuture<std::optional<QString>>()> fetchReleaseNotes;
    QString versionName;
    std::function<QFuture<void>(const QString& version, const QString& notes)> showReleaseNotes;
    QObject* context = nullptr;
};

// The appearance picker while the account has never chosen one, the introduction on the first run
// over an empty store, and the release notes of a new build. Completes when all it showed has closed.
QFuture<void> maybeShowOnboarding(const OnboardingServices& services);

} // namespace tavrik::ui
