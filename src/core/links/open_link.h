#pragma once

#include <QUrl>

namespace tavrik::ui {

// Addresses that come from users or the server are opened or loaded only when they are web pages
// (or, for links a user clicks, e-mail); anything else could start a local program or read a file.
bool isWebAddress(const QUrl& url);
bool isOpenableLink(const QUrl& url);

// The one place that hands a link to the desktop's browser. Returns false, opening nothing, for a
// link of any other scheme or when the desktop cannot open it.
bool openLink(const QUrl& url);

} // namespace tavrik::ui
