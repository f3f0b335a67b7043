#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

class QPainter;

namespace tavrik::ui {

// Paints user or server text as plain text in the direction of its own content, from the top of the
// box, in at most maxLines lines; the last line shown ends with an ellipsis when text is left over.
void drawBidiText(QPainter& painter, const QRect& box, const QString& text, const QFont& font,
                  const QColor& color, int maxLines = 1);

// A box placed from the start edge of the row: x counts from the left, or from the right in a
// right-to-left layout.
QRect startRect(const QRect& row, int x, int y, int width, int height, Qt::LayoutDirection direction);

// The small, bold, letter-spaced font of section headings.
QFont headingFont(const QFont& base);

} // namespace tavrik::ui
