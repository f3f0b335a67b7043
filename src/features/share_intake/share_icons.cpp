/*
 * Draws the share screen's icons: shareIconPixmap looks up the SVG outline of an icon and hands it
 * to shapePixmap with the colour, size and pixel ratio it was given, while shareFileIcon picks the
 * icon that stands for a kind of file.
 */
#include "features/share_intake/share_icons.h"

#include "features/shared/icons.h"

namespace tavrik::ui {

namespace {

// Outlines on a 24 by 24 grid.
const char* shapeOf(ShareIcon icon)
{
    // There is no default, so a compiler that checks switches over an enum can point out a new
    // icon that has no outline yet.
    switch (icon) {
    case ShareIcon::microphone:
        return R"(<rect x="9" y="3" width="6" height="11" rx="3"/><path d="M5.5 11a6.5 6.5 0 0 0 13 0M12 17.5V21M8.5 21h7"/>)";
    case ShareIcon::picture:
        return R"(<rect x="3.5" y="4.5" width="17" height="15" rx="2"/><circle cx="9" cy="10" r="1.8"/><path d="M4 17l5-4.5 3.5 3 3-2.5 4.5 4"/>)";
    case ShareIcon::camera:
        return R"(<rect x="3" y="6.5" width="12.5" height="11" rx="2"/><path d="M15.5 10.5l5-3v9l-5-3z"/>)";
    case ShareIcon::document:
        return R"(<path d="M6.5 3h7.5l4.5 4.5V21h-12z"/><path d="M14 3v4.5h4.5M9 12.5h6M9 16.5h6"/>)";
    case ShareIcon::calendar:
        return R"(<rect x="3.5" y="5" width="17" height="15.5" rx="2"/><path d="M3.5 10h17M8 3v4M16 3v4"/>)";
    case ShareIcon::plus:
        return R"(<path d="M12 5v14M5 12h14"/>)";
    case ShareIcon::note:
        return R"(<rect x="5" y="3.5" width="14" height="17" rx="2"/><path d="M8.5 8.5h7M8.5 12h7M8.5 15.5h4.5"/>)";
    }
    // Reached only by a value outside the named icons, as each case returns.
    return "";
}

} // namespace

QPixmap shareIconPixmap(ShareIcon icon, const QColor& color, int size, qreal devicePixelRatio)
{
    return shapePixmap(shapeOf(icon), color, size, devicePixelRatio);
}

ShareIcon shareFileIcon(const QString& kind)
{
    if (kind == u"audio")
        return ShareIcon::microphone;
    if (kind == u"image")
        return ShareIcon::picture;
    if (kind == u"video")
        return ShareIcon::camera;
    // Kinds are compared exactly, so "Image" ends here just as "file" does.
    return ShareIcon::document;
}

} // namespace tavrik::ui
