/*
 * Opens sticky notes over the store file they share with the main window's container, and checks
 * what they show, save and remember. open() in the fixture has the manager set up a window over a
 * container of its own, while repository(), storedNote() and openStickies() look at the same file
 * from the main window's side. Changes cross between the two asynchronously, so tests poll for
 * them; the pauses before a save pass when a test advances the timers. Resetting the manager
 * stands for the program ending, the close button and dismiss() for the user closing a note, and
 * the two differ in what stays listed.
 */
#include "sticky_fixture.h"

#include "core/window_bus.h"
#include "features/motion/confetti_burst.h"
#include "features/motion/today_celebration.h"
#include "platform/sql/connection.h"
#include "platform/sql/table.h"
#include "features/tasks/task_list_view.h"
#include "features/tasks/task_rows_view.h"
#include "windows/edge_resizer.h"
#include "windows/list_sticky.h"
#include "windows/note_sticky.h"
#include "windows/note_sticky_controller.h"
#include "windows/sticky_bar.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSemaphore>
#include <QSizeGrip>
#include <QTest>
#include <QToolButton>
#include <QWindow>

namespace tavrik::windows {
namespace {

using namespace std::chrono_literals;

class StickyWindowTest : public test::StickyFixture {
protected:
    db::Note makeNote(const QString& title, const QString& body)
    {
        repo::NewNote options;
        options.body = body;
        return test::await(repository().createNote(title, options));
    }
    // Reads through the main window's database, not the sticky's, so it sees only what a sticky
    // has really committed. The result is empty when no note has the id; callers that dereference
    // it at once rely on the note having been created before.
    std::optional<db::Note> storedNote(const QString& id)
    {
        return test::await(appServices->databaseProvider.read().run(
            [id](sql::Connection& c) { return sql::selectById<db::NotesTable>(c, id); }));
    }
    // Keeps the order of allTasks(), which matters to the caller that takes back() as the task
    // just added.
    std::vector<db::Task> storedTasks(const QString& listId)
    {
        std::vector<db::Task> found;
        for (const db::Task& task : test::await(repository().allTasks()))
            if (task.listId == listId)
                found.push_back(task);
        return found;
    }
    // Each row as shown: "|" where the divider stands above it, ">" for a reference in a group.
    static QStringList shownRows(ListSticky& sticky)
    {
        QStringList out;
        // No view yet counts as no rows, so a test can start polling before the sticky has loaded
        // its list.
        if (!sticky.tasksView())
            return out;
        ui::TaskListModel& model = sticky.tasksView()->controller().model();
        for (int i = 0; i < model.taskRowCount(); ++i) {
            const ui::TaskRowInfo* info = model.infoAt(i);
            out << QString(info->partBreak ? "|" : "") + (info->inGroup ? ">" : "") + info->task.title;
        }
        return out;
    }
    // Keys go in at the cursor, which text loaded from the store need not leave at the end.
    // Without the move, "bc" typed into "a" could give "bca".
    static void typeAtEnd(QPlainTextEdit* editor, const QString& text)
    {
        editor->moveCursor(QTextCursor::End);
        QTest::keyClicks(editor, text);
    }
    // A press, a move and a release as the window system delivers them to the window: each at the same
    // point of the screen wherever the window has moved meanwhile.
    static void dragOnScreen(QWindow* handle, QPoint pressed, QPoint by)
    {
        // The target is fixed on the screen before the press, and turned into window coordinates
        // afresh for each event. With the window at 100,100, a press at 1,200 dragged by -40,30
        // aims at 61,330: the move is sent at -39,230, and once the window stands at 60,100 the
        // release is sent at 1,230.
        const QPoint to = handle->mapToGlobal(pressed) + by;
        QTest::mousePress(handle, Qt::LeftButton, {}, pressed);
        QTest::mouseMove(handle, handle->mapFromGlobal(to));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, handle->mapFromGlobal(to));
    }
};

TEST_F(StickyWindowTest, ANoteStickySavesTypingAfterAPauseAndWhenItCloses)
{
    const db::Note note = makeNote(QStringLiteral("Groceries"), QStringLiteral("milk"));
    StickyWindow* window = open(QStringLiteral("note"), note.id);
    ASSERT_NE(window, nullptr);
    auto* sticky = qobject_cast<NoteSticky*>(window->content());
    ASSERT_NE(sticky, nullptr);
    // Typing has to wait for the stored body, or the load could arrive after the keys and the text
    // would not be the one checked below.
    ASSERT_TRUE(test::waitUntil([&] { return sticky->editor()->toPlainText() == u"milk"; }));
    EXPECT_EQ(window->bar().titleLabel()->text(), u"Groceries");
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(window->windowTitle(), u"Sticky note");

    typeAtEnd(sticky->editor(), QStringLiteral(" and eggs"));
    // 599 ms and then 1 ms pin the pause at 600 ms: one step earlier the store must still hold the
    // old body.
    timers.advance(599ms);
    test::drainEvents();
    EXPECT_EQ(storedNote(note.id)->body, u"milk") << "nothing written before the pause ends";
    timers.advance(1ms);
    EXPECT_TRUE(test::waitUntil([&] { return storedNote(note.id)->body == u"milk and eggs"; }));

    typeAtEnd(sticky->editor(), QStringLiteral(", bread"));
    // The pointer turns null when the window is destroyed. Waiting for that, with the timers
    // standing still since the last key, shows that closing itself saved the text and that the
    // pause had no part in it.
    QPointer<StickyWindow> closing(window);
    ASSERT_TRUE(window->bar().closeButton()->isVisible());
    QTest::mouseClick(window->bar().closeButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return closing.isNull(); }));
    EXPECT_EQ(storedNote(note.id)->body, u"milk and eggs, bread")
        << "the last keystrokes are saved at closing";
    EXPECT_TRUE(openStickies().isEmpty()) << "a note the user closed is not reopened";
}

TEST_F(StickyWindowTest, TextTypedJustBeforeTheProgramEndsIsSavedAndTheNoteStaysListed)
{
    const db::Note note = makeNote(QStringLiteral("Plan"), QStringLiteral("a"));
    StickyWindow* window = open(QStringLiteral("note"), note.id);
    ASSERT_NE(window, nullptr);
    auto* sticky = qobject_cast<NoteSticky*>(window->content());
    ASSERT_TRUE(test::waitUntil([&] { return sticky->editor()->toPlainText() == u"a"; }));
    typeAtEnd(sticky->editor(), QStringLiteral("bc"));
    manager.reset(); // the program ends with the window open
    // Read without polling and without advancing the timers: the save has to be complete when the
    // manager's destructor returns, since nothing of the program would be left to finish it
    // afterwards.
    EXPECT_EQ(storedNote(note.id)->body, u"abc");
    EXPECT_EQ(openStickies(), QStringList{QStringLiteral("note:") + note.id});
}

TEST_F(StickyWindowTest, ChoosingAColourWritesTheNoteEvenWithTheColourItHas)
{
    const db::Note note = makeNote(QStringLiteral("Plan"), QString());
    StickyWindow* window = open(QStringLiteral("note"), note.id);
    ASSERT_NE(window, nullptr);
    auto* sticky = qobject_cast<NoteSticky*>(window->content());
    ASSERT_TRUE(test::waitUntil([&] { return sticky->colorButton() != nullptr; }));
    EXPECT_EQ(sticky->colorButton()->toolTip(), u"Colour");
    const QDateTime before = storedNote(note.id)->updatedAt;
    // The fixture's clock is a virtual one, so without this step a second write could carry the
    // same updatedAt as the first and would not be noticed.
    clock.advanceSecs(60);
    sticky->controller().setColor(note.color);
    EXPECT_TRUE(test::waitUntil([&] { return storedNote(note.id)->updatedAt > before; }));
    sticky->controller().setColor(QStringLiteral("#e53935"));
    EXPECT_TRUE(test::waitUntil([&] { return storedNote(note.id)->color == u"#e53935"; }));
}

TEST_F(StickyWindowTest, ABodyWrittenInTheMainWindowReplacesTheStickysText)
{
    const db::Note note = makeNote(QStringLiteral("Plan"), QStringLiteral("first"));
    StickyWindow* window = open(QStringLiteral("note"), note.id);
    ASSERT_NE(window, nullptr);
    auto* sticky = qobject_cast<NoteSticky*>(window->content());
    ASSERT_TRUE(test::waitUntil([&] { return sticky->editor()->toPlainText() == u"first"; }));

    // Goes through write() and not through repository(), because write() also tells the other
    // windows to refresh, and that message is what brings the sticky to read again.
    test::await(appServices->write([&](repo::Repository& repository) {
        return repository.updateNote(
            note.copyWith({.body = QStringLiteral("second"), .color = QStringLiteral("#e53935")}));
    }));
    EXPECT_TRUE(test::waitUntil([&] { return sticky->editor()->toPlainText() == u"second"; }));
    EXPECT_FALSE(window->appServices().syncServiceProvider.isMade())
        << "a sticky window re-reads on \"refresh\" but starts no sync of its own";
    // One second outlasts the 600 ms pause, so a save set off by the replaced text would have come
    // due by now.
    timers.advance(1s);
    EXPECT_EQ(storedNote(note.id)->body, u"second") << "taking the text over writes nothing back";
}

TEST_F(StickyWindowTest, AReadFromBeforeItsOwnSaveNeverPutsOlderTextBack)
{
    const db::Note note = makeNote(QStringLiteral("Plan"), QStringLiteral("a"));
    StickyWindow* window = open(QStringLiteral("note"), note.id);
    ASSERT_NE(window, nullptr);
    auto* sticky = qobject_cast<NoteSticky*>(window->content());
    ASSERT_TRUE(test::waitUntil([&] { return sticky->editor()->toPlainText() == u"a"; }));
    typeAtEnd(sticky->editor(), QStringLiteral("x"));

    // The sticky's store is held while a re-read of the note and then the save of "ax" queue behind:
    // the re-read answers "a" after the save has begun.
    db::AppDatabase& store = window->appServices().databaseProvider.read();
    QSemaphore held;
    // This job blocks the sticky's store until the semaphore is released, and whatever is asked of
    // the store meanwhile waits behind it. It refers to a local semaphore, so it is awaited before
    // the test goes on.
    const QFuture<void> holding = store.run([&held](sql::Connection&) { held.acquire(); });
    // Draining the events right after the notice puts the re-read in the queue first; the timers
    // are advanced only then, so the save comes second. The other way round, the re-read would
    // already answer "ax" and the test would show nothing.
    store.notifyChanged();
    test::drainEvents();
    timers.advance(NoteStickyController::saveDelay);
    held.release();
    test::await(holding);
    EXPECT_TRUE(test::waitUntil([&] { return storedNote(note.id)->body == u"ax"; }));
    test::drainEvents();
    EXPECT_EQ(sticky->editor()->toPlainText(), u"ax");

    // One more key shows that the sticky goes on from "ax": had the older "a" been taken over
    // anywhere, the next save would not give "axy".
    typeAtEnd(sticky->editor(), QStringLiteral("y"));
    timers.advance(NoteStickyController::saveDelay);
    EXPECT_TRUE(test::waitUntil([&] { return storedNote(note.id)->body == u"axy"; }))
        << storedNote(note.id)->body.toStdString();
}

TEST_F(StickyWindowTest, AListStickyAddsUndatedTasksAndCountsTheOpenOnes)
{
    const db::TaskList list = test::await(repository().createList(QStringLiteral("Errands")));
    StickyWindow* window = open(QStringLiteral("list"), list.id);
    ASSERT_NE(window, nullptr);
    auto* sticky = qobject_cast<ListSticky*>(window->content());
    ASSERT_NE(sticky, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return sticky->list().has_value(); }));
    EXPECT_EQ(window->bar().titleLabel()->text(), u"Errands");
    EXPECT_TRUE(sticky->emptyLabel()->isVisible());
    EXPECT_EQ(sticky->emptyLabel()->text(), u"Nothing here yet.");
    EXPECT_EQ(sticky->openLabel()->text(), u"0 open");

    // Return on a blank text must add nothing, so exactly one task is stored after both rounds,
    // and its title has none of the blanks typed first.
    QTest::keyClicks(sticky->input(), QStringLiteral("   "));
    QTest::keyClick(sticky->input(), Qt::Key_Return);
    QTest::keyClicks(sticky->input(), QStringLiteral("Post the letter"));
    QTest::keyClick(sticky->input(), Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return storedTasks(list.id).size() == 1; }));
    const db::Task added = storedTasks(list.id).front();
    EXPECT_EQ(added.title, u"Post the letter");
    EXPECT_FALSE(added.scheduledDate.has_value()) << "tasks of other lists get no date";
    EXPECT_TRUE(sticky->input()->text().isEmpty());
    EXPECT_TRUE(test::waitUntil([&] { return sticky->openLabel()->text() == u"1 open"; }));
    EXPECT_FALSE(sticky->emptyLabel()->isVisible());

    auto& mainWindowTasks = appServices->tasksOfListProvider(list.id);
    mainWindowTasks.value();
    EXPECT_TRUE(test::waitUntil([&] { return ui::valueOrEmpty(mainWindowTasks).size() == 1; }))
        << "the main window's rows follow the sticky's write";
}

TEST_F(StickyWindowTest, TodaysStickyDatesNewTasksTodayAndShowsOpenWorkFirst)
{
    const db::TaskList main = makeMainList();
    const db::Task done = test::await(repository().createTask(main.id, QStringLiteral("Done already")));
    test::await(repository().toggleTask(done));
    StickyWindow* window = open(QStringLiteral("main"));
    ASSERT_NE(window, nullptr);
    auto* sticky = qobject_cast<ListSticky*>(window->content());
    // The label alone is not enough to wait for, as a list without tasks reads "0 open" too; the
    // view has to be there as well.
    ASSERT_TRUE(
        test::waitUntil([&] { return sticky->tasksView() && sticky->openLabel()->text() == u"0 open"; }));
    EXPECT_EQ(window->bar().titleLabel()->text(), u"Today");

    sticky->input()->setText(QStringLiteral("Call the bank"));
    QTest::mouseClick(sticky->addButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return storedTasks(main.id).size() == 2; }));
    ASSERT_TRUE(test::waitUntil([&] { return sticky->openLabel()->text() == u"1 open"; }));
    const db::Task added = storedTasks(main.id).back();
    EXPECT_EQ(added.title, u"Call the bank");
    // value_or turns a missing date into an invalid one, so the check fails with a message where a
    // plain dereference would be undefined. The day is the one of the fixture's clock, at
    // midnight, and need not be the computer's own.
    EXPECT_EQ(added.scheduledDate.value_or(QDateTime()), QDateTime(clock.now().date(), QTime(0, 0)));
    EXPECT_TRUE(test::waitUntil([&] {
        return shownRows(*sticky) == QStringList{"Call the bank", "|Done already"};
    })) << shownRows(*sticky).join(u',').toStdString();
}

TEST_F(StickyWindowTest, AListStickyShowsTheOpenTasksThenADividerThenTheDoneOnes)
{
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, bool>> tasks; // title, done; in the list's order
        QStringList rows;
    };
    // Within each part the list's own order is kept: of A, B, C, D with B and D done, A and C come
    // first, then B and D, and the divider stands above B. With one part empty there is nothing to
    // divide, so no row has the mark.
    const std::vector<Case> cases{
        {"mixed", {{"A", false}, {"B", true}, {"C", false}, {"D", true}}, {"A", "C", "|B", "D"}},
        {"all done: no divider", {{"A", true}, {"B", true}}, {"A", "B"}},
        {"all open: no divider", {{"A", false}, {"B", false}}, {"A", "B"}},
    };
    for (const Case& c : cases) {
        const db::TaskList list = test::await(repository().createList(QString::fromLatin1(c.name)));
        for (const auto& [title, done] : c.tasks) {
            const db::Task task = test::await(repository().createTask(list.id, QString::fromLatin1(title)));
            if (done)
                test::await(repository().toggleTask(task));
        }
        // The windows of earlier cases stay open. Each case has a list of its own and so a key of
        // its own, which keeps open() from finding an earlier window.
        StickyWindow* window = open(QStringLiteral("list"), list.id);
        ASSERT_NE(window, nullptr) << c.name;
        auto* sticky = qobject_cast<ListSticky*>(window->content());
        EXPECT_TRUE(test::waitUntil([&] { return shownRows(*sticky) == c.rows; }))
            << c.name << ": " << shownRows(*sticky).join(u',').toStdString();
    }

    // The divider takes room of its own above the first done row.
    const db::TaskList list = test::await(repository().createList(QStringLiteral("Errands")));
    test::await(repository().createTask(list.id, QStringLiteral("Stamps")));
    test::await(repository().createTask(list.id, QStringLiteral("Bread")));
    test::await(
        repository().toggleTask(test::await(repository().createTask(list.id, QStringLiteral("Post")))));
    StickyWindow* window = open(QStringLiteral("list"), list.id);
    ASSERT_NE(window, nullptr);
    auto* sticky = qobject_cast<ListSticky*>(window->content());
    ASSERT_TRUE(test::waitUntil([&] { return shownRows(*sticky).size() == 3; }));
    test::drainEvents();
    ui::TaskRowsView* rows = sticky->tasksView()->rows();
    const auto heightOf = [&](int row) { return rows->visualRect(rows->model()->index(row, 0)).height(); };
    EXPECT_EQ(heightOf(0), heightOf(1));
    // Row 2 is "Post", the one task done here. Rows 0 and 1 give the height of a plain row, and
    // the divider adds 13 to it.
    EXPECT_EQ(heightOf(2), heightOf(1) + 13);
}

TEST_F(StickyWindowTest, TodaysStickyPutsEntriesWithOpenWorkFirstGroupsIncluded)
{
    const db::TaskList main = makeMainList();
    // The references are set on the same copy that is toggled afterwards, so the toggle starts
    // from a task that already has them.
    const auto create = [&](const char* title, bool done, std::optional<QString> projectTask = {}) {
        db::Task task = test::await(repository().createTask(main.id, QString::fromLatin1(title)));
        if (projectTask) {
            task.refProjectTaskId = projectTask;
            // No project with this id exists in the store, which is why the heading of the group
            // is the plain word "Project" in the rows expected below.
            task.refProjectId = QStringLiteral("project-without-row");
            test::await(repository().updateTask(task));
        }
        if (done)
            test::await(repository().toggleTask(task));
    };
    // The two plan tasks form one entry, and an entry counts as open when any task in it is.
    // "Review the plan" is done but stays with its group above the divider, while "Done first",
    // created before them all, goes below it.
    create("Done first", true);
    create("Call the bank", false);
    create("Draft the plan", false, QStringLiteral("pt-1"));
    create("Review the plan", true, QStringLiteral("pt-2"));
    StickyWindow* window = open(QStringLiteral("main"));
    ASSERT_NE(window, nullptr);
    auto* sticky = qobject_cast<ListSticky*>(window->content());
    // The group of a project without its own task has open work: it stands above the done task.
    EXPECT_TRUE(test::waitUntil([&] {
        return shownRows(*sticky) ==
               QStringList{"Call the bank", "Project", ">Draft the plan", ">Review the plan", "|Done first"};
    })) << shownRows(*sticky).join(u',').toStdString();
}

TEST_F(StickyWindowTest, TickingTheLastOpenTaskInAStickySetsOffConfettiWithoutAMessage)
{
    const db::TaskList list = test::await(repository().createList(QStringLiteral("Errands")));
    const db::Task stamps = test::await(repository().createTask(list.id, QStringLiteral("Stamps")));
    StickyWindow* window = open(QStringLiteral("list"), list.id);
    ASSERT_NE(window, nullptr);
    ui::TodayCelebration* celebration = window->celebration();
    ASSERT_NE(celebration, nullptr);
    EXPECT_EQ(celebration->content(), window->content());
    // The sticky has to have read the task as open before it is ticked. Ticked earlier, the first
    // read could show a list already finished, with no last task to celebrate.
    ASSERT_TRUE(
        test::waitUntil([&] { return window->appServices().allTasksProvider.value().data.has_value(); }));

    // The tick goes through the sticky's own container, as a click in that window would, and not
    // through the main window's.
    test::await(window->appServices().write(
        [stamps](repo::Repository& repository) { return repository.toggleTask(stamps); }));
    ASSERT_TRUE(test::waitUntil([&] { return celebration->burst() != nullptr; }));
    EXPECT_EQ(celebration->burstNumber(), 1);
    EXPECT_FALSE(celebration->burst()->message().has_value()) << "a sticky shows no message card";
}

TEST_F(StickyWindowTest, OpenStickiesKeepsOneEntryPerNoteAndSurvivesTheProcessEndingAndAQuit)
{
    const db::TaskList list = test::await(repository().createList(QStringLiteral("Errands")));
    const db::Note note = makeNote(QStringLiteral("Plan"), QString());
    ASSERT_NE(open(QStringLiteral("note"), note.id), nullptr);
    ASSERT_NE(open(QStringLiteral("list"), list.id), nullptr);
    // The note is opened a second time on purpose: the manager must neither make a third window
    // nor move the note to the end of the list.
    ASSERT_NE(open(QStringLiteral("note"), note.id), nullptr);
    EXPECT_EQ(manager->windows().size(), 2u) << "an open sticky note is shown again, not opened twice";
    EXPECT_EQ(openStickies(),
              (QStringList{QStringLiteral("note:") + note.id, QStringLiteral("list:") + list.id}));

    manager.reset(); // the process ends: no window is closed
    EXPECT_EQ(openStickies(),
              (QStringList{QStringLiteral("note:") + note.id, QStringLiteral("list:") + list.id}));
    makeManager();
    // Restoring follows the order of the stored list, so the note comes back as the first window
    // and the list as the second.
    test::await(manager->restoreStickies());
    ASSERT_EQ(manager->windows().size(), 2u);
    EXPECT_EQ(manager->windows()[0]->args().key(), QStringLiteral("note:") + note.id);
    EXPECT_EQ(manager->windows()[1]->args().key(), QStringLiteral("list:") + list.id);

    // The application's quit closes every window; only the user's close forgets one.
    QApplication::closeAllWindows();
    test::drainEvents();
    EXPECT_EQ(openStickies(),
              (QStringList{QStringLiteral("note:") + note.id, QStringLiteral("list:") + list.id}));
    makeManager();
    test::await(manager->restoreStickies());
    ASSERT_EQ(manager->windows().size(), 2u);
    // dismiss() is the user's close and takes the key off the stored list, unlike
    // closeAllWindows() above. The removal is a write to the store, hence the wait.
    manager->windows()[0]->dismiss();
    EXPECT_TRUE(
        test::waitUntil([&] { return openStickies() == QStringList{QStringLiteral("list:") + list.id}; }));
}

TEST_F(StickyWindowTest, AStickyWhoseWindowCannotBeSetUpIsNotListed)
{
    // Only the windows get the broken store; the manager keeps the main window's good one. So an
    // entry for the sticky could have been written, and the check below means that none is left
    // after the failure.
    manager = std::make_unique<StickyWindowManager>(
        [this]() -> db::AppDatabase& { return appServices->databaseProvider.read(); },
        [this] {
            ProviderOverrides overrides = test::stickyOverrides(*this);
            // A folder is no store: the window's set-up cannot read its settings.
            overrides.openDatabase = [this] { return std::make_unique<db::AppDatabase>(dir.path()); };
            return std::make_unique<Providers>(overrides);
        });
    // The failure travels through the future and is thrown by await, which is why the fixture's
    // open() is not used here.
    EXPECT_ANY_THROW(test::await(manager->openSticky(QStringLiteral("main"))));
    EXPECT_TRUE(openStickies().isEmpty());
    EXPECT_TRUE(test::waitUntil([&] {
        // The failed window goes by deleteLater, which a bare processEvents may leave for later.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return manager->windows().empty();
    }));
}

TEST_F(StickyWindowTest, SessionLostClosesEveryStickyWindow)
{
    makeMainList();
    const db::Note note = makeNote(QStringLiteral("Plan"), QString());
    ASSERT_NE(open(QStringLiteral("main")), nullptr);
    ASSERT_NE(open(QStringLiteral("note"), note.id), nullptr);
    // Sent from the main window's container. The stickies close on their own after that, so the
    // test waits for the manager's list to run empty.
    appServices->closeAllStickies();
    EXPECT_TRUE(test::waitUntil([&] { return manager->windows().empty(); }));
}

TEST_F(StickyWindowTest, OpenTheAppAsksTheMainWindowToShowItself)
{
    QStringList received;
    // Message and argument are joined into one entry, so the exact match on "show_main" also
    // proves that no route came with it; with "/settings" the entry would read
    // "show_main/settings".
    appServices->setWindowMessageHandler(
        [&](const QString& message, const QVariant& argument) { received << message + argument.toString(); });
    StickyWindow* window = open(QStringLiteral("main"));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->bar().openAppButton()->toolTip(), u"Open the app");
    QTest::mouseClick(window->bar().openAppButton(), Qt::LeftButton);
    EXPECT_TRUE(test::waitUntil([&] { return received == QStringList{QStringLiteral("show_main")}; }))
        << received.join(u',').toStdString();
}

TEST_F(StickyWindowTest, ThePinFollowsTheSettingAndTheButton)
{
    struct Case {
        std::optional<QString> setting;
        bool pinned;
    };
    // The case without a setting has to come first, as the value stays in the store once written.
    // A missing setting counts as pinned, like "1".
    for (const Case& c :
         {Case{std::nullopt, true}, Case{QStringLiteral("1"), true}, Case{QStringLiteral("0"), false}}) {
        // Written before the window opens, because the setting decides about the pin at the start
        // only; later the button does.
        if (c.setting)
            test::await(appServices->databaseProvider.read().setValue(QStringLiteral("sticky_pin_on_start"),
                                                                      *c.setting));
        makeManager();
        StickyWindow* window = open(QStringLiteral("main"));
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->pinned(), c.pinned);
        EXPECT_EQ(bool(window->windowFlags() & Qt::WindowStaysOnTopHint), c.pinned);
        // The tooltip names what a click would do, not the present state: a pinned window offers
        // to unpin.
        EXPECT_EQ(window->bar().pinButton()->toolTip(), c.pinned ? u"Unpin (stay on top)" : u"Pin on top");

        QTest::mouseClick(window->bar().pinButton(), Qt::LeftButton);
        EXPECT_EQ(window->pinned(), !c.pinned);
        EXPECT_EQ(bool(window->windowFlags() & Qt::WindowStaysOnTopHint), !c.pinned);
        // The window system goes by the flags of the QWindow, so these are checked besides the
        // widget's. Changing flags through QWidget::setWindowFlags would hide the window, hence
        // the check that it is still visible.
        EXPECT_EQ(bool(window->windowHandle()->flags() & Qt::WindowStaysOnTopHint), !c.pinned);
        EXPECT_TRUE(window->isVisible()) << "changing the pin does not hide the window";
        // A window pinned at opening is pinned once more after this delay. By then the user may
        // have unpinned it, and the late step must respect that.
        timers.advance(StickyWindow::pinAgainDelay);
        EXPECT_EQ(bool(window->windowFlags() & Qt::WindowStaysOnTopHint), !c.pinned)
            << "the late re-pin does not undo an unpin";
        // The next case needs a window that reads the setting anew, not the one whose pin was just
        // clicked.
        manager.reset();
    }
}

TEST_F(StickyWindowTest, DraggingTheBarMovesTheWindowWhereTheSystemDoesNot)
{
    StickyWindow* window = open(QStringLiteral("main"));
    ASSERT_NE(window, nullptr);
    window->move(100, 100);
    StickyBar& bar = window->bar();
    const QPointF at(40, 12);
    // The screen position is worked out from where the bar stands when the event is sent. The move
    // by 30,20 takes the window from 100,100 to 130,120; the release is then sent at a point
    // another 30,20 further on the screen, and must not move the window again.
    const auto send = [&](QEvent::Type type, QPointF local, Qt::MouseButtons buttons) {
        QMouseEvent event(type, local, bar.mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&bar, &event);
    };
    send(QEvent::MouseButtonPress, at, Qt::LeftButton);
    send(QEvent::MouseMove, at + QPointF(30, 20), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, at + QPointF(30, 20), Qt::NoButton);
    EXPECT_EQ(window->pos(), QPoint(130, 120));
}

TEST_F(StickyWindowTest, EdgesAndCornersAskTheWindowSystemToResizeFromThemInEitherDirection)
{
    StickyWindow* window = open(QStringLiteral("main"));
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->findChildren<EdgeResizer*>().size(), 1);
    // The window's own resizer has to go first, or both would answer each press. The new one
    // records the edges and returns true, which says that the system has taken the resize over, so
    // the geometry must stay as it was.
    delete window->findChild<EdgeResizer*>();
    std::vector<Qt::Edges> asked;
    new EdgeResizer(*window, [&asked](QWindow&, Qt::Edges edges) {
        asked.push_back(edges);
        return true;
    });
    QWindow* handle = window->windowHandle();
    struct Case {
        const char* name;
        QPoint at;
        Qt::Edges edges;
    };
    // The strip that can be grabbed covers the pixels 0 to grabWidth - 1. So edge is the last
    // pixel that still resizes and inside the first that does not. On the far sides counting
    // starts from the last pixel, 319 of 320 and 419 of 420.
    constexpr int inside = EdgeResizer::grabWidth;
    constexpr int edge = EdgeResizer::grabWidth - 1;
    // Over the bar at the top as well: the edges come before what lies under them.
    const Case cases[] = {
        {"left edge", {edge, 200}, Qt::LeftEdge},
        {"right edge", {319 - edge, 200}, Qt::RightEdge},
        {"top edge", {160, edge}, Qt::TopEdge},
        {"bottom edge", {160, 419}, Qt::BottomEdge},
        {"top left corner", {1, 1}, Qt::TopEdge | Qt::LeftEdge},
        {"top right corner", {319, edge}, Qt::TopEdge | Qt::RightEdge},
        {"bottom left corner", {edge, 419}, Qt::BottomEdge | Qt::LeftEdge},
        {"bottom right corner", {319, 419}, Qt::BottomEdge | Qt::RightEdge},
        {"just inside the left edge", {inside, 200}, {}},
        {"just inside the top edge", {160, inside}, {}},
    };
    // Edges are sides of the screen, not of the text: in a right-to-left window the left edge must
    // still ask for Qt::LeftEdge.
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::LeftToRight ? "left to right" : "right to left");
        window->setLayoutDirection(direction);
        window->setGeometry(100, 100, 320, 420);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            asked.clear();
            // Sent to the QWindow and not to a widget, so the press takes the way of a real one
            // and the resizer gets it before the bar or the content beneath.
            QTest::mousePress(handle, Qt::LeftButton, {}, c.at);
            QTest::mouseRelease(handle, Qt::LeftButton, {}, c.at);
            // A press off the edges must not ask at all: the expected vector is then empty, and
            // does not hold one entry without edges.
            EXPECT_EQ(asked, c.edges ? std::vector<Qt::Edges>{c.edges} : std::vector<Qt::Edges>{});
            EXPECT_EQ(window->geometry(), QRect(100, 100, 320, 420)) << "the window system resizes";
        }
    }
}

TEST_F(StickyWindowTest, WhereTheSystemDoesNotResizeTheWindowFollowsThePointerDownToItsSmallestSize)
{
    StickyWindow* window = open(QStringLiteral("main"));
    ASSERT_NE(window, nullptr);
    QWindow* handle = window->windowHandle();
    // The test depends on this answer: were the system to resize, the resizer would leave the
    // geometry alone and no case below could hold.
    ASSERT_FALSE(EdgeResizer::resizeBySystem(*handle, Qt::LeftEdge)) << "the test platform resizes nothing";
    struct Case {
        const char* name;
        QPoint pressed;
        QPoint by;
        QRect expected;
    };
    // From 100,100 at 320 by 420; the last two would shrink it below 240 by 200.
    for (const Case& c : {
             // A side ignores movement along itself: the right edge dragged by 40,30 widens 320 to
             // 360 and keeps the height. When the left or top side moves, the opposite one stays
             // put. In the last case 320 - 200 = 120 is raised to 240, so the left side moves by
             // 80 to 180 instead of 200, and the top by 220 to 320, with the far corner still at
             // 420,520.
             Case{"right edge", {318, 200}, {40, 30}, {100, 100, 360, 420}},
             Case{"bottom edge", {150, 418}, {40, 30}, {100, 100, 320, 450}},
             Case{"left edge", {1, 200}, {-40, 30}, {60, 100, 360, 420}},
             Case{"top left corner", {2, 2}, {30, 20}, {130, 120, 290, 400}},
             Case{"bottom right corner", {318, 418}, {-200, -300}, {100, 100, 240, 200}},
             Case{"top left corner past the smallest size", {2, 2}, {200, 300}, {180, 320, 240, 200}},
         }) {
        SCOPED_TRACE(c.name);
        window->setGeometry(100, 100, 320, 420);
        dragOnScreen(handle, c.pressed, c.by);
        EXPECT_EQ(window->geometry(), c.expected);
    }
}

TEST_F(StickyWindowTest, TheGripSitsInTheBottomCornerAtTheEndOfTheTextAndResizesFromThere)
{
    StickyWindow* window = open(QStringLiteral("main"));
    ASSERT_NE(window, nullptr);
    QWindow* handle = window->windowHandle();
    const EdgeResizer* edges = window->findChild<EdgeResizer*>();
    ASSERT_NE(edges, nullptr);
    struct Case {
        Qt::LayoutDirection direction;
        QPoint by;
        QRect expected;
    };
    // Dragging outwards by 50,40 gives 370 by 460 in both directions of text. From right to left
    // the grip is at the left, so x goes from 100 to 50 while the right side stays.
    for (const Case& c : {Case{Qt::LeftToRight, {50, 40}, {100, 100, 370, 460}},
                          Case{Qt::RightToLeft, {-50, 40}, {50, 100, 370, 460}}}) {
        const bool leftToRight = c.direction == Qt::LeftToRight;
        SCOPED_TRACE(leftToRight ? "left to right" : "right to left");
        window->setLayoutDirection(c.direction);
        window->setGeometry(100, 100, 320, 420);
        QSizeGrip* grip = window->sizeGrip();
        ASSERT_TRUE(grip->isVisible());
        const QRect placed = grip->geometry();
        EXPECT_EQ(leftToRight ? placed.bottomRight() : placed.bottomLeft(),
                  leftToRight ? window->rect().bottomRight() : window->rect().bottomLeft());
        const QPoint at = grip->mapTo(window, grip->rect().center());
        // The resizer takes presses in its strip before any widget does, so the grip can only be
        // used if its centre lies outside that strip.
        ASSERT_FALSE(edges->edgesAt(at)) << "the grip is reached past the edges";
        dragOnScreen(handle, at, c.by);
        EXPECT_EQ(window->geometry(), c.expected);
    }
}

TEST_F(StickyWindowTest, BoundsAreSavedAfterTheLastMoveAndRestoredAtOpening)
{
    const db::Note note = makeNote(QStringLiteral("Plan"), QString());
    const QString key = QStringLiteral("sticky_bounds:note:") + note.id;
    StickyWindow* window = open(QStringLiteral("note"), note.id);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->size(), QSize(320, 420)) << "the size of a sticky note never placed";
    // Placing the window at opening must not count as a move by the user, or every sticky ever
    // opened would get stored bounds.
    EXPECT_FALSE(stored(key).has_value()) << "opening is not a move";

    window->move(150, 120);
    // The resize comes 300 ms after the move and starts the pause again: at 499 ms after it, 799
    // ms after the move, nothing is stored, and at 500 ms one record holds both the new place and
    // the new size.
    timers.advance(300ms);
    window->resize(300, 260);
    timers.advance(499ms);
    test::drainEvents();
    EXPECT_FALSE(stored(key).has_value());
    timers.advance(1ms);
    EXPECT_TRUE(test::waitUntil([&] {
        return stored(key) == uR"({"x":150.0,"y":120.0,"w":300.0,"h":260.0})";
    })) << stored(key).value_or(QString()).toStdString();

    window->resize(100, 80);
    EXPECT_EQ(window->size(), QSize(240, 200)) << "never smaller than 240 by 200";

    // The size of 240 by 200 had no pause of 500 ms behind it, and ending the program does not
    // save bounds early as it does with text. So the note comes back with the 300 by 260 stored
    // before.
    manager.reset();
    makeManager();
    test::await(manager->restoreStickies());
    StickyWindow* reopened = manager->find(QStringLiteral("note:") + note.id);
    ASSERT_TRUE(test::waitUntil([&] { return reopened->isOpened(); }));
    EXPECT_EQ(reopened->geometry(), QRect(150, 120, 300, 260));
}

} // namespace
} // namespace tavrik::windows
