#include "platform/sql/log_checkpointer.h"

#include <sqlite3.h>

namespace tavrik::sql {

LogCheckpointer::LogCheckpointer(sqlite3* db)
    : m_path(QString::fromUtf8(sqlite3_db_filename(db, "main")))
{
    sqlite3_vfs* vfs = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_VFS_POINTER, &vfs) == SQLITE_OK && vfs)
        m_vfs = vfs->zName;
    sqlite3_wal_hook(db, &LogCheckpointer::afterCommit, this);
}

LogCheckpointer::~LogCheckpointer()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable())
        m_thread.join();
}

int LogCheckpointer::afterCommit(void* self, sqlite3* db, const char* schema, int pages)
{
    auto& checkpointer = *static_cast<LogCheckpointer*>(self);
    // The log starts over at a commit once everything in it has been copied.
    if (pages < checkpointer.m_pagesAtRequest)
        checkpointer.m_pagesAtRequest = 0;
    if (pages >= inlinePages) {
        sqlite3_wal_checkpoint_v2(db, schema, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    } else if (pages - checkpointer.m_pagesAtRequest >= backgroundPages) {
        // Once per so many pages, not after every commit: each copy ends with a flush of the file.
        checkpointer.m_pagesAtRequest = pages;
        checkpointer.request();
    }
    // A copy that fails or is left unfinished is tried again later.
    return SQLITE_OK;
}

void LogCheckpointer::request()
{
    std::lock_guard lock(m_mutex);
    m_due = true;
    if (!m_thread.joinable())
        m_thread = std::thread([this] { loop(); });
    m_wake.notify_one();
}

void LogCheckpointer::loop()
{
    // A connection of its own: the committing one belongs to its worker thread.
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(m_path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        m_vfs.isEmpty() ? nullptr : m_vfs.constData()) != SQLITE_OK) {
        sqlite3_close(db);
        db = nullptr;
    }
    // A connection learns that the file has a log by reading from it; until then it has nothing to copy.
    if (db && sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        db = nullptr;
    }
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_due || m_stopping; });
        if (m_stopping)
            break;
        m_due = false;
        lock.unlock();
        // Passive: never waits for a reader or a writer, and copies only what no reader still needs.
        if (db)
            sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        lock.lock();
    }
    lock.unlock();
    sqlite3_close(db);
}

} // namespace tavrik::sql
