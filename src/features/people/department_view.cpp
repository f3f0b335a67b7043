/*
 * Turns the overview JSON into list rows, remembers which cards are flipped and which control the
 * keys act on, and measures and paints the rows. departmentRows fixes the order of the rows, the
 * model stores them and lists their targets, and the delegate draws them. cardGeometry and
 * chipsGeometry are the common ground: sizeHint takes heights from them, paint takes places, and
 * targetRect takes the areas for clicks and the focus outline. A change to a size or font in paint
 * therefore has to be made in the geometry as well. Positions are worked out left to right and
 * mirrored at the moment of drawing.
 */
#include "features/people/department_view.h"

#include "core/text/display_cut.h"
#include "core/theme/app_colors.h"
#include "features/people/department_overview.h"
#include "features/people/people_shapes.h"
#include "features/people/person_avatar.h"
#include "features/shared/person_fields.h"
#include "features/shared/priority_flag.h"
#include "features/shared/icons.h"
#include "l10n/gen/app_localizations.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <algorithm>
#include <utility>

namespace tavrik::ui {

namespace {

using Kind = DepartmentRow::Kind;

// These sizes feed both the measuring and the painting code, so changing one here keeps the two in
// step; the bare numbers further down have to be matched by hand.
constexpr int outer = 12;
constexpr int departmentPadding = 12;
constexpr int cardHeader = 44;
constexpr int statsHeight = 46;
constexpr int taskPadding = 8;
constexpr int tagLine = 20;
constexpr int departmentChipHeight = 28;
constexpr int chipNameWidth = 160;
constexpr int titleLines = 2;
const QColor lateRed(0xE5, 0x39, 0x35);
const QColor warningAmber(0xF9, 0xA8, 0x25);
const QString separator = QStringLiteral(" · ");

QFont pixelFont(qreal pixels, int weight = QFont::Normal)
{
    QFont font = QApplication::font();
    // Pixel sizes are whole numbers, so halves round up: 13.5 gives 14 and 10.5 gives 11. Text is
    // measured with fonts made here too, so widths match what is drawn.
    font.setPixelSize(qRound(pixels));
    font.setWeight(QFont::Weight(weight));
    return font;
}

// Shared by titleHeight and drawTitle; with two different fonts the reserved height would not fit
// the drawn lines.
QFont taskTitleFont()
{
    return pixelFont(13.5, QFont::Medium);
}

// A count as the server sends it; left to the server when it is not a whole number.
QString countText(const Json& map, const char* key)
{
    // A dash stands for a missing or null count, which keeps it apart from a real 0.
    if (!map.is_object() || !map.contains(key) || map[key].is_null())
        return QStringLiteral("—");
    const Json& value = map[key];
    // A string is shown without its JSON quotes; another value is shown as its JSON text, so the
    // number 7 reads 7.
    return value.is_string() ? fromStd(value.get<std::string>()) : fromStd(value.dump());
}

// The wrapped height of a task title, capped at two lines. The 1000 is just room to wrap in: with
// a line spacing of 17, a title needing 85 pixels is given 34.
int titleHeight(const QString& title, int width)
{
    const QFontMetrics metrics(taskTitleFont());
    const QRect needed = metrics.boundingRect(QRect(0, 0, width, 1000), Qt::TextWordWrap, title);
    return std::min(needed.height(), titleLines * metrics.lineSpacing());
}

// Draws in logical, left-to-right coordinates; mirrored in a right-to-left layout.
class Mirror {
public:
    // Keeps references to the painter and the option, so it must not outlive the paint call that
    // made it.
    Mirror(QPainter& painter, const QStyleOptionViewItem& option)
        : m_painter(painter)
        , m_option(option)
    {
    }
    // Reflects a rectangle inside the row in a right-to-left layout. In a row from x 0 to 399, one
    // covering 12 to 47 moves to 352 to 387; left to right it stays where it is.
    QRect operator()(const QRect& logical) const
    {
        return QStyle::visualRect(m_option.direction, m_option.rect, logical);
    }
    // Sets the painter's font and pen and leaves them set, so code that draws a shape or a title
    // afterwards has to choose its own pen again. Text too wide for its rectangle is shortened
    // with an ellipsis unless word wrap is asked for.
    void text(const QRect& logical, const QString& text, const QFont& font, const QColor& color,
              Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter, int flags = 0)
    {
        m_painter.setFont(font);
        m_painter.setPen(color);
        QString shown = text;
        const QFontMetrics metrics(font);
        if (!(flags & Qt::TextWordWrap) && metrics.horizontalAdvance(text) > logical.width())
            shown = metrics.elidedText(text, Qt::ElideRight, logical.width());
        m_painter.drawText((*this)(logical), int(QStyle::visualAlignment(m_option.direction, align)) | flags,
                           shown);
    }
    void icon(const char* shape, const QRect& logical, const QColor& color)
    {
        // The pixmap is made for the device's pixel ratio so it stays sharp on dense screens. Its
        // size comes from the width alone, so the rectangle should be square.
        m_painter.drawPixmap((*this)(logical), shapePixmap(shape, color, logical.width(),
                                                           m_painter.device()->devicePixelRatioF()));
    }

private:
    QPainter& m_painter;
    const QStyleOptionViewItem& m_option;
};

// A two-line title with an ellipsis at the end of the second line.
void drawTitle(QPainter& painter, const QRect& area, const QString& whole, Qt::LayoutDirection direction)
{
    // The area comes in already mirrored by the caller, so here just the alignment and the text
    // direction follow the layout; mirroring the area again would put the title on the wrong side.
    // The colour is the pen the caller has set.
    const QString title = cutForDisplay(whole, area.width(), titleLines);
    const QFont font = taskTitleFont();
    const QFontMetrics metrics(font);
    QTextLayout layout(title, font);
    QTextOption option(QStyle::visualAlignment(direction, Qt::AlignLeft));
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(direction);
    layout.setTextOption(option);
    layout.beginLayout();
    int y = 0;
    for (int line = 0; line < titleLines; ++line) {
        QTextLine text = layout.createLine();
        if (!text.isValid())
            break;
        text.setLineWidth(area.width());
        const bool last = line == titleLines - 1 && text.textStart() + text.textLength() < title.size();
        if (last) {
            const QString rest =
                metrics.elidedText(title.mid(text.textStart()), Qt::ElideRight, area.width());
            painter.setFont(font);
            painter.drawText(QRect(area.left(), area.top() + y, area.width(), metrics.lineSpacing()),
                             int(QStyle::visualAlignment(direction, Qt::AlignLeft)), rest);
            layout.endLayout();
            return;
        }
        text.setPosition(QPointF(0, y));
        y += metrics.lineSpacing();
    }
    layout.endLayout();
    layout.draw(&painter, area.topLeft());
}

} // namespace

// Builds the rows from top to bottom: header, projects title, chips or a note that there are none,
// employees title, then one row per employee. The header and chips rows carry the whole overview
// as data, while an employee row carries just that employee. Targets refer to rows by their
// position here, so a new row kind has to be handled in targets, targetRect, sizeHint and paint.
std::vector<DepartmentRow> departmentRows(const Json& overview, const QString& sort,
                                          const AppLocalizations& l10n)
{
    std::vector<DepartmentRow> rows;
    rows.push_back({Kind::header, overview, departmentHeaderLine(overview, l10n)});
    rows.push_back({Kind::sectionTitle, Json(), l10n.tabProjects()});
    if (listAt(overview, "projects").empty())
        rows.push_back({Kind::noProjects, Json(), l10n.departmentNoProjects()});
    else
        rows.push_back({Kind::projects, overview, QString()});
    rows.push_back({Kind::sectionTitle, Json(), l10n.departmentEmployees()});
    // The sorted list is a temporary that lives as long as the loop, so each employee can be moved
    // out of it instead of copied.
    for (Json& employee : sortedEmployees(listAt(overview, "employees"), sort))
        rows.push_back({Kind::employee, std::move(employee), QString()});
    return rows;
}

// Names an employee by email and display name, joined by a line break. Flipped cards are
// remembered under this key because row numbers change with the sort order and with each fetch.
// Someone named Ann without an email gets an empty first half and then Ann; if either part
// changes, the card falls back to its starting state.
QString employeeKey(const Json& employee)
{
    const Json user = mapAt(employee, "user");
    return optionalText(user, "email").value_or(QString()) + u'\n' + userDisplayName(user);
}

void DepartmentModel::setRows(std::vector<DepartmentRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    // targets reads m_rows, so this has to follow the assignment. The focus survives if the same
    // target still exists and is cleared otherwise. m_toggled is left alone, which is how flipped
    // cards keep their state over a refresh or a new order.
    const std::vector<DepartmentTarget> reachable = targets();
    if (std::find(reachable.begin(), reachable.end(), m_focus) == reachable.end())
        m_focus = {};
    endResetModel();
}

// Lists what can be clicked or reached by key, in the order the arrow keys follow. With two
// projects in row 2 and an open card with three tasks in row 4, the result is {2,0}, {2,1}, {4,0},
// {4,1}, {4,2}, {4,3}. A closed card gives just its toggle {4,0}.
std::vector<DepartmentTarget> DepartmentModel::targets() const
{
    std::vector<DepartmentTarget> found;
    for (int index = 0; index < rowCount(); ++index) {
        const DepartmentRow& shown = row(index);
        if (shown.kind == Kind::projects) {
            for (int chip = 0; chip < int(listAt(shown.data, "projects").size()); ++chip)
                found.push_back({index, chip});
        } else if (shown.kind == Kind::employee) {
            const int tasks = int(listAt(shown.data, "tasks").size());
            // A card without tasks has nothing to unfold, so it has no toggle and the keys pass
            // over it.
            if (tasks == 0)
                continue;
            found.push_back({index, 0});
            for (int task = 1; isOpen(shown.data) && task <= tasks; ++task)
                found.push_back({index, task});
        }
    }
    return found;
}

// Reports both the old and the new row as changed: the first so its outline is wiped, the second
// so one is drawn. A target that is not valid, such as the cleared focus, is skipped.
void DepartmentModel::setFocusTarget(const DepartmentTarget& target)
{
    const DepartmentTarget old = std::exchange(m_focus, target);
    for (const DepartmentTarget& changed : {old, target})
        if (changed.isValid() && changed.row < rowCount())
            emit dataChanged(index(changed.row), index(changed.row));
}

// Works out the row's geometry afresh with the same functions the delegate uses. The result is in
// unmirrored coordinates: a click has to be mirrored back before it is compared, and the outline
// mirrored before it is drawn. A part that is not there, such as a task on a closed card, gives an
// empty rectangle.
QRect DepartmentModel::targetRect(const DepartmentTarget& target, const QRect& area) const
{
    if (!target.isValid() || target.row >= rowCount())
        return {};
    const DepartmentRow& shown = row(target.row);
    if (shown.kind == Kind::projects) {
        const ProjectChipsGeometry chips = chipsGeometry(listAt(shown.data, "projects"), area, m_texts);
        return target.part < int(chips.chips.size()) ? chips.chips[std::size_t(target.part)] : QRect();
    }
    if (shown.kind != Kind::employee)
        return {};
    const EmployeeCardGeometry card = cardGeometry(shown.data, isOpen(shown.data), area);
    if (target.part == 0)
        return card.toggle;
    return target.part <= int(card.tasks.size()) ? card.tasks[std::size_t(target.part - 1)] : QRect();
}

int DepartmentModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

// The delegate paints from the rows directly, so this serves the plain text and accessibility
// roles. An employee row answers with the person's name, since its own text is empty.
QVariant DepartmentModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() ||
        (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return {};
    const DepartmentRow& shown = row(index.row());
    if (shown.kind == Kind::employee)
        return userDisplayName(mapAt(shown.data, "user"));
    return shown.text;
}

bool DepartmentModel::isOpen(const Json& employee) const
{
    // What is stored is whether the card was flipped, not whether it is open, and the comparison
    // combines the two. Three tasks, not flipped: true against false, open. Eight tasks, flipped:
    // false against true, open. Eight tasks, not flipped: closed. If a refresh takes an unflipped
    // card from five tasks to six, it closes.
    return cardStartsOpen(employee) != m_toggled.value(employeeKey(employee), false);
}

// Expects the index of an existing employee row; activate checks both before calling.
void DepartmentModel::toggle(int index)
{
    const DepartmentRow& card = row(index);
    const QString key = employeeKey(card.data);
    m_toggled[key] = !m_toggled.value(key, false);
    // A task of a card that closes can no longer take the keys: its toggle does.
    if (m_focus.row == index && m_focus.part > 0)
        m_focus.part = 0;
    // The card's height changes, so a repaint is not enough: the layout signals make the view ask
    // for row sizes again. No row moves, so there are no persistent indexes to update.
    emit layoutAboutToBeChanged();
    emit layoutChanged();
    emit dataChanged(this->index(index), this->index(index));
}

// Lays a card out from the top of the area down and never reads the area's height, so sizeHint can
// pass one of height 0. A closed card with tasks, from top 0: 6 margin and 12 padding give 18,
// header and stats bring it to 108, bottom padding to 120, and a last 6 makes the row 126 high.
EmployeeCardGeometry DepartmentModel::cardGeometry(const Json& employee, bool open, const QRect& area)
{
    EmployeeCardGeometry geometry;
    const int left = area.left() + outer;
    const int width = area.width() - 2 * outer;
    const int inner = width - 2 * departmentPadding;
    const std::vector<Json> tasks = listAt(employee, "tasks");
    int y = area.top() + 6 + departmentPadding;
    // Without tasks the toggle stays an empty rectangle, which paint takes as the sign to draw no
    // arrow and give the name more room.
    if (!tasks.empty())
        geometry.toggle = QRect(left + width - departmentPadding - 28, y + (cardHeader - 28) / 2, 28, 28);
    y += cardHeader + statsHeight;
    if (tasks.empty()) {
        y += 22;
    } else if (open) {
        y += 9;
        for (const Json& task : tasks) {
            const int textWidth = inner - 70;
            // Padding above and below, the title, a gap of 4 and the tag line. A title 17 high
            // gives 16 + 17 + 4 + 20 = 57. The 70 taken off the width is the column for the age
            // and the arrow, and paint must take off the same.
            const int height = 2 * taskPadding +
                               titleHeight(optionalText(task, "title").value_or(QString()), textWidth) + 4 +
                               tagLine;
            geometry.tasks.emplace_back(left + departmentPadding, y, inner, height);
            y += height;
        }
    }
    y += departmentPadding;
    geometry.card = QRect(left, area.top() + 6, width, y - area.top() - 6);
    geometry.height = y - area.top() + 6;
    return geometry;
}

// Places the chips in lines from left to right, one rectangle per project in the same order, so an
// index into one list fits the other.
ProjectChipsGeometry DepartmentModel::chipsGeometry(const std::vector<Json>& projects, const QRect& area,
                                                    const Texts& texts)
{
    ProjectChipsGeometry geometry;
    const QFontMetrics name(pixelFont(13));
    const QFontMetrics counts(pixelFont(11, QFont::DemiBold));
    const QFontMetrics warning(pixelFont(10.5));
    const int left = area.left() + outer;
    const int right = area.right() - outer;
    int x = left;
    int y = area.top() + 4;
    for (const Json& project : projects) {
        // Adds up the parts in the order paint walks through them: margin, dot, gap, name of at
        // most 160, gap, counts. A part added in one place and not the other would make the text
        // overrun the chip.
        int width =
            10 + 10 + 6 +
            std::min(chipNameWidth,
                     name.horizontalAdvance(optionalText(project, "name").value_or(QString()))) +
            8 + counts.horizontalAdvance(countText(project, "open") + separator + countText(project, "done"));
        const qint64 unassigned = integerAt(project, "unassigned_open", 0);
        // The text function can be unset, and calling an empty one would throw; paint tests the
        // same two conditions so that the reserved room and the drawing agree.
        if (unassigned > 0 && texts.unassigned)
            width += 8 + 14 + 2 + warning.horizontalAdvance(texts.unassigned(int(unassigned)));
        width += 10;
        // In a row from x 0 to 399 the chips run from 12 to 387. Two chips of 200: the first
        // starts at 12, the next would start at 220 and end at 420, so it goes to a new line at y
        // 40. The first test keeps a chip wider than the row from leaving an empty line above it.
        if (x > left && x + width > right) {
            x = left;
            y += departmentChipHeight + 8;
        }
        geometry.chips.emplace_back(x, y, std::min(width, right - left), departmentChipHeight);
        x += width + 8;
    }
    geometry.height = y + departmentChipHeight + 8 - area.top();
    return geometry;
}

DepartmentDelegate::DepartmentDelegate(const DepartmentModel& model, AvatarPictures& pictures,
                                       QObject* parent)
    : QStyledItemDelegate(parent)
    , m_model(model)
    , m_pictures(pictures)
{
}

QSize DepartmentDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const DepartmentRow& row = m_model.row(index.row());
    // The view asks for sizes before the row has a place, so just the width counts; the geometry
    // fills in the height.
    const QRect area(0, 0, option.rect.width(), 0);
    switch (row.kind) {
    case Kind::header:
        return {area.width(), 84};
    case Kind::sectionTitle:
        return {area.width(), 36};
    case Kind::projects:
        return {area.width(),
                DepartmentModel::chipsGeometry(listAt(row.data, "projects"), area, m_model.texts()).height};
    case Kind::noProjects:
        return {area.width(), 30};
    case Kind::employee:
        return {area.width(), DepartmentModel::cardGeometry(row.data, m_model.isOpen(row.data), area).height};
    }
    return {area.width(), 0};
}

void DepartmentDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const
{
    const DepartmentRow& row = m_model.row(index.row());
    const DepartmentModel::Texts& texts = m_model.texts();
    const AppPalette& colors = AppColors::current();
    const QRect& area = option.rect;
    // Each case below leaves the switch by break and not by return, because the focus outline and
    // the matching restore come after it.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    Mirror draw(*painter, option);
    const int left = area.left() + outer;
    const int width = area.width() - 2 * outer;
    switch (row.kind) {
    case Kind::header: {
        const QRect card(left, area.top() + 8, width, area.height() - 12);
        painter->setPen(QPen(colors.divider, 1));
        painter->setBrush(colors.surface);
        painter->drawRoundedRect(draw(card), 12, 12);
        const Json department = mapAt(row.data, "department");
        const auto manager = department.find("manager");
        // The row is 84 high and the card 12 less, so the 40 pixel avatar sits 16 below the top of
        // the card.
        const QRect avatar(left + departmentPadding, card.top() + (card.height() - 40) / 2, 40, 40);
        if (manager != department.end() && manager->is_object())
            paintAvatar(*painter, draw(avatar), userDisplayName(*manager),
                        m_pictures.picture(optionalText(*manager, "avatar_url").value_or(QString())));
        else
            draw.icon(peopleShape::building, avatar.adjusted(6, 6, -6, -6), colors.accent700);
        const int textX = avatar.right() + 14;
        const int textWidth = card.right() - departmentPadding - textX;
        draw.text(QRect(textX, card.top() + 14, textWidth, 22),
                  optionalText(department, "name").value_or(QString()), pixelFont(16, QFont::Bold),
                  colors.text);
        draw.text(QRect(textX, card.top() + 38, textWidth, 20), row.text, pixelFont(12), colors.neutral500);
        break;
    }
    case Kind::sectionTitle: {
        QFont font = pixelFont(11, QFont::Bold);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
        draw.text(QRect(left + 4, area.top() + 12, width, 20), row.text.toUpper(), font, colors.neutral500);
        break;
    }
    case Kind::noProjects:
        draw.text(QRect(left + 4, area.top(), width, area.height()), row.text, pixelFont(12.5),
                  colors.neutral500);
        break;
    case Kind::projects: {
        const std::vector<Json> projects = listAt(row.data, "projects");
        const ProjectChipsGeometry geometry = DepartmentModel::chipsGeometry(projects, area, texts);
        // The geometry was made from this same list and has a rectangle for each project, so i is
        // valid in both.
        for (std::size_t i = 0; i < projects.size(); ++i) {
            const Json& project = projects[i];
            const QRect chip = geometry.chips[i];
            painter->setPen(QPen(colors.divider, 1));
            painter->setBrush(colors.surface);
            painter->drawRoundedRect(draw(chip), 14, 14);
            int x = chip.left() + 10;
            const QRect dot(x, chip.center().y() - 5, 10, 10);
            painter->setPen(Qt::NoPen);
            painter->setBrush(AppColors::fromHex(optionalText(project, "color")));
            painter->drawEllipse(draw(dot));
            x += 16;
            const QString name = optionalText(project, "name").value_or(QString());
            const int nameWidth =
                std::min(chipNameWidth, QFontMetrics(pixelFont(13)).horizontalAdvance(name));
            draw.text(QRect(x, chip.top(), nameWidth, chip.height()), name, pixelFont(13), colors.text);
            x += nameWidth + 8;
            const QString counts = countText(project, "open") + separator + countText(project, "done");
            const QFont countFont = pixelFont(11, QFont::DemiBold);
            const int countWidth = QFontMetrics(countFont).horizontalAdvance(counts);
            draw.text(QRect(x, chip.top(), countWidth + 2, chip.height()), counts, countFont,
                      colors.neutral500);
            x += countWidth + 8;
            const qint64 unassigned = integerAt(project, "unassigned_open", 0);
            if (unassigned > 0 && texts.unassigned) {
                draw.icon(peopleShape::warning, QRect(x, chip.center().y() - 7, 14, 14), warningAmber);
                x += 16;
                // The warning gets whatever is left up to the chip's right edge. On a chip cut
                // down to the width of the row it is shortened with an ellipsis instead of running
                // out.
                draw.text(QRect(x, chip.top(), chip.right() - x, chip.height()),
                          texts.unassigned(int(unassigned)), pixelFont(10.5), warningAmber.darker(130));
            }
        }
        break;
    }
    case Kind::employee: {
        const Json& employee = row.data;
        const Json user = mapAt(employee, "user");
        const bool open = m_model.isOpen(employee);
        // Needs the same open state and width that sizeHint used, or the card would not fill the
        // height the view gave it.
        const EmployeeCardGeometry geometry = DepartmentModel::cardGeometry(employee, open, area);
        painter->setPen(QPen(colors.divider, 1));
        painter->setBrush(colors.surface);
        painter->drawRoundedRect(draw(geometry.card), 12, 12);
        const int top = geometry.card.top() + departmentPadding;
        const int cardLeft = geometry.card.left() + departmentPadding;
        const int inner = geometry.card.width() - 2 * departmentPadding;
        paintAvatar(*painter, draw(QRect(cardLeft, top + 4, 36, 36)), userDisplayName(user),
                    m_pictures.picture(optionalText(user, "avatar_url").value_or(QString())));
        const int textX = cardLeft + 48;
        // The name and email end 8 pixels before the toggle or, on a card without one, at the
        // card's padding.
        const int textWidth = (geometry.toggle.isEmpty() ? geometry.card.right() - departmentPadding
                                                         : geometry.toggle.left() - 8) -
                              textX;
        draw.text(QRect(textX, top + 2, textWidth, 20), userDisplayName(user), pixelFont(14, QFont::Bold),
                  colors.text);
        draw.text(QRect(textX, top + 22, textWidth, 18), optionalText(user, "email").value_or(QString()),
                  pixelFont(11.5), colors.neutral500);
        if (!geometry.toggle.isEmpty())
            draw.icon(open ? peopleShape::chevronUp : peopleShape::chevronDown,
                      geometry.toggle.adjusted(4, 4, -4, -4), colors.neutral700);

        const int statsTop = top + cardHeader;
        const int column = inner / 3;
        // Tested apart from the value so that an age of 0 days is shown as an age, while a missing
        // or non-numeric one becomes a dash in the normal colour. An age of 13 is still drawn
        // normally and 14 is red.
        const bool hasOldest = employee.is_object() && employee.contains("oldest_open_days") &&
                               employee["oldest_open_days"].is_number();
        const qint64 oldest = integerAt(employee, "oldest_open_days", -1);
        const struct {
            QString value;
            QString label;
            QColor color;
        } stats[] = {
            {countText(employee, "open"), texts.open, colors.text},
            {countText(employee, "done_week"), texts.doneWeek, colors.text},
            {hasOldest && texts.days ? texts.days(int(oldest)) : QStringLiteral("—"), texts.oldestOpen,
             hasOldest && oldest >= lateDays ? lateRed : colors.text},
        };
        for (int i = 0; i < 3; ++i) {
            // The column width is a whole division: an inner width of 352 gives three columns of
            // 117 and leaves one pixel over at the end.
            const QRect cell(cardLeft + i * column, statsTop, column, statsHeight);
            draw.text(QRect(cell.left(), cell.top() + 2, cell.width(), 24), stats[i].value,
                      pixelFont(18, QFont::ExtraBold), stats[i].color, Qt::AlignHCenter | Qt::AlignVCenter);
            draw.text(QRect(cell.left(), cell.top() + 26, cell.width(), 16), stats[i].label, pixelFont(10.5),
                      colors.neutral500, Qt::AlignHCenter | Qt::AlignVCenter);
        }
        const std::vector<Json> tasks = listAt(employee, "tasks");
        if (tasks.empty()) {
            // Fits in the 22 pixels cardGeometry adds for a card without tasks.
            draw.text(QRect(cardLeft, statsTop + statsHeight, inner, 20), texts.nothingAssigned,
                      pixelFont(12), colors.neutral500);
            break;
        }
        if (!open)
            break;
        painter->setPen(QPen(colors.divider, 1));
        // Lies within the 9 pixel gap cardGeometry leaves between the stats and the first task.
        const QRect line = draw(QRect(cardLeft, statsTop + statsHeight + 4, inner, 1));
        painter->drawLine(line.topLeft(), line.topRight());
        for (std::size_t i = 0; i < tasks.size(); ++i) {
            const Json& task = tasks[i];
            const QRect rect = geometry.tasks[i];
            const int daysWidth = 56;
            // Has to repeat the width and title height from cardGeometry, since the tag line is
            // placed from the bottom of this rectangle.
            const QRect titleArea(
                rect.left(), rect.top() + taskPadding, rect.width() - 70,
                titleHeight(optionalText(task, "title").value_or(QString()), rect.width() - 70));
            // Set again for each task, because the texts drawn for the one before leave their own
            // colour in the pen.
            painter->setPen(colors.text);
            drawTitle(*painter, draw(titleArea), optionalText(task, "title").value_or(QString()),
                      option.direction);
            int x = rect.left();
            // bottom() is the last pixel row inside the rectangle, so adding 5 leaves the gap of 4
            // that the task's height allows for.
            const int tagTop = titleArea.bottom() + 5;
            const Json project = mapAt(task, "project");
            const QString projectName = optionalText(project, "name").value_or(QString());
            const QColor projectColor = AppColors::fromHex(optionalText(project, "color"));
            const QFont tagFont = pixelFont(10.5, QFont::Bold);
            // The 12 is 6 pixels of padding on either side of the name. The cap at half the width,
            // like the third for the status below, keeps a long name from pushing the other tags
            // off the line.
            const int projectWidth =
                std::min(rect.width() / 2, QFontMetrics(tagFont).horizontalAdvance(projectName) + 12);
            QColor tint = projectColor;
            tint.setAlphaF(0.15);
            painter->setPen(Qt::NoPen);
            painter->setBrush(tint);
            painter->drawRoundedRect(draw(QRect(x, tagTop, projectWidth, 18)), 6, 6);
            draw.text(QRect(x + 6, tagTop, projectWidth - 12, 18), projectName, tagFont, projectColor);
            x += projectWidth + 6;
            const QString status = optionalText(task, "status").value_or(QString());
            if (!status.isEmpty()) {
                const QFont statusFont = pixelFont(10.5, QFont::DemiBold);
                const int statusWidth =
                    std::min(rect.width() / 3, QFontMetrics(statusFont).horizontalAdvance(status) + 12);
                painter->setPen(Qt::NoPen);
                painter->setBrush(colors.fill);
                painter->drawRoundedRect(draw(QRect(x, tagTop, statusWidth, 18)), 6, 6);
                draw.text(QRect(x + 6, tagTop, statusWidth - 12, 18), status, statusFont, colors.neutral700);
                x += statusWidth + 6;
            }
            // A priority without a colour draws no flag and takes no room, so what follows moves
            // up.
            if (const auto flag = priorityColor(integerAt(task, "priority", 0))) {
                draw.icon(peopleShape::flag, QRect(x, tagTop + 2, 14, 14), *flag);
                x += 20;
            }
            const qint64 assignees = integerAt(task, "assignee_count", 1);
            // Counts the assignees beyond the first: three show as +2, and one, which is also
            // assumed when the number is missing, shows nothing.
            if (assignees > 1)
                draw.text(QRect(x, tagTop, 40, 18), QStringLiteral("+") + QString::number(assignees - 1),
                          pixelFont(10.5), colors.neutral500);
            const qint64 days = integerAt(task, "days_open", 0);
            const QRect daysArea(rect.right() - 18 - daysWidth, rect.top(), daysWidth, rect.height());
            // The age is centred over the full height of the task, beside the title and the tags.
            // Without a text function the bare number is drawn.
            draw.text(daysArea, texts.days ? texts.days(int(days)) : QString::number(days),
                      pixelFont(11.5, QFont::Bold), days >= lateDays ? lateRed : colors.neutral500,
                      Qt::AlignRight | Qt::AlignVCenter);
            // The mirroring moves the icon's rectangle but does not flip the picture, so a
            // right-to-left layout needs the arrow that points the other way.
            draw.icon(option.direction == Qt::RightToLeft ? peopleShape::chevronStart
                                                          : peopleShape::chevronEnd,
                      QRect(rect.right() - 18, rect.center().y() - 9, 18, 18), colors.neutral400);
        }
        break;
    }
    }
    // The control that keys act on, outlined while the list has the focus.
    const DepartmentTarget& focus = m_model.focusTarget();
    const auto* view = qobject_cast<const QWidget*>(option.widget);
    // A row number alone would also outline a control in a list that keys do not reach, so the
    // view itself must have the focus.
    if (focus.row == index.row() && view && view->hasFocus()) {
        const QRect target = m_model.targetRect(focus, area);
        if (!target.isEmpty()) {
            painter->setPen(QPen(colors.accent, 2));
            painter->setBrush(Qt::NoBrush);
            // Drawn one pixel outside the target so that the outline surrounds the control's edge.
            painter->drawRoundedRect(QRectF(draw(target)).adjusted(-1, -1, 1, 1), 8, 8);
        }
    }
    painter->restore();
}

} // namespace tavrik::ui
