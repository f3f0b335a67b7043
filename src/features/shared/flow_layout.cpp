/*
 * Places items in wrapping rows. One routine, arrange(), serves both measuring and placing, so the
 * height promised for a width matches the rows later laid out in it.
 */
#include "features/shared/flow_layout.h"

#include <QWidget>

namespace tavrik::ui {

FlowLayout::FlowLayout(QWidget* parent, int margin, int horizontalSpacing, int verticalSpacing)
    : QLayout(parent)
    , m_horizontal(horizontalSpacing)
    , m_vertical(verticalSpacing)
{
    setContentsMargins(margin, margin, margin, margin);
}

FlowLayout::~FlowLayout()
{
    // A layout owns its items and must delete them itself; takeAt() gives null once the list is
    // empty, which ends the loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

// Room for the largest single item plus margins; the height of the wrapped rows comes from
// heightForWidth() instead.
QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem* item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const bool rightToLeft = parentWidget() && parentWidget()->layoutDirection() == Qt::RightToLeft;
    int x = 0;
    int y = area.y();
    int rowHeight = 0;
    for (QLayoutItem* item : m_items) {
        if (item->widget() && item->widget()->isHidden())
            continue;
        const QSize size = item->sizeHint();
        // With 40-wide items, a gap of 12 and an area of 150, the third ends at 144 and the
        // fourth, starting at 156, wraps. The x > 0 test keeps an item wider than the area from
        // leaving an empty row before it.
        if (x > 0 && x + size.width() > area.width()) {
            x = 0;
            y += rowHeight + m_vertical;
            rowHeight = 0;
        }
        if (apply) {
            // Right-to-left mirrors x from the far edge; the + 1 is there because QRect::right()
            // is the last pixel inside.
            const int left = rightToLeft ? area.right() + 1 - x - size.width() : area.x() + x;
            item->setGeometry(QRect(QPoint(left, y), size));
        }
        x += size.width() + m_horizontal;
        rowHeight = std::max(rowHeight, size.height());
    }
    const QMargins margins = contentsMargins();
    // The full height used, with both margins, independent of the height of rect, which is 0 when
    // only measuring.
    return y + rowHeight - rect.y() + margins.bottom();
}

} // namespace tavrik::ui
