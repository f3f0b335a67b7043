/*
 * Decides where the sign-in state sends a path, and lists the route patterns of the main window.
 */
#include "features/shell/route_paths.h"

namespace tavrik::ui {

std::optional<QString> signInRedirect(bool loggedIn, const QString& path)
{
    // Nullopt means the path stands. The target of each redirect is itself left alone in the same
    // state, so applying the rule again cannot loop.
    const bool atLogin = path == u"/login";
    if (!loggedIn && !atLogin)
        return QStringLiteral("/login");
    if (loggedIn && atLogin)
        return QStringLiteral("/");
    return std::nullopt;
}

const QStringList& routePaths()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const QStringList paths{
        QStringLiteral("/login"),       QStringLiteral("/"),
        QStringLiteral("/calendar"),    QStringLiteral("/main"),
        QStringLiteral("/archive"),     QStringLiteral("/list/:id"),
        QStringLiteral("/note/:id"),    QStringLiteral("/meeting/:id"),
        QStringLiteral("/projects"),    QStringLiteral("/settings"),
        QStringLiteral("/search"),      QStringLiteral("/review"),
        QStringLiteral("/people"),      QStringLiteral("/department/:id"),
        QStringLiteral("/task/:id"),    QStringLiteral("/share"),
        QStringLiteral("/project/:id"),
    };
    return paths;
}

} // namespace tavrik::ui
