/*
 * Runs the work due at a start or a resume as a chain of futures: onStart awaits the rollover,
 * then the sync, and afterSync launches the rest without waiting for it. runStep catches what a
 * step throws and failureOf turns an ended future into an error text, so failures are logged
 * instead of breaking the chain. The application state and the window's focus questions share four
 * flags, which tell a resume from the first activation and let one sync serve both events.
 */
#include "features/lifecycle/app_lifecycle.h"

#include "platform/error_text.h"
#include "platform/when_ended.h"

#include <QDebug>
#include <QPromise>

#include <utility>

namespace tavrik::ui {
namespace {

void logFailure(const char* step, const QString& error)
{
    qDebug().noquote() << QString::fromLatin1(AppLifecycle::debugPrefix) + QString::fromLatin1(step) +
                              QStringLiteral(": ") + error;
}

// What went wrong with a future that has ended; nothing when it has a value.
template <class T>
std::optional<QString> failureOf(QFuture<T>& ended)
{
    try {
        // The future has ended, so this does not block; it is called because it rethrows a stored
        // exception. It comes before the cancellation check since a future that failed with an
        // exception also reports itself cancelled, and the real error text would be lost.
        ended.waitForFinished();
    } catch (...) {
        return errorText(std::current_exception());
    }
    if (ended.isCanceled())
        return QStringLiteral("cancelled");
    return std::nullopt;
}

} // namespace

TapTarget tapTargetOf(const QString& payload)
{
    using Kind = TapTarget::Kind;
    if (payload == u"review")
        return {Kind::push, QStringLiteral("/review")};
    // The number given to mid is the length of the prefix: "project:42" drops 8 characters and
    // gives "/project/42", as "list:7" drops 5 and gives "/list/7".
    if (payload.startsWith(u"project:"))
        return {Kind::push, QStringLiteral("/project/") + payload.mid(8)};
    if (payload.startsWith(u"list:"))
        return {Kind::push, QStringLiteral("/list/") + payload.mid(5)};
    if (payload == u"workday" || payload.startsWith(u"task:"))
        return {Kind::go, QStringLiteral("/")};
    if (payload == u"quickadd")
        return {};
    // Notes carry their id without a prefix, so this must stay the last case: every payload not
    // matched above ends here.
    return {Kind::push, QStringLiteral("/note/") + payload};
}

AppLifecycle::AppLifecycle(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{
}

void AppLifecycle::didChangeAppLifecycleState(Qt::ApplicationState state)
{
    if (state != Qt::ApplicationActive) {
        // Leaving counts only once the application has been active. Inactive then active at launch
        // leaves this false and no resume follows; active, inactive, active gives one. A further
        // inactive state in between keeps it true, because m_wasActive is never reset.
        m_wentAway = m_wasActive;
        m_syncCoversFocus = false;
        m_focusBeforeResume = false;
        return;
    }
    // The first activation is the start itself, which has run onStart already.
    const bool resumed = m_wasActive && m_wentAway;
    m_wasActive = true;
    m_wentAway = false;
    if (!resumed)
        return;
    // onStart sets m_syncCoversFocus, so the clearing below must come after it; otherwise a later
    // gain of focus would be told that this same sync covers it too.
    onStart();
    // That gain of focus was told already that this resume syncs.
    if (std::exchange(m_focusBeforeResume, false))
        m_syncCoversFocus = false;
}

bool AppLifecycle::syncCoversFocus()
{
    // The window may gain focus just before the application reports itself active again.
    if (m_wentAway) {
        m_focusBeforeResume = true;
        return true;
    }
    // Asking uses the answer up: after a start the first gain of focus gets true and the next one
    // false, until another start sets the flag.
    return std::exchange(m_syncCoversFocus, false);
}

QFuture<void> AppLifecycle::onStart()
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    // Set before the first step, so that focus gained while the rollover still runs already counts
    // as covered by the sync to come.
    m_syncCoversFocus = true;
    awaitStep("rollover", m_services.runRolloverIfDue, [this, promise] {
        awaitStep("sync", m_services.sync, [this, promise] {
            afterSync();
            promise->finish();
        });
    });
    return promise->future();
}

void AppLifecycle::runStep(const char* name, const std::function<void()>& step)
{
    try {
        step();
    } catch (...) {
        logFailure(name, errorText(std::current_exception()));
    }
}

void AppLifecycle::awaitStep(const char* name, const std::function<QFuture<void>()>& step,
                             std::function<void()> next)
{
    // A missing step hands over at once, on the caller's stack. With neither rollover nor sync
    // given, afterSync runs inside onStart and the returned future has already finished.
    if (!step) {
        next();
        return;
    }
    // An empty future is a cancelled one: a step that throws is logged once, not twice.
    QFuture<void> future = QtFuture::makeReadyFuture();
    // If step throws, future keeps its ready value, so next is still reached through whenEnded
    // below.
    runStep(name, [&] { future = step(); });
    whenEnded(this, future, [name, next = std::move(next)](QFuture<void> ended) {
        if (const auto error = failureOf(ended))
            logFailure(name, *error);
        next();
    });
}

void AppLifecycle::logFailureOf(const char* name, QFuture<void> future)
{
    whenEnded(this, future, [name](QFuture<void> ended) {
        if (const auto error = failureOf(ended))
            logFailure(name, *error);
    });
}

void AppLifecycle::afterSync()
{
    // Each service gets its own runStep, so that a throw in one does not skip those after it.
    runStep("periodic sync", [this] {
        if (m_services.startPeriodicSync)
            m_services.startPeriodicSync();
    });
    runStep("server state", [this] {
        if (m_services.reloadServerState)
            m_services.reloadServerState();
    });
    // Everything below works on the reminders, so a window without them is done here.
    if (!m_services.reminders)
        return;
    runStep("notification handlers", [this] {
        domain::Reminders& reminders = m_services.reminders();
        // The handlers hold copies of the two functions and not this, so they do not reach into
        // this object if the reminders outlive it.
        reminders.setOnNotificationTap([navigate = m_services.navigate](const QString& payload) {
            if (navigate)
                navigate(tapTargetOf(payload));
        });
        reminders.setOnQuickAdd([capture = m_services.quickCapture](const QString& text) {
            return capture ? capture(text) : QtFuture::makeReadyFuture();
        });
    });
    runStep("work day", [this] {
        const domain::WorkSchedule schedule = workSchedule();
        logFailureOf("work day", m_services.reminders().scheduleWorkday(schedule));
        m_services.reminders().setQuickCapture(schedule.quickCapture);
    });
    armTaskReminders();
    armNoteReminders();
}

domain::WorkSchedule AppLifecycle::workSchedule() const
{
    return m_services.workSchedule ? m_services.workSchedule() : domain::WorkSchedule{};
}

void AppLifecycle::armTaskReminders()
{
    if (!m_services.reminderTasks || !m_services.openTaskIdsAmong)
        return;
    const char* name = "task reminders";
    // This guard covers only starting the read. The callback may run after it has returned, so the
    // callback's own work needs the second runStep inside.
    runStep(name, [this, name] {
        whenEnded(this, m_services.reminderTasks(), [this, name](QFuture<std::vector<db::Task>> tasks) {
            if (const auto error = failureOf(tasks)) {
                logFailure(name, *error);
                // Without a value there is nothing to pass on, and calling result() on the failed
                // future would only raise the error again.
                return;
            }
            // Read again: the schedule may have changed while the tasks were read.
            runStep(name, [&] {
                logFailureOf(name, m_services.reminders().syncTaskReminders(
                                       tasks.result(), workSchedule().days, m_services.openTaskIdsAmong));
            });
        });
    });
}

// The notification service keeps nothing across a restart, so the notes' reminders are armed again
// like the tasks'.
void AppLifecycle::armNoteReminders()
{
    if (!m_services.notesWithReminders)
        return;
    const char* name = "note reminders";
    runStep(name, [this, name] {
        whenEnded(this, m_services.notesWithReminders(), [this, name](QFuture<std::vector<db::Note>> notes) {
            if (const auto error = failureOf(notes)) {
                logFailure(name, *error);
                return;
            }
            runStep(name,
                    [&] { logFailureOf(name, m_services.reminders().syncNoteReminders(notes.result())); });
        });
    });
}

} // namespace tavrik::ui
