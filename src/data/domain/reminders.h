#pragma once

#include "data/db/gen/tables.h"
#include "data/domain/work_schedule.h"
#include "l10n/gen/app_localizations.h"
#include "platform/clock.h"
#include "platform/notify/notification_service.h"

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QSet>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace tavrik::domain {

// The application's notifications: task and note reminders, the work day and its review, shares and
// assignments, and the user's answers to them. It stores nothing: what must fire is armed again from the
// tasks, the notes and the work schedule at every start and after the edits that change them. Arming is
// by difference: what is pending already, as it was handed over, is left alone, so that arming again
// without a change touches nothing.
class Reminders : public QObject {
    Q_OBJECT
public:
    // The chosen interface language, empty while the system's is followed.
    using LanguageGetter = std::function<QString()>;
    using TapHandler = std::function<void(const QString& payload)>;
    using QuickAddHandler = std::function<QFuture<void>(const QString& text)>;
    // The morning briefing's display lines in the messages of the interface language.
    using BriefingLines = std::function<QStringList(const AppLocalizations& messages)>;
    // Which of the given task ids name open tasks: live, and not done unless a repeating template.
    using OpenTaskIdsAmong = std::function<QFuture<QSet<QString>>(const QSet<QString>& taskIds)>;

    Reminders(notify::NotificationService& service, LanguageGetter language,
              const Clock& clock = SystemClock::instance(), QObject* parent = nullptr);

    bool isInitialised() const { return m_initialised; }
    void setOnNotificationTap(TapHandler handler) { m_onNotificationTap = std::move(handler); }
    void setOnQuickAdd(QuickAddHandler handler) { m_onQuickAdd = std::move(handler); }

    // Every operation below runs this first; its failure reaches the caller and the next call tries again.
    // Callers while it runs each get a future of their own that ends with it.
    QFuture<void> init();

    // A note's reminder; an instant already past arms nothing.
    QFuture<void> schedule(const QString& key, const QString& title, const QDateTime& at);
    QFuture<void> cancel(const QString& key);
    // Makes the pending task reminders those of the given tasks, the ones that can arm a reminder. A
    // snoozed copy stays while its task is still open, which is asked of openAmong for the tasks of the
    // pending copies only; a failed answer keeps them, an empty openAmong counts no task as open.
    QFuture<void> syncTaskReminders(const std::vector<db::Task>& tasks, const std::set<int>& workDays,
                                    const OpenTaskIdsAmong& openAmong);
    // Makes the pending note reminders those of the given live notes whose reminder lies ahead; snoozed
    // copies stay.
    QFuture<void> syncNoteReminders(const std::vector<db::Note>& notes);
    QFuture<void> scheduleWorkday(const WorkSchedule& schedule, BriefingLines briefing = {});
    // Quick capture is the tray entry and the global hotkey here; the flag changes nothing.
    void setQuickCapture(bool enabled);
    QFuture<void> showShared(const QString& who, const QString& title, const QString& key);
    QFuture<void> showAssigned(const QString& title, const QString& key);

private:
    struct Armed {
        notify::Notification notification;
        QDateTime at;

        bool operator==(const Armed&) const = default;
    };

    // The messages of the chosen language; one without a catalogue gets English rather than arming nothing.
    std::unique_ptr<AppLocalizations> messages() const;
    void startInit();
    void initEnded(const std::exception_ptr& error);
    void onResponse(const notify::NotificationResponse& response);
    void snoozeWith(const notify::NotificationResponse& response, int delaySeconds,
                    const AppLocalizations& messages);
    std::vector<Armed> taskReminders(const std::vector<db::Task>& tasks, const std::set<int>& workDays,
                                     const QString& failurePrefix) const;
    std::vector<Armed> noteReminders(const std::vector<db::Note>& notes) const;
    std::vector<Armed> workdayReminders(const WorkSchedule& schedule, const BriefingLines& briefing) const;
    // Makes the pending notifications that the predicate picks the wanted ones: a picked one that is not
    // wanted is cancelled, a wanted one is handed over unless it is pending as it was handed over. A
    // failed lookup of the pending ones is logged and every wanted one is handed over.
    QFuture<void> armByDifference(std::function<bool(const notify::Notification&)> picks,
                                  std::vector<Armed> wanted, const QString& failurePrefix);
    // The pending notifications, none (and a debug line) if the service cannot list them.
    QFuture<QList<notify::Notification>> pendingOrNone();
    // Task reminders by difference, given which tasks of the pending snoozed copies are open.
    void armTasksByDifference(const QList<notify::Notification>& pending, const QSet<QString>& open,
                              const std::vector<db::Task>& tasks, const std::set<int>& workDays);
    void applyDifference(const QList<notify::Notification>& pending,
                         const std::function<bool(const notify::Notification&)>& picks,
                         const std::vector<Armed>& wanted, const QString& failurePrefix);
    void weekly(std::vector<Armed>& into, const std::set<int>& days, const TimeOfDay& time, int base,
                const QString& title, const QString& body, const QString& payload) const;
    // Hands the notification over and writes one debug line, prefix and error, if that fails.
    QFuture<void> scheduleLogged(const notify::Notification& notification, const QDateTime& at,
                                 const QString& failurePrefix);
    QFuture<void> showLogged(const notify::Notification& notification, const QString& failurePrefix);
    void cancelLogged(int id);
    QFuture<void> logFailure(QFuture<void> future, const QString& prefix);

    LanguageGetter m_language;
    notify::NotificationService& m_service;
    const Clock& m_clock;
    bool m_initialised = false;
    std::vector<std::shared_ptr<QPromise<void>>> m_initWaiters;
    TapHandler m_onNotificationTap;
    QuickAddHandler m_onQuickAdd;
    // What was last handed to the service under each id, since the service's list of pending
    // notifications does not say when they are due.
    std::map<int, Armed> m_armed;
};

} // namespace tavrik::domain
