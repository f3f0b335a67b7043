#pragma once

#include "data/db/gen/tables.h"
#include "data/domain/work_schedule.h"
#include "l10n/gen/app_localizations.h"
#include "platform/clock.h"
#include "platform/notify/notification_service.h"

#include <QFuture>
#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace tavrik::domain {

// The application's notifications: task and note reminders, the work day and its review, shares and
// assignments, and the user's answers to them. It keeps nothing itself: what must fire is armed again
// from the tasks, the notes and the work schedule at every start and after the edits that change them.
class Reminders : public QObject {
    Q_OBJECT
public:
    // The chosen interface language, empty while the system's is followed.
    using LanguageGetter = std::function<QString()>;
    using TapHandler = std::function<void(const QString& payload)>;
    using QuickAddHandler = std::function<QFuture<void>(const QString& text)>;
    // The morning briefing's display lines in the messages of the interface language.
    using BriefingLines = std::function<QStringList(const AppLocalizations& messages)>;

    Reminders(notify::NotificationService& service, LanguageGetter language,
              const Clock& clock = SystemClock::instance(), QObject* parent = nullptr);

    bool isInitialised() const { return m_initialised; }
    void setOnNotificationTap(TapHandler handler) { m_onNotificationTap = std::move(handler); }
    void setOnQuickAdd(QuickAddHandler handler) { m_onQuickAdd = std::move(handler); }

    // Every operation below runs this first; its failure reaches the caller and the next call tries again.
    QFuture<void> init();

    // A note's reminder; an instant already past arms nothing.
    QFuture<void> schedule(const QString& key, const QString& title, const QDateTime& at);
    QFuture<void> cancel(const QString& key);
    // Replaces every pending task reminder with those of the given live tasks.
    QFuture<void> syncTaskReminders(const std::vector<db::Task>& tasks, const std::set<int>& workDays);
    // Replaces every pending note reminder with those of the given live notes whose reminder lies ahead;
    // snoozed copies stay.
    QFuture<void> syncNoteReminders(const std::vector<db::Note>& notes);
    QFuture<void> scheduleWorkday(const WorkSchedule& schedule, BriefingLines briefing = {});
    // Quick capture is the tray entry and the global hotkey here; the flag changes nothing.
    void setQuickCapture(bool enabled);
    QFuture<void> showShared(const QString& who, const QString& title, const QString& key);
    QFuture<void> showAssigned(const QString& title, const QString& key);

private:
    // The messages of the chosen language; one without a catalogue gets English rather than arming nothing.
    std::unique_ptr<AppLocalizations> messages() const;
    void onResponse(const notify::NotificationResponse& response);
    void snoozeWith(const notify::NotificationResponse& response, int delaySeconds,
                    const AppLocalizations& messages);
    void armTaskReminders(const std::vector<db::Task>& tasks, const std::set<int>& workDays);
    void armNoteReminders(const std::vector<db::Note>& notes);
    // Cancels the pending notifications that the predicate picks; a failed lookup is logged and cancels
    // nothing.
    QFuture<void> cancelPending(std::function<bool(const notify::Notification&)> picks);
    void weekly(const std::set<int>& days, const TimeOfDay& time, int base, const QString& title,
                const QString& body, const QString& payload);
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
    std::optional<QFuture<void>> m_initRunning;
    TapHandler m_onNotificationTap;
    QuickAddHandler m_onQuickAdd;
};

} // namespace tavrik::domain
