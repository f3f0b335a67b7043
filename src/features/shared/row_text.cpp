/*
 * Draws row text that may run in either direction and supplies geometry and a font for rows.
 * drawBidiText lets QTextLayout find the line breaks, then paints each line itself so that the
 * last one can end in an ellipsis. The direction is taken once from the text and used for all its
 * lines.
 */
#include "features/shared/row_text.h"

#include "core/direction/text_direction.h"
#include "core/text/display_cut.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

namespace tavrik::ui {

void drawBidiText(QPainter& painter, const QRect& box, const QString& whole, const QFont& font,
                  const QColor& color, int maxLines)
{
    if (whole.isEmpty() || box.width() <= 0)
        return;
    // Shortened before layout, so a very long text is not laid out in full for a few visible
    // lines.
    const QString text = cutForDisplay(whole, box.width(), maxLines);
    QTextOption option = ownDirectionTextOption(text, Qt::AlignLeading);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    const QFontMetrics metrics(font);
    painter.save();
    painter.setFont(font);
    painter.setPen(color);

    QTextLayout layout(text, font);
    layout.setTextOption(option);
    layout.beginLayout();
    int top = box.top();
    for (int lineNo = 0; lineNo < maxLines; ++lineNo) {
        // An invalid line means the text is used up, which ends the loop before maxLines.
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(box.width());
        const int start = line.textStart();
        const bool last = lineNo == maxLines - 1;
        const bool more = start + line.textLength() < text.size();
        // The last line takes all the remaining text, so that elidedText has something to cut.
        // With 80 characters, two lines and a second line of 20 starting at 30, 50 is less than 80
        // and characters 30 to 79 are elided to the width.
        QString shown = text.mid(start, last && more ? -1 : line.textLength());
        if (last && more)
            shown = metrics.elidedText(shown, Qt::ElideRight, box.width());
        const QRect lineBox(box.left(), top, box.width(), metrics.height());
        // Trimming drops the space at a line break, which would shift the line from its edge. The
        // height of box is not checked, so maxLines has to fit it.
        painter.drawText(lineBox, shown.trimmed(), option);
        top += metrics.height();
    }
    layout.endLayout();
    painter.restore();
}

QRect startRect(const QRect& row, int x, int y, int width, int height, Qt::LayoutDirection direction)
{
    // QRect::right() is the last pixel inside, hence the + 1. In a row from 0 that is 200 wide, x
    // 10 and width 50 give a left edge of 140, which leaves 10 pixels at the right.
    if (direction == Qt::RightToLeft)
        return QRect(row.right() + 1 - x - width, row.top() + y, width, height);
    return QRect(row.left() + x, row.top() + y, width, height);
}

QFont headingFont(const QFont& base)
{
    QFont font = base;
    // The base font must be sized in points, as pointSizeF gives -1 for one sized in pixels.
    font.setPointSizeF(base.pointSizeF() * 0.8);
    font.setBold(true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    return font;
}

} // namespace tavrik::ui
