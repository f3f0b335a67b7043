/*
 * Draws the attachment icons from outlines kept in the code as SVG elements. shapeOf gives the
 * elements for an icon, and makeAttachmentIcon hands them to the shared shapeIcon with the colour
 * and size. attachmentKindIcon maps a stored kind to one of three icons; globe and openInNew never
 * come from a kind and must be asked for by name.
 */
#include "features/attachments/attachment_icons.h"

#include "features/shared/icons.h"

namespace tavrik::ui {

namespace {

// Outlines on a 24 by 24 grid; "C" stands for the colour.
const char* shapeOf(AttachmentIcon icon)
{
    // There is no default case, so compilers that check switches over enums can warn about a new
    // icon without a shape.
    switch (icon) {
    case AttachmentIcon::image:
        return R"(<rect x="3.5" y="4.5" width="17" height="15" rx="2"/><circle cx="9" cy="10" r="1.8"/><path d="M4 17l5-4.5 3.5 3 3-2.5 4.5 4"/>)";
    case AttachmentIcon::link:
        return R"(<path d="M10 14a4 4 0 0 0 5.7 0l3-3a4 4 0 0 0-5.7-5.7l-1.2 1.2"/><path d="M14 10a4 4 0 0 0-5.7 0l-3 3a4 4 0 0 0 5.7 5.7l1.2-1.2"/>)";
    case AttachmentIcon::paperClip:
        return R"(<path d="M17.5 11.5l-6.4 6.4a4 4 0 0 1-5.7-5.7l7.1-7.1a2.7 2.7 0 0 1 3.8 3.8l-7 7a1.3 1.3 0 0 1-1.9-1.9l6.4-6.4"/>)";
    case AttachmentIcon::globe:
        return R"(<circle cx="12" cy="12" r="9"/><path d="M3 12h18M12 3c2.5 2.6 3.8 5.6 3.8 9s-1.3 6.4-3.8 9c-2.5-2.6-3.8-5.6-3.8-9S9.5 5.6 12 3z"/>)";
    case AttachmentIcon::openInNew:
        return R"(<path d="M13 4.5h6.5V11M19.5 4.5l-8.5 8.5"/><path d="M17.5 14v4.5a1.5 1.5 0 0 1-1.5 1.5H6a1.5 1.5 0 0 1-1.5-1.5V8A1.5 1.5 0 0 1 6 6.5h4.5"/>)";
    }
    return "";
}

} // namespace

QIcon makeAttachmentIcon(AttachmentIcon icon, const QColor& color, int size)
{
    return shapeIcon(shapeOf(icon), color, size);
}

AttachmentIcon attachmentKindIcon(const QString& kind)
{
    // The comparison is exact: "image" gives the image icon, while "Image" would fall through to
    // the paper clip.
    if (kind == QStringLiteral("image"))
        return AttachmentIcon::image;
    if (kind == QStringLiteral("link"))
        return AttachmentIcon::link;
    return AttachmentIcon::paperClip;
}

} // namespace tavrik::ui
