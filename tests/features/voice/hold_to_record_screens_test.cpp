/*
 * Checks that the microphone buttons on the home screen, the list page and the main list page
 * record into the right place. Each test puts a real screen into the fixture's window and compares
 * two targets: the one held by the gesture attached to the button, and the one of the voice sheet
 * that a click opens. Two of the tests begin without a main list and create it later, to see the
 * button become usable while the screen is open.
 */
#include "voice_sheet_fixture.h"

#include "features/home/home_screen.h"
#include "features/home/lists_section.h"
#include "features/home/main_section.h"
#include "features/lists/list_screen.h"
#include "features/lists/main_full_screen.h"
#include "features/shared/section_bar.h"
#include "features/voice/hold_to_record.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace tavrik::test {
namespace {

using ui::VoiceTarget;

// The microphone buttons of the task screens: a tap opens the voice sheet for the screen's target, and
// each carries a hold gesture for the same target.
class VoiceButtonsTest : public VoiceFixture {
protected:
    // Can be used once per test, as a widget takes one layout. Adding the screen to it makes the
    // window its parent, so the window deletes the screen.
    template <class Screen>
    Screen* place(Screen* screen)
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(screen);
        window.show();
        drainEvents();
        return screen;
    }
    // Taps the button and gives the target of the sheet it opened, then closes the sheet.
    std::optional<VoiceTarget> tapTarget(QAbstractButton* button)
    {
        button->click();
        // The sheet opens some time after the click. If it doesn't come, the empty result makes
        // the caller's comparison fail.
        if (!waitUntil([this] { return sheet() != nullptr; }))
            return std::nullopt;
        // Kept in a local, because the sheet and its controller are closed before the function
        // returns.
        const VoiceTarget target = sheet()->controller().target();
        ui::BottomSheet::openOver(&window)->closeSheet();
        sheetClosed();
        return target;
    }
    // Empty both for a button without a gesture and for a gesture without a target; a comparison
    // with a real target rules out both.
    static std::optional<VoiceTarget> holdTarget(QAbstractButton* button)
    {
        auto* hold = button->findChild<ui::HoldToRecord*>();
        return hold ? hold->target() : std::nullopt;
    }
};

TEST_F(VoiceButtonsTest, HomeScreenRecordsIntoTheMainListOrANewNote)
{
    auto* home = place(new ui::HomeScreen(*appServices, {}, true));
    ui::MainSection* main = home->mainSection();
    // Asks about visibility within the section, whatever the state of the widgets around it.
    EXPECT_TRUE(main->voiceDisabledButton()->isVisibleTo(main)) << "no main list yet";
    EXPECT_FALSE(main->voiceButton()->isVisibleTo(main));
    EXPECT_EQ(main->voiceDisabledButton()->toolTip(), QStringLiteral("New voice task"));
    EXPECT_FALSE(main->holdToRecord()->target().has_value());

    const db::TaskList list = makeList(QStringLiteral("Today"), true);
    // The screen isn't told about the new list; the wait gives it time to notice the change in the
    // stored lists and swap the two buttons.
    ASSERT_TRUE(waitUntil([main] { return main->voiceButton()->isVisibleTo(main); }));
    EXPECT_EQ(main->voiceButton()->toolTip(), QStringLiteral("New voice task (hold to record)"));
    EXPECT_EQ(holdTarget(main->voiceButton()), VoiceTarget::forList(list.id));
    EXPECT_EQ(tapTarget(main->voiceButton()), VoiceTarget::forList(list.id));

    // A note needs no list, so its target carries no list id.
    QAbstractButton* note = home->listsSection()->voiceNoteButton();
    EXPECT_EQ(note->toolTip(), QStringLiteral("New voice note (hold to record)"));
    EXPECT_EQ(holdTarget(note), VoiceTarget::forNote());
    EXPECT_EQ(tapTarget(note), VoiceTarget::forNote());
}

TEST_F(VoiceButtonsTest, ListPageRecordsIntoItsList)
{
    const db::TaskList list = makeList(QStringLiteral("Errands"));
    auto* screen = place(new ui::ListScreen(*appServices, {}, list.id, false));
    QToolButton* voice = screen->voiceButton();
    EXPECT_EQ(voice->toolTip(), QStringLiteral("New voice task (hold to record)"));
    EXPECT_EQ(holdTarget(voice), VoiceTarget::forList(list.id));
    EXPECT_EQ(tapTarget(voice), VoiceTarget::forList(list.id));
}

TEST_F(VoiceButtonsTest, MainListPageRecordsOnlyWithAMainList)
{
    auto* screen = place(new ui::MainFullScreen(*appServices, {}));
    QToolButton* voice = screen->voiceButton();
    EXPECT_FALSE(voice->isEnabled());
    EXPECT_FALSE(holdTarget(voice).has_value());

    const db::TaskList list = makeList(QStringLiteral("Today"), true);
    ASSERT_TRUE(waitUntil([voice] { return voice->isEnabled(); }));
    // The button is the same object as before: its gesture received the target after it was built.
    EXPECT_EQ(holdTarget(voice), VoiceTarget::forList(list.id));
    EXPECT_EQ(tapTarget(voice), VoiceTarget::forList(list.id));
}

} // namespace
} // namespace tavrik::test
