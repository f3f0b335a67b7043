#pragma once

#include "data/db/gen/tables.h"
#include "data/domain/reminders.h"
#include "data/domain/work_schedule.h"

#include <QFuture>
#include <QObject>

#include <functional>
#include <optional>
#include <vector>

namespace tavrik::ui {

// Where a tapped notification leads, by its payload.
struct TapTarget {
    enum class Kind { none, push, go };
    Kind kind = Kind::none;
    QString location;

    bool operator==(const TapTarget&) const = default;
};
TapTarget tapTargetOf(const QString& payload);

// The start and resume hook of the main window: the day rollover when due, one sync, the periodic
// sync restarted, the server-held state reloaded, the notification handlers set and the notifications
// armed again. Each step runs whatever became of the ones before it: a step that throws, fails or is
// cancelled writes one debug line (the prefix, the step's name, the error) and the start goes on.
class AppLifecycle final : public QObject {
    Q_OBJECT
public:
    static constexpr const char* debugPrefix = "app lifecycle: ";

    // What onStart reaches. Empty functions are skipped (a service that a window does not have).
    struct Services {
        std::function<QFuture<void>()> runRolloverIfDue;
        std::function<QFuture<void>()> sync;
        std::function<void()> startPeriodicSync;
        // Invitations, then the profile: fetched again from the server when next watched.
        std::function<void()> reloadServerState;
        std::function<domain::Reminders&()> reminders;
        std::function<domain::WorkSchedule()> workSchedule;
        // The tasks that can arm a reminder, and which of some tasks are open; task reminders need both.
        std::function<QFuture<std::vector<db::Task>>()> reminderTasks;
        domain::Reminders::OpenTaskIdsAmong openTaskIdsAmong;
        std::function<QFuture<std::vector<db::Note>>()> notesWithReminders;
        // Navigation of a tapped notification.
        std::function<void(const TapTarget& target)> navigate;
        // The main list of the active space, a new task in it dated today, a debounced sync.
        std::function<QFuture<void>(const QString& text)> quickCapture;
    };

    explicit AppLifecycle(Services services, QObject* parent = nullptr);

    // Completes when the rollover and the sync have ended, however they ended; the rest is started, not
    // waited for. Never fails.
    QFuture<void> onStart();
    // The platform's application state: becoming active again is a resume.
    void didChangeAppLifecycleState(Qt::ApplicationState state);
    // Asked when the main window gains focus: true when the start or the resume that comes with this
    // gain of focus syncs already, so that the window need not ask for a sync of its own.
    bool syncCoversFocus();

private:
    // Runs the step now; what it throws is logged.
    void runStep(const char* name, const std::function<void()>& step);
    // Starts the step and calls next on this object's thread once its future has ended, whatever the
    // end; a failure, a cancellation or a throw is logged.
    void awaitStep(const char* name, const std::function<QFuture<void>()>& step, std::function<void()> next);
    // Logs the failure of a step that runs on without being waited for.
    void logFailureOf(const char* name, QFuture<void> future);
    void afterSync();
    domain::WorkSchedule workSchedule() const;
    void armTaskReminders();
    void armNoteReminders();

    Services m_services;
    bool m_wasActive = false;
    bool m_wentAway = false;
    // The latest start syncs, and no gain of focus has been told so yet.
    bool m_syncCoversFocus = false;
    // The window gained focus while the application was still away: the resume that follows syncs for it.
    bool m_focusBeforeResume = false;
};

} // namespace tavrik::ui
