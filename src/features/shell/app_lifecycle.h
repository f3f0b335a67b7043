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
// armed again.
class AppLifecycle final : public QObject {
    Q_OBJECT
public:
    // What onStart reaches. Empty functions are skipped (a service that a window does not have).
    struct Services {
        std::function<QFuture<void>()> runRolloverIfDue;
        std::function<QFuture<void>()> sync;
        std::function<void()> startPeriodicSync;
        // Invitations, then the profile: fetched again from the server when next watched.
        std::function<void()> reloadServerState;
        std::function<domain::Reminders&()> reminders;
        std::function<domain::WorkSchedule()> workSchedule;
        std::function<QFuture<std::vector<db::Task>>()> allTasks;
        std::function<QFuture<std::vector<db::Note>>()> notesWithReminders;
        // Navigation of a tapped notification.
        std::function<void(const TapTarget& target)> navigate;
        // The main list of the active space, a new task in it dated today, a debounced sync.
        std::function<QFuture<void>(const QString& text)> quickCapture;
    };

    explicit AppLifecycle(Services services, QObject* parent = nullptr);

    // Completes when the rollover and the sync are done; the rest is started, not waited for.
    QFuture<void> onStart();
    // The platform's application state: becoming active again is a resume.
    void didChangeAppLifecycleState(Qt::ApplicationState state);

private:
    void afterSync();
    void armTaskReminders();
    void armNoteReminders();

    Services m_services;
    bool m_wasActive = false;
    bool m_wentAway = false;
};

} // namespace tavrik::ui
