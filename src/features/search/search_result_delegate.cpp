/*
 * Measures and paints the rows of the search results: headers, tasks, notes and projects. Both
 * sizeHint and paint choose by the model's row kind. A task row is laid out by taskGeometry in
 * either case, so the height reserved fits what is painted; the tile draws the row itself and a
 * detail line is added below it. Notes and projects are drawn here at fixed heights, with an icon,
 * a title and a smaller second line.
 */
#include "features/search/search_result_delegate.h"

#include "core/direction/text_direction.h"
#include "core/theme/app_colors.h"
#include "features/shared/list_icons.h"
#include "features/shared/result_icons.h"
#include "features/search/search_controller.h"
#include "features/search/search_results_model.h"
#include "features/shared/text_snippet.h"
#include "features/shared/row_text.h"
#include "features/shared/day_labels.h"

#include <QPainter>
#include <QTextOption>

namespace tavrik::ui {

namespace {

constexpr int resultInset = 14;
constexpr int resultIconSize = 20;
// Where titles and second lines start: 14 + 20 + 12 = 46 pixels from the row's start edge.
constexpr int iconTextStart = resultInset + resultIconSize + 12;
constexpr int dateWidth = 64;

// Null when the index is invalid or belongs to another kind of model, such as a proxy placed in
// front of this one.
const SearchResultsModel* modelOf(const QModelIndex& index)
{
    return qobject_cast<const SearchResultsModel*>(index.model());
}

QFont resultSmallFont(const QFont& base)
{
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * 0.85);
    return font;
}

} // namespace

SearchResultDelegate::SearchResultDelegate(const SearchController& controller, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_controller(controller)
{
    // The callback holds a reference to the controller, so the controller must outlive this
    // delegate.
    m_tile.setPlayButton([&controller](const QString& mediaId) { return controller.playButton(mediaId); });
}

// Both measuring and painting must go through here. Taking the tile's geometry directly in one of
// them would bring the drag parts back there.
TaskRowGeometry SearchResultDelegate::taskGeometry(const QStyleOptionViewItem& option,
                                                   const TaskRowInfo& info) const
{
    TaskRowGeometry g = m_tile.geometry(option, info);
    // Found tasks cannot be dragged into another order.
    g.grip = {};
    g.dragHandle = {};
    return g;
}

QSize SearchResultDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int width = option.rect.width();
    switch (SearchResultsModel::RowKind(index.data(SearchResultsModel::RowKindRole).toInt())) {
    case SearchResultsModel::RowKind::header:
        return {width, headerHeight};
    case SearchResultsModel::RowKind::task: {
        const db::Task* task = modelOf(index)->taskAt(index.row());
        const TaskRowInfo& info = m_controller.taskRow(*task);
        // Heights are kept by task id and reused only while the width and the row info are both
        // unchanged, so a resize or an edited task is measured again and overwrites its entry.
        const auto known = m_heights.constFind(task->id);
        if (known != m_heights.cend() && known->width == width && known->info == info)
            return {width, known->height};
        QStyleOptionViewItem sized = option;
        // The height is what is being asked for, so the rectangle given to the layout carries only
        // the width.
        sized.rect = QRect(0, 0, width, 0);
        const int height = taskGeometry(sized, info).height + taskDetailHeight;
        m_heights.insert(task->id, {info, width, height});
        return {width, height};
    }
    case SearchResultsModel::RowKind::note:
        return {width, noteHeight};
    // Projects leave the switch for the return below, which also gives a value outside the enum a
    // size.
    case SearchResultsModel::RowKind::project:
        break;
    }
    return {width, projectHeight};
}

void SearchResultDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const
{
    const SearchResultsModel* model = modelOf(index);
    const SearchResultsModel::Row* row = model ? model->rowAt(index.row()) : nullptr;
    if (!row)
        return;
    switch (row->kind) {
    case SearchResultsModel::RowKind::header:
        paintHeader(*painter, option, model->headerAt(index.row()));
        break;
    case SearchResultsModel::RowKind::task:
        paintTask(*painter, option, index);
        break;
    case SearchResultsModel::RowKind::note:
        paintNote(*painter, option, index);
        break;
    case SearchResultsModel::RowKind::project:
        paintProject(*painter, option, index);
        break;
    }
}

void SearchResultDelegate::paintHover(QPainter& painter, const QStyleOptionViewItem& option) const
{
    // Painted before the row's content, since the fill covers the whole row and would hide
    // anything drawn earlier.
    if (option.state & (QStyle::State_Selected | QStyle::State_MouseOver)) {
        QColor tint = AppColors::current().fill;
        painter.fillRect(option.rect, tint);
    }
    // The frame needs all three states, so a row selected with the mouse gets the tint without the
    // frame.
    if ((option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_Selected) &&
        (option.state & QStyle::State_KeyboardFocusChange)) {
        painter.save();
        painter.setPen(QPen(AppColors::current().accent, 1));
        // A one-pixel outline reaches one pixel past the rectangle's width and height, so a 100 by
        // 40 row is drawn as 99 by 39 to stay inside its own area.
        painter.drawRect(option.rect.adjusted(0, 0, -1, -1));
        painter.restore();
    }
}

void SearchResultDelegate::paintHeader(QPainter& painter, const QStyleOptionViewItem& option,
                                       const QString& text) const
{
    const QRect box = option.rect.adjusted(resultInset, 14, -resultInset, 0);
    painter.save();
    // The font is set before fontMetrics is read below, so the text is shortened by the widths it
    // is really drawn with.
    painter.setFont(headingFont(option.font));
    painter.setPen(AppColors::neutral500());
    painter.drawText(box, Qt::AlignLeading | Qt::AlignTop | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(text, Qt::ElideRight, box.width()));
    painter.restore();
}

void SearchResultDelegate::paintTask(QPainter& painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const
{
    const db::Task* task = modelOf(index)->taskAt(index.row());
    const TaskRowInfo& info = m_controller.taskRow(*task);
    const QRect& row = option.rect;
    paintHover(painter, option);
    const TaskRowGeometry g = taskGeometry(option, info);
    // The painter's state is restored after the tile, so no pen, font or clip it may set reaches
    // the detail line.
    painter.save();
    m_tile.paintRow(painter, g, info, option);
    painter.restore();

    // The detail line stands under the title, from the title's start edge to the row's end.
    const bool rtl = option.direction == Qt::RightToLeft;
    // The line is pulled up 4 pixels into the tile's area. As sizeHint reserves g.height +
    // taskDetailHeight, it ends 4 pixels above the row's last pixel line, where the divider goes.
    const int top = row.top() + g.height - 4;
    const int bottom = top + taskDetailHeight - 1;
    // QRect's corner points are inclusive. Right to left, the text area runs from the row's left
    // inset to the title's right edge, the mirror image of the other case.
    const QRect toEnd = rtl ? QRect(QPoint(row.left() + resultInset, top), QPoint(g.title.right(), bottom))
                            : QRect(QPoint(g.title.left(), top), QPoint(row.right() - resultInset, bottom));
    painter.save();
    painter.setFont(resultSmallFont(option.font));
    painter.setPen(AppColors::neutral500());
    // A list's name keeps its own direction but stays beside the check box.
    const QString text = m_controller.taskDetail(*task);
    // Without AlignAbsolute, Qt would swap left and right for a right-to-left text, and an Arabic
    // list name in a left-to-right interface would jump to the far side. The side therefore
    // follows the row's direction, and the reading order follows the text.
    QTextOption placing(Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
    placing.setTextDirection(directionOf(text));
    placing.setWrapMode(QTextOption::NoWrap);
    painter.drawText(toEnd, painter.fontMetrics().elidedText(text, Qt::ElideRight, toEnd.width()), placing);
    painter.setPen(AppColors::current().divider);
    painter.drawLine(row.left() + resultInset, row.bottom(), row.right() - resultInset, row.bottom());
    painter.restore();
}

void SearchResultDelegate::paintNote(QPainter& painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const
{
    const db::Note* note = modelOf(index)->noteAt(index.row());
    const QRect& row = option.rect;
    const Qt::LayoutDirection direction = option.direction;
    paintHover(painter, option);
    // The meeting kind is tested first, so a meeting that is also a voice note shows the camera.
    const char* shape = note->kind == u"meeting" ? resultIcons::videoCamera
                        : note->isVoice          ? resultIcons::microphone
                                                 : resultIcons::note;
    // Falls back to 1.0 when the painter has no device to ask.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    painter.drawPixmap(
        startRect(row, resultInset, 10, resultIconSize, resultIconSize, direction),
        resultIcons::cachedShape(shape, AppColors::fromHex(note->color), resultIconSize, ratio));

    // The text ends exactly where the date column begins. In a row 400 wide it gets 400 - 46 - 14
    // - 64 = 276 pixels and so ends at 46 + 276 = 322, and the date starts at 400 - 14 - 64 = 322.
    // A change to one of these sums needs the same change in the other.
    const int textWidth = row.width() - iconTextStart - resultInset - dateWidth;
    QFont titleFont = option.font;
    titleFont.setWeight(QFont::DemiBold);
    drawBidiText(painter, startRect(row, iconTextStart, 8, textWidth, 20, direction), note->title, titleFont,
                 AppColors::current().text);
    // An empty body leaves its space blank; the row keeps noteHeight either way.
    if (!note->body.isEmpty())
        drawBidiText(painter, startRect(row, iconTextStart, 28, textWidth, 34, direction),
                     bodySnippet(note->body), resultSmallFont(option.font), AppColors::neutral500(), 2);
    const QRect date = startRect(row, row.width() - resultInset - dateWidth, 10, dateWidth, 18, direction);
    painter.save();
    painter.setFont(resultSmallFont(option.font));
    painter.setPen(AppColors::neutral500());
    // Trailing alignment sets the date against the row's end edge, away from the title.
    painter.drawText(date, Qt::AlignTrailing | Qt::AlignVCenter,
                     monthDayLabel(note->updatedAt.date(), m_controller.language()));
    painter.restore();
}

void SearchResultDelegate::paintProject(QPainter& painter, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    const db::Project* project = modelOf(index)->projectAt(index.row());
    const QRect& row = option.rect;
    const Qt::LayoutDirection direction = option.direction;
    paintHover(painter, option);
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    painter.drawPixmap(startRect(row, resultInset, 10, resultIconSize, resultIconSize, direction),
                       resultIcons::cachedShape(listIcons::folder, AppColors::fromHex(project->color),
                                                resultIconSize, ratio));
    // There is no date column here, so the text may run to the inset: 400 - 46 - 14 = 340 pixels
    // in a row 400 wide.
    const int textWidth = row.width() - iconTextStart - resultInset;
    QFont titleFont = option.font;
    titleFont.setWeight(QFont::DemiBold);
    drawBidiText(painter, startRect(row, iconTextStart, 8, textWidth, 20, direction), project->name,
                 titleFont, AppColors::current().text);
    painter.save();
    painter.setFont(resultSmallFont(option.font));
    painter.setPen(AppColors::neutral500());
    // The stored status is turned into a label in the interface language; the raw value is what
    // the done filter compares.
    painter.drawText(startRect(row, iconTextStart, 28, textWidth, 18, direction),
                     Qt::AlignLeading | Qt::AlignTop | Qt::TextSingleLine,
                     AppColors::projectStatusLabelL10n(m_controller.l10n(), project->status));
    painter.restore();
}

} // namespace tavrik::ui
