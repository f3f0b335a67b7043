#pragma once

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <mutex>
#include <thread>

struct sqlite3;

namespace tavrik::sql {

// Copies what a connection's commits left in the write-ahead log into the database file on a thread of
// its own. SQLite would otherwise do it inside the commit that fills the log past its limit, and that
// commit would wait for the copy and for the file's flush. Durability does not change: each commit has
// already flushed the log before the copy starts.
class LogCheckpointer {
public:
    // Pages added to the log after which a copy starts in the background (SQLite's own limit for the
    // copy inside the commit), and pages in the log past which the committing connection copies itself:
    // the log starts over only when a copy has caught up before the next commit, so a run of commits
    // with no pause in between would otherwise grow it for ever.
    static constexpr int backgroundPages = 1000;
    static constexpr int inlinePages = 10 * backgroundPages;

    // Takes over the connection's copies from SQLite's own. The connection is only closed after this.
    explicit LogCheckpointer(sqlite3* db);
    ~LogCheckpointer();
    LogCheckpointer(const LogCheckpointer&) = delete;
    LogCheckpointer& operator=(const LogCheckpointer&) = delete;

private:
    static int afterCommit(void* self, sqlite3* db, const char* schema, int pages);
    void request();
    void loop();

    int m_pagesAtRequest = 0; // the committing thread's
    QString m_path;
    QByteArray m_vfs; // the committing connection's, so that both lock the file alike
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_due = false;
    bool m_stopping = false;
    std::thread m_thread; // started at the first copy
};

} // namespace tavrik::sql
