#include "async.h"

#include "data/db/app_database.h"
#include "data/db/schema_upgrade.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace tavrik;

namespace {

mode_t modeOf(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}

void setMode(const QString& path, mode_t mode)
{
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
}

// Opens the store and writes, so the database and its -wal and -shm files exist while it is open.
void openAndCheckModes(const QString& folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("tavrik.db"));
    db::AppDatabase store(path);
    auto closeStore = qScopeGuard([&] { store.close().waitForFinished(); });
    test::await(store.setValue(QStringLiteral("k"), QStringLiteral("v")));
    EXPECT_EQ(modeOf(folder), 0700u);
    for (const QString& file : {path, path + "-wal", path + "-shm"}) {
        ASSERT_TRUE(QFile::exists(file)) << file.toStdString();
        EXPECT_EQ(modeOf(file), 0600u) << file.toStdString();
    }
}

} // namespace

TEST(StoreFiles, AreMadeForTheirOwnerOnly)
{
    QTemporaryDir dir;
    openAndCheckModes(dir.filePath(QStringLiteral("app/data")));
}

TEST(StoreFiles, ThatAlreadyExistAreTightened)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("data"));
    const QString path = QDir(folder).filePath(QStringLiteral("tavrik.db"));
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        db::AppDatabase store(path);
        test::await(store.setValue(QStringLiteral("k"), QStringLiteral("v")));
        test::await(store.close());
    }
    // As an older version left them, journal files included.
    for (const QString& file : {path + "-wal", path + "-shm"}) {
        QFile journal(file);
        ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
    }
    setMode(folder, 0755);
    for (const QString& file : {path, path + "-wal", path + "-shm"})
        setMode(file, 0644);

    openAndCheckModes(folder);
}

// SQLite's "unix-none" file system has no shared memory, so it refuses WAL and keeps a rollback journal.
TEST(StoreFiles, FileThatRefusesWriteAheadModeOpensInTheModeItKeeps)
{
    QTemporaryDir dir;
    auto db = sql::Connection::open(dir.filePath(QStringLiteral("tavrik.db")), std::chrono::seconds(1),
                                    "unix-none");
    ASSERT_NO_THROW(db::openSchema(*db));
    EXPECT_EQ(sql::textOf(db->selectOne(QStringLiteral("PRAGMA journal_mode"))->at(0)), "delete");
    EXPECT_EQ(sql::integerOf(db->selectOne(QStringLiteral("PRAGMA user_version"))->at(0)), db::schemaVersion);
    db->execute(QStringLiteral("INSERT INTO key_values (key, value) VALUES ('k', 'v')"));
    EXPECT_EQ(sql::textOf(db->selectOne(QStringLiteral("SELECT value FROM key_values"))->at(0)), "v");
}
