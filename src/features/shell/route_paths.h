#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace tavrik::ui {

// Signed out, every path leads to "/login"; signed in, "/login" leads to "/".
std::optional<QString> signInRedirect(bool loggedIn, const QString& path);

// The route paths of the main window, in order.
const QStringList& routePaths();

} // namespace tavrik::ui
