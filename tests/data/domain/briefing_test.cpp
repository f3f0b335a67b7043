/*
 * Checks what goes into a briefing, how it is put into words, and how the store remembers that it
 * was shown or dismissed. Most tests put rows straight into the store, read the tasks' day states
 * and pass them to computeBriefing together with the repository, which supplies the projects. Days
 * are meant as calendar days throughout, so many dates sit next to a change of the clock, where
 * counting in blocks of 24 hours gives another answer. The clock is the fixture's and moves only
 * when a test sets or advances it.
 */
#include "data/domain/briefing.h"
#include "data/repository/task_digests.h"

#include "day_fixture.h"
#include "statement_steps.h"

namespace tavrik::domain {
namespace {

using test::DayTest;

// Monday 30 March 2026, the day after the clocks go forward in Berlin.
class BriefingTest : public DayTest {
protected:
    BriefingData compute()
    {
        // The states are a snapshot, read anew at each call, so rows put after one briefing show
        // up in the next.
        const auto tasks = std::make_shared<const repo::TaskDayStates>(
            store.sync([](sql::Connection& c) { return repo::readTaskDayStates(c); }));
        return wait(computeBriefing(repository, tasks));
    }

    db::Task putOpen(const db::TaskList& list, const QString& title,
                     const std::optional<QDateTime>& scheduled, const std::function<void(db::Task&)>& adjust)
    {
        // The adjustment runs on the finished row just before it is stored, so it can override any
        // default. It must be callable, as an empty std::function throws.
        db::Task row = newTask(list, title, scheduled);
        adjust(row);
        put<db::TasksTable>(row);
        return row;
    }
    void postUpdate(const db::Project& project, const QDateTime& at, bool deleted = false)
    {
        // A deleted update stays in the table and only carries a deletion time, so the briefing
        // has to filter it out itself.
        const QDateTime when = seconds(at);
        put<db::ProjectUpdatesTable>(
            db::ProjectUpdate{.id = newUuidV4(),
                              .createdAt = when,
                              .updatedAt = when,
                              .deletedAt = deleted ? std::optional(when) : std::nullopt,
                              .projectId = project.id,
                              .body = QStringLiteral("Progress")});
    }
};

TEST_F(BriefingTest, CountsTheOpenTasksOfTheMainListThatAreDue)
{
    const db::TaskList today = putList(QStringLiteral("Today"), true);
    const db::TaskList errands = putList(QStringLiteral("Errands"), false);
    const auto nothing = [](db::Task&) {};
    // The five tasks from here to "Carried since Thursday" are due; an overdue one counts like one
    // of today.
    putOpen(today, QStringLiteral("Due today"), this->today(), nothing);
    putOpen(today, QStringLiteral("Overdue"), daysAgo(3), nothing);
    putOpen(today, QStringLiteral("From the calendar"), this->today(),
            [](db::Task& t) { t.source = QStringLiteral("calendar"); });
    putOpen(today, QStringLiteral("Carried since yesterday"), this->today(),
            [this](db::Task& t) { t.carriedSince = daysAgo(1); });
    // 26 March in winter time to 30 March in summer time: four calendar days, 95 hours.
    putOpen(today, QStringLiteral("Carried since Thursday"), this->today(),
            [](db::Task& t) { t.carriedSince = day(2026, 3, 26); });

    // Each of the six tasks from here on misses a single condition: the date, being open, having a
    // date, not being a template, not being deleted, or the main list. A negative number of days
    // ago lies in the future.
    putOpen(today, QStringLiteral("Tomorrow"), daysAgo(-1), nothing);
    putOpen(today, QStringLiteral("Done"), this->today(), [](db::Task& t) { t.done = true; });
    putOpen(today, QStringLiteral("Undated"), std::nullopt, nothing);
    putOpen(today, QStringLiteral("Template"), this->today(), [](db::Task& t) {
        t.isRecurring = true;
        t.recurrence = QStringLiteral("daily");
    });
    putOpen(today, QStringLiteral("Deleted"), this->today(),
            [this](db::Task& t) { t.deletedAt = seconds(clock.now()); });
    putOpen(errands, QStringLiteral("Other list"), this->today(), nothing);

    const BriefingData data = compute();
    EXPECT_EQ(data.date, day(2026, 3, 30));
    EXPECT_EQ(data.dueCount, 5);
    EXPECT_EQ(data.carriedCount, 2);
    // The day of origin is day 1, so yesterday's task is on day 2 and Thursday's, four days back,
    // on day 5. The larger is reported.
    EXPECT_EQ(data.oldestCarryDay, 5);
    EXPECT_EQ(data.calendarCount, 1);
    EXPECT_TRUE(data.staleProjectNames.isEmpty());
}

// Recomputed after every write of a task: the main list's tasks are counted from their states, not read.
TEST_F(BriefingTest, CountsTheDueTasksWithoutWalkingThem)
{
    constexpr int due = 2000;
    const db::TaskList today = putList(QStringLiteral("Today"), true);
    // All rows go in through one call on the connection, which spares 2000 separate trips to the
    // store.
    store.sync([&](sql::Connection& c) {
        for (int i = 0; i < due; ++i)
            sql::insert<db::TasksTable>(c, newTask(today, QStringLiteral("t%1").arg(i), this->today()));
    });
    // Read before the counter starts, so only the work of computeBriefing is measured.
    const auto tasks = std::make_shared<const repo::TaskDayStates>(
        store.sync([](sql::Connection& c) { return repo::readTaskDayStates(c); }));

    test::StatementSteps steps;
    store.sync([&](sql::Connection& c) { steps.start(c); });
    const BriefingData data = wait(computeBriefing(repository, tasks));
    store.sync([&](sql::Connection& c) { steps.stop(c); });

    EXPECT_EQ(data.dueCount, due);
    // Visiting each task would cost at least one step per row, so fewer than 2000 steps means that
    // the rows were not walked.
    EXPECT_LT(steps.steps(), due);
}

TEST_F(BriefingTest, WithoutAMainListOnlyProjectsAreReported)
{
    // This main list lies outside the active space, so its task due today must not be counted.
    const db::TaskList personal = putList(QStringLiteral("Heute"), true, QStringLiteral("personal"));
    putTask(personal, QStringLiteral("Not the active space"), today());
    const auto english = lookupAppLocalizations(QStringLiteral("en"));

    BriefingData data = compute();
    // Apart from the date, each field has to keep its default.
    EXPECT_EQ(data, BriefingData{.date = today()});
    EXPECT_EQ(data.lines(*english), QStringList{"Nothing due and nothing carried over — a clean slate."});

    putProject(QStringLiteral("Garden"));
    data = compute();
    EXPECT_EQ(data.dueCount, 0);
    // A project without an update is enough to end the quiet state, so the line about a clean
    // slate disappears.
    EXPECT_EQ(data.lines(*english), QStringList{"No update yesterday: Garden"});
}

// Yesterday is the calendar day before today, also right after each change of the clock.
class StaleProjectsTest : public BriefingTest, public testing::WithParamInterface<QDate> {
protected:
    // Runs after the base fixture is built and before the test body, so rows and briefing both see
    // 9:00 on the day under test.
    StaleProjectsTest() { clock.set(QDateTime(GetParam(), QTime(9, 0))); }
};

TEST_P(StaleProjectsTest, AreTheOngoingProjectsOfTheSpaceWithoutAnUpdateYesterday)
{
    const QDate yesterday = GetParam().addDays(-1);
    const db::Project early = putProject(QStringLiteral("Early"));
    // Half an hour after midnight catches a start taken as 24 hours back: 25 October 2026 lasts 25
    // hours in Berlin, so from midnight of the 26th that would reach only 01:00 and miss this
    // update.
    postUpdate(early, QDateTime(yesterday, QTime(0, 30)));
    const db::Project late = putProject(QStringLiteral("Late"));
    postUpdate(late, QDateTime(yesterday, QTime(23, 30)));
    const db::Project todayOnly = putProject(QStringLiteral("Today only"));
    // Today's update does not make up for a missing one yesterday, so this project is still
    // reported.
    postUpdate(todayOnly, QDateTime(GetParam(), QTime(8, 0)));
    const db::Project deleted = putProject(QStringLiteral("Deleted update"));
    postUpdate(deleted, QDateTime(yesterday, QTime(12, 0)), true);
    const db::Project older = putProject(QStringLiteral("Two days ago"));
    // The opposite trap: 29 March lasts 23 hours, so 24 hours back from midnight of the 30th is
    // 23:00 on the 28th, and this update at 23:30 would wrongly count as yesterday's.
    postUpdate(older, QDateTime(yesterday.addDays(-1), QTime(23, 30)));
    putProject(QStringLiteral("Silent"));
    // None of these three has an update either; they stay out because of their status or their
    // space.
    putProject(QStringLiteral("Paused"), QStringLiteral("paused"));
    putProject(QStringLiteral("Completed"), QStringLiteral("completed"));
    putProject(QStringLiteral("Home"), QStringLiteral("ongoing"), QStringLiteral("personal"));

    EXPECT_EQ(compute().staleProjectNames,
              QStringList({"Today only", "Deleted update", "Two days ago", "Silent"}));
}

TEST_F(BriefingTest, StaleProjectsComeInTheOrderTheStoreHoldsThem)
{
    // The positions run against the order of insertion, so a list sorted by position would come
    // out reversed.
    nextPosition = 2;
    putProject(QStringLiteral("Stored first"));
    nextPosition = 1;
    putProject(QStringLiteral("Stored second"));
    EXPECT_EQ(compute().staleProjectNames, QStringList({"Stored first", "Stored second"}));
}

// 2 March is an ordinary day for comparison; the other four are the days of the spring and autumn
// changes and the days after them.
INSTANTIATE_TEST_SUITE_P(AroundClockChanges, StaleProjectsTest,
                         testing::Values(QDate(2026, 3, 2), QDate(2026, 3, 29), QDate(2026, 3, 30),
                                         QDate(2026, 10, 25), QDate(2026, 10, 26)),
                         [](const testing::TestParamInfo<QDate>& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // dashes of an ISO date would be refused. The quoted part is literal:
                             // 2 March 2026 becomes on20260302.
                             return info.param.toString(QStringLiteral("'on'yyyyMMdd")).toStdString();
                         });

TEST(BriefingLines, FollowTheLanguageAndItsPluralRules)
{
    struct Case {
        BriefingData data;
        QStringList english;
        QStringList arabic;
    };
    // More names than the line has room for: the count says five, but only the first three are
    // listed.
    const QStringList five{"Alpha", "Beta", "Gamma", "Delta", "Epsilon"};
    // Counts are chosen at the edges of the plural rules. Arabic has wordings of its own for one
    // and two tasks, while 102 takes the numbered form although it ends in 2. A single carried
    // task names its day plainly; several name the oldest. Parts with a count of zero give no
    // line.
    const std::vector<Case> cases{
        {{},
         {"Nothing due and nothing carried over — a clean slate."},
         {"لا مهام مستحقة ولا مهام مرحّلة — صفحة نظيفة."}},
        {{.dueCount = 1}, {"1 task due today"}, {"مهمة واحدة مستحقة اليوم"}},
        {{.dueCount = 2, .calendarCount = 2},
         {"2 tasks due today", "2 calendar events today"},
         {"مهمتان مستحقتان اليوم", "2 أحداث في التقويم اليوم"}},
        {{.dueCount = 102, .carriedCount = 1, .oldestCarryDay = 2},
         {"102 tasks due today", "1 task carried over (day 2)"},
         {"102 مهام مستحقة اليوم", "مهمة واحدة مرحّلة (اليوم 2)"}},
        {{.dueCount = 3, .carriedCount = 3, .oldestCarryDay = 5, .calendarCount = 1},
         {"3 tasks due today", "3 tasks carried over (oldest: day 5)", "1 calendar event today"},
         {"3 مهام مستحقة اليوم", "3 مهام مرحّلة (الأقدم: اليوم 5)", "حدث واحد في التقويم اليوم"}},
        {{.dueCount = 11,
          .carriedCount = 2,
          .oldestCarryDay = 3,
          .calendarCount = 11,
          .staleProjectNames = five},
         {"11 tasks due today", "2 tasks carried over (oldest: day 3)", "11 calendar events today",
          "5 projects had no update yesterday: Alpha, Beta, Gamma"},
         {"11 مهام مستحقة اليوم", "2 مهام مرحّلة (الأقدم: اليوم 3)", "11 أحداث في التقويم اليوم",
          "5 مشاريع بدون تحديث أمس: Alpha, Beta, Gamma"}},
        {{.staleProjectNames = {"Alpha"}}, {"No update yesterday: Alpha"}, {"بدون تحديث أمس: Alpha"}},
        {{.staleProjectNames = {"Alpha", "Beta"}},
         {"2 projects had no update yesterday: Alpha, Beta"},
         {"2 مشاريع بدون تحديث أمس: Alpha, Beta"}},
    };
    const auto english = lookupAppLocalizations(QStringLiteral("en"));
    const auto arabic = lookupAppLocalizations(QStringLiteral("ar"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.english.join(QLatin1Char('|')).toStdString());
        // Ties the two together: a briefing is quiet exactly when its only line is the one that
        // begins with "Nothing".
        EXPECT_EQ(c.data.isQuiet(),
                  c.english.size() == 1 && c.english[0].startsWith(QStringLiteral("Nothing")));
        EXPECT_EQ(c.data.lines(*english), c.english);
        EXPECT_EQ(c.data.lines(*arabic), c.arabic);
    }
}

TEST(BriefingCarryDays, CountCalendarDaysAcrossChangesOfTheClock)
{
    struct Case {
        std::optional<QDate> carriedSince;
        QDate today;
        int expected;
    };
    // No start, a start today and a start in the future all give 0. Otherwise the result is the
    // calendar days between, plus one: 28 to 30 March is two days and gives 3, although only 47
    // hours pass, and 24 to 27 October is three days and gives 4 over 73 hours.
    const std::vector<Case> cases{
        {std::nullopt, QDate(2026, 3, 31), 0},         {QDate(2026, 3, 31), QDate(2026, 3, 31), 0},
        {QDate(2026, 4, 1), QDate(2026, 3, 31), 0},    {QDate(2026, 3, 30), QDate(2026, 3, 31), 2},
        {QDate(2026, 3, 28), QDate(2026, 3, 30), 3},   {QDate(2026, 3, 27), QDate(2026, 3, 31), 5},
        {QDate(2026, 10, 24), QDate(2026, 10, 27), 4}, {QDate(2026, 10, 25), QDate(2026, 10, 26), 2},
    };
    for (const Case& c : cases) {
        db::Task task;
        // Left unset for the first case, which stands for a task that was never carried.
        if (c.carriedSince)
            task.carriedSince = c.carriedSince->startOfDay();
        // Any time of day counts as its day.
        EXPECT_EQ(BriefingData::carryDays(task, QDateTime(c.today, QTime(0, 0))), c.expected)
            << c.today.toString(Qt::ISODate).toStdString();
        // The last minute of the day must give the same count as its midnight.
        EXPECT_EQ(BriefingData::carryDays(task, QDateTime(c.today, QTime(23, 59))), c.expected);
    }
}

TEST_F(BriefingTest, FirstShowingIsRecordedOncePerDay)
{
    const QString key = QStringLiteral("briefing_shown");
    // With false the call only asks, so the key is still absent afterwards.
    EXPECT_EQ(wait(briefingFirstShown(store.db(), today(), false, clock)), std::nullopt);
    EXPECT_EQ(value(key), std::nullopt);

    // The odd 123 milliseconds show that the time comes back exactly and is not cut to whole
    // seconds.
    clock.set(QDateTime(QDate(2026, 3, 30), QTime(9, 15, 30, 123)));
    const QDateTime firstShown = clock.now();
    EXPECT_EQ(wait(briefingFirstShown(store.db(), today(), true, clock)), firstShown);
    EXPECT_EQ(value(key), QStringLiteral("2026-03-30|") + QString::number(firstShown.toMSecsSinceEpoch()));

    clock.advanceSecs(3600);
    // An hour later the first time still stands, even though the call asks to record.
    EXPECT_EQ(wait(briefingFirstShown(store.db(), today(), true, clock)), firstShown);
    EXPECT_EQ(wait(briefingFirstShown(store.db(), today(), false, clock)), firstShown);

    // The next day the entry no longer matches and is written over when recorded.
    clock.advanceDays(1);
    EXPECT_EQ(wait(briefingFirstShown(store.db(), today(), false, clock)), std::nullopt);
    EXPECT_EQ(wait(briefingFirstShown(store.db(), today(), true, clock)), clock.now());
    EXPECT_TRUE(value(key)->startsWith(QStringLiteral("2026-03-31|")));
}

TEST_F(BriefingTest, MalformedShowingsCountAsNotShown)
{
    const QString shownAt = QString::number(clock.now().toMSecsSinceEpoch());
    // Only an entry with today's date, one separator and a readable number counts. The others have
    // yesterday's date, no time, a word for a number, a third part, a number of 20 digits that
    // overflows 64 bits, or no text at all.
    const std::vector<std::pair<QString, bool>> cases{
        {QStringLiteral("2026-03-30|") + shownAt, true},
        {QStringLiteral("2026-03-29|") + shownAt, false},
        {QStringLiteral("2026-03-30"), false},
        {QStringLiteral("2026-03-30|soon"), false},
        {QStringLiteral("2026-03-30|") + shownAt + QStringLiteral("|1"), false},
        {QStringLiteral("2026-03-30|99999999999999999999"), false},
        {QString(), false},
    };
    for (const auto& [stored, shown] : cases) {
        setValue(QStringLiteral("briefing_shown"), stored);
        // Asks without recording, so the check itself leaves the stored text alone.
        EXPECT_EQ(wait(briefingFirstShown(store.db(), today(), false, clock)).has_value(), shown)
            << stored.toStdString();
    }
}

TEST_F(BriefingTest, DismissalHoldsForItsDayOnly)
{
    EXPECT_FALSE(wait(briefingDismissed(store.db(), today())));
    // Takes a moment but stores only its day.
    wait(dismissBriefing(store.db(), clock.now()));
    EXPECT_EQ(value(QStringLiteral("briefing_dismissed")), QStringLiteral("2026-03-30"));
    EXPECT_TRUE(wait(briefingDismissed(store.db(), today())));
    // Both neighbouring days are tried, since the stored day must match exactly and not merely be
    // earlier or later.
    EXPECT_FALSE(wait(briefingDismissed(store.db(), daysAgo(-1))));
    EXPECT_FALSE(wait(briefingDismissed(store.db(), daysAgo(1))));
}

} // namespace
} // namespace tavrik::domain
