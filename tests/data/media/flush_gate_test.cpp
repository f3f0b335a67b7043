/*
 * Checks that a gate shared by key lets one holder in at a time, in the order of asking. A turn
 * lasts as long as its Turn object, and a waiter whose QObject has been destroyed is passed over.
 */
#include "async.h"

#include "data/media/flush_gate.h"

#include <gtest/gtest.h>

using tavrik::media::FlushGate;

TEST(FlushGate, TurnsGoInOrderAndPassOverClosedWindows)
{
    const auto gate = FlushGate::forKey(QStringLiteral("/tmp/gate-test.db"));
    EXPECT_EQ(FlushGate::forKey(QStringLiteral("/tmp/gate-test.db")), gate);
    QObject first;
    auto closed = std::make_unique<QObject>();
    QObject last;
    QStringList entered;
    FlushGate::Turn held;
    gate->enter(&first, [&](FlushGate::Turn turn) {
        entered << "first";
        // Moving the turn out of the callback keeps the gate shut after the callback returns; the
        // others have to wait until held is reset.
        held = std::move(turn);
    });
    gate->enter(closed.get(), [&](FlushGate::Turn) { entered << "closed"; });
    gate->enter(&last, [&](FlushGate::Turn) { entered << "last"; });
    tavrik::test::drainEvents();
    EXPECT_EQ(entered, QStringList{"first"});

    // The waiting object must go before the turn is released. In the opposite order its callback
    // could still be due.
    closed.reset();
    held.reset();
    tavrik::test::drainEvents();
    EXPECT_EQ(entered, (QStringList{"first", "last"}));

    // The last turn ended with its callback, so the gate is open again.
    gate->enter(&first, [&](FlushGate::Turn) { entered << "again"; });
    tavrik::test::drainEvents();
    EXPECT_EQ(entered.back(), "again");
}
