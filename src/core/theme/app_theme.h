#pragma once

#include "core/theme/app_palette.h"

#include <QPalette>
#include <QString>

namespace tavrik::ui {

// What the themed frame applies to the application: the widget palette and a style sheet for the
// elements a palette cannot describe (corner radii, filled fields, chips, title bars).
struct AppTheme {
    AppPalette colors;
    QPalette palette;
    QString styleSheet;
};

// The font family of every text style; the system's when the bundled family could not be loaded.
void setThemeFontFamily(const QString& family);
QString themeFontFamily();

AppTheme themeOf(const AppPalette& colors);
AppTheme buildTheme(const std::optional<QString>& accentName);
AppTheme buildDarkTheme(const std::optional<QString>& accentName);

} // namespace tavrik::ui
