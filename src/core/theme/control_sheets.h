#pragma once

#include "core/theme/app_palette.h"

#include <QString>

namespace tavrik::ui {

// Scroll bars without arrow buttons: a thin rounded handle on a clear groove, as wide as a fingertip
// needs and no wider.
QString scrollBarSheet(const AppPalette& colors);

// Tabs drawn as text with an accent underline under the selected one, instead of the grey stock tabs.
QString tabBarSheet(const AppPalette& colors);
// The one frame on the control that the keyboard focused: accent, or the text colour on an accent fill.
QString focusFrameSheet(const AppPalette& colors);

inline constexpr int scrollBarThickness = 10;

} // namespace tavrik::ui
