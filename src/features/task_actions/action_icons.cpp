/*
 * Turns an ActionIcon into a QIcon: shapeOf() picks the SVG markup for the outline, and
 * shapeIcon() draws it in the wanted colour and size. The markup holds shapes only, without an svg
 * root element, so size and stroke are not set here.
 */
#include "features/task_actions/action_icons.h"

#include "features/shared/icons.h"

namespace tavrik::ui {

namespace {

// Stroked outlines on a 24 by 24 grid; "C" stands for the colour.
const char* shapeOf(ActionIcon icon)
{
    // There is no default case, so a compiler that checks switches over enums can point out an
    // enumerator without a shape.
    switch (icon) {
    case ActionIcon::pencil:
        return R"(<path d="M4 20h4L19 9l-4-4L4 16z"/><path d="M13.5 6.5l4 4"/>)";
    case ActionIcon::playCircle:
        return R"(<circle cx="12" cy="12" r="8.5"/><path d="M10 8.5v7l5.5-3.5z" fill="C"/>)";
    case ActionIcon::stopCircle:
        return R"(<circle cx="12" cy="12" r="8.5"/><rect x="9" y="9" width="6" height="6" fill="C"/>)";
    case ActionIcon::snooze:
        return R"(<circle cx="12" cy="13" r="7.5"/><path d="M4 5l3-2.5M20 5l-3-2.5M9.5 10.5h5l-5 5h5"/>)";
    case ActionIcon::folderArrow:
        // The first path is the same outline as the plain folder below; change both together to
        // keep them matching.
        return R"(<path d="M3.5 6.5h6l2 2h9v10h-17z"/><path d="M9 14h6M13 11.5l2.5 2.5-2.5 2.5"/>)";
    case ActionIcon::folder:
        return R"(<path d="M3.5 6.5h6l2 2h9v10h-17z"/>)";
    case ActionIcon::checklist:
        return R"(<path d="M4 7l2 2 3.5-3.5M4 15l2 2 3.5-3.5M12.5 7.5H20M12.5 15.5H20"/>)";
    case ActionIcon::palette:
        // The body is filled at 0.35 opacity so that the three dots, filled in the same colour at
        // full strength, stand out.
        return R"(<path d="M12 3.5a8.5 8.5 0 1 0 0 17c1.5 0 2-1 1.4-2.2-.7-1.3.2-2.8 1.7-2.8H17a3.5 3.5 0 0 0 3.5-3.5C20.5 7 16.7 3.5 12 3.5z" fill="C" fill-opacity="0.35"/><circle cx="7.5" cy="11.5" r="1.2" fill="C"/><circle cx="10.5" cy="7.5" r="1.2" fill="C"/><circle cx="15" cy="8" r="1.2" fill="C"/>)";
    case ActionIcon::globe:
        return R"(<circle cx="12" cy="12" r="8.5"/><path d="M3.5 12h17M12 3.5c2.5 2.5 3.5 5.5 3.5 8.5s-1 6-3.5 8.5c-2.5-2.5-3.5-5.5-3.5-8.5s1-6 3.5-8.5z"/>)";
    case ActionIcon::trash:
        return R"(<path d="M4.5 7h15M9.5 7V4.5h5V7M6.5 7l1 13h9l1-13M10 11v5.5M14 11v5.5"/>)";
    case ActionIcon::calendarOff:
        // Shares its frame, header line and rings with today and eventBusy; only the mark inside
        // differs. The cross here spans 5 units, that of eventBusy 4.
        return R"(<rect x="4" y="5.5" width="16" height="14.5" rx="2"/><path d="M4 10h16M8.5 3.5v4M15.5 3.5v4M9.5 13l5 5M14.5 13l-5 5"/>)";
    case ActionIcon::today:
        return R"(<rect x="4" y="5.5" width="16" height="14.5" rx="2"/><path d="M4 10h16M8.5 3.5v4M15.5 3.5v4"/><rect x="7.5" y="13" width="4" height="4" fill="C"/>)";
    case ActionIcon::eventBusy:
        return R"(<rect x="4" y="5.5" width="16" height="14.5" rx="2"/><path d="M4 10h16M8.5 3.5v4M15.5 3.5v4M10 13.5l4 4M14 13.5l-4 4"/>)";
    case ActionIcon::plus:
        return R"(<path d="M12 5v14M5 12h14"/>)";
    case ActionIcon::search:
        return R"(<circle cx="10.5" cy="10.5" r="6"/><path d="M15 15l5 5"/>)";
    }
    // Reached only by a value outside the enumerators, since each case returns.
    return "";
}

} // namespace

QIcon actionIcon(ActionIcon icon, const QColor& color, int size)
{
    return shapeIcon(shapeOf(icon), color, size);
}

} // namespace tavrik::ui
