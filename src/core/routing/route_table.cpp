/*
 * Matches a location against the route patterns segment by segment, in table order, so the earlier
 * of two fitting routes wins.
 */
#include "core/routing/route_table.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

namespace tavrik::ui {

QString pathOf(const QString& location)
{
    const qsizetype end = location.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    return end < 0 ? location : location.left(end);
}

std::optional<RouteMatch> matchRoute(const std::vector<Route>& routes, const QString& location)
{
    const QString path = pathOf(location);
    // Empty parts are skipped: "/list/7/" and "/list/7" match alike, and "/" has no segments.
    const QStringList segments = path.split(u'/', Qt::SkipEmptyParts);
    for (const auto& route : routes) {
        const QStringList parts = route.pattern.split(u'/', Qt::SkipEmptyParts);
        if (parts.size() != segments.size())
            continue;
        RouteMatch match{location, path, route.pattern, {}, {}};
        bool matches = true;
        for (qsizetype i = 0; i < parts.size() && matches; ++i) {
            // With "/list/:id", "/list/a%20b" gives id "a b"; decoding after the split keeps an
            // encoded "/" inside its segment.
            if (parts[i].startsWith(u':'))
                match.params.insert(parts[i].mid(1), QUrl::fromPercentEncoding(segments[i].toUtf8()));
            else
                matches = parts[i] == segments[i];
        }
        if (matches)
            return match;
    }
    return std::nullopt;
}

} // namespace tavrik::ui
