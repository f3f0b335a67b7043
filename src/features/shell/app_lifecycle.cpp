/*
 * Carries the main window through a start, and through the same steps again at a resume: the
 * rollover, then the sync, then afterSync. onStart links the first two as futures and returns a
 * future of its own, which finishes after afterSync has run. The steps reach the rest of the
 * program through the functions in m_services. Arming the reminders comes last and reads its rows
 * asynchronously, so those reads can still be running when the start counts as done.
 */
#include "features/shell/app_lifecycle.h"

#include <QDebug>
#include <QPromise>

namespace tavrik::ui {

// The fixed words and prefixes are tested before the fallback. "project:42" becomes a push of
// "/project/42", since mid(8) drops the eight characters of the prefix.
TapTarget tapTargetOf(const QString& payload)
{
    using Kind = TapTarget::Kind;
    if (payload == u"review")
        return {Kind::push, QStringLiteral("/review")};
    if (payload.startsWith(u"project:"))
        return {Kind::push, QStringLiteral("/project/") + payload.mid(8)};
    if (payload.startsWith(u"list:"))
        return {Kind::push, QStringLiteral("/list/") + payload.mid(5)};
    // A task's id is dropped: "task:7" goes to the home page just as "workday" does.
    if (payload == u"workday" || payload.startsWith(u"task:"))
        return {Kind::go, QStringLiteral("/")};
    // The default target has kind none and no location. Without this case the word would be taken
    // for a note's id below.
    if (payload == u"quickadd")
        return {};
    return {Kind::push, QStringLiteral("/note/") + payload};
}

AppLifecycle::AppLifecycle(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{
}

void AppLifecycle::didChangeAppLifecycleState(Qt::ApplicationState state)
{
    // Leaving counts only after a first activation. Active, inactive, active runs onStart once, at
    // the last step; a second active in a row finds m_wentAway false and does nothing.
    if (state != Qt::ApplicationActive) {
        m_wentAway = m_wasActive;
        return;
    }
    // The first activation is the start itself, which has run onStart already.
    const bool resumed = m_wasActive && m_wentAway;
    m_wasActive = true;
    m_wentAway = false;
    if (resumed)
        onStart();
}

QFuture<void> AppLifecycle::onStart()
{
    // QPromise can't be copied, and both the success and the failure continuation need it, so they
    // share it.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> done = promise->future();

    auto afterRollover = [this, promise] {
        QFuture<void> synced = m_services.sync ? m_services.sync() : QFuture<void>();
        auto next = [this, promise] {
            afterSync();
            promise->finish();
        };
        if (synced.isValid() && !synced.isFinished())
            synced.then(this, next);
        else
            next();
    };

    QFuture<void> rollover;
    // A rollover that throws before it returns a future is reported through the returned future,
    // like one that fails later.
    try {
        if (m_services.runRolloverIfDue)
            rollover = m_services.runRolloverIfDue();
    } catch (...) {
        promise->setException(std::current_exception());
        promise->finish();
        return done;
    }
    if (!rollover.isValid()) {
        afterRollover();
        return done;
    }
    rollover.then(this, afterRollover).onFailed(this, [promise](const std::exception& error) {
        // A failed rollover ends this start before the sync; the next start tries again.
        qDebug().noquote() << "rollover:" << error.what();
        promise->setException(std::make_exception_ptr(std::runtime_error(error.what())));
        promise->finish();
    });
    return done;
}

// The arming methods call reminders unchecked, so they must stay behind the early return here.
void AppLifecycle::afterSync()
{
    if (m_services.startPeriodicSync)
        m_services.startPeriodicSync();
    if (m_services.reloadServerState)
        m_services.reloadServerState();
    if (!m_services.reminders)
        return;
    domain::Reminders& reminders = m_services.reminders();
    const domain::WorkSchedule schedule =
        m_services.workSchedule ? m_services.workSchedule() : domain::WorkSchedule{};
    reminders.setOnNotificationTap([navigate = m_services.navigate](const QString& payload) {
        if (navigate)
            navigate(tapTargetOf(payload));
    });
    reminders.setOnQuickAdd([capture = m_services.quickCapture](const QString& text) {
        return capture ? capture(text) : QFuture<void>();
    });
    reminders.scheduleWorkday(schedule);
    reminders.setQuickCapture(schedule.quickCapture);
    armTaskReminders();
    armNoteReminders();
}

void AppLifecycle::armTaskReminders()
{
    if (!m_services.allTasks)
        return;
    m_services.allTasks()
        .then(this,
              [this](const std::vector<db::Task>& tasks) {
                  // The schedule is read when the tasks arrive, so work days changed during the
                  // read are respected.
                  const domain::WorkSchedule current =
                      m_services.workSchedule ? m_services.workSchedule() : domain::WorkSchedule{};
                  m_services.reminders().syncTaskReminders(tasks, current.days);
              })
        .onFailed(this, [](const std::exception& error) {
            qDebug().noquote() << "reminder schedule failed:" << error.what();
        });
}

// The notification service keeps nothing across a restart, so the notes' reminders are armed again
// like the tasks'.
void AppLifecycle::armNoteReminders()
{
    if (!m_services.notesWithReminders)
        return;
    m_services.notesWithReminders()
        .then(this,
              [this](const std::vector<db::Note>& notes) { m_services.reminders().syncNoteReminders(notes); })
        .onFailed(this, [](const std::exception& error) {
            qDebug().noquote() << "reminder schedule failed:" << error.what();
        });
}

} // namespace tavrik::ui
