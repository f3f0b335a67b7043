/*
 * Decides what a start of the application shows and runs those steps in sequence: the appearance
 * picker, then either the introduction with its sample tasks or the notes of a new build. One
 * shared run object carries the state, and a step begins in the continuation of the one before it.
 * The stored "onboarded" value picks the branch, and "seen_build" tells whether the build is new.
 * The first-run branch writes both values before it shows its window, the other branch the build
 * number. A failed appearance step is passed over, while a failed read or write of these two
 * values ends the returned future with the exception.
 */
#include "features/onboarding/onboarding.h"

#include "platform/continue_on.h"

#include <QPromise>

#include <memory>

namespace tavrik::ui {

namespace {

// One run of the decision; it keeps itself alive through the continuations that hold it.
class OnboardingRun final : public std::enable_shared_from_this<OnboardingRun> {
public:
    explicit OnboardingRun(OnboardingServices services)
        : m_services(std::move(services))
    {
        // Started before the first step can run, so finish() and fail() have a running promise to
        // complete.
        m_promise.start();
    }

    QFuture<void> future() { return m_promise.future(); }

    void start()
    {
        // shared_from_this() needs a shared_ptr that already owns the object, so the work begins
        // here and not in the constructor.
        auto self = shared_from_this();
        const auto next = [self] { self->afterAppearance(); };
        try {
            continueOn(
                m_services.context, m_services.profile(),
                [self, next](const Json& profile) {
                    const auto palette = profile.is_object() ? profile.find("palette") : profile.end();
                    // An empty palette string is what marks an account that has not chosen. A
                    // missing palette, one that is not a string, or a profile that is not an
                    // object skips the picker.
                    const bool neverChosen = profile.is_object() && palette != profile.end() &&
                                             palette->is_string() && palette->get<std::string>().empty();
                    if (!neverChosen || !self->m_services.mounted())
                        return next();
                    continueOn(
                        self->m_services.context, self->m_services.showAppearancePicker(),
                        [self, next] { self->rememberAppearance(next); },
                        [next](const std::exception_ptr&) { next(); });
                },
                // A failed appearance step never holds the rest back.
                [next](const std::exception_ptr&) { next(); });
        } catch (...) {
            // Takes an exception thrown directly by a service call, before there is a future to
            // carry it.
            next();
        }
    }

private:
    // The stored copy of the profile takes the confirmed look, so a start that cannot reach the server
    // does not ask again for what was just chosen.
    void rememberAppearance(const std::function<void()>& next)
    {
        // This service may be left unset; the run then goes on without storing a look.
        if (!m_services.chosenAppearance)
            return next();
        auto self = shared_from_this();
        const auto skip = [next](const std::exception_ptr&) { next(); };
        continueOn(
            m_services.context, m_services.getValue(QStringLiteral("profile_json")),
            [self, next, skip](const std::optional<QString>& stored) {
                // With exceptions off, broken text parses to a discarded value, which is not an
                // object. A missing copy and a damaged one therefore both end as an empty object.
                Json profile = stored ? Json::parse(stored->toStdString(), nullptr, false) : Json::object();
                if (!profile.is_object())
                    profile = Json::object();
                // Replaces the keys that the chosen look brings and leaves the other stored keys
                // as they were.
                profile.update(self->m_services.chosenAppearance());
                continueOn(self->m_services.context,
                           self->m_services.setValue(QStringLiteral("profile_json"),
                                                     QString::fromStdString(profile.dump())),
                           next, skip);
            },
            skip);
    }

    void finish() { m_promise.finish(); }
    void fail(const std::exception_ptr& error)
    {
        // The exception alone does not finish the promise; without finish() the future would not
        // count as finished.
        m_promise.setException(error);
        m_promise.finish();
    }
    auto failed()
    {
        return [self = shared_from_this()](const std::exception_ptr& error) { self->fail(error); };
    }

    void afterAppearance()
    {
        // Leaving here writes neither "seen_build" nor "onboarded", so the next start takes the
        // same decision again.
        if (!m_services.mounted())
            return finish();
        auto self = shared_from_this();
        continueOn(
            m_services.context, m_services.getValue(QStringLiteral("seen_build")),
            [self](const std::optional<QString>& seen) {
                bool isNumber = false;
                // toInt() gives 0 on failure, so the flag is what tells a stored "0" from
                // unreadable text: "41" becomes 41, while "abc" or a missing value leaves no
                // build.
                const int value = seen ? seen->trimmed().toInt(&isNumber) : 0;
                self->m_seenBuild = isNumber ? std::optional<int>(value) : std::nullopt;
                continueOn(
                    self->m_services.context, self->m_services.getValue(QStringLiteral("onboarded")),
                    [self](const std::optional<QString>& onboarded) {
                        // The mere presence of the value counts, not its text.
                        if (!onboarded)
                            return self->waitForSync(0);
                        self->releaseNotes();
                    },
                    self->failed());
            },
            failed());
    }

    void waitForSync(int round)
    {
        // Rounds 0 to 39 ask whether a sync is running. Round 40 goes on without asking, after 40
        // waits of 250 ms, or about 10 seconds.
        if (round >= syncCheckRounds || !m_services.syncing())
            return firstRun();
        auto self = shared_from_this();
        if (!m_timer)
            m_timer = m_services.timers->create();
        // The next look runs outside the timer's own callback, which it restarts.
        m_timer->start(syncCheckInterval, [self, round] {
            QMetaObject::invokeMethod(
                self->m_services.context, [self, round] { self->waitForSync(round + 1); },
                Qt::QueuedConnection);
        });
    }

    void firstRun()
    {
        // The timer's callback holds the run and the run owns the timer, so dropping the timer
        // breaks that circle. This is reached from a queued call or before a timer exists, not
        // from inside the callback.
        m_timer.reset();
        auto self = shared_from_this();
        const QString build = QString::number(m_services.buildNumber);
        // "onboarded" is stored first, so closing the application during the introduction does not
        // bring it back. Storing the build as well keeps the next start of this same build from
        // fetching its notes.
        continueOn(
            m_services.context, m_services.setValue(QStringLiteral("onboarded"), QStringLiteral("1")),
            [self, build] {
                continueOn(
                    self->m_services.context, self->m_services.setValue(QStringLiteral("seen_build"), build),
                    [self] {
                        continueOn(
                            self->m_services.context, self->m_services.storeIsEmpty(),
                            [self](bool empty) { self->introduce(empty); }, self->failed());
                    },
                    self->failed());
            },
            failed());
    }

    void introduce(bool storeIsEmpty)
    {
        // The store is looked at after the wait for a sync, so an account whose data has arrived
        // by then gets no introduction.
        if (!storeIsEmpty || !m_services.mounted())
            return finish();
        auto self = shared_from_this();
        continueOn(
            m_services.context, m_services.showIntro(),
            [self](bool addSamples) {
                if (!addSamples || !self->m_services.mounted())
                    return self->finish();
                continueOn(
                    self->m_services.context, self->m_services.createSampleTasks(),
                    [self] { self->finish(); }, self->failed());
            },
            failed());
    }

    void releaseNotes()
    {
        const int build = m_services.buildNumber;
        // With build 42, a stored 42 or 43 ends the run here, while a stored 41 goes on to the
        // notes.
        if (m_seenBuild && *m_seenBuild >= build)
            return finish();
        auto self = shared_from_this();
        const bool known = m_seenBuild.has_value();
        // The build counts as handled before its notes are fetched, whether or not that works.
        continueOn(
            m_services.context, m_services.setValue(QStringLiteral("seen_build"), QString::number(build)),
            [self, known] {
                // Without a readable earlier build there is nothing to compare with: the number is
                // stored and no notes are fetched.
                if (!known)
                    return self->finish();
                continueOn(
                    self->m_services.context, self->m_services.fetchReleaseNotes(),
                    [self](const std::optional<QString>& notes) {
                        if (!notes || notes->isEmpty() || !self->m_services.mounted())
                            return self->finish();
                        continueOn(
                            self->m_services.context,
                            self->m_services.showReleaseNotes(self->m_services.versionName, *notes),
                            [self] { self->finish(); }, self->failed());
                    },
                    [self](const std::exception_ptr&) { self->finish(); });
            },
            failed());
    }

    OnboardingServices m_services;
    QPromise<void> m_promise;
    // Empty both when no build was stored and when the stored text is not a number.
    std::optional<int> m_seenBuild;
    // Created on the first wait and restarted for the later rounds.
    std::unique_ptr<Timer> m_timer;
};

} // namespace

QFuture<void> maybeShowOnboarding(const OnboardingServices& services)
{
    // This pointer keeps the run alive until start() has handed references to its continuations.
    auto run = std::make_shared<OnboardingRun>(services);
    QFuture<void> future = run->future();
    run->start();
    return future;
}

} // namespace tavrik::ui
