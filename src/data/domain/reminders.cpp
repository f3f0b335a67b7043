#include "data/domain/reminders.h"

#include "data/domain/reminder_ids.h"
#include "data/domain/weekly_occurrence.h"
#include "l10n/language.h"

#include "build_settings.h"

#include <QDebug>
#include <QPointer>

#include <memory>

namespace tavrik::domain {
namespace {

const QString taskPayloadPrefix = QStringLiteral("task:");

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

std::optional<int> parseInt(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// "7" is 07:00; an hour that is not a number is 9, a minute that is missing or not a number is 0.
TimeOfDay parseReminderTime(const QString& text)
{
    const QStringList pieces = text.split(QLatin1Char(':'));
    const int hour = parseInt(pieces[0]).value_or(9);
    const int minute = pieces.size() > 1 ? parseInt(pieces[1]).value_or(0) : 0;
    return {hour, minute};
}

std::vector<qint64> repeatDays(const db::Task& task, const std::set<int>& workDays)
{
    if (task.recurrence == QLatin1String("daily"))
        return {1, 2, 3, 4, 5, 6, 7};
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

} // namespace

Reminders::Reminders(notify::NotificationService& service, LanguageGetter language, const Clock& clock,
                     QObject* parent)
    : QObject(parent)
    , m_language(std::move(language))
    , m_service(service)
    , m_clock(clock)
{
}

std::unique_ptr<AppLocalizations> Reminders::messages() const
{
    const QString language = storedLocale(m_language ? m_language() : QString());
    return lookupAppLocalizations(isSupportedLocale(language) ? language : QStringLiteral("en"));
}

QFuture<void> Reminders::init()
{
    if (m_initialised)
        return QtFuture::makeReadyFuture();
    if (m_initRunning && !m_initRunning->isFinished())
        return *m_initRunning;
    const notify::NotificationSetup setup{messages()->appTitle(), QString::fromUtf8(build::notifyAppId),
                                          QString::fromUtf8(build::notifyActivatorId)};
    QPointer<Reminders> self(this);
    auto onResponse = [self](const notify::NotificationResponse& response) {
        if (self)
            self->onResponse(response);
    };
    m_initRunning = m_service.initialize(setup, onResponse).then(this, [this](QFuture<void> done) {
        done.waitForFinished();
        m_initialised = true;
    });
    return *m_initRunning;
}

QFuture<void> Reminders::schedule(const QString& key, const QString& title, const QDateTime& at)
{
    return init()
        .then(this,
              [this, key, title, at] {
                  if (at < m_clock.now())
                      return QtFuture::makeReadyFuture();
                  const auto m = messages();
                  return scheduleLogged({noteReminderId(key), title, m->reminderNoteBody(), key}, at,
                                        QStringLiteral("reminder schedule failed: "));
              })
        .unwrap();
}

QFuture<void> Reminders::cancel(const QString& key)
{
    return init().then(this, [this, key] { cancelLogged(noteReminderId(key)); });
}

QFuture<void> Reminders::syncTaskReminders(const std::vector<db::Task>& tasks, const std::set<int>& workDays)
{
    // One shared copy: the continuations copy what they capture, and every task of the store is here.
    auto shared = std::make_shared<const std::vector<db::Task>>(tasks);
    return init()
        .then(this,
              [this, shared, workDays] {
                  return cancelPending([](const notify::Notification& notification) {
                             return notification.payload.startsWith(taskPayloadPrefix);
                         })
                      .then(this, [this, shared, workDays] { armTaskReminders(*shared, workDays); });
              })
        .unwrap();
}

QFuture<void> Reminders::syncNoteReminders(const std::vector<db::Note>& notes)
{
    return init()
        .then(this,
              [this, notes] {
                  // A note reminder's id is the hash of its payload; a snoozed copy's is not.
                  return cancelPending([](const notify::Notification& notification) {
                             return notification.id == noteReminderId(notification.payload);
                         })
                      .then(this, [this, notes] { armNoteReminders(notes); });
              })
        .unwrap();
}

QFuture<void> Reminders::cancelPending(std::function<bool(const notify::Notification&)> picks)
{
    return m_service.pendingNotifications().then(
        this, [this, picks](QFuture<QList<notify::Notification>> pending) {
            try {
                for (const notify::Notification& notification : pending.result()) {
                    if (picks(notification))
                        cancelLogged(notification.id);
                }
            } catch (const std::exception& error) {
                logError(QStringLiteral("pending notifications lookup failed: "),
                         QString::fromUtf8(error.what()));
            }
        });
}

void Reminders::armNoteReminders(const std::vector<db::Note>& notes)
{
    const QDateTime now = m_clock.now();
    const auto m = messages();
    for (const db::Note& note : notes) {
        if (note.deletedAt || !note.reminderAt || *note.reminderAt <= now)
            continue;
        scheduleLogged({noteReminderId(note.id), note.title, m->reminderNoteBody(), note.id},
                       *note.reminderAt, QStringLiteral("reminder schedule failed: "));
    }
}

void Reminders::armTaskReminders(const std::vector<db::Task>& tasks, const std::set<int>& workDays)
{
    const QDateTime now = m_clock.now();
    const auto m = messages();
    const QString failure = QStringLiteral("task reminder schedule failed: ");
    for (const db::Task& task : tasks) {
        if (task.deletedAt)
            continue;
        const notify::Notification toast{0, task.title, {}, taskPayloadPrefix + task.id};
        if (!isRepeatingTemplate(task)) {
            if (!task.done && task.reminderAt && *task.reminderAt > now) {
                notify::Notification once = toast;
                once.id = taskReminderId(task.id);
                once.body = m->reminderTask();
                scheduleLogged(once, *task.reminderAt, failure);
            }
            continue;
        }
        if (!task.reminderTime || task.reminderTime->isEmpty())
            continue;
        const TimeOfDay time = parseReminderTime(*task.reminderTime);
        for (qint64 weekday : repeatDays(task, workDays)) {
            const auto at = weekday >= 1 && weekday <= 7
                                ? nextWeeklyOccurrence(now, int(weekday), time.hour, time.minute)
                                : std::nullopt;
            if (!at) {
                logError(failure, noWeekday(weekday));
                continue;
            }
            notify::Notification repeating = toast;
            repeating.id = repeatingTaskReminderId(task.id, int(weekday));
            repeating.body = m->reminderRepeatingTask();
            scheduleLogged(repeating, *at, failure);
        }
    }
}

QFuture<void> Reminders::scheduleWorkday(const WorkSchedule& schedule, BriefingLines briefing)
{
    return init().then(this, [this, schedule, briefing] {
        for (int weekday = 1; weekday <= 7; ++weekday) {
            cancelLogged(workdayReminderId(weekday));
            cancelLogged(reviewReminderId(weekday));
        }
        const auto m = messages();
        if (schedule.enabled) {
            const QStringList lines = briefing ? briefing(*m) : QStringList();
            if (lines.isEmpty())
                weekly(schedule.days, schedule.start, workdayIdBase, m->reminderWorkdayTitle(),
                       m->reminderWorkdayBody(), QStringLiteral("workday"));
            else
                weekly(schedule.days, schedule.start, workdayIdBase, m->reminderBriefingTitle(),
                       lines.join(QLatin1Char('\n')), QStringLiteral("workday"));
        }
        if (schedule.review)
            weekly(schedule.days, schedule.end, reviewIdBase, m->reminderReviewTitle(),
                   m->reminderReviewBody(), QStringLiteral("review"));
    });
}

void Reminders::weekly(const std::set<int>& days, const TimeOfDay& time, int base, const QString& title,
                       const QString& body, const QString& payload)
{
    const QDateTime now = m_clock.now();
    const QString failure = QStringLiteral("weekly schedule failed: ");
    for (int weekday : days) {
        const auto at = nextWeeklyOccurrence(now, weekday, time.hour, time.minute);
        if (!at) {
            logError(failure, noWeekday(weekday));
            continue;
        }
        scheduleLogged({base + weekday, title, body, payload, {}}, *at, failure);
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
                  return showLogged(
                      {assignedNotificationId(title), messages()->reminderAssignedTitle(), title, key, {}},
                      QStringLiteral("assignment notification failed: "));
              })
        .unwrap();
}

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
    scheduleLogged({snoozedReminderId(response.id.value_or(0)), title, m.reminderSnoozed(), payload},
                   m_clock.now().addSecs(delaySeconds), QStringLiteral("snooze failed: "));
}

QFuture<void> Reminders::scheduleLogged(const notify::Notification& notification, const QDateTime& at,
                                        const QString& failurePrefix)
{
    // The service takes absolute instants.
    return logFailure(m_service.schedule(notification, at.toUTC()), failurePrefix);
}

QFuture<void> Reminders::showLogged(const notify::Notification& notification, const QString& failurePrefix)
{
    return logFailure(m_service.show(notification), failurePrefix);
}

void Reminders::cancelLogged(int id)
{
    logFailure(m_service.cancel(id), QStringLiteral("reminder cancel failed: "));
}

QFuture<void> Reminders::logFailure(QFuture<void> future, const QString& prefix)
{
    return future.then(this, [prefix](QFuture<void> done) {
        try {
            done.waitForFinished();
        } catch (const std::exception& error) {
            logError(prefix, QString::fromUtf8(error.what()));
        }
    });
}

} // namespace tavrik::domain
