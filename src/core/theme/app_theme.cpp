/*
 * Turns one AppPalette into a complete AppTheme: the colours themselves, a QPalette for what
 * widgets paint on their own, and a style sheet for the rest. buildTheme() and buildDarkTheme()
 * resolve the colours first and then go through themeOf(), which derives both outputs from the
 * same palette so that they agree. The font family is the one input that comes from shared state
 * instead of an argument, so it has to be set before a theme is built.
 */
#include "core/theme/app_theme.h"

#include "core/theme/control_sheets.h"

namespace tavrik::ui {

namespace {

// The string is created on the first call and stays empty until a family is set. Getter, setter
// and style sheet share it through the returned reference.
QString& fontFamilySetting()
{
    static QString family;
    return family;
}

// Used where a colour needs opacity, because QColor::name() writes #RRGGBB and drops alpha. For
// example, #A0A6B8 at 0.7 becomes "rgba(160, 166, 184, 0.70)".
QString rgba(const QColor& color, double opacity = 1.0)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(opacity, 0, 'f', 2);
}

QPalette paletteOf(const AppPalette& c)
{
    QPalette palette;
    // Active and inactive get the same colour, so a window does not change its look when it loses
    // the keyboard.
    const auto setBoth = [&](QPalette::ColorRole role, const QColor& color) {
        palette.setColor(QPalette::Active, role, color);
        palette.setColor(QPalette::Inactive, role, color);
    };
    setBoth(QPalette::Window, c.background);
    setBoth(QPalette::WindowText, c.text);
    setBoth(QPalette::Base, c.surface);
    setBoth(QPalette::AlternateBase, c.fill);
    setBoth(QPalette::Text, c.text);
    setBoth(QPalette::PlaceholderText, c.neutral500);
    setBoth(QPalette::Button, c.surface);
    setBoth(QPalette::ButtonText, c.text);
    setBoth(QPalette::BrightText, c.surface);
    setBoth(QPalette::Highlight, c.accent);
    setBoth(QPalette::HighlightedText, QColor(Qt::white));
    setBoth(QPalette::Link, c.accent);
    setBoth(QPalette::LinkVisited, c.accent700);
    setBoth(QPalette::ToolTipBase, c.surface);
    setBoth(QPalette::ToolTipText, c.text);
    setBoth(QPalette::Light, c.surface);
    setBoth(QPalette::Midlight, c.fill);
    setBoth(QPalette::Mid, c.divider);
    setBoth(QPalette::Dark, c.neutral400);
    setBoth(QPalette::Shadow, c.neutral700);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, c.neutral400);
    // Surfaces keep their normal colour when disabled; only the text on them fades. The colours
    // are read back from the active group, so this has to follow the setBoth() calls.
    for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
        palette.setColor(QPalette::Disabled, role, palette.color(QPalette::Active, role));
    palette.setColor(QPalette::Disabled, QPalette::Highlight, c.neutral400);
    palette.setColor(QPalette::Disabled, QPalette::PlaceholderText, c.neutral400);
    return palette;
}

QString styleSheetOf(const AppPalette& c)
{
    const QString family = fontFamilySetting();
    QString sheet;
    // Without a family the rule is left out altogether, and widgets keep the font they already
    // have.
    if (!family.isEmpty())
        sheet += QStringLiteral("* { font-family: \"%1\"; }\n").arg(family);
    // The numbers follow the order of the arguments, not of appearance: %1 text, %2 fill, %3
    // accent, %4 surface, %5 divider, %6 background, %7 neutral400, %8 the same grey at 70
    // percent, %9 accent100. One arg() call replaces them together, so inserted text is not
    // searched for placeholders again. Frame shapes 4 and 5 are QFrame's horizontal and vertical
    // lines.
    sheet += QStringLiteral(
                 "QWidget { color: %1; }\n"
                 "QLineEdit, QPlainTextEdit, QTextEdit { background: %2; border: none; border-radius: 10px;"
                 " padding: 10px 12px; selection-background-color: %3; }\n"
                 "QFrame[frameShape=\"4\"], QFrame[frameShape=\"5\"] { color: %5; }\n"
                 "QFrame#card { background: %4; border: 1px solid %5; border-radius: 16px; }\n"
                 "QWidget#titleBar { background: %6; }\n"
                 "QDialog QWidget#titleBar { background: transparent; }\n"
                 "QLabel#titleBarTitle { font-size: 17px; font-weight: 700; color: %1; }\n"
                 "QDialog, QMenu { background: %4; }\n"
                 "QPushButton#filledButton { background: %3; color: white; border: none;"
                 " border-radius: 10px; padding: 10px 16px; font-weight: 600; }\n"
                 "QPushButton#filledButton:disabled { background: %7; color: %4; }\n"
                 "QPushButton#outlinedButton { background: transparent; color: %3; border: 1px solid %7;"
                 " border-radius: 10px; padding: 10px 16px; font-weight: 600; }\n"
                 "QPushButton#outlinedButton:disabled, QPushButton#textButton:disabled { color: %7; }\n"
                 "QPushButton#textButton { background: transparent; color: %3; border: none;"
                 " padding: 8px 12px; font-weight: 600; }\n"
                 "QPushButton[chip=\"true\"], QToolButton[chip=\"true\"] { background: transparent;"
                 " border: 1px solid %8; border-radius: 8px; padding: 4px 10px; font-size: 12px;"
                 " font-weight: 600; }\n"
                 "QPushButton[chip=\"true\"]:checked, QToolButton[chip=\"true\"]:checked { background: %9;"
                 " border: 1.2px solid %3; }\n")
                 .arg(c.text.name(), c.fill.name(), c.accent.name(), c.surface.name(), c.divider.name(),
                      c.background.name(), c.neutral400.name(), rgba(c.neutral400, 0.7), c.accent100.name());
    // These sheets come last, so where their rules are as specific as one above, theirs win.
    sheet += scrollBarSheet(c) + tabBarSheet(c) + focusFrameSheet(c);
    return sheet;
}

} // namespace

// Only stores the name. A style sheet built earlier keeps its old family until a theme is built
// and applied again.
void setThemeFontFamily(const QString& family)
{
    fontFamilySetting() = family;
}

QString themeFontFamily()
{
    return fontFamilySetting();
}

AppTheme themeOf(const AppPalette& colors)
{
    return AppTheme{colors, paletteOf(colors), styleSheetOf(colors)};
}

AppTheme buildTheme(const std::optional<QString>& accentName)
{
    return themeOf(AppPalette::resolve(Brightness::light, accentName));
}

AppTheme buildDarkTheme(const std::optional<QString>& accentName)
{
    return themeOf(AppPalette::resolve(Brightness::dark, accentName));
}

} // namespace tavrik::ui
