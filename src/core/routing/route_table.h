#pragma once

#include <QMap>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace tavrik::ui {

// One navigation target resolved against the route table.
struct RouteMatch {
    QString location; // as requested, query included
    QString path;     // without the query
    QString pattern;  // the route's pattern, "" when nothing matched
    QMap<QString, QString> params;
    QVariant extra;
};

using PageBuilder = std::function<QWidget*(const RouteMatch& match)>;

struct Route {
    QString pattern; // "/list/:id": ":" segments are parameters
    PageBuilder build;
};

// The path of a location: everything before "?" or "#".
QString pathOf(const QString& location);

// The first route whose pattern matches the path, with its parameters; none when no route does.
std::optional<RouteMatch> matchRoute(const std::vector<Route>& routes, const QString& location);

// Decides, before a page is built, where a navigation really goes: another location, or none to go
// ahead unchanged.
using Redirect = std::function<std::optional<QString>(const QString& path)>;

} // namespace tavrik::ui
