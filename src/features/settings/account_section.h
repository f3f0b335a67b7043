#pragma once

#include "features/settings/account_controller.h"

#include <QWidget>

class QLabel;

namespace tavrik::ui {

class Localization;
class SettingsTile;

// The account rows of the settings: name and e-mail address, phone number, the WhatsApp hint and the
// API keys. Loads the profile when first shown.
class AccountSection final : public QWidget {
    Q_OBJECT
public:
    AccountSection(api::ApiClient& api, Localization& localization, QWidget* parent = nullptr);

    AccountController& controller() const { return *m_controller; }
    SettingsTile* nameTile() const { return m_name; }
    SettingsTile* phoneTile() const { return m_phone; }
    SettingsTile* apiKeysTile() const { return m_apiKeys; }
    QLabel* whatsappLine() const { return m_whatsapp; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void editEmail();
    void editPhone();

    api::ApiClient& m_api;
    Localization& m_localization;
    AccountController* m_controller;
    SettingsTile* m_name;
    SettingsTile* m_phone;
    QLabel* m_whatsapp;
    SettingsTile* m_apiKeys;
    bool m_requested = false;
};

} // namespace tavrik::ui
