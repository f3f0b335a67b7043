#pragma once

#include <QSemaphore>

#include <atomic>
#include <memory>

namespace tavrik::test {

struct HeldCommitVfsState;

// SQLite's own file system with one catch: a writer can be held after its commit is in the write-ahead
// journal and before other connections see it. The journal's sync on commit comes in between, so the
// commit is held there (the connection must use "PRAGMA synchronous = FULL"). Connections opt in by
// naming the file system when they open.
class HeldCommitVfs final {
public:
    static constexpr const char* name = "tavrik-held-commit";

    HeldCommitVfs();
    ~HeldCommitVfs();
    HeldCommitVfs(const HeldCommitVfs&) = delete;
    HeldCommitVfs& operator=(const HeldCommitVfs&) = delete;

    // The next commit to the journal waits for release().
    void holdNextCommit() { m_holdNext = true; }
    // Whether a commit reached its hold within the time.
    bool waitUntilHeld(int timeoutMs = 5000) { return m_held.tryAcquire(1, timeoutMs); }
    void release() { m_released.release(); }

    // Called by the journal's sync.
    void onJournalSync();

private:
    std::unique_ptr<HeldCommitVfsState> m_state;
    std::atomic<bool> m_holdNext = false;
    QSemaphore m_held;
    QSemaphore m_released;
};

} // namespace tavrik::test
