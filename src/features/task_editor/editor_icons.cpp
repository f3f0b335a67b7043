/*
 * Maps each editor icon to an SVG fragment and hands it to the shared shapePixmap or shapeIcon,
 * which draw it in the asked colour and size. Both entry points take the fragment from shapeOf, so
 * a pixmap and a QIcon of one icon share the same outline.
 */
#include "features/task_editor/editor_icons.h"

#include "features/shared/icons.h"

namespace tavrik::ui {

namespace {

// Stroked outlines on a 24 by 24 grid; "C" stands for the colour.
const char* shapeOf(EditorIcon icon)
{
    switch (icon) {
    case EditorIcon::flag:
        return R"(<path d="M5 21V4M5 4h12l-2.5 4.5L17 13H5"/>)";
    case EditorIcon::flagFilled:
        return R"(<path d="M5 21V4M5 4h12l-2.5 4.5L17 13H5z" fill="C"/>)";
    case EditorIcon::box:
        return R"(<rect x="4" y="4" width="16" height="16" rx="3"/>)";
    case EditorIcon::boxTicked:
        // The tick is stroked in fixed white because the box beneath is filled with the icon's
        // colour; in that same colour it would not be seen.
        return R"(<rect x="4" y="4" width="16" height="16" rx="3" fill="C"/><path d="M8 12.5l3 3 5-6" stroke="#ffffff"/>)";
    case EditorIcon::checkCircle:
        return R"(<circle cx="12" cy="12" r="8.5"/><path d="M8 12.5l3 3 5-6"/>)";
    case EditorIcon::checklist:
        return R"(<path d="M4 7l2 2 3.5-3.5M4 15l2 2 3.5-3.5M12.5 7.5H20M12.5 15.5H20"/>)";
    case EditorIcon::clock:
        return R"(<circle cx="12" cy="12" r="8.5"/><path d="M12 7.5V12l3 2"/>)";
    case EditorIcon::openInFull:
        return R"(<path d="M14 4h6v6M20 4l-7 7M10 20H4v-6M4 20l7-7"/>)";
    }
    // Reached only for a value outside the enumerators, since each of them returns above.
    return "";
}

} // namespace

QPixmap editorPixmap(EditorIcon icon, const QColor& color, int size, qreal devicePixelRatio)
{
    return shapePixmap(shapeOf(icon), color, size, devicePixelRatio);
}

QIcon editorIcon(EditorIcon icon, const QColor& color, int size)
{
    return shapeIcon(shapeOf(icon), color, size);
}

} // namespace tavrik::ui
