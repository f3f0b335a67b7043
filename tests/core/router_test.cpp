/*
 * Checks the routing rules as plain functions first, then a Router built on them. Its pages are
 * labels that spell out the matched pattern and id, so a test can read the outcome of routing from
 * the page shown. Whether the user is signed in is fixed when a router is made, and no router is
 * shared between tests. The last test brings routes of its own to watch an extra value arrive at a
 * page builder.
 */
#include "core/routing/router.h"
#include "features/shell/route_paths.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>

namespace tavrik::ui {
namespace {

// For /meeting/n1 the page reads "/meeting/:id|n1"; a pattern without an id leaves nothing after
// the bar.
std::vector<Route> labelRoutes()
{
    std::vector<Route> routes;
    for (const QString& pattern : routePaths()) {
        routes.push_back(Route{pattern, [](const RouteMatch& match) -> QWidget* {
                                   return new QLabel(match.pattern + u'|' +
                                                     match.params.value(QStringLiteral("id")));
                               }});
    }
    return routes;
}

// The caller owns the router, so the tests put it straight into a unique_ptr.
Router* makeRouter(bool loggedIn)
{
    return new Router(
        labelRoutes(), [loggedIn](const QString& path) { return signInRedirect(loggedIn, path); },
        [](const RouteMatch& match) -> QWidget* {
            return new QLabel(QStringLiteral("not found ") + match.path);
        });
}

// Works only while the current page is a QLabel, as both builders in makeRouter guarantee; for
// another widget the cast gives null.
QString shown(const Router& router)
{
    return qobject_cast<QLabel*>(router.currentPage())->text();
}

TEST(Routes, RedirectRuleDecidesOnThePathAlone)
{
    EXPECT_EQ(signInRedirect(false, QStringLiteral("/settings")), u"/login");
    EXPECT_EQ(signInRedirect(false, QStringLiteral("/")), u"/login");
    // No value means the path stands. Signed out, /login must give none, or the redirect would
    // lead to itself.
    EXPECT_EQ(signInRedirect(false, QStringLiteral("/login")), std::nullopt);
    EXPECT_EQ(signInRedirect(true, QStringLiteral("/login")), u"/");
    EXPECT_EQ(signInRedirect(true, QStringLiteral("/list/7")), std::nullopt);
    EXPECT_EQ(pathOf(QStringLiteral("/login?next=%2Fsettings")), u"/login");
}

TEST(Routes, PatternsMatchWithTheirParameters)
{
    const auto routes = labelRoutes();
    const auto list = matchRoute(routes, QStringLiteral("/list/abc-1?x=1"));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->pattern, u"/list/:id");
    EXPECT_EQ(list->params.value(QStringLiteral("id")), u"abc-1");
    // The id arrives percent-decoded, so %20 has become a space.
    EXPECT_EQ(matchRoute(routes, QStringLiteral("/department/a%20b"))->params.value(QStringLiteral("id")),
              u"a b");
    // The parameter stands for exactly one segment: neither a missing one nor an extra one
    // matches.
    EXPECT_FALSE(matchRoute(routes, QStringLiteral("/list")));
    EXPECT_FALSE(matchRoute(routes, QStringLiteral("/list/1/2")));
    EXPECT_EQ(matchRoute(routes, QStringLiteral("/"))->pattern, u"/");
    // Pins the size of the route table, so adding or dropping a path means changing this number
    // too.
    EXPECT_EQ(routePaths().size(), 17);
}

TEST(Routes, SignedOutEveryPathLeadsToTheSignInPage)
{
    std::unique_ptr<Router> router(makeRouter(false));
    // Nothing has been pushed yet: the router opens a first page on construction, and the redirect
    // already applies to it.
    EXPECT_EQ(router->currentPath(), u"/login");
    router->push(QStringLiteral("/settings"));
    EXPECT_EQ(router->currentPath(), u"/login");
}

TEST(Routes, SignedInPushPopAndGo)
{
    std::unique_ptr<Router> router(makeRouter(true));
    EXPECT_EQ(router->currentPath(), u"/");
    router->push(QStringLiteral("/login?x=1"));
    EXPECT_EQ(router->currentPath(), u"/") << "a query does not hide the sign-in path";
    router->push(QStringLiteral("/meeting/n1"));
    EXPECT_EQ(shown(*router), u"/meeting/:id|n1");
    router->push(QStringLiteral("/note/n1"));
    // The redirected push counts as well: /, then / again in place of /login, the meeting and the
    // note make four.
    EXPECT_EQ(router->stack().size(), 4);
    EXPECT_TRUE(router->canPop());
    router->pop();
    EXPECT_EQ(shown(*router), u"/meeting/:id|n1");
    // Unlike push, go drops the whole stack and leaves the new page alone on it, so the pop below
    // has nothing to uncover.
    router->go(QStringLiteral("/"));
    ASSERT_EQ(router->stack().size(), 1);
    EXPECT_FALSE(router->canPop());
    router->pop();
    EXPECT_EQ(router->currentPath(), u"/");
    router->push(QStringLiteral("/nowhere"));
    EXPECT_EQ(shown(*router), u"not found /nowhere");
    QCoreApplication::processEvents();
}

// A page taken out from under another leaves the top one shown; the last page stays.
TEST(Routes, APageIsRemovedWhereverItStands)
{
    std::unique_ptr<Router> router(makeRouter(true));
    router->push(QStringLiteral("/share"));
    QWidget* share = router->currentPage();
    router->push(QStringLiteral("/note/n1"));
    QWidget* note = router->currentPage();

    // Takes the middle page of three; the note above it must stay current.
    router->remove(share);
    EXPECT_EQ(router->currentPage(), note);
    ASSERT_EQ(router->stack().size(), 2);
    EXPECT_EQ(router->stack().front().path, u"/");
    router->remove(share);
    EXPECT_EQ(router->stack().size(), 2) << "a page no longer stacked changes nothing";

    router->remove(note);
    EXPECT_EQ(router->currentPath(), u"/");
    router->remove(router->currentPage());
    EXPECT_EQ(router->currentPath(), u"/");
    QCoreApplication::processEvents();
}

TEST(Routes, ExtraValueReachesThePage)
{
    // Declared before the router because the page builder writes to it by reference.
    QVariant received;
    std::vector<Route> routes{{QStringLiteral("/"), [](const RouteMatch&) { return new QWidget; }},
                              {QStringLiteral("/share"), [&](const RouteMatch& match) {
                                   received = match.extra;
                                   return new QWidget;
                               }}};
    // Neither a redirect rule nor a not-found builder is given; both paths used here have a route.
    Router router(routes, {}, {});
    router.push(QStringLiteral("/share"), QStringLiteral("payload"));
    EXPECT_EQ(received.toString(), u"payload");
}

} // namespace
} // namespace tavrik::ui
