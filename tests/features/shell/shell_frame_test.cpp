/*
 * Checks how the frame arranges its tabs, detail panes, drawer and toasts as the width, home
 * layout, space and language change. The first tests take the width rules, the tab set and
 * DetailStack on their own. Most AppShellTest tests put a real AppShell at the root of a Router
 * and drive it by resizes, clicks and settings; shellAt has to come before resizeTo, since it
 * makes the router. openDetail and closeDetail are followed on both their paths, through the pane
 * of a tab and through pages pushed on the router.
 */
#include "shell_fixture.h"

#include "core/routing/router.h"
#include "features/drawer/app_drawer.h"
#include "features/home/lists_screen.h"
#include "features/home/lists_section.h"
#include "features/shared/detail_stack.h"
#include "features/shared/master_detail.h"
#include "features/shared/section_bar.h"
#include "features/shared/shell_menu_button.h"
#include "features/shared/toast.h"
#include "features/shell/app_shell.h"
#include "features/shell/not_found_page.h"
#include "features/shell/shell_tabs.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

namespace tavrik::ui {
namespace {

using domain::HomeLayout;

TEST(ShellTabs, WidthThresholdsAreExclusiveForTheRailAndInclusiveForTwoPanes)
{
    // The two rules measure different things: the rail goes by the width of the frame, the panes
    // by that of the tab. With a rail of 72, a frame of 900 leaves 828 to its tab, which is too
    // little for two panes.
    EXPECT_FALSE(isWideFrame(760));
    EXPECT_TRUE(isWideFrame(761));
    EXPECT_FALSE(showsTwoPanes(899));
    EXPECT_TRUE(showsTwoPanes(900));
}

TEST(ShellTabs, TabSetFollowsWidthAndHomeLayout)
{
    struct Case {
        bool wide;
        HomeLayout layout;
        QStringList keys;
    };
    // Combined has no lists tab at either width. Separate drops the meetings on a narrow frame,
    // where they become a tab inside the lists.
    const std::vector<Case> cases{
        {true,
         HomeLayout::autoLayout,
         {tabs::today, tabs::lists, tabs::meetings, tabs::projects, tabs::calendar}},
        {true,
         HomeLayout::separate,
         {tabs::today, tabs::lists, tabs::meetings, tabs::projects, tabs::calendar}},
        {true, HomeLayout::combined, {tabs::today, tabs::meetings, tabs::projects, tabs::calendar}},
        {false, HomeLayout::separate, {tabs::today, tabs::lists, tabs::projects, tabs::calendar}},
        {false, HomeLayout::combined, {tabs::today, tabs::meetings, tabs::projects, tabs::calendar}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shellTabKeys(c.wide, c.layout), c.keys) << c.wide << int(c.layout);
    // A key outside the set falls back to index 0, the Today tab. The narrow set has no meetings,
    // while in the wide one they come third, at index 2.
    EXPECT_EQ(selectedTabIndex(shellTabKeys(false, HomeLayout::separate), tabs::meetings), 0);
    EXPECT_EQ(selectedTabIndex(shellTabKeys(true, HomeLayout::separate), tabs::meetings), 2);
}

TEST(DetailStackTest, OpenReplacesPushMovesToTopCloseGoesBack)
{
    const DetailTarget a{QStringLiteral("list"), QStringLiteral("A")};
    const DetailTarget b{QStringLiteral("list"), QStringLiteral("B")};
    const DetailTarget n{QStringLiteral("note"), QStringLiteral("N")};
    DetailStack stack;
    // open clears what was there: after A and then B, B alone is left.
    stack.open(a);
    stack.open(b);
    EXPECT_EQ(stack.entries(), std::vector<DetailTarget>{b});

    stack.open(a);
    // A target stands in the stack once at most. From [A], pushing N gives [A, N], and pushing A
    // moves it from the bottom to the top: [N, A].
    stack.push(n);
    stack.push(a);
    EXPECT_EQ(stack.entries(), (std::vector<DetailTarget>{n, a}));
    // Pushing the target already on top changes nothing.
    stack.push(a);
    EXPECT_EQ(stack.entries(), (std::vector<DetailTarget>{n, a}));
    stack.close();
    EXPECT_EQ(stack.current(), n);
    stack.close();
    EXPECT_FALSE(stack.current());
    // Closing an empty stack is allowed and leaves it empty.
    stack.close();
    EXPECT_TRUE(stack.entries().empty());
}

// A pushed page that stands for a route's screen, named by the route's pattern.
class TitledPage final : public QWidget {
public:
    // The object name is what the tests read back to learn which route built the page.
    explicit TitledPage(const QString& pattern) { setObjectName(pattern); }
};

class AppShellTest : public ::testing::Test, public test::ShellFixture {
protected:
    // A router whose "/" is the frame, as the application builds it, without the first-run steps;
    // every other route is a page with its title.
    Router& makeRouter()
    {
        std::vector<Route> routes{
            {QStringLiteral("/"),
             [this](const RouteMatch&) -> QWidget* { return new AppShell(*appServices); }},
            {QStringLiteral("/:kind/:id"),
             [this](const RouteMatch& match) -> QWidget* {
                 // The pattern is put together again from the matched kind, without the id: the
                 // path /list/A gives the name /list/:id.
                 const QString pattern =
                     u'/' + match.params.value(QStringLiteral("kind")) + QStringLiteral("/:id");
                 return new TitledPage(pattern);
             }},
        };
        // The callback that could send a path elsewhere answers nullopt for all of them, so the
        // frame opens although nobody is signed in.
        router = std::make_unique<Router>(
            routes, [](const QString&) { return std::nullopt; },
            [](const RouteMatch&) { return new QWidget; });
        return *router;
    }
    // The shell belongs to the router, so the reference holds until the router is reset or shellAt
    // is called again.
    AppShell& shellAt(int width)
    {
        makeRouter();
        router->resize(width, 700);
        router->show();
        // Lets the pending show and layout events run, so that callers read the final geometry.
        QCoreApplication::processEvents();
        return *qobject_cast<AppShell*>(router->currentPage());
    }
    // Reads the keys off the buttons in their order on screen, to be compared with what
    // shellTabKeys answers for the same width and layout.
    QStringList destinationKeys(AppShell& shell)
    {
        QStringList keys;
        for (QToolButton* button : shell.destinations())
            keys << button->property("tabKey").toString();
        return keys;
    }
    void resizeTo(int width)
    {
        // The router is the top-level widget, so the shell gets its new width through it, as it
        // would from a window.
        router->resize(width, 700);
        QCoreApplication::processEvents();
    }

    // As a member of the derived class it is destroyed before the container in ShellFixture, which
    // its pages read.
    std::unique_ptr<Router> router;
};

TEST_F(AppShellTest, BottomBarUpTo760AndRailAboveIt)
{
    AppShell& shell = shellAt(760);
    EXPECT_FALSE(shell.isWide());
    EXPECT_TRUE(shell.bottomBar()->isVisible());
    EXPECT_FALSE(shell.rail()->isVisible());
    EXPECT_EQ(shell.bottomBar()->height(), 64);
    // The settings are untouched, so the layout is the automatic one. The set changes together
    // with the bar: the meetings are absent at 760 and present at 761.
    EXPECT_EQ(destinationKeys(shell), shellTabKeys(false, HomeLayout::autoLayout));

    resizeTo(761);
    EXPECT_TRUE(shell.isWide());
    EXPECT_TRUE(shell.rail()->isVisible());
    EXPECT_FALSE(shell.bottomBar()->isVisible());
    EXPECT_GE(shell.rail()->width(), 72);
    EXPECT_EQ(destinationKeys(shell), shellTabKeys(true, HomeLayout::autoLayout));
}

TEST_F(AppShellTest, KeptTabComesBackWhenItsTabReturns)
{
    AppShell& shell = shellAt(1000);
    // Index 2 of the wide set is the meetings tab.
    QTest::mouseClick(shell.destinations().at(2), Qt::LeftButton);
    EXPECT_EQ(shell.selectedKey(), tabs::meetings);

    // The shell remembers the chosen key apart from the one it can show. Narrowing shows Today in
    // place of the meetings without forgetting them, so widening brings them back.
    resizeTo(700);
    EXPECT_EQ(shell.selectedKey(), tabs::today) << "a narrow frame has no meetings tab";
    resizeTo(1000);
    EXPECT_EQ(shell.selectedKey(), tabs::meetings);

    shell.select(tabs::lists);
    // The new layout has to reach the shell within this call, as no events are processed before
    // the checks. It takes away the selected lists tab, so Today is shown.
    appServices->settings.setHomeLayout(HomeLayout::combined);
    EXPECT_EQ(shell.selectedKey(), tabs::today);
    EXPECT_EQ(destinationKeys(shell), shellTabKeys(true, HomeLayout::combined));
}

TEST_F(AppShellTest, ListsTabKeepsItsSearchAcrossTheWidthOfTheRail)
{
    AppShell& shell = shellAt(700);
    shell.select(tabs::lists);
    // The QPointer turns null if the screen is destroyed, so a view built anew can't pass for the
    // old one by landing at the same address.
    QPointer<ListsScreen> lists = shell.findChild<ListsScreen*>();
    ASSERT_TRUE(lists && lists->tabs()) << "narrow: the meetings are a tab of the lists";
    lists->listsSection()->searchField()->setText(QStringLiteral("gro"));

    // Crossing the threshold adds or removes the inner tabs of the lists. The typed text survives
    // because that happens inside the same view.
    resizeTo(1000);
    ASSERT_EQ(shell.findChild<ListsScreen*>(), lists.data()) << "the same view, not a new one";
    EXPECT_EQ(lists->tabs(), nullptr);
    EXPECT_EQ(lists->listsSection()->searchField()->text(), u"gro");

    resizeTo(700);
    EXPECT_NE(lists->tabs(), nullptr);
    EXPECT_EQ(lists->listsSection()->searchField()->text(), u"gro");
}

TEST_F(AppShellTest, ToastStandsAboveTheBottomBar)
{
    AppShell& shell = shellAt(700);
    // The toast runs on the fixture's virtual timers, so it can't expire while the test is still
    // measuring it.
    Toast* toast = Toast::show(&shell, QStringLiteral("Task done"), {QStringLiteral("Undo"), [] {}},
                               Toast::defaultDuration, &timers);
    // Measured in the router's coordinates. With a bar of 64 at the foot of a height of 700, the
    // top is at 636 and the toast may reach down to 628.
    const int barTop = shell.bottomBar()->mapTo(router.get(), QPoint(0, 0)).y();
    EXPECT_LE(toast->geometry().bottom(), barTop - 8);

    resizeTo(1000);
    // barTop is still the value from the narrow frame, so passing it shows that the toast moved
    // down into the place of the bar.
    EXPECT_GT(toast->geometry().bottom(), barTop) << "no bar in the way on a wide frame";
}

TEST_F(AppShellTest, SelectedTabShowsItsFilledIcon)
{
    AppShell& shell = shellAt(1000);
    const auto image = [](QToolButton* button) { return button->icon().pixmap(24).toImage(); };
    QToolButton* today = shell.destinations().at(0);
    QToolButton* lists = shell.destinations().at(1);
    // The images are taken before the selection changes, since the icons of the buttons change
    // with it.
    const QImage todaySelected = image(today);
    const QImage listsUnselected = image(lists);
    shell.select(tabs::lists);
    // Fetched again, so the test doesn't depend on select keeping the same button objects.
    today = shell.destinations().at(0);
    lists = shell.destinations().at(1);
    // Counts the pixels that are more than half opaque and ignores their colour, so an icon that
    // is merely recoloured gives the same count.
    const auto inked = [](const QImage& icon) {
        int count = 0;
        for (int y = 0; y < icon.height(); ++y)
            for (int x = 0; x < icon.width(); ++x)
                count += qAlpha(icon.pixel(x, y)) > 128;
        return count;
    };
    // The filled icon needs over half as much ink again: against an outline of 100 pixels, more
    // than 150.
    EXPECT_GT(inked(todaySelected), inked(image(today)) * 3 / 2) << "filled, not only recoloured";
    EXPECT_GT(inked(image(lists)), inked(listsUnselected) * 3 / 2);
}

TEST_F(AppShellTest, TabsKeepTheirViewsAndDetailPanesWhileAnotherIsShown)
{
    AppShell& shell = shellAt(1200);
    shell.select(tabs::projects);
    MasterDetailTab* projects = shell.masterDetailTab(tabs::projects);
    ASSERT_NE(projects->twoPanes(), nullptr);
    openDetail(projects->master(), QStringLiteral("project"), QStringLiteral("P1"));

    shell.select(tabs::calendar);
    EXPECT_TRUE(shell.tabView(tabs::calendar)->isVisible());
    // Hidden, not destroyed: the same MasterDetailTab comes back below with its detail still open.
    EXPECT_FALSE(projects->isVisible());
    shell.select(tabs::projects);
    EXPECT_EQ(shell.masterDetailTab(tabs::projects), projects);
    ASSERT_NE(projects->twoPanes(), nullptr);
    EXPECT_EQ(projects->twoPanes()->current(),
              (DetailTarget{QStringLiteral("project"), QStringLiteral("P1")}));
}

TEST_F(AppShellTest, MasterDetailTabSplitsFrom900)
{
    // The tab stands alone here, without the shell, so its own width can be set to exactly 899 and
    // 900.
    MasterDetailTab tab(new QWidget,
                        {QStringLiteral(":/assets/empty_lists.svg"),
                         [](const AppLocalizations& l) { return l.detailSelectListOrNote(); }},
                        {}, appServices->localizationProvider.read(), appServices->settings);
    tab.resize(899, 600);
    tab.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(tab.twoPanes(), nullptr);
    // Without panes the master is a direct child of the tab; from 900 on it moves into the
    // two-pane layout at a width of 380.
    EXPECT_EQ(tab.master()->parentWidget(), &tab);

    tab.resize(900, 600);
    QCoreApplication::processEvents();
    ASSERT_NE(tab.twoPanes(), nullptr);
    EXPECT_EQ(tab.master()->width(), 380);
    EXPECT_EQ(tab.twoPanes()->placeholderView()->text(), u"Select a list or a note");
    EXPECT_TRUE(tab.twoPanes()->placeholderView()->isVisible());

    tab.twoPanes()->open({QStringLiteral("list"), QStringLiteral("A")});
    // One pixel narrower and back again. Events are processed at both sizes so that the tab really
    // passes through the single-pane layout, which discards the open detail.
    tab.resize(899, 600);
    QCoreApplication::processEvents();
    tab.resize(900, 600);
    QCoreApplication::processEvents();
    EXPECT_FALSE(tab.twoPanes()->current()) << "narrowing drops the detail pages";
}

TEST_F(AppShellTest, OpenDetailUsesThePaneWhenThereIsOneAndRoutesOtherwise)
{
    AppShell& shell = shellAt(1200);
    shell.select(tabs::lists);
    MasterDetailLayout* panes = shell.masterDetailTab(tabs::lists)->twoPanes();
    ASSERT_NE(panes, nullptr);
    QWidget* master = shell.masterDetailTab(tabs::lists)->master();
    const DetailTarget a{QStringLiteral("list"), QStringLiteral("A")};
    const DetailTarget n{QStringLiteral("note"), QStringLiteral("N")};

    // Opening from the master replaces what the pane holds, so B takes the place of A.
    openDetail(master, QStringLiteral("list"), QStringLiteral("A"));
    openDetail(master, QStringLiteral("list"), QStringLiteral("B"));
    EXPECT_EQ(panes->entries(),
              std::vector<DetailTarget>{(DetailTarget{QStringLiteral("list"), QStringLiteral("B")})});

    openDetail(master, QStringLiteral("list"), QStringLiteral("A"));
    QWidget* pageOfA = panes->currentPage();
    // Opening from a page inside the pane pushes instead. A opens N, giving [A, N]; N opens A,
    // which moves to the top as [N, A] with its first page kept.
    openDetail(pageOfA, QStringLiteral("note"), QStringLiteral("N"));
    openDetail(panes->currentPage(), QStringLiteral("list"), QStringLiteral("A"));
    EXPECT_EQ(panes->entries(), (std::vector<DetailTarget>{n, a}));
    EXPECT_EQ(panes->currentPage(), pageOfA) << "the same target keeps its page";

    // The close button of a page in the pane goes back one page, then to the placeholder.
    auto* close = panes->currentPage()->findChild<QToolButton*>(QStringLiteral("paneClose"));
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_EQ(panes->current(), n);
    // closeDetail takes the same way back as the close button: N goes, the stack is empty and the
    // placeholder shows.
    closeDetail(panes->currentPage());
    EXPECT_FALSE(panes->current());
    EXPECT_TRUE(panes->placeholderView()->isVisible());
    // Nothing so far has touched the router, which still holds just the frame.
    EXPECT_EQ(router->stack().size(), 1);

    // The Today tab has no pane: its items are pushed, and closing pops them.
    openDetail(shell.tabView(tabs::today), QStringLiteral("list"), QStringLiteral("A"));
    EXPECT_EQ(router->currentPath(), u"/list/A");
    EXPECT_EQ(router->currentPage()->objectName(), u"/list/:id");
    closeDetail(router->currentPage());
    // Lets the pop finish before the current path is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(router->currentPath(), u"/");
    closeDetail(router->currentPage());
    EXPECT_EQ(router->currentPath(), u"/") << "nothing to pop at the root page";
}

TEST_F(AppShellTest, NarrowListsTabPushesPages)
{
    AppShell& shell = shellAt(700);
    shell.select(tabs::lists);
    // A tab in a frame of 700 is well under 900, so it has no pane and openDetail falls back to
    // the router.
    EXPECT_EQ(shell.masterDetailTab(tabs::lists)->twoPanes(), nullptr);
    openDetail(shell.masterDetailTab(tabs::lists)->master(), QStringLiteral("note"), QStringLiteral("N"));
    EXPECT_EQ(router->currentPath(), u"/note/N");
}

TEST_F(AppShellTest, ChangingTheSpaceEmptiesEveryDetailPane)
{
    AppShell& shell = shellAt(1200);
    // Both tabs get an open detail. By the time the space changes the lists tab is hidden, so this
    // also covers a pane that isn't on show.
    for (const QString& key : {tabs::lists, tabs::projects}) {
        shell.select(key);
        openDetail(shell.masterDetailTab(key)->master(), QStringLiteral("list"), QStringLiteral("A"));
    }
    appServices->settings.setActiveSpace(QStringLiteral("personal"));
    EXPECT_FALSE(shell.masterDetailTab(tabs::lists)->twoPanes()->current());
    EXPECT_FALSE(shell.masterDetailTab(tabs::projects)->twoPanes()->current());
}

TEST_F(AppShellTest, MenuButtonOfEveryTabOpensTheDrawer)
{
    AppShell& shell = shellAt(1000);
    for (const QString& key : shell.tabKeys()) {
        shell.select(key);
        const auto buttons = shell.tabView(key)->findChildren<ShellMenuButton*>();
        ASSERT_FALSE(buttons.isEmpty()) << key.toStdString();
        QTest::mouseClick(buttons.first(), Qt::LeftButton);
        EXPECT_TRUE(shell.drawer()->isOpen());
        // Escape is sent to the panel and has to close the drawer before the next tab is tried.
        QTest::keyClick(shell.drawer()->panel(), Qt::Key_Escape);
        EXPECT_FALSE(shell.drawer()->isOpen());
    }
    // A click beside the panel closes it too.
    shell.openDrawer();
    // Ten pixels from the right edge is beyond the panel, which opens at the left in this
    // direction.
    QTest::mouseClick(shell.drawer(), Qt::LeftButton, {}, QPoint(shell.width() - 10, 300));
    EXPECT_FALSE(shell.drawer()->isOpen());

    // The shell goes with its router. The click on a button outside a frame then finds no drawer
    // to open and must do no harm, and shellScaffoldKey is null again.
    router.reset();
    ShellMenuButton orphan(appServices->localizationProvider.read());
    QTest::mouseClick(&orphan, Qt::LeftButton);
    EXPECT_TRUE(shellScaffoldKey().isNull());
}

TEST_F(AppShellTest, ArabicMirrorsTheRailAndTheDrawer)
{
    appServices->settings.setLocale(QStringLiteral("ar"));
    AppShell& shell = shellAt(1000);
    // Qt hands the layout direction down from a widget to its children, so setting it on the
    // router turns the whole frame.
    router->setLayoutDirection(Qt::RightToLeft);
    QCoreApplication::processEvents();
    EXPECT_GT(shell.rail()->x(), shell.width() / 2) << "the rail stands at the right";
    shell.openDrawer();
    // QRect::right is x + width - 1, so a panel flush with the right edge of a shell 1000 wide
    // ends at 999.
    EXPECT_EQ(shell.drawer()->panel()->geometry().right(), shell.width() - 1);
    EXPECT_EQ(shell.destinations().first()->text(), u"اليوم");

    // The title bar keeps its wider gap at the leading end, the right one.
    auto* bar = shell.tabView(tabs::today)->findChild<QWidget*>(QStringLiteral("titleBar"));
    auto* menu = bar->findChild<ShellMenuButton*>();
    // The gap is measured from the right edge of the bar: a button 40 wide at x 880 in a bar of
    // 928 leaves 8.
    EXPECT_EQ(bar->width() - (menu->x() + menu->width()), 8);
}

} // namespace
} // namespace tavrik::ui
