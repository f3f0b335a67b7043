// Renders the list pages to /tmp/shots for a look by eye; not part of the test run:
//   tests/tavrik_ui_tests --gtest_also_run_disabled_tests --gtest_filter='*ListsScreenshots*'
#include "../shell/screenshot_fixture.h"

#include "features/lists/list_screen.h"
#include "features/lists/main_full_screen.h"

#include <QMenu>

namespace tavrik::ui {
namespace {

// Adds no set-up of its own; it only gives the test a shorter way to reach the fixture's m_look.
class ListsScreenshotsTest : public test::ScreenshotFixture {
protected:
    void save(QWidget* widget, const QString& name) { m_look.save(widget, name); }
};

// The tasks are stored once, ahead of the callback, while the screens are built inside it, so
// every run of the callback draws fresh widgets over the same data.
TEST_F(ListsScreenshotsTest, DISABLED_ListAndMainListPages)
{
    repo::Repository& repository = appServices->repositoryProvider.read();
    const db::TaskList list = test::await(repository.createList(QStringLiteral("Groceries for the week")));
    const db::TaskList empty = test::await(repository.createList(QStringLiteral("Empty")));
    test::await(repository.createTask(list.id, QStringLiteral("Milk")));
    // The inner await yields the created task, which toggleTask then marks done, so the page shows
    // a done row between two open ones.
    test::await(repository.toggleTask(test::await(repository.createTask(list.id, QStringLiteral("Bread")))));
    test::await(repository.createTask(list.id, QStringLiteral("خبز عربي")));
    const db::TaskList main = insertMainList();
    test::await(repository.createTask(main.id, QStringLiteral("Call the bank")));
    m_look.eachLook([&] {
        {
            ListScreen screen(*appServices, {}, list.id, false);
            screen.resize(520, 560);
            screen.show();
            // Waits for the list to be showing, so that the picture is not taken of a page still
            // without it.
            test::waitUntil([&] { return screen.showsList(); });
            save(&screen, QStringLiteral("list"));
            QMenu* menu = screen.buildMenu();
            menu->popup(screen.mapToGlobal(QPoint(300, 40)));
            save(menu, QStringLiteral("list_menu"));
            // The menu goes while its screen still lives; a widget deleted by hand leaves its
            // parent's child list, so no second delete can follow.
            delete menu;
        }
        {
            ListScreen screen(*appServices, {}, empty.id, true);
            screen.resize(520, 560);
            screen.show();
            test::waitUntil([&] { return screen.showsList(); });
            save(&screen, QStringLiteral("list_empty"));
        }
        {
            MainFullScreen screen(*appServices, {});
            screen.resize(520, 560);
            screen.show();
            save(&screen, QStringLiteral("main_list"));
        }
    });
}

} // namespace
} // namespace tavrik::ui
