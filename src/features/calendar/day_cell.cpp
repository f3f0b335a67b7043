/*
 * Paints one cell of the month grid without child widgets: the day's number and, under it, up to
 * two pills with counts. setCell() stores what to show and asks for a repaint, paintEvent() draws
 * from that state, and a click or key press leaves as tapped() with the day. A cell without a day
 * paints nothing, takes no focus and emits nothing.
 */
#include "features/calendar/day_cell.h"

#include "core/theme/app_colors.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace tavrik::ui {

namespace {

constexpr qreal dayCellCornerRadius = 10;
constexpr qreal todayBorder = 1.2;
constexpr qreal pillRadius = 6;
constexpr qreal pillGap = 2;
constexpr qreal pillHeight = 14;

// Measuring in pillSize() and drawing in paintPill() must both use this font, or the numbers would
// not fit their pills.
QFont dayPillFont(QFont font)
{
    font.setBold(true);
    font.setPixelSize(10);
    return font;
}

} // namespace

DayCell::DayCell(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("dayCell"));
    setFixedHeight(height);
    // The width hint is ignored, so the layout around the cell decides its width.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void DayCell::setCell(const CalendarCell& cell, bool isToday, bool isSelected)
{
    if (cell == m_cell && isToday == m_today && isSelected == m_selected)
        return;
    m_cell = cell;
    m_today = isToday && cell.day;
    m_selected = isSelected && cell.day;
    // Blank cells drop out of the tab order. Cells with a day take focus by Tab, not by a click.
    setFocusPolicy(cell.day ? Qt::TabFocus : Qt::NoFocus);
    setCursor(cell.day ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setAccessibleName(cell.day ? cell.day->toString(Qt::ISODate) : QString());
    update();
}

QSizeF DayCell::pillSize(int count) const
{
    const QFontMetricsF metrics(dayPillFont(font()));
    // Never narrower than high: a number 5 wide gives 13 and is raised to 14, one 12 wide gives
    // 20.
    return {std::max(pillHeight, metrics.horizontalAdvance(QString::number(count)) + 8), pillHeight};
}

void DayCell::paintPill(QPainter& painter, const QRectF& box, int count, const QColor& background) const
{
    QPainterPath path;
    path.addRoundedRect(box, pillRadius, pillRadius);
    painter.fillPath(path, background);
    painter.setPen(Qt::white);
    painter.setFont(dayPillFont(font()));
    painter.drawText(box, Qt::AlignCenter, QString::number(count));
}

void DayCell::paintEvent(QPaintEvent*)
{
    if (!m_cell.day)
        return;
    const AppPalette& palette = AppColors::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset leaves room for today's border, which reaches half its 1.2 width beyond the
    // outline.
    const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    QPainterPath outline;
    outline.addRoundedRect(box, dayCellCornerRadius, dayCellCornerRadius);
    if (m_selected)
        painter.fillPath(outline, palette.accent100);
    if (m_today)
        painter.strokePath(outline, QPen(palette.accent, todayBorder));

    const bool weekend = m_cell.day->dayOfWeek() >= Qt::Saturday;
    QFont number = font();
    number.setBold(m_today || m_selected);
    painter.setFont(number);
    painter.setPen(weekend && !m_selected ? palette.neutral500 : palette.text);
    const bool pills = m_cell.open > 0 || m_cell.done > 0;
    const qreal numberHeight = QFontMetricsF(number).height();
    // Number and pills are centred as one block. In a cell 50 high, a number 18 high starts at 16
    // alone and at 8 with pills, which add 14 and a gap of 2.
    const qreal top = (height - numberHeight - (pills ? pillHeight + 2 : 0)) / 2;
    painter.drawText(QRectF(0, top, width(), numberHeight), Qt::AlignCenter,
                     QString::number(m_cell.day->day()));
    if (!pills)
        return;

    std::vector<std::pair<int, QColor>> shown;
    if (m_cell.open > 0)
        shown.emplace_back(m_cell.open, palette.accent);
    if (m_cell.done > 0)
        shown.emplace_back(m_cell.done, palette.neutral400);
    // Reversed so that the open count comes first in reading order here too.
    if (layoutDirection() == Qt::RightToLeft)
        std::reverse(shown.begin(), shown.end());
    // The return above guarantees at least one pill; with none, the unsigned size minus 1 would
    // wrap around.
    qreal total = pillGap * qreal(shown.size() - 1);
    for (const auto& [count, colour] : shown)
        total += pillSize(count).width();
    // Pills 14 and 20 wide make 36 with the gap, so in a cell 60 wide they start at 12 and 28.
    qreal x = (width() - total) / 2;
    const qreal y = top + numberHeight + 2;
    for (const auto& [count, colour] : shown) {
        const QSizeF size = pillSize(count);
        paintPill(painter, QRectF(QPointF(x, y), size), count, colour);
        x += size.width() + pillGap;
    }
}

void DayCell::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing the button outside the cell calls the tap off.
    if (m_cell.day && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit tapped(*m_cell.day);
    QWidget::mouseReleaseEvent(event);
}

void DayCell::keyPressEvent(QKeyEvent* event)
{
    // A key that taps the day ends here; others go on to the base class.
    if (m_cell.day &&
        (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        emit tapped(*m_cell.day);
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace tavrik::ui
