/*
 * Draws the media controls' icons from SVG fragments held in the code. Both makeMediaIcon() forms
 * look up the fragment with shapeOf() and pass it with colour and size to the shared drawing
 * helpers; the form with a mode builds the icon itself, to bind the pixmaps to that mode.
 */
#include "features/media/media_icons.h"

#include "features/shared/icons.h"

namespace tavrik::ui {

namespace {

// Outlines on a 24 by 24 grid; "C" stands for the colour, "B" for the colour behind a filled shape.
const char* shapeOf(MediaIcon icon)
{
    // There is no default branch, so compilers that check enum switches can point out a new icon
    // without a shape.
    switch (icon) {
    case MediaIcon::playCircle:
        return R"(<circle cx="12" cy="12" r="9.5"/><path d="M10 8.5v7l5.5-3.5z" fill="C"/>)";
    case MediaIcon::pauseCircleFilled:
        return R"(<circle cx="12" cy="12" r="10" fill="C"/><path d="M9.8 8.5v7M14.2 8.5v7" stroke="B" stroke-width="2.2"/>)";
    case MediaIcon::stopCircle:
        return R"(<circle cx="12" cy="12" r="9.5"/><rect x="8.8" y="8.8" width="6.4" height="6.4" rx="1" fill="C"/>)";
    case MediaIcon::speaker:
        return R"(<path d="M4 9.5h3.5L12 5.5v13l-4.5-4H4z" fill="C"/><path d="M15.5 9a4 4 0 0 1 0 6M18 6.5a7.5 7.5 0 0 1 0 11"/>)";
    case MediaIcon::back10:
        // The arc and arrow mirror those of forward10 (x becomes 24 - x, so 5 and 19 match), but
        // the digits are the same in both, as they must stay readable.
        return R"(<path d="M5 12a7 7 0 1 0 2.1-5M7 3v4h4"/><path d="M9.5 10v5M12.5 10.5h2v4h-2z" stroke-width="1.4"/>)";
    case MediaIcon::forward10:
        return R"(<path d="M19 12a7 7 0 1 1-2.1-5M17 3v4h-4"/><path d="M9.5 10v5M12.5 10.5h2v4h-2z" stroke-width="1.4"/>)";
    case MediaIcon::play:
        return R"(<path d="M8 5.5v13l10.5-6.5z" fill="C"/>)";
    case MediaIcon::pause:
        return R"(<path d="M8.5 5.5v13M15.5 5.5v13" stroke-width="3"/>)";
    case MediaIcon::close:
        return R"(<path d="M6 6l12 12M18 6L6 18"/>)";
    }
    return "";
}

} // namespace

QIcon makeMediaIcon(MediaIcon icon, const QColor& color, int size)
{
    return shapeIcon(shapeOf(icon), color, size);
}

QIcon makeMediaIcon(MediaIcon icon, const QColor& color, int size, QIcon::Mode mode)
{
    QIcon result;
    // One pixmap for normal and one for double-density screens; QIcon picks the fitting one when
    // it paints.
    for (const qreal ratio : {1.0, 2.0})
        result.addPixmap(shapePixmap(shapeOf(icon), color, size, ratio), mode);
    return result;
}

} // namespace tavrik::ui
