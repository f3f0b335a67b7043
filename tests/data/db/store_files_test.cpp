#include "async.h"
#include "debug_log.h"

#include "data/db/app_database.h"
#include "data/db/schema_upgrade.h"
#include "data/db/store_files.h"

#include <QDir>
#include <QFile>
#include <QProcess>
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
void openAndCheckModes(const QString& folder, mode_t folderMode = 0700)
{
    const QString path = QDir(folder).filePath(QStringLiteral("tavrik.db"));
    db::AppDatabase store(path);
    auto closeStore = qScopeGuard([&] { store.close().waitForFinished(); });
    test::await(store.setValue(QStringLiteral("k"), QStringLiteral("v")));
    EXPECT_EQ(modeOf(folder), folderMode);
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

TEST(StoreFiles, ThatAlreadyExistAreTightenedInAFolderThatKeepsItsMode)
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

    // Others may list the folder: the files keep their contents to themselves.
    openAndCheckModes(folder, 0755);
}

// A folder shared with other users (1777, as a shared folder is) or a link planted in the folder's place:
// the store is not opened there, and neither the folder nor what the link leads to changes.
TEST(StoreFiles, AFolderThatIsNotTheUsersOwnIsRefusedAndKeepsItsMode)
{
    struct Case {
        const char* name;
        mode_t mode;
        bool link;
        const char* reason;
    };
    const std::vector<Case> cases{
        {"a shared folder", 01777, false, "can be written by other users"},
        {"a link to a folder", 0755, true, "is a link, which is not followed"},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString shared = dir.filePath(QStringLiteral("shared"));
        ASSERT_TRUE(QDir().mkpath(shared));
        setMode(shared, c.mode);
        const QString folder = c.link ? dir.filePath(QStringLiteral("store")) : shared;
        if (c.link)
            ASSERT_TRUE(QFile::link(shared, folder));
        db::AppDatabase store(QDir(folder).filePath(QStringLiteral("tavrik.db")));
        try {
            test::await(store.setValue(QStringLiteral("k"), QStringLiteral("v")));
            ADD_FAILURE() << c.name << ": opened";
        } catch (const sql::Error& error) {
            EXPECT_TRUE(QString::fromUtf8(error.what())
                            .contains(QStringLiteral("the folder %1 %2").arg(folder, c.reason)))
                << c.name << ": " << error.what();
        }
        store.close().waitForFinished();
        EXPECT_EQ(modeOf(shared), c.mode) << c.name;
        EXPECT_TRUE(QDir(shared).isEmpty()) << c.name;
    }
}

// SQLite opens its files by name: one of them that is a link is left as it is, and so is its target.
TEST(StoreFiles, AreTightenedNeverThroughALink)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data/tavrik.db"));
    const QString target = dir.filePath(QStringLiteral("kept.txt"));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("data"))));
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    setMode(target, 0644);
    ASSERT_TRUE(QFile::link(target, path + QStringLiteral("-journal")));
    db::preparePrivateFiles(path);
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(modeOf(target), 0644u);
}

// SQLite's "unix-none" file system has no shared memory, so it refuses WAL and keeps a rollback journal.
TEST(StoreFiles, FileThatRefusesWriteAheadModeOpensInTheModeItKeepsAndSaysSo)
{
    QTemporaryDir dir;
    auto db = sql::Connection::open(dir.filePath(QStringLiteral("tavrik.db")), std::chrono::seconds(1),
                                    "unix-none");
    test::DebugLog log;
    ASSERT_NO_THROW(db::openSchema(*db));
    EXPECT_EQ(log.linesStartingWith(QStringLiteral("store: write-ahead logging is not available")).size(), 1)
        << log.lines().join(u'\n').toStdString();
    EXPECT_EQ(sql::textOf(db->selectOne(QStringLiteral("PRAGMA journal_mode"))->at(0)), "delete");
    EXPECT_EQ(sql::integerOf(db->selectOne(QStringLiteral("PRAGMA user_version"))->at(0)), db::schemaVersion);
    db->execute(QStringLiteral("INSERT INTO key_values (key, value) VALUES ('k', 'v')"));
    EXPECT_EQ(sql::textOf(db->selectOne(QStringLiteral("SELECT value FROM key_values"))->at(0)), "v");
}

// A window opening its store while another window of the same process has the file open must leave that
// window's locks in place: without them, another program closing the file takes itself for its only user
// and deletes the log and its index, and what the first window commits next no other program sees.
TEST(StoreFiles, AStoreOpenedBesideAnotherLeavesItsLocksToOtherPrograms)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tavrik.db"));
    const auto anotherProgram = [&path](const QString& sql) {
        QProcess program;
        program.start(QStringLiteral("sqlite3"), {path, sql});
        EXPECT_TRUE(program.waitForFinished(30'000));
        EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
        return QString::fromUtf8(program.readAllStandardOutput()).trimmed();
    };
    db::AppDatabase first(path);
    auto closeFirst = qScopeGuard([&] { first.close().waitForFinished(); });
    test::await(first.setValue(QStringLiteral("before"), QStringLiteral("1")));
    {
        db::AppDatabase second(path);
        test::await(second.getValue(QStringLiteral("before")));
        second.close().waitForFinished();
    }

    EXPECT_EQ(anotherProgram(QStringLiteral("SELECT value FROM key_values WHERE key = 'before'")), "1");
    EXPECT_TRUE(QFile::exists(path + QStringLiteral("-wal")));
    EXPECT_TRUE(QFile::exists(path + QStringLiteral("-shm")));
    test::await(first.setValue(QStringLiteral("after"), QStringLiteral("2")));
    EXPECT_EQ(anotherProgram(QStringLiteral("SELECT value FROM key_values WHERE key = 'after'")), "2");
}
