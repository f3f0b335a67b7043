/*
 * Fetches the profile and settles one promise with either the fetched object or the stored copy.
 * The good path goes in order: fetch, store the text, store the id if there is one, apply the
 * appearance, finish. A future that fails along the way leads to the shared fallBack, which reads
 * the stored text and settles for an empty object when that fails too.
 */
#include "features/lifecycle/profile_loader.h"

#include "platform/continue_on.h"

#include <QPromise>

#include <memory>

namespace tavrik::ui {

namespace {

using Promise = std::shared_ptr<QPromise<Json>>;

void finish(const Promise& promise, const Json& value)
{
    promise->addResult(value);
    promise->finish();
}

void useStoredProfile(const ProfileServices& services, const Promise& promise)
{
    continueOn(
        services.context, services.getValue(QStringLiteral("profile_json")),
        [promise](const std::optional<QString>& stored) {
            Json profile = Json::object();
            if (stored) {
                // With exceptions turned off, unreadable text parses to a discarded value. That is
                // not an object, so the empty profile above stays, as it does for valid JSON of
                // another kind.
                Json decoded = Json::parse(stored->toStdString(), nullptr, false);
                if (decoded.is_object())
                    profile = std::move(decoded);
            }
            finish(promise, profile);
        },
        [promise](const std::exception_ptr&) { finish(promise, Json::object()); });
}

} // namespace

std::optional<QString> profileIdText(const Json& profile)
{
    const auto id = profile.find("id");
    if (id == profile.end() || id->is_null())
        return std::nullopt;
    // A string is taken as it is, because dump would put quotes around it; a number such as 42
    // goes through dump and becomes "42".
    if (id->is_string())
        return QString::fromStdString(id->get<std::string>());
    return QString::fromStdString(id->dump());
}

QFuture<Json> loadProfile(const ProfileServices& services)
{
    auto promise = std::make_shared<QPromise<Json>>();
    promise->start();
    const auto fallBack = [services, promise](const std::exception_ptr&) {
        useStoredProfile(services, promise);
    };
    continueOn(
        services.context, services.me(),
        [services, promise, fallBack](const Json& profile) {
            if (!profile.is_object())
                return useStoredProfile(services, promise);
            // The text is stored before the later steps, so if one of them fails the fallback
            // reads back the profile just fetched, not an older one.
            continueOn(
                services.context,
                services.setValue(QStringLiteral("profile_json"), QString::fromStdString(profile.dump())),
                [services, promise, fallBack, profile] {
                    const auto applyAppearance = [services, promise, fallBack, profile] {
                        continueOn(
                            services.context, services.applyServerAppearance(profile),
                            [promise, profile] { finish(promise, profile); }, fallBack);
                    };
                    const std::optional<QString> id = profileIdText(profile);
                    // Without an id the write is skipped, and whatever "my_user_id" held before
                    // stays there.
                    if (!id)
                        return applyAppearance();
                    continueOn(services.context, services.setValue(QStringLiteral("my_user_id"), *id),
                               applyAppearance, fallBack);
                },
                fallBack);
        },
        fallBack);
    return promise->future();
}

} // namespace tavrik::ui
