#include "held_commit_vfs.h"
#include "sticky_fixture.h"

#include "features/tasks/task_list_model.h"
#include "features/tasks/task_list_view.h"
#include "platform/sql/database.h"
#include "windows/list_sticky.h"

#include <QFileSystemWatcher>
#include <QSignalSpy>

namespace tavrik::windows {
namespace {

// The main window and a list sticky over one store, and another program's connection to its file, which
// shares no window messages with them.
class OtherWritersTest : public test::StickyFixture {
protected:
    OtherWritersTest()
        : otherProgram([path = storePath()] {
            auto connection =
                sql::Connection::open(path, db::AppDatabase::defaultBusyTimeout, test::HeldCommitVfs::name);
            // The journal is synced on every commit, which is where a commit can be held.
            connection->exec(QStringLiteral("PRAGMA synchronous = FULL"));
            return connection;
        })
    {
    }
    ~OtherWritersTest() override { test::await(otherProgram.close()); }

    QString storePath() const { return dir.filePath(QStringLiteral("tavrik.db")); }

    // Opens a sticky of a list with one task, and the main window's rows of that list.
    void openBoth()
    {
        list = test::await(repository().createList(QStringLiteral("Errands")));
        task = test::await(repository().createTask(list.id, QStringLiteral("Stamps")));
        window = open(QStringLiteral("list"), list.id);
        ASSERT_NE(window, nullptr);
        sticky = qobject_cast<ListSticky*>(window->content());
        ASSERT_NE(sticky, nullptr);
        appServices->tasksOfListProvider(list.id).value();
        ASSERT_TRUE(test::waitUntil([&] { return bothShow(QStringLiteral("Stamps")); }));
    }
    QString shownInTheMainWindow()
    {
        const repo::TaskRecords rows = ui::valueOrEmpty(appServices->tasksOfListProvider(list.id));
        return rows.size() == 1 ? rows.front().title : QString();
    }
    QString shownInTheSticky() const
    {
        if (!sticky->tasksView())
            return {};
        const ui::TaskListModel& model = sticky->tasksView()->controller().model();
        return model.taskRowCount() == 1 ? model.infoAt(0)->task.title : QString();
    }
    bool bothShow(const QString& title)
    {
        return shownInTheMainWindow() == title && shownInTheSticky() == title;
    }
    QFuture<void> renameElsewhere(const QString& title)
    {
        return otherProgram.run([id = task.id, title](sql::Connection& db) {
            db.execute(QStringLiteral("UPDATE tasks SET title = ? WHERE id = ?"), {title, id});
        });
    }
    // Until every look at the store under way in the sticky has been answered.
    void settle()
    {
        test::drainEvents();
        test::await(window->appServices().databaseProvider.read().run([](sql::Connection&) {}));
        test::drainEvents();
    }

    test::HeldCommitVfs vfs;
    sql::Database otherProgram;
    db::TaskList list;
    db::Task task;
    StickyWindow* window = nullptr;
    ListSticky* sticky = nullptr;
};

TEST_F(OtherWritersTest, AnotherProgramsCommitReachesTheMainWindowsRowsAndAStickyWithoutAPause)
{
    ASSERT_NO_FATAL_FAILURE(openBoth());
    QFileSystemWatcher journal({storePath() + QStringLiteral("-wal")});
    QSignalSpy journalWritten(&journal, &QFileSystemWatcher::fileChanged);

    // The windows hear the journal written and look before the commit shows, as they may when the other
    // program is slower than they are.
    vfs.holdNextCommit();
    const QFuture<void> renaming = renameElsewhere(QStringLiteral("Post the stamps"));
    ASSERT_TRUE(vfs.waitUntilHeld());
    EXPECT_TRUE(test::waitUntil([&] { return journalWritten.count() > 0; }));
    test::drainEvents();
    EXPECT_TRUE(bothShow(QStringLiteral("Stamps")));
    vfs.release();
    test::await(renaming);

    EXPECT_TRUE(test::waitUntil([&] { return bothShow(QStringLiteral("Post the stamps")); }))
        << "main: " << shownInTheMainWindow().toStdString()
        << "; sticky: " << shownInTheSticky().toStdString();
}

TEST_F(OtherWritersTest, AWindowsWriteIsReadOnceByAnotherWindowAndAnotherProgramsWriteStillOnce)
{
    ASSERT_NO_FATAL_FAILURE(openBoth());
    // Opening the sticky is a write of the main window too (the list of open stickies), which a loaded
    // machine can tell the sticky only now.
    settle();
    QSignalSpy rereads(&window->appServices().databaseProvider.read(), &sql::Database::tablesChanged);

    // The main window's write reaches the sticky both through "refresh" and through the store file.
    test::await(appServices->write([this](repo::Repository& r) {
        return r.updateTask(task.copyWith({.title = QStringLiteral("Post the stamps")}));
    }));
    EXPECT_TRUE(test::waitUntil([&] { return shownInTheSticky() == u"Post the stamps"; }));
    settle();
    EXPECT_EQ(rereads.count(), 1);

    test::await(renameElsewhere(QStringLiteral("Buy stamps")));
    EXPECT_TRUE(test::waitUntil([&] { return bothShow(QStringLiteral("Buy stamps")); }));
    settle();
    EXPECT_EQ(rereads.count(), 2);
}

} // namespace
} // namespace tavrik::windows
