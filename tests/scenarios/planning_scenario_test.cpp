#include "scenario_fixture.h"

#include "core/direction/text_direction.h"
#include "features/app_menu/app_menu.h"
#include "features/home/focus_card.h"
#include "features/home/home_screen.h"
#include "features/home/list_card.h"
#include "features/home/lists_section.h"
#include "features/home/main_section.h"
#include "features/lists/list_screen.h"
#include "features/lists/main_full_screen.h"
#include "features/motion/today_celebration.h"
#include "features/shared/bottom_sheet.h"
#include "features/shared/sheet_entry.h"
#include "features/shell/shell_tabs.h"
#include "features/tasks/task_list_model.h"
#include "features/tasks/task_list_view.h"
#include "features/tasks/task_rows_view.h"
#include "platform/sql/connection.h"

#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QToolButton>

namespace tavrik::ui {
namespace {

class PlanningScenarioTest : public ScenarioFixture {
protected:
    // The Today tab's screen stays alive while another tab is shown.
    MainSection& mainSection() { return *home->mainSection(); }
    std::vector<db::Task> todaysTasks() { return mainSection().controller().tasks().toVector(); }
    std::optional<db::Task> todays(const std::function<bool(const db::Task&)>& matches)
    {
        for (const db::Task& task : todaysTasks())
            if (matches(task))
                return task;
        return std::nullopt;
    }
    std::optional<db::Task> todaysTitled(const QString& title)
    {
        return todays([&](const db::Task& task) { return task.title == title && !task.refTaskId; });
    }

    // Tasks an earlier sync brought, made a day ago: stored, nothing queued.
    void storeSynced(int count, const std::function<void(db::Task& task, int n)>& fill)
    {
        const QDateTime created = appServices->clock().now().addDays(-1);
        test::await(appServices->databaseProvider.read().run([&](sql::Connection& db) {
            db.transaction([&] {
                for (int n = 0; n < count; ++n) {
                    db::Task task{.createdAt = created, .updatedAt = created};
                    fill(task, n);
                    sql::insert<db::TasksTable>(db, task);
                }
            });
        }));
    }

    // The sync the timers start once a minute.
    ::testing::AssertionResult syncOnce()
    {
        const int before = server.requestCount("/sync/");
        timers.advance(std::chrono::seconds(60));
        if (test::waitUntil([&] {
                return server.requestCount("/sync/") > before && syncState() == sync::SyncState::synced;
            }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no sync ended";
    }
    ::testing::AssertionResult doneOnServer(const QString& taskId)
    {
        const auto row = onServer("task", taskId);
        if (!row)
            return ::testing::AssertionFailure() << "not on the server";
        if (!row->value("done_at", Json()).is_string())
            return ::testing::AssertionFailure() << row->dump();
        return ::testing::AssertionSuccess();
    }

    // A click on one part of a task's row, where the user sees it.
    ::testing::AssertionResult clickRowPart(TaskRowsView* rows, const QString& taskId, TaskRowPart part)
    {
        if (!rows)
            return ::testing::AssertionFailure() << "no rows";
        const QRect at = rows->partRect(taskId, part);
        if (at.isEmpty())
            return ::testing::AssertionFailure() << "the row part is not shown";
        return click(rows->viewport(), at.center());
    }

    // Picks the entry of that title in the open action sheet.
    ::testing::AssertionResult pickFromSheet(const QString& title)
    {
        SheetEntry* found = nullptr;
        test::waitUntil([&] {
            BottomSheet* sheet = BottomSheet::openOver(root.get());
            if (!sheet)
                return false;
            for (SheetEntry* entry : sheet->findChildren<SheetEntry*>())
                if (entry->title() == title && entry->isVisible())
                    found = entry;
            return found != nullptr;
        });
        if (!found)
            return ::testing::AssertionFailure() << "no sheet entry " << title.toStdString();
        return click(found);
    }

    // Started as main, signed in and past the introduction, on the home screen with its add row.
    void startSignedInAtHome()
    {
        startAsMain();
        root->resize(1280, 900);
        ASSERT_NO_FATAL_FAILURE(signInWithTheMailedCode());
        ASSERT_NO_FATAL_FAILURE(skipTheIntroduction());
        ASSERT_TRUE(
            test::waitUntil([&] { return (home = shownWidget<HomeScreen>()) && mainSection().addField(); }));
    }

    void addForToday(const QString& title)
    {
        QLineEdit* field = mainSection().addField();
        ASSERT_NE(field, nullptr);
        ASSERT_TRUE(click(field));
        QTest::keyClicks(field, title);
        QTest::keyClick(field, Qt::Key_Return);
        ASSERT_TRUE(test::waitUntil([&] { return todaysTitled(title).has_value(); })) << title.toStdString();
    }

    // The id and the body of the stored note of that title, or nothing.
    QStringList storedNote(const QString& title)
    {
        return test::await(appServices->databaseProvider.read().run([title](sql::Connection& db) {
            for (const sql::Row& row : db.select(QStringLiteral("SELECT id, title, body FROM notes")))
                if (row.text(1) == title)
                    return QStringList{row.text(0), row.text(2)};
            return QStringList();
        }));
    }

    QPointer<HomeScreen> home;

    std::optional<Json> onServer(const char* entity, const QString& id)
    {
        return server.row(entity, id.toStdString());
    }
};

TEST_F(PlanningScenarioTest, ADayPlannedTickedExportedAndImportedReachesTheServer)
{
    const AppLocalizationsEn en;
    ASSERT_NO_FATAL_FAILURE(startSignedInAtHome());

    // Two tasks for today through the add row.
    ASSERT_NO_FATAL_FAILURE(addForToday(QStringLiteral("Call Sam")));
    ASSERT_NO_FATAL_FAILURE(addForToday(QStringLiteral("Pay rent")));

    // Data the user already has: a project and one of its lists with a task.
    const db::Project garden = test::await(appServices->write([](repo::Repository& r) {
        return r.createProject(QStringLiteral("Garden"), std::nullopt, QString(), true);
    }));
    const db::TaskList beds = test::await(
        appServices->write([](repo::Repository& r) { return r.createList(QStringLiteral("Beds")); }));
    test::await(appServices->write([&](repo::Repository& r) { return r.setListProject(beds, garden.id); }));
    const db::Task seeds = test::await(appServices->write(
        [&](repo::Repository& r) { return r.createTask(beds.id, QStringLiteral("Sow the seeds")); }));

    // The list's page from its card, and "Put on Today" from its task's action sheet.
    ASSERT_TRUE(chooseTab(tabs::lists));
    ListCard* card = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        return (card = shownWidget<ListCard>([&](ListCard* found) { return found->list().id == beds.id; }));
    }));
    ASSERT_TRUE(click(card));
    ListScreen* bedsPage = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        bedsPage = shownWidget<ListScreen>();
        return bedsPage && bedsPage->showsList() && bedsPage->taskList() &&
               !bedsPage->taskList()->rows()->partRect(seeds.id, TaskRowPart::moreButton).isEmpty();
    }));
    ASSERT_TRUE(clickRowPart(bedsPage->taskList()->rows(), seeds.id, TaskRowPart::moreButton));
    ASSERT_TRUE(pickFromSheet(en.todayPutOn()));
    ASSERT_TRUE(test::waitUntil([&] {
        return todays([&](const db::Task& task) { return task.refTaskId == seeds.id; }).has_value();
    }));
    ASSERT_TRUE(chooseTab(tabs::today));
    const db::Task seedsToday = *todays([&](const db::Task& task) { return task.refTaskId == seeds.id; });
    TaskRowsView* rows = mainSection().listView()->rows();
    EXPECT_FALSE(rows->partRect(seedsToday.id, TaskRowPart::checkBox).isEmpty())
        << "the reference shows on the home screen under its project";

    // "Set as ongoing" from the action sheet of one of today's tasks; the card above the list shows it.
    const db::Task callSam = *todaysTitled(QStringLiteral("Call Sam"));
    ASSERT_TRUE(clickRowPart(rows, callSam.id, TaskRowPart::moreButton));
    ASSERT_TRUE(pickFromSheet(en.actionsSetOngoing()));
    FocusCard* focus = mainSection().focusCard();
    ASSERT_TRUE(test::waitUntil([&] { return focus->isVisible() && focus->title()->text() == u"Call Sam"; }));

    // Ticking: the ongoing one on its card, the others on their rows; the last one celebrates. The
    // celebration follows the tasks from a second after the window's first frame.
    timers.advance(std::chrono::seconds(1));
    auto* celebration = shownWidget<TodayCelebration>();
    ASSERT_NE(celebration, nullptr);
    const int burstsBefore = celebration->burstNumber();
    ASSERT_TRUE(click(focus->doneButton()));
    ASSERT_TRUE(test::waitUntil([&] { return todaysTitled(QStringLiteral("Call Sam"))->done; }));
    const db::Task payRent = *todaysTitled(QStringLiteral("Pay rent"));
    ASSERT_TRUE(clickRowPart(rows, payRent.id, TaskRowPart::checkBox));
    ASSERT_TRUE(test::waitUntil([&] { return todaysTitled(QStringLiteral("Pay rent"))->done; }));
    EXPECT_EQ(celebration->burstNumber(), burstsBefore) << "an open task is left";
    ASSERT_TRUE(clickRowPart(rows, seedsToday.id, TaskRowPart::checkBox));
    ASSERT_TRUE(test::waitUntil([&] { return celebration->burstNumber() == burstsBefore + 1; }));
    EXPECT_NE(celebration->burst(), nullptr);
    EXPECT_EQ(celebration->message(), en.celebrationAllDoneToday());

    // The main list's page exports the day as Markdown to the path the save dialog gives.
    router().push(QStringLiteral("/main"));
    MainFullScreen* mainPage = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (mainPage = shownWidget<MainFullScreen>()) != nullptr; }));
    const QString exportPath = dir.filePath(QStringLiteral("today.txt"));
    QString suggested;
    mainPage->setSavePathPicker(
        [&](QWidget*, const QString&, const QString& name, const QString&, SavePathHandler done) {
            suggested = name;
            done(exportPath);
        });
    ASSERT_TRUE(test::waitUntil([&] { return mainPage->exportButton()->isEnabled(); }));
    ASSERT_TRUE(click(mainPage->exportButton()));
    ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(exportPath); }));
    const QDate today = appServices->clock().now().date();
    EXPECT_EQ(suggested, QStringLiteral("Main list ") + today.toString(Qt::ISODate) + QStringLiteral(".txt"));
    QFile exported(exportPath);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    const QString markdown = QString::fromUtf8(exported.readAll());
    const QString heading =
        QLocale(QLocale::English, QLocale::UnitedStates).toString(today, QStringLiteral("ddd, MMM d yyyy"));
    EXPECT_TRUE(markdown.startsWith(QStringLiteral("# Main list — ") + heading + QStringLiteral("\n\n")))
        << markdown.toStdString();
    for (const char* line : {"- [x] Call Sam\n", "- [x] Pay rent\n", "- [x] Sow the seeds\n"})
        EXPECT_TRUE(markdown.contains(QLatin1String(line))) << line << markdown.toStdString();
    EXPECT_FALSE(markdown.contains(u"- [ ]")) << markdown.toStdString();
    router().pop();

    // A note imported from a Markdown file through the application menu's file dialog.
    const QString notePath = dir.filePath(QStringLiteral("Harvest.md"));
    {
        QFile file(notePath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("# Harvest\n\nbeans in **August**\n");
    }
    ASSERT_TRUE(test::waitUntil([] { return shownWidget<AppMenuButton>() != nullptr; }));
    ASSERT_TRUE(click(shownWidget<AppMenuButton>()));
    QMenu* menu = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (menu = shownWidget<QMenu>()) != nullptr; }));
    QAction* import = nullptr;
    for (QAction* action : menu->actions())
        if (action->data().toString() == u"import_md")
            import = action;
    ASSERT_NE(import, nullptr);
    ASSERT_TRUE(click(menu, menu->actionGeometry(import).center()));
    QFileDialog* picker = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (picker = shownWidget<QFileDialog>()) != nullptr; }));
    // The dialog's own answer for a chosen file: its name field's completer takes the typed keys offscreen.
    picker->selectFile(notePath);
    static_cast<QDialog*>(picker)->accept();
    QStringList harvest;
    ASSERT_TRUE(
        test::waitUntil([&] { return !(harvest = storedNote(QStringLiteral("Harvest"))).isEmpty(); }));
    EXPECT_EQ(harvest.at(1), u"beans in **August**\n");

    // The sync carries everything to the server.
    ASSERT_TRUE(syncOnce());
    for (const QString& title : {QStringLiteral("Call Sam"), QStringLiteral("Pay rent")})
        EXPECT_TRUE(doneOnServer(todaysTitled(title)->id)) << title.toStdString();
    const auto ref = onServer("task", seedsToday.id);
    ASSERT_TRUE(ref.has_value());
    EXPECT_EQ(ref->value("ref_task", Json()), seeds.id.toStdString()) << ref->dump();
    const auto note = onServer("note", harvest.at(0));
    ASSERT_TRUE(note.has_value());
    EXPECT_EQ(note->value("title", Json()), "Harvest") << note->dump();
}

// A main list that has gathered most of the user's tasks: the home shows its first rows, counts the whole
// once it is read, and a task ticked far down the list reaches the store, its queue and the server.
TEST_F(PlanningScenarioTest, ALongMainListIsShownCountedAndTickedFarDown)
{
    ASSERT_NO_FATAL_FAILURE(startSignedInAtHome());
    const db::TaskList main = *mainSection().controller().mainList();

    // More than fill the first screenful.
    constexpr int count = 1500;
    storeSynced(count, [&](db::Task& task, int n) {
        task.id = QStringLiteral("long-%1").arg(n);
        task.listId = main.id;
        task.title = QStringLiteral("Errand %1").arg(n);
        task.done = n % 5 == 0;
        task.position = 1000 + n;
        task.color = main.color;
    });
    ASSERT_TRUE(test::waitUntil([&] { return mainSection().controller().tasks().size() == count; }));
    EXPECT_EQ(mainSection().controller().subtitle(), u"1200 open · 300 done");

    // The user scrolls far down and ticks one.
    const QString farDown = QStringLiteral("long-1203");
    TaskRowsView* rows = mainSection().listView()->rows();
    const TaskListModel& model = mainSection().listView()->controller().model();
    ASSERT_TRUE(test::waitUntil([&] { return model.rowOf(farDown) >= 0; }));
    // A long list lays its rows out in batches: the user scrolls until the row stands under the pointer.
    ASSERT_TRUE(test::waitUntil([&] {
        const QRect box = rows->partRect(farDown, TaskRowPart::checkBox);
        if (!box.isEmpty() && rows->viewport()->rect().contains(box) &&
            rows->indexAt(box.center()) == model.index(model.rowOf(farDown)))
            return true;
        rows->scrollTo(model.index(model.rowOf(farDown)), QAbstractItemView::PositionAtCenter);
        return false;
    }));
    ASSERT_TRUE(clickRowPart(rows, farDown, TaskRowPart::checkBox));
    ASSERT_TRUE(
        test::waitUntil([&] { return todays([&](const db::Task& t) { return t.id == farDown; })->done; }));
    EXPECT_EQ(mainSection().controller().subtitle(), u"1199 open · 301 done");
    EXPECT_EQ(mainSection().controller().tasks().size(), size_t(count)) << "a tick moves no task out";

    ASSERT_TRUE(syncOnce());
    EXPECT_TRUE(doneOnServer(farDown));
    EXPECT_FALSE(onServer("task", QStringLiteral("long-1202")).has_value()) << "only the ticked task is sent";
}

// A list that has gathered most of the user's tasks, opened for the first time: its page shows the whole
// length of the list from its first rows, and its last task, ticked once read, reaches the server.
TEST_F(PlanningScenarioTest, ALongListOpenedFirstShowsItsWholeLengthAndItsLastTaskIsTicked)
{
    ASSERT_NO_FATAL_FAILURE(startSignedInAtHome());
    const db::TaskList archive = test::await(
        appServices->write([](repo::Repository& r) { return r.createList(QStringLiteral("Archive")); }));
    constexpr int count = 1500;
    storeSynced(count, [&](db::Task& task, int n) {
        task.id = QStringLiteral("kept-%1").arg(n);
        task.listId = archive.id;
        task.title = QStringLiteral("Kept %1").arg(n);
        task.position = n;
        task.color = archive.color;
    });

    ASSERT_TRUE(chooseTab(tabs::lists));
    ListCard* card = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        return (card =
                    shownWidget<ListCard>([&](ListCard* found) { return found->list().id == archive.id; }));
    }));
    ASSERT_TRUE(click(card));
    ListScreen* page = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        page = shownWidget<ListScreen>();
        return page && page->showsList() && page->taskList() &&
               page->taskList()->controller().model().taskRowCount() > 0;
    }));
    const TaskListModel& model = page->taskList()->controller().model();
    EXPECT_EQ(model.taskRowCount() + model.rowsToComeCount(), count)
        << "the whole length from the first rows";

    const QString last = QStringLiteral("kept-1499");
    TaskRowsView* rows = page->taskList()->rows();
    ASSERT_TRUE(test::waitUntil([&] {
        rows->scrollToBottom();
        const QRect box = rows->partRect(last, TaskRowPart::checkBox);
        return !box.isEmpty() && rows->viewport()->rect().contains(box) &&
               rows->indexAt(box.center()) == model.index(model.rowOf(last));
    }));
    EXPECT_EQ(model.rowsToComeCount(), 0);
    ASSERT_TRUE(clickRowPart(rows, last, TaskRowPart::checkBox));
    const auto stored = [&] {
        return test::await(appServices->databaseProvider.read().run(
            [&](sql::Connection& db) { return sql::selectById<db::TasksTable>(db, last); }));
    };
    ASSERT_TRUE(test::waitUntil([&] { return stored() && stored()->done; }));

    ASSERT_TRUE(syncOnce());
    EXPECT_TRUE(doneOnServer(last));
}

} // namespace
} // namespace tavrik::ui
