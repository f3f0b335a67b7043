#include "async.h"

#include "platform/sql/database.h"
#include "platform/sql/journal_copies.h"

#include <QFileInfo>
#include <QSemaphore>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tavrik;

namespace {

// A store with a reader, as the application opens its own; its reader is held until released.
class JournalCheckpointTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_store = std::make_unique<sql::Database>(
            [path = path()] {
                auto db = sql::Connection::open(path);
                db->exec(
                    QStringLiteral("PRAGMA journal_mode = WAL;"
                                   "CREATE TABLE IF NOT EXISTS pages (id INTEGER PRIMARY KEY, body BLOB)"));
                return db;
            },
            [path = path()] {
                auto db = sql::Connection::open(path);
                db->exec(QStringLiteral("PRAGMA query_only = ON"));
                return db;
            });
        awaitReader();
        m_reading = m_store->read([this](sql::Connection&) { m_held.acquire(); });
    }
    void TearDown() override
    {
        releaseReader();
        test::await(m_store->close());
    }

    QString path() const { return m_dir.filePath(QStringLiteral("store.db")); }
    qint64 fileSize() const { return QFileInfo(path()).size(); }

    // One commit of this many pages or so.
    void writePages(int pages)
    {
        test::await(m_store->run([pages](sql::Connection& db) {
            db.exec(
                QStringLiteral("BEGIN; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                               "WHERE i < %1) INSERT INTO pages (body) SELECT zeroblob(3000) FROM n; COMMIT")
                    .arg(pages));
        }));
    }
    void releaseReader()
    {
        if (m_reading.isFinished())
            return;
        m_held.release();
        test::await(m_reading);
    }
    // Everything asked of the reader so far has been done.
    void awaitReader()
    {
        test::await(m_store->read([](sql::Connection&) {}));
    }

    QTemporaryDir m_dir;
    QSemaphore m_held;
    std::unique_ptr<sql::Database> m_store;
    QFuture<void> m_reading;
};

} // namespace

// A commit that fills the journal does not copy it into the file itself, and waits for no one: the reader
// copies it once it is free.
TEST_F(JournalCheckpointTest, TheJournalIsCopiedIntoTheFileByTheReaderNotByTheWrite)
{
    const qint64 empty = fileSize();
    writePages(1500);
    EXPECT_EQ(fileSize(), empty);

    releaseReader();
    awaitReader();
    EXPECT_GT(fileSize(), empty + 1000 * 3000);
}

// A reader that does not come to it (busy, or failed to open) leaves the journal to grow only so far:
// the writer then copies it as SQLite itself would.
TEST_F(JournalCheckpointTest, AJournalFarBehindIsCopiedByTheWriter)
{
    const qint64 empty = fileSize();
    writePages(5000);
    EXPECT_GT(fileSize(), empty + 4000 * 3000);
}

// Under steady writes a copy on the reader seldom catches up with the last commit, so the log keeps its
// frames past the first thousand: the next copy waits for a thousand more, not for the next commit.
TEST(JournalCopies, ACopyIsAskedForOnceAThousandFramesAreNotYetInTheFile)
{
    using Copy = sql::JournalCopies::Copy;
    sql::JournalCopies copies;
    copies.setReaderCopies(true);
    EXPECT_EQ(copies.afterCommit(999), Copy::None);
    EXPECT_EQ(copies.afterCommit(1000), Copy::OnReader);
    EXPECT_EQ(copies.afterCommit(1010), Copy::None) << "one copy on the reader at a time";
    copies.copied(Copy::OnReader, 1005);
    EXPECT_EQ(copies.afterCommit(1020), Copy::None);
    EXPECT_EQ(copies.afterCommit(2004), Copy::None);
    EXPECT_EQ(copies.afterCommit(2005), Copy::OnReader);
    copies.copied(Copy::OnReader, std::nullopt);
    EXPECT_EQ(copies.afterCommit(2010), Copy::OnReader) << "a copy that failed is tried again";
    copies.copied(Copy::OnReader, 2010);

    // The log started again from its beginning.
    EXPECT_EQ(copies.afterCommit(12), Copy::None);
    EXPECT_EQ(copies.afterCommit(1000), Copy::OnReader);
    copies.copied(Copy::OnReader, 900);
    EXPECT_EQ(copies.afterCommit(4000), Copy::OnWriter) << "the log is far behind";
    copies.copied(Copy::OnWriter, 4000);
    EXPECT_EQ(copies.afterCommit(4100), Copy::None);

    copies.setReaderCopies(false);
    EXPECT_EQ(copies.afterCommit(5100), Copy::OnWriter) << "the reader is closing";
}
