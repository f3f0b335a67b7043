#pragma once

#include "platform/timers.h"

#include <QFileSystemWatcher>
#include <QObject>

#include <chrono>
#include <memory>

namespace tavrik::db {

// Tells when the store file has been written, by this program or another one: SQLite appends every
// commit to the write-ahead journal beside the file. A burst of commits is told once, after a pause, or
// without timers at the next turn of the event loop.
class StoreChangeWatcher final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds quietDelay{300};

    StoreChangeWatcher(const QString& storePath, TimerFactory& timers, QObject* parent = nullptr);
    explicit StoreChangeWatcher(const QString& storePath, QObject* parent = nullptr);

    // The burst under way, or the next one, is this program's own writing, which it has read already.
    void skipOwnWrites() { m_ownWrites = true; }

signals:
    void changed();
    // A burst of this program's own writing, which changed() did not tell.
    void ownChanged();

private:
    void onChange();
    void tell();
    // The journal comes and goes with the last connection: it is watched again whenever it is back.
    void watchJournal();

    QString m_journal;
    QFileSystemWatcher m_watcher;
    std::unique_ptr<Timer> m_quiet;
    bool m_ownWrites = false;
    bool m_telling = false;
};

} // namespace tavrik::db
