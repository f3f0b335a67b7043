/*
 * Tests when the day's briefing card may show: not before its state has loaded, not without data,
 * for thirty minutes from the first showing, and not after a dismissal until the next day. The
 * state asks for the briefing and for whether it is seen through callbacks onto fixture members,
 * so a test steers it by assigning those. The first showing and the dismissal are kept in the
 * key-value store, which is why a second state over the same store can stand for a restart.
 */
#include "home_fixture.h"

#include "features/home/briefing_card_state.h"

#include <QSignalSpy>

namespace tavrik::ui {
namespace {

using namespace std::chrono_literals;
using test::drainEvents;
using test::waitUntil;

class BriefingCardStateTest : public test::HomeFixture {
protected:
    BriefingCardStateTest()
    {
        // The dismissed day is static and outlives a state, so it is cleared before and after each
        // test; otherwise a dismissal in one test would hide the card in the next.
        BriefingCardState::dismissedDay().set(std::nullopt);
        briefing = domain::BriefingData{.date = shell.clock.now().date().startOfDay(), .dueCount = 2};
    }
    ~BriefingCardStateTest() override { BriefingCardState::dismissedDay().set(std::nullopt); }

    std::unique_ptr<BriefingCardState> makeState()
    {
        // The callbacks read the fixture's members at the time of each call, so a later change to
        // them reaches a state that already exists. Waiting for the load lets callers ask shows()
        // straight away.
        auto state = std::make_unique<BriefingCardState>(
            BriefingCardState::Services{appServices().databaseProvider.read(), shell.clock, shell.timers,
                                        [this] { return briefing; }, [this] { return seen; }});
        EXPECT_TRUE(waitUntil([&] { return state->loaded(); }));
        return state;
    }
    std::optional<QString> stored(const QString& key)
    {
        return test::await(appServices().databaseProvider.read().getValue(key));
    }
    // A minute of virtual time, with the state's periodic check.
    void minutePasses()
    {
        // The clock moves before the timers: the check that the timers run must already see the
        // new minute.
        shell.clock.advanceSecs(60);
        shell.timers.advance(60s);
        drainEvents();
    }

    // Empty stands for a briefing that is still being computed.
    std::optional<domain::BriefingData> briefing;
    bool seen = true;
};

TEST_F(BriefingCardStateTest, NoRoomWhileComputingOrBeforeTheFirstLoad)
{
    auto briefingLater = briefing;
    briefing.reset();
    // Built without data, then given data before the load has ended: the first false below
    // therefore comes from the missing load, and the last one from the missing data.
    BriefingCardState state({appServices().databaseProvider.read(), shell.clock, shell.timers,
                             [this] { return briefing; }, [] { return true; }});
    briefing = briefingLater;
    EXPECT_FALSE(state.shows());
    ASSERT_TRUE(waitUntil([&] { return state.loaded(); }));
    EXPECT_TRUE(state.shows());
    briefing.reset();
    EXPECT_FALSE(state.shows());
}

TEST_F(BriefingCardStateTest, ShownForThirtyMinutesFromTheDaysFirstShowing)
{
    auto state = makeState();
    EXPECT_TRUE(state->shows());
    ASSERT_TRUE(waitUntil([&] { return state->firstShown().has_value(); }));
    EXPECT_EQ(*state->firstShown(), shell.clock.now());
    EXPECT_EQ(stored(QStringLiteral("briefing_shown")),
              QStringLiteral("2026-12-14|%1").arg(shell.clock.now().toMSecsSinceEpoch()));

    // From 10:00 this reaches 10:29. The next minute, under the spy, is 10:30 and still inside the
    // limit; 10:31 is the first moment past it.
    for (int minute = 0; minute < 29; ++minute)
        minutePasses();
    QSignalSpy rechecks(state.get(), &BriefingCardState::changed);
    minutePasses();
    // The minute's check announces itself once even though the card shows both before and after
    // it.
    EXPECT_EQ(rechecks.count(), 1);
    EXPECT_TRUE(state->shows()) << "exactly 30 minutes";
    minutePasses();
    EXPECT_FALSE(state->shows());

    // A restart later that day keeps to the stored first showing.
    auto restarted = makeState();
    EXPECT_FALSE(restarted->shows());
}

TEST_F(BriefingCardStateTest, NotSeenRecordsNothingAndTheHalfHourWaits)
{
    seen = false;
    auto state = makeState();
    EXPECT_TRUE(state->shows());
    drainEvents();
    // Forty minutes are more than the thirty allowed, so a half hour that had started unseen would
    // have run out here.
    for (int minute = 0; minute < 40; ++minute)
        minutePasses();
    EXPECT_TRUE(state->shows());
    drainEvents();
    EXPECT_FALSE(state->firstShown());
    EXPECT_FALSE(stored(QStringLiteral("briefing_shown")));

    seen = true;
    // The flag is a plain member that tells nobody of its change, so the state is asked to look
    // again. The recorded showing is then 10:40, not the 10:00 at which the state was made.
    state->update();
    EXPECT_TRUE(state->shows());
    ASSERT_TRUE(waitUntil([&] { return state->firstShown().has_value(); }));
    EXPECT_EQ(*state->firstShown(), shell.clock.now());
}

TEST_F(BriefingCardStateTest, DismissedForTheDayAcrossRestartsThenShownTomorrow)
{
    auto state = makeState();
    ASSERT_TRUE(state->shows());
    state->dismiss();
    EXPECT_FALSE(state->shows());
    ASSERT_TRUE(waitUntil([&] { return stored(QStringLiteral("briefing_dismissed")) == u"2026-12-14"; }));

    // A new process forgets the dismissal until it reads it back.
    state.reset();
    BriefingCardState::dismissedDay().set(std::nullopt);
    state = makeState();
    EXPECT_FALSE(state->shows());

    // One minute into the next day. The briefing is given the new date as well, and advancing the
    // timers runs the periodic check that finds both.
    shell.clock.set(QDateTime(QDate(2026, 12, 15), QTime(0, 1)));
    briefing->date = QDate(2026, 12, 15).startOfDay();
    shell.timers.advance(60s);
    ASSERT_TRUE(waitUntil([&] { return state->shows(); }));
    ASSERT_TRUE(waitUntil([&] { return state->firstShown().has_value(); }));
    EXPECT_EQ(state->firstShown()->date(), QDate(2026, 12, 15));
}

} // namespace
} // namespace tavrik::ui
