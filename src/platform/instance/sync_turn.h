#pragma once

#include <QString>

namespace tavrik::instance {

// Which program syncs a profile. Two that both synced would count on the one sync number in the store,
// and each would miss what the other pulled. The main window syncs while it runs. Without it, the first
// other program over the profile that comes to sync takes the profile's sync lock and syncs until it
// ends; the system drops the lock then, however it ends, and the next one that comes to sync takes it.
class SyncTurn final {
public:
    static constexpr const char* debugPrefix = "sync turn: ";

    // The main window's lock, as the main window holds it, and the profile's sync lock.
    SyncTurn(QString mainLockPath, QString syncLockPath);
    ~SyncTurn();
    SyncTurn(const SyncTurn&) = delete;
    SyncTurn& operator=(const SyncTurn&) = delete;

    // Whether this program may sync now. Takes the sync lock when it is free, and keeps it while this
    // lives. A lock that cannot be opened says so and gives no turn: the changes wait in the store.
    bool isMine();

private:
    bool holdSyncLock();

    QString m_mainLockPath;
    QString m_syncLockPath;
    int m_syncLockFd = -1;
};

} // namespace tavrik::instance
