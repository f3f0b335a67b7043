/*
 * Turns a described task row into rectangles and wrapped title lines, and maps a point back to the
 * part of the row under it. layoutTaskRow places the leading items from the start edge, takes the
 * trailing ones off the end edge, gives the title the width left between them and stacks the
 * badges below. A group's own header goes through layoutGroupHeader instead. Everything is
 * measured left to right, and only the finished rectangles are flipped for right to left.
 * taskRowPartAt needs the geometry and the info of the same row, since it pairs their badges by
 * index.
 */
#include "features/tasks/task_row_layout.h"

#include "core/direction/text_direction.h"
#include "core/text/display_cut.h"

#include <QFontMetrics>
#include <QTextLayout>

#include <cmath>

namespace tavrik::ui {

namespace {

constexpr int verticalPadding = 8;
constexpr int compactVerticalPadding = 4;
constexpr int gripWidth = 16;
constexpr int checkBoxSize = 18;
constexpr int titleGap = 10;
constexpr int trailingButton = 24;
constexpr int badgeSpacing = 4;
constexpr int groupButtonSize = 20;
constexpr int groupBarHeight = 22;
constexpr int folderSize = 18;

// At 96 logical pixels to the inch, 13.5 pixels become 10.125 points.
QFont sized(const QFont& base, qreal pixels, QFont::Weight weight)
{
    QFont font = base;
    // Sizes are logical pixels; points keep the fractional ones.
    font.setPointSizeF(pixels * 72.0 / 96.0);
    font.setWeight(weight);
    return font;
}

// Whether a title of printable ASCII holds one line even if each character were as wide as the font's
// widest, with a pixel to spare for rounding: then it needs no layout, which a long list would pay for at
// every row it lays out.
bool surelyOneLine(const QString& text, const QFont& font, int width)
{
    // Extra letter or word spacing is not part of maxWidth, so such a font cannot use the
    // estimate.
    if (text.isEmpty() || font.resolveMask() & (QFont::LetterSpacingResolved | QFont::WordSpacingResolved))
        return false;
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    // With a widest character of 15 pixels, 20 characters count as 320: they pass at width 320 and
    // take the full layout at 319.
    return (QFontMetricsF(font).maxWidth() + 1) * qreal(text.size()) <= qreal(width);
}

} // namespace

// Gives no lines for a width of zero or less and at least one otherwise, so the layouts can
// multiply the count by the line spacing.
QStringList wrapTaskTitle(const QString& title, const QFont& font, int width, int maxLines)
{
    QStringList lines;
    if (width <= 0)
        return lines;
    if (maxLines >= 1 && surelyOneLine(title, font, width))
        return {title.trimmed()};
    // The offsets read from the layout below index this cut text, not the title.
    const QString text = cutForDisplay(title, width, maxLines);
    QTextLayout layout(text, font);
    QTextOption option;
    // A single word wider than the row is broken inside, so unspaced text cannot run past the
    // width.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(directionOf(text));
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // The last allowed line takes everything up to the end of the text, not just what fits on
        // it, so elidedText adds an ellipsis exactly when something is left out. simplified()
        // turns line breaks in that rest into spaces.
        if (lines.size() == maxLines - 1) {
            const QString rest = text.mid(line.textStart()).simplified();
            lines << QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    if (lines.isEmpty())
        lines << QString();
    return lines;
}

namespace {

// Flips a rectangle within the row. QRect::right() is the last pixel inside, so in a row from 0 to
// 299 a bar at 14 to 16 moves to 283 to 285, again 14 pixels from its edge.
QRect mirrored(const QRect& rect, const QRect& row)
{
    // An unplaced part must stay null, because hit-testing takes null to mean that the row lacks
    // the part.
    if (rect.isNull())
        return rect;
    return QRect(row.left() + row.right() - rect.right(), rect.top(), rect.width(), rect.height());
}

} // namespace

TaskRowFonts TaskRowFonts::from(const QFont& base, bool compact)
{
    return {sized(base, compact ? 12.5 : 13.5, QFont::Medium), sized(base, 10, QFont::DemiBold),
            sized(base, 11, QFont::DemiBold)};
}

QString checklistChipText(const ChecklistCount& count)
{
    return QStringLiteral("%1/%2").arg(count.done).arg(count.total);
}

QString groupChipText(const TodayGroupHead& group)
{
    return QStringLiteral("%1/%2").arg(group.done).arg(group.total);
}

QFont groupChipFont(const QFont& base)
{
    return sized(base, 11, QFont::Bold);
}

QFont groupHeaderFont(const QFont& base)
{
    return sized(base, 13.5, QFont::Bold);
}

namespace {

// The counter chip and the expand button of a group, from the end edge inwards; gives the chip's start.
int placeGroupToggle(TaskRowGeometry& g, const TodayGroupHead& group, int top, int end, const QFont& base)
{
    // end is the first pixel past the free space. With end 286 the button starts at 266; a counter
    // 18 pixels wide makes a chip of 30 starting at 234, and 228 is returned as the new end.
    g.groupButton = QRect(end - groupButtonSize, top + 1, groupButtonSize, groupButtonSize);
    const int chipWidth = QFontMetrics(groupChipFont(base)).horizontalAdvance(groupChipText(group)) + 12;
    g.groupChip = QRect(g.groupButton.left() - 2 - chipWidth, top + 3, chipWidth, groupButtonSize - 4);
    return g.groupChip.left() - 6;
}

// Needs info.group to be set, which isGroupHeader() has checked for the caller.
TaskRowGeometry layoutGroupHeader(const TaskRowInfo& info, const QRect& row, const QFont& base)
{
    TaskRowGeometry g;
    g.row = row;
    const int top = row.top() + verticalPadding;
    int x = row.left() + taskRowInset;
    g.colorBar = QRect(x, top, 3, groupBarHeight);
    x += 3 + 8;
    g.folderIcon = QRect(x, top + (groupBarHeight - folderSize) / 2, folderSize, folderSize);
    x = g.folderIcon.right() + 1 + 8;
    const int end = placeGroupToggle(g, *info.group, top, row.right() - taskRowInset + 1, base);
    const QFont font = groupHeaderFont(base);
    // The floor keeps the width positive in a very narrow row, so wrapTaskTitle still returns a
    // line.
    const int titleWidth = std::max(20, end - x);
    g.titleLines = wrapTaskTitle(info.task.title, font, titleWidth, 2);
    const QFontMetrics metrics(font);
    g.title = QRect(x, top + std::max(0, (groupBarHeight - metrics.height()) / 2), titleWidth,
                    metrics.lineSpacing() * int(g.titleLines.size()));
    g.height = std::max(top + groupBarHeight, g.title.bottom() + 1) - row.top() + verticalPadding;
    return g;
}

} // namespace

// Reads only the left, right and top of row to place things; the height needed comes back in the
// geometry. Hit-testing does use the full row rectangle, so it wants the real one.
TaskRowGeometry layoutTaskRow(const TaskRowInfo& info, const QRect& row, Qt::LayoutDirection direction,
                              const QFont& base)
{
    if (info.isGroupHeader()) {
        TaskRowGeometry g = layoutGroupHeader(info, row, base);
        if (direction == Qt::RightToLeft)
            for (QRect* rect : {&g.colorBar, &g.folderIcon, &g.title, &g.groupChip, &g.groupButton})
                *rect = mirrored(*rect, row);
        return g;
    }
    const TaskRowFonts fonts = TaskRowFonts::from(base, info.compact);
    TaskRowGeometry g;
    g.row = row;
    const int top = row.top() + (info.compact ? compactVerticalPadding : verticalPadding);
    const int barHeight = info.compact ? 18 : 22;
    int x = row.left() + taskRowInset + (info.inGroup ? groupChildIndent : 0);
    const int right = row.right() - taskRowInset + 1;

    g.colorBar = QRect(x, top, 3, barHeight);
    if (info.canDrag()) {
        g.grip = QRect(x + 5, top + (barHeight - gripWidth) / 2, gripWidth, gripWidth);
        // Larger than the grip on purpose of easy grabbing: from 4 pixels before the color bar to
        // 2 past the grip.
        g.dragHandle = QRect(x - 4, top - 4, 3 + 2 + gripWidth + 6, barHeight + 8);
        // With the bar at 14 the check box starts at 39 on a draggable row and at 25 on others, so
        // their titles do not line up.
        x = g.grip.right() + 1 + 4;
    } else {
        x += 3 + 8;
    }
    g.checkBox = QRect(x, top + (barHeight - checkBoxSize) / 2, checkBoxSize, checkBoxSize);
    g.checkBoxTarget = g.checkBox.adjusted(-4, -4, 4, 4);
    x = g.checkBox.right() + 1 + titleGap;

    // Trailing items, from the end edge inwards.
    int end = info.group ? placeGroupToggle(g, *info.group, top - 1, right, base) : right;
    // Each call takes the outermost free strip and leaves a gap of 2, so the order of the calls is
    // the order on screen from the end edge: more button, flag, play button, checklist. An absent
    // item takes no space.
    const auto takeFromEnd = [&](int width) {
        const QRect rect(end - width, top - 1, width, barHeight + 2);
        end -= width + 2;
        return rect;
    };
    if (!info.compact && !info.readOnly)
        g.moreButton = takeFromEnd(trailingButton);
    g.priorityFlag = takeFromEnd(info.compact ? 20 : 22);
    if (info.hasPlayButton)
        g.playButton = takeFromEnd(trailingButton);
    if (!info.compact && info.checklist.total > 0) {
        const int width =
            QFontMetrics(fonts.chip).horizontalAdvance(checklistChipText(info.checklist)) + 12 + 4 + 14;
        QRect chip = takeFromEnd(width);
        g.checklistChip = QRect(chip.left(), top + 2, width, barHeight - 4);
    }

    // In a draggable row 300 wide without group, play button or checklist, the flag leaves end at
    // 236 and the title starts at 67, so it gets 163 pixels.
    const int titleWidth = std::max(20, end - 6 - x);
    const QFontMetrics titleMetrics(fonts.title);
    g.titleLines = wrapTaskTitle(info.task.title, fonts.title, titleWidth, info.compact ? 2 : 6);
    const int titleTop = top + std::max(0, (barHeight - titleMetrics.height()) / 2);
    g.title = QRect(x, titleTop, titleWidth, titleMetrics.lineSpacing() * int(g.titleLines.size()));
    int bottom = std::max(top + barHeight, g.title.bottom() + 1);

    if (!info.compact && !info.badges.empty()) {
        const QFontMetrics badgeMetrics(fonts.badge);
        const int badgeHeight = badgeMetrics.height() + 4;
        int bx = x;
        int by = g.title.bottom() + 1 + 4;
        for (const TaskBadge& badge : info.badges) {
            // Whole pixels rounded up, so that the text never counts as too wide for its own badge.
            const int textWidth = int(std::ceil(QFontMetricsF(fonts.badge).horizontalAdvance(badge.text)));
            const int width = std::min(titleWidth, textWidth + 12);
            // The first badge of a line never wraps, however wide. With x 67 and a title width of
            // 163, badges of 80 and 70 share a line up to 221; a third of 40 would reach 265, past
            // 230, and starts the next one.
            if (bx > x && bx + width > x + titleWidth) {
                bx = x;
                by += badgeHeight + badgeSpacing;
            }
            // One rectangle per badge in the order of info.badges; taskRowPartAt relies on the
            // matching index.
            g.badges.emplace_back(bx, by, width, badgeHeight);
            bx += width + badgeSpacing;
        }
        bottom = std::max(bottom, by + badgeHeight);
    }
    g.height = bottom - row.top() + (info.compact ? compactVerticalPadding : verticalPadding);

    // Flipped last, as each step above builds on the left-to-right position of the one before.
    if (direction == Qt::RightToLeft) {
        for (QRect* rect :
             {&g.colorBar, &g.dragHandle, &g.grip, &g.checkBoxTarget, &g.checkBox, &g.title, &g.checklistChip,
              &g.playButton, &g.priorityFlag, &g.moreButton, &g.groupChip, &g.groupButton})
            *rect = mirrored(*rect, row);
        for (QRect& badge : g.badges)
            badge = mirrored(badge, row);
    }
    return g;
}

// The first match wins, so the order of the tests settles overlaps. A point inside the row that
// hits no part counts as body.
TaskRowPart taskRowPartAt(const TaskRowGeometry& g, const TaskRowInfo& info, const QPoint& point)
{
    if (!g.row.contains(point))
        return TaskRowPart::none;
    if (info.isGroupHeader())
        return TaskRowPart::groupToggle;
    if (!g.groupButton.isNull() && (g.groupButton.contains(point) || g.groupChip.contains(point)))
        return TaskRowPart::groupToggle;
    // The handle reaches 2 pixels into the enlarged check box target; tested first, it wins there.
    if (!g.dragHandle.isNull() && g.dragHandle.contains(point))
        return TaskRowPart::dragHandle;
    if (g.checkBoxTarget.contains(point))
        return TaskRowPart::checkBox;
    // Other badges do not react on their own, so a point on them falls through to the tests below.
    for (std::size_t i = 0; i < g.badges.size(); ++i)
        if (info.badges[i].isCarry && g.badges[i].contains(point))
            return TaskRowPart::carryBadge;
    if (!g.moreButton.isNull() && g.moreButton.contains(point))
        return TaskRowPart::moreButton;
    if (g.priorityFlag.contains(point))
        return TaskRowPart::priorityFlag;
    if (!g.playButton.isNull() && g.playButton.contains(point))
        return TaskRowPart::playButton;
    if (!g.checklistChip.isNull() && g.checklistChip.contains(point))
        return TaskRowPart::checklistChip;
    return TaskRowPart::body;
}

} // namespace tavrik::ui
