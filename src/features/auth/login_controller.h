#pragma once

#include "data/sync/kept_changes.h"
#include "features/auth/login_api.h"
#include "platform/clock.h"
#include "platform/timers.h"

#include <QObject>

#include <memory>

namespace tavrik::ui {

// What the sign-in screen reaches of the window.
struct LoginServices {
    LoginApi* api = nullptr;
    GoogleSignIn googleSignIn;
    // The id of the account whose token pair the sign-in stored, as the server gives it.
    std::function<QFuture<QString>()> accountId;
    // What the store kept of an account whose sign-in ended.
    std::function<QFuture<sync::KeptChanges>()> keptChanges;
    // Empties the local store for the account, keeping the kept changes when they are its own; the
    // sign-in counts once it has completed.
    std::function<QFuture<void>(const QString& accountId, bool keepChanges)> prepareStore;
    // Forgets the token pair of a sign-in that did not complete.
    std::function<QFuture<void>()> forgetSignIn;
    std::function<void()> signedIn;
    // The sync signed the user out because the server refused the sign-in; the screen says so.
    bool sessionLost = false;
    TimerFactory* timers = nullptr;
    const Clock* clock = nullptr;
};

// What the sign-in screen does: e-mail link with polling, six-digit code, or Google in the browser.
// The screen shows its state and forwards input; this class holds the steps.
class LoginController final : public QObject {
    Q_OBJECT
public:
    enum class Step { enter, sent };
    static constexpr std::chrono::milliseconds pollInterval{3000};

    using Services = LoginServices;

    explicit LoginController(Services services, QObject* parent = nullptr);
    ~LoginController() override;

    Step step() const { return m_step; }
    const QString& email() const { return m_email; }
    const QString& code() const { return m_code; }
    const QString& session() const { return m_session; }
    bool isBusy() const { return m_busy; }
    bool isPolling() const;
    // The failure of the last action in the words of the server client; empty when there is none.
    const QString& error() const { return m_error; }
    // The e-mail sign-in ran out of time; the screen tells the user to ask for a new e-mail.
    bool isExpired() const { return m_expired; }
    // Shown until the user starts signing in again.
    bool isSessionLost() const { return m_sessionLost; }
    // How many changes the store kept unsent; signing in to their account sends them.
    int unsentChanges() const { return m_unsentChanges; }
    // The account just signed in to is not the one the unsent changes belong to: the screen asks whether
    // to discard them, then calls one of the two answers.
    bool isAskingToDiscard() const { return m_askingToDiscard; }
    void discardAndSignIn();
    // Keeps the changes, forgets the new sign-in and returns to the e-mail step.
    void keepChangesAndCancel();
    // The Google sign-in address while the desktop could not open a browser: the user opens it by hand.
    const QString& unopenedAddress() const { return m_unopenedAddress; }
    // Which explanation the screen shows; in the "sent" step it names this address.
    QString trimmedEmail() const { return m_email.trimmed(); }

    void setEmail(const QString& email);
    void setCode(const QString& code);

    void send();
    void verify();
    void google();
    void back();

signals:
    void changed();

private:
    void setBusy(bool busy);
    void startAction();
    void setError(const QString& error);
    void startPolling();
    void stopPolling();
    void poll();
    void finish();
    void prepareStoreFor(const QString& accountId, bool keepChanges);
    void signInFailed(const std::exception_ptr& error);
    QString timezoneName() const;
    int offsetMinutes() const;

    Services m_services;
    QString m_email;
    QString m_code;
    Step m_step = Step::enter;
    QString m_session;
    std::unique_ptr<Timer> m_pollTimer;
    bool m_statusPending = false;
    bool m_busy = false;
    QString m_error;
    bool m_expired = false;
    bool m_sessionLost = false;
    int m_unsentChanges = 0;
    bool m_askingToDiscard = false;
    // The account signed in to while the question about the unsent changes is open.
    QString m_newAccount;
    QString m_unopenedAddress;
};

} // namespace tavrik::ui
