/*
 * Paints two small bar charts, daily counts with labels and four weekly counts without. Both scale
 * their bars against the largest count they hold, through dayBarHeight() and sparkBarHeight(), and
 * mirror the order of the bars in right-to-left layouts. The geometry lives in the barRect()
 * methods, which painting uses too, so what they report is what is drawn.
 */
#include "features/review/review_charts.h"

#include "core/theme/app_colors.h"
#include "features/shared/calendar_labels.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace tavrik::ui {

namespace {

constexpr double barGap = 3;
constexpr double columnSpacing = 4;
constexpr double sparkWidth = 8;
constexpr double sparkSpacing = 3;
constexpr double sparkTallest = 24;

QFont chartLabelFont(QFont font)
{
    font.setPixelSize(10);
    return font;
}

void fillRounded(QPainter& painter, const QRectF& box, double radius, const QColor& colour)
{
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    painter.fillPath(path, colour);
}

} // namespace

// Runs from 4 to 60 for counts between 0 and largest: 3 of 6 gives 4 + 28 = 32. A day without a
// count keeps a stub of 4, and a chart with no counts at all shows stubs of 2.
double dayBarHeight(int count, int largest)
{
    return largest > 0 ? 4.0 + 56.0 * count / largest : 2.0;
}

// Runs from 4 to 24, the full height of the sparkline: 2 of 5 gives 4 + 8 = 12.
double sparkBarHeight(int count, int largest)
{
    return largest > 0 ? 4.0 + 20.0 * count / largest : 4.0;
}

DayBars::DayBars(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("dayBars"));
    setFixedHeight(height);
}

void DayBars::setCounts(std::vector<std::pair<QDate, int>> counts, QString language)
{
    m_counts = std::move(counts);
    m_language = std::move(language);
    update();
}

int DayBars::largest() const
{
    int result = 0;
    for (const auto& [day, count] : m_counts)
        result = std::max(result, count);
    return result;
}

// Needs at least one column, as it divides by their number. Fourteen columns in a width of 332 are
// (332 - 52) / 14 = 20 wide; column 1 starts at 24, or at 12 * 24 = 288 from right to left. The
// height is the class constant, which hides QWidget::height().
QRectF DayBars::columnRect(int column) const
{
    const int count = int(m_counts.size());
    const double width = (this->width() - columnSpacing * (count - 1)) / count;
    const int visual = layoutDirection() == Qt::RightToLeft ? count - 1 - column : column;
    return {visual * (width + columnSpacing), 0, width, double(height)};
}

// The column must be a valid index into the counts. The bar stands on the weekday label with a
// small gap and grows upwards, leaving the space above it for the number.
QRectF DayBars::barRect(int column) const
{
    const QRectF box = columnRect(column);
    const double labelHeight = QFontMetricsF(chartLabelFont(font())).height();
    const double bottom = box.bottom() - labelHeight - barGap;
    const double barHeight = dayBarHeight(m_counts[std::size_t(column)].second, largest());
    return {box.left(), bottom - barHeight, box.width(), barHeight};
}

void DayBars::paintEvent(QPaintEvent*)
{
    if (m_counts.empty())
        return;
    const AppPalette& palette = AppColors::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The same font as barRect() measures with, so the labels fit the room it leaves for them.
    painter.setFont(chartLabelFont(font()));
    const double labelHeight = QFontMetricsF(painter.font()).height();
    for (int column = 0; column < int(m_counts.size()); ++column) {
        const auto& [day, count] = m_counts[std::size_t(column)];
        const QRectF bar = barRect(column);
        const bool weekend = day.dayOfWeek() >= Qt::Saturday;
        fillRounded(painter, bar, 3, weekend ? palette.accent100 : palette.accent);
        painter.setPen(palette.neutral500);
        if (count > 0) {
            // Four pixels wider than the bar on either side, so that a longer number fits over a
            // narrow column.
            painter.drawText(QRectF(bar.left() - 4, bar.top() - labelHeight, bar.width() + 8, labelHeight),
                             Qt::AlignCenter, QString::number(count));
        }
        const QRectF box = columnRect(column);
        painter.drawText(QRectF(box.left(), box.bottom() - labelHeight, box.width(), labelHeight),
                         Qt::AlignCenter, narrowWeekday(day, m_language));
    }
}

Sparkline::Sparkline(const std::array<int, 4>& weekly, QWidget* parent)
    : QWidget(parent)
    , m_weekly(weekly)
{
    setObjectName(QStringLiteral("sparkline"));
    // Four bars and three gaps: 32 + 9 = 41 pixels wide.
    setFixedSize(int(4 * sparkWidth + 3 * sparkSpacing), int(sparkTallest));
}

// Index 0 is the oldest week and 3 the latest. Counts of 0, 1, 2 and 4 give heights of 4, 9, 14
// and 24, all standing on the lower edge.
QRectF Sparkline::barRect(int index) const
{
    const int largest = *std::max_element(m_weekly.begin(), m_weekly.end());
    const double barHeight = sparkBarHeight(m_weekly[std::size_t(index)], largest);
    const int visual = layoutDirection() == Qt::RightToLeft ? 3 - index : index;
    return {visual * (sparkWidth + sparkSpacing), height() - barHeight, sparkWidth, barHeight};
}

void Sparkline::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int index = 0; index < 4; ++index)
        fillRounded(painter, barRect(index), 2, AppColors::current().accent);
}

} // namespace tavrik::ui
