/*
 * Picks the SVG fragment of an icon and hands it with the colour and size to the shared shapeIcon.
 * The layout direction affects only the two chevrons, which swap shapes.
 */
#include "features/calendar/planning_icons.h"

#include "features/shared/icons.h"

namespace tavrik::ui {

namespace {

// Stroked outlines on a 24 by 24 grid; "C" stands for the colour.
const char* shapeOf(PlanningIcon icon, bool rtl)
{
    // The path goes from x = 15 to x = 8 and back, so its tip points left; the next one is its
    // mirror image about x = 12.
    const char* left = R"(<path d="M15 5l-7 7 7 7"/>)";
    const char* right = R"(<path d="M9 5l7 7-7 7"/>)";
    switch (icon) {
    case PlanningIcon::chevronStart:
        return rtl ? right : left;
    case PlanningIcon::chevronEnd:
        return rtl ? left : right;
    case PlanningIcon::add:
        return R"(<path d="M12 5v14M5 12h14"/>)";
    case PlanningIcon::close:
        return R"(<path d="M6 6l12 12M18 6L6 18"/>)";
    case PlanningIcon::checkCircle:
        return R"(<circle cx="12" cy="12" r="8.5"/><path d="M8 12.5l3 3 5-6"/>)";
    case PlanningIcon::checkCircleFilled:
        return R"(<circle cx="12" cy="12" r="9" fill="C"/><path d="M8 12.5l3 3 5-6" stroke="B"/>)";
    case PlanningIcon::event:
        return R"(<rect x="3.5" y="5" width="17" height="15.5" rx="2.5"/><path d="M3.5 10h17M8 3v4M16 3v4"/><rect x="13" y="13.5" width="4" height="4" rx=".5" fill="C"/>)";
    case PlanningIcon::folder:
        return R"(<path d="M3.5 6.5a1.5 1.5 0 0 1 1.5-1.5h4.5l2 2.5H19a1.5 1.5 0 0 1 1.5 1.5v9a1.5 1.5 0 0 1-1.5 1.5H5a1.5 1.5 0 0 1-1.5-1.5z" fill="C"/>)";
    }
    // Every enumerator returns above. Without a default label, compilers can warn when a new one
    // has no case.
    return "";
}

} // namespace

QIcon planningIcon(PlanningIcon icon, const QColor& color, int size, Qt::LayoutDirection direction)
{
    return shapeIcon(shapeOf(icon, direction == Qt::RightToLeft), color, size);
}

} // namespace tavrik::ui
