/*
 * Takes a sign-in from the typed address, the six-digit code or the browser to a prepared local
 * store. send() leads to the code step and a poll timer; a confirmed link, verify() and google()
 * all meet in finish(), which compares the owner of the kept changes with the new account and then
 * prepares the store or waits for the user's answer. Failures from finish() onward pass through
 * signInFailed(), which forgets the stored sign-in before showing the message. m_busy is the
 * shared gate that turns away a second action, and changed() tells the screen to read the state
 * again.
 */
#include "features/auth/login_controller.h"

#include "platform/continue_on.h"

#include <QPointer>
#include <QTimeZone>

namespace tavrik::ui {

LoginController::LoginController(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_sessionLost(m_services.sessionLost)
{
    // Callers may leave the timers and the clock null; with the shared instances filled in, later
    // code uses both without a check.
    if (!m_services.timers)
        m_services.timers = &QtTimerFactory::instance();
    if (!m_services.clock)
        m_services.clock = &SystemClock::instance();
    // Asked at once, so the screen can mention unsent changes before any sign-in. A failure is
    // swallowed and leaves the count as it was.
    continueOn(
        this, m_services.keptChanges(),
        [this](const sync::KeptChanges& kept) {
            m_unsentChanges = kept.count;
            emit changed();
        },
        [](const std::exception_ptr&) {});
}

LoginController::~LoginController() = default;

bool LoginController::isPolling() const
{
    // The timer is null until startPolling() first creates one.
    return m_pollTimer && m_pollTimer->isActive();
}

void LoginController::setEmail(const QString& email)
{
    if (email == m_email)
        return;
    m_email = email;
    emit changed();
}

void LoginController::setCode(const QString& code)
{
    if (code == m_code)
        return;
    m_code = code;
    emit changed();
}

void LoginController::setBusy(bool busy)
{
    m_busy = busy;
    emit changed();
}

// Clears the outcome of the previous action together with the lost-session notice, so one
// changed() shows the fresh start.
void LoginController::startAction()
{
    m_busy = true;
    m_error.clear();
    m_expired = false;
    m_sessionLost = false;
    emit changed();
}

void LoginController::setError(const QString& error)
{
    m_error = error;
    // The screen prefers the expiry text over m_error, so a flag left set would hide this message.
    m_expired = false;
    emit changed();
}

QString LoginController::timezoneName() const
{
    return QString::fromUtf8(m_services.clock->now().timeZone().id());
}

int LoginController::offsetMinutes() const
{
    // Seconds become minutes: UTC+5:30 gives 19800 / 60 = 330, and zones west of UTC give negative
    // values.
    return m_services.clock->now().offsetFromUtc() / 60;
}

void LoginController::send()
{
    const QString email = m_email.trimmed();
    // Return in the e-mail field still arrives here while the buttons are disabled, so the busy
    // check is needed.
    if (email.isEmpty() || m_busy)
        return;
    startAction();
    QFuture<Json> started;
    try {
        started = m_services.api->startEmailLogin(email, timezoneName(), offsetMinutes());
    } catch (...) {
        // A throw here means there is no future whose onFailed could run, so the reset is
        // repeated. m_busy falls before setError(), whose signal makes the screen read it.
        m_busy = false;
        setError(m_services.api->describe(std::current_exception()));
        return;
    }
    started
        .then(this,
              [this, email](const Json& answer) {
                  // The address the server returns wins; without one, the address that was sent
                  // replaces whatever was typed meanwhile.
                  const auto given = answer.find("email");
                  m_email = given != answer.end() && given->is_string()
                                ? QString::fromStdString(given->get<std::string>())
                                : email;
                  // With no session string, startPolling() does nothing and the typed code is the
                  // way to finish.
                  const auto session = answer.find("session");
                  m_session = session != answer.end() && session->is_string()
                                  ? QString::fromStdString(session->get<std::string>())
                                  : QString();
                  m_code.clear();
                  m_step = Step::sent;
                  m_busy = false;
                  startPolling();
                  emit changed();
              })
        .onFailed(this, [this] {
            m_busy = false;
            setError(m_services.api->describe(std::current_exception()));
        });
}

void LoginController::startPolling()
{
    // Sending again replaces the timer, so the first question comes a full 3000 ms after the new
    // answer.
    stopPolling();
    if (m_session.isEmpty())
        return;
    m_pollTimer = m_services.timers->create();
    m_pollTimer->setRepeating(true);
    m_pollTimer->start(pollInterval, [this] { poll(); });
}

void LoginController::stopPolling()
{
    if (m_pollTimer)
        m_pollTimer->stop();
}

void LoginController::poll()
{
    // One question at a time: a slow answer is not overtaken by the next tick.
    if (m_busy || m_statusPending || m_session.isEmpty())
        return;
    m_statusPending = true;
    // Kept with the request, so the answer can be matched against the session current when it
    // arrives.
    const QString session = m_session;
    QFuture<QString> status;
    try {
        status = m_services.api->emailLoginStatus(session);
    } catch (...) {
        // A failed question stays silent; the next tick asks again.
        m_statusPending = false;
        return;
    }
    status
        .then(this,
              [this, session](const QString& answer) {
                  m_statusPending = false;
                  // An answer about a sign-in that "Send again" or "Use a different address" replaced.
                  if (session != m_session)
                      return;
                  // Any answer other than these two leaves the timer running.
                  if (answer == u"done") {
                      finish();
                  } else if (answer == u"expired") {
                      stopPolling();
                      m_session.clear();
                      m_error.clear();
                      m_expired = true;
                      emit changed();
                  }
              })
        .onFailed(this, [this] { m_statusPending = false; });
}

void LoginController::verify()
{
    const QString code = m_code.trimmed();
    // Counted after trimming: " 123456 " passes, while "12345" returns without an error.
    if (code.size() != 6 || m_busy)
        return;
    startAction();
    QFuture<void> verified;
    try {
        verified = m_services.api->verifyEmailCode(m_email.trimmed(), code);
    } catch (...) {
        m_busy = false;
        setError(m_services.api->describe(std::current_exception()));
        return;
    }
    verified.then(this, [this] { finish(); }).onFailed(this, [this] {
        m_busy = false;
        setError(m_services.api->describe(std::current_exception()));
    });
}

void LoginController::google()
{
    if (m_busy)
        return;
    startAction();
    // Reads the exception being handled, so it may run only inside a catch block or a failure
    // handler.
    const auto fail = [this] {
        m_busy = false;
        m_unopenedAddress.clear();
        setError(m_services.api->describe(std::current_exception()));
    };
    // The callback is handed out and may be called after this object is gone; the pointer is null
    // by then.
    const QPointer<LoginController> self(this);
    const UnopenedBrowser unopened = [self](const QUrl& address) {
        if (!self)
            return;
        self->m_unopenedAddress = address.toString(QUrl::FullyEncoded);
        emit self->changed();
    };
    QFuture<std::optional<QString>> browser;
    try {
        browser = m_services.googleSignIn(unopened);
    } catch (...) {
        fail();
        return;
    }
    browser
        .then(this,
              [this, fail](const std::optional<QString>& idToken) {
                  m_unopenedAddress.clear();
                  // No token and no exception ends the attempt without an error text.
                  if (!idToken) {
                      setBusy(false);
                      return;
                  }
                  // This inner future is not returned, so the outer onFailed would miss its
                  // failure; it needs its own handler.
                  m_services.api->loginWithGoogle(*idToken, timezoneName(), offsetMinutes())
                      .then(this, [this] { finish(); })
                      .onFailed(this, fail);
              })
        .onFailed(this, fail);
}

void LoginController::finish()
{
    stopPolling();
    // Polling gets here with m_busy unset. It stays set while the store is prepared or the
    // question is open, which keeps other actions out.
    m_busy = true;
    const auto failed = [this](const std::exception_ptr& error) { signInFailed(error); };
    // The store may hold changes of the account that was signed in before: only that account gets them.
    continueOn(
        this, m_services.accountId(),
        [this, failed](const QString& account) {
            continueOn(
                this, m_services.keptChanges(),
                [this, account](const sync::KeptChanges& kept) {
                    m_unsentChanges = kept.count;
                    // With 3 changes kept for A, signing in as B asks the user, while signing in
                    // as A prepares the store with keepChanges true. With none kept, nobody is
                    // asked.
                    if (kept.count > 0 && kept.owner != account) {
                        m_newAccount = account;
                        m_askingToDiscard = true;
                        emit changed();
                        return;
                    }
                    prepareStoreFor(account, kept.count > 0);
                },
                failed);
        },
        failed);
}

void LoginController::prepareStoreFor(const QString& accountId, bool keepChanges)
{
    continueOn(
        this, m_services.prepareStore(accountId, keepChanges),
        [this] {
            m_busy = false;
            m_unsentChanges = 0;
            m_services.signedIn();
        },
        [this](const std::exception_ptr& error) { signInFailed(error); });
}

// Half a sign-in is none: the stored token pair goes, so nothing syncs into a store no account claimed.
void LoginController::signInFailed(const std::exception_ptr& error)
{
    // Described now, because the text is shown only after forgetSignIn() has ended, whether that
    // succeeded or failed.
    const QString message = m_services.api->describe(error);
    const auto shown = [this, message] {
        m_busy = false;
        setError(message);
    };
    continueOn(this, m_services.forgetSignIn(), shown, [shown](const std::exception_ptr&) { shown(); });
}

void LoginController::discardAndSignIn()
{
    if (!m_askingToDiscard)
        return;
    // Cleared before the signal, or the screen's refresh would open the question a second time.
    m_askingToDiscard = false;
    emit changed();
    prepareStoreFor(m_newAccount, false);
}

void LoginController::keepChangesAndCancel()
{
    if (!m_askingToDiscard)
        return;
    m_askingToDiscard = false;
    m_newAccount.clear();
    const auto returned = [this] {
        // Released before back(), whose signal makes the screen read it.
        m_busy = false;
        back();
    };
    continueOn(this, m_services.forgetSignIn(), returned,
               [returned](const std::exception_ptr&) { returned(); });
}

void LoginController::back()
{
    stopPolling();
    m_step = Step::enter;
    // An empty session also makes a status answer still under way count as outdated. The typed
    // address is kept for correction.
    m_session.clear();
    m_error.clear();
    m_expired = false;
    emit changed();
}

} // namespace tavrik::ui
