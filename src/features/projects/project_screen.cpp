/*
 * Lays out the page of one project and keeps it in step with its data. A change of the project
 * runs refresh, which sets m_project and the read-only state of the sections and then calls
 * refreshTasks; changes of the tasks, the user or the filter run refreshTasks alone. m_project is
 * the shared state, empty while there is no project to show, and the menu actions depend on it.
 * User actions go the other way, to the controller or a dialog. Dialogs answer later, so their
 * handlers first check that the page still exists.
 */
#include "features/projects/project_screen.h"

#include "core/app_services.h"
#include "core/direction/text_direction.h"
#include "core/theme/app_colors.h"
#include "data/repository/repository_support.h"
#include "features/lists/list_page_parts.h"
#include "features/shared/title_bar.h"
#include "l10n/formatting_locale.h"
#include "features/project_tasks/assignees.h"
#include "features/project_tasks/project_icons.h"
#include "features/project_tasks/project_menu.h"
#include "features/project_tasks/project_state.h"
#include "features/project_tasks/project_task_editor.h"
#include "features/project_tasks/project_task_rows.h"
#include "features/projects/confirm_dialog.h"
#include "features/projects/extended_fab.h"
#include "features/project_tasks/post_update_for_project.h"
#include "features/projects/project_members_section.h"
#include "features/projects/project_screen_controller.h"
#include "features/projects/project_sections.h"
#include "features/projects/project_task_actions.h"
#include "features/projects/task_statuses_dialog.h"
#include "features/shared/date_picker.h"
#include "features/shared/master_detail.h"
#include "features/shared/prompt_text.h"
#include "features/shared/shell_icon_button.h"
#include "features/shared/toast.h"
#include "features/sharing/activity_sheet.h"
#include "features/sharing/share_dialog.h"
#include "features/sharing/shared_chip.h"
#include "features/task_actions/task_row_hooks_factory.h"
#include "features/tasks/inline_add_task.h"
#include "features/today/today_actions.h"
#include "l10n/gen/app_localizations.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavrik::ui {

namespace {

QFrame* rowDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setObjectName(QStringLiteral("divider"));
    line->setFixedHeight(1);
    return line;
}

} // namespace

// The bar and the body are built before a provider is connected, because retranslate and refresh
// use their widgets directly. retranslate runs last and fills the page for the first time.
ProjectScreen::ProjectScreen(AppServices& appServices, const QString& projectId, bool inPane, QWidget* parent)
    : QWidget(parent)
    , m_appServices(appServices)
    , m_projectId(projectId)
    , m_controller(new ProjectScreenController(appServices, projectId, this))
{
    setObjectName(QStringLiteral("projectScreen"));
    // pauseUntil picks its date through this member. The language is looked up on each call, so a
    // picker opened after a switch uses the new one.
    m_pickDate = [this](const QDate& initial, const QDate& first, const QDate& last) {
        return pickDate(this, m_appServices.localizationProvider.read().l10n(), initial, first, last,
                        formattingLocale(m_appServices.localizationProvider.read().language()));
    };
    m_confirm = [this](const QString& name) {
        const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
        return askToConfirm(this, l10n, l10n.projectDelete(), l10n.projectDeleteQuestion(name),
                            l10n.projectDelete());
    };
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(buildBar(inPane));
    auto* host = new ListBodyHost(this);
    auto* hostLayout = new QVBoxLayout(host);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    m_loading = new QProgressBar(host);
    // A minimum and maximum of 0 turn the bar into a busy indicator without a percentage.
    static_cast<QProgressBar*>(m_loading)->setRange(0, 0);
    m_loading->setObjectName(QStringLiteral("projectLoading"));
    m_loading->setMaximumWidth(160);
    hostLayout->addWidget(m_loading, 0, Qt::AlignCenter);
    m_scroll = new QScrollArea(host);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(buildBody());
    hostLayout->addWidget(m_scroll, 1);
    m_postUpdate = new ExtendedFab(projectIcons::edit, host);
    m_postUpdate->setObjectName(QStringLiteral("postUpdateButton"));
    connect(m_postUpdate, &QAbstractButton::clicked, this,
            [this] { postUpdateForProject(this, m_appServices, m_projectId, false); });
    host->setFloating(m_postUpdate);
    page->addWidget(host, 1);

    ProjectState& state = ProjectState::of(appServices);
    connect(&appServices.projectProvider(projectId), &ProviderNotifier::changed, this,
            &ProjectScreen::refresh);
    connect(&appServices.projectTasksProvider(projectId), &ProviderNotifier::changed, this,
            &ProjectScreen::refreshTasks);
    connect(&state.myUserIdProvider, &ProviderNotifier::changed, this, &ProjectScreen::refreshTasks);
    connect(&state.projectAssignedOnlyProvider, &ProviderNotifier::changed, this,
            &ProjectScreen::refreshTasks);
    // Turns the keys of today's references into the set the rows model needs. It is also called
    // once by hand, since the signal reports just later changes.
    const auto showToday = [this] {
        QSet<QString> onToday;
        for (const QString& id : m_appServices.todayRefsProvider.value().keys())
            onToday.insert(id);
        m_rows->rowsModel()->setOnToday(std::move(onToday));
    };
    connect(&appServices.todayRefsProvider, &ProviderNotifier::changed, this, showToday);
    showToday();
    EditorProviders& editor = EditorProviders::of(appServices);
    const auto showChecklists = [this, &editor] {
        m_rows->rowsModel()->setChecklists(editor.subTaskCounts());
    };
    connect(&editor.allSubTasksProvider, &ProviderNotifier::changed, this, showChecklists);
    showChecklists();
    connect(&appServices.localizationProvider.read(), &Localization::changed, this,
            &ProjectScreen::retranslate);
    retranslate();
}

void ProjectScreen::retranslate()
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    // buildBar creates either the back or the close button, so each is tested before use.
    if (m_back)
        m_back->setToolTip(l10n.back());
    if (m_close)
        m_close->setToolTip(l10n.close());
    m_postUpdate->setText(l10n.projectPostUpdate());
    // The button floats over the page and gets no size from a layout, so a text of another length
    // needs a new size here.
    m_postUpdate->resize(m_postUpdate->sizeHint());
    m_tasksCaption->setText(l10n.projectTasksCaption());
    m_assignedOnly->setText(l10n.projectAssignedToMe());
    m_noTasks->setText(l10n.projectNoTasks());
    m_addRow->field()->setPlaceholderText(l10n.taskAddHintProject());
    // The delegate asks for the texts and the language through functions, so the task rows need no
    // more than a repaint.
    m_rows->viewport()->update();
    refresh();
}

// As a page of its own the screen has a back button at the start of the bar; in a pane it has a
// close button at the end. Both leave through closeDetail.
QWidget* ProjectScreen::buildBar(bool inPane)
{
    auto* bar = new TitleBar(m_appServices.localizationProvider.read(), this);
    QHBoxLayout* row = bar->row();
    if (!inPane) {
        m_back = new ShellIconButton(QStringLiteral(":/assets/icons/back.svg"), bar, true);
        m_back->setObjectName(QStringLiteral("backButton"));
        connect(m_back, &QToolButton::clicked, this, [this] { closeDetail(this); });
        row->addWidget(m_back);
    }
    m_title = new BidiText(QString(), bar);
    m_title->setObjectName(QStringLiteral("titleBarTitle"));
    m_title->setMaxLines(1);
    // Ignoring the text's own width keeps a long name from widening the bar; the stretch below
    // gives the title what the other widgets leave.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(m_title, 1);
    m_sharedChip = new SharedChip(m_appServices.localizationProvider.read(), bar);
    m_sharedChip->setMaximumWidth(sharedChipMaxWidth);
    m_sharedChip->hide();
    row->addWidget(m_sharedChip);
    m_menuButton = new ShellIconButton(QStringLiteral(":/assets/icons/more_vert.svg"), bar);
    m_menuButton->setObjectName(QStringLiteral("projectMenuButton"));
    connect(m_menuButton, &QToolButton::clicked, this, [this] {
        // Built anew on each click, so the entries fit the project as it is now.
        QMenu* menu = buildMenu();
        if (!menu)
            return;
        menu->setAttribute(Qt::WA_DeleteOnClose);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // popup takes the menu's top left corner. A button 40 wide has its right corner at 39, so
        // a menu 200 wide starts at 39 - 200 = -161 and ends at the button's right edge. In a
        // right-to-left window the button's left corner is used.
        const QPoint corner = rtl ? m_menuButton->rect().bottomLeft()
                                  : m_menuButton->rect().bottomRight() - QPoint(menu->sizeHint().width(), 0);
        menu->popup(m_menuButton->mapToGlobal(corner));
    });
    row->addWidget(m_menuButton);
    if (inPane) {
        m_close = new ShellIconButton(QStringLiteral(":/assets/icons/close.svg"), bar);
        m_close->setObjectName(QStringLiteral("paneClose"));
        connect(m_close, &QToolButton::clicked, this, [this] { closeDetail(this); });
        row->addWidget(m_close);
    }
    return bar;
}

QWidget* ProjectScreen::buildBody()
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    // No parent is given, since setWidget makes the scroll area the owner.
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("projectBody"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(14, 8, 14, 90);
    column->setSpacing(0);
    m_header = new ProjectHeader(m_appServices, body);
    column->addWidget(m_header);
    column->addSpacing(14);
    m_members = new ProjectMembersSection(m_appServices, m_projectId, body);
    column->addWidget(m_members);

    auto* tasksTitle = new QHBoxLayout;
    m_tasksCaption = sectionTitle(body);
    tasksTitle->addWidget(m_tasksCaption, 1);
    m_assignedOnly = new QToolButton(body);
    m_assignedOnly->setObjectName(QStringLiteral("assignedOnlyChip"));
    m_assignedOnly->setCheckable(true);
    m_assignedOnly->setProperty("chip", true);
    m_assignedOnly->setCursor(Qt::PointingHandCursor);
    // Listens to clicked, not toggled: refreshTasks calls setChecked to mirror the provider, and
    // that must not be written back.
    connect(m_assignedOnly, &QToolButton::clicked, this, [this](bool checked) {
        // The filter is not kept by project id, so it holds for other project pages too.
        ProjectState::of(m_appServices).projectAssignedOnlyProvider.set(checked);
    });
    tasksTitle->addWidget(m_assignedOnly);
    column->addLayout(tasksTitle);
    column->addSpacing(4);

    QFrame* card = sectionCard(body);
    m_tasksCard = card;
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(0, 0, 0, 0);
    cardColumn->setSpacing(0);
    m_noTasks = new QLabel(card);
    m_noTasks->setTextFormat(Qt::PlainText);
    m_noTasks->setObjectName(QStringLiteral("secondaryText"));
    m_noTasks->setContentsMargins(14, 14, 14, 14);
    cardColumn->addWidget(m_noTasks);
    // Functions rather than values, so the delegate gets the current language. The written return
    // type matters: without it the lambda would return a copy of the texts.
    auto* delegate = new ProjectTaskRowDelegate(
        [this]() -> const AppLocalizations& { return m_appServices.localizationProvider.read().l10n(); },
        [this] { return m_appServices.localizationProvider.read().language(); });
    m_rows = new ProjectTaskRowsView(delegate, new ProjectTaskRowsModel, card);
    cardColumn->addWidget(m_rows);
    // The view just reports what was asked for; the controller or a dialog does the work.
    connect(m_rows, &ProjectTaskRowsView::tickRequested, this,
            [this](const db::ProjectTask& task) { m_controller->toggleTask(task); });
    connect(m_rows, &ProjectTaskRowsView::changeRefused, this, [this] {
        Toast::show(this, m_appServices.localizationProvider.read().l10n().taskViewOnly(), {},
                    Toast::defaultDuration, &m_appServices.timers());
    });
    connect(m_rows, &ProjectTaskRowsView::todayRequested, this,
            [this](const db::ProjectTask& task) { toggleOnToday(this, m_appServices, task, std::nullopt); });
    connect(m_rows, &ProjectTaskRowsView::priorityMenuRequested, this,
            [this](const db::ProjectTask& task, const QPoint& at) {
                showPriorityMenu(this, m_appServices, task, at);
            });
    connect(m_rows, &ProjectTaskRowsView::statusMenuRequested, this,
            [this](const db::ProjectTask& task, const QPoint& at) {
                // The states are read at the moment of the request, as the latest setLook in
                // refresh left them.
                showStatusMenu(this, m_appServices, task, m_rows->rowsModel()->states(), at);
            });
    connect(m_rows, &ProjectTaskRowsView::editRequested, this,
            [this](const db::ProjectTask& task) { showEditProjectTaskDialog(this, m_appServices, task); });
    connect(m_rows, &ProjectTaskRowsView::actionsRequested, this, [this](const db::ProjectTask& task) {
        showProjectTaskActions(this, m_appServices, task, m_rows->isReadOnly());
    });
    connect(m_rows, &ProjectTaskRowsView::deleteRequested, this,
            [this](const db::ProjectTask& task) { m_controller->deleteTask(task); });
    m_addDivider = rowDivider(card);
    cardColumn->addWidget(m_addDivider);
    m_addRow = new InlineAddTask(
        l10n, l10n.taskAddHintProject(),
        [this](const QString& title) -> QFuture<void> {
            // The add field gets a future without a value. The empty continuation drops the saved
            // task, and an exception still passes through it, so a failed add stays a failure.
            return m_controller->addTask(title).then([](const db::ProjectTask&) {});
        },
        QMargins(14, 0, 6, 0), card);
    cardColumn->addWidget(m_addRow);
    column->addWidget(card);

    column->addSpacing(18);
    m_lists = new ProjectListsSection(m_appServices, *m_controller, body);
    column->addWidget(m_lists);
    column->addSpacing(18);
    m_notes = new ProjectNotesSection(m_appServices, *m_controller, false, body);
    column->addWidget(m_notes);
    column->addSpacing(18);
    m_meetings = new ProjectNotesSection(m_appServices, *m_controller, true, body);
    column->addWidget(m_meetings);
    column->addSpacing(18);
    m_updates = new ProjectUpdatesSection(m_appServices, m_projectId, body);
    column->addWidget(m_updates);
    column->addStretch(1);
    return body;
}

// Tests m_project alone, so it is also true when the load failed or the project is deleted.
bool ProjectScreen::isLoading() const
{
    return !m_project.has_value();
}

QLabel* ProjectScreen::titleLabel() const
{
    return m_title;
}

void ProjectScreen::refresh()
{
    // The value holds an optional within an optional: the outer is empty without an answer, the
    // inner when there is no such project. Loading, an error or a deletion mark also leave project
    // empty, even if older data is there.
    const auto& value = m_appServices.projectProvider(m_projectId).value();
    std::optional<db::Project> project;
    if (!value.loading && !value.hasError() && value.data && *value.data && !(*value.data)->deletedAt)
        project = **value.data;
    // The former project is kept for the role comparison below. With none before, as on the first
    // load, nothing is read again, because the members section asks for its data itself when
    // built.
    const std::optional<db::Project> before = std::exchange(m_project, project);
    m_loading->setVisible(!project);
    m_scroll->setVisible(project.has_value());
    m_menuButton->setVisible(project.has_value());
    // The title, the chip and the post button lie outside the scroll area, so hiding that does not
    // hide them.
    if (!project) {
        m_title->setText(QString());
        m_sharedChip->hide();
        m_postUpdate->hide();
        return;
    }
    // The user's own role changed: the members list shows it.
    if (before && project->sharedRole != before->sharedRole)
        m_members->reread();
    // The two flags act differently. A viewer gets the lists, notes, meetings and tasks read-only;
    // a completed project loses posting updates and, in refreshTasks, adding tasks, while its
    // lists and notes stay open.
    const bool viewer = isViewerOf(*project);
    const bool completed = project->status == u"completed";
    m_title->setText(project->name);
    m_sharedChip->setVisible(SharedChip::shownFor(project->sharedRole));
    if (SharedChip::shownFor(project->sharedRole))
        m_sharedChip->setShare(project->ownerName.value_or(QString()), *project->sharedRole);
    m_postUpdate->setVisible(!completed && !viewer);
    m_updates->setPostingOffered(!completed && !viewer);
    m_lists->setProjectName(project->name);
    m_lists->setReadOnly(viewer);
    m_notes->setProjectName(project->name);
    m_notes->setReadOnly(viewer);
    m_meetings->setProjectName(project->name);
    m_meetings->setReadOnly(viewer);
    m_rows->setReadOnly(viewer);
    // Color and states are in place before refreshTasks hands over the rows.
    m_rows->rowsModel()->setLook(project->color, repo::projectStatusList(project->taskStatuses));
    refreshTasks();
}

void ProjectScreen::refreshTasks()
{
    // Tasks can arrive before the project; refresh calls this again once the project is there.
    if (!m_project)
        return;
    ProjectState& state = ProjectState::of(m_appServices);
    const std::optional<qint64> me = state.myUserIdProvider.value();
    const bool assignedOnly = state.projectAssignedOnlyProvider.value();
    std::vector<db::ProjectTask> tasks = valueOrEmpty(m_appServices.projectTasksProvider(m_projectId));
    // Without a known user id the filter is skipped and the chip hidden, so the full list shows
    // even if the setting is on.
    if (assignedOnly && me) {
        std::erase_if(tasks,
                      [&](const db::ProjectTask& task) { return !projectAssigneeIds(task).contains(*me); });
    }
    // Counted after the filter. Of 8 tasks, 3 assigned to the user and 2 of those done, the header
    // gets 2 of 3 while the filter is on, and counts from all 8 when it is off.
    const int total = int(tasks.size());
    const int done = int(std::count_if(
        tasks.begin(), tasks.end(), [](const db::ProjectTask& task) { return task.doneDate.has_value(); }));
    m_header->show(*m_project, done, total);
    m_assignedOnly->setVisible(me.has_value());
    m_assignedOnly->setChecked(assignedOnly);
    const bool canAdd = m_project->status != u"completed" && !isViewerOf(*m_project);
    m_noTasks->setVisible(tasks.empty());
    m_rows->setVisible(!tasks.empty());
    m_addDivider->setVisible(canAdd && !tasks.empty());
    m_addRow->setVisible(canAdd);
    // Moved out last, because the lines above still ask whether tasks is empty.
    m_rows->rowsModel()->setTasks(std::move(tasks));
}

// Returns null when there is no project to act on. The menu is a child of the page, so the caller
// sets it to be deleted on close; otherwise one would pile up for each click.
QMenu* ProjectScreen::buildMenu()
{
    if (!m_project)
        return nullptr;
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("projectMenu"));
    for (const ProjectMenuEntry& entry :
         projectMenuEntries(*m_project, m_appServices.localizationProvider.read().l10n())) {
        QAction* action = menu->addAction(entry.text);
        action->setData(entry.key);
        // The key is copied into the handler, since the list of entries ends with the loop and the
        // menu lives on.
        connect(action, &QAction::triggered, this, [this, key = entry.key] { runMenu(key); });
    }
    return menu;
}

// Stores a changed project through the controller; it is unrelated to the repaint of the same name
// in QWidget.
void ProjectScreen::update(const db::Project& changed)
{
    m_controller->update(changed);
}

// Runs one menu entry by its key. projectAfter answers the keys that just change the project; the
// rest are matched by name below, and an unmatched key does nothing.
void ProjectScreen::runMenu(const QString& key)
{
    if (!m_project)
        return;
    const db::Project project = *m_project;
    // Only what the menu offers for this project runs: a viewer's project is never written.
    const std::vector<ProjectMenuEntry> entries =
        projectMenuEntries(project, m_appServices.localizationProvider.read().l10n());
    // Tested at this point because the role or status can change while the menu is open.
    const bool allowed = std::any_of(entries.begin(), entries.end(),
                                     [&key](const ProjectMenuEntry& entry) { return entry.key == key; });
    if (!allowed)
        return;
    if (const std::optional<db::Project> changed = projectAfter(project, key)) {
        update(*changed);
    } else if (key == u"copyid") {
        QGuiApplication::clipboard()->setText(project.id);
        Toast::show(this, m_appServices.localizationProvider.read().l10n().projectIdCopied(), {},
                    Toast::defaultDuration, &m_appServices.timers());
    } else if (key == u"statuses") {
        showTaskStatusesDialog(this, m_appServices, project);
    } else if (key == u"share") {
        // The dialog may have changed who is a member and as what.
        QPointer<ProjectScreen> self(this);
        showShareDialog(this, m_appServices, project.name, std::nullopt, project.id).then(this, [self] {
            if (self)
                self->m_members->reread();
        });
    } else if (key == u"activity") {
        showActivitySheet(this, m_appServices, project.name, std::nullopt, project.id);
    } else if (key == u"rename") {
        rename();
    } else if (key == u"pause_until") {
        pauseUntil();
    } else if (key == u"delete") {
        deleteProject();
    }
}

// m_project must be set on entry, as its name fills the field.
void ProjectScreen::rename()
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    QPointer<ProjectScreen> self(this);
    promptText(this, l10n, l10n.projectNameHint(), l10n.projectRenameTitle(), l10n.save(), m_project->name)
        .then(this, [self](const std::optional<QString>& name) {
            // No answer or an empty name changes nothing. m_project is tested again, since the
            // project can go while the prompt is open.
            if (!self || !name || name->isEmpty() || !self->m_project)
                return;
            // Starts from the project as it is now, not as it was when the prompt opened, so
            // changes that came in meanwhile are kept and just the name differs.
            self->update(self->m_project->copyWith({.name = *name}));
        });
}

// Offers days from tomorrow to the end of the third year ahead, in local time: on 10 March 2025
// that is 11 March 2025 to 31 December 2028. m_project must be set on entry.
void ProjectScreen::pauseUntil()
{
    const QDate today = m_appServices.clock().now().toLocalTime().date();
    const QDate tomorrow = today.addDays(1);
    const QDate last(today.year() + 3, 12, 31);
    QDate initial = tomorrow;
    // A pause still to come opens the picker on its own day. On 10 March, one until 20 March
    // starts there, while one that ended on 5 March falls back to the 11th.
    if (m_project->pausedUntil && m_project->pausedUntil->toLocalTime().date() >= tomorrow)
        initial = m_project->pausedUntil->toLocalTime().date();
    QPointer<ProjectScreen> self(this);
    m_pickDate(initial, tomorrow, last).then(this, [self](const std::optional<QDate>& picked) {
        if (!self || !picked || !self->m_project)
            return;
        const db::Project project = *self->m_project;
        // Local midnight, the start of the picked day.
        const QDateTime day(*picked, QTime(0, 0));
        self->m_controller->pauseUntil(project, day);
    });
}

// Asks, deletes, then closes the page. It works on a copy taken at the start, so the project
// deleted is the one the question named, even if m_project changes meanwhile.
void ProjectScreen::deleteProject()
{
    // Asked first, though a list goes at once: nothing brings a deleted project back, and its own tasks, its
    // updates and its task states are reached only through its page, so they go with it for everyone it is
    // shared with.
    const db::Project project = *m_project;
    QPointer<ProjectScreen> self(this);
    m_confirm(project.name).then(this, [self, project](bool yes) {
        if (!self || !yes)
            return;
        // The page closes after the deletion has succeeded; when it fails, this continuation is
        // skipped and the page stays open.
        self->m_controller->deleteProject(project).then(self.data(), [self] {
            if (self)
                closeDetail(self);
        });
    });
}

} // namespace tavrik::ui
