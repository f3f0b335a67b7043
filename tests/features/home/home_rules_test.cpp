/*
 * Tests two rule functions that need no window: one turns a key with its modifiers into a home
 * shortcut, the other turns the size of the body into a layout. The sizes checked lie right at the
 * limits, where an off-by-one would show.
 */
#include "features/home/home_layout.h"
#include "features/home/home_shortcuts.h"

#include <gtest/gtest.h>

namespace tavrik::ui {
namespace {

TEST(HomeShortcutsTest, FirstMatchingRowOfTheTable)
{
    using M = Qt::KeyboardModifier;
    // Extra modifiers do not spoil a match: Ctrl+Alt+N still focuses the add field and
    // Ctrl+Shift+L still makes a list. Ctrl+Shift+N would fit the Ctrl+N rule too, so the rule for
    // a new note has to come first.
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        std::optional<HomeShortcut> expected;
    } cases[] = {
        {Qt::Key_F1, Qt::NoModifier, HomeShortcut::help},
        {Qt::Key_F5, Qt::NoModifier, HomeShortcut::syncNow},
        {Qt::Key_N, M::ControlModifier | M::ShiftModifier, HomeShortcut::newNote},
        {Qt::Key_N, M::ControlModifier, HomeShortcut::focusAddTask},
        {Qt::Key_N, M::ControlModifier | M::AltModifier, HomeShortcut::focusAddTask},
        {Qt::Key_N, Qt::NoModifier, std::nullopt},
        {Qt::Key_N, M::ShiftModifier, std::nullopt},
        {Qt::Key_L, M::ControlModifier, HomeShortcut::newList},
        {Qt::Key_L, M::ControlModifier | M::ShiftModifier, HomeShortcut::newList},
        {Qt::Key_F, M::ControlModifier, HomeShortcut::search},
        {Qt::Key_P, M::ControlModifier, HomeShortcut::projects},
        {Qt::Key_Comma, M::ControlModifier, HomeShortcut::settings},
        {Qt::Key_Comma, Qt::NoModifier, std::nullopt},
        {Qt::Key_S, M::ControlModifier, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(homeShortcutFor(c.key, c.modifiers), c.expected) << c.key << " " << c.modifiers.toInt();
}

TEST(HomeLayoutTest, WideAbove760AndScrollingBelow360)
{
    using Inner = HomeBodyLayout::Inner;
    // 760 is the last stacked width, and one pixel more puts the sections side by side.
    EXPECT_EQ(homeBodyLayout({760, 600}, true).inner, Inner::stacked);
    EXPECT_EQ(homeBodyLayout({761, 600}, true).inner, Inner::sideBySide);
    // Without lists the width does not matter to the choice, even far above 760.
    EXPECT_EQ(homeBodyLayout({1200, 600}, false).inner, Inner::mainOnly);

    const HomeBodyLayout stacked = homeBodyLayout({500, 600}, true);
    EXPECT_FALSE(stacked.scrolls);
    EXPECT_EQ(stacked.mainHeight, 282);

    // The content is held at 360 when the body is lower, so the main height is taken from 360 and
    // not from 359. Both heights are about 47 percent: 282 of 600 and 169 of 360.
    const HomeBodyLayout low = homeBodyLayout({500, 359}, true);
    EXPECT_TRUE(low.scrolls);
    EXPECT_EQ(low.contentHeight, 360);
    EXPECT_EQ(low.mainHeight, 169);
    EXPECT_FALSE(homeBodyLayout({500, 360}, true).scrolls);
}

} // namespace
} // namespace tavrik::ui
