/*
 * Keeps the list of API keys as the server last sent it and reports news through changed().
 * Creating and revoking do not edit the list: after a success they call load(), so the server's
 * answer stays the only source of m_keys. A new secret is held apart from the list and therefore
 * outlives these reloads until it is dismissed.
 */
#include "features/settings/api_keys_controller.h"

#include "features/settings/instant_text.h"
#include "l10n/gen/app_localizations.h"

namespace tavrik::ui {

ApiKeysController::ApiKeysController(api::ApiClient& api, QObject* parent)
    : QObject(parent)
    , m_api(api)
{
}

void ApiKeysController::load()
{
    // The continuation takes the future rather than its value, because result() then rethrows a
    // failed request here, where it can be caught. A failure leaves the earlier list and m_loaded
    // as they were.
    m_api.listApiKeys().then(this, [this](QFuture<std::vector<Json>> answer) {
        try {
            m_keys = answer.result();
            m_loaded = true;
        } catch (...) {
            m_error = api::ApiClient::describe(std::current_exception());
        }
        emit changed();
    });
}

void ApiKeysController::create(const QString& name)
{
    if (name.trimmed().isEmpty())
        return;
    m_api.createApiKey(name).then(this, [this](QFuture<Json> answer) {
        try {
            const QString secret = textField(answer.result(), "key");
            if (!secret.isEmpty())
                m_newSecret = secret;
        } catch (...) {
            m_error = api::ApiClient::describe(std::current_exception());
            emit changed();
            return;
        }
        // The secret is announced before the list is asked for again, so it can be shown without
        // waiting for the second request.
        emit changed();
        load();
    });
}

void ApiKeysController::revoke(const QString& keyId)
{
    m_api.deleteApiKey(keyId).then(this, [this](QFuture<void> done) {
        try {
            // The future is already finished here, so this does not block; it only rethrows a
            // failure.
            done.waitForFinished();
        } catch (...) {
            return;
        }
        load();
    });
}

void ApiKeysController::dismissNewSecret()
{
    if (!m_newSecret)
        return;
    m_newSecret.reset();
    emit changed();
}

QString ApiKeysController::subtitleOf(const Json& key, const AppLocalizations& l10n, const QLocale& locale)
{
    // A key "abcd1234efgh" is cut to "abcd1234". If the time is absent or cannot be read, the
    // usage part keeps the text for a key not used yet.
    const QString prefix = textField(key, "key").left(8);
    const QString lastUsed = textField(key, "last_used_at");
    QString usage = l10n.apiKeyNeverUsed();
    if (!lastUsed.isEmpty()) {
        if (const std::optional<QDateTime> at = localInstant(lastUsed))
            usage = l10n.apiKeyUsedAt(monthDayTime(*at, locale));
    }
    return prefix + QStringLiteral("…  ·  ") + usage;
}

QString ApiKeysController::exampleCall(const QUrl& apiBase)
{
    QString base = apiBase.toString();
    // The path below starts with its own slash, so trailing ones are removed: a base ending in
    // "/api//" becomes "/api", then "/api/external/tasks/".
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return QStringLiteral("curl -X POST %1/external/tasks/ \\\n"
                          "  -H \"X-API-Key: <key>\" -H \"Content-Type: application/json\" \\\n"
                          "  -d '{\"title\": \"Reply to the vendor\", \"source\": \"email\"}'")
        .arg(base);
}

} // namespace tavrik::ui
