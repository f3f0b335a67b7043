/*
 * Checks how a stored task becomes the content of a list row, and how a row's title is cut to the
 * space it has. The first tests build a task with rowTask(), pass it with the fixture's sources
 * through describeTaskRow(), and compare the badges, kind, play button and drag permission that
 * come back. A test that needs another kind of row changes the shared sources before it describes
 * the task. The later tests leave the fixture aside and call the cutting, wrapping and layout
 * functions directly, with sizes given in pixels and lines.
 */
#include "core/text/display_cut.h"
#include "features/tasks/task_row_info.h"
#include "features/tasks/task_row_layout.h"
#include "l10n/gen/app_localizations.h"

#include <gtest/gtest.h>

namespace tavrik::ui {
namespace {

// A fixed date stands in for today, so the expected day numbers don't depend on when the tests
// run.
const QDate rowsToday(2026, 3, 11);

// The change runs after the default id, list and title are set, so it can override them. An empty
// function is skipped, because calling an empty std::function throws.
db::Task rowTask(std::function<void(db::Task&)> change = {})
{
    db::Task t;
    t.id = QStringLiteral("t1");
    t.listId = QStringLiteral("l1");
    t.title = QStringLiteral("Call the bank");
    if (change)
        change(t);
    return t;
}

QStringList badgeTexts(const TaskRowInfo& info)
{
    QStringList texts;
    for (const TaskBadge& badge : info.badges)
        texts << badge.text;
    return texts;
}

class TaskRowInfoTest : public ::testing::Test {
protected:
    // Reads the sources at the moment of the call: a change to them counts for the describe()
    // calls after it, not for a TaskRowInfo made before.
    TaskRowInfo describe(const db::Task& t) { return describeTaskRow(t, sources, *l10n); }

    std::unique_ptr<AppLocalizations> l10n = lookupAppLocalizations(QStringLiteral("en"));
    // Knows one tag and one project. Another project id gives nullopt, which is how the tests
    // reach the plain "Project" text.
    TaskRowSources sources{.today = rowsToday,
                           .tags = {db::Tag{.id = QStringLiteral("g1"), .name = QStringLiteral("home")}},
                           .projectName = [](const QString& id) -> std::optional<QString> {
                               if (id == u"p1")
                                   return QStringLiteral("Website");
                               return std::nullopt;
                           }};
};

TEST_F(TaskRowInfoTest, CarryBadgeCountsDaysFromTheSecondAndTurnsRedFromTheThird)
{
    // An empty badge text means that the row is expected to have no badge at all; red is then not
    // looked at.
    struct Case {
        std::optional<QDate> carriedSince;
        bool done;
        QString badge;
        bool red;
    };
    // The number is the days passed plus one. Carried since 9 March with today 11 March, two days
    // have passed, so the badge says "Day 3" and is red; since 10 March it says "Day 2" and is
    // not. A task carried since today shows nothing, nor does a finished one, however long it was
    // carried.
    const std::vector<Case> cases{
        {rowsToday.addDays(-1), false, QStringLiteral("Day 2"), false},
        {rowsToday.addDays(-2), false, QStringLiteral("Day 3"), true},
        {rowsToday, false, QString(), false},
        {rowsToday.addDays(-5), true, QString(), false},
        {std::nullopt, false, QString(), false},
    };
    for (const Case& c : cases) {
        const TaskRowInfo info = describe(rowTask([&](db::Task& t) {
            // The calendar date counts, not full days of 24 hours: from 15:00 on 10 March to the
            // start of 11 March is nine hours, and the badge still says "Day 2".
            if (c.carriedSince)
                t.carriedSince = QDateTime(*c.carriedSince, QTime(15, 0));
            t.done = c.done;
        }));
        SCOPED_TRACE(c.carriedSince.value_or(QDate()).toString().toStdString());
        if (c.badge.isEmpty()) {
            EXPECT_TRUE(info.badges.empty());
            continue;
        }
        ASSERT_FALSE(info.badges.empty());
        EXPECT_EQ(info.badges.front().text, c.badge);
        EXPECT_TRUE(info.badges.front().isCarry);
        // Checked in both directions: when red is false, the colour has to differ from this one.
        EXPECT_EQ(info.badges.front().foreground == QColor(0xD3, 0x2F, 0x2F), c.red);
    }
}

TEST_F(TaskRowInfoTest, BadgesComeInTheirFixedOrder)
{
    // One task that gives cause for every kind of badge these tests know, so that their order can
    // be compared in a single list.
    const TaskRowInfo info = describe(rowTask([](db::Task& t) {
        t.carriedSince = QDateTime(rowsToday.addDays(-3), QTime(9, 0));
        t.type = QStringLiteral("voice");
        t.originTaskId = QStringLiteral("origin");
        // projectName has no answer for p9, and the badge reads "Project".
        t.projectId = QStringLiteral("p9");
        t.source = QStringLiteral("mail");
        // The blank entry yields no badge, and the two names around it keep their order.
        t.assignees = QStringLiteral(R"(["Ana", "  ", "Omar"])");
        t.tagIds = QStringLiteral(R"(["g1"])");
    }));
    EXPECT_EQ(badgeTexts(info),
              (QStringList{"Day 4", "Voice", "Recurring", "Project", "From mail", "@Ana", "@Omar", "home"}));
    // The project id decides the kind here, although the task is also a voice task and has an
    // origin task.
    EXPECT_EQ(info.kind, TaskKind::projectUpdate);
}

// The button needs both the voice type and a media id. The three tasks have the type alone, both,
// and a media id with another type.
TEST_F(TaskRowInfoTest, PlayButtonOnlyForVoiceTasksWithMedia)
{
    EXPECT_FALSE(describe(rowTask([](db::Task& t) { t.type = QStringLiteral("voice"); })).hasPlayButton);
    EXPECT_TRUE(describe(rowTask([](db::Task& t) {
                    t.type = QStringLiteral("voice");
                    t.mediaId = QStringLiteral("m1");
                })).hasPlayButton);
    EXPECT_FALSE(describe(rowTask([](db::Task& t) {
                     t.type = QStringLiteral("image");
                     t.mediaId = QStringLiteral("m1");
                 })).hasPlayButton);
}

TEST_F(TaskRowInfoTest, TodayReferenceNamesItsProjectOutsideAGroupOnly)
{
    const auto reference = [](const QString& projectId) {
        return rowTask([projectId](db::Task& t) {
            t.refProjectTaskId = QStringLiteral("pt1");
            t.refProjectId = projectId;
        });
    };
    EXPECT_EQ(badgeTexts(describe(reference(QStringLiteral("p1")))), QStringList{"Website"});
    // The lookup returns nullopt for an unknown id, and the badge falls back to the general word
    // instead of vanishing.
    EXPECT_EQ(badgeTexts(describe(reference(QStringLiteral("gone")))), QStringList{"Project"});
    // Inside a group the badge is dropped, while the row stays a reference and still can't be
    // dragged.
    sources.inGroup = true;
    const TaskRowInfo grouped = describe(reference(QStringLiteral("p1")));
    EXPECT_TRUE(grouped.badges.empty());
    EXPECT_EQ(grouped.kind, TaskKind::todayReference);
    EXPECT_FALSE(grouped.canDrag());
}

TEST_F(TaskRowInfoTest, TagIdsThatAreNotAListOrMatchNoTagShowNoTag)
{
    // Badges come from those strings of a JSON array that match a known tag. In the first value
    // "g1" gives "home" and "missing" is passed over; an object, text that is no JSON and an array
    // of numbers give nothing.
    for (const char* stored : {R"(["g1", "missing"])", R"({"g1": true})", "not json", R"([1, 2])", ""}) {
        SCOPED_TRACE(stored);
        const TaskRowInfo info =
            describe(rowTask([stored](db::Task& t) { t.tagIds = QString::fromUtf8(stored); }));
        // The std::string makes this a comparison of contents; two plain char pointers would be
        // compared by address.
        EXPECT_EQ(badgeTexts(info),
                  stored == std::string(R"(["g1", "missing"])") ? QStringList{"home"} : QStringList{});
    }
}

TEST_F(TaskRowInfoTest, AssigneesFallBackToTheSingleName)
{
    struct Case {
        std::optional<QString> assignees;
        std::optional<QString> assignee;
        QStringList names;
    };
    // A list that holds a usable name wins over the single name. In the first case the number and
    // the empty entry are dropped, "Omar" is ignored, and " Ana " keeps its spaces. A blank or
    // broken list falls back to the single name, which is trimmed, so " Omar " gives "Omar". A
    // single name of nothing but spaces counts as no name.
    const std::vector<Case> cases{
        {QStringLiteral(R"([" Ana ", 3, ""])"), QStringLiteral("Omar"), {" Ana "}},
        {QStringLiteral("  "), QStringLiteral(" Omar "), {"Omar"}},
        {QStringLiteral("{broken"), QStringLiteral("Omar"), {"Omar"}},
        {QStringLiteral(R"({"a": 1})"), std::nullopt, {}},
        {std::nullopt, QStringLiteral("   "), {}},
    };
    for (const Case& c : cases) {
        db::Task t = rowTask();
        t.assignees = c.assignees;
        t.assignee = c.assignee;
        EXPECT_EQ(assigneeNamesOf(t), c.names) << c.assignees.value_or(QStringLiteral("-")).toStdString();
    }
}

TEST_F(TaskRowInfoTest, ViewerAndCompactRowsTakeNoDragAndCompactShowsNoBadges)
{
    sources.readOnly = true;
    EXPECT_FALSE(describe(rowTask()).canDrag());
    // Set back, so that the compact flag alone is the reason for the results below.
    sources.readOnly = false;
    sources.compact = true;
    // In a full row this task would have a play button and badges for its type and source, so
    // their absence comes from the compact form.
    const TaskRowInfo compact = describe(rowTask([](db::Task& t) {
        t.type = QStringLiteral("voice");
        t.mediaId = QStringLiteral("m1");
        t.source = QStringLiteral("mail");
    }));
    EXPECT_FALSE(compact.canDrag());
    EXPECT_TRUE(compact.badges.empty());
    EXPECT_FALSE(compact.hasPlayButton);
}

constexpr QChar ellipsis(0x2026);

// Counts UTF-16 units, as QString::size() does. A letter with its accents counts as several, and
// so does a character stored as a surrogate pair.
qsizetype charactersIn(const QStringList& lines)
{
    qsizetype count = 0;
    for (const QString& line : lines)
        count += line.size();
    return count;
}

TEST(DisplayCut, KeepsWhatFitsAndCutsTheRestWithoutSplittingACharacter)
{
    // A single character that takes four bytes in UTF-8 and two units in a QString, so a cut by
    // units could fall in its middle.
    const QString smile = QString::fromUtf8("\xF0\x9F\x99\x82");
    struct Case {
        QString text;
        int width;
        int lines;
        QString shown;
    };
    // The room is width times lines in UTF-16 units, here 3 * 2 = 6. Six letters stay whole and
    // seven are cut to six plus the ellipsis. Five letters and the smile make seven units; a cut
    // at six would halve the smile, so it goes back to five. With no width and no lines, one
    // character is still kept.
    const std::vector<Case> cases{
        {QStringLiteral("abcdef"), 3, 2, QStringLiteral("abcdef")},
        {QStringLiteral("abcdefg"), 3, 2, QStringLiteral("abcdef") + ellipsis},
        {QStringLiteral("abcde") + smile, 3, 2, QStringLiteral("abcde") + ellipsis},
        {QStringLiteral("abc"), 0, 0, QStringLiteral("a") + ellipsis},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cutForDisplay(c.text, c.width, c.lines), c.shown) << c.text.toStdString();
}

// A title synced from elsewhere can be megabytes long: a row lays out only what its lines can show, and
// the task keeps its whole title.
TEST(TaskTitleBound, ARowLaysOutOnlyWhatItsLinesCanShow)
{
    // Five characters repeated 4,194,304 times, about 21 million in all.
    const QString words = QStringLiteral("word ").repeated(4 * 1024 * 1024);
    // One character carrying twenty thousand accents: no line can break inside it, so whatever is laid out
    // comes back whole in the first line.
    const QString accents = QStringLiteral("a") + QString(20000, QChar(0x0301));
    for (const QString& title : {words, accents}) {
        TaskRowInfo info;
        info.task.title = title;
        for (const bool compact : {true, false}) {
            SCOPED_TRACE(title.size());
            info.compact = compact;
            const TaskRowGeometry g = layoutTaskRow(info, QRect(0, 0, 420, 0), Qt::LeftToRight, QFont());
            ASSERT_FALSE(g.titleLines.isEmpty());
            EXPECT_LE(g.titleLines.size(), compact ? 2 : 6);
            // The bound is one character per pixel of title width for each line, plus one for the
            // ellipsis. A title 300 pixels wide may thus lay out at most 601 characters in a
            // compact row and 1801 in a full one.
            EXPECT_LE(charactersIn(g.titleLines), qsizetype(g.title.width()) * (compact ? 2 : 6) + 1);
            EXPECT_TRUE(g.titleLines.last().endsWith(ellipsis));
        }
        // The cut applies to what is laid out; the title inside the info keeps its length.
        EXPECT_EQ(info.task.title.size(), title.size());
    }
}

// A short plain title is answered without a layout; the answer is the layout's, and a title that does not
// surely fit is laid out. A font whose spacing is set, even to nothing, is always laid out.
TEST(TaskTitleBound, AShortTitleWrapsAsItsLayoutWould)
{
    QFont plain;
    plain.setPixelSize(13);
    QFont laidOut = plain;
    // Zero spacing leaves the letters where they were, so a difference between the two fonts'
    // results could come only from the shortcut.
    laidOut.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    const QStringList titles{QStringLiteral("Task number 12"),
                             QStringLiteral("  padded title  "),
                             QStringLiteral("a"),
                             QStringLiteral("Buy milk, eggs and bread for the week"),
                             QStringLiteral("caf\u00e9 au lait"),
                             QStringLiteral("two\nlines")};
    for (const QString& title : titles) {
        for (const int width : {40, 120, 420}) {
            SCOPED_TRACE((title + QStringLiteral(" in %1").arg(width)).toStdString());
            EXPECT_EQ(wrapTaskTitle(title, plain, width, 2), wrapTaskTitle(title, laidOut, width, 2));
            EXPECT_EQ(wrapTaskTitle(title, plain, width, 6), wrapTaskTitle(title, laidOut, width, 6));
        }
    }
    // The comparisons above would also pass if both ways were wrong alike, so this one fixes an
    // actual result: the outer spaces are gone.
    EXPECT_EQ(wrapTaskTitle(QStringLiteral("  padded title  "), plain, 420, 2),
              QStringList{QStringLiteral("padded title")});
}

} // namespace
} // namespace tavrik::ui
