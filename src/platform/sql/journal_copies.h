#pragma once

#include <optional>

namespace tavrik::sql {

// When the writer's write-ahead log is copied into the file, and by which connection: by the reader, so
// that no write waits for it, once the log holds a thousand frames not yet copied, as SQLite itself
// would; by the writer once the log is far behind, when the reader is gone or never comes to it.
// Not thread-safe: its owner holds a lock around it.
class JournalCopies {
public:
    enum class Copy { None, OnReader, OnWriter };

    static constexpr int framesPerCopy = 1000;

    void setReaderCopies(bool readerCopies) { m_readerCopies = readerCopies; }
    // After a commit that left this many frames in the log. A copy on the reader, once asked for, is
    // not asked for again until it has told copied().
    Copy afterCommit(int frames);
    // A copy is done: how many of the log's frames are in the file now, or none when it could not copy.
    void copied(Copy by, std::optional<int> frames);

private:
    bool m_readerCopies = false;
    bool m_readerAsked = false;
    int m_framesCopied = 0;
};

} // namespace tavrik::sql
