/*
 * Turns tasks, notes and the work schedule into notifications and keeps the service's pending ones
 * in step with them. Operations that reach the service for a caller first go through init(), which
 * runs one initialisation for all who wait at the time. The sync paths then list what is pending,
 * build the wanted set and let applyDifference cancel or hand over what differs, with m_armed
 * supplying the due instants that the service does not report. Answers come back through
 * onResponse, which snoozes, quick-adds or reports a tap.
 */
#include "data/domain/reminders.h"

#include "data/domain/reminder_ids.h"
#include "data/domain/weekly_occurrence.h"
#include "l10n/language.h"
#include "platform/when_ended.h"

#include "build_settings.h"

#include <QDebug>
#include <QPointer>
#include <QPromise>

#include <memory>

namespace tavrik::domain {
namespace {

// Tells a task's payload from the others: "task:42" is about task "42", whereas a note's payload
// is its bare key.
const QString taskPayloadPrefix = QStringLiteral("task:");

// Seconds to put the notification off. An absent action equals neither constant, so a plain tap
// gives nullopt, as does any action other than the two snoozes.
std::optional<int> snoozeDelay(const std::optional<QString>& actionId)
{
    if (actionId == QLatin1String(notify::snooze10Action))
        return 600;
    if (actionId == QLatin1String(notify::snooze60Action))
        return 3600;
    return std::nullopt;
}

void logError(const QString& prefix, const QString& error)
{
    qDebug().noquote() << prefix + error;
}

// "7" is 07:00; an hour that is not a number is 9, a minute that is missing or not a number is 0.
TimeOfDay parseReminderTime(const QString& text)
{
    // split() yields at least one piece even for an empty text, so pieces[0] exists. Pieces after
    // the second are ignored: "8:30:15" is 08:30.
    const QStringList pieces = text.split(QLatin1Char(':'));
    const int hour = parseInt(pieces[0]).value_or(9);
    const int minute = pieces.size() > 1 ? parseInt(pieces[1]).value_or(0) : 0;
    return {hour, minute};
}

// The weekdays on which a template fires, 1 = Monday to 7 = Sunday. A weekly rule without a
// weekday and an unknown rule give an empty list, which arms nothing. A stored weekday is passed
// on as it is; taskReminders sorts out those beyond 1 to 7.
std::vector<qint64> repeatDays(const db::Task& task, const std::set<int>& workDays)
{
    if (task.recurrence == QLatin1String("daily"))
        return {1, 2, 3, 4, 5, 6, 7};
    // Set iterators do not convert to qint64, so the braces select the range constructor and copy
    // the work days.
    if (task.recurrence == QLatin1String("weekdays"))
        return {workDays.begin(), workDays.end()};
    if (task.recurrence == QLatin1String("weekly") && task.recurWeekday)
        return {*task.recurWeekday};
    return {};
}

bool isRepeatingTemplate(const db::Task& task)
{
    return task.isRecurring && !task.originTaskId;
}

QString noWeekday(qint64 weekday)
{
    return QStringLiteral("no weekday %1").arg(weekday);
}

// One of the ids that a task's own reminders take, as opposed to a snoozed copy of one.
bool isArmedTaskReminderId(int id, const QString& taskId)
{
    // A task whose hash is 5000 owns 5000 for its one-time reminder and 5001 to 5007 for the
    // weekdays. Snoozing flips bit 30, which moves the copy out of that span.
    return id == taskReminderId(taskId) ||
           (id >= repeatingTaskReminderId(taskId, 1) && id <= repeatingTaskReminderId(taskId, 7));
}

// The task that a notification is about, if it is about one.
std::optional<QString> taskIdOf(const notify::Notification& notification)
{
    if (!notification.payload.startsWith(taskPayloadPrefix))
        return std::nullopt;
    return notification.payload.mid(taskPayloadPrefix.size());
}

// The open tasks that the answer names; all that were asked about, so that their snoozed copies stay, when
// it failed.
QSet<QString> openOrAll(QFuture<QSet<QString>>& answer, const QSet<QString>& asked)
{
    try {
        // The future has already ended when the continuation gets it, so this does not block; it
        // is here to rethrow a stored exception.
        answer.waitForFinished();
        // A cancelled future holds no result to read, so it falls through to the same answer as a
        // failed one.
        if (!answer.isCanceled())
            return answer.result();
    } catch (const std::exception& error) {
        logError(QStringLiteral("open tasks lookup failed: "), QString::fromUtf8(error.what()));
    }
    return asked;
}

// Covers 900001 to 900007 and 910001 to 910007; the bases themselves belong to no weekday. A
// snoozed copy has bit 30 flipped and is not matched, so scheduleWorkday leaves it alone.
bool isWorkdayReminderId(int id)
{
    return (id > workdayIdBase && id <= workdayIdBase + 7) || (id > reviewIdBase && id <= reviewIdBase + 7);
}

} // namespace

// The service and the clock are kept by reference and must outlive this object.
Reminders::Reminders(notify::NotificationService& service, LanguageGetter language, const Clock& clock,
                     QObject* parent)
    : QObject(parent)
    , m_language(std::move(language))
    , m_service(service)
    , m_clock(clock)
{
}

// The language is asked for on every call, so a switch shows in the next texts built. A missing
// getter counts as an empty choice.
std::unique_ptr<AppLocalizations> Reminders::messages() const
{
    const QString language = storedLocale(m_language ? m_language() : QString());
    return lookupAppLocalizations(isSupportedLocale(language) ? language : QStringLiteral("en"));
}

QFuture<void> Reminders::init()
{
    if (m_initialised)
        return QtFuture::makeReadyFuture();
    // A future runs one continuation only: a second then() on a shared one would replace the first and
    // cancel its caller's work. So every caller waits on a promise of its own.
    auto waiter = std::make_shared<QPromise<void>>();
    waiter->start();
    m_initWaiters.push_back(waiter);
    // Only the first waiter starts the initialisation; later ones find the list filled and join
    // it. The waiter must be in the list before startInit(), which can fail at once and then ends
    // the waiters it finds there.
    if (m_initWaiters.size() == 1)
        startInit();
    return waiter->future();
}

void Reminders::startInit()
{
    const notify::NotificationSetup setup{messages()->appTitle(), QString::fromUtf8(build::notifyAppId),
                                          QString::fromUtf8(build::notifyActivatorId)};
    // The service may keep the callback longer than this object lives. The guarded pointer turns
    // null then and the answer is dropped, where a captured this would dangle.
    QPointer<Reminders> self(this);
    auto onResponse = [self](const notify::NotificationResponse& response) {
        if (self)
            self->onResponse(response);
    };
    QFuture<void> initialized;
    try {
        initialized = m_service.initialize(setup, onResponse);
    } catch (...) {
        // initialize() may throw before it returns a future. Without this the waiters would never
        // end, and each later init() would queue behind them without starting a new try.
        initEnded(std::current_exception());
        return;
    }
    // A cancelled initialisation ends the waiters too.
    whenEnded(this, initialized, [this](QFuture<void> ended) {
        try {
            // Rethrows the error of a failed initialisation. A cancelled future throws nothing
            // here, so the next lines turn that case into an error of its own.
            ended.waitForFinished();
            if (ended.isCanceled())
                throw notify::NotificationError("the notification service was not initialised");
        } catch (...) {
            initEnded(std::current_exception());
            return;
        }
        // Set before the waiters end, because their continuations may call init() again and should
        // then take the short way out.
        m_initialised = true;
        initEnded(nullptr);
    });
}

void Reminders::initEnded(const std::exception_ptr& error)
{
    // The list is emptied before the first waiter ends. An init() called from a waiter's
    // continuation after a failure thus finds it empty and starts a new try, and the vector being
    // looped over does not change.
    for (const auto& waiter : std::exchange(m_initWaiters, {})) {
        if (error)
            waiter->setException(error);
        // Needed after an error too: a stored exception alone does not mark the future as
        // finished.
        waiter->finish();
    }
}

QFuture<void> Reminders::schedule(const QString& key, const QString& title, const QDateTime& at)
{
    // If init() fails, the continuation is skipped and the exception reaches the caller through
    // unwrap(), which also makes the returned future end with the inner one.
    return init()
        .then(this,
              [this, key, title, at] {
                  if (at < m_clock.now())
                      return QtFuture::makeReadyFuture();
                  const auto m = messages();
                  // The key serves as payload and, hashed, as id. syncNoteReminders recognises a
                  // note's reminder by exactly this relation.
                  return scheduleLogged({noteReminderId(key), title, m->reminderNoteBody(), key}, at,
                                        QStringLiteral("reminder schedule failed: "));
              })
        .unwrap();
}

QFuture<void> Reminders::cancel(const QString& key)
{
    // The returned future ends once the cancellation has been requested; its outcome is only
    // logged.
    return init().then(this, [this, key] { cancelLogged(noteReminderId(key)); });
}

// Works in three asynchronous steps: list what is pending, ask which tasks behind snoozed copies
// are still open, then apply the difference. The arguments are captured by value, since the
// caller's objects may be gone when a later step runs.
QFuture<void> Reminders::syncTaskReminders(const std::vector<db::Task>& tasks, const std::set<int>& workDays,
                                           const OpenTaskIdsAmong& openAmong)
{
    return init()
        .then(this, [this] { return pendingOrNone(); })
        .unwrap()
        .then(this,
              [this, tasks, workDays, openAmong](const QList<notify::Notification>& pending) {
                  // A snoozed copy carries its task's payload under an id of its own.
                  QSet<QString> snoozedTaskIds;
                  for (const notify::Notification& notification : pending) {
                      const auto taskId = taskIdOf(notification);
                      // For a task with hash 5000, a pending 1073746824 (5000 with bit 30 set)
                      // carries the task's payload but is none of its own ids, so it is a snoozed
                      // copy.
                      if (taskId && !isArmedTaskReminderId(notification.id, *taskId))
                          snoozedTaskIds.insert(*taskId);
                  }
                  QFuture<QSet<QString>> asked = snoozedTaskIds.isEmpty() || !openAmong
                                                     ? QtFuture::makeReadyFuture(QSet<QString>())
                                                     : openAmong(snoozedTaskIds);
                  // The continuation takes the future instead of its value, so it also runs after
                  // a failed or cancelled lookup; otherwise such a lookup would keep all task
                  // reminders from being armed.
                  return asked.then(
                      this, [this, tasks, workDays, pending, snoozedTaskIds](QFuture<QSet<QString>> answer) {
                          armTasksByDifference(pending, openOrAll(answer, snoozedTaskIds), tasks, workDays);
                      });
              })
        .unwrap();
}

void Reminders::armTasksByDifference(const QList<notify::Notification>& pending, const QSet<QString>& open,
                                     const std::vector<db::Task>& tasks, const std::set<int>& workDays)
{
    const QString failure = QStringLiteral("task reminder schedule failed: ");
    const auto picks = [&open](const notify::Notification& notification) {
        const auto taskId = taskIdOf(notification);
        // Decides what this sync may cancel: the tasks' own ids in any case, a snoozed copy only
        // when its task is not open. What is not picked stays out of reach of applyDifference,
        // which is how the copy of an open task survives.
        return taskId && (!open.contains(*taskId) || isArmedTaskReminderId(notification.id, *taskId));
    };
    applyDifference(pending, picks, taskReminders(tasks, workDays, failure), failure);
}

QFuture<void> Reminders::syncNoteReminders(const std::vector<db::Note>& notes)
{
    return init()
        .then(this,
              [this, notes] {
                  // A note reminder's id is the hash of its payload; a snoozed copy's is not.
                  return armByDifference(
                      [](const notify::Notification& notification) {
                          // A task's one-time reminder is not picked either, barring a hash
                          // collision: its id hashes the bare task id, while its payload has the
                          // prefix in front.
                          return notification.id == noteReminderId(notification.payload);
                      },
                      noteReminders(notes), QStringLiteral("reminder schedule failed: "));
              })
        .unwrap();
}

QFuture<void> Reminders::armByDifference(std::function<bool(const notify::Notification&)> picks,
                                         std::vector<Armed> wanted, const QString& failurePrefix)
{
    return pendingOrNone().then(this, [this, picks, wanted = std::move(wanted),
                                       failurePrefix](const QList<notify::Notification>& pending) {
        applyDifference(pending, picks, wanted, failurePrefix);
    });
}

QFuture<QList<notify::Notification>> Reminders::pendingOrNone()
{
    return m_service.pendingNotifications().then(this, [](QFuture<QList<notify::Notification>> lookup) {
        try {
            return lookup.result();
        } catch (const std::exception& error) {
            logError(QStringLiteral("pending notifications lookup failed: "),
                     QString::fromUtf8(error.what()));
            // With an empty list applyDifference finds nothing to cancel and nothing to skip, so a
            // failed lookup costs repeated hand-overs but no reminder.
            return QList<notify::Notification>();
        }
    });
}

void Reminders::applyDifference(const QList<notify::Notification>& pending,
                                const std::function<bool(const notify::Notification&)>& picks,
                                const std::vector<Armed>& wanted, const QString& failurePrefix)
{
    std::map<int, notify::Notification> picked;
    for (const notify::Notification& notification : pending) {
        if (picks(notification))
            picked.emplace(notification.id, notification);
    }
    std::set<int> wantedIds;
    for (const Armed& armed : wanted)
        wantedIds.insert(armed.notification.id);
    // Only ids that are not wanted are cancelled, so no cancellation here can hit a notification
    // that the next loop hands over.
    for (const auto& [id, notification] : picked) {
        if (!wantedIds.contains(id))
            cancelLogged(id);
    }
    for (const Armed& armed : wanted) {
        const auto kept = picked.find(armed.notification.id);
        const auto handed = m_armed.find(armed.notification.id);
        // Skipping needs both records: the service must list the notification with the same
        // content, and m_armed must hold it with the same instant. If a reminder moves from 09:00
        // to 10:00, the pending content is unchanged and only m_armed shows the difference.
        // m_armed starts empty, so the first sync of a new object hands over every wanted
        // notification.
        if (kept != picked.end() && kept->second == armed.notification && handed != m_armed.end() &&
            handed->second == armed)
            continue;
        scheduleLogged(armed.notification, armed.at, failurePrefix);
    }
}

std::vector<Reminders::Armed> Reminders::noteReminders(const std::vector<db::Note>& notes) const
{
    const QDateTime now = m_clock.now();
    const auto m = messages();
    std::vector<Armed> wanted;
    for (const db::Note& note : notes) {
        // A reminder due at this very instant counts as past. A note left out here also loses its
        // pending reminder, because applyDifference cancels what is picked but not wanted.
        if (note.deletedAt || !note.reminderAt || *note.reminderAt <= now)
            continue;
        wanted.push_back(
            {{noteReminderId(note.id), note.title, m->reminderNoteBody(), note.id}, *note.reminderAt});
    }
    return wanted;
}

std::vector<Reminders::Armed> Reminders::taskReminders(const std::vector<db::Task>& tasks,
                                                       const std::set<int>& workDays,
                                                       const QString& failurePrefix) const
{
    const QDateTime now = m_clock.now();
    const auto m = messages();
    std::vector<Armed> wanted;
    for (const db::Task& task : tasks) {
        if (task.deletedAt)
            continue;
        // Common part of both kinds of reminder; the id 0 and the empty body are replaced below
        // before anything is added.
        const notify::Notification toast{0, task.title, {}, taskPayloadPrefix + task.id};
        if (!isRepeatingTemplate(task)) {
            // A task that is done or whose instant has passed drops out of the wanted set, which
            // cancels a reminder still pending for it.
            if (!task.done && task.reminderAt && *task.reminderAt > now) {
                notify::Notification once = toast;
                once.id = taskReminderId(task.id);
                once.body = m->reminderTask();
                wanted.push_back({once, *task.reminderAt});
            }
            continue;
        }
        if (!task.reminderTime || task.reminderTime->isEmpty())
            continue;
        const TimeOfDay time = parseReminderTime(*task.reminderTime);
        for (qint64 weekday : repeatDays(task, workDays)) {
            // The range is checked while the weekday is still a qint64. Narrowed first, a stored
            // 4294967297 (2^32 + 1) would typically turn into 1 and pass for Monday.
            const auto at = weekday >= 1 && weekday <= 7
                                ? nextWeeklyOccurrence(now, int(weekday), time.hour, time.minute)
                                : std::nullopt;
            // One weekday without an occurrence is logged and skipped; the task's other weekdays
            // are still armed.
            if (!at) {
                logError(failurePrefix, noWeekday(weekday));
                continue;
            }
            notify::Notification repeating = toast;
            // Each weekday gets an id of its own, so that a daily task can have seven reminders
            // pending at once. With hash 5000, Wednesday (3) is 5003.
            repeating.id = repeatingTaskReminderId(task.id, int(weekday));
            repeating.body = m->reminderRepeatingTask();
            wanted.push_back({repeating, *at});
        }
    }
    return wanted;
}

QFuture<void> Reminders::scheduleWorkday(const WorkSchedule& schedule, BriefingLines briefing)
{
    return init()
        .then(this,
              [this, schedule, briefing] {
                  // With both parts of the schedule switched off the wanted list is empty, and the
                  // difference cancels every pending work day and review reminder. The same call
                  // therefore serves for switching them off.
                  return armByDifference(
                      [](const notify::Notification& notification) {
                          return isWorkdayReminderId(notification.id);
                      },
                      workdayReminders(schedule, briefing), QStringLiteral("weekly schedule failed: "));
              })
        .unwrap();
}

std::vector<Reminders::Armed> Reminders::workdayReminders(const WorkSchedule& schedule,
                                                          const BriefingLines& briefing) const
{
    const auto m = messages();
    std::vector<Armed> wanted;
    if (schedule.enabled) {
        // The briefing is written into the body now, not when the reminder fires. As the body
        // takes part in the comparison in applyDifference, changed lines are handed over at the
        // next call. Without lines the general work day text is used.
        const QStringList lines = briefing ? briefing(*m) : QStringList();
        if (lines.isEmpty())
            weekly(wanted, schedule.days, schedule.start, workdayIdBase, m->reminderWorkdayTitle(),
                   m->reminderWorkdayBody(), QStringLiteral("workday"));
        else
            weekly(wanted, schedule.days, schedule.start, workdayIdBase, m->reminderBriefingTitle(),
                   lines.join(QLatin1Char('\n')), QStringLiteral("workday"));
    }
    // The review has a switch of its own and is armed even when the start of the work day is not.
    if (schedule.review)
        weekly(wanted, schedule.days, schedule.end, reviewIdBase, m->reminderReviewTitle(),
               m->reminderReviewBody(), QStringLiteral("review"));
    return wanted;
}

// Adds the next occurrence for each day under base + weekday: Friday (5) with the review base is
// 910005. A new base must also be added to isWorkdayReminderId, or its pending reminders would not
// be picked and so never cancelled by scheduleWorkday.
void Reminders::weekly(std::vector<Armed>& into, const std::set<int>& days, const TimeOfDay& time, int base,
                       const QString& title, const QString& body, const QString& payload) const
{
    const QDateTime now = m_clock.now();
    for (int weekday : days) {
        const auto at = nextWeeklyOccurrence(now, weekday, time.hour, time.minute);
        if (!at) {
            logError(QStringLiteral("weekly schedule failed: "), noWeekday(weekday));
            continue;
        }
        into.push_back({{base + weekday, title, body, payload, {}}, *at});
    }
}

void Reminders::setQuickCapture(bool enabled)
{
    Q_UNUSED(enabled);
}

QFuture<void> Reminders::showShared(const QString& who, const QString& title, const QString& key)
{
    return init()
        .then(this,
              [this, who, title, key] {
                  const auto m = messages();
                  // Shown at once and not entered in m_armed, which holds scheduled notifications
                  // only. The id comes from the key, so the same share gets the same id again.
                  return showLogged({sharedNotificationId(key),
                                     m->reminderSharedTitle(),
                                     m->reminderSharedBody(who, title),
                                     key,
                                     {}},
                                    QStringLiteral("share notification failed: "));
              })
        .unwrap();
}

QFuture<void> Reminders::showAssigned(const QString& title, const QString& key)
{
    return init()
        .then(this,
              [this, title, key] {
                  // The id is hashed from the title, whereas the payload that a tap hands back is
                  // the key.
                  return showLogged(
                      {assignedNotificationId(title), messages()->reminderAssignedTitle(), title, key, {}},
                      QStringLiteral("assignment notification failed: "));
              })
        .unwrap();
}

// Snooze and quick add return early, so neither reaches the tap handler. Any other answer, with or
// without an action, counts as a tap if it carries a payload.
void Reminders::onResponse(const notify::NotificationResponse& response)
{
    if (const auto delay = snoozeDelay(response.actionId)) {
        snoozeWith(response, *delay, *messages());
        return;
    }
    if (response.actionId == QLatin1String(notify::quickAddAction)) {
        const QString text = response.input.value_or(QString()).trimmed();
        if (text.isEmpty() || !m_onQuickAdd)
            return;
        try {
            // The handler can fail in two ways: logFailure takes an error that its future carries,
            // the catch below one thrown before there is a future.
            logFailure(m_onQuickAdd(text), QStringLiteral("quick add failed: "));
        } catch (const std::exception& error) {
            logError(QStringLiteral("quick add failed: "), QString::fromUtf8(error.what()));
        }
        return;
    }
    if (response.payload && !response.payload->isEmpty() && m_onNotificationTap)
        m_onNotificationTap(*response.payload);
}

void Reminders::snoozeWith(const notify::NotificationResponse& response, int delaySeconds,
                           const AppLocalizations& m)
{
    const QString payload = response.payload.value_or(QString());
    const QString title = payload.startsWith(taskPayloadPrefix) ? m.reminderTask() : m.reminderNoteBody();
    // Snoozing id 5000 for 600 seconds at 12:00 arms 1073746824 for 12:10. The payload is carried
    // over, so that a tap on the copy reports the same target and syncTaskReminders can tell which
    // task it belongs to.
    scheduleLogged({snoozedReminderId(response.id.value_or(0)), title, m.reminderSnoozed(), payload},
                   m_clock.now().addSecs(delaySeconds), QStringLiteral("snooze failed: "));
}

QFuture<void> Reminders::scheduleLogged(const notify::Notification& notification, const QDateTime& at,
                                        const QString& failurePrefix)
{
    // Recorded before the outcome is known. If the hand-over fails, this entry alone does not make
    // applyDifference skip the notification, which must be in the pending list as well.
    m_armed[notification.id] = {notification, at};
    // The service takes absolute instants.
    return logFailure(m_service.schedule(notification, at.toUTC()), failurePrefix);
}

QFuture<void> Reminders::showLogged(const notify::Notification& notification, const QString& failurePrefix)
{
    return logFailure(m_service.show(notification), failurePrefix);
}

void Reminders::cancelLogged(int id)
{
    // Forgotten whether or not the service succeeds, so that the id is handed over again as soon
    // as it is wanted.
    m_armed.erase(id);
    logFailure(m_service.cancel(id), QStringLiteral("reminder cancel failed: "));
}

QFuture<void> Reminders::logFailure(QFuture<void> future, const QString& prefix)
{
    // Taking the future lets this run after a failure and end normally, so that work chained to it
    // goes on. A cancelled future throws nothing and leaves no log line; an exception not derived
    // from std::exception is passed on.
    return future.then(this, [prefix](QFuture<void> done) {
        try {
            done.waitForFinished();
        } catch (const std::exception& error) {
            logError(prefix, QString::fromUtf8(error.what()));
        }
    });
}

} // namespace tavrik::domain
