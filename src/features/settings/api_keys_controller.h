#pragma once

#include "data/api/api_client.h"

#include <QLocale>
#include <QObject>

#include <optional>
#include <vector>

namespace tavrik {
class AppLocalizations;
}

namespace tavrik::ui {

// The user's API keys on the server: listed, created and revoked. A new key's secret is kept only in
// memory, for the one showing right after it was made, and is never written anywhere.
class ApiKeysController final : public QObject {
    Q_OBJECT
public:
    explicit ApiKeysController(api::ApiClient& api, QObject* parent = nullptr);

    void load();
    bool isLoaded() const { return m_loaded; }
    const std::vector<Json>& keys() const { return m_keys; }
    const QString& error() const { return m_error; }

    // Creates a key with that name; an empty name sends nothing.
    void create(const QString& name);
    void revoke(const QString& keyId);

    // The secret of the key made last, until dismissed.
    const std::optional<QString>& newSecret() const { return m_newSecret; }
    void dismissNewSecret();

    // The first 8 characters of the key, "…  ·  " and when it was last used.
    static QString subtitleOf(const Json& key, const AppLocalizations& l10n, const QLocale& locale);
    // The example call of the task endpoint under the API's base address.
    static QString exampleCall(const QUrl& apiBase);

signals:
    void changed();

private:
    api::ApiClient& m_api;
    std::vector<Json> m_keys;
    bool m_loaded = false;
    QString m_error;
    std::optional<QString> m_newSecret;
};

} // namespace tavrik::ui
