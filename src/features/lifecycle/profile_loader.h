#pragma once

#include "platform/json.h"

#include <QFuture>
#include <QObject>

#include <functional>
#include <optional>

namespace tavrik::ui {

// What fetching the signed-in user's profile reaches.
struct ProfileServices {
    std::function<QFuture<Json>()> me;
    std::function<QFuture<std::optional<QString>>(const QString& key)> getValue;
    std::function<QFuture<void>(const QString& key, const QString& value)> setValue;
    std::function<QFuture<void>(const Json& profile)> applyServerAppearance;
    QObject* context = nullptr;
};

// The profile's "id" as text, as it is stored under "my_user_id"; none without one.
std::optional<QString> profileIdText(const Json& profile);

// The server's profile, kept in "profile_json" (and its id in "my_user_id") with its appearance taken
// over; when any of that fails, the last stored profile, or an empty object. Never fails.
QFuture<Json> loadProfile(const ProfileServices& services);

} // namespace tavrik::ui
