#pragma once

#include "data/api/api_client.h"

#include <QObject>

namespace tavrik::ui {

// The account part of the settings: the user's name, e-mail address and phone number as the server
// holds them, and changes of the address and the number. Nothing of it is stored locally.
class AccountController final : public QObject {
    Q_OBJECT
public:
    explicit AccountController(api::ApiClient& api, QObject* parent = nullptr);

    void load();
    bool isLoaded() const { return m_loaded; }
    // Why the last load failed; empty when it did not.
    const QString& error() const { return m_error; }

    // Profile texts; absent or null values are empty.
    QString username() const { return text("username"); }
    QString email() const { return text("email"); }
    QString phoneNumber() const { return text("phone_number"); }
    QString whatsappNumber() const { return text("whatsapp_number"); }

    // Sends the change, then loads the profile again. A failure is reported through failed().
    void changeEmail(const QString& email);
    void changePhoneNumber(const QString& phoneNumber);

signals:
    void changed();
    void failed(const QString& message);

private:
    QString text(const char* key) const;
    void update(const Json& partial);

    api::ApiClient& m_api;
    Json m_profile = Json::object();
    bool m_loaded = false;
    QString m_error;
};

} // namespace tavrik::ui
