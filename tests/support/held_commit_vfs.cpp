/*
 * Registers a SQLite file system that passes the work on to the default one and steps in at the
 * sync of the write-ahead journal. Opening a file puts a wrapper in front of the real one, with a
 * method table that forwards its calls. The journal's sync goes through the owner, where two
 * semaphores hold the committing thread. A test calls holdNextCommit() before the commit, then
 * waitUntilHeld() and release() from another thread.
 */
#include "held_commit_vfs.h"

#include <sqlite3.h>

#include <stdexcept>

namespace tavrik::test {

struct HeldCommitVfsState {
    sqlite3_vfs vfs;
    sqlite3_vfs* real;
    HeldCommitVfs* owner;
};

namespace {

// Our file wraps the real one, which SQLite allocates right behind it.
struct HeldFile {
    // The base must come first: SQLite knows only a sqlite3_file pointer, which is cast back to
    // this type.
    sqlite3_file base;
    HeldCommitVfs* owner;
    bool journal;
    sqlite3_file* real;
};

sqlite3_file* realOf(sqlite3_file* file)
{
    return reinterpret_cast<HeldFile*>(file)->real;
}

template <auto Method>
struct Forward;

// Deduces the argument types from a member of SQLite's method table and makes a plain function of
// the same signature. For xRead, call() takes the file, buffer, amount and offset, and hands the
// last three to the real file's xRead.
template <class Result, class... Args, Result (*sqlite3_io_methods::*Method)(sqlite3_file*, Args...)>
struct Forward<Method> {
    static Result call(sqlite3_file* file, Args... args)
    {
        sqlite3_file* real = realOf(file);
        return (real->pMethods->*Method)(real, args...);
    }
};

int syncHeld(sqlite3_file* file, int flags)
{
    auto* held = reinterpret_cast<HeldFile*>(file);
    if (held->journal)
        held->owner->onJournalSync();
    return held->real->pMethods->xSync(held->real, flags);
}

// The entries follow the order of SQLite's struct. Version 3 announces the shared memory methods,
// which the write-ahead journal uses, and the memory mapping ones.
const sqlite3_io_methods heldMethods = {
    3,
    Forward<&sqlite3_io_methods::xClose>::call,
    Forward<&sqlite3_io_methods::xRead>::call,
    Forward<&sqlite3_io_methods::xWrite>::call,
    Forward<&sqlite3_io_methods::xTruncate>::call,
    syncHeld,
    Forward<&sqlite3_io_methods::xFileSize>::call,
    Forward<&sqlite3_io_methods::xLock>::call,
    Forward<&sqlite3_io_methods::xUnlock>::call,
    Forward<&sqlite3_io_methods::xCheckReservedLock>::call,
    Forward<&sqlite3_io_methods::xFileControl>::call,
    Forward<&sqlite3_io_methods::xSectorSize>::call,
    Forward<&sqlite3_io_methods::xDeviceCharacteristics>::call,
    Forward<&sqlite3_io_methods::xShmMap>::call,
    Forward<&sqlite3_io_methods::xShmLock>::call,
    Forward<&sqlite3_io_methods::xShmBarrier>::call,
    Forward<&sqlite3_io_methods::xShmUnmap>::call,
    Forward<&sqlite3_io_methods::xFetch>::call,
    Forward<&sqlite3_io_methods::xUnfetch>::call,
};

int openHeld(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    auto* state = static_cast<HeldCommitVfsState*>(vfs->pAppData);
    auto* held = reinterpret_cast<HeldFile*>(file);
    held->base.pMethods = nullptr;
    held->owner = state->owner;
    // Set for the write-ahead journal alone, so syncs of the database file are not held.
    held->journal = flags & SQLITE_OPEN_WAL;
    held->real = reinterpret_cast<sqlite3_file*>(held + 1);
    const int rc = state->real->xOpen(state->real, name, held->real, flags, outFlags);
    // SQLite closes what it was given methods for, also after a failed open.
    if (held->real->pMethods)
        held->base.pMethods = &heldMethods;
    return rc;
}

} // namespace

HeldCommitVfs::HeldCommitVfs()
    : m_state(std::make_unique<HeldCommitVfsState>())
{
    m_state->real = sqlite3_vfs_find(nullptr);
    if (!m_state->real || m_state->real->iVersion < 2)
        throw std::runtime_error("no default SQLite file system to hold commits on");
    // The real file system's other methods take no state of their own from the file system they get.
    m_state->vfs = *m_state->real;
    m_state->vfs.pNext = nullptr;
    // SQLite sets aside this many bytes per file, so it must cover both: a wrapper of 32 and a
    // real file of 120 make 152.
    m_state->vfs.szOsFile = int(sizeof(HeldFile)) + m_state->real->szOsFile;
    m_state->vfs.zName = name;
    m_state->vfs.pAppData = m_state.get();
    m_state->vfs.xOpen = openHeld;
    m_state->owner = this;
    // The zero keeps this from becoming the default file system.
    sqlite3_vfs_register(&m_state->vfs, 0);
}

HeldCommitVfs::~HeldCommitVfs()
{
    // Connections opened through it must be closed by now, since their files point to this object
    // and its state.
    sqlite3_vfs_unregister(&m_state->vfs);
}

void HeldCommitVfs::onJournalSync()
{
    // Tests and clears the request in one step, so each holdNextCommit() holds a single sync.
    if (!m_holdNext.exchange(false))
        return;
    // Tells the test first, then sleeps without a time limit. A release() made earlier is
    // remembered by the semaphore and lets the commit straight through.
    m_held.release();
    m_released.acquire();
}

} // namespace tavrik::test
