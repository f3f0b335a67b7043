#include "scenario_fixture.h"

#include "features/app_menu/help_dialog.h"
#include "features/lists/list_screen.h"
#include "features/shared/bottom_sheet.h"
#include "features/shared/prompt_text.h"
#include "features/shared/section_bar.h"
#include "features/shell/shell_tabs.h"
#include "features/tasks/inline_add_task.h"

#include <QLineEdit>

namespace tavrik::ui {
namespace {

// A user asks for a new list and thinks better of it, makes it after all, leaves its add row with
// Escape, and looks up the keys from a page pushed over the frame.
class PromptAndPaneKeysScenarioTest : public ScenarioFixture {
protected:
    const AppLocalizationsEn en;

    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : root.get();
        QTest::keyClick(target, key, modifiers);
        test::drainEvents();
    }
    PromptTextDialog* prompt()
    {
        PromptTextDialog* shown = nullptr;
        test::waitUntil([&] { return (shown = shownWidget<PromptTextDialog>()) != nullptr; });
        return shown;
    }
    BarButton* newListButton()
    {
        BarButton* button = nullptr;
        test::waitUntil([&] {
            return (button = shownWidget<BarButton>(
                        [&](BarButton* b) { return b->accessibleName() == en.homeNewTaskList(); }));
        });
        return button;
    }
    std::size_t listsStored()
    {
        return test::await(appServices->databaseProvider.read().run([](sql::Connection& c) {
                   return sql::select<db::TaskListsTable>(c, QStringLiteral("WHERE deleted_at IS NULL"));
               }))
            .size();
    }
};

TEST_F(PromptAndPaneKeysScenarioTest, AClickBesideThePromptDropsItAndEscapeLeavesThePanesAddRow)
{
    startAsMain();
    root->resize(1280, 800);
    ASSERT_NO_FATAL_FAILURE(signInWithTheMailedCode());
    ASSERT_NO_FATAL_FAILURE(skipTheIntroduction());
    QApplication::setActiveWindow(root.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(root.get()));
    ASSERT_TRUE(chooseTab(tabs::lists));
    const std::size_t before = listsStored();

    // Asked for a name, the user clicks the dimmed window beside the card: nothing is made, and the
    // keyboard is where it was.
    BarButton* newList = newListButton();
    ASSERT_TRUE(click(newList));
    PromptTextDialog* asked = prompt();
    ASSERT_TRUE(asked);
    ASSERT_TRUE(test::waitUntil([&] { return asked->field()->hasFocus(); }));
    QTest::keyClicks(asked->field(), QStringLiteral("Maybe"));
    BottomSheet* around = BottomSheet::openOver(root.get());
    ASSERT_TRUE(around);
    const QPoint beside(around->panel()->geometry().left() / 2, around->height() / 2);
    ASSERT_FALSE(around->panel()->geometry().contains(beside));
    ASSERT_TRUE(click(around, beside));
    ASSERT_TRUE(test::waitUntil([&] { return !shownWidget<PromptTextDialog>(); }));
    test::drainEvents();
    EXPECT_EQ(listsStored(), before);
    EXPECT_TRUE(newList->hasFocus());

    // Asked again, the list is made and opens in the pane beside the lists, ready for its first task.
    ASSERT_TRUE(click(newListButton()));
    asked = prompt();
    ASSERT_TRUE(asked);
    ASSERT_TRUE(test::waitUntil([&] { return asked->field()->hasFocus(); }));
    QTest::keyClicks(asked->field(), QStringLiteral("Errands"));
    QTest::keyClick(asked->field(), Qt::Key_Return);
    ListScreen* list = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        list = shownWidget<ListScreen>();
        return list && list->addRow() && list->addRow()->field()->hasFocus();
    }));
    EXPECT_EQ(listsStored(), before + 1);
    EXPECT_EQ(router().currentPath(), u"/") << "in the pane, not pushed";

    // Escape leaves the add row with what was typed; the list stays in its pane.
    QLineEdit* field = list->addRow()->field();
    QTest::keyClicks(field, QStringLiteral("Call the bank"));
    press(Qt::Key_Escape);
    EXPECT_FALSE(field->hasFocus());
    EXPECT_EQ(field->text(), u"Call the bank");
    EXPECT_EQ(shownWidget<ListScreen>(), list);

    // F1 shows the keys on a page pushed over the frame too.
    press(Qt::Key_Comma, Qt::ControlModifier);
    ASSERT_TRUE(test::waitUntil([&] { return router().currentPath() == u"/settings"; }));
    press(Qt::Key_F1);
    HelpDialog* help = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (help = shownWidget<HelpDialog>()) != nullptr; }));
    QTest::keyClick(help, Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return !shownWidget<HelpDialog>(); }));
    EXPECT_EQ(router().currentPath(), u"/settings");
}

} // namespace
} // namespace tavrik::ui
