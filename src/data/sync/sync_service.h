#pragma once

#include "data/db/app_database.h"
#include "data/sync/api_sync_endpoint.h"
#include "data/sync/sync_failure.h"
#include "data/sync/sync_pull.h"
#include "data/sync/sync_types.h"
#include "platform/timers.h"

#include <QObject>
#include <QPromise>

#include <chrono>

namespace tavrik::sync {

// Keeps one window's store in step with the server: each run pushes the queue of pending changes,
// then pulls what changed on the server. Runs start directly, after a debounce delay, or every 60 s;
// one runs at a time, and calls during a run lead to exactly one more run afterwards.
class SyncService : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultDelay{2000};
    static constexpr std::chrono::milliseconds followUpDelay{500};
    static constexpr std::chrono::milliseconds periodicInterval{60000};

    SyncService(db::AppDatabase& store, api::ApiClient& client,
                TimerFactory& timers = QtTimerFactory::instance(), QObject* parent = nullptr);
    // Over another client of the sync endpoints.
    SyncService(db::AppDatabase& store, SyncEndpoint& client,
                TimerFactory& timers = QtTimerFactory::instance(), QObject* parent = nullptr);
    ~SyncService() override;

    SyncState state() const { return m_state; }
    // Push results to show the user, gathered across runs until dismissed.
    const std::vector<SyncConflict>& conflicts() const { return m_conflicts; }
    // Rows of pulls that broke their rules and were left out, counted across runs until dismissed.
    int setAsideRows() const { return m_setAsideRows; }
    // The text of the last failure; cleared by a successful run. A run that ends `incomplete` keeps
    // what its after-sync step could not do.
    const std::optional<QString>& lastError() const { return m_lastError; }
    // Why the last run failed; absent after a run that went through.
    const std::optional<SyncFailure>& lastFailure() const { return m_lastFailure; }
    // Recordings still queued for upload after the last run that went through.
    int queuedRecordings() const { return m_queuedRecordings; }
    bool isRunning() const { return m_running; }
    // False while the sign-in held could not be written to secure storage.
    bool isSignInKept() const { return m_client.isSignInKept(); }
    // Writes the sign-in held to secure storage again; never fails.
    QFuture<void> keepSignIn() { return m_client.keepSignIn(); }

    // One run; completes when it, or the decision not to run, is done. Never fails.
    QFuture<void> sync();
    // Runs once after the delay; a later call replaces a pending one.
    void schedule(std::chrono::milliseconds delay = defaultDelay);
    void startPeriodic();
    void dismissConflicts();
    void dismissSetAsideRows();

    // The shell sets these before anything runs; each may stay empty.
    // Called without waiting when a run fails because the sign-in is gone.
    std::function<void()> onSessionLost;
    // Awaited at the end of every successful push and pull; a failure makes the run fail.
    std::function<QFuture<void>()> onSynced;
    // How many recordings are still queued for upload; asked after `onSynced` at the end of a run that
    // went through.
    std::function<QFuture<int>()> countQueuedRecordings;
    std::function<void(const std::vector<db::ProjectTask>&)> onNewlyAssigned;
    std::function<void(const std::vector<SharedItem>&)> onNewlyShared;
    // Tells the other windows to re-read the store; called without waiting after each successful run.
    std::function<void()> broadcastRefresh;
    // Whether the store belongs to the account whose tokens are held. While a sign-in has ended, or a new
    // one has not yet claimed the store, a run would send one account's kept changes to another.
    std::function<bool()> ownsStore;
    // Whether another program syncs the same store at the moment; no run starts then. Two that both
    // sync would count on the one sync number in the store, and each would miss what the other pulled.
    std::function<bool()> syncedElsewhere;

signals:
    void stateChanged();
    void conflictsChanged();
    void setAsideRowsChanged();
    // As the window's server client tells it; over another client, a change shows at the end of a run.
    void signInKeptChanged();

private:
    template <class T, class F>
    void then(QFuture<T> future, F&& next);
    void push();
    void pull();
    void applied(const PullOutcome& outcome);
    // A problem that did not stop the run stays as the last error, and the run ends `incomplete`.
    void succeed(std::optional<QString> problem = std::nullopt);
    void settle(std::optional<QString> problem, int queuedRecordings);
    void fail(const std::exception_ptr& error);
    void finish();
    void setState(SyncState state);
    void appendConflicts(const std::vector<SyncConflict>& conflicts);

    db::AppDatabase& m_store;
    std::unique_ptr<SyncEndpoint> m_ownClient;
    SyncEndpoint& m_client;
    TimerFactory& m_timers;
    SyncState m_state = SyncState::idle;
    std::vector<SyncConflict> m_conflicts;
    int m_setAsideRows = 0;
    std::optional<QString> m_lastError;
    std::optional<SyncFailure> m_lastFailure;
    int m_queuedRecordings = 0;
    std::unique_ptr<Timer> m_debounceTimer;
    std::unique_ptr<Timer> m_periodicTimer;
    bool m_running = false;
    bool m_followUp = false;
    std::unique_ptr<QPromise<void>> m_run;
};

} // namespace tavrik::sync
