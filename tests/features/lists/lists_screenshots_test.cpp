// Renders the list pages to /tmp/shots for a look by eye; not part of the test run:
//   tests/tavrik_ui_tests --gtest_also_run_disabled_tests --gtest_filter='*ListsScreenshots*'
#include "../shell/screenshot_look.h"
#include "../shell/shell_fixture.h"

#include "data/domain/settings_actions.h"
#include "features/lists/list_screen.h"
#include "features/lists/main_full_screen.h"
#include "platform/sql/table.h"

#include <gtest/gtest.h>

#include <QMenu>

namespace tavrik::ui {
namespace {

class ListsScreenshotsTest : public ::testing::Test, public test::ShellFixture {
protected:
    void SetUp() override
    {
        test::await(domain::loadSettings(providers->settings, providers->databaseProvider.read()));
    }
    void look(const QString& language, bool dark) { m_look.apply(language, dark); }
    void save(QWidget* widget, const QString& name) { m_look.save(widget, name); }

    test::ScreenshotLook m_look{*providers};
};

TEST_F(ListsScreenshotsTest, DISABLED_ListAndMainListPages)
{
    repo::Repository& repository = providers->repositoryProvider.read();
    const db::TaskList list = test::await(repository.createList(QStringLiteral("Groceries for the week")));
    const db::TaskList empty = test::await(repository.createList(QStringLiteral("Empty")));
    test::await(repository.createTask(list.id, QStringLiteral("Milk")));
    test::await(repository.toggleTask(test::await(repository.createTask(list.id, QStringLiteral("Bread")))));
    test::await(repository.createTask(list.id, QStringLiteral("خبز عربي")));
    db::TaskList main;
    main.id = QStringLiteral("main-list");
    main.createdAt = main.updatedAt = QDateTime::currentDateTime();
    main.name = QStringLiteral("Main");
    main.color = QStringLiteral("#4f46e5");
    main.isMain = true;
    test::await(providers->databaseProvider.read().run(
        [main](sql::Connection& c) { sql::insertOrReplace<db::TaskListsTable>(c, main); }));
    test::await(repository.createTask(main.id, QStringLiteral("Call the bank")));
    for (const QString& language : {QStringLiteral("en"), QStringLiteral("ar")}) {
        for (const bool dark : {false, true}) {
            look(language, dark);
            {
                ListScreen screen(*providers, {}, list.id, false);
                screen.resize(520, 560);
                screen.show();
                test::waitUntil([&] { return screen.showsList(); });
                save(&screen, QStringLiteral("list"));
                QMenu* menu = screen.buildMenu();
                menu->popup(screen.mapToGlobal(QPoint(300, 40)));
                save(menu, QStringLiteral("list_menu"));
                delete menu;
            }
            {
                ListScreen screen(*providers, {}, empty.id, true);
                screen.resize(520, 560);
                screen.show();
                test::waitUntil([&] { return screen.showsList(); });
                save(&screen, QStringLiteral("list_empty"));
            }
            {
                MainFullScreen screen(*providers, {});
                screen.resize(520, 560);
                screen.show();
                save(&screen, QStringLiteral("main_list"));
            }
        }
    }
}

} // namespace
} // namespace tavrik::ui
