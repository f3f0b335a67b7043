/*
 * Checks the department overview from its plain functions up to the working page. The first tests
 * pass hand-built JSON to the sorting, header and card geometry functions, without a window or a
 * server. The fixture then has the local server answer the department requests with one overview
 * of two employees, opens the page on it and records the task ids that reach the edit callback.
 * Clicks are aimed by computing a card's geometry again from its entry, its open state and its row
 * rectangle, so all three must be current. The sort order is held outside the page, so tests that
 * depend on it set it first.
 */
#include "../attachments/attach_fixture.h"

#include "core/routing/router.h"
#include "features/people/department_controller.h"
#include "features/people/department_overview.h"
#include "features/people/department_screen.h"
#include "features/people/department_view.h"
#include "l10n/gen/app_localizations.h"
#include "platform/sql/table.h"

#include <QLabel>
#include <QListView>
#include <QPromise>
#include <QTest>

namespace tavrik::ui {
namespace {

using test::await;
using test::waitUntil;

// Builds one entry of the overview's employee list. The open count and the task list are
// independent: employee("cy", 2, 0) claims two open tasks and lists none, while employee("bob", 1,
// 2, 1) lists one with the id bob0.
Json employee(const std::string& name, Json open, Json oldest = Json(), int tasks = 0)
{
    Json entry{{"user", {{"name", name}, {"email", name + "@x.org"}}}, {"open", open}, {"done_week", 1}};
    // The key is left out rather than set to null, which is how an employee without open tasks
    // looks to the sorting.
    if (!oldest.is_null())
        entry["oldest_open_days"] = oldest;
    Json list = Json::array();
    for (int i = 0; i < tasks; ++i)
        list.push_back({{"id", name + std::to_string(i)},
                        {"title", "Task " + std::to_string(i)},
                        {"project", {{"id", "p-1"}, {"name", "Launch"}, {"color", "#3563e9"}}}});
    entry["tasks"] = list;
    return entry;
}

QStringList employeeNames(const std::vector<Json>& employees)
{
    QStringList found;
    for (const Json& e : employees)
        found << userDisplayName(e["user"]);
    return found;
}

TEST(DepartmentOverviewTest, EmployeesSortByNameOpenCountOrOldestTaskWithTheIdleLast)
{
    // Mixed capitals show that names compare without regard to case, and cy's oldest task of 0
    // days is there to be told apart from bob, who has none.
    const std::vector<Json> employees{employee("cy", 2, 0), employee("Ann", 5, 13), employee("bob", 0),
                                      employee("Di", 1, 20)};
    EXPECT_EQ(employeeNames(sortedEmployees(employees, departmentSort::name)),
              (QStringList{"Ann", "bob", "cy", "Di"}));
    // An unknown sort key falls back to the order by name.
    EXPECT_EQ(employeeNames(sortedEmployees(employees, QStringLiteral("other"))),
              (QStringList{"Ann", "bob", "cy", "Di"}));
    // Most open tasks first: 5, 2, 1, and then bob with 0.
    EXPECT_EQ(employeeNames(sortedEmployees(employees, departmentSort::open)),
              (QStringList{"Ann", "cy", "Di", "bob"}));
    // The longest waiting first: 20 days, 13, 0, and then bob, whose entry has no age at all.
    EXPECT_EQ(employeeNames(sortedEmployees(employees, departmentSort::oldest)),
              (QStringList{"Di", "Ann", "cy", "bob"}))
        << "no open task comes after an open task of 0 days";
    // Without a name the user name is shown, then the email, and a value that is not an object
    // gives an empty text instead of failing.
    EXPECT_EQ(userDisplayName({{"username", "u"}, {"email", "e"}}), u"u");
    EXPECT_EQ(userDisplayName({{"email", "e"}}), u"e");
    EXPECT_EQ(userDisplayName(Json("not a map")), QString());
}

TEST(DepartmentOverviewTest, TheHeaderLineNamesTheManagerCountsMembersAndTellsTheTime)
{
    const auto l10n = lookupAppLocalizations(QStringLiteral("en"));
    const Json full{{"department", {{"name", "Sales"}, {"manager", {{"name", "Olga"}}}, {"member_count", 7}}},
                    {"employees", Json::array({employee("a", 1)})},
                    {"generated_at", "2026-03-12T09:05:00Z"}};
    // The stated member_count of 7 wins over the single employee listed.
    EXPECT_EQ(departmentHeaderLine(full, *l10n), u"Manager: Olga · 7 members · as of 09:05");
    const Json bare{{"department", {{"name", "Sales"}}},
                    {"employees", Json::array({employee("a", 1), employee("b", 1)})},
                    {"generated_at", "yesterday"}};
    // Each part stands alone: no manager drops the first part, a missing member_count is replaced
    // by the two employees listed, and a time that cannot be parsed drops the last part.
    EXPECT_EQ(departmentHeaderLine(bare, *l10n), u"2 members");
}

TEST(DepartmentOverviewTest, ACardWithSixTasksStartsClosed)
{
    // The limit lies between five tasks, which start open, and six, which start closed.
    EXPECT_TRUE(cardStartsOpen(employee("a", 5, 1, 5)));
    EXPECT_FALSE(cardStartsOpen(employee("a", 6, 1, 6)));
    const QRect area(0, 0, 400, 0);
    EXPECT_EQ(DepartmentModel::cardGeometry(employee("a", 5, 1, 5), true, area).tasks.size(), 5u);
    // A closed card has no task rectangles, so a task can be clicked only after its card is
    // opened.
    EXPECT_TRUE(DepartmentModel::cardGeometry(employee("a", 6, 1, 6), false, area).tasks.empty());
    // With no tasks there is nothing to unfold, so the toggle's rectangle is empty even though the
    // card is passed as open.
    EXPECT_TRUE(DepartmentModel::cardGeometry(employee("a", 0), true, area).toggle.isEmpty());
}

class DepartmentScreenTest : public test::AttachWindowTest {
protected:
    // The answer is set before any page exists, because a page asks for its overview once it is
    // opened. A test that needs another answer must clear this one first.
    DepartmentScreenTest()
    {
        overview = {
            {"department", {{"name", "Sales"}, {"member_count", 2}}},
            {"projects", Json::array({{{"id", "p-1"}, {"name", "Launch"}, {"open", 3}, {"done", 1}}})},
            {"employees", Json::array({employee("ann", 6, 20, 6), employee("bob", 1, 2, 1)})},
            {"generated_at", "2026-03-12T09:05:00Z"}};
        server.respondWith(200, overview, {.pathPrefix = "/org/departments/"});
    }
    // Returns the page only when its list has replaced the loading state and pending events have
    // run, so that rows have their final rectangles before a test clicks on them.
    DepartmentScreen* open()
    {
        // Signed in: the router opens the pages of the application.
        appServices->loggedInProvider.set(true);
        auto* screen =
            add(new DepartmentScreen(*appServices, QStringLiteral("d-1"), [this](const QString& id) {
                // Stands in for the editor: it notes the id and returns a finished future, so the
                // page at once goes on as if the editor had been closed.
                edited << id;
                return QtFuture::makeReadyFuture();
            }));
        screen->resize(480, 2000);
        EXPECT_TRUE(waitUntil([&] { return screen->shownPage() == screen->list(); }));
        test::drainEvents();
        return screen;
    }
    // Finds a row by its displayed text, since row numbers change with the sort order. It returns
    // -1 when no row has that text.
    int rowOf(DepartmentScreen* screen, const QString& text)
    {
        for (int i = 0; i < screen->model().rowCount(); ++i)
            if (screen->model().data(screen->model().index(i), Qt::DisplayRole).toString() == text)
                return i;
        return -1;
    }
    // A click on the first task of the employee's card.
    void clickFirstTask(DepartmentScreen* screen, const QString& name)
    {
        const QModelIndex index = screen->model().index(rowOf(screen, name));
        const QRect area = screen->list()->visualRect(index);
        const Json& entry = screen->model().row(index.row()).data;
        const EmployeeCardGeometry card =
            DepartmentModel::cardGeometry(entry, screen->model().isOpen(entry), area);
        // A failed assertion leaves only this helper, not the test that called it. A closed card
        // ends here, as it has no task rectangles.
        ASSERT_FALSE(card.tasks.empty());
        screen->clickAt(card.tasks.front().center());
    }
    // Writes the task straight into the local database, past the code that queues changes for the
    // server, and waits for the write so that the page finds it. A deleted task keeps its row and
    // is marked by deletedAt.
    void storeProjectTask(const QString& id, bool deleted)
    {
        db::ProjectTask task;
        task.id = id;
        task.createdAt = task.updatedAt = QDateTime::currentDateTimeUtc();
        task.projectId = QStringLiteral("p-1");
        task.title = QStringLiteral("Stored");
        if (deleted)
            task.deletedAt = QDateTime::currentDateTimeUtc();
        await(appServices->databaseProvider.read().run(
            [task](sql::Connection& c) { sql::insertOrReplace<db::ProjectTasksTable>(c, task); }));
    }

    Json overview;
    // The ids passed to the edit callback, in order.
    QStringList edited;
};

TEST_F(DepartmentScreenTest, ShowsTheDepartmentAndItsEmployeesInTheChosenOrder)
{
    DepartmentScreen* screen = open();
    screen->controller().setSort(departmentSort::name);
    EXPECT_EQ(screen->title()->text(), u"Sales");
    EXPECT_GE(rowOf(screen, QStringLiteral("ann")), 0);
    // Ann leads in both orders checked here: by name, and by open count with 6 against 1.
    EXPECT_LT(rowOf(screen, QStringLiteral("ann")), rowOf(screen, QStringLiteral("bob")));
    screen->controller().setSort(departmentSort::open);
    test::drainEvents();
    EXPECT_LT(rowOf(screen, QStringLiteral("ann")), rowOf(screen, QStringLiteral("bob")));
    screen->controller().setSort(departmentSort::oldest);
    EXPECT_EQ(DepartmentController::sort(), departmentSort::oldest) << "the choice outlives the page";
    // The choice would otherwise carry over into pages opened later in the same process.
    screen->controller().setSort(departmentSort::name);

    const int ann = rowOf(screen, QStringLiteral("ann"));
    // A copy, so the entry can still be asked about after the click has changed the card.
    const Json annEntry = screen->model().row(ann).data;
    EXPECT_FALSE(screen->model().isOpen(annEntry)) << "six tasks start closed";
    const QRect area = screen->list()->visualRect(screen->model().index(ann));
    screen->clickAt(DepartmentModel::cardGeometry(annEntry, false, area).toggle.center());
    EXPECT_TRUE(screen->model().isOpen(annEntry));
}

TEST_F(DepartmentScreenTest, AStoredTaskOpensInTheEditorAndADeletedOneOpensItsProjectInstead)
{
    storeProjectTask(QStringLiteral("bob0"), false);
    storeProjectTask(QStringLiteral("ann0"), true);
    DepartmentScreen* screen = open();
    // Counted after the page has loaded, so that exactly one more request proves the reload after
    // the editor.
    const int reads = server.requestCount("/org/departments/d-1/overview/");
    clickFirstTask(screen, QStringLiteral("bob"));
    ASSERT_TRUE(waitUntil([&] { return edited == QStringList{QStringLiteral("bob0")}; }));
    EXPECT_TRUE(waitUntil([&] { return server.requestCount("/org/departments/d-1/overview/") == reads + 1; }))
        << "asked again after the editor";

    const int annRow = rowOf(screen, QStringLiteral("ann"));
    const QRect area = screen->list()->visualRect(screen->model().index(annRow));
    // Ann's six tasks start closed, so the card is opened first. Draining events then lets the
    // list lay out the taller row before the task's position is computed.
    screen->clickAt(
        DepartmentModel::cardGeometry(screen->model().row(annRow).data, false, area).toggle.center());
    test::drainEvents();
    clickFirstTask(screen, QStringLiteral("ann"));
    ASSERT_TRUE(waitUntil([&] {
        return appServices->routerProvider.read().currentPath() == u"/project/p-1";
    })) << appServices->routerProvider.read().currentPath().toStdString();
    EXPECT_EQ(edited, QStringList{QStringLiteral("bob0")}) << "a task deleted here never opens";
    EXPECT_EQ(await(appServices->databaseProvider.read().run([](sql::Connection& c) {
                  return sql::select<db::PendingMutationsTable>(c, {}, {}).size();
              })),
              0u)
        << "nothing is queued";
}

// A DepartmentTarget pairs a row with a place in it: on a card 0 is the toggle and 1 the first
// task. The keys walk from the project chips through ann's toggle to bob's only task and back.
TEST_F(DepartmentScreenTest, KeysStepThroughTheChipsTogglesAndTasksAndActAsAClick)
{
    storeProjectTask(QStringLiteral("bob0"), false);
    DepartmentScreen* screen = open();
    screen->controller().setSort(departmentSort::name);
    test::drainEvents();
    const int chips = 2;
    const int ann = rowOf(screen, QStringLiteral("ann"));
    const int bob = rowOf(screen, QStringLiteral("bob"));
    const auto at = [&] { return screen->model().focusTarget(); };
    const auto press = [&](Qt::Key key) { QTest::keyClick(screen->list(), key); };
    EXPECT_EQ(screen->list()->focusPolicy(), Qt::StrongFocus);
    screen->window()->activateWindow();
    // Qt gives keyboard focus only to widgets of the active window, so the test cannot go on
    // without it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen->window()));
    screen->list()->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(at(), (DepartmentTarget{chips, 0}));

    press(Qt::Key_Down);
    EXPECT_EQ(at(), (DepartmentTarget{ann, 0}));
    press(Qt::Key_Space);
    EXPECT_TRUE(screen->model().isOpen(screen->model().row(ann).data));
    press(Qt::Key_Down);
    EXPECT_EQ(at(), (DepartmentTarget{ann, 1})) << "an open card's tasks come next";
    press(Qt::Key_Up);
    press(Qt::Key_Return);
    EXPECT_FALSE(screen->model().isOpen(screen->model().row(ann).data));
    // Ann's card is closed again, so her tasks are skipped: the first press reaches bob's toggle,
    // the second his task.
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    EXPECT_EQ(at(), (DepartmentTarget{bob, 1}));
    press(Qt::Key_Down);
    EXPECT_EQ(at(), (DepartmentTarget{bob, 1})) << "the last stays the last";
    press(Qt::Key_Enter);
    ASSERT_TRUE(waitUntil([&] { return edited == QStringList{QStringLiteral("bob0")}; }));

    // Three presses lead from bob's task to the chips, by way of bob's toggle and ann's. The other
    // two show that the first target stays the first.
    for (int i = 0; i < 5; ++i)
        press(Qt::Key_Up);
    EXPECT_EQ(at(), (DepartmentTarget{chips, 0}));
    press(Qt::Key_Return);
    ASSERT_TRUE(
        waitUntil([&] { return appServices->routerProvider.read().currentPath() == u"/project/p-1"; }));
}

TEST_F(DepartmentScreenTest, AFailedFetchShowsTheErrorInPlaceOfTheList)
{
    // Removes the fixture's answer so that the refusal takes its place. The page is built here
    // directly, because open() waits for the list, which never appears.
    server.clearFaults();
    server.respondWith(403, {{"detail", "You do not manage this department."}},
                       {.pathPrefix = "/org/departments/"});
    auto* screen = add(new DepartmentScreen(*appServices, QStringLiteral("d-1"), {}));
    ASSERT_TRUE(waitUntil([&] { return screen->shownPage() == screen->errorText(); }));
    EXPECT_EQ(screen->errorText()->text(), u"You do not manage this department.");
    // The department's name comes with the overview, so without one the title stays general.
    EXPECT_EQ(screen->title()->text(), u"My department");
}

} // namespace
} // namespace tavrik::ui
