#pragma once

#include "core/routing/route_table.h"

#include <QPointer>
#include <QStackedWidget>

namespace tavrik::ui {

// The page stack of a window over one route table. Every navigation passes the redirect first; the
// top page is the one shown.
class Router final : public QStackedWidget {
    Q_OBJECT
public:
    Router(std::vector<Route> routes, Redirect redirect, PageBuilder notFound,
           const QString& initialLocation = QStringLiteral("/"), QWidget* parent = nullptr);
    ~Router() override;

    // A new page on top of the stack.
    void push(const QString& location, const QVariant& extra = {});
    // The stack replaced by the page of that location.
    void go(const QString& location, const QVariant& extra = {});
    bool canPop() const { return m_stack.size() > 1; }
    void pop();
    // Takes that page out of the stack wherever it stands, so a page opened over it stays shown; the
    // last page stays.
    void remove(const QWidget* page);

    // The matches of the stacked pages, bottom first.
    QList<RouteMatch> stack() const;
    QString currentPath() const;
    QWidget* currentPage() const;

signals:
    void navigated();

private:
    struct Page {
        RouteMatch match;
        QPointer<QWidget> widget;
    };
    RouteMatch resolve(const QString& location, const QVariant& extra) const;
    Page build(const RouteMatch& match);
    void dropPage(Page& page);

    std::vector<Route> m_routes;
    Redirect m_redirect;
    PageBuilder m_notFound;
    std::vector<Page> m_stack;
};

} // namespace tavrik::ui
