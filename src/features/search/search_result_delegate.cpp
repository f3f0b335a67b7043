#include "features/search/search_result_delegate.h"

#include "core/theme/app_colors.h"
#include "features/search/result_icons.h"
#include "features/search/row_text.h"
#include "features/search/search_controller.h"
#include "features/search/search_results_model.h"
#include "features/lists/list_icons.h"
#include "features/search/text_snippet.h"
#include "features/tasks/day_labels.h"
#include "features/tasks/priority_flag.h"

#include <QPainter>
#include <QPainterPath>

namespace tavrik::ui {

namespace {

constexpr int inset = 14;
constexpr int checkSize = 20;
constexpr int titleStart = inset + checkSize + 12;
constexpr int iconSize = 20;
constexpr int iconTextStart = inset + iconSize + 12;
constexpr int flagSize = 16;
constexpr int dateWidth = 64;

const SearchResultsModel* modelOf(const QModelIndex& index)
{
    return qobject_cast<const SearchResultsModel*>(index.model());
}

QFont smallFont(const QFont& base)
{
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * 0.85);
    return font;
}

void paintCheckBox(QPainter& painter, const QRect& box, const QColor& color, bool done)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle = QRectF(box).adjusted(1.5, 1.5, -1.5, -1.5);
    if (done) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(circle);
        QPainterPath tick;
        tick.moveTo(circle.left() + circle.width() * 0.28, circle.center().y());
        tick.lineTo(circle.left() + circle.width() * 0.44, circle.top() + circle.height() * 0.68);
        tick.lineTo(circle.left() + circle.width() * 0.74, circle.top() + circle.height() * 0.34);
        painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(tick);
    } else {
        painter.setPen(QPen(color, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(circle);
    }
    painter.restore();
}

} // namespace

SearchResultDelegate::SearchResultDelegate(const SearchController& controller, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_controller(controller)
{
}

QRect SearchResultDelegate::checkBoxRect(const QRect& row, Qt::LayoutDirection direction)
{
    return startRect(row, inset, 10, checkSize, checkSize, direction);
}

QSize SearchResultDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int width = option.rect.width();
    switch (SearchResultsModel::RowKind(index.data(SearchResultsModel::RowKindRole).toInt())) {
    case SearchResultsModel::RowKind::header:
        return {width, headerHeight};
    case SearchResultsModel::RowKind::task:
        return {width, taskHeight};
    case SearchResultsModel::RowKind::note:
        return {width, noteHeight};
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
    if (option.state & (QStyle::State_Selected | QStyle::State_MouseOver)) {
        QColor tint = AppColors::current().fill;
        painter.fillRect(option.rect, tint);
    }
    if ((option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_Selected)) {
        painter.save();
        painter.setPen(QPen(AppColors::current().accent, 1));
        painter.drawRect(option.rect.adjusted(0, 0, -1, -1));
        painter.restore();
    }
}

void SearchResultDelegate::paintHeader(QPainter& painter, const QStyleOptionViewItem& option,
                                       const QString& text) const
{
    const QRect box = option.rect.adjusted(inset, 14, -inset, 0);
    painter.save();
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
    const QRect& row = option.rect;
    const Qt::LayoutDirection direction = option.direction;
    paintHover(painter, option);
    paintCheckBox(painter, checkBoxRect(row, direction), AppColors::fromHex(task->color), task->done);

    const int flagSpace = task->priority > 0 ? flagSize + 10 : 0;
    const int textWidth = row.width() - titleStart - inset - flagSpace;
    QFont titleFont = option.font;
    titleFont.setStrikeOut(task->done);
    const QColor titleColor = task->done ? AppColors::neutral500() : AppColors::current().text;
    drawBidiText(painter, startRect(row, titleStart, 9, textWidth, 22, direction), task->title, titleFont,
                 titleColor);
    drawBidiText(painter, startRect(row, titleStart, 32, textWidth, 18, direction),
                 m_controller.taskDetail(*task), smallFont(option.font), AppColors::neutral500());
    if (task->priority > 0) {
        const QRect flag = startRect(row, row.width() - inset - flagSize, 12, flagSize, flagSize, direction);
        PriorityFlag::paint(painter, flag, int(task->priority));
    }
    painter.save();
    painter.setPen(AppColors::current().divider);
    painter.drawLine(row.left() + inset, row.bottom(), row.right() - inset, row.bottom());
    painter.restore();
}

void SearchResultDelegate::paintNote(QPainter& painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const
{
    const db::Note* note = modelOf(index)->noteAt(index.row());
    const QRect& row = option.rect;
    const Qt::LayoutDirection direction = option.direction;
    paintHover(painter, option);
    const char* shape = note->kind == u"meeting" ? resultIcons::videoCamera
                        : note->isVoice          ? resultIcons::microphone
                                                 : resultIcons::note;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    painter.drawPixmap(startRect(row, inset, 10, iconSize, iconSize, direction),
                       resultIcons::cachedShape(shape, AppColors::fromHex(note->color), iconSize, ratio));

    const int textWidth = row.width() - iconTextStart - inset - dateWidth;
    QFont titleFont = option.font;
    titleFont.setWeight(QFont::DemiBold);
    drawBidiText(painter, startRect(row, iconTextStart, 8, textWidth, 20, direction), note->title, titleFont,
                 AppColors::current().text);
    if (!note->body.isEmpty())
        drawBidiText(painter, startRect(row, iconTextStart, 28, textWidth, 34, direction),
                     bodySnippet(note->body), smallFont(option.font), AppColors::neutral500(), 2);
    const QRect date = startRect(row, row.width() - inset - dateWidth, 10, dateWidth, 18, direction);
    painter.save();
    painter.setFont(smallFont(option.font));
    painter.setPen(AppColors::neutral500());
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
    painter.drawPixmap(
        startRect(row, inset, 10, iconSize, iconSize, direction),
        resultIcons::cachedShape(listIcons::folder, AppColors::fromHex(project->color), iconSize, ratio));
    const int textWidth = row.width() - iconTextStart - inset;
    QFont titleFont = option.font;
    titleFont.setWeight(QFont::DemiBold);
    drawBidiText(painter, startRect(row, iconTextStart, 8, textWidth, 20, direction), project->name,
                 titleFont, AppColors::current().text);
    painter.save();
    painter.setFont(smallFont(option.font));
    painter.setPen(AppColors::neutral500());
    painter.drawText(startRect(row, iconTextStart, 28, textWidth, 18, direction),
                     Qt::AlignLeading | Qt::AlignTop | Qt::TextSingleLine,
                     AppColors::projectStatusLabelL10n(m_controller.l10n(), project->status));
    painter.restore();
}

} // namespace tavrik::ui
