/*
 * Gathers file events on the store's "-wal" journal into one signal, sent when the quiet timer
 * runs out. The folder is watched as well, since a journal that does not exist yet cannot be.
 */
#include "overlay/store_change_watcher.h"

#include <QFileInfo>

#include <utility>

namespace tavrik::overlay {

StoreChangeWatcher::StoreChangeWatcher(const QString& storePath, TimerFactory& timers, QObject* parent)
    : QObject(parent)
    , m_journal(storePath + QStringLiteral("-wal"))
    , m_quiet(timers.create())
{
    m_watcher.addPath(QFileInfo(storePath).absolutePath());
    watchJournal();
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &StoreChangeWatcher::onChange);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] {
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
    // Qt stops watching a file that was removed or replaced, so the journal is added again at each
    // change.
    watchJournal();
    m_quiet->start(quietDelay, [this] {
        // Reading the flag also clears it, so it marks one signal only.
        if (std::exchange(m_ownWrites, false))
            emit ownChanged();
        else
            emit changed();
    });
}

} // namespace tavrik::overlay
