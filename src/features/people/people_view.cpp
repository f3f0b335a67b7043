/*
 * Turns the people rows into a list model and paints them with a delegate. The delegate takes only
 * the row number from an index and reads the row and the texts straight from the model it was
 * built with, so it fits no other model. Heights come from sizeHint and positions from paint, each
 * with its own numbers; a change to one usually needs the same change in the other. Both wrap
 * context lines through contextLines at the width from rowWidth, which keeps their line counts
 * equal. RowPainter takes left-to-right positions and mirrors them for right-to-left layouts.
 */
#include "features/people/people_view.h"

#include "core/theme/app_colors.h"
#include "features/people/people_shapes.h"
#include "features/people/person_avatar.h"
#include "features/shared/person_fields.h"
#include "features/shared/icons.h"
#include "features/tasks/task_row_layout.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <QStyle>

namespace tavrik::ui {

namespace {

using PeopleKind = PeopleRow::Kind;

constexpr int inset = 16;
constexpr int memberRadius = 18;
constexpr int personRadius = 22;
constexpr int contextLineHeight = 18;
constexpr int contextMaxLines = 2;
constexpr int contextIndent = 20;
const QString peopleSeparator = QStringLiteral(" · ");

// Pixel sizes are whole numbers in QFont, so a size of 11.5 is rounded to 12. Spacing is in pixels
// and is left alone at 0.
QFont peopleFont(qreal pixels, int weight = QFont::Normal, qreal spacing = 0)
{
    QFont font = QApplication::font();
    font.setPixelSize(qRound(pixels));
    font.setWeight(QFont::Weight(weight));
    if (spacing > 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return font;
}

// What a person row lists under the name, in order, each only when not empty.
struct PersonLines {
    QString email;
    std::vector<std::pair<const char*, QString>> context;
};

// Missing fields simply give no line: the email becomes an empty string, and a list without texts
// adds no entry. Departments "Sales" and "Support" become the single text "Sales · Support" beside
// the building shape. The stored shape pointers refer to string constants, so they outlive the
// result.
PersonLines linesOf(const Json& person)
{
    PersonLines lines{optionalText(person, "email").value_or(QString()), {}};
    const std::pair<const char*, const char*> contexts[] = {{peopleShape::building, "departments"},
                                                            {peopleShape::folder, "projects"},
                                                            {peopleShape::checklist, "lists"}};
    for (const auto& [shape, key] : contexts) {
        const QStringList texts = textList(person, key);
        if (!texts.isEmpty())
            lines.context.emplace_back(shape, texts.join(peopleSeparator));
    }
    return lines;
}

// Where a person row's texts start, from the start edge.
constexpr int personTextX = inset + 2 * personRadius + 12;

// The width a row is laid out at: the view's viewport, so that the size given and the paint agree.
int rowWidth(const QStyleOptionViewItem& option)
{
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    return view ? view->viewport()->width() : option.rect.width();
}

// A context line's texts wrapped to at most two lines, the last cut with an ellipsis; no more of a long
// list from the server is laid out than two lines can hold.
QStringList contextLines(const QString& text, int rowWidth)
{
    const int width = rowWidth - personTextX - inset - contextIndent;
    // Counts one character per pixel of width, a generous bound at this font size. In a row 400
    // wide, the text starts at 72 and 292 pixels remain after the insets and the icon's indent, so
    // at most 584 characters go on to be wrapped. The lower limit of 1 keeps the bound positive in
    // a very narrow view.
    qsizetype room = contextMaxLines * qsizetype(std::max(width, 1));
    QString shown = text;
    if (shown.size() > room) {
        // A cut right after a high surrogate would split a character in two, so the cut moves one
        // unit back.
        if (shown.at(room - 1).isHighSurrogate())
            --room;
        shown = shown.left(room) + QChar(0x2026);
    }
    return wrapTaskTitle(shown, peopleFont(12), width, contextMaxLines);
}

// Draws the parts of one row. It keeps references to the painter and the option, so it must not
// outlive the paint call that makes it. Areas given to text and icon are used as they are; callers
// mirror them with place first.
class RowPainter {
public:
    RowPainter(QPainter& painter, const QStyleOptionViewItem& option)
        : m_painter(painter)
        , m_option(option)
    {
    }
    // A rectangle given as if left to right, mirrored in a right-to-left layout.
    QRect place(int x, int y, int width, int height) const
    {
        // In a row 400 wide starting at 0, an avatar at x 16 and 36 wide moves to x 348 when
        // mirrored, again 16 from the start edge.
        const QRect logical(m_option.rect.x() + x, m_option.rect.y() + y, width, height);
        return QStyle::visualRect(m_option.direction, m_option.rect, logical);
    }
    void text(const QRect& area, const QString& text, const QFont& font, const QColor& color,
              Qt::Alignment vertical = Qt::AlignVCenter)
    {
        m_painter.setFont(font);
        m_painter.setPen(color);
        const QFontMetrics metrics(font);
        const QString shown = metrics.horizontalAdvance(text) <= area.width()
                                  ? text
                                  : metrics.elidedText(text, Qt::ElideRight, area.width());
        m_painter.drawText(area, int(QStyle::visualAlignment(m_option.direction, Qt::AlignLeft) | vertical),
                           shown);
    }
    void icon(const char* shape, const QRect& area, const QColor& color)
    {
        // Rendered at the device's pixel ratio to stay sharp on dense screens. The size is taken
        // from the width alone, so the area should be square, or the pixmap is stretched to fit.
        m_painter.drawPixmap(
            area, shapePixmap(shape, color, area.width(), m_painter.device()->devicePixelRatioF()));
    }
    int width() const { return m_option.rect.width(); }
    QPainter& painter() { return m_painter; }

private:
    QPainter& m_painter;
    const QStyleOptionViewItem& m_option;
};

} // namespace

void PeopleModel::setRows(std::vector<PeopleRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int PeopleModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant PeopleModel::data(const QModelIndex& index, int role) const
{
    // The range is checked before the row is fetched. Screen readers get the same text as the
    // display role.
    if (!index.isValid() || index.row() >= rowCount() ||
        (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return {};
    const PeopleRow& shown = row(index.row());
    switch (shown.kind) {
    case PeopleKind::companyHeader:
        return m_texts.company + peopleSeparator + optionalText(shown.data, "name").value_or(QString());
    case PeopleKind::groupHeader:
        return shown.department.isEmpty() ? m_texts.noDepartment : shown.department;
    case PeopleKind::member:
        return memberName(shown.data);
    case PeopleKind::divider:
        return QString();
    case PeopleKind::sharedHeader:
        return m_texts.sharedWithMe;
    case PeopleKind::empty:
        return m_texts.empty;
    case PeopleKind::person:
        return optionalText(shown.data, "name").value_or(QString());
    }
    return {};
}

void PeopleModel::setTexts(Texts texts)
{
    m_texts = std::move(texts);
    // Without rows the last index would be invalid, so there is nothing to announce.
    if (!m_rows.empty())
        emit dataChanged(index(0), index(rowCount() - 1));
}

PeopleDelegate::PeopleDelegate(const PeopleModel& model, AvatarPictures& pictures, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_model(model)
    , m_pictures(pictures)
{
}

// The width is passed through from the option; what matters is the height for each kind. A member
// row is 50 high: the 36 of the avatar and 14 of margin.
QSize PeopleDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const PeopleRow& row = m_model.row(index.row());
    const int width = option.rect.width();
    switch (row.kind) {
    case PeopleKind::companyHeader:
        // The extra 20 pixels hold the note about managing the company on the web, which only an
        // admin sees. The Company made here has no members, so the answer rests on the
        // organisation alone.
        return {width, m_model.texts().managedOnWeb.isEmpty() || !Company{row.data, {}}.isAdmin() ? 44 : 64};
    case PeopleKind::groupHeader:
        return {width, 34};
    case PeopleKind::member:
        return {width, 2 * memberRadius + 14};
    case PeopleKind::divider:
        return {width, 17};
    case PeopleKind::sharedHeader:
        return {width, 44};
    case PeopleKind::empty:
        return {width, 150};
    case PeopleKind::person: {
        const PersonLines lines = linesOf(row.data);
        // Adds up what paint stacks: 22 for the name, 18 for an email and 18 for each wrapped
        // context line. An email and three context lines give 94, and with 10 pixels above and
        // below 114. A name alone needs less than the avatar's 44, so that row is 64 high.
        int texts = 22 + (lines.email.isEmpty() ? 0 : 18);
        for (const auto& context : lines.context)
            texts += int(contextLines(context.second, rowWidth(option)).size()) * contextLineHeight;
        return {width, std::max(2 * personRadius, texts) + 20};
    }
    }
    return {width, 0};
}

void PeopleDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const
{
    const PeopleRow& row = m_model.row(index.row());
    const PeopleModel::Texts& texts = m_model.texts();
    const AppPalette& colors = AppColors::current();
    // The view uses this painter for other rows too, so the pens, fonts and hints set below are
    // undone at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    RowPainter draw(*painter, option);
    const int height = option.rect.height();
    const int width = draw.width();
    switch (row.kind) {
    case PeopleKind::companyHeader:
    case PeopleKind::sharedHeader: {
        const bool company = row.kind == PeopleKind::companyHeader;
        draw.icon(company ? peopleShape::building : peopleShape::share, draw.place(inset, 16, 18, 18),
                  colors.accent700);
        const QString title =
            company ? texts.company + peopleSeparator + optionalText(row.data, "name").value_or(QString())
                    : texts.sharedWithMe;
        draw.text(draw.place(inset + 26, 14, width - 2 * inset - 26, 22), title,
                  peopleFont(11.5, QFont::Bold, 0.6), colors.neutral500);
        if (company && Company{row.data, {}}.isAdmin())
            draw.text(draw.place(inset, 38, width - 2 * inset, 20), texts.managedOnWeb, peopleFont(11.5),
                      colors.neutral500);
        break;
    }
    case PeopleKind::groupHeader: {
        const QString count = texts.members ? texts.members(row.count) : QString::number(row.count);
        const QFont countFont = peopleFont(11.5);
        // The count is measured first and the department gets what is left. With a count area of
        // 60 in a row 400 wide, the name runs from 16 to 316 and the count from 324 to 384. The
        // count is never elided, while a long department name is.
        const int countWidth = QFontMetrics(countFont).horizontalAdvance(count) + 4;
        draw.text(draw.place(inset, 8, width - 2 * inset - countWidth - 8, 24),
                  row.department.isEmpty() ? texts.noDepartment : row.department, peopleFont(13, QFont::Bold),
                  colors.text);
        const QRect countArea = draw.place(width - inset - countWidth, 8, countWidth, 24);
        painter->setFont(countFont);
        painter->setPen(colors.neutral500);
        painter->drawText(countArea,
                          int(QStyle::visualAlignment(option.direction, Qt::AlignRight) | Qt::AlignVCenter),
                          count);
        break;
    }
    case PeopleKind::member: {
        const QString name = memberName(row.data);
        const QRect avatar =
            draw.place(inset, (height - 2 * memberRadius) / 2, 2 * memberRadius, 2 * memberRadius);
        paintAvatar(*painter, avatar, name,
                    m_pictures.picture(optionalText(row.data, "avatar_url").value_or(QString())));
        const int textX = inset + 2 * memberRadius + 12;
        const QString email = optionalText(row.data, "email").value_or(QString());
        // Name and email together fill the row from 7 to 46; a name alone is centred on its height
        // of 20.
        const int nameTop = email.isEmpty() ? (height - 20) / 2 : 7;
        const QFont nameFont = peopleFont(14, QFont::DemiBold);
        int trailing = 0;
        // Tied to the group the row stands in, not just to the member.
        const bool manager = managesDepartment(row.data, row.department);
        const bool admin = optionalText(row.data, "role") == QStringLiteral("admin");
        const QFont badgeFont = peopleFont(10, QFont::Bold);
        const int badgeWidth = manager ? QFontMetrics(badgeFont).horizontalAdvance(texts.manager) + 12 : 0;
        // Room kept free after the name: the badge with its gap of 6, and 22 for the admin icon of
        // 16 with its gap. In a row 400 wide with a badge of 60 that is 88, which leaves 232 for
        // the name. A longer name is cut there, the badge starts at 302 and the icon at 368,
        // ending exactly at the inset. A shorter name keeps its own width, so the badge follows it
        // closely.
        trailing = badgeWidth + (manager ? 6 : 0) + (admin ? 22 : 0);
        const int available = width - textX - inset - trailing;
        const int nameWidth = std::min(available, QFontMetrics(nameFont).horizontalAdvance(name) + 2);
        draw.text(draw.place(textX, nameTop, nameWidth, 20), name, nameFont, colors.text);
        int x = textX + nameWidth + 6;
        if (manager) {
            const QRect badge = draw.place(x, nameTop + 2, badgeWidth, 16);
            painter->setPen(Qt::NoPen);
            painter->setBrush(colors.accent100);
            painter->drawRoundedRect(badge, 6, 6);
            painter->setFont(badgeFont);
            painter->setPen(colors.accent700);
            painter->drawText(badge, Qt::AlignCenter, texts.manager);
            x += badgeWidth + 6;
        }
        if (admin)
            draw.icon(peopleShape::admin, draw.place(x, nameTop + 2, 16, 16), colors.neutral500);
        if (!email.isEmpty())
            draw.text(draw.place(textX, nameTop + 21, width - textX - inset, 18), email, peopleFont(12),
                      colors.neutral500);
        break;
    }
    case PeopleKind::divider:
        painter->setPen(QPen(colors.divider, 1));
        // Spans the full row, so mirroring would change nothing.
        painter->drawLine(option.rect.left(), option.rect.center().y(), option.rect.right(),
                          option.rect.center().y());
        break;
    case PeopleKind::empty: {
        draw.icon(peopleShape::people, QRect(option.rect.center().x() - 24, option.rect.top() + 16, 48, 48),
                  colors.neutral500);
        painter->setFont(peopleFont(14));
        painter->setPen(colors.neutral500);
        // Starts 8 below the icon, which ends at 64, and wraps instead of being cut.
        painter->drawText(option.rect.adjusted(inset * 2, 72, -inset * 2, -8),
                          int(Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap), texts.empty);
        break;
    }
    case PeopleKind::person: {
        const QString name = optionalText(row.data, "name").value_or(QString());
        paintAvatar(*painter, draw.place(inset, 10, 2 * personRadius, 2 * personRadius), name,
                    m_pictures.picture(optionalText(row.data, "avatar_url").value_or(QString())));
        const int textX = personTextX;
        const int textWidth = width - textX - inset;
        int y = 10;
        draw.text(draw.place(textX, y, textWidth, 22), name, peopleFont(14, QFont::DemiBold), colors.text);
        y += 22;
        const PersonLines lines = linesOf(row.data);
        if (!lines.email.isEmpty()) {
            draw.text(draw.place(textX, y, textWidth, 18), lines.email, peopleFont(12), colors.neutral500);
            y += 18;
        }
        for (const auto& [shape, text] : lines.context) {
            draw.icon(shape, draw.place(textX, y + 2, 14, 14), colors.accent700);
            // Has to use the same width as sizeHint; a different wrap could run past the row's
            // height. The shape is drawn once, beside the first line, and further lines keep the
            // indent.
            for (const QString& line : contextLines(text, rowWidth(option))) {
                draw.text(draw.place(textX + contextIndent, y, textWidth - contextIndent, contextLineHeight),
                          line, peopleFont(12), colors.neutral700);
                y += contextLineHeight;
            }
        }
        // A thin divider under the row that leaves the avatar column free.
        painter->setPen(QPen(colors.divider, 1));
        const QRect line = draw.place(textX, height - 1, width - textX, 1);
        painter->drawLine(line.topLeft(), line.topRight());
        break;
    }
    }
    painter->restore();
}

} // namespace tavrik::ui
