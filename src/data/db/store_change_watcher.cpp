/*
 * Watches the store's "-wal" file and its folder, and gathers file events into one changed() or
 * ownChanged(). The folder watch notices a journal that appears later. Both watches lead to
 * onChange(), which puts off tell() by a timer or a queued call; skipOwnWrites() has to come
 * before that tell(), which picks the signal by its flag.
 */
#include "data/db/store_change_watcher.h"

#include "data/db/store_files.h"

#include <QDebug>
#include <QFileInfo>

#include <utility>

namespace tavrik::db {

StoreChangeWatcher::StoreChangeWatcher(const QString& storePath, TimerFactory& timers, QObject* parent)
    : StoreChangeWatcher(storePath, parent)
{
    m_quiet = timers.create();
}

StoreChangeWatcher::StoreChangeWatcher(const QString& storePath, QObject* parent)
    : QObject(parent)
    , m_journal(storePath + QStringLiteral("-wal"))
{
    const QString folder = QFileInfo(storePath).absolutePath();
    // Made as the store makes it, so that it is watched before the store is first opened.
    try {
        prepareStoreFolder(folder);
    } catch (const std::exception& error) {
        qDebug().noquote() << "store: cannot watch" << folder << error.what();
    }
    m_watcher.addPath(folder);
    watchJournal();
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &StoreChangeWatcher::onChange);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] {
        // Other files in the folder raise this too; only a journal that exists and is not yet
        // watched counts as a write.
        if (!m_watcher.files().contains(m_journal) && QFileInfo::exists(m_journal)) {
            watchJournal();
            onChange();
        }
    });
}

void StoreChangeWatcher::watchJournal()
{
    if (QFileInfo::exists(m_journal))
        m_watcher.addPath(m_journal);
}

void StoreChangeWatcher::onChange()
{
    watchJournal();
    if (m_quiet) {
        m_quiet->start(quietDelay, [this] { tell(); });
    } else if (!std::exchange(m_telling, true)) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Cleared before telling, so a change noticed while the signal is handled can
                // queue another call.
                m_telling = false;
                tell();
            },
            Qt::QueuedConnection);
    }
}

void StoreChangeWatcher::tell()
{
    // The flag covers one telling and is then spent.
    if (std::exchange(m_ownWrites, false))
        emit ownChanged();
    else
        emit changed();
}

} // namespace tavrik::db
