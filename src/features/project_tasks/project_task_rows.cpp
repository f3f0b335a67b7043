/*
 * Draws a project's tasks as rows of fixed height and turns mouse, keyboard and tooltip events on
 * them into signals that carry the task. The model holds the tasks along with the colour, states,
 * checklist counts, Today ids and read-only flag that the rows show. The delegate's parts() works
 * out the rectangles of a row's controls; painting, clicks and tooltips all use it, so a change of
 * layout there moves what is drawn and what reacts together. Nothing here changes a task: the view
 * emits requests, and rows change once new data is handed to the model's setters.
 */
#include "features/project_tasks/project_task_rows.h"

#include "core/theme/app_colors.h"
#include "features/project_tasks/assignees.h"
#include "features/project_tasks/project_format.h"
#include "features/shared/priority_flag.h"
#include "features/project_tasks/project_icons.h"
#include "features/project_tasks/tick_box.h"
#include "features/shared/icons.h"
#include "features/shared/row_text.h"
#include "features/task_editor/editor_icons.h"
#include "l10n/gen/app_localizations.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QToolTip>

namespace tavrik::ui {

namespace {

constexpr int startInset = 14;
constexpr int endInset = 10;
constexpr int tickSize = 18;
constexpr int avatarSize = 20;
// Smaller than avatarSize, so neighbouring avatars overlap by 20 - 14 = 6 pixels.
constexpr int avatarStep = 14;
// The button areas are larger than the icons painted in their middle: 26 around an 18 pixel Today
// icon, and 24 around a 16 pixel flag.
constexpr int rowIconButtonSize = 26;
constexpr int flagButton = 24;
constexpr int longPressMs = 500;
constexpr int checklistIcon = 12;

QFont titleFont(const QFont& base)
{
    QFont font = base;
    font.setPixelSize(14);
    font.setWeight(QFont::Medium);
    return font;
}

// parts() measures the state, date, checklist and "+N" texts with this font and paint() draws them
// with it. Using another font in one of the two would make texts overflow their rectangles.
QFont endFont(const QFont& base)
{
    QFont font = base;
    font.setPixelSize(11);
    font.setWeight(QFont::DemiBold);
    return font;
}

QString checklistText(const SubTaskCount& count)
{
    return QStringLiteral("%1/%2").arg(count.done).arg(count.total);
}

// An empty name still gets a visible mark in its circle.
QString initialOf(const QString& name)
{
    return name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper();
}

} // namespace

QString displayedState(const db::ProjectTask& task, const QStringList& states)
{
    if (states.isEmpty())
        return {};
    // A status missing from the list is ignored rather than shown. With the states "Open", "Doing"
    // and "Done", a task whose status is "Waiting" shows "Done" if it has a done date and "Open"
    // if not.
    if (task.status && !task.status->isEmpty() && states.contains(*task.status))
        return *task.status;
    return task.doneDate ? states.last() : states.first();
}

int ProjectTaskRowsModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: rows exist under the invalid root index, and a row has no children.
    return parent.isValid() ? 0 : int(m_tasks.size());
}

QVariant ProjectTaskRowsModel::data(const QModelIndex& index, int role) const
{
    // taskAt() uses at(), which throws for a row past the end, so an outdated index has to be
    // turned away first. paint() reads the tasks directly and does not go through these roles.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const db::ProjectTask& task = taskAt(index.row());
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return task.title;
    if (role == Qt::UserRole)
        return task.id;
    if (role == Qt::CheckStateRole)
        return task.doneDate ? Qt::Checked : Qt::Unchecked;
    return {};
}

// Picks the smallest change notice that fits. With A, B shown, the list A, B, C repaints A or B if
// they differ and inserts row 2; B, A or just A resets the model. A reset makes the view lose its
// current row, so it is kept for lists that did not simply grow or change in place.
void ProjectTaskRowsModel::setTasks(std::vector<db::ProjectTask> tasks)
{
    const std::size_t kept = std::min(tasks.size(), m_tasks.size());
    bool sameStart = true;
    for (std::size_t i = 0; i < kept && sameStart; ++i)
        sameStart = tasks[i].id == m_tasks[i].id;
    // The size test is needed besides the ids: going from A, B, C to A, B matches on both compared
    // rows, yet a row has gone.
    if (!sameStart || tasks.size() < m_tasks.size()) {
        beginResetModel();
        m_tasks = std::move(tasks);
        endResetModel();
        return;
    }
    for (std::size_t i = 0; i < kept; ++i) {
        // Comparing whole tasks keeps unchanged rows from being repainted.
        if (tasks[i] == m_tasks[i])
            continue;
        m_tasks[i] = tasks[i];
        emit dataChanged(index(int(i)), index(int(i)));
    }
    if (tasks.size() > kept) {
        // The notice has to come before the vector grows, and its last row is inclusive: growing
        // from 2 to 3 tasks announces rows 2 to 2.
        beginInsertRows({}, int(kept), int(tasks.size()) - 1);
        m_tasks.insert(m_tasks.end(), tasks.begin() + std::ptrdiff_t(kept), tasks.end());
        endInsertRows();
    }
}

void ProjectTaskRowsModel::setLook(const QString& color, const QStringList& states)
{
    if (color == m_color && states == m_states)
        return;
    m_color = color;
    m_states = states;
    // An empty model has no first or last row to name in the signal.
    if (!m_tasks.empty())
        emit dataChanged(index(0), index(rowCount() - 1));
}

// Repaints just the rows whose count differs. The old counts stay in place until the loop has
// compared against them, so the move has to come last. A task missing from a map compares as a
// default-constructed count.
void ProjectTaskRowsModel::setChecklists(QHash<QString, SubTaskCount> counts)
{
    if (counts == m_checklists)
        return;
    for (int row = 0; row < rowCount(); ++row) {
        const QString& id = taskAt(row).id;
        if (counts.value(id) != m_checklists.value(id))
            emit dataChanged(index(row), index(row));
    }
    m_checklists = std::move(counts);
}

// Affects layout as well as paint: parts() leaves the Today button out for a viewer, which moves
// the checklist and avatars towards the end and widens the title, so all rows are repainted.
void ProjectTaskRowsModel::setReadOnly(bool readOnly)
{
    if (readOnly == m_readOnly)
        return;
    m_readOnly = readOnly;
    if (!m_tasks.empty())
        emit dataChanged(index(0), index(rowCount() - 1));
}

void ProjectTaskRowsModel::setOnToday(QSet<QString> ids)
{
    if (ids == m_onToday)
        return;
    for (int row = 0; row < rowCount(); ++row) {
        const QString& id = taskAt(row).id;
        // Only a row whose membership flips is repainted; ids of tasks outside this model have no
        // effect on the rows.
        if (ids.contains(id) != m_onToday.contains(id))
            emit dataChanged(index(row), index(row));
    }
    m_onToday = std::move(ids);
}

// Takes functions instead of values: they are called each time a text is built, so tooltips and
// dates follow the language in use at that moment.
ProjectTaskRowDelegate::ProjectTaskRowDelegate(std::function<const AppLocalizations&()> l10n,
                                               std::function<QString()> language, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_l10n(std::move(l10n))
    , m_language(std::move(language))
{
}

// Does not depend on the index, which the view's uniform item sizes and its own height calculation
// rely on.
QSize ProjectTaskRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return {option.rect.width(), rowHeight};
}

// The point must be in the same coordinates as the parts. A control the row lacks has an empty
// rectangle, which contains no point, so it needs no test of its own. The order matters: for a
// viewer, the view-only note has to win over the status hint below.
QString ProjectTaskRowDelegate::toolTip(const ProjectTaskRowsModel& model, const db::ProjectTask& task,
                                        const ProjectTaskRowParts& parts, const QPoint& point) const
{
    const AppLocalizations& l10n = m_l10n();
    const bool hasStatus = !model.states().isEmpty();
    if (model.isReadOnly() && (parts.tick.contains(point) || (hasStatus && parts.status.contains(point))))
        return l10n.taskViewOnly();
    if (parts.avatars.contains(point))
        return projectAssigneeNames(task).join(QStringLiteral(", "));
    if (parts.today.contains(point))
        return model.isOnToday(task.id) ? l10n.todayRemove() : l10n.todayPutOn();
    if (parts.flag.contains(point))
        return l10n.projectTaskPriority(AppColors::priorityLabelL10n(l10n, int(task.priority.value_or(0))));
    // Without states this rectangle holds the done date, which cannot be changed from here and
    // gets no tip.
    if (hasStatus && parts.status.contains(point))
        return l10n.projectChangeStatus();
    return {};
}

QString ProjectTaskRowDelegate::endText(const ProjectTaskRowsModel& model, int index) const
{
    const db::ProjectTask& task = model.taskAt(index);
    if (!model.states().isEmpty())
        return displayedState(task, model.states());
    if (task.doneDate)
        return projectDate(*task.doneDate, DatePattern::monthDay, m_language());
    return {};
}

// Lays the row out from its end inwards: status or date, flag, Today, checklist, avatars, with the
// title taking what is left. Offsets count from the row's start edge. For an editable open task
// without states, checklist or assignees in a row 600 wide, end goes from 590 to 566 for the flag
// and 540 for Today; the title starts at 14 + 18 + 10 = 42 and is 540 - 6 - 42 = 492 wide.
ProjectTaskRowParts ProjectTaskRowDelegate::parts(const QRect& row, const ProjectTaskRowsModel& model,
                                                  int index, Qt::LayoutDirection direction,
                                                  const QFont& font) const
{
    const db::ProjectTask& task = model.taskAt(index);
    ProjectTaskRowParts parts;
    const int middle = row.height() / 2;
    parts.tick = startRect(row, startInset, middle - tickSize / 2, tickSize, tickSize, direction);
    int end = row.width() - endInset;
    const QString text = endText(model, index);
    if (!text.isEmpty()) {
        const QFontMetrics metrics(endFont(font));
        const bool chip = !model.states().isEmpty();
        // The chip's extra 30 pixels match what paint() takes off around the text: 8 at the start
        // and 22 on the side of the arrow. Change both together.
        const int width = metrics.horizontalAdvance(text) + (chip ? 16 + 14 : 0);
        const int height = metrics.height() + (chip ? 6 : 0);
        end -= width;
        parts.status = startRect(row, end, middle - height / 2, width, height, direction);
        end -= 4;
    }
    end -= flagButton;
    parts.flag = startRect(row, end, middle - flagButton / 2, flagButton, flagButton, direction);
    // For a viewer the rectangle stays empty, and that alone keeps the button from being painted,
    // clicked or given a tip.
    if (!model.isReadOnly()) {
        end -= rowIconButtonSize;
        parts.today = startRect(row, end, middle - rowIconButtonSize / 2, rowIconButtonSize,
                                rowIconButtonSize, direction);
    }
    const SubTaskCount checklist = model.checklistOf(task.id);
    if (checklist.total > 0) {
        // Besides the text this holds 6 pixels of padding, the 12 pixel icon, a gap of 4 and
        // another 6 of padding, as paint() places them.
        const int width =
            checklistIcon + 4 + 12 + QFontMetrics(endFont(font)).horizontalAdvance(checklistText(checklist));
        end -= width + 4;
        parts.checklist = startRect(row, end, middle - 9, width, 18, direction);
    }
    const int names = int(projectAssigneeNames(task).size());
    if (names > 0) {
        // At most three circles are shown, and the rest become a number. Five names take 20 + 2 *
        // 14 = 48 pixels for the circles, plus 4 and the width of "+2".
        const int shown = std::min(names, 3);
        int width = avatarSize + (shown - 1) * avatarStep;
        if (names > 3)
            width += 4 + QFontMetrics(endFont(font)).horizontalAdvance(QStringLiteral("+%1").arg(names - 3));
        end -= width + 4;
        parts.avatars = startRect(row, end, middle - avatarSize / 2, width, avatarSize, direction);
    }
    const int titleStart = startInset + tickSize + 10;
    // In a narrow row the controls may use up all the space; the title then gets width 0 instead
    // of a negative one.
    parts.title = startRect(row, titleStart, 0, std::max(0, end - 6 - titleStart), row.height(), direction);
    return parts;
}

// Uses the same parts() as the mouse handling. The cast requires the view to show a
// ProjectTaskRowsModel directly: a proxy model in between would make it invalid.
void ProjectTaskRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    const auto& model = *static_cast<const ProjectTaskRowsModel*>(index.model());
    const db::ProjectTask& task = model.taskAt(index.row());
    const AppPalette& c = AppColors::current();
    const qreal dpr = painter->device()->devicePixelRatioF();
    const Qt::LayoutDirection direction = option.direction;
    const ProjectTaskRowParts p = parts(option.rect, model, index.row(), direction, option.font);
    const QColor projectColor = AppColors::fromHex(model.color());
    const bool done = task.doneDate.has_value();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The row that keys act on is marked as a hovered one is.
    if (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus))
        painter->fillRect(option.rect, c.fill);
    // The line belongs to the top of the lower row, so the first row has none. It leaves out the
    // inset on the start side, which is the right side in a right-to-left layout.
    if (index.row() > 0) {
        painter->setPen(QPen(c.divider, 1));
        const int y = option.rect.top();
        painter->drawLine(option.rect.left() + (direction == Qt::RightToLeft ? 0 : startInset), y,
                          option.rect.right() - (direction == Qt::RightToLeft ? startInset : 0), y);
    }

    drawTickBox(*painter, QRectF(p.tick), done, {projectColor, c.neutral400, !model.isReadOnly()});

    QFont title = titleFont(option.font);
    title.setStrikeOut(done);
    const int titleTop = p.title.top() + (p.title.height() - QFontMetrics(title).height()) / 2;
    drawBidiText(*painter, QRect(p.title.left(), titleTop, p.title.width(), QFontMetrics(title).height()),
                 task.title, title, done ? c.neutral400 : c.text, 1);

    const QStringList names = projectAssigneeNames(task);
    if (!names.isEmpty()) {
        QFont initial = option.font;
        initial.setPixelSize(10);
        initial.setBold(true);
        painter->setFont(initial);
        const int shown = std::min(int(names.size()), 3);
        for (int i = 0; i < shown; ++i) {
            const int offset = i * avatarStep;
            // QRect::right() is the last pixel inside the rectangle, hence the + 1 before the
            // circle's width is taken off. Offsets run 0, 14, 28 from the start side, and a later
            // circle covers part of the one before it; the outline in the surface colour keeps
            // them apart.
            const QRect circle =
                direction == Qt::RightToLeft
                    ? QRect(p.avatars.right() + 1 - avatarSize - offset, p.avatars.top(), avatarSize,
                            avatarSize)
                    : QRect(p.avatars.left() + offset, p.avatars.top(), avatarSize, avatarSize);
            painter->setPen(QPen(c.surface, 1.5));
            painter->setBrush(c.accent100);
            painter->drawEllipse(circle);
            painter->setPen(c.accent700);
            painter->drawText(circle, Qt::AlignCenter, initialOf(names[i]));
        }
        if (names.size() > 3) {
            painter->setFont(endFont(option.font));
            painter->setPen(c.neutral500);
            // The number sits at the end side of the rectangle, past the circles. The side is
            // already chosen by hand, and AlignAbsolute stops Qt from mirroring it a second time.
            painter->drawText(p.avatars,
                              Qt::AlignVCenter | Qt::AlignAbsolute |
                                  (direction == Qt::RightToLeft ? Qt::AlignLeft : Qt::AlignRight),
                              QStringLiteral("+%1").arg(names.size() - 3));
        }
    }

    const SubTaskCount checklist = model.checklistOf(task.id);
    if (checklist.total > 0) {
        // Cannot be true for an empty checklist, since a total of 0 never gets here.
        const bool complete = checklist.done == checklist.total;
        const QColor ink = complete ? c.accent700 : c.neutral500;
        painter->setPen(Qt::NoPen);
        painter->setBrush(complete ? c.accent100 : c.fill);
        painter->drawRoundedRect(p.checklist, 9, 9);
        const bool rtl = direction == Qt::RightToLeft;
        const QRect icon(rtl ? p.checklist.right() - 6 - checklistIcon : p.checklist.left() + 6,
                         p.checklist.center().y() - checklistIcon / 2, checklistIcon, checklistIcon);
        painter->drawPixmap(icon, editorPixmap(EditorIcon::checklist, ink, checklistIcon, dpr));
        painter->setFont(endFont(option.font));
        painter->setPen(ink);
        const QRect label = rtl ? p.checklist.adjusted(6, 0, -(10 + checklistIcon), 0)
                                : p.checklist.adjusted(10 + checklistIcon, 0, -6, 0);
        painter->drawText(label, Qt::AlignCenter, checklistText(checklist));
    }

    if (!p.today.isEmpty()) {
        const bool onToday = model.isOnToday(task.id);
        painter->drawPixmap(QRect(p.today.center() - QPoint(9, 9), QSize(18, 18)),
                            shapePixmap(onToday ? projectIcons::calendarCheck : projectIcons::calendarDay,
                                        onToday ? c.accent700 : c.neutral400, 18, dpr));
    }

    // A task without a priority counts as 0. The filled flag is drawn when the priority has a
    // colour, the other shape in grey when it has none.
    const std::optional<QColor> flagColor = priorityColor(task.priority.value_or(0));
    painter->drawPixmap(QRect(p.flag.center() - QPoint(8, 8), QSize(16, 16)),
                        shapePixmap(flagColor ? projectIcons::flagFilled : projectIcons::flag,
                                    flagColor.value_or(c.neutral400), 16, dpr));

    const QString text = endText(model, index.row());
    if (!text.isEmpty()) {
        painter->setFont(endFont(option.font));
        if (model.states().isEmpty()) {
            painter->setPen(c.neutral500);
            painter->drawText(p.status, Qt::AlignCenter, text);
        } else {
            // The last state stands for finished work, as in displayedState(), so its chip takes
            // the project's colour over a 15 percent tint of it.
            const bool last = text == model.states().last();
            QColor tint = projectColor;
            tint.setAlphaF(0.15);
            painter->setPen(Qt::NoPen);
            painter->setBrush(last ? tint : c.fill);
            painter->drawRoundedRect(p.status, 8, 8);
            const bool rtl = direction == Qt::RightToLeft;
            // Keeps the text clear of the 14 pixel arrow, which lies 6 pixels in from the end: 6 +
            // 14 plus a gap of 2 makes 22.
            const QRect label = p.status.adjusted(rtl ? 22 : 8, 0, rtl ? -8 : -22, 0);
            painter->setPen(last ? projectColor : c.neutral700);
            painter->drawText(label, Qt::AlignVCenter | Qt::AlignHCenter, text);
            const QRect arrow = rtl ? QRect(p.status.left() + 6, p.status.center().y() - 7, 14, 14)
                                    : QRect(p.status.right() - 19, p.status.center().y() - 7, 14, 14);
            painter->drawPixmap(
                arrow, shapePixmap(projectIcons::arrowDown, last ? projectColor : c.neutral500, 14, dpr));
        }
    }
    painter->restore();
}

// The view shows all its rows at full height and leaves scrolling to the page, hence no scroll
// bars and a fixed vertical size policy. It becomes the parent of the delegate and the model and
// deletes them with itself, so both must be created with new and not be shared with another view.
ProjectTaskRowsView::ProjectTaskRowsView(ProjectTaskRowDelegate* delegate, ProjectTaskRowsModel* model,
                                         QWidget* parent)
    : QListView(parent)
    , m_delegate(delegate)
    , m_model(model)
{
    setObjectName(QStringLiteral("projectTaskRows"));
    setFrameShape(QFrame::NoFrame);
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The current row still moves with clicks and keys; it is what the key handling and the focus
    // mark work from.
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    delegate->setParent(this);
    model->setParent(this);
    setItemDelegate(delegate);
    setModel(model);
    // sizeHint() depends on the number of rows, so the layout has to ask again when that changes.
    // modelReset has another signature than these two signals and cannot share the loop's list.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(model, signal, this, [this] { updateGeometry(); });
    connect(model, &QAbstractItemModel::modelReset, this, [this] { updateGeometry(); });
}

// Ten rows ask for 10 * 44 = 440 pixels. The minimum size is the same, so a layout does not
// squeeze rows out of sight.
QSize ProjectTaskRowsView::sizeHint() const
{
    return {QListView::sizeHint().width(), m_model->rowCount() * ProjectTaskRowDelegate::rowHeight};
}

// The rectangles are in viewport coordinates, like the positions of mouse and help events, and can
// be compared with those directly.
ProjectTaskRowParts ProjectTaskRowsView::partsOf(int row) const
{
    return m_delegate->parts(visualRect(m_model->index(row)), *m_model, row, layoutDirection(), font());
}

// Starts a possible click; the action itself waits for the release or the long press. Another
// button than the left makes the row current but leaves m_pressedRow at -1, so its release does
// nothing. A timer still running from an earlier press is stopped first, or it would fire for the
// new one.
void ProjectTaskRowsView::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    m_pressedRow = index.isValid() && event->button() == Qt::LeftButton ? index.row() : -1;
    if (index.isValid())
        setCurrentIndex(index);
    m_longPressed = false;
    if (m_longPress)
        killTimer(m_longPress);
    m_longPress = m_pressedRow >= 0 ? startTimer(longPressMs) : 0;
    event->accept();
}

void ProjectTaskRowsView::timerEvent(QTimerEvent* event)
{
    // The base class runs timers of its own, which have to reach it.
    if (event->timerId() != m_longPress)
        return QListView::timerEvent(event);
    killTimer(m_longPress);
    m_longPress = 0;
    // The model may have lost rows while the button was held.
    if (m_pressedRow < 0 || m_pressedRow >= m_model->rowCount())
        return;
    // Set before the signal, so the release that follows does not also count as a click on the
    // row.
    m_longPressed = true;
    emit actionsRequested(m_model->taskAt(m_pressedRow));
}

// Qt sends a second release after a double click. Since no press is recorded here, that release
// finds m_pressedRow at -1, and a double click acts just once, through its first click.
void ProjectTaskRowsView::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
}

// Completes a click if it ends on the row where it began and was not a long press. The controls
// are tested first; a click anywhere else in the row, such as on the title or avatars, asks to
// edit the task. For a viewer the tick, flag and status emit changeRefused instead, while opening
// the task stays possible.
void ProjectTaskRowsView::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_longPress) {
        killTimer(m_longPress);
        m_longPress = 0;
    }
    const int row = m_pressedRow;
    m_pressedRow = -1;
    const QPoint point = event->position().toPoint();
    if (row < 0 || m_longPressed || indexAt(point).row() != row)
        return;
    // A copy stays valid even if a slot replaces the model's tasks while it handles the signal.
    const db::ProjectTask task = m_model->taskAt(row);
    const ProjectTaskRowParts p = partsOf(row);
    if (p.tick.contains(point)) {
        if (m_readOnly)
            emit changeRefused(task);
        else
            emit tickRequested(task);
        return;
    }
    // Needs no read-only test: setReadOnly() passes the flag on to the model, and parts() then
    // gives no Today rectangle.
    if (p.today.contains(point)) {
        emit todayRequested(task);
        return;
    }
    if (p.flag.contains(point)) {
        if (m_readOnly)
            emit changeRefused(task);
        else
            emit priorityMenuRequested(task, viewport()->mapToGlobal(p.flag.bottomLeft()));
        return;
    }
    // Without states this is the done date, and a click on it opens the task like the rest of the
    // row.
    if (!m_model->states().isEmpty() && p.status.contains(point)) {
        if (m_readOnly)
            emit changeRefused(task);
        else
            emit statusMenuRequested(task, viewport()->mapToGlobal(p.status.bottomLeft()));
        return;
    }
    emit editRequested(task);
}

void ProjectTaskRowsView::keyPressEvent(QKeyEvent* event)
{
    const QModelIndex current = currentIndex();
    // The Enter key of the number pad arrives with KeypadModifier, so that one is let through.
    // Combinations with Shift, Ctrl or Alt go to the list's own handling.
    if (!current.isValid() || event->modifiers() & ~Qt::KeypadModifier)
        return QListView::keyPressEvent(event);
    const db::ProjectTask task = m_model->taskAt(current.row());
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit editRequested(task);
        return;
    case Qt::Key_Space:
        if (m_readOnly)
            emit changeRefused(task);
        else
            emit tickRequested(task);
        return;
    case Qt::Key_Delete:
        // A viewer's Delete is swallowed without a signal, unlike Space, which reports the
        // refusal.
        if (!m_readOnly)
            emit deleteRequested(task);
        return;
    default:
        QListView::keyPressEvent(event);
    }
}

void ProjectTaskRowsView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QListView::currentChanged(current, previous);
    // Without the focus, a change of the current row does not move the page.
    if (!current.isValid() || !hasFocus())
        return;
    // The rows never scroll themselves: the page around them brings the current one into view.
    for (QWidget* above = parentWidget(); above; above = above->parentWidget()) {
        auto* page = qobject_cast<QScrollArea*>(above);
        // Skips a scroll area that does not hold this view inside its scrolled widget.
        if (!page || !page->widget() || !page->widget()->isAncestorOf(this))
            continue;
        const QRect row = visualRect(current);
        const QPoint middle = viewport()->mapTo(page->widget(), row.center());
        // The margin is counted from the middle of the row: 44 / 2 + 8 = 30 pixels brings the
        // whole row into view with 8 to spare.
        page->ensureVisible(middle.x(), middle.y(), 0, row.height() / 2 + 8);
        // Stops at the nearest matching scroll area; those further out are left as they are.
        return;
    }
}

void ProjectTaskRowsView::contextMenuEvent(QContextMenuEvent* event)
{
    const QModelIndex index =
        event->reason() == QContextMenuEvent::Keyboard ? currentIndex() : indexAt(event->pos());
    if (index.isValid())
        emit actionsRequested(m_model->taskAt(index.row()));
}

bool ProjectTaskRowsView::viewportEvent(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QListView::viewportEvent(event);
    auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    if (!index.isValid())
        return QListView::viewportEvent(event);
    const db::ProjectTask& task = m_model->taskAt(index.row());
    const ProjectTaskRowParts p = partsOf(index.row());
    const QString tip = m_delegate->toolTip(*m_model, task, p, help->pos());
    // Moving from a control with a tip to a spot without one has to take the old tip away;
    // returning true marks the event as handled.
    if (tip.isEmpty()) {
        QToolTip::hideText();
        return true;
    }
    QToolTip::showText(help->globalPos(), tip.toHtmlEscaped(), viewport());
    return true;
}

} // namespace tavrik::ui
