#pragma once

#include "platform/sql/journal_copies.h"
#include "platform/sql/live_query.h"

#include <mutex>

namespace tavrik::sql {

// A store over one connection: jobs on its worker, and the live queries that follow its changes. A store
// may have a second connection, only for reading, whose worker takes the reads that can take long (a
// whole large list), so that writes and short reads are not held up behind them; and a third, opened
// when first asked, for the long reads that nothing shown waits for.
class Database : public QObject {
    Q_OBJECT
public:
    explicit Database(Worker::Opener opener, QObject* parent = nullptr);
    // The reader is opened once the first connection is, which may have made the file's tables.
    Database(Worker::Opener opener, Worker::Opener readerOpener, QObject* parent = nullptr);
    ~Database() override;

    template <class F>
    auto run(F&& job)
    {
        return m_worker.run(std::forward<F>(job));
    }
    // A read that may take long, on the reader when the store has one. It sees every commit made before
    // it began, as a job of run would.
    template <class F>
    auto read(F&& job)
    {
        return m_reader ? m_reader->run(std::forward<F>(job)) : m_worker.run(std::forward<F>(job));
    }
    // A long read that no list being opened should wait behind: every task of a large store.
    template <class F>
    auto readAside(F&& job)
    {
        return m_asideReader ? m_asideReader->run(std::forward<F>(job)) : read(std::forward<F>(job));
    }

    template <class T>
    std::unique_ptr<LiveQuery<T>> watch(const QStringList& tables, typename LiveQuery<T>::Query query)
    {
        auto live = std::make_unique<LiveQuery<T>>(this, QSet<QString>(tables.begin(), tables.end()),
                                                   std::move(query));
        live->readFirst();
        return live;
    }

    // Marks tables changed without writing anything, so the live queries reading them run again.
    void markChanged(const QSet<QString>& tables);
    void markChanged(const Changes& changes);

    // Whether another connection (another window, or another program) has committed to the file since
    // the last look, or since opening for the first one. This connection's own writes do not count.
    QFuture<bool> changedElsewhere();

    QFuture<void> close();

signals:
    void tablesChanged(const QSet<QString>& tables);

private:
    friend class LiveQueryBase;
    Worker::Opener withChangeListener(Worker::Opener opener);
    // The writer's journal is copied into the file on the reader, so that no write waits for it.
    void checkpointOnReader(Connection& writer);
    void stopCheckpointsOnReader();

    QSet<LiveQueryBase*> m_liveQueries;
    // The file's data version at the last look; read and written on the worker only.
    qint64 m_dataVersion = 0;
    // Read by the writer's thread as it commits, while this thread may be closing the reader; they
    // outlive both workers, whose last jobs may still use them.
    std::mutex m_checkpointMutex;
    JournalCopies m_journalCopies;
    Worker m_worker;
    std::unique_ptr<Worker> m_reader;
    std::unique_ptr<Worker> m_asideReader;
};

template <class T>
void LiveQuery<T>::start()
{
    takeChanges();
    takeWholeRun();
    database()
        ->run([query = m_query](Connection& db) { return std::make_shared<const T>(query(db)); })
        .then(this, [this](std::shared_ptr<const T> value) { publish(std::move(value)); })
        .onFailed(this, [this](const std::exception& error) { fail(QString::fromUtf8(error.what())); });
}

template <class T>
void LiveQuery<T>::publish(std::shared_ptr<const T> fresh)
{
    if (endsLater([this, fresh] { publish(fresh); }))
        return;
    std::shared_ptr<const T> previous = m_value.shared();
    m_value = SharedValue<T>(std::move(fresh));
    runFinished();
    emit changed();
    // Once the watchers have moved on, the previous result is most often ours alone: it goes to the
    // worker to be freed, off the interface thread.
    if (Database* store = database())
        store->run([stale = std::move(previous)](Connection&) {});
}

} // namespace tavrik::sql
