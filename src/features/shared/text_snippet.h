#pragma once

#include <QString>

namespace tavrik::ui {

// At most maxUnits UTF-16 units of text, shortened by one more unit where the cut would split a
// character made of two units.
QString cutText(const QString& text, int maxUnits);

// The start of a note's body for a one- or two-line preview: cut short enough to lay out quickly,
// every line break as a space.
QString bodySnippet(const QString& body);

} // namespace tavrik::ui
