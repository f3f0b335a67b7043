/*
 * Filters links by scheme before they reach the desktop: openLink asks isOpenableLink, which first
 * asks isWebAddress.
 */
#include "open_link.h"

#include <QDesktopServices>

namespace tavrik::ui {

bool isWebAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == u"http" || scheme == u"https");
}

bool isOpenableLink(const QUrl& url)
{
    if (isWebAddress(url))
        return true;
    // A mailto link has no host; its recipient is the path, so a bare "mailto:" is refused.
    return url.isValid() && url.scheme().compare(u"mailto", Qt::CaseInsensitive) == 0 &&
           !url.path().isEmpty();
}

bool openLink(const QUrl& url)
{
    return isOpenableLink(url) && QDesktopServices::openUrl(url);
}

} // namespace tavrik::ui
