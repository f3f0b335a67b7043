/*
 * Shows one department's overview as a list under a title bar and turns clicks and keys on that
 * list into actions. The controller holds the fetched JSON; its changed signal runs redraw, which
 * picks the error, loading or list page and, for the list, hands new rows to the model. Input
 * travels the other way: the event filter finds a target from a point or a key, and activate
 * passes it to the controller or flips a card in the model. Texts must reach the model before the
 * rows are drawn, so retranslate sets them first and ends in redraw.
 */
#include "features/people/department_screen.h"

#include "core/app_services.h"
#include "core/l10n/localization.h"
#include "core/theme/app_colors.h"
#include "data/api/api_client.h"
#include "features/people/department_overview.h"
#include "features/people/department_view.h"
#include "features/people/people_shapes.h"
#include "features/people/person_avatar.h"
#include "features/shared/person_fields.h"
#include "features/shared/icons.h"
#include "features/shared/progress_circle.h"
#include "features/shared/refresh_button.h"
#include "features/shared/title_bar.h"

#include <QActionGroup>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tavrik::ui {

// Members are initialised in the order the header declares them, not the order written here. The
// body is built around the model, so m_model has to stay declared before m_body.
DepartmentScreen::DepartmentScreen(AppServices& appServices, const QString& departmentId,
                                   DepartmentController::EditProjectTask edit, QWidget* parent)
    : QWidget(parent)
    , m_appServices(appServices)
    , m_controller(new DepartmentController(appServices, departmentId, std::move(edit), this))
    , m_pictures(new AvatarPictures(appServices.apiClientProvider.read(), this))
    , m_model(new DepartmentModel(this))
    , m_body(makeFetchedBody(QStringLiteral("department"), m_model, this))
{
    setObjectName(QStringLiteral("departmentScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new TitleBar(appServices.localizationProvider.read(), this);
    bar->addExit(this, TitleBar::Exit::back);
    m_title = bar->addTitle();
    m_sort = new QToolButton(bar);
    m_sort->setObjectName(QStringLiteral("departmentSort"));
    m_sort->setIcon(shapeIcon(peopleShape::sort, AppColors::neutral700(), 20));
    m_sort->setAutoRaise(true);
    m_sort->setCursor(Qt::PointingHandCursor);
    bar->row()->addWidget(m_sort);
    m_refresh = new RefreshButton(
        QString(), [this] { return m_controller->refresh(); }, bar);
    bar->row()->addWidget(m_refresh);
    column->addWidget(bar);
    column->addWidget(m_body.pages, 1);

    m_body.list->setItemDelegate(new DepartmentDelegate(*m_model, *m_pictures, m_body.list));
    m_body.list->setMouseTracking(true);
    m_body.list->setFocusPolicy(Qt::StrongFocus);
    // Two filters are needed because a scroll area gets mouse events on its viewport, while key
    // and focus events go to the list itself.
    m_body.list->viewport()->installEventFilter(this);
    m_body.list->installEventFilter(this);

    connect(m_sort, &QToolButton::clicked, this, &DepartmentScreen::openSortMenu);
    // Avatars are painted by the delegate at a fixed size, so a picture that arrives late needs a
    // repaint but no new layout.
    connect(m_pictures, &AvatarPictures::arrived, m_body.list->viewport(), qOverload<>(&QWidget::update));
    connect(m_controller, &DepartmentController::changed, this, &DepartmentScreen::redraw);
    connect(&appServices.localizationProvider.read(), &Localization::changed, this,
            &DepartmentScreen::retranslate);
    // Must come last: it writes to the title, the sort button and the refresh button, and its
    // redraw chooses the first page to show.
    retranslate();
}

QWidget* DepartmentScreen::shownPage() const
{
    return m_body.pages->currentWidget();
}

void DepartmentScreen::retranslate()
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    m_sort->setToolTip(l10n.departmentSort());
    m_sort->setAccessibleName(l10n.departmentSort());
    m_refresh->setLabel(l10n.homeRefresh());
    AppServices* appServices = &m_appServices;
    // Looks the catalogue up at each call instead of keeping a reference to the current one,
    // because the model holds on to the two functions below after this method has returned.
    const auto catalogue = [appServices]() -> const AppLocalizations& {
        return appServices->localizationProvider.read().l10n();
    };
    m_model->setTexts(
        {.manager = l10n.roleManager(),
         .open = l10n.departmentOpen(),
         .doneWeek = l10n.departmentDoneWeek(),
         .oldestOpen = l10n.departmentOldestOpen(),
         .nothingAssigned = l10n.departmentNothingAssigned(),
         .days = [catalogue](int days) { return catalogue().departmentDays(days); },
         .unassigned = [catalogue](int count) { return catalogue().departmentUnassigned(count); }});
    // The header line and section titles are stored in the rows as finished text, so a new
    // language needs the rows rebuilt, not just repainted.
    redraw();
}

void DepartmentScreen::redraw()
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    const std::optional<Json>& overview = m_controller->overview();
    const Json department = overview && overview->is_object() && overview->contains("department")
                                ? (*overview)["department"]
                                : Json();
    m_title->setText(optionalText(department, "name").value_or(l10n.menuMyDepartment()));
    // An error wins over an overview that is already there. The title is set above this point, so
    // it follows the department on the error and loading pages too.
    if (m_controller->error()) {
        m_body.showError(*m_controller->error());
        return;
    }
    if (!overview) {
        m_body.showLoading();
        return;
    }
    // setRows resets the model, so the scroll position is read before and put back after;
    // otherwise a refresh or a new order could lose the reader's place.
    const int scroll = m_body.list->verticalScrollBar()->value();
    m_model->setRows(departmentRows(*overview, DepartmentController::sort(), l10n));
    m_body.list->verticalScrollBar()->setValue(scroll);
    m_body.showList();
}

void DepartmentScreen::openSortMenu()
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("departmentSortMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The group is exclusive by default, so one order at most is checked. It belongs to the menu
    // and goes with it when the menu closes.
    auto* group = new QActionGroup(menu);
    const std::pair<QString, QString> choices[] = {{departmentSort::name, l10n.departmentByName()},
                                                   {departmentSort::open, l10n.departmentMostOpen()},
                                                   {departmentSort::oldest, l10n.departmentOldestFirst()}};
    for (const auto& [value, text] : choices) {
        QAction* action = menu->addAction(text);
        action->setCheckable(true);
        action->setChecked(DepartmentController::sort() == value);
        action->setData(value);
        group->addAction(action);
        // The value is captured by copy because the choices array is gone by the time the user
        // picks an entry.
        connect(action, &QAction::triggered, this, [this, value] { m_controller->setSort(value); });
    }
    menu->popup(m_sort->mapToGlobal(QPoint(0, m_sort->height())));
}

bool DepartmentScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_body.list->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The release is acted on but not consumed: it falls through to the end, so the list still
        // does its own handling.
        if (mouse->button() == Qt::LeftButton)
            clickAt(mouse->position().toPoint());
    }
    if (watched == m_body.list && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The keypad flag is masked out so that the keypad's Enter and arrows count as plain keys.
        // With Shift, Ctrl or Alt held the key is left to the list.
        if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && handleKey(key->key()))
            return true;
    }
    // Reached by Tab, the list offers its first control at once.
    if (watched == m_body.list && event->type() == QEvent::FocusIn && !m_model->focusTarget().isValid() &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::MouseFocusReason)
        moveFocus(1);
    return QWidget::eventFilter(watched, event);
}

bool DepartmentScreen::handleKey(int key)
{
    switch (key) {
    case Qt::Key_Down:
        moveFocus(1);
        return true;
    case Qt::Key_Up:
        moveFocus(-1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        activate(m_model->focusTarget());
        return true;
    default:
        return false;
    }
}

// Moves the outline one target on and stops at the ends without wrapping. With five targets and
// none focused, a step of 1 lands on index 0 and a step of -1 on index 4; from index 4 another
// step down gives 5, clamped back to 4.
void DepartmentScreen::moveFocus(int step)
{
    const std::vector<DepartmentTarget> targets = m_model->targets();
    if (targets.empty())
        return;
    const auto at = std::find(targets.begin(), targets.end(), m_model->focusTarget());
    std::ptrdiff_t next = step > 0 ? 0 : std::ptrdiff_t(targets.size()) - 1;
    if (at != targets.end())
        next = std::clamp<std::ptrdiff_t>(at - targets.begin() + step, 0, std::ptrdiff_t(targets.size()) - 1);
    const DepartmentTarget& target = targets[std::size_t(next)];
    m_model->setFocusTarget(target);
    const QModelIndex index = m_model->index(target.row);
    m_body.list->setCurrentIndex(index);
    m_body.list->scrollTo(index);
}

void DepartmentScreen::clickAt(const QPoint& point)
{
    const QModelIndex index = m_body.list->indexAt(point);
    if (!index.isValid())
        return;
    const QRect area = m_body.list->visualRect(index);
    // Parts are placed left to right and mirrored when drawn: the click is mirrored back.
    const QPoint logical = m_body.list->layoutDirection() == Qt::RightToLeft
                               ? QPoint(area.left() + area.right() - point.x(), point.y())
                               : point;
    for (const DepartmentTarget& target : m_model->targets()) {
        if (target.row == index.row() && m_model->targetRect(target, area).contains(logical)) {
            activate(target);
            return;
        }
    }
}

void DepartmentScreen::activate(const DepartmentTarget& target)
{
    // The row is checked against the current rows because callers can pass any target, and the
    // default one, meaning no focus, is not valid.
    if (!target.isValid() || target.row >= m_model->rowCount())
        return;
    const DepartmentRow& row = m_model->row(target.row);
    if (row.kind == DepartmentRow::Kind::projects) {
        const std::vector<Json> projects = listAt(row.data, "projects");
        // Chips count from 0, so a part equal to the number of projects is already past the end.
        if (target.part >= int(projects.size()))
            return;
        const Json& project = projects[std::size_t(target.part)];
        const Json id = project.is_object() && project.contains("id") ? project["id"] : Json();
        // A string id is passed as it is and a number as its digits, so 42 becomes "42". An id
        // that is missing or of another type is passed as an empty string.
        m_controller->openProject(id.is_string() ? fromStd(id.get<std::string>())
                                                 : (id.is_number() ? fromStd(id.dump()) : QString()));
        return;
    }
    if (row.kind != DepartmentRow::Kind::employee)
        return;
    // On a card, part 0 is the toggle and the tasks count from 1, so part 3 opens tasks[2] below.
    if (target.part == 0) {
        m_model->toggle(target.row);
        return;
    }
    const std::vector<Json> tasks = listAt(row.data, "tasks");
    if (target.part <= int(tasks.size()))
        m_controller->openTask(tasks[std::size_t(target.part - 1)]);
}

} // namespace tavrik::ui
