/*
 * Checks the arithmetic of the confetti without drawing any: the opacity of confetti and card over
 * time, the ranges of randomly made pieces, the path of one piece, and the palette. Times are in
 * seconds from the start of the burst, and a piece's origin is a fraction of the view.
 */
#include "features/motion/confetti.h"

#include <gtest/gtest.h>

using namespace tavrik::ui;

namespace {

TEST(ConfettiTest, FadesOverTheLastSixTenthsAndTheCardFadesInAfterAPause)
{
    // The confetti fades from 2.6 to 3.2, so at 2.9 it is at (3.2 - 2.9) / 0.6 = 0.5. The card
    // comes in from 0.15 to 0.45, so at 0.3 it is halfway, and it leaves together with the
    // confetti.
    const struct {
        double t;
        double confetti;
        double card;
    } cases[] = {
        {0.0, 1, 0}, {0.15, 1, 0},    {0.3, 1, 0.5}, {0.45, 1, 1},
        {2.6, 1, 1}, {2.9, 0.5, 0.5}, {3.2, 0, 0},   {3.5, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(confettiOpacity(c.t), c.confetti, 1e-9) << c.t;
        EXPECT_NEAR(cardOpacity(c.t), c.card, 1e-9) << c.t;
    }
}

TEST(ConfettiTest, PiecesLaunchFromTheBottomCornersAndCentreWithinTheirRanges)
{
    std::mt19937 source(7);
    const QPointF origins[] = {{0.02, 1.0}, {0.98, 1.0}, {0.5, 1.0}};
    // The index chooses the origin in turn, so each of the three gets 100 pieces.
    for (int i = 0; i < 300; ++i) {
        const ConfettiPiece piece = ConfettiPiece::random(source, i);
        EXPECT_EQ(piece.origin, origins[i % 3]);
        EXPECT_GE(piece.delay, 0);
        EXPECT_LT(piece.delay, 0.35);
        EXPECT_GE(piece.colorIndex, 0);
        EXPECT_LE(piece.colorIndex, 7);
        EXPECT_GE(piece.width, 6);
        EXPECT_LT(piece.width, 12);
        EXPECT_GE(piece.height, 8);
        EXPECT_LT(piece.height, 16);
        EXPECT_GE(piece.shape, 0);
        EXPECT_LE(piece.shape, 2);
        // Upwards, and towards the middle from the corners.
        EXPECT_GT(piece.speedY, 0);
        if (i % 3 == 0) {
            EXPECT_GT(piece.speedX, 0);
        } else if (i % 3 == 1) {
            EXPECT_LT(piece.speedX, 0);
        }
    }
}

TEST(ConfettiTest, APieceRisesThenFallsOutBelowTheView)
{
    ConfettiPiece piece;
    piece.origin = {0.5, 1.0};
    piece.speedY = 2.0;
    piece.delay = 0.2;
    piece.sway = 10;
    const QSizeF view(800, 600);
    // At the moment its delay ends the piece has not moved yet and has no pose.
    EXPECT_FALSE(piecePose(piece, 0.2, view));
    const auto early = piecePose(piece, 0.5, view);
    ASSERT_TRUE(early);
    EXPECT_LT(early->position.y(), 600);
    EXPECT_GE(early->flip, 0.25);
    EXPECT_LE(early->flip, 1.0);
    // The launch is scaled by the height: a wider view spreads the same.
    const auto wide = piecePose(piece, 0.5, QSizeF(1600, 600));
    EXPECT_DOUBLE_EQ(wide->position.y(), early->position.y());
    // The origin is 0.5 of the width, 800 in the wide view and 400 in the other; the distances
    // from there must agree.
    EXPECT_NEAR(wide->position.x() - 800, early->position.x() - 400, 1e-9);
    EXPECT_FALSE(piecePose(piece, 6.0, view));
}

TEST(ConfettiTest, TheFirstColourIsTheAccent)
{
    const auto colors = confettiColors(QColor(0x12, 0x34, 0x56));
    // Eight colours, matching the indexes 0 to 7 that pieces carry.
    EXPECT_EQ(colors[0], QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(colors[1], QColor(0xF4, 0x3F, 0x5E));
    EXPECT_EQ(colors[7], QColor(0xEC, 0x48, 0x99));
}

} // namespace
