/*
 * Writes the style sheet fragments for scroll bars, tabs and the focus frame. Each function
 * depends only on the palette passed in and returns text that styleSheetOf() appends to the
 * application's sheet.
 */
#include "core/theme/control_sheets.h"

namespace tavrik::ui {

QString scrollBarSheet(const AppPalette& colors)
{
    // The first arg() puts the thickness into both %1 places, and the second fills the remaining
    // %2 and %3. A 10 px bar less a 2 px margin on either side leaves a 6 px handle, whose 3 px
    // radius makes its ends round.
    return QStringLiteral(
               "QScrollBar:vertical { background: transparent; border: none; width: %1px; margin: 0; }\n"
               "QScrollBar:horizontal { background: transparent; border: none; height: %1px; margin: 0; }\n"
               "QScrollBar::handle { background: %2; border-radius: 3px; margin: 2px; }\n"
               "QScrollBar::handle:vertical { min-height: 32px; }\n"
               "QScrollBar::handle:horizontal { min-width: 32px; }\n"
               "QScrollBar::handle:hover, QScrollBar::handle:pressed { background: %3; }\n"
               "QScrollBar::add-line, QScrollBar::sub-line { border: none; background: none; width: 0;"
               " height: 0; }\n"
               "QScrollBar::add-page, QScrollBar::sub-page { background: none; }\n")
        .arg(scrollBarThickness)
        .arg(colors.neutral400.name(), colors.neutral500.name());
}

QString tabBarSheet(const AppPalette& colors)
{
    // Selected and unselected tabs both have a 2 px bottom border, so selecting one changes
    // colours without moving its text.
    return QStringLiteral("QTabBar { background: transparent; }\n"
                          "QTabBar::tab { background: transparent; color: %1; border: none;"
                          " border-bottom: 2px solid %4; padding: 10px 16px; font-weight: 600; }\n"
                          "QTabBar::tab:hover:!selected { color: %2; }\n"
                          "QTabBar::tab:selected { color: %3; border-bottom: 2px solid %5; }\n")
        .arg(colors.neutral500.name(), colors.text.name(), colors.accent700.name(), colors.divider.name(),
             colors.accent.name());
}

QString focusFrameSheet(const AppPalette& colors)
{
    // The second rule changes only the border colour. Qt does not re-evaluate it when the property
    // changes, so the frame has to be repolished then.
    return QStringLiteral("QWidget#focusFrame { background: transparent; border: 2px solid %1;"
                          " border-radius: 10px; }\n"
                          "QWidget#focusFrame[onAccent=\"true\"] { border-color: %2; }\n")
        .arg(colors.accent.name(), colors.text.name());
}

} // namespace tavrik::ui
