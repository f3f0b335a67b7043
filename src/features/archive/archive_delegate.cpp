/*
 * Paints the archive rows and reports their heights, taking each row from ArchiveModel and its
 * texts and language from the controller. A list or note is a whole card within one row, while a
 * day card is spread over a day row and its entry rows, each painting its own slice. The slices
 * join because they leave no vertical gap between them. Heights in sizeHint and offsets in paint
 * rest on the same constants and conditions, so change them together.
 */
#include "features/archive/archive_delegate.h"

#include "core/theme/app_colors.h"
#include "features/archive/archive_controller.h"
#include "features/archive/archive_model.h"
#include "features/shared/result_icons.h"
#include "features/shared/text_snippet.h"
#include "features/shared/row_text.h"
#include "features/shared/day_labels.h"
#include "l10n/gen/app_localizations.h"

#include <QPainter>
#include <QPainterPath>

namespace tavrik::ui {

namespace {

constexpr int margin = 14;
constexpr int cardPadding = 12;
constexpr int archiveIconSize = 20;
constexpr int entryIconSize = 16;
constexpr int headingHeight = 36;
constexpr int listHeight = 56;
constexpr int noteHeight = 64;
constexpr int dayHeight = 40;
constexpr int entryHeight = 30;
// Lists and notes put half of this above and half below their card; a day card has all of it below
// its closing entry.
constexpr int cardGap = 8;
constexpr qreal radius = 12;

QFont smallFont(const QFont& base)
{
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * 0.85);
    return font;
}

// The part of a card one row paints: rounded at the top of its first row and the bottom of its last.
void paintCardPart(QPainter& painter, const QRect& box, bool top, bool bottom)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::surface());
    QPainterPath path;
    // A side that must stay square is pushed 12 pixels beyond the box, and the clip then cuts its
    // round corners off. For a day row 40 high the path is 52 high, and the lowest 12 pixels are
    // never drawn.
    path.addRoundedRect(QRectF(box).adjusted(0, top ? 0 : -radius, 0, bottom ? 0 : radius), radius, radius);
    painter.setClipRect(box);
    painter.drawPath(path);
    painter.restore();
}

} // namespace

ArchiveDelegate::ArchiveDelegate(const ArchiveController& controller, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_controller(controller)
{
}

// A row that can't be found gets height 0, matching paint, which draws nothing for it. The
// optional fields are read without a check, so a row of a given kind must carry the matching
// value, as ArchiveController::rebuild sets it.
QSize ArchiveDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const ArchiveModel*>(index.model());
    const ArchiveRow* row = model ? model->rowAt(index.row()) : nullptr;
    const int width = option.rect.width();
    if (!row)
        return {width, 0};
    switch (row->kind) {
    case ArchiveRow::Kind::heading:
        return {width, headingHeight};
    case ArchiveRow::Kind::list:
        return {width, listHeight};
    case ArchiveRow::Kind::note:
        return {width, row->note->body.isEmpty() ? listHeight : noteHeight};
    case ArchiveRow::Kind::day:
        return {width, dayHeight};
    case ArchiveRow::Kind::entry:
        break;
    }
    // An ordinary entry is 30 high; the closing one is 30 + 12 + 8 = 50, to hold the card's bottom
    // padding and the gap after it.
    return {width, entryHeight + (row->closesCard ? cardPadding + cardGap : 0)};
}

// Gives the place of the restore label, which paint also uses to limit the title's width, so the
// two can't drift apart.
QRect ArchiveDelegate::restoreRect(const QRect& row, const QFont& font, Qt::LayoutDirection direction) const
{
    const int width = QFontMetrics(font).horizontalAdvance(m_controller.l10n().archiveRestore()) + 24;
    const QRect card = row.adjusted(margin, cardGap / 2, -margin, -cardGap / 2);
    // x is an offset from the row's left edge, and the + 1 makes up for QRect::right() being the
    // last pixel inside. In a row 400 wide at left 0 with a button 80 wide: 385 - 12 - 80 + 1 =
    // 294, so the button ends at 374, 26 pixels from the row's end.
    const int x = card.right() - cardPadding - width + 1 - row.left();
    return startRect(row, x, (row.height() - 30) / 2, width, 30, direction);
}

void ArchiveDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const
{
    const auto* model = qobject_cast<const ArchiveModel*>(index.model());
    const ArchiveRow* row = model ? model->rowAt(index.row()) : nullptr;
    if (!row)
        return;
    const QRect& box = option.rect;
    const Qt::LayoutDirection direction = option.direction;
    // The icons are requested at the device's pixel ratio; a painter without a device falls back
    // to 1.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const AppPalette& palette = AppColors::current();

    switch (row->kind) {
    case ArchiveRow::Kind::heading: {
        painter->save();
        painter->setFont(headingFont(option.font));
        painter->setPen(AppColors::neutral500());
        painter->drawText(box.adjusted(margin, 14, -margin, 0), Qt::AlignLeading | Qt::AlignTop,
                          row->heading.toUpper());
        painter->restore();
        return;
    }
    case ArchiveRow::Kind::list:
    case ArchiveRow::Kind::note: {
        const QRect card = box.adjusted(margin, cardGap / 2, -margin, -cardGap / 2);
        paintCardPart(*painter, card, true, true);
        if (option.state & (QStyle::State_MouseOver | QStyle::State_Selected)) {
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(QPen(palette.divider, 1));
            painter->setBrush(Qt::NoBrush);
            // The half-pixel inset centres the 1-pixel pen on whole pixels and keeps the outline
            // within the card.
            painter->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
            painter->restore();
        }
        const bool isList = row->kind == ArchiveRow::Kind::list;
        const char* shape = isList               ? resultIcons::checklist
                            : row->note->isVoice ? resultIcons::microphone
                                                 : resultIcons::note;
        const QColor color = AppColors::fromHex(isList ? row->list->color : row->note->color);
        const int left = margin + cardPadding;
        painter->drawPixmap(startRect(box, left, (box.height() - archiveIconSize) / 2, archiveIconSize,
                                      archiveIconSize, direction),
                            resultIcons::cachedShape(shape, color, archiveIconSize, ratio));
        const QRect restore = restoreRect(box, option.font, direction);
        const int textStart = left + archiveIconSize + 12;
        // Leaves 8 pixels before the button: in a row 400 wide with a button 80 wide, the text
        // starts at 58 and gets 400 - 58 - 14 - 12 - 80 - 8 = 228, ending at 286 where the button
        // starts at 294.
        const int textWidth = box.width() - textStart - margin - cardPadding - restore.width() - 8;
        const QString title = isList ? row->list->name : row->note->title;
        // This has to match the body test in sizeHint: two lines reach down to 33 + 18 = 51, which
        // fits the 64 of a note with a body. A single title is centred instead, at (56 - 20) / 2 =
        // 18.
        const bool twoLines = !isList && !row->note->body.isEmpty();
        QFont titleFont = option.font;
        titleFont.setWeight(QFont::DemiBold);
        const int titleTop = twoLines ? 12 : (box.height() - 20) / 2;
        drawBidiText(*painter, startRect(box, textStart, titleTop, textWidth, 20, direction), title,
                     titleFont, palette.text);
        if (twoLines)
            drawBidiText(*painter, startRect(box, textStart, 33, textWidth, 18, direction),
                         bodySnippet(row->note->body), smallFont(option.font), AppColors::neutral500());
        painter->save();
        painter->setPen(palette.accent);
        QFont buttonFont = option.font;
        buttonFont.setWeight(QFont::DemiBold);
        painter->setFont(buttonFont);
        painter->drawText(restore, Qt::AlignCenter, m_controller.l10n().archiveRestore());
        painter->restore();
        return;
    }
    case ArchiveRow::Kind::day: {
        // No vertical inset, so this slice touches the first entry's below it.
        const QRect card = box.adjusted(margin, 0, -margin, 0);
        paintCardPart(*painter, card, true, false);
        QFont dayFont = option.font;
        dayFont.setBold(true);
        painter->save();
        painter->setFont(dayFont);
        painter->setPen(palette.text);
        painter->drawText(card.adjusted(cardPadding, 12, -cardPadding, 0), Qt::AlignLeading | Qt::AlignTop,
                          weekdayMonthDayLabel(row->day, m_controller.language()));
        painter->restore();
        return;
    }
    case ArchiveRow::Kind::entry: {
        const int bottomSpace = row->closesCard ? cardPadding + cardGap : 0;
        const QRect card = box.adjusted(margin, 0, -margin, -(row->closesCard ? cardGap : 0));
        paintCardPart(*painter, card, false, row->closesCard);
        const int left = margin + cardPadding;
        // The closing entry's extra space is taken off first, so its icon sits as high as in the
        // other entries: (50 - 20 - 16) / 2 = 7, the same as (30 - 16) / 2.
        const int iconTop = (box.height() - bottomSpace - entryIconSize) / 2;
        painter->drawPixmap(
            startRect(box, left, iconTop, entryIconSize, entryIconSize, direction),
            resultIcons::cachedShape(resultIcons::checkCircle, palette.accent, entryIconSize, ratio));
        const int textStart = left + entryIconSize + 10;
        // Entries have no restore button, so the title runs to the card's padding: 400 - 52 - 14 -
        // 12 = 322 in a row 400 wide.
        const int textWidth = box.width() - textStart - margin - cardPadding;
        drawBidiText(*painter, startRect(box, textStart, iconTop - 1, textWidth, 20, direction),
                     row->entry->title, option.font, AppColors::neutral700());
        return;
    }
    }
}

} // namespace tavrik::ui
