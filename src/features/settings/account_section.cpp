/*
 * Shows the user's profile as clickable rows and lets the e-mail address and phone number be
 * edited through a prompt. The rows keep no profile data: AccountController holds it, and
 * refresh() rewrites the texts from there after a change of the profile or of the language. An
 * accepted edit goes to the controller, whose changed() signal leads back to refresh(). The first
 * showing starts the load, and until it succeeds the two editable rows stay disabled.
 */
#include "features/settings/account_section.h"

#include "core/l10n/localization.h"
#include "core/theme/app_colors.h"
#include "core/theme/themed_look.h"
#include "features/settings/api_keys_dialog.h"
#include "features/settings/settings_rows.h"
#include "features/shared/prompt_text.h"
#include "features/shared/toast.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace tavrik::ui {

AccountSection::AccountSection(api::ApiClient& api, Localization& localization, QWidget* parent)
    : QWidget(parent)
    , m_api(api)
    , m_localization(localization)
    , m_controller(new AccountController(api, this))
    , m_name(new SettingsTile(this))
    , m_phone(new SettingsTile(this))
    , m_whatsapp(new QLabel(this))
    , m_apiKeys(new SettingsTile(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_name->setIcon(Icon::person);
    m_name->setTrailing(new TrailingIcon(Icon::edit, m_name));
    m_phone->setIcon(Icon::phone);
    m_phone->setTrailing(new TrailingIcon(Icon::edit, m_phone));
    m_whatsapp->setTextFormat(Qt::PlainText);
    m_whatsapp->setWordWrap(true);
    setThemedTextColor(m_whatsapp, &AppPalette::neutral500,
                       QStringLiteral("font-size: 12px; padding: 0 16px 8px 52px;"));
    m_apiKeys->setIcon(Icon::key);
    m_apiKeys->setTrailing(new TrailingIcon(Icon::chevron, m_apiKeys));
    layout->addWidget(m_name);
    layout->addWidget(m_phone);
    layout->addWidget(m_whatsapp);
    layout->addWidget(m_apiKeys);

    connect(m_name, &QAbstractButton::clicked, this, &AccountSection::editEmail);
    connect(m_phone, &QAbstractButton::clicked, this, &AccountSection::editPhone);
    connect(m_apiKeys, &QAbstractButton::clicked, this,
            [this] { showApiKeysDialog(this, m_api, m_localization); });
    connect(m_controller, &AccountController::changed, this, &AccountSection::refresh);
    // An answer can arrive after the user has moved to another page, so the toast appears only
    // while the section is visible. An error held in error() does not depend on this, as refresh()
    // writes it into the name row.
    connect(m_controller, &AccountController::failed, this, [this](const QString& message) {
        if (isVisible())
            Toast::show(this, message);
    });
    connect(&localization, &Localization::changed, this, &AccountSection::refresh);
    // No signal has been emitted yet, so without this call the rows would stay without texts until
    // the first answer.
    refresh();
}

void AccountSection::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Qt sends a show event at each new showing, for example on returning to this page. The flag
    // limits the automatic load to the first one.
    if (!m_requested) {
        m_requested = true;
        m_controller->load();
    }
}

void AccountSection::refresh()
{
    const AppLocalizations& l10n = m_localization.l10n();
    const AccountController& account = *m_controller;
    const bool loaded = account.isLoaded();
    m_name->setTitle(loaded ? account.username() : l10n.accountLoading());
    // An error takes the place of the e-mail address, in red, so the row needs no line of its own
    // for it.
    if (!account.error().isEmpty())
        m_name->setSubtitle(account.error(), errorRed);
    else
        m_name->setSubtitle(account.email().isEmpty() ? l10n.accountNoEmail() : account.email());
    // The profile holds the number without a plus sign, which is added here: 15550100 shows as
    // +15550100. An empty number gets the placeholder text instead of a lone plus.
    m_phone->setTitle(l10n.accountPhoneTitle());
    // The number reads left to right whatever the interface's direction.
    m_phone->setSubtitle(account.phoneNumber().isEmpty() ? l10n.accountNoPhone()
                                                         : QStringLiteral("\u200E+") + account.phoneNumber());
    m_name->setEnabled(loaded);
    m_phone->setEnabled(loaded);
    m_whatsapp->setVisible(!account.whatsappNumber().isEmpty());
    m_whatsapp->setText(l10n.accountWhatsApp(account.whatsappNumber()));
    m_apiKeys->setTitle(l10n.apiKeys());
    m_apiKeys->setSubtitle(l10n.apiKeysSubtitle());
}

void AccountSection::editEmail()
{
    if (!m_controller->isLoaded())
        return;
    const AppLocalizations& l10n = m_localization.l10n();
    // The answer comes later, when the section may already be gone, so the continuation goes
    // through a QPointer. An answer without a value changes nothing, while an empty text is a
    // value and is passed on.
    QPointer<AccountSection> self(this);
    promptText(this, l10n, l10n.accountEmailHint(), l10n.accountEmailTitle(), l10n.save(),
               m_controller->email())
        .then(this, [self](const std::optional<QString>& answer) {
            if (self && answer)
                self->m_controller->changeEmail(*answer);
        });
}

void AccountSection::editPhone()
{
    if (!m_controller->isLoaded())
        return;
    const AppLocalizations& l10n = m_localization.l10n();
    const QString number = m_controller->phoneNumber();
    QPointer<AccountSection> self(this);
    // The prompt starts with the plus sign in front, as the row shows it, or empty when there is
    // no number. The answer goes to changePhoneNumber() without the plus being taken off again.
    promptText(this, l10n, l10n.accountPhoneHint(), l10n.accountPhoneTitle(), l10n.save(),
               number.isEmpty() ? QString() : QStringLiteral("+") + number)
        .then(this, [self](const std::optional<QString>& answer) {
            if (self && answer)
                self->m_controller->changePhoneNumber(*answer);
        });
}

} // namespace tavrik::ui
