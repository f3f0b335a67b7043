/*
 * Checks the figures of the review without a screen or a store: inputs are built by hand,
 * buildReviewData turns them into one result, and the tests compare its lists, counts and ages.
 * The helpers fill in just the fields that matter here and use readable ids. Bar heights and the
 * phrases for the last update are checked alongside, since they are computed from the same counts
 * and dates.
 */
#include "task_titles.h"
#include "planning_zone.h"

#include "features/review/review_charts.h"
#include "features/review/review_data.h"
#include "l10n/gen/app_localizations.h"

#include <gtest/gtest.h>

namespace tavrik::ui {
namespace {

const QDate today(2026, 12, 14);

QDateTime on(const QDate& day, int hour = 9, int minute = 0)
{
    return QDateTime(day, QTime(hour, minute));
}

// The title doubles as the id, so expected id sets can be written as titles. The scheduled time is
// midnight while the creation time is 9:00, and the list id matches the main list made by
// inputsFor.
db::Task reviewTask(const QString& title, const QDate& scheduled, const QDate& created, bool done = false)
{
    db::Task t;
    t.id = title;
    t.title = title;
    t.listId = QStringLiteral("main");
    t.scheduledDate = on(scheduled, 0);
    t.createdAt = on(created);
    t.done = done;
    return t;
}

db::Project reviewProject(const QString& name, const QString& status)
{
    db::Project p;
    p.id = name;
    p.name = name;
    p.status = status;
    return p;
}

// The id is built from the project and the time to the second, so two updates of one project need
// different times to stay distinct.
db::ProjectUpdate update(const QString& projectId, const QDateTime& createdAt)
{
    db::ProjectUpdate u;
    u.id = projectId + createdAt.toString(Qt::ISODate);
    u.projectId = projectId;
    u.createdAt = createdAt;
    return u;
}

db::ArchiveEntry archived(const QDateTime& date)
{
    db::ArchiveEntry e;
    e.id = date.toString(Qt::ISODateWithMs);
    e.date = date;
    return e;
}

// The smallest input that yields task figures: a day and a main list. Tests add their tasks,
// projects, updates and entries to it.
ReviewInputs inputsFor(const QDate& day)
{
    ReviewInputs inputs;
    inputs.today = day;
    db::TaskList main;
    main.id = QStringLiteral("main");
    main.isMain = true;
    inputs.mainList = main;
    return inputs;
}

TEST(ReviewData, DueOpenCarriedAndDone)
{
    ReviewInputs inputs = inputsFor(today);
    db::Task recurringTemplate = reviewTask("template", today, today);
    recurringTemplate.isRecurring = true;
    db::Task doneInstance = reviewTask("instance", today, today, true);
    doneInstance.isRecurring = true;
    doneInstance.originTaskId = QStringLiteral("template");
    db::Task otherList = reviewTask("other list", today, today);
    otherList.listId = QStringLiteral("other");
    db::Task undated = reviewTask("undated", today, today);
    undated.scheduledDate.reset();
    // Of these nine, the open list keeps the undone tasks of the main list due by today, in input
    // order. Dropped are the one due tomorrow, the recurring template, the task of the other list
    // and the undated one.
    inputs.tasks = {
        reviewTask("yesterday", today.addDays(-1), today.addDays(-1)),
        reviewTask("tomorrow", today.addDays(1), today),
        recurringTemplate,
        doneInstance,
        otherList,
        undated,
        reviewTask("fresh", today, today),
        reviewTask("old", today.addDays(-3), today.addDays(-9)),
        reviewTask("finished earlier", today.addDays(-2), today.addDays(-2), true),
    };
    const ReviewData data = buildReviewData(inputs);
    EXPECT_EQ(test::titles(data.openTasks), (QStringList{"yesterday", "fresh", "old"}));
    // Counts "instance" and "finished earlier": a done task still on the list counts even though
    // it was scheduled two days ago.
    EXPECT_EQ(data.doneToday, 2);
    EXPECT_EQ(data.carriedTaskIds, (QSet<QString>{"yesterday", "old"}));
    EXPECT_EQ(data.ageOf(data.openTasks[0]), 1);
    // Age runs from creation, not from the scheduled day: "old" was due 3 days ago but created 9
    // days ago.
    EXPECT_EQ(data.longestCarryDays, 9);

    // Without a main list no task counts, yet the fourteen day slots remain, so a chart has its
    // full width.
    inputs.mainList.reset();
    const ReviewData withoutMain = buildReviewData(inputs);
    EXPECT_TRUE(withoutMain.openTasks.empty());
    EXPECT_EQ(withoutMain.doneToday, 0);
    EXPECT_EQ(withoutMain.dayCounts.size(), 14u);
}

TEST(ReviewData, AgesAreCalendarDaysAcrossClockChanges)
{
    // Must stay alive to the end of the test, because the local times below are read in this zone.
    const auto zone = test::inZone("Europe/Berlin");
    // Under 48 hours of clock time lie between these, yet they are two calendar days apart; and over
    // the 25-hour day 24h40 of wall time span two calendar days as well.
    struct Case {
        QDateTime created;
        QDate today;
    };
    const Case cases[] = {
        {QDateTime(QDate(2026, 3, 28), QTime(0, 30)), QDate(2026, 3, 30)},
        {QDateTime(QDate(2026, 10, 24), QTime(23, 30)), QDate(2026, 10, 26)},
    };
    for (const Case& c : cases) {
        ReviewInputs inputs = inputsFor(c.today);
        // Scheduled for today itself, so the expected age of 2 can come only from the creation
        // time set next.
        db::Task carried = reviewTask("carried", c.today, c.today);
        carried.createdAt = c.created;
        inputs.tasks = {carried};
        inputs.projects = {reviewProject("p", "ongoing")};
        inputs.updates = {update("p", c.created)};
        const ReviewData data = buildReviewData(inputs);
        // From 00:30 on 28 March to the start of 30 March is 46.5 hours, as the clock skips one on
        // the 29th. Whole 24-hour units would give 1; counting dates gives 2.
        EXPECT_EQ(data.longestCarryDays, 2) << c.today.toString(Qt::ISODate).toStdString();
        ASSERT_EQ(data.dayCounts.size(), 14u);
        EXPECT_EQ(data.dayCounts.front().first, c.today.addDays(-13));
        EXPECT_EQ(data.dayCounts.back().first, c.today);
        const auto en = lookupAppLocalizations(QStringLiteral("en"));
        EXPECT_EQ(lastUpdatePhrase(*en, data.projectStats.at(0).lastUpdateAt, c.today),
                  QStringLiteral("2 days ago"));
    }
}

TEST(ReviewData, FourteenDaysOfFinishedTasks)
{
    ReviewInputs inputs = inputsFor(today);
    inputs.tasks = {reviewTask("done today", today, today, true)};
    inputs.archiveEntries = {archived(on(today.addDays(-2), 8)), archived(on(today.addDays(-2), 12)),
                             archived(on(today.addDays(-2), 23, 59)),
                             // Overwritten by what the list knows of today.
                             archived(on(today, 7)),
                             // Outside the window.
                             archived(on(today.addDays(-14), 12))};
    const ReviewData data = buildReviewData(inputs);
    ASSERT_EQ(data.dayCounts.size(), 14u);
    // Slot i stands for today minus (13 - i) days, so index 11 is two days ago and index 13 is
    // today. The entry at 23:59 still belongs to its own day.
    EXPECT_EQ(data.dayCounts[11], std::make_pair(today.addDays(-2), 3));
    EXPECT_EQ(data.dayCounts[13], std::make_pair(today, 1));
    EXPECT_EQ(data.completedCount(), 4);
    // 3 archived and 1 done today make 4; 4 / 14 is about 0.29, shown as 0.3. Days without a
    // finished task count in the average.
    EXPECT_EQ(QString::number(data.avgPerDay(), 'f', 1), QStringLiteral("0.3"));

    // The height is 4 + 56 * count / max: 3 of 3 gives 60, 1 of 3 about 22.7, and 0 of 3 the base
    // of 4. When the maximum is 0 there is no division and the bar is 2 high.
    EXPECT_DOUBLE_EQ(dayBarHeight(3, 3), 60.0);
    EXPECT_DOUBLE_EQ(dayBarHeight(1, 3), 4.0 + 56.0 / 3.0);
    EXPECT_DOUBLE_EQ(dayBarHeight(0, 3), 4.0);
    EXPECT_DOUBLE_EQ(dayBarHeight(0, 0), 2.0);

    const ReviewData quiet = buildReviewData(inputsFor(today));
    EXPECT_EQ(quiet.completedCount(), 0);
    EXPECT_EQ(QString::number(quiet.avgPerDay(), 'f', 1), QStringLiteral("0.0"));
}

TEST(ReviewData, ProjectStatsAndStaleProjects)
{
    ReviewInputs inputs = inputsFor(today);
    inputs.projects = {reviewProject("three a", "ongoing"),
                       reviewProject("none", "paused"),
                       reviewProject("five", "ongoing"),
                       reviewProject("three b", "completed"),
                       reviewProject("one", "ongoing"),
                       reviewProject("finished quiet", "completed"),
                       reviewProject("not started", "not_started")};
    // Updates of one call are an hour apart from 8:00, which keeps their ids distinct. Three of
    // them today end at 10:00, the last update time expected for "three a".
    const auto add = [&inputs](const QString& id, int daysAgo, int times) {
        for (int i = 0; i < times; ++i)
            inputs.updates.push_back(update(id, on(today.addDays(-daysAgo), 8 + i)));
    };
    add("three a", 0, 3);
    add("five", 27, 1);
    add("five", 21, 1);
    add("five", 14, 1);
    add("five", 7, 1);
    add("five", 6, 1);
    add("three b", 1, 3);
    add("one", 8, 1);
    add("not started", 0, 2);
    const ReviewData data = buildReviewData(inputs);

    QStringList order;
    for (const ProjectStat& stat : data.projectStats)
        order << stat.project.name;
    // Ordered by number of updates: 5, 3, 3, 1, 0. "finished quiet" is left out as completed
    // without updates, and "not started" is left out in spite of its two, while the completed
    // "three b" stays.
    EXPECT_EQ(order, (QStringList{"five", "three a", "three b", "one", "none"}));
    // Weeks run from oldest to newest, seven days each, ending today. 27 and 21 days ago fall in
    // the first, 14 in the second, 7 in the third and 6 in the last.
    EXPECT_EQ(data.projectStats[0].weekly, (std::array<int, 4>{2, 1, 1, 1}));
    EXPECT_EQ(data.projectStats[3].weekly, (std::array<int, 4>{0, 0, 1, 0}));
    EXPECT_EQ(data.projectStats[4].weekly, (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_FALSE(data.projectStats[4].lastUpdateAt);
    EXPECT_EQ(data.projectStats[1].lastUpdateAt, on(today, 10));

    QStringList stale;
    for (const db::Project& p : data.staleProjects)
        stale << p.name;
    // Last updated 6 and 8 days ago, these ongoing projects count as stale. "none" has no update
    // at all but is paused, so it is not listed.
    EXPECT_EQ(stale, (QStringList{"five", "one"}));

    for (int count : {0, 1, 4})
        EXPECT_DOUBLE_EQ(sparkBarHeight(count, 0), 4.0);
    // With a maximum above 0 the height is 4 + 20 * count / max, so 1 of 1 gives 24 and 1 of 2
    // gives 14.
    EXPECT_DOUBLE_EQ(sparkBarHeight(1, 1), 24.0);
    EXPECT_DOUBLE_EQ(sparkBarHeight(1, 2), 14.0);
}

TEST(ReviewData, LastUpdatePhrases)
{
    const auto en = lookupAppLocalizations(QStringLiteral("en"));
    const auto ar = lookupAppLocalizations(QStringLiteral("ar"));
    EXPECT_EQ(lastUpdatePhrase(*en, std::nullopt, today), QStringLiteral("never"));
    // A time in the future, as from a device whose clock runs ahead, reads as today and not as a
    // negative age.
    EXPECT_EQ(lastUpdatePhrase(*en, on(today.addDays(1)), today), QStringLiteral("today"));
    EXPECT_EQ(lastUpdatePhrase(*en, on(today, 0, 1), today), QStringLiteral("today"));
    // The date decides, not the hours passed: one minute before midnight is already yesterday.
    EXPECT_EQ(lastUpdatePhrase(*en, on(today.addDays(-1), 23, 59), today), QStringLiteral("yesterday"));
    EXPECT_EQ(lastUpdatePhrase(*en, on(today.addDays(-8)), today), QStringLiteral("8 days ago"));
    // Arabic has a dual form, so two days get a phrase of their own without a numeral.
    EXPECT_EQ(lastUpdatePhrase(*ar, on(today.addDays(-2)), today), QStringLiteral("قبل يومين"));
    EXPECT_EQ(en->reviewUpdatesSummary(1, lastUpdatePhrase(*en, on(today.addDays(-8)), today)),
              QStringLiteral("1 update · last 8 days ago"));
    EXPECT_EQ(en->reviewUpdatesSummary(0, en->reviewNever()), QStringLiteral("0 updates · last never"));
}

} // namespace
} // namespace tavrik::ui
