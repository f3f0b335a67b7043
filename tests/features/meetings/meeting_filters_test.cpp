/*
 * Checks the functions that narrow, group and search a list of meetings. A preset and a given
 * current time become an optional range of whole calendar days, which filterMeetings applies
 * together with an optional project filter; a missing range or filter lets everything through. The
 * current time is an argument, so the results do not depend on the day of the run. The range tests
 * use Europe/Berlin because its clock changes make days of 23 and 25 hours.
 */
#include "features/meetings/meeting_filters.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace tavrik::ui {
namespace {

const QTimeZone berlin("Europe/Berlin");

// Creation and meeting time start out equal, so a test about the difference between them has to
// change one afterwards.
db::Note meeting(const QString& id, const QDateTime& at, std::optional<QString> project = {})
{
    db::Note note;
    note.id = id;
    note.kind = QStringLiteral("meeting");
    note.createdAt = at;
    note.meetingAt = at;
    note.projectId = std::move(project);
    return note;
}

QDateTime berlinAt(QDate day, QTime time = QTime(0, 0))
{
    return QDateTime(day, time, berlin);
}

// The start is an exact moment but the end is given as a day; the loop derives the last moment
// from it.
struct RangeCase {
    const char* name;
    MeetingDatePreset preset;
    QDateTime now;
    std::optional<DayRange> custom;
    QDateTime start;
    QDate lastDay;
};

TEST(MeetingDateRange, PresetsCoverWholeCalendarDays)
{
    // Without zone data for Berlin on the machine the expected moments would mean nothing, so the
    // test stops here.
    ASSERT_TRUE(berlin.isValid());
    const QDateTime afterSpring = berlinAt(QDate(2026, 3, 31), QTime(10, 0));
    const QDateTime afterAutumn = berlinAt(QDate(2026, 10, 27), QTime(23, 30));
    // Today counts as one of the days: from 31 March, last7 goes back six days to 25 March and
    // last30 goes back 29 days to 2 March. A month runs to its last day even when that lies after
    // the current time, as from 14 to 31 December.
    const RangeCase cases[] = {
        {"today",
         MeetingDatePreset::today,
         afterSpring,
         {},
         berlinAt(QDate(2026, 3, 31)),
         QDate(2026, 3, 31)},
        // The clock went forward on 29 March: six days of 24 hours would start at 23:00 on the 24th.
        {"last7 across spring",
         MeetingDatePreset::last7,
         afterSpring,
         {},
         berlinAt(QDate(2026, 3, 25)),
         QDate(2026, 3, 31)},
        {"last30 across spring",
         MeetingDatePreset::last30,
         afterSpring,
         {},
         berlinAt(QDate(2026, 3, 2)),
         QDate(2026, 3, 31)},
        // The clock went back on 25 October: 24-hour days would start at 01:00.
        {"last7 across autumn",
         MeetingDatePreset::last7,
         afterAutumn,
         {},
         berlinAt(QDate(2026, 10, 21)),
         QDate(2026, 10, 27)},
        {"this month in December",
         MeetingDatePreset::thisMonth,
         berlinAt(QDate(2026, 12, 14)),
         {},
         berlinAt(QDate(2026, 12, 1)),
         QDate(2026, 12, 31)},
        {"this month in a leap February",
         MeetingDatePreset::thisMonth,
         berlinAt(QDate(2028, 2, 10)),
         {},
         berlinAt(QDate(2028, 2, 1)),
         QDate(2028, 2, 29)},
        {"custom of one day", MeetingDatePreset::custom, afterSpring,
         DayRange{QDate(2026, 3, 29), QDate(2026, 3, 29)}, berlinAt(QDate(2026, 3, 29)), QDate(2026, 3, 29)},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<MeetingDateRange> range = meetingDateRange(c.preset, c.custom, c.now);
        ASSERT_TRUE(range);
        EXPECT_EQ(range->start, c.start);
        // The end is the last millisecond inside the range. Taking it from the next day's midnight
        // also works on 29 March, which has only 23 hours, where adding 24 hours to the start
        // would overshoot.
        EXPECT_EQ(range->end, berlinAt(c.lastDay.addDays(1)).addMSecs(-1));
        // Comparing two QDateTime values compares moments, so the wall-clock time in Berlin is
        // checked separately.
        EXPECT_EQ(range->end.toTimeZone(berlin).time(), QTime(23, 59, 59, 999));
    }
}

TEST(MeetingDateRange, AnyAndCustomWithoutARangeFilterNothing)
{
    const QDateTime now = berlinAt(QDate(2026, 3, 31), QTime(10, 0));
    // A custom range is ignored unless the preset is custom, and custom without a range gives no
    // range instead of an empty one.
    EXPECT_FALSE(meetingDateRange(MeetingDatePreset::any, DayRange{now.date(), now.date()}, now));
    EXPECT_FALSE(meetingDateRange(MeetingDatePreset::custom, std::nullopt, now));
}

TEST(FilterMeetings, DateRangesIncludeBothEnds)
{
    const QDateTime now = berlinAt(QDate(2026, 3, 31), QTime(10, 0));
    const db::Note lastMoment = meeting("last", berlinAt(QDate(2026, 3, 31), QTime(23, 59, 59, 999)));
    const db::Note tomorrow = meeting("tomorrow", berlinAt(QDate(2026, 4, 1)));
    const db::Note sevenDaysIn = meeting("first", berlinAt(QDate(2026, 3, 25)));
    // Six days of 24 hours before midnight on 31 March would be 23:00 on 24 March, so this meeting
    // at 23:30 would slip into last7 if days were counted in hours.
    const db::Note eightDaysBack = meeting("before", berlinAt(QDate(2026, 3, 24), QTime(23, 30)));
    const std::vector<db::Note> notes{lastMoment, tomorrow, sevenDaysIn, eightDaysBack};

    const auto ids = [&](MeetingDatePreset preset) {
        QStringList kept;
        for (const db::Note& note : filterMeetings(notes, std::nullopt, meetingDateRange(preset, {}, now)))
            kept << note.id;
        return kept;
    };
    EXPECT_EQ(ids(MeetingDatePreset::today), QStringList{"last"});
    EXPECT_EQ(ids(MeetingDatePreset::last7), (QStringList{"last", "first"}));
    // The results keep the order of the input, and the meeting of 1 April stays out because a
    // range ends with today or with the month.
    EXPECT_EQ(ids(MeetingDatePreset::last30), (QStringList{"last", "first", "before"}));
    EXPECT_EQ(ids(MeetingDatePreset::thisMonth), (QStringList{"last", "first", "before"}));
    // This preset yields no range, so even tomorrow's meeting is kept.
    EXPECT_EQ(ids(MeetingDatePreset::any).size(), 4);
}

TEST(FilterMeetings, ProjectFilterAndCreationTimeStandIn)
{
    db::Note unplanned = meeting("unplanned", QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
    // The helper filled in 1 March as the meeting time; it has to go, or the creation time of 10
    // March would never be used.
    unplanned.meetingAt.reset();
    unplanned.createdAt = QDateTime(QDate(2026, 3, 10), QTime(9, 0));
    const db::Note inA = meeting("a", QDateTime(QDate(2026, 3, 1), QTime(9, 0)), QStringLiteral("A"));
    const db::Note inB = meeting("b", QDateTime(QDate(2026, 3, 10), QTime(9, 0)), QStringLiteral("B"));
    const std::vector<db::Note> notes{unplanned, inA, inB};
    const auto ids = [&](const std::optional<QString>& filter, const std::optional<MeetingDateRange>& range) {
        QStringList kept;
        for (const db::Note& note : filterMeetings(notes, filter, range))
            kept << note.id;
        return kept;
    };
    EXPECT_EQ(ids(std::nullopt, std::nullopt), (QStringList{"unplanned", "a", "b"}));
    // A null QString asks for the meetings without a project, while nullopt turns the project
    // filter off; callers must not mix up the two.
    EXPECT_EQ(ids(QString(), std::nullopt), QStringList{"unplanned"});
    EXPECT_EQ(ids(QStringLiteral("B"), std::nullopt), QStringList{"b"});
    EXPECT_EQ(ids(QStringLiteral("C"), std::nullopt), QStringList{});

    const QDateTime now(QDate(2026, 3, 10), QTime(12, 0));
    // Meeting "b" is on the same day but has a project, so this also shows that both filters must
    // hold at once.
    EXPECT_EQ(ids(QString(), meetingDateRange(MeetingDatePreset::today, {}, now)), QStringList{"unplanned"})
        << "a meeting without its own time is placed by its creation";
}

TEST(GroupMeetingsByProject, ProjectsInFirstOrderThenTheMeetingsWithoutOne)
{
    const QDateTime at(QDate(2026, 3, 1), QTime(9, 0));
    const std::vector<db::Note> notes{meeting("1", at, QStringLiteral("A")), meeting("2", at),
                                      meeting("3", at, QStringLiteral("B")),
                                      meeting("4", at, QStringLiteral("A")), meeting("5", at)};
    // Meeting 2 has no project and comes before meeting 3, yet its group is placed last. Groups
    // with a project follow the first appearance of that project, and the meetings inside a group
    // keep their input order.
    const std::vector<MeetingGroup> groups = groupMeetingsByProject(notes);
    ASSERT_EQ(groups.size(), 3u);
    const auto ids = [](const MeetingGroup& group) {
        QStringList kept;
        for (const db::Note& note : group.meetings)
            kept << note.id;
        return kept;
    };
    EXPECT_EQ(groups[0].projectId, QStringLiteral("A"));
    EXPECT_EQ(ids(groups[0]), (QStringList{"1", "4"}));
    EXPECT_EQ(groups[1].projectId, QStringLiteral("B"));
    EXPECT_EQ(groups[2].projectId, std::nullopt);
    EXPECT_EQ(ids(groups[2]), (QStringList{"2", "5"}));

    // Each project is listed once, and meetings without one add no entry.
    EXPECT_EQ(meetingProjectIds(notes), (QStringList{"A", "B"}));
    EXPECT_TRUE(groupMeetingsByProject({}).empty());
    EXPECT_EQ(groupMeetingsByProject({meeting("1", at, QStringLiteral("A"))}).size(), 1u)
        << "no empty group for meetings without a project";
}

TEST(MeetingMatches, SearchesTitleBodyAndAttendeesWithoutCase)
{
    db::Note note = meeting("1", QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
    note.title = QStringLiteral("Weekly sync");
    note.body = QStringLiteral("Budget review");
    note.attendees = QStringLiteral(R"(["Dana Okafor", "  "])");
    // An empty query matches, blanks around a query are dropped, and part of an attendee's name is
    // enough: "okaf" finds "Dana Okafor".
    for (const char* query : {"", "  WEEKLY ", "budget", "okaf"})
        EXPECT_TRUE(meetingMatches(note, QString::fromUtf8(query))) << query;
    EXPECT_FALSE(meetingMatches(note, QStringLiteral("retro")));
    // Attendees that cannot be parsed must give no match rather than an error.
    note.attendees = QStringLiteral("not json");
    EXPECT_FALSE(meetingMatches(note, QStringLiteral("okaf")));
}

} // namespace
} // namespace tavrik::ui
