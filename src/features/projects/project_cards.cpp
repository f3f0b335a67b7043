/*
 * Lists projects as painted cards that can be opened, reordered and given a menu. The model keeps
 * the ids of the rows it has announced and reads the project data live from the controller, so
 * refresh() must follow a change of the controller's list. The delegate computes one set of
 * rectangles per card, and the view uses the same set for hit-testing that the delegate uses for
 * painting. Clicks and menus leave the view as signals, while a drag or Ctrl+Up/Down goes to the
 * controller's moveProject as a row and a target slot.
 */
#include "features/projects/project_cards.h"

#include "core/theme/app_colors.h"
#include "features/project_tasks/project_format.h"
#include "features/project_tasks/project_icons.h"
#include "features/projects/projects_controller.h"
#include "features/shared/icons.h"
#include "features/shared/row_text.h"
#include "features/sharing/shared_chip.h"
#include "l10n/gen/app_localizations.h"

#include <QApplication>
#include <QDrag>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>

namespace tavrik::ui {

namespace {

constexpr int projectCardsSideMargin = 12;
constexpr int projectCardGap = 6;
constexpr int projectCardPadding = 12;
constexpr int handleWidth = 24;
constexpr int projectDotSize = 10;
constexpr int menuWidth = 28;
constexpr int pinSize = 16;
constexpr int sharedChipGap = 2;
// Marks drags of a card row; the drag handlers also check the source, because the row number it
// carries means something only in the view that started the drag.
const QString dragMime = QStringLiteral("application/x-tavrik-project-row");

QFont nameFont(const QFont& base)
{
    QFont font = base;
    font.setBold(true);
    return font;
}

QFont projectCardSmallFont(const QFont& base)
{
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * 0.85);
    return font;
}

QFont pillFont(const QFont& base)
{
    QFont font = projectCardSmallFont(base);
    font.setWeight(QFont::DemiBold);
    return font;
}

// Counts the lines a name takes at this width, capped at two: a name that would need three counts
// as 2. An empty name or a width of zero or less counts as 1, so a card keeps room for a name
// line. sizeHint, parts and paint all use this count and must agree, or the chip and dates would
// overlap the name.
int nameLines(const QString& text, const QFont& font, int width)
{
    if (width <= 0)
        return 1;
    QTextLayout layout(text, font);
    QTextOption option;
    // Breaks inside a word when it is wider than the line, so one long word can also take two
    // lines.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    while (lines < 2) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        ++lines;
    }
    layout.endLayout();
    return std::max(lines, 1);
}

} // namespace

ProjectsModel::ProjectsModel(const ProjectsController& controller, QObject* parent)
    : QAbstractListModel(parent)
    , m_controller(controller)
{
    refresh();
}

int ProjectsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_ids.size());
}

QVariant ProjectsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const db::Project& project = projectAt(index.row());
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return project.name;
    if (role == Qt::UserRole)
        return project.id;
    return {};
}

// Reads the controller's current list, not m_ids, so between a change there and the next refresh()
// a row may give another project than idAt does. The row must exist in the controller's list.
const db::Project& ProjectsModel::projectAt(int row) const
{
    return m_controller.shown().at(std::size_t(row));
}

// Compares ids in order. The same ids in the same places mean that only contents may have changed,
// so dataChanged is enough and the current card stays. An added, removed or moved project resets
// the model: [a, b, c] becoming [b, a, c] does so.
void ProjectsModel::refresh()
{
    std::vector<QString> ids;
    for (const db::Project& project : m_controller.shown())
        ids.push_back(project.id);
    if (ids == m_ids) {
        // An empty list has no first or last index to report.
        if (!m_ids.empty())
            emit dataChanged(index(0), index(int(m_ids.size()) - 1));
        return;
    }
    // Rows that left or moved: the list is laid out anew, the scroll position stays.
    beginResetModel();
    // The swap happens between the two reset calls, so handlers of modelAboutToBeReset still get
    // the old ids from idAt.
    m_ids = std::move(ids);
    endResetModel();
}

ProjectCardDelegate::ProjectCardDelegate(const ProjectsController& controller,
                                         std::function<const AppLocalizations&()> l10n,
                                         std::function<QString()> language, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_controller(controller)
    , m_l10n(std::move(l10n))
    , m_language(std::move(language))
{
}

// The first matching case wins: an ongoing project updated today gets the active "updated today"
// label, and a paused one with an end date shows that date. The rest get the plain status label,
// active only when completed, so a paused project without a date also ends up here.
std::pair<QString, bool> ProjectCardDelegate::statusOf(const db::Project& project) const
{
    const AppLocalizations& l10n = m_l10n();
    const bool updated = m_controller.updatedToday(project.id);
    if (project.status == u"ongoing" && updated)
        return {l10n.projectsUpdatedToday(), true};
    if (project.status == u"paused" && project.pausedUntil)
        return {
            l10n.projectPausedUntil(projectDate(*project.pausedUntil, DatePattern::monthDay, m_language())),
            false};
    return {AppColors::projectStatusLabelL10n(l10n, project.status), project.status == u"completed"};
}

QString ProjectCardDelegate::datesLine(const db::Project& project) const
{
    const AppLocalizations& l10n = m_l10n();
    QString line = l10n.projectStarted(projectDate(project.startDate, DatePattern::monthDay, m_language()));
    if (project.deadline)
        line += QStringLiteral(" · ") +
                l10n.projectsDue(projectDate(*project.deadline, DatePattern::monthDay, m_language()));
    return line;
}

// Lays out one card for painting, sizing and hit-testing. Offsets are counted from the start edge
// of the card, and startRect is given the direction to place them. The pill is as wide as its
// label, so the text width depends on the status, the pin and the language.
ProjectCardParts ProjectCardDelegate::parts(const QRect& rect, const db::Project& project,
                                            Qt::LayoutDirection direction, const QFont& font) const
{
    ProjectCardParts parts;
    // Half the gap goes above and half below, so neighbouring cards are 3 + 3 = 6 apart.
    parts.card = rect.adjusted(projectCardsSideMargin, projectCardGap / 2, -projectCardsSideMargin,
                               -projectCardGap / 2);
    const QRect& card = parts.card;
    const int middle = card.height() / 2;
    parts.handle = startRect(card, 4, 0, handleWidth, card.height(), direction);
    parts.dot = startRect(card, 4 + handleWidth + 4, middle - projectDotSize / 2, projectDotSize,
                          projectDotSize, direction);
    // 4 + 24 + 4 + 10 + 10 = 52. The handle's room is kept even when reordering is off, so names
    // do not shift.
    const int textStart = 4 + handleWidth + 4 + projectDotSize + 10;
    // From the end edge: the menu, the pill, the pin.
    const int width = card.width();
    // From here end moves towards the start as each part takes its room. On a card 376 wide it is
    // 344 after the menu, 268 after a pill 70 wide with its gap of 6, and 246 after a pin.
    int end = width - 4 - menuWidth;
    parts.menu = startRect(card, end, 0, menuWidth, card.height(), direction);
    const QString label = statusOf(project).first;
    const int pillWidth = QFontMetrics(pillFont(font)).horizontalAdvance(label) + 16;
    const int pillHeight = QFontMetrics(pillFont(font)).height() + 6;
    end -= 6 + pillWidth;
    parts.status = startRect(card, end, middle - pillHeight / 2, pillWidth, pillHeight, direction);
    if (isPinned(project)) {
        end -= 6 + pinSize;
        parts.pin = startRect(card, end, middle - pinSize / 2, pinSize, pinSize, direction);
    }
    // With end at 246 the text is 246 - 8 - 52 = 186 wide. On a very narrow card the width stops
    // at 0 instead of going negative.
    parts.text = startRect(card, textStart, projectCardPadding, std::max(0, end - 8 - textStart),
                           card.height() - 2 * projectCardPadding, direction);
    if (SharedChip::shownFor(project.sharedRole)) {
        // The chip hangs under the name, so the name's line count has to be known first.
        const int nameHeight = nameLines(project.name, nameFont(font), parts.text.width()) *
                               QFontMetrics(nameFont(font)).height();
        parts.sharedChip = QRect(parts.text.left(), parts.text.top() + nameHeight + sharedChipGap,
                                 parts.text.width(), SharedChip::chipHeight(font));
    }
    return parts;
}

// The index must come from a ProjectsModel, as the cast is unchecked.
QSize ProjectCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const db::Project& project = static_cast<const ProjectsModel*>(index.model())->projectAt(index.row());
    const QFont& font = option.font;
    // Only the text width is used from this layout. It depends on neither the height nor the
    // direction, so the 60 and LeftToRight are arbitrary.
    const ProjectCardParts p = parts(QRect(0, 0, option.rect.width(), 60), project, Qt::LeftToRight, font);
    const int lines = nameLines(project.name, nameFont(font), p.text.width());
    const int chip =
        SharedChip::shownFor(project.sharedRole) ? sharedChipGap + SharedChip::chipHeight(font) : 0;
    // Must add up to what paint stacks. With a name line of 20, two lines, no chip and a small
    // font of 14, it is 24 + 40 + 0 + 4 + 14 + 6 = 88.
    const int height = 2 * projectCardPadding + lines * QFontMetrics(nameFont(font)).height() + chip + 4 +
                       QFontMetrics(projectCardSmallFont(font)).height() + projectCardGap;
    return {option.rect.width(), height};
}

void ProjectCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const
{
    const db::Project& project = static_cast<const ProjectsModel*>(index.model())->projectAt(index.row());
    const AppPalette& c = AppColors::current();
    const Qt::LayoutDirection direction = option.direction;
    const ProjectCardParts p = parts(option.rect, project, direction, option.font);
    const qreal dpr = painter->device()->devicePixelRatioF();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The card that keys act on is outlined in the accent.
    const bool focused = option.state & QStyle::State_HasFocus;
    // Insets the outline by half the pen width, 1 for the 2-wide pen and 0.5 for the 1-wide one,
    // so the stroke stays inside the card.
    const qreal edge = focused ? 1 : 0.5;
    painter->setPen(focused ? QPen(c.accent, 2) : QPen(c.divider, 1));
    painter->setBrush(option.state & QStyle::State_MouseOver ? c.fill : c.surface);
    painter->drawRoundedRect(QRectF(p.card).adjusted(edge, edge, -edge, -edge), 12, 12);

    // The handle is drawn under the same condition that lets mousePressEvent start a drag.
    if (m_controller.canReorder()) {
        const QRect glyph(p.handle.center() - QPoint(9, 9), QSize(18, 18));
        painter->drawPixmap(glyph, shapePixmap(projectIcons::dragHandle, c.neutral400, 18, dpr));
    }
    painter->setPen(Qt::NoPen);
    painter->setBrush(AppColors::fromHex(project.color));
    painter->drawEllipse(p.dot);

    const QFont name = nameFont(option.font);
    const int nameHeight = nameLines(project.name, name, p.text.width()) * QFontMetrics(name).height();
    drawBidiText(*painter, QRect(p.text.topLeft(), QSize(p.text.width(), nameHeight)), project.name, name,
                 c.text, 2);
    int below = p.text.top() + nameHeight;
    if (!p.sharedChip.isEmpty()) {
        // The chip rectangle is set only when shownFor accepts the role, and dereferencing
        // sharedRole here relies on that.
        SharedChip::paintChip(*painter, p.sharedChip, option.font, m_l10n(),
                              project.ownerName.value_or(QString()), *project.sharedRole, direction);
        // QRect::bottom() is the last row inside the rectangle, so the next free one is one
        // further.
        below = p.sharedChip.bottom() + 1;
    }
    const QFont small = projectCardSmallFont(option.font);
    painter->setFont(small);
    painter->setPen(c.neutral500);
    const QRect dates(p.text.left(), below + 4, p.text.width(), QFontMetrics(small).height());
    // AlignAbsolute keeps Qt from mirroring the alignment a second time in right-to-left layouts,
    // as the side is already chosen here.
    painter->drawText(dates,
                      Qt::AlignVCenter | Qt::AlignAbsolute |
                          (direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft),
                      QFontMetrics(small).elidedText(datesLine(project), Qt::ElideRight, dates.width()));

    if (isPinned(project))
        painter->drawPixmap(p.pin, shapePixmap(projectIcons::pin, c.neutral500, pinSize, dpr));

    const auto [label, active] = statusOf(project);
    painter->setPen(Qt::NoPen);
    painter->setBrush(active ? c.accent100 : c.fill);
    painter->drawRoundedRect(p.status, 8, 8);
    painter->setFont(pillFont(option.font));
    painter->setPen(active ? c.accent700 : c.neutral700);
    painter->drawText(p.status, Qt::AlignCenter, label);

    // Matches the ownership checks in mouseReleaseEvent and openMenu: where no dots are drawn, no
    // menu opens.
    if (ownsProject(project)) {
        const QRect glyph(p.menu.center() - QPoint(9, 9), QSize(18, 18));
        painter->drawPixmap(glyph, shapePixmap(projectIcons::moreVert, c.neutral500, 18, dpr));
    }
    painter->restore();
}

// Takes over the delegate and the model by becoming their parent, because setItemDelegate and
// setModel do not take ownership.
ProjectCardsView::ProjectCardsView(ProjectsController& controller, ProjectCardDelegate* delegate,
                                   ProjectsModel* model, QWidget* parent)
    : QListView(parent)
    , m_controller(controller)
    , m_delegate(delegate)
    , m_model(model)
{
    setObjectName(QStringLiteral("projectCards"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    setSpacing(0);
    delegate->setParent(this);
    model->setParent(this);
    setItemDelegate(delegate);
    // Has to come before the reset connections below. Slots run in connection order, so the base
    // view clears its current index first and keepCurrentCard then sets the new one; the other way
    // round the restored card would be lost.
    setModel(model);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    // Room under the last card for the floating button.
    setViewportMargins(0, 8, 0, 80);
    // Remembers the current card by id, since its row number may mean another project after the
    // reset. With no current card the id is empty and nothing is restored.
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        const QModelIndex current = currentIndex();
        m_currentId = current.isValid() ? m_model->idAt(current.row()) : QString();
    });
    connect(model, &QAbstractItemModel::modelReset, this, &ProjectCardsView::keepCurrentCard);
}

// If the remembered project has left the list, no row matches and the list stays without a current
// card.
void ProjectCardsView::keepCurrentCard()
{
    for (int row = 0; row < m_model->rowCount() && !m_currentId.isEmpty(); ++row) {
        if (m_model->idAt(row) == m_currentId) {
            setCurrentIndex(m_model->index(row));
            scrollTo(currentIndex());
            return;
        }
    }
}

// Passes the view's own direction and font, which the base view also puts into the paint options,
// so clicks land on the parts as drawn.
ProjectCardParts ProjectCardsView::partsOf(int row) const
{
    const QModelIndex index = m_model->index(row);
    return m_delegate->parts(visualRect(index), m_model->projectAt(row), layoutDirection(), font());
}

void ProjectCardsView::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    // Names wrap by the width, so the card heights follow it.
    scheduleDelayedItemsLayout();
}

// Only records the press; opening waits for the release and dragging for enough movement. The base
// handler is not called, so the current card does not change yet. A press with another button or
// beside the cards stores -1, which the move and release handlers take as nothing pressed.
void ProjectCardsView::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    m_pressedRow = index.isValid() && event->button() == Qt::LeftButton ? index.row() : -1;
    m_pressPoint = event->position().toPoint();
    m_pressedOnHandle =
        m_pressedRow >= 0 && m_controller.canReorder() && partsOf(m_pressedRow).handle.contains(m_pressPoint);
    event->accept();
}

void ProjectCardsView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressedRow >= 0 && m_pressedOnHandle && (event->buttons() & Qt::LeftButton) &&
        (event->position().toPoint() - m_pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
        const int row = m_pressedRow;
        // Cleared before the drag starts, because exec() returns only when the drag is over and a
        // release after it must not open the card.
        m_pressedRow = -1;
        startCardDrag(row);
        return;
    }
    QListView::mouseMoveEvent(event);
}

void ProjectCardsView::mouseReleaseEvent(QMouseEvent* event)
{
    const int row = m_pressedRow;
    m_pressedRow = -1;
    // A click counts only when pressed and released on the same card. A press on the handle never
    // opens it, even if the pointer did not move far enough to drag.
    if (row < 0 || indexAt(event->position().toPoint()).row() != row || m_pressedOnHandle)
        return;
    const db::Project& project = m_model->projectAt(row);
    setCurrentIndex(m_model->index(row));
    if (ownsProject(project) && partsOf(row).menu.contains(event->position().toPoint())) {
        openMenu(row);
        return;
    }
    emit openRequested(project.id);
}

void ProjectCardsView::openMenu(int row)
{
    const db::Project& project = m_model->projectAt(row);
    if (!ownsProject(project))
        return;
    const QRect dots = partsOf(row).menu;
    const QPoint corner = layoutDirection() == Qt::RightToLeft ? dots.bottomLeft() : dots.bottomRight();
    emit menuRequested(project, viewport()->mapToGlobal(corner));
}

void ProjectCardsView::keyPressEvent(QKeyEvent* event)
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return QListView::keyPressEvent(event);
    const int row = current.row();
    // Ctrl must be the only modifier; Ctrl+Shift+Down goes on to the base view.
    const bool moving = event->modifiers() == Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        emit openRequested(m_model->projectAt(row).id);
        return;
    case Qt::Key_Up:
        if (!moving)
            break;
        // At the first row the key is swallowed and nothing moves. Otherwise the slot before the
        // previous card is the target: from row 2 it is slot 1.
        if (row > 0)
            dropRow(row, row - 1);
        return;
    case Qt::Key_Down:
        if (!moving)
            break;
        // The slot after the next card.
        if (row + 1 < m_model->rowCount())
            dropRow(row, row + 2);
        return;
    default:
        break;
    }
    QListView::keyPressEvent(event);
}

void ProjectCardsView::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu key acts on the current card wherever the pointer is; a right click acts on the
    // card under it.
    const QModelIndex index =
        event->reason() == QContextMenuEvent::Keyboard ? currentIndex() : indexAt(event->pos());
    if (index.isValid())
        openMenu(index.row());
}

void ProjectCardsView::startCardDrag(int row)
{
    const QRect card = partsOf(row).card;
    // Sized in device pixels and then marked with the ratio, so the picture stays sharp: a 376 by
    // 82 card at ratio 2 takes 752 by 164 pixels.
    QPixmap picture(card.size() * devicePixelRatioF());
    picture.setDevicePixelRatio(devicePixelRatioF());
    picture.fill(Qt::transparent);
    viewport()->render(&picture, {}, QRegion(card), QWidget::DrawChildren);
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    data->setData(dragMime, QByteArray::number(row));
    drag->setMimeData(data);
    drag->setPixmap(picture);
    // Keeps the pointer on the same spot of the picture where the card was pressed.
    drag->setHotSpot(m_pressPoint - card.topLeft());
    drag->exec(Qt::MoveAction);
    // Also removes the landing line after a drag that ended without a drop here.
    m_dropSlot = -1;
    viewport()->update();
}

// Slots lie between cards and run from 0 to the row count, which means after the last card. The
// middle of a card decides: with three cards 88 tall from y 0, y 100 is above the middle of row 1
// and gives slot 1, while y 250 is below the last middle and gives 3.
int ProjectCardsView::dropSlotAt(const QPoint& point) const
{
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QRect rect = visualRect(m_model->index(row));
        if (point.y() < rect.center().y())
            return row;
    }
    return m_model->rowCount();
}

// Both numbers refer to the order before the move: from is a row and to is the slot in front of
// row to. Moving row 1 down by one is therefore (1, 3), not (1, 2).
void ProjectCardsView::dropRow(int from, int to)
{
    m_controller.moveProject(from, to);
}

void ProjectCardsView::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->source() == this && event->mimeData()->hasFormat(dragMime))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ProjectCardsView::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->source() != this || !event->mimeData()->hasFormat(dragMime)) {
        event->ignore();
        return;
    }
    m_dropSlot = dropSlotAt(event->position().toPoint());
    event->acceptProposedAction();
    // Repaints the whole viewport, as the landing line may have to vanish in one place and appear
    // in another.
    viewport()->update();
}

void ProjectCardsView::dragLeaveEvent(QDragLeaveEvent*)
{
    m_dropSlot = -1;
    viewport()->update();
}

void ProjectCardsView::dropEvent(QDropEvent* event)
{
    if (event->source() != this || !event->mimeData()->hasFormat(dragMime)) {
        event->ignore();
        return;
    }
    const int from = event->mimeData()->data(dragMime).toInt();
    // Worked out again from the drop point, so the result does not depend on the last move event.
    const int to = dropSlotAt(event->position().toPoint());
    m_dropSlot = -1;
    event->acceptProposedAction();
    dropRow(from, to);
}

void ProjectCardsView::paintEvent(QPaintEvent* event)
{
    QListView::paintEvent(event);
    // -1 means that no drag is over the list.
    if (m_dropSlot < 0)
        return;
    // The line where the dragged card will land.
    int y = 0;
    if (m_model->rowCount() == 0)
        return;
    // The slot after the last card has no row of its own, so its line is drawn at the bottom of
    // the last one.
    if (m_dropSlot < m_model->rowCount())
        y = visualRect(m_model->index(m_dropSlot)).top();
    else
        y = visualRect(m_model->index(m_model->rowCount() - 1)).bottom();
    QPainter painter(viewport());
    painter.setPen(QPen(AppColors::current().accent, 2));
    painter.drawLine(projectCardsSideMargin, y, viewport()->width() - projectCardsSideMargin, y);
}

} // namespace tavrik::ui
