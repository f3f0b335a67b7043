/*
 * Pins down the text form in which a work schedule is stored: fields joined by bars, with times as
 * hour:minute and days as a comma list. Decoding is all or nothing for malformed text, which
 * yields the default schedule, yet it does not check ranges. Since stored text must remain
 * readable, a change to encode needs a matching one in decode.
 */
#include "data/domain/work_schedule.h"

#include <gtest/gtest.h>

namespace tavrik::domain {
namespace {

TEST(WorkSchedule, DefaultEncodesAsDocumented)
{
    // Reads as off, start 9:00, Monday to Friday, end 18:00, no review, no quick capture.
    EXPECT_EQ(WorkSchedule().encode(), QStringLiteral("0|9:0|1,2,3,4,5|18:0|0|0"));
}

TEST(WorkSchedule, EncodeWritesTimesWithoutPaddingAndDaysInOrder)
{
    WorkSchedule schedule;
    schedule.enabled = true;
    schedule.start = {7, 5};
    // The days are kept in a std::set, so they are written in ascending order however they are
    // given.
    schedule.days = {5, 1, 3};
    schedule.end = {16, 30};
    schedule.quickCapture = true;
    EXPECT_EQ(schedule.encode(), QStringLiteral("1|7:5|1,3,5|16:30|0|1"));
    schedule.days.clear();
    // Without days the field is empty but its bars remain, so the later fields keep their
    // positions.
    EXPECT_EQ(schedule.encode(), QStringLiteral("1|7:5||16:30|0|1"));
}

// Three fields are a complete text too: the end then comes from the default, 18:00, and both flags
// stay off. Six are needed for the rest to be read, and a seventh is ignored.
TEST(WorkSchedule, DecodeReadsThreeOrSixFields)
{
    const WorkSchedule three = WorkSchedule::decode(QStringLiteral("1|8:30|1,3,5"));
    EXPECT_TRUE(three.enabled);
    EXPECT_EQ(three.start, (TimeOfDay{8, 30}));
    EXPECT_EQ(three.days, (std::set<int>{1, 3, 5}));
    EXPECT_EQ(three.end, (TimeOfDay{18, 0}));
    EXPECT_FALSE(three.review);
    EXPECT_FALSE(three.quickCapture);

    const WorkSchedule six = WorkSchedule::decode(QStringLiteral("0|6:15|7,2|14:45|1|1|extra"));
    EXPECT_FALSE(six.enabled);
    EXPECT_EQ(six.start, (TimeOfDay{6, 15}));
    EXPECT_EQ(six.days, (std::set<int>{2, 7}));
    EXPECT_EQ(six.end, (TimeOfDay{14, 45}));
    EXPECT_TRUE(six.review);
    EXPECT_TRUE(six.quickCapture);
}

TEST(WorkSchedule, DecodeKeepsWhatItCannotUseOutOfTheFourthAndFifthFieldAlone)
{
    // With four or five fields only the first three count, even when the rest is malformed.
    const WorkSchedule five = WorkSchedule::decode(QStringLiteral("1|10:0|2|nonsense|1"));
    EXPECT_TRUE(five.enabled);
    EXPECT_EQ(five.start, (TimeOfDay{10, 0}));
    EXPECT_EQ(five.end, (TimeOfDay{18, 0}));
    EXPECT_FALSE(five.review);
}

// One bad part rejects the whole text. In "1|8:30|1,two" the flag, the start and the first day are
// readable, but none of them is kept.
TEST(WorkSchedule, DecodeOfBadTextGivesTheDefault)
{
    const std::vector<std::optional<QString>> bad{
        std::nullopt,
        QString(),
        QStringLiteral("1|8:30"),              // two fields
        QStringLiteral("1|830|1,2"),           // a start without a colon
        QStringLiteral("1|8:xx|1,2"),          // a minute that is no number
        QStringLiteral("1|8:30|1,two"),        // a day that is no number
        QStringLiteral("1|8:30|1,,2"),         // an empty day between commas
        QStringLiteral("1|8:30|1|1700|1|0"),   // an end without a colon
        QStringLiteral("1|8:30|1|17:00|1|0|"), // fine: more fields are ignored
    };
    // The loop stops before the last entry, which is a valid text and is checked on its own below.
    // New bad texts must go above it.
    for (size_t i = 0; i + 1 < bad.size(); ++i)
        EXPECT_EQ(WorkSchedule::decode(bad[i]), WorkSchedule()) << i;
    EXPECT_NE(WorkSchedule::decode(bad.back()), WorkSchedule());
}

TEST(WorkSchedule, DecodeAcceptsEmptyDaysAndNumbersOutOfRange)
{
    // An empty day field means no days, while an empty item between commas makes the text
    // malformed.
    const WorkSchedule noDays = WorkSchedule::decode(QStringLiteral("1|9:0|"));
    EXPECT_TRUE(noDays.days.empty());
    EXPECT_TRUE(noDays.enabled);

    // Numbers are taken as they are, so hour 25, day 0 and hour -1 come through, and code that
    // uses a decoded schedule must cope with them. A third part of a time, the 9 here, is ignored.
    const WorkSchedule odd = WorkSchedule::decode(QStringLiteral("1|25:61:9|0,9|-1:0|0|0"));
    EXPECT_EQ(odd.start, (TimeOfDay{25, 61}));
    EXPECT_EQ(odd.days, (std::set<int>{0, 9}));
    EXPECT_EQ(odd.end, (TimeOfDay{-1, 0}));
}

TEST(WorkSchedule, RoundTripsThroughItsTextForm)
{
    WorkSchedule schedule;
    for (const WorkSchedule& value :
         {schedule,
          schedule.copyWith({.enabled = true, .start = TimeOfDay{7, 5}, .days = std::set<int>{6, 7}}),
          schedule.copyWith({.days = std::set<int>{}, .end = TimeOfDay{23, 59}, .review = true}),
          schedule.copyWith({.quickCapture = true})})
        EXPECT_EQ(WorkSchedule::decode(value.encode()), value) << value.encode().toStdString();
}

TEST(WorkSchedule, CopyWithReplacesOnlyTheGivenFields)
{
    const WorkSchedule base = WorkSchedule::decode(QStringLiteral("1|8:0|1,2|17:0|1|0"));
    const WorkSchedule changed = base.copyWith({.start = TimeOfDay{10, 0}, .quickCapture = true});
    EXPECT_EQ(changed.start, (TimeOfDay{10, 0}));
    EXPECT_TRUE(changed.quickCapture);
    // Passing false must count as a given value and not as "unchanged"; otherwise quick capture
    // would stay on and the result would differ from base.
    EXPECT_EQ(changed.copyWith({.start = base.start, .quickCapture = false}), base);
}

} // namespace
} // namespace tavrik::domain
