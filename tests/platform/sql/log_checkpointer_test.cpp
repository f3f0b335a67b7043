#include "async.h"

#include "platform/sql/connection.h"
#include "platform/sql/log_checkpointer.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tavrik;

namespace {

constexpr qint64 pageSize = 4096;

std::unique_ptr<sql::Connection> openLogged(const QString& path)
{
    auto db = sql::Connection::open(path);
    db->exec("PRAGMA page_size = 4096; PRAGMA journal_mode = WAL;");
    db->exec("CREATE TABLE IF NOT EXISTS blobs (data BLOB NOT NULL)");
    db->checkpointInBackground();
    return db;
}

// About one page per row, committed a few dozen rows at a time.
void commitPages(sql::Connection& db, int pages)
{
    for (int written = 0; written < pages; written += 50) {
        db.transaction([&] {
            for (int i = 0; i < 50; ++i)
                db.execute("INSERT INTO blobs (data) VALUES (randomblob(3500))");
        });
    }
}

} // namespace

// The commits' pages reach the file itself once the log passes its limit, without a commit copying them,
// and the file closes as SQLite leaves it: no log left beside it, every row in it.
TEST(LogCheckpointer, TheLogIsCopiedIntoTheFileInTheBackgroundAndEmptiedAtClose)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("t.db");
    auto db = openLogged(path);
    const qint64 emptyFile = QFileInfo(path).size();

    commitPages(*db, sql::LogCheckpointer::backgroundPages / 2);
    EXPECT_EQ(QFileInfo(path).size(), emptyFile) << "copied before the log reached its limit";

    commitPages(*db, sql::LogCheckpointer::backgroundPages);
    EXPECT_TRUE(test::waitUntil([&] { return QFileInfo(path).size() > 1000 * pageSize; }))
        << QFileInfo(path).size();

    db.reset();
    EXPECT_FALSE(QFileInfo::exists(path + "-wal"));
    auto reopened = sql::Connection::open(path);
    EXPECT_EQ(sql::integerOf(reopened->selectOne("SELECT COUNT(*) FROM blobs")->at(0)),
              sql::LogCheckpointer::backgroundPages * 3 / 2);
}
