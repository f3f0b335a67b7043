/*
 * Measures and paints the rows of a task list. A row's height comes either from a guess out of the
 * title's length or from a full layout through geometry(), and paint() draws with that same
 * geometry(), so what is measured matches what is shown. The guess and the rows still to come
 * share one cached measurement, m_oneLine, which is taken again when the row width or the font
 * changes. The row width has to be set before heights are asked for. Swipes, drags and drop lines
 * are read from the motion state at paint time.
 */
#include "features/tasks/task_tile.h"

#include "core/direction/text_direction.h"
#include "core/theme/app_colors.h"
#include "features/shared/icons.h"
#include "features/shared/priority_flag.h"
#include "features/tasks/task_list_model.h"
#include "features/tasks/task_row_icons.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace tavrik::ui {

namespace {

// The reds belong to the delete swipe: the light one fills the uncovered background, the dark one
// draws the trash mark. The blue stands in for a group whose project colour is not valid.
const QColor red100(0xFF, 0xCD, 0xD2);
const QColor red700(0xD3, 0x2F, 0x2F);
const QColor defaultProjectColor(0x35, 0x63, 0xE9);

const char* folderShape = R"(<path d="M3.5 6.5h6l2 2h9v10h-17z"/>)";
const char* expandMoreShape = R"(<path d="M7 10l5 5 5-5"/>)";
const char* expandLessShape = R"(<path d="M7 14l5-5 5 5"/>)";

// Words of a title, for the width of an average character.
const QString sampleText = QStringLiteral("Call the bank about the new card, then buy 2 tickets for Friday");

// The room above a row that begins the part after the open work; its divider runs through the middle.
constexpr int partBreakHeight = 13;

// A row without a place counts as outside any group, so paint() can ask about the row below
// without testing it first. isPartBreak() answers the same way.
bool isGroupChild(const QModelIndex& index)
{
    const TaskRowPlace* place = TaskListModel::placeOf(index);
    return place && place->inGroup;
}

bool isPartBreak(const QModelIndex& index)
{
    const TaskRowPlace* place = TaskListModel::placeOf(index);
    return place && place->partBreak;
}

} // namespace

// The motion is kept by reference, so the owner's changes show at the next repaint without being
// passed on. It must outlive the tile.
TaskTile::TaskTile(const TaskRowMotion& motion, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_motion(motion)
{
}

// Only stores the values. The view has to measure its rows again, as TaskRowsView::relayout()
// does, before a new height takes effect. isFooter also decides whether the last task gets a
// divider under it.
void TaskTile::setLastItemHeight(int height, bool isFooter)
{
    m_lastItemHeight = height;
    m_hasFooter = isFooter;
}

TaskRowGeometry TaskTile::geometry(const QStyleOptionViewItem& option, const TaskRowInfo& info) const
{
    if (!info.partBreak)
        return layoutTaskRow(info, option.rect, option.direction, option.font);
    // The layout starts below the break, so its parts already lie in the right place; only the
    // height must be given the break back. With the row's top at 100 the layout starts at 113, and
    // a laid out height of 50 is reported as 63.
    TaskRowGeometry g =
        layoutTaskRow(info, option.rect.adjusted(0, partBreakHeight, 0, 0), option.direction, option.font);
    g.height += partBreakHeight;
    return g;
}

TaskRowGeometry TaskTile::toComeGeometry(const QStyleOptionViewItem& option) const
{
    // A title of one character gives exactly one line, and the other fields keep their defaults,
    // so the usual layout yields the plain row.
    TaskRowInfo oneLine;
    oneLine.task.title = QStringLiteral("-");
    return geometry(option, oneLine);
}

void TaskTile::paintRowToCome(QPainter& painter, const QStyleOptionViewItem& option) const
{
    const AppPalette& colors = AppColors::current();
    // The last pixel of the item is the divider, as in paint(); the layout gets the rest.
    const QRect row = option.rect.adjusted(0, 0, 0, -1);
    painter.fillRect(QRect(row.left(), row.bottom() + 1, row.width(), 1), colors.divider);
    QStyleOptionViewItem laid = option;
    laid.rect = row;
    const TaskRowGeometry g = toComeGeometry(laid);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.divider);
    painter.drawRoundedRect(g.checkBox, 4, 4);
    // Two fifths of the title's width, but at least 60 and never wider than the title: 300 gives
    // 120, 100 gives 60, and 40 gives 40.
    const int barWidth = std::min(g.title.width(), std::max(60, g.title.width() * 2 / 5));
    const int barHeight = std::min(g.title.height(), 10);
    // QRect::right() is the last pixel inside, hence the + 1: a title from 10 to 109 with a bar of
    // 60 starts it at 50, and the bar ends at 109 too.
    const int barLeft = option.direction == Qt::LeftToRight ? g.title.left() : g.title.right() - barWidth + 1;
    painter.drawRoundedRect(QRect(barLeft, g.title.center().y() - barHeight / 2, barWidth, barHeight), 5, 5);
    painter.restore();
}

int TaskTile::oneLineHeight(const QStyleOptionViewItem& option) const
{
    // The width starts at -1, so the first call measures. Later calls at the same width and font
    // reuse the result, which keeps estimates for thousands of rows cheap.
    if (m_oneLine.width != m_rowWidth || m_oneLine.font != option.font) {
        QStyleOptionViewItem sized = option;
        sized.rect = QRect(0, 0, m_rowWidth, 0);
        const TaskRowGeometry g = toComeGeometry(sized);
        const TaskRowFonts fonts = TaskRowFonts::from(option.font, false);
        const QFontMetrics title(fonts.title);
        // The values stand in the order of the fields of OneLine and must be kept in step with it.
        // The height includes the divider's pixel, as in sizeHint(). The two text widths are at
        // least 1, even where the row leaves no room for a title.
        m_oneLine = {option.font,
                     m_rowWidth,
                     g.height + 1,
                     std::max(1, g.title.width()),
                     title.lineSpacing(),
                     g.title.top() - g.row.top(),
                     g.colorBar.bottom() + 1 - g.row.top(),
                     std::max(1, title.horizontalAdvance(sampleText)),
                     QFontMetrics(fonts.badge).height() + 4 + 4};
    }
    return m_oneLine.height;
}

int TaskTile::estimatedHeight(const QFont& font, Qt::LayoutDirection direction, const TaskRowPlace* place,
                              bool lastItem) const
{
    // Called for its side effect: it refills m_oneLine, which everything below reads. Only the
    // font and direction need setting, since the width comes from m_rowWidth.
    if (m_oneLine.width != m_rowWidth || m_oneLine.font != font) {
        QStyleOptionViewItem option;
        option.font = font;
        option.direction = direction;
        oneLineHeight(option);
    }
    const int oneLine = m_oneLine.height;
    // Without a place the row is either the last item, whose height is known, or one still to
    // come, which is painted as one line.
    if (!place)
        return lastItem ? m_lastItemHeight : oneLine;
    if (!place->task)
        return oneLine;
    const db::Task& task = *place->task;
    // The title's width, less the end of a line that a break leaves empty.
    const int titleWidth = m_oneLine.titleWidth * 19 / 20;
    // Counted in 64 bits so that a very long title cannot overflow. With a title width of 300, of
    // which 285 count, and a sample of 63 characters 441 wide, 100 characters take 700 pixels: 700
    // / 285 + 1 makes 3 lines. The guess stays between 1 and 6.
    const qint64 titleAdvance = qint64(task.title.size()) * m_oneLine.sampleAdvance / sampleText.size();
    const int lines = int(std::clamp<qint64>(titleAdvance / std::max(1, titleWidth) + 1, 1, 6));
    // An unset or empty field and an empty JSON list bring no badge. Only whether there is a badge
    // counts, not how many: the estimate adds a single badge line.
    const bool badges = task.carriedSince || task.type != u"text" || task.isRecurring || task.originTaskId ||
                        task.projectId || (task.source && !task.source->isEmpty()) ||
                        (!task.tagIds.isEmpty() && task.tagIds != u"[]") ||
                        (task.assignees && !task.assignees->isEmpty() && *task.assignees != u"[]");
    // A title of one line stands beside the colour bar, within its height; more lines reach below it.
    const auto textBottom = [&](int titleLines) {
        return std::max(m_oneLine.barBottom, m_oneLine.titleTop + titleLines * m_oneLine.lineSpacing);
    };
    // The height of one line already holds the first line and the colour bar, so only the growth
    // is added. With the bar ending at 40, the title starting at 10 and lines of 20, one line ends
    // at 40 and two at 50: the second adds 10, not 20.
    return oneLine + textBottom(lines) - textBottom(1) + (badges ? m_oneLine.badgeLine : 0) +
           (place->partBreak ? partBreakHeight : 0);
}

// Rows still to come are sorted out first. A row without a place, or of another model, then counts
// as the last item, and the others are laid out in full.
QSize TaskTile::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (TaskListModel::isToCome(index))
        return {m_rowWidth, oneLineHeight(option)};
    const int width = m_rowWidth;
    const auto* model = qobject_cast<const TaskListModel*>(index.model());
    if (!model || !model->placeAt(index.row()))
        return {width, m_lastItemHeight};
    // A long list lays every row out: the rows are described for their height without being kept.
    return {width, model->rowHeight(index.row(), width, [&] {
                // The layout needs only the width, so the rectangle starts at the origin with no
                // height. The pixel added below is the one paint() takes off again before its own
                // layout.
                QStyleOptionViewItem sized = option;
                sized.rect = QRect(0, 0, width, 0);
                // One pixel for the divider under the row.
                return geometry(sized, *model->describedAt(index.row())).height + 1;
            })};
}

void TaskTile::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (TaskListModel::isToCome(index)) {
        paintRowToCome(*painter, option);
        return;
    }
    const TaskRowInfo* info = TaskListModel::infoOf(index);
    const AppPalette& colors = AppColors::current();
    // The last item has no info. It still shows the drop line on its top edge, which is how a drop
    // below the last task is marked.
    if (!info) {
        if (m_motion.dropRow == index.row())
            painter->fillRect(QRect(option.rect.topLeft(), QSize(option.rect.width(), 2)), colors.accent700);
        return;
    }
    painter->save();
    QRect row = option.rect.adjusted(0, 0, 0, -1);
    // The last item takes the final row: of 10 rows it is row 9, and the last task is row 8. That
    // task gets a divider only when a footer follows.
    const bool lastTask = index.row() == index.model()->rowCount() - 2;
    // Above the part after the open work only its own divider stands.
    if ((!lastTask || m_hasFooter) && !isPartBreak(index.siblingAtRow(index.row() + 1))) {
        // The references of a group stand under a divider indented like themselves.
        const int indent = isGroupChild(index.siblingAtRow(index.row() + 1)) ? groupChildIndent : 0;
        QRect divider(row.left(), row.bottom() + 1, row.width(), 1);
        // The indent is taken off the edge where reading starts: the left one from left to right,
        // the right one otherwise.
        divider.adjust(option.direction == Qt::LeftToRight ? indent : 0, 0,
                       option.direction == Qt::RightToLeft ? -indent : 0, 0);
        // Painted before the swipe moves the painter, so the divider stays still while the row
        // slides.
        painter->fillRect(divider, colors.divider);
    }

    // The order matters. The coloured background and the clip are set in the row's resting place;
    // only then is the painter moved. The fill after that covers the colour under the moved row,
    // leaving it visible just in the gap.
    if (m_motion.swipingId == info->task.id && m_motion.swipeOffset != 0) {
        paintSwipeBackground(*painter, row, option.direction);
        painter->setClipRect(row);
        painter->translate(m_motion.swipeOffset, 0);
        painter->fillRect(row, colors.background);
    }
    // The opacity holds for all that follows up to restore(), the selection fill included.
    if (m_motion.draggingId == info->task.id)
        painter->setOpacity(0.4);
    // No value means that rows are not being selected. Such a row, like one that is not selected,
    // can still show the keyboard highlight, which needs both focus and selection in the view's
    // state.
    if (info->selected.value_or(false))
        painter->fillRect(
            row, QColor(colors.accent100.red(), colors.accent100.green(), colors.accent100.blue(), 110));
    else if (option.state & QStyle::State_HasFocus && option.state & QStyle::State_Selected)
        painter->fillRect(row, QColor(colors.fill.red(), colors.fill.green(), colors.fill.blue(), 160));

    // Half of 13 rounds down to 6, which leaves 6 pixels above the line and 6 below it.
    if (info->partBreak)
        painter->fillRect(QRect(row.left(), row.top() + partBreakHeight / 2, row.width(), 1), colors.divider);
    QStyleOptionViewItem laid = option;
    laid.rect = row;
    paintRow(*painter, geometry(laid, *info), *info, option);
    painter->restore();

    // Drawn after restore(), so the line is neither shifted, clipped nor faded along with the row.
    if (m_motion.dropRow == index.row())
        painter->fillRect(QRect(option.rect.topLeft(), QSize(option.rect.width(), 2)), colors.accent700);
}

void TaskTile::paintSwipeBackground(QPainter& painter, const QRect& row, Qt::LayoutDirection direction) const
{
    const AppPalette& colors = AppColors::current();
    // True when the row moves in the reading direction, which is the delete swipe: 50 from left to
    // right, or -50 from right to left.
    const bool towardsEnd = (m_motion.swipeOffset > 0) == (direction == Qt::LeftToRight);
    painter.fillRect(row, towardsEnd ? red100 : colors.accent100);
    // The delete mark sits at the start edge, the edit mark at the end edge.
    const bool onLeft = towardsEnd == (direction == Qt::LeftToRight);
    // The mark is 22 wide and stands 20 from the edge. Both tests together put it on the side the
    // row has left: the left for a positive offset in either reading direction.
    const QRectF mark(onLeft ? row.left() + 20 : row.right() - 20 - 22, row.center().y() - 11, 22, 22);
    if (towardsEnd)
        drawTrash(painter, mark, red700);
    else
        drawPencil(painter, mark, colors.accent700);
}

// The geometry must come from the same info, since badges are matched by position. The painter's
// pen, brush, font and render hint are left changed, so the caller saves and restores it.
void TaskTile::paintRow(QPainter& painter, const TaskRowGeometry& g, const TaskRowInfo& info,
                        const QStyleOptionViewItem& option) const
{
    if (info.isGroupHeader()) {
        paintGroupHeader(painter, g, info, option);
        return;
    }
    const AppPalette& colors = AppColors::current();
    painter.setRenderHint(QPainter::Antialiasing);
    const TaskRowFonts fonts = TaskRowFonts::from(option.font, info.compact);

    painter.fillRect(g.colorBar, AppColors::fromHex(info.task.color));
    if (!g.grip.isNull())
        drawGrip(painter, g.grip, colors.neutral400);

    // A value, even false, means rows are being selected: the selection mark then takes the place
    // of the check box.
    if (info.selected)
        drawSelectionMark(painter, g.checkBox, *info.selected, colors.accent700, colors.neutral400);
    else
        drawCheckBox(painter, g.checkBox, info.task.done, colors.accent, colors.neutral400,
                     !info.tickRefused);

    painter.setFont(fonts.title);
    painter.setPen(info.task.done ? colors.neutral400 : colors.text);
    QFont titleFont = fonts.title;
    titleFont.setStrikeOut(info.task.done);
    painter.setFont(titleFont);
    const int lineHeight = QFontMetrics(titleFont).lineSpacing();
    // The direction is taken from the whole title and used for each line, so a line that opens
    // with a word of the other direction does not flip.
    const QTextOption title = ownDirectionTextOption(info.task.title);
    for (int i = 0; i < g.titleLines.size(); ++i) {
        const QRectF line(g.title.left(), g.title.top() + i * lineHeight, g.title.width(), lineHeight);
        painter.drawText(line, g.titleLines[i], title);
    }

    painter.setFont(fonts.badge);
    // The layout decides how many badges are drawn. A text too wide for its badge is shortened to
    // leave 10 pixels free, 5 on each side.
    for (std::size_t i = 0; i < g.badges.size(); ++i) {
        const TaskBadge& badge = info.badges[i];
        painter.setPen(Qt::NoPen);
        painter.setBrush(badge.background);
        painter.drawRoundedRect(g.badges[i], 6, 6);
        painter.setPen(badge.foreground);
        const QString text =
            QFontMetrics(fonts.badge).elidedText(badge.text, Qt::ElideRight, g.badges[i].width() - 10);
        painter.drawText(g.badges[i], Qt::AlignCenter | Qt::TextSingleLine, text);
    }

    if (!g.checklistChip.isNull()) {
        const bool complete = info.checklist.done == info.checklist.total;
        const QColor ink = complete ? colors.accent700 : colors.neutral500;
        painter.setPen(Qt::NoPen);
        painter.setBrush(complete ? colors.accent100 : colors.fill);
        const QRect chip = g.checklistChip;
        painter.drawRoundedRect(chip, chip.height() / 2.0, chip.height() / 2.0);
        const bool rtl = option.direction == Qt::RightToLeft;
        const QRectF icon(rtl ? chip.right() - 6 - 12 : chip.left() + 6, chip.center().y() - 6, 12, 12);
        drawChecklistMark(painter, icon, ink);
        painter.setPen(ink);
        painter.setFont(fonts.chip);
        // The icon's side gives up 22 pixels, 6 of margin, 12 of icon and 4 of gap, and the other
        // side 6: a chip of 100 leaves 72 for the text.
        const QRect text = rtl ? chip.adjusted(6, 0, -6 - 12 - 4, 0) : chip.adjusted(6 + 12 + 4, 0, -6, 0);
        painter.drawText(text, Qt::AlignCenter, checklistChipText(info.checklist));
    }
    if (!g.playButton.isNull()) {
        const QRectF box(g.playButton.center() - QPointF(9, 9), QSizeF(18, 18));
        // A play button in the geometry requires a mediaId, which is read here without a check.
        // The look is asked for at each paint, so a change of playback needs a repaint to show.
        const PlayButtonLook look = m_playButton(*info.task.mediaId);
        drawPlayButton(painter, box, look.playing, look.color());
    }
    const int flagSize = info.compact ? 16 : 18;
    PriorityFlag::paint(
        painter,
        QRectF(g.priorityFlag.center() - QPointF(flagSize / 2.0, flagSize / 2.0), QSizeF(flagSize, flagSize)),
        int(info.task.priority));
    if (!g.moreButton.isNull())
        drawMoreDots(painter, QRectF(g.moreButton.center() - QPointF(9, 9), QSizeF(18, 18)),
                     colors.neutral400);
    // Group headers have returned above and draw their own toggle; this one is for a task row that
    // carries a group.
    if (info.group)
        paintGroupToggle(painter, g, *info.group, option);
}

// Reads info.group without a check, so it may be called only for a row that isGroupHeader()
// accepts.
void TaskTile::paintGroupHeader(QPainter& painter, const TaskRowGeometry& g, const TaskRowInfo& info,
                                const QStyleOptionViewItem& option) const
{
    const AppPalette& colors = AppColors::current();
    const TodayGroupHead& group = *info.group;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(g.colorBar, group.projectColor.isValid() ? group.projectColor : defaultProjectColor);
    // The icon is rendered at the device's pixel ratio to stay sharp on dense screens.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    painter.drawPixmap(g.folderIcon,
                       shapePixmap(folderShape, colors.neutral500, g.folderIcon.width(), ratio));
    painter.setPen(colors.text);
    const QFont font = groupHeaderFont(option.font);
    painter.setFont(font);
    const int lineHeight = QFontMetrics(font).lineSpacing();
    const QTextOption title = ownDirectionTextOption(info.task.title);
    for (int i = 0; i < g.titleLines.size(); ++i)
        painter.drawText(QRectF(g.title.left(), g.title.top() + i * lineHeight, g.title.width(), lineHeight),
                         g.titleLines[i], title);
    paintGroupToggle(painter, g, group, option);
}

void TaskTile::paintGroupToggle(QPainter& painter, const TaskRowGeometry& g, const TodayGroupHead& group,
                                const QStyleOptionViewItem& option) const
{
    const AppPalette& colors = AppColors::current();
    // A group without tasks, 0 of 0, does not count as complete.
    const bool complete = group.total >= 1 && group.done == group.total;
    painter.setPen(Qt::NoPen);
    painter.setBrush(complete ? colors.accent100 : colors.fill);
    painter.drawRoundedRect(g.groupChip, g.groupChip.height() / 2.0, g.groupChip.height() / 2.0);
    painter.setPen(complete ? colors.accent700 : colors.neutral500);
    painter.setFont(groupChipFont(option.font));
    painter.drawText(g.groupChip, Qt::AlignCenter | Qt::TextSingleLine, groupChipText(group));
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The arrow shows what a click will do: a collapsed group shows the one for expanding.
    painter.drawPixmap(g.groupButton, shapePixmap(group.collapsed ? expandMoreShape : expandLessShape,
                                                  colors.neutral500, g.groupButton.width(), ratio));
}

} // namespace tavrik::ui
