// Renders the list pages to /tmp/shots for a look by eye; not part of the test run:
//   tests/tavrik_ui_tests --gtest_also_run_disabled_tests --gtest_filter='*ListsScreenshots*'
#include "../shell/shell_fixture.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/themed_app.h"
#include "data/domain/settings_actions.h"
#include "features/lists/list_screen.h"
#include "features/lists/main_full_screen.h"
#include "platform/sql/table.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QMenu>

namespace tavrik::ui {
namespace {

class ListsScreenshotsTest : public ::testing::Test, public test::ShellFixture {
protected:
    void SetUp() override
    {
        setThemeFontFamily(loadVerifiedFonts(bundledFonts()));
        test::await(domain::loadSettings(providers->settings, providers->databaseProvider.read()));
        QDir().mkpath(QStringLiteral("/tmp/shots"));
    }
    void look(const QString& language, bool dark)
    {
        m_suffix =
            QStringLiteral("__") + language + (dark ? QStringLiteral("_dark") : QStringLiteral("_light"));
        AppColors::apply(dark ? Brightness::dark : Brightness::light, {});
        ThemedApp::applyToApplication(themeOf(AppColors::current()));
        providers->settings.setLocale(language);
        test::drainEvents();
    }
    void save(QWidget* widget, const QString& name)
    {
        test::waitUntil([] { return false; }, 300);
        widget->grab().save(QStringLiteral("/tmp/shots/") + name + m_suffix + QStringLiteral(".png"));
    }

    QString m_suffix;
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
