/*
 * Shows the user's open project tasks as a short list on the home page. assignedToMe filters the
 * tasks, and refresh rebuilds every row from its result whenever the user, the projects, the tasks
 * or the language change. Clicks do not alter the rows: completing a task goes to
 * MainSectionController, and the list follows when the providers report a change. Each row is an
 * AssignedRow holding a tick box, a title and a project chip, and it answers the clicks that those
 * controls leave to it.
 */
#include "features/home/assigned_to_me_card.h"

#include "core/app_services.h"
#include "core/direction/text_direction.h"
#include "core/theme/app_colors.h"
#include "features/home/main_section_controller.h"
#include "features/project_tasks/assignees.h"
#include "features/project_tasks/project_icons.h"
#include "features/project_tasks/project_menu.h"
#include "features/project_tasks/project_state.h"
#include "features/project_tasks/project_task_editor.h"
#include "features/project_tasks/tick_box.h"
#include "features/shared/icons.h"
#include "features/shared/master_detail.h"
#include "features/shared/toast.h"
#include "l10n/gen/app_localizations.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavrik::ui {

namespace {

// A row whose free space opens the task's editor. A click on a control that cannot be used reaches the
// row too: it is answered with the reason instead.
class AssignedRow final : public QWidget {
public:
    AssignedRow(std::function<void()> onTap, std::function<void()> onRefused, QWidget* parent)
        : QWidget(parent)
        , m_onTap(std::move(onTap))
        , m_onRefused(std::move(onRefused))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        const QPoint at = event->position().toPoint();
        // A press that is dragged off the row and released outside it does nothing, as with a
        // button.
        if (event->button() != Qt::LeftButton || !rect().contains(at))
            return;
        const QWidget* control = childAt(at);
        // childAt() gives null over free space and the title when that was clicked; both count as
        // a tap. Only a disabled control, here the tick box of a viewer, leads to the refusal.
        if (control && !control->isEnabled())
            m_onRefused();
        else
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
    std::function<void()> m_onRefused;
};

} // namespace

// Without a known user nothing matches. Each pair holds copies, so the result does not depend on
// either argument afterwards.
std::vector<AssignedTask> assignedToMe(const std::vector<db::ProjectTask>& tasks,
                                       const std::vector<db::Project>& projects, std::optional<qint64> myId)
{
    std::vector<AssignedTask> assigned;
    if (!myId || projects.empty())
        return assigned;
    // Points into the projects argument, so it is valid only within this call.
    QHash<QString, const db::Project*> byId;
    for (const db::Project& project : projects)
        byId.insert(project.id, &project);
    for (const db::ProjectTask& task : tasks) {
        // A task whose project is not among the given ones is dropped, even when it is assigned to
        // the user.
        if (task.doneDate || task.deletedAt || !byId.contains(task.projectId))
            continue;
        // A task may have several assignees; it is enough that the user is one of them.
        if (projectAssigneeIds(task).contains(*myId))
            assigned.emplace_back(task, *byId.value(task.projectId));
    }
    return assigned;
}

AssignedToMeCard::AssignedToMeCard(AppServices& appServices, QWidget* parent)
    : QFrame(parent)
    , m_appServices(appServices)
{
    setObjectName(QStringLiteral("assignedToMeCard"));
    setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 10, 14, 10);
    column->setSpacing(4);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* icon = new QLabel(this);
    icon->setPixmap(shapePixmap(projectIcons::assignment, AppColors::accent700(), 18, devicePixelRatioF()));
    header->addWidget(icon);
    m_title = new QLabel(this);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setObjectName(QStringLiteral("secondaryText"));
    QFont small = m_title->font();
    small.setPixelSize(11);
    small.setBold(true);
    small.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    m_title->setFont(small);
    // The stretch gives the title all spare width and so pushes the count to the far edge.
    header->addWidget(m_title, 1);
    m_count = new QLabel(this);
    m_count->setTextFormat(Qt::PlainText);
    m_count->setObjectName(QStringLiteral("secondaryText"));
    header->addWidget(m_count);
    column->addLayout(header);
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(0);
    column->addLayout(m_rows);
    m_more = new QLabel(this);
    m_more->setTextFormat(Qt::PlainText);
    m_more->setObjectName(QStringLiteral("secondaryText"));
    column->addWidget(m_more);

    // The four sources of what the card shows. refresh uses the labels and the row layout, so it
    // is first called once they all exist.
    ProjectState& state = ProjectState::of(appServices);
    connect(&state.myUserIdProvider, &ProviderNotifier::changed, this, &AssignedToMeCard::refresh);
    connect(&appServices.projectsProvider, &ProviderNotifier::changed, this, &AssignedToMeCard::refresh);
    connect(&appServices.allProjectTasksProvider, &ProviderNotifier::changed, this,
            &AssignedToMeCard::refresh);
    connect(&appServices.localizationProvider.read(), &Localization::changed, this,
            &AssignedToMeCard::refresh);
    refresh();
}

// Reads the layout itself, so at most shownRows widgets come back even when assigned() holds more.
QList<QWidget*> AssignedToMeCard::rows() const
{
    QList<QWidget*> found;
    for (int i = 0; i < m_rows->count(); ++i) {
        if (QWidget* widget = m_rows->itemAt(i)->widget())
            found.append(widget);
    }
    return found;
}

// The row stays until a refresh finds that the task is no longer open.
void AssignedToMeCard::complete(const db::ProjectTask& task)
{
    MainSectionController::toggleProjectTask(m_appServices, task);
}

void AssignedToMeCard::refresh()
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    const std::optional<qint64> me = ProjectState::of(m_appServices).myUserIdProvider.value();
    m_assigned = assignedToMe(valueOrEmpty(m_appServices.allProjectTasksProvider),
                              valueOrEmpty(m_appServices.projectsProvider), me);
    // takeAt() hands over the layout item but does not delete its widget, so both are deleted
    // here.
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    setVisible(!m_assigned.empty());
    // While the card is hidden, its labels keep the texts of the last time it had tasks.
    if (m_assigned.empty())
        return;
    m_title->setText(l10n.projectAssignedToMe().toUpper());
    m_count->setText(QString::number(m_assigned.size()));
    // With 11 tasks, 8 rows appear and the last label reads "+3".
    const std::size_t shown = std::min<std::size_t>(m_assigned.size(), shownRows);
    for (std::size_t i = 0; i < shown; ++i) {
        // These names refer into m_assigned, which the next refresh replaces. The handlers below
        // therefore capture copies of the task and of the project's id.
        const auto& [task, project] = m_assigned[i];
        // The row's handlers check this pointer before they use the card.
        QPointer<AssignedToMeCard> self(this);
        auto* row = new AssignedRow(
            [self, task] {
                if (self)
                    showEditProjectTaskDialog(self, self->m_appServices, task);
            },
            [self] {
                if (self)
                    Toast::show(self, self->m_appServices.localizationProvider.read().l10n().taskViewOnly(),
                                {}, Toast::defaultDuration, &self->m_appServices.timers());
            },
            this);
        row->setObjectName(task.id);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 4, 0, 4);
        line->setSpacing(8);
        auto* box = new TickBox(row);
        box->setObjectName(QStringLiteral("completeAssigned"));
        // A viewer of the project may not complete its tasks, even those assigned to them.
        const bool viewer = isViewerOf(project);
        // Disabling the box also makes a click on it fall through to the row, which then shows the
        // reason in a toast.
        box->setEnabled(!viewer);
        box->setCursor(viewer ? Qt::ForbiddenCursor : Qt::PointingHandCursor);
        if (viewer)
            box->setToolTip(l10n.taskViewOnly());
        // clicked comes from the user's action only, not from a setChecked() in code.
        connect(box, &QCheckBox::clicked, this, [this, task] { complete(task); });
        line->addWidget(box);
        auto* title = new BidiText(task.title, row);
        title->setMaxLines(2);
        title->setWordWrap(true);
        // Ignoring the width the text would like keeps a long title from widening the card; it
        // wraps within the space left, up to two lines.
        title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        line->addWidget(title, 1);
        auto* chip = new QToolButton(row);
        chip->setObjectName(QStringLiteral("projectChip"));
        const QColor color = AppColors::fromHex(project.color);
        QColor tint = color;
        tint.setAlphaF(0.15);
        // A button takes a single "&" as the mark of a shortcut key, so "R&D" is passed as "R&&D"
        // to be drawn as written. The width of 124 is the chip's maximum of 140 less 8 of padding
        // on either side.
        chip->setText(chip->fontMetrics().elidedText(
            QString(project.name).replace(u'&', QStringLiteral("&&")), Qt::ElideRight, 124));
        chip->setMaximumWidth(140);
        // HexArgb keeps the alpha of the tint; the plain name() would drop it and give a solid
        // background in the colour of the text.
        chip->setStyleSheet(
            QStringLiteral("QToolButton{border:none;border-radius:8px;padding:2px 8px;color:%1;"
                           "background:%2;}")
                .arg(color.name(), tint.name(QColor::HexArgb)));
        chip->setCursor(Qt::PointingHandCursor);
        connect(chip, &QToolButton::clicked, this,
                [this, id = project.id] { openDetail(this, QStringLiteral("project"), id); });
        line->addWidget(chip);
        m_rows->addWidget(row);
    }
    // With exactly shownRows tasks the text would be "+0", so the label is hidden.
    m_more->setVisible(m_assigned.size() > shownRows);
    m_more->setText(QStringLiteral("+%1").arg(m_assigned.size() - shown));
}

} // namespace tavrik::ui
