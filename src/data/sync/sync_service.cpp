/*
 * Runs each sync as a chain of asynchronous steps on this object's thread: push, pull, the
 * optional after-sync step, the optional count of queued recordings, then the final state. Success
 * goes through settle() and errors through fail(); both end in finish(), which completes the
 * future that sync() handed out and schedules a follow-up if one was asked for. Both timers call
 * sync(), so its guards hold for them too.
 */
#include "data/sync/sync_service.h"

#include "data/media/pending_upload.h"
#include "data/sync/sync_push.h"
#include "platform/continue_on.h"

#include <QDebug>

namespace tavrik::sync {
namespace {

// A failure that concerns only what this computer holds: the server was reached and the run counts.
bool isLocalOnly(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const media::PendingUploadsError&) {
        return true;
    } catch (...) {
        return false;
    }
}

// Only a server out of reach is offline: saying so of any other failure would hide what happened.
SyncState stateAfter(const SyncFailure& failure)
{
    switch (failure.kind) {
    case SyncFailure::Kind::unreachable:
        return SyncState::offline;
    case SyncFailure::Kind::timedOut:
        return SyncState::timedOut;
    case SyncFailure::Kind::diskFull:
        return SyncState::diskFull;
    default:
        return SyncState::serverError;
    }
}

} // namespace

// m_client refers to what m_ownClient holds, so m_ownClient has to stay declared before it:
// members are initialised in declaration order.
SyncService::SyncService(db::AppDatabase& store, api::ApiClient& client, TimerFactory& timers,
                         QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_ownClient(std::make_unique<ApiSyncEndpoint>(client))
    , m_client(*m_ownClient)
    , m_timers(timers)
{
    connect(&client, &api::ApiClient::signInKeptChanged, this, &SyncService::signInKeptChanged);
}

SyncService::SyncService(db::AppDatabase& store, SyncEndpoint& client, TimerFactory& timers, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_client(client)
    , m_timers(timers)
{
}

SyncService::~SyncService()
{
    // Callers may still hold the future: finished here, it completes normally, whereas a QPromise
    // destroyed unfinished would cancel it.
    if (m_run)
        m_run->finish();
}

QFuture<void> SyncService::sync()
{
    // An unset hook does not block. These checks come before the one for a current run, so a call
    // they turn away leaves no follow-up behind.
    if (!m_client.isSignedIn() || (ownsStore && !ownsStore()) || (syncedElsewhere && syncedElsewhere()))
        return QtFuture::makeReadyFuture();
    // The caller's future is ready at once and does not wait for the follow-up. Three calls during
    // one run set the same flag, so one more run comes of them.
    if (m_running) {
        m_followUp = true;
        return QtFuture::makeReadyFuture();
    }
    m_running = true;
    m_run = std::make_unique<QPromise<void>>();
    m_run->start();
    // Taken before the first step, since finish() empties m_run.
    QFuture<void> done = m_run->future();
    setState(SyncState::syncing);
    push();
    return done;
}

void SyncService::schedule(std::chrono::milliseconds delay)
{
    if (!m_debounceTimer)
        m_debounceTimer = m_timers.create();
    // Restarts the wait: with the default 2000 ms, calls at 0 and 1500 ms give one run at about
    // 3500 ms.
    m_debounceTimer->stop();
    m_debounceTimer->start(delay, [this] { sync(); });
}

void SyncService::startPeriodic()
{
    if (!m_periodicTimer) {
        m_periodicTimer = m_timers.create();
        m_periodicTimer->setRepeating(true);
    }
    m_periodicTimer->stop();
    m_periodicTimer->start(periodicInterval, [this] { sync(); });
}

void SyncService::dismissConflicts()
{
    m_conflicts.clear();
    emit conflictsChanged();
}

void SyncService::dismissSetAsideRows()
{
    m_setAsideRows = 0;
    emit setAsideRowsChanged();
}

// Runs the next step on this object's thread; a failure of the future or of the step ends the run.
template <class T, class F>
void SyncService::then(QFuture<T> future, F&& next)
{
    continueOn(this, std::move(future), std::forward<F>(next),
               [this](const std::exception_ptr& error) { fail(error); });
}

void SyncService::push()
{
    then(pushQueue(m_store, m_client, this), [this](const std::vector<SyncConflict>& conflicts) {
        // Stored before the pull starts, so a pull that fails does not lose them.
        appendConflicts(conflicts);
        pull();
    });
}

void SyncService::pull()
{
    then(pullChanges(m_store, m_client, this), [this](const PullOutcome& outcome) { applied(outcome); });
}

void SyncService::applied(const PullOutcome& outcome)
{
    for (const SetAsideRow& row : outcome.setAside)
        qDebug().noquote() << QStringLiteral("sync: set aside %1 %2: %3")
                                  .arg(row.entity, row.id.value_or(QStringLiteral("without id")), row.reason);
    if (!outcome.setAside.empty()) {
        m_setAsideRows += int(outcome.setAside.size());
        emit setAsideRowsChanged();
    }
    // Told only once the answer is stored: an answer that failed to apply comes again next run.
    if (!outcome.newlyAssigned.empty() && onNewlyAssigned)
        onNewlyAssigned(outcome.newlyAssigned);
    if (!outcome.newlyShared.empty() && onNewlyShared)
        onNewlyShared(outcome.newlyShared);
    if (!onSynced) {
        succeed();
        return;
    }
    continueOn(
        this, onSynced(), [this] { succeed(); },
        [this](const std::exception_ptr& error) {
            if (!isLocalOnly(error)) {
                fail(error);
                return;
            }
            // Reported, yet the push and pull went through: the server must not look unreachable.
            const QString problem = m_client.describe(error);
            qDebug().noquote() << QStringLiteral("sync: ") + problem;
            succeed(problem);
        });
}

void SyncService::succeed(std::optional<QString> problem)
{
    // With a problem the run ends `incomplete` whatever the count, so the count is not asked for
    // and is kept as 0.
    if (problem || !countQueuedRecordings) {
        settle(std::move(problem), 0);
        return;
    }
    // A count that fails does not undo the push and pull: its text becomes the problem, and the
    // run ends `incomplete`.
    continueOn(
        this, countQueuedRecordings(), [this](int queued) { settle(std::nullopt, queued); },
        [this](const std::exception_ptr& error) { settle(m_client.describe(error), 0); });
}

void SyncService::settle(std::optional<QString> problem, int queuedRecordings)
{
    const bool incomplete = problem.has_value();
    m_lastError = std::move(problem);
    m_lastFailure.reset();
    m_queuedRecordings = queuedRecordings;
    const SyncState state = incomplete             ? SyncState::incomplete
                            : queuedRecordings > 0 ? SyncState::recordingsWaiting
                                                   : SyncState::synced;
    // Comes after the fields, so a slot on stateChanged reads this run's values.
    setState(state);
    if (broadcastRefresh)
        broadcastRefresh();
    finish();
}

void SyncService::fail(const std::exception_ptr& error)
{
    m_lastError = m_client.describe(error);
    m_lastFailure = failureOf(error);
    qDebug().noquote() << QStringLiteral("sync: ") + *m_lastError;
    // A sign-in gone by now outranks the kind of failure: the state is `error`, even if the server
    // was also unreachable.
    if (!m_client.isSignedIn()) {
        setState(SyncState::error);
        if (onSessionLost)
            onSessionLost();
    } else {
        setState(stateAfter(*m_lastFailure));
    }
    finish();
}

void SyncService::finish()
{
    // Cleared before the promise completes, so code waiting on it can start a new run.
    m_running = false;
    if (std::exchange(m_followUp, false))
        schedule(followUpDelay);
    // Moved out first: a new run begun from inside finish() sets its own m_run, which must not be
    // cleared here.
    if (auto run = std::exchange(m_run, nullptr))
        run->finish();
}

void SyncService::setState(SyncState state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged();
}

void SyncService::appendConflicts(const std::vector<SyncConflict>& conflicts)
{
    if (conflicts.empty())
        return;
    m_conflicts.insert(m_conflicts.end(), conflicts.begin(), conflicts.end());
    emit conflictsChanged();
}

} // namespace tavrik::sync
