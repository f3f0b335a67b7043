/*
 * Turns browser authorisation flows into the two results the application needs: an ID token for
 * sign-in and a refresh token for the calendar. Both go through one helper that creates a
 * LoopbackFlow, and a continuation then picks a single field from the token endpoint's answer. A
 * missing or empty field becomes nothing, while exceptions skip the continuations and reach the
 * caller's future.
 */
#include "data/auth/google_auth.h"

#include "data/auth/loopback_flow.h"
#include "platform/http/future_support.h"

namespace tavrik::auth {
namespace {

// A non-empty text under the key, else nothing.
std::optional<QString> textOf(const std::optional<Json>& answer, const char* key)
{
    if (!answer)
        return std::nullopt;
    const auto found = answer->find(key);
    if (found == answer->end() || !found->is_string() || found->get<std::string>().empty())
        return std::nullopt;
    return fromStd(found->get<std::string>());
}

} // namespace

// m_timers is initialised from m_options, not from the moved-from parameter, so m_options must
// stay declared first.
GoogleAuth::GoogleAuth(Options options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_timers(m_options.timers ? *m_options.timers : QtTimerFactory::instance())
{
}

GoogleAuth::~GoogleAuth() = default;

QFuture<std::optional<QString>> GoogleAuth::signIn()
{
    return loopback().then([](const std::optional<Json>& answer) { return textOf(answer, "id_token"); });
}

// Passing true requests offline access, without which no refresh token is to be expected. The rest
// of the answer is dropped.
QFuture<std::optional<Json>> GoogleAuth::authorizeCalendar()
{
    return loopbackFlow(QStringLiteral("openid email https://www.googleapis.com/auth/calendar.events"), true)
        .then([](const std::optional<Json>& answer) -> std::optional<Json> {
            const std::optional<QString> refreshToken = textOf(answer, "refresh_token");
            if (!refreshToken)
                return std::nullopt;
            return Json{{"refresh_token", *refreshToken}, {"client", "desktop"}};
        });
}

QFuture<std::optional<Json>> GoogleAuth::loopback()
{
    return loopbackFlow(QStringLiteral("openid email profile"));
}

QFuture<std::optional<Json>> GoogleAuth::loopbackFlow(const QString& scope, bool offline)
{
    auto* flow = new LoopbackFlow(m_options.settings, m_options.openBrowser, m_timers, this);
    try {
        return flow->start({.scope = scope, .offline = offline});
    } catch (...) {
        // A flow deletes itself only on delivering a result. When start() throws, it is deleted
        // here and the exception becomes a failed future, so callers see one kind of error.
        delete flow;
        return QtFuture::makeExceptionalFuture<std::optional<Json>>(std::current_exception());
    }
}

} // namespace tavrik::auth
