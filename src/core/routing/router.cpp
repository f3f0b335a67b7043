/*
 * Keeps a stack of pages, the last of which is shown, in step with the widgets held by
 * QStackedWidget. push and go send a location through resolve, which follows redirects and finds
 * the route, then through build, which creates the widget and adds it. pop and remove take pages
 * out through dropPage. The constructor's go puts in the first page, and pop and remove refuse to
 * take the last one, so there is a page to return to.
 */
#include "core/routing/router.h"

#include <algorithm>
#include <iterator>

namespace tavrik::ui {

namespace {

// A redirect that leads into another redirect stops after this many steps rather than looping.
constexpr int maxRedirects = 8;

} // namespace

Router::Router(std::vector<Route> routes, Redirect redirect, PageBuilder notFound,
               const QString& initialLocation, QWidget* parent)
    : QStackedWidget(parent)
    , m_routes(std::move(routes))
    , m_redirect(std::move(redirect))
    , m_notFound(std::move(notFound))
{
    go(initialLocation);
}

Router::~Router() = default;

RouteMatch Router::resolve(const QString& location, const QVariant& extra) const
{
    QString target = location;
    // Ends when the redirect gives nothing or the target itself; after eight steps the last target
    // reached is used as it stands.
    for (int step = 0; step < maxRedirects && m_redirect; ++step) {
        const auto next = m_redirect(pathOf(target));
        if (!next || *next == target)
            break;
        target = *next;
    }
    auto match = matchRoute(m_routes, target);
    if (!match)
        return RouteMatch{target, pathOf(target), QString(), {}, extra};
    match->extra = extra;
    return *match;
}

Router::Page Router::build(const RouteMatch& match)
{
    // A match carries the pattern but not the builder, so the route is looked up again. An empty
    // pattern means nothing matched and leads to the not-found page; a blank widget stands in when
    // neither builder gives one.
    const auto found = std::find_if(m_routes.begin(), m_routes.end(),
                                    [&](const Route& route) { return route.pattern == match.pattern; });
    QWidget* widget = found != m_routes.end() && !match.pattern.isEmpty() ? found->build(match) : nullptr;
    if (!widget && m_notFound)
        widget = m_notFound(match);
    if (!widget)
        widget = new QWidget;
    addWidget(widget);
    return Page{match, widget};
}

void Router::dropPage(Page& page)
{
    // Null when the widget has already been destroyed elsewhere.
    if (page.widget) {
        removeWidget(page.widget);
        // A page may be dropped by one of its own buttons; it goes once that handler has returned.
        page.widget->deleteLater();
    }
}

void Router::push(const QString& location, const QVariant& extra)
{
    m_stack.push_back(build(resolve(location, extra)));
    setCurrentWidget(m_stack.back().widget);
    emit navigated();
}

void Router::go(const QString& location, const QVariant& extra)
{
    // Built before the old pages are dropped, so a builder that throws leaves the stack as it was.
    Page next = build(resolve(location, extra));
    for (auto& page : m_stack)
        dropPage(page);
    m_stack.clear();
    m_stack.push_back(next);
    setCurrentWidget(next.widget);
    emit navigated();
}

void Router::pop()
{
    if (!canPop())
        return;
    dropPage(m_stack.back());
    m_stack.pop_back();
    setCurrentWidget(m_stack.back().widget);
    emit navigated();
}

void Router::remove(const QWidget* page)
{
    const auto found = std::find_if(m_stack.begin(), m_stack.end(),
                                    [page](const Page& each) { return each.widget == page; });
    if (found == m_stack.end() || !canPop())
        return;
    // Worked out before the erase, which invalidates found. Taking out a lower page leaves the
    // current widget alone.
    const bool shown = std::next(found) == m_stack.end();
    dropPage(*found);
    m_stack.erase(found);
    if (shown)
        setCurrentWidget(m_stack.back().widget);
    emit navigated();
}

QList<RouteMatch> Router::stack() const
{
    QList<RouteMatch> matches;
    for (const auto& page : m_stack)
        matches.append(page.match);
    return matches;
}

QString Router::currentPath() const
{
    return m_stack.empty() ? QString() : m_stack.back().match.path;
}

QWidget* Router::currentPage() const
{
    return m_stack.empty() ? nullptr : m_stack.back().widget.data();
}

} // namespace tavrik::ui
