/*
 * Checks the plain functions behind the task editor's values, without app services, a store or a
 * server: each test passes values in and compares the result. Much of the input is malformed, such
 * as broken JSON, an hour of 25 or a person that is a bare string, and the expected results show
 * an empty or fallback value in place of a failure.
 */
#include "data/db/gen/tables.h"
#include "features/task_editor/editor_providers.h"
#include "features/task_editor/name_suggestions.h"
#include "features/task_editor/relative_ago.h"
#include "features/task_editor/task_fields.h"
#include "l10n/gen/app_localizations.h"

#include <gtest/gtest.h>

namespace tavrik::ui {
namespace {

// Units are cut down, not rounded: 90 seconds are 1 minute, 29 days are 4 weeks and 800 days are 2
// years. The word yesterday goes by elapsed hours, not by the calendar: 47 hours before noon on
// March 2 is 13:00 on February 28, two dates back, and it still reads as yesterday. At 48 hours
// the count of days begins.
TEST(RelativeAgo, EnglishAndArabicAcrossEveryStep)
{
    const auto en = lookupAppLocalizations(QStringLiteral("en"));
    const auto ar = lookupAppLocalizations(QStringLiteral("ar"));
    const QDateTime now(QDate(2026, 3, 2), QTime(12, 0));
    const struct {
        // A negative value puts the moment after now: -300 lies five minutes ahead and still reads
        // as just now.
        qint64 secondsAgo;
        const char* english;
    } cases[] = {
        {-300, "just now"},
        {59, "just now"},
        {90, "1 minute ago"},
        {59 * 60, "59 minutes ago"},
        {3600, "1 hour ago"},
        {23 * 3600, "23 hours ago"},
        {25 * 3600, "yesterday"},
        {47 * 3600, "yesterday"},
        {48 * 3600, "2 days ago"},
        {29 * 86400, "4 weeks ago"},
        {364 * 86400, "12 months ago"},
        {365 * 86400, "1 year ago"},
        {800 * 86400, "2 years ago"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(relativeAgo(*en, now.addSecs(-c.secondsAgo), now), QString::fromUtf8(c.english))
            << c.secondsAgo;
    EXPECT_EQ(relativeAgo(*ar, now, now), QStringLiteral("الآن"));
    EXPECT_EQ(relativeAgo(*ar, now.addSecs(-25 * 3600), now), QStringLiteral("أمس"));
    // Compared with the message itself, so this pins the choice of minutes and the count of 5, not
    // the Arabic wording.
    EXPECT_EQ(relativeAgo(*ar, now.addSecs(-5 * 60), now), ar->agoMinutes(5));
}

// A readable JSON array wins over the single name even when nothing in it is usable, so two blank
// entries beside Zed give an empty list. Text that is no array falls back to the single name,
// which is trimmed. Entries of the array keep their spaces, as in " Dee ", while blank ones and
// non-strings are dropped.
TEST(AssigneesOf, ListFirstThenTheSingleName)
{
    const struct {
        std::optional<QString> assignees;
        std::optional<QString> assignee;
        QStringList expected;
    } cases[] = {
        {QStringLiteral(R"(["Ann", " ", 5])"), std::nullopt, {QStringLiteral("Ann")}},
        {QStringLiteral(R"(["", "  "])"), QStringLiteral("Zed"), {}},
        {QStringLiteral("not json"), QStringLiteral("  Bob "), {QStringLiteral("Bob")}},
        {QStringLiteral(R"({"a": 1})"), QStringLiteral("Cy"), {QStringLiteral("Cy")}},
        {QStringLiteral(R"([" Dee "])"), std::nullopt, {QStringLiteral(" Dee ")}},
        {QString(), QString(), {}},
        {std::nullopt, std::nullopt, {}},
    };
    for (const auto& c : cases) {
        db::Task task;
        task.assignees = c.assignees;
        task.assignee = c.assignee;
        EXPECT_EQ(assigneesOf(task), c.expected)
            << c.assignees.value_or(QStringLiteral("<none>")).toStdString();
    }
}

TEST(HourMinute, PadsAndReadsBack)
{
    EXPECT_EQ(hourMinute(QTime(7, 5)), u"07:05");
    EXPECT_EQ(parseHourMinute(QStringLiteral("18:30")), QTime(18, 30));
    // Text that is no time of day gives an empty result, so a caller has to test it before using
    // it.
    EXPECT_FALSE(parseHourMinute(QStringLiteral("25:00")));
    EXPECT_FALSE(parseHourMinute(QStringLiteral("soon")));
}

// Chosen names are skipped before the limit of four is applied. The query corp matches five
// people, so Eve is cut off at first; with Ann and Cy already chosen three remain, and Eve is
// among them.
TEST(SuggestNames, MatchesNameUserOrMailSkipsChosenAndStopsAtFour)
{
    // The last two entries have no name or are no object at all; they have to be passed over
    // without stopping the search.
    std::vector<Json> people{
        {{"name", "Ann Lee"}, {"username", "alee"}, {"email", "ann@corp.example"}},
        {{"name", "Bob Stone"}, {"username", "bstone"}, {"email", "bob@corp.example"}},
        {{"name", "Cy Park"}, {"username", "cy"}, {"email", "cy@corp.example"}},
        {{"name", "Dee Moss"}, {"username", "dmoss"}, {"email", "dee@corp.example"}},
        {{"name", "Eve Marsh"}, {"username", "emarsh"}, {"email", "eve@corp.example"}},
        {{"username", "nameless"}},
        "not a person",
    };
    // A blank query offers nobody, where a plain substring match would offer everyone.
    EXPECT_EQ(suggestNames(people, {}, QStringLiteral("  ")), QStringList());
    EXPECT_EQ(suggestNames(people, {}, QStringLiteral("BSTONE")), QStringList{QStringLiteral("Bob Stone")});
    EXPECT_EQ(suggestNames(people, {}, QStringLiteral("dee@")), QStringList{QStringLiteral("Dee Moss")});
    EXPECT_EQ(suggestNames(people, {}, QStringLiteral("corp")),
              (QStringList{QStringLiteral("Ann Lee"), QStringLiteral("Bob Stone"), QStringLiteral("Cy Park"),
                           QStringLiteral("Dee Moss")}));
    EXPECT_EQ(
        suggestNames(people, {QStringLiteral("Ann Lee"), QStringLiteral("Cy Park")}, QStringLiteral("corp")),
        (QStringList{QStringLiteral("Bob Stone"), QStringLiteral("Dee Moss"), QStringLiteral("Eve Marsh")}));
    EXPECT_EQ(suggestNames(people, {QStringLiteral("Ann Lee")}, QStringLiteral("ann")), QStringList());
}

TEST(SubTaskCounts, DoneAndTotalPerParentOfLiveItems)
{
    const auto item = [](const char* parent, bool done, bool deleted = false) {
        db::SubTask s;
        s.taskId = QString::fromLatin1(parent);
        s.done = done;
        if (deleted)
            s.deletedAt = QDateTime(QDate(2026, 1, 1), QTime(0, 0));
        return s;
    };
    const auto counts =
        countSubTasks({item("a", true), item("a", false), item("p", true), item("gone", true, true)});
    EXPECT_EQ(counts.value(QStringLiteral("a")), (SubTaskCount{1, 2}));
    EXPECT_EQ(counts.value(QStringLiteral("p")), (SubTaskCount{1, 1}));
    // A parent whose items are all deleted has no entry at all, rather than a count of 0 of 0.
    EXPECT_FALSE(counts.contains(QStringLiteral("gone")));
}

} // namespace
} // namespace tavrik::ui
