#include "scenario_fixture.h"

#include "features/app_menu/help_dialog.h"
#include "features/home/home_screen.h"
#include "features/home/main_section.h"
#include "features/notes/note_editor.h"
#include "features/notes/note_screen.h"
#include "features/settings/settings_screen.h"
#include "features/shared/prompt_text.h"

namespace tavrik::ui {
namespace {

using namespace std::chrono_literals;

// The keyboard alone, in the window as main starts it: every key goes where the focus is, as a user's
// keys do, or to the window when nothing in it has the focus.
class KeyboardScenarioTest : public ScenarioFixture {
protected:
    void startSignedIn()
    {
        startAsMain();
        root->resize(1024, 720);
        ASSERT_NO_FATAL_FAILURE(signInWithTheMailedCode());
        ASSERT_NO_FATAL_FAILURE(skipTheIntroduction());
        QApplication::setActiveWindow(root.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(root.get()));
    }

    static QWidget* keyboardTarget()
    {
        if (QWidget* focused = QApplication::focusWidget())
            return focused;
        return QApplication::activeWindow();
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(keyboardTarget(), key, modifiers);
        test::drainEvents();
    }
    void type(const QString& text)
    {
        QTest::keyClicks(keyboardTarget(), text);
        test::drainEvents();
    }
    // Waits until the window has the keyboard back, as it has once a dialog over it has closed.
    ::testing::AssertionResult windowHasTheKeyboard()
    {
        if (test::waitUntil([&] { return QApplication::activeWindow() == root.get(); }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the window is not active";
    }
    QLineEdit* todayAddField()
    {
        auto* home = shownWidget<HomeScreen>();
        return home ? home->mainSection()->addField() : nullptr;
    }
};

TEST_F(KeyboardScenarioTest, ANewNoteTakesWhatIsTypedAtOnceAndSpaceStaysInIt)
{
    ASSERT_NO_FATAL_FAILURE(startSignedIn());
    press(Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    PromptTextDialog* prompt = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (prompt = shownWidget<PromptTextDialog>()) != nullptr; }));
    ASSERT_TRUE(test::waitUntil([&] { return prompt->field()->hasFocus(); }));
    type(QStringLiteral("Shopping"));
    press(Qt::Key_Return);

    NoteScreen* note = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        note = qobject_cast<NoteScreen*>(router().currentPage());
        return note && note->showsNote();
    }));
    ASSERT_TRUE(windowHasTheKeyboard());
    ASSERT_TRUE(waitWhileTimePasses([&] { return note->editor()->hasFocus(); }));
    type(QStringLiteral("Oat milk and eggs"));
    EXPECT_EQ(note->editor()->toPlainText(), u"Oat milk and eggs");
    EXPECT_EQ(router().currentPage(), note) << "a Space closed the note";

    timers.advance(600ms);
    EXPECT_TRUE(test::waitUntil([&] {
        const std::optional<db::Note>& stored = note->controller().note();
        return stored && stored->body == u"Oat milk and eggs";
    })) << "the text is saved as typed";
}

TEST_F(KeyboardScenarioTest, EscapeLeavesTheTodayAddFieldAndHelpAndTheSettingsOpenFromIt)
{
    ASSERT_NO_FATAL_FAILURE(startSignedIn());
    ASSERT_TRUE(test::waitUntil([&] { return todayAddField() != nullptr; }));

    // Help from the field, and the field again once it closes.
    press(Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(todayAddField()->hasFocus());
    press(Qt::Key_F1);
    HelpDialog* help = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (help = shownWidget<HelpDialog>()) != nullptr; }));
    QTest::keyClick(help, Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return !shownWidget<HelpDialog>(); }));
    ASSERT_TRUE(windowHasTheKeyboard());

    // Escape leaves the field with what was typed in it, and the window's keys work again.
    press(Qt::Key_N, Qt::ControlModifier);
    type(QStringLiteral("Call"));
    press(Qt::Key_Escape);
    EXPECT_FALSE(todayAddField()->hasFocus());
    EXPECT_EQ(todayAddField()->text(), u"Call");
    EXPECT_EQ(router().currentPath(), u"/");
    press(Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(todayAddField()->hasFocus());

    // The settings from the field; Escape there goes back to the Today tab.
    press(Qt::Key_Comma, Qt::ControlModifier);
    ASSERT_TRUE(test::waitUntil([&] { return qobject_cast<SettingsScreen*>(router().currentPage()); }));
    press(Qt::Key_Escape);
    EXPECT_TRUE(test::waitUntil([&] { return router().currentPath() == u"/"; }));
}

} // namespace
} // namespace tavrik::ui
