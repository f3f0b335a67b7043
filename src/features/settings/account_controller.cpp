/*
 * Keeps the account's profile as JSON and sends changes to the server. After a successful change,
 * load fetches the profile again, so the values shown come from the server's answer.
 */
#include "features/settings/account_controller.h"

namespace tavrik::ui {

AccountController::AccountController(api::ApiClient& api, QObject* parent)
    : QObject(parent)
    , m_api(api)
{
}

QString AccountController::text(const char* key) const
{
    // A missing key and a value that is not a string, such as null, both give an empty text.
    const auto found = m_profile.find(key);
    if (found == m_profile.end() || !found->is_string())
        return {};
    return found->get<QString>();
}

void AccountController::load()
{
    m_api.me().then(this, [this](QFuture<Json> answer) {
        try {
            const Json profile = answer.result();
            m_profile = profile.is_object() ? profile : Json::object();
            m_loaded = true;
            m_error.clear();
        } catch (...) {
            // A profile loaded before stays in place when a later load fails.
            m_error = api::ApiClient::describe(std::current_exception());
        }
        emit changed();
    });
}

void AccountController::changeEmail(const QString& email)
{
    Json partial = Json::object();
    partial["email"] = email;
    update(partial);
}

void AccountController::changePhoneNumber(const QString& phoneNumber)
{
    Json partial = Json::object();
    partial["phone_number"] = phoneNumber.trimmed();
    update(partial);
}

void AccountController::update(const Json& partial)
{
    // Changes are dropped until a profile has been loaded once.
    if (!m_loaded)
        return;
    m_api.updateMe(partial).then(this, [this](QFuture<void> done) {
        try {
            // The future is finished by now; the call is here to throw the request's stored error.
            done.waitForFinished();
        } catch (...) {
            emit failed(api::ApiClient::describe(std::current_exception()));
            return;
        }
        load();
    });
}

} // namespace tavrik::ui
