/*
 * Runs the dialog that edits one project task, starting from a copy of its row. Title, status,
 * assignees, description and priority stay in widgets and members until save() builds a new row
 * from them, whereas the Today button acts at once. The constructor builds the widgets and then
 * calls refreshProject(), refreshPriorityChips(), retranslate() and placeSidePanel() to fill and
 * arrange them; later changes of the project, the Today list or the language call the matching
 * refresh again. showEditProjectTaskDialog opens the dialog and gives a future that completes when
 * it finishes.
 */
#include "features/project_tasks/project_task_editor.h"

#include "core/app_services.h"
#include "core/direction/text_direction.h"
#include "core/theme/app_colors.h"
#include "data/repository/repository_support.h"
#include "features/project_tasks/assignee_views.h"
#include "features/project_tasks/assignees.h"
#include "features/project_tasks/project_format.h"
#include "features/shared/priority_flag.h"
#include "features/project_tasks/project_icons.h"
#include "features/project_tasks/project_menu.h"
#include "features/project_tasks/project_task_rows.h"
#include "features/project_tasks/project_task_writes.h"
#include "features/shared/icons.h"
#include "features/shared/toast.h"
#include "features/task_editor/relative_ago.h"
#include "features/task_editor/sub_task_editor.h"
#include "features/task_screen/task_side_panel.h"
#include "features/today/today_actions.h"
#include "l10n/gen/app_localizations.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPromise>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavrik::ui {

namespace {

// Holds the editor opened last. The guarded pointer turns null when that dialog is destroyed, so
// no code has to clear it.
QPointer<ProjectTaskEditor>& shownEditor()
{
    static QPointer<ProjectTaskEditor> shown;
    return shown;
}

// Made without text; retranslate() fills it in by its position in m_captions.
QLabel* fieldCaption(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(QStringLiteral("secondaryText"));
    QFont font = label->font();
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    return label;
}

QToolButton* chip(const QString& text, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("choiceChip"));
    button->setProperty("chip", true);
    button->setCheckable(true);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Qt takes a single ampersand in a button text as a shortcut mark, so a status named "R&D" has
    // to be passed as "R&&D" to show in full.
    button->setText(QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QToolButton* headerButton(const QIcon& icon, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIcon(icon);
    button->setIconSize(QSize(20, 20));
    return button;
}

} // namespace

// An absent priority counts as 0. m_done carries the choice while no project statuses are known;
// otherwise m_selected does.
ProjectTaskEditor::ProjectTaskEditor(AppServices& appServices, const db::ProjectTask& task, QWidget* parent)
    : QDialog(parent)
    , m_appServices(appServices)
    , m_task(task)
    , m_priority(task.priority.value_or(0))
    , m_done(task.doneDate.has_value())
{
    setObjectName(QStringLiteral("projectTaskEditor"));
    // The two lists are kept parallel: a name without an id, or an id without a name, is dropped.
    const QList<qint64> ids = projectAssigneeIds(task);
    const QStringList names = projectAssigneeNames(task);
    // With ids [4, 7] and a single name, pairs is 1 and id 7 is left out; a later save then writes
    // the shortened lists.
    const qsizetype pairs = std::min(ids.size(), names.size());
    m_assigneeIds = ids.mid(0, pairs);
    m_assigneeNames = names.mid(0, pairs);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(20, 12, 12, 12);
    m_heading = new QLabel(this);
    m_heading->setObjectName(QStringLiteral("projectTaskHeading"));
    m_heading->setTextFormat(Qt::PlainText);
    QFont big = m_heading->font();
    big.setPixelSize(20);
    big.setBold(true);
    m_heading->setFont(big);
    header->addWidget(m_heading, 1);
    m_today = headerButton({}, this);
    m_today->setObjectName(QStringLiteral("todayToggle"));
    // The icon is not touched here. It follows when todayRefsProvider reports the change and
    // refreshToday() runs.
    connect(m_today, &QToolButton::clicked, this,
            [this] { toggleOnToday(this, m_appServices, m_task, std::nullopt); });
    m_copyId = headerButton(shapeIcon(projectIcons::hash, AppColors::neutral700(), 20), this);
    m_copyId->setObjectName(QStringLiteral("copyTaskId"));
    connect(m_copyId, &QToolButton::clicked, this, [this] {
        QGuiApplication::clipboard()->setText(m_task.id);
        Toast::show(this, m_appServices.localizationProvider.read().l10n().taskIdCopied(), {},
                    Toast::defaultDuration, &m_appServices.timers());
    });
    m_close = headerButton(makeIcon(Icon::close, AppColors::neutral700(), 20), this);
    m_close->setObjectName(QStringLiteral("closeEditor"));
    // Rejecting skips save(), so what was typed or chosen for the row is dropped.
    connect(m_close, &QToolButton::clicked, this, &QDialog::reject);
    header->addWidget(m_today);
    header->addWidget(m_copyId);
    header->addWidget(m_close);
    page->addLayout(header);
    auto* topLine = new QFrame(this);
    topLine->setFrameShape(QFrame::HLine);
    page->addWidget(topLine);

    // Has no parent yet; placeSidePanel() puts it into a scroll area at the end of the
    // constructor.
    m_form = new QWidget;
    auto* form = new QVBoxLayout(m_form);
    form->setContentsMargins(20, 14, 20, 14);
    form->setSpacing(8);
    m_viewOnlyNote = new QLabel(m_form);
    m_viewOnlyNote->setObjectName(QStringLiteral("viewOnlyNote"));
    m_viewOnlyNote->setTextFormat(Qt::PlainText);
    m_viewOnlyNote->setWordWrap(true);
    m_viewOnlyNote->hide();
    form->addWidget(m_viewOnlyNote);
    m_title = new QLineEdit(task.title, m_form);
    m_title->setObjectName(QStringLiteral("projectTaskTitle"));
    new AutoDirection(m_title);
    form->addWidget(m_title);
    m_info = new QLabel(m_form);
    m_info->setTextFormat(Qt::PlainText);
    m_info->setObjectName(QStringLiteral("secondaryText"));
    form->addWidget(m_info);
    // The calls must keep the order and the number of the texts in retranslate(), which are
    // matched by index: status, assignees, description, checklist, priority. A sixth caption
    // without a sixth text would read past that array.
    const auto addCaption = [this, form] {
        m_captions.append(fieldCaption(m_form));
        form->addWidget(m_captions.last());
    };
    addCaption();
    m_statusRow = new QWidget(m_form);
    m_statusRow->setObjectName(QStringLiteral("statusChips"));
    // A layout constructed with a widget installs itself there, which is why layout() finds it on
    // the next line.
    new QHBoxLayout(m_statusRow);
    m_statusRow->layout()->setContentsMargins(0, 0, 0, 0);
    form->addWidget(m_statusRow);
    addCaption();
    // The field reports each edit through this callback, and the members keep the lists until
    // save() encodes them.
    m_assignees = new AssigneeField(
        appServices, task.projectId,
        [this](const QList<qint64>& changedIds, const QStringList& changedNames) {
            m_assigneeIds = changedIds;
            m_assigneeNames = changedNames;
        },
        m_form);
    m_assignees->setAssignees(m_assigneeIds, m_assigneeNames);
    form->addWidget(m_assignees);
    addCaption();
    m_description = new QPlainTextEdit(task.description.value_or(QString()), m_form);
    m_description->setObjectName(QStringLiteral("projectTaskDescription"));
    // Room for four lines of text plus 14 pixels: a line spacing of 16 gives 78.
    m_description->setFixedHeight(QFontMetrics(font()).lineSpacing() * 4 + 14);
    new AutoDirection(m_description);
    form->addWidget(m_description);
    addCaption();
    // Works from the task id and is not part of the row that save() writes.
    m_checklist = new SubTaskEditor(SubTaskEditor::servicesOf(appServices, task.id),
                                    appServices.localizationProvider.read(), m_form);
    form->addWidget(m_checklist);
    addCaption();
    auto* priorities = new QHBoxLayout;
    // Highest first. A priority for which priorityColor gives no colour gets the outlined flag in
    // neutral grey.
    for (qint64 priority : {3, 2, 1, 0}) {
        const std::optional<QColor> color = priorityColor(priority);
        QToolButton* button = chip(QString(), m_form);
        button->setIcon(shapeIcon(color ? projectIcons::flagFilled : projectIcons::flag,
                                  color.value_or(AppColors::neutral400()), 16));
        // retranslate() and refreshPriorityChips() read the value back from this property to label
        // and check the chip.
        button->setProperty("priority", priority);
        // A click on the chip already checked makes Qt uncheck it. The refresh checks it again, so
        // the click does not leave the row without a choice.
        connect(button, &QToolButton::clicked, this, [this, priority] {
            m_priority = priority;
            refreshPriorityChips();
        });
        priorities->addWidget(button);
        m_priorityChips.append(button);
    }
    priorities->addStretch(1);
    form->addLayout(priorities);
    form->addStretch(1);

    // Created without a parent like the form, since placeSidePanel() decides where it goes.
    m_sidePanel = new TaskSidePanel(appServices, task.id);
    m_body = new QWidget(this);
    page->addWidget(m_body, 1);
    auto* bottomLine = new QFrame(this);
    bottomLine->setFrameShape(QFrame::HLine);
    page->addWidget(bottomLine);
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(20, 10, 20, 12);
    footer->addStretch(1);
    m_save = new QPushButton(this);
    m_save->setObjectName(QStringLiteral("filledButton"));
    connect(m_save, &QPushButton::clicked, this, &ProjectTaskEditor::save);
    footer->addWidget(m_save);
    page->addLayout(footer);

    // Having the dialog as receiver ends these connections when it is destroyed.
    connect(&appServices.projectProvider(task.projectId), &ProviderNotifier::changed, this,
            &ProjectTaskEditor::refreshProject);
    connect(&appServices.todayRefsProvider, &ProviderNotifier::changed, this,
            &ProjectTaskEditor::refreshToday);
    connect(&appServices.localizationProvider.read(), &Localization::changed, this,
            &ProjectTaskEditor::retranslate);
    // These calls need all widgets above. refreshProject() skips showWhoMayEdit() when the viewer
    // state has not changed, so it is retranslate() that is sure to set the heading.
    refreshProject();
    refreshPriorityChips();
    retranslate();
    placeSidePanel();
}

// Sets every text that depends on the language. The relative times are worked out here against the
// clock, so they stay as they are while the dialog is open unless the language changes.
void ProjectTaskEditor::retranslate()
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    showWhoMayEdit();
    m_copyId->setToolTip(l10n.taskCopyId());
    m_close->setToolTip(l10n.close());
    m_title->setPlaceholderText(l10n.taskTitleHint());
    const QString language = m_appServices.localizationProvider.read().language();
    const QDateTime now = m_appServices.clock().now();
    QString info =
        l10n.taskCreatedInfo(relativeAgo(l10n, m_task.createdAt, now),
                             projectDate(m_task.createdAt, DatePattern::weekdayMonthDay, language) +
                                 QLatin1Char(' ') + projectTime(m_task.createdAt, language));
    // Uses the done date of the row as opened, not the chip chosen since.
    if (m_task.doneDate)
        info += QLatin1Char('\n') + l10n.taskDoneInfo(relativeAgo(l10n, *m_task.doneDate, now));
    m_info->setText(info);
    // Indexed by the order of the addCaption calls in the constructor.
    const QString captions[] = {l10n.taskStatusCaption(), l10n.assigneesTitle(),
                                l10n.taskDescriptionCaption(), l10n.taskChecklistCaption(),
                                l10n.taskPriorityCaption()};
    for (int i = 0; i < m_captions.size(); ++i)
        m_captions[i]->setText(captions[i]);
    m_description->setPlaceholderText(l10n.taskDescriptionHint());
    for (QToolButton* button : m_priorityChips) {
        const int priority = int(button->property("priority").toLongLong());
        button->setText(priority == 0 ? l10n.taskPriorityNone()
                                      : AppColors::priorityLabelL10n(l10n, priority));
    }
    m_save->setText(l10n.save());
    // Needed here because the two fallback labels are translated; a project's own statuses come
    // back unchanged.
    rebuildStatusChips();
    refreshToday();
}

void ProjectTaskEditor::showWhoMayEdit()
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    m_heading->setText(m_readOnly ? l10n.routeTitleTask() : l10n.editTaskTitle());
    // The note keeps its old text for an editor, for whom refreshProject() hides it.
    if (!m_readOnly)
        return;
    // Whose the task is and that the user only views it, as the project's shared chip says.
    const auto& project = m_appServices.projectProvider(m_task.projectId).value();
    // Data can be absent, or present without a project in it. Either way the owner's name is
    // empty.
    const QString owner =
        project.data && *project.data ? (*project.data)->ownerName.value_or(QString()) : QString();
    m_viewOnlyNote->setText(l10n.homeSharedBy(owner, l10n.homeRoleViewer()));
}

// An empty list stands for a project that is loading, failed or missing. The callers then fall
// back to the plain choice between open and done.
QStringList ProjectTaskEditor::states()
{
    const auto& project = m_appServices.projectProvider(m_task.projectId).value();
    if (project.loading || project.hasError() || !project.data || !*project.data)
        return {};
    return repo::projectStatusList((*project.data)->taskStatuses);
}

void ProjectTaskEditor::refreshProject()
{
    const auto& project = m_appServices.projectProvider(m_task.projectId).value();
    const bool viewer = !project.loading && project.data && *project.data && isViewerOf(**project.data);
    // The widgets are touched when the role changes, not on each change of the project.
    if (viewer != m_readOnly) {
        m_readOnly = viewer;
        showWhoMayEdit();
        m_viewOnlyNote->setVisible(viewer);
        m_today->setVisible(!viewer);
        m_title->setReadOnly(viewer);
        m_description->setReadOnly(viewer);
        m_assignees->setReadOnly(viewer);
        m_checklist->setEnabled(!viewer);
        m_save->setVisible(!viewer);
        for (QToolButton* button : m_priorityChips)
            button->setEnabled(!viewer);
    }
    const QStringList now = states();
    // Filled once, from the first status list that arrives, so a later change of the project does
    // not overwrite what the user has picked.
    if (!m_selected && !now.isEmpty())
        m_selected = displayedState(m_task, now);
    // The count matters on the first run: with no statuses both lists are empty and equal, yet the
    // chips have still to be built. Afterwards the trailing stretch keeps the count above 0.
    if (now != m_shownStates || m_statusRow->layout()->count() == 0) {
        m_shownStates = now;
        rebuildStatusChips();
    }
}

// Looks the buttons up in the row each time, because rebuildStatusChips() replaces them and a
// stored list would go stale.
QList<QToolButton*> ProjectTaskEditor::statusChips() const
{
    return m_statusRow->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly);
}

void ProjectTaskEditor::rebuildStatusChips()
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    QLayout* row = m_statusRow->layout();
    // takeAt() hands over the item, and deleting an item does not delete its widget, so both are
    // deleted. For the stretch widget() is null, which delete accepts.
    while (QLayoutItem* item = row->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QStringList labels =
        m_shownStates.isEmpty() ? QStringList{l10n.taskStatusOpen(), l10n.taskStatusDone()} : m_shownStates;
    for (int i = 0; i < labels.size(); ++i) {
        const bool last = i == labels.size() - 1;
        // Without statuses there are two chips. With m_done false the first matches, as its last
        // is false too; with m_done true the second does.
        const bool selected = m_shownStates.isEmpty() ? (last == m_done) : m_selected == labels[i];
        QToolButton* button = chip(labels[i], m_statusRow);
        button->setChecked(selected);
        button->setEnabled(!m_readOnly);
        // The last status is the one that means done, which is also how save() reads it.
        if (last)
            button->setIcon(shapeIcon(projectIcons::circleTick,
                                      selected ? AppColors::accent700() : AppColors::neutral400(), 16));
        const QString label = labels[i];
        // A click changes just the member in use, and the rebuild shows it. Nothing is written
        // before save().
        connect(button, &QToolButton::clicked, this, [this, last, label] {
            if (m_shownStates.isEmpty())
                m_done = last;
            else
                m_selected = label;
            rebuildStatusChips();
        });
        row->addWidget(button);
    }
    // The constructor installed a QHBoxLayout on this row; QLayout itself has no addStretch().
    static_cast<QHBoxLayout*>(row)->addStretch(1);
}

// A stored priority outside 0 to 3 checks no chip, and save() passes it on as it was unless the
// user picks another.
void ProjectTaskEditor::refreshPriorityChips()
{
    for (QToolButton* button : m_priorityChips)
        button->setChecked(button->property("priority").toLongLong() == m_priority);
}

void ProjectTaskEditor::refreshToday()
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    const bool onToday = m_appServices.todayRefsProvider.value().contains(m_task.id);
    m_today->setIcon(shapeIcon(onToday ? projectIcons::calendarCheck : projectIcons::calendarDay,
                               onToday ? AppColors::accent700() : AppColors::neutral700(), 20));
    m_today->setToolTip(onToday ? l10n.todayRemove() : l10n.todayPutOn());
}

void ProjectTaskEditor::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    placeSidePanel();
}

void ProjectTaskEditor::placeSidePanel()
{
    // The dialog's own width cannot decide this, because its maximum is set below from the very
    // arrangement being chosen. Without a parent there is no other window to measure.
    const QWidget* window = parentWidget() ? parentWidget()->window() : this;
    const bool wide = window->width() >= wideFrom;
    // The missing layout makes the first call go through, whatever m_wide holds.
    if (wide == m_wide && m_body->layout())
        return;
    m_wide = wide;
    // The form and the panel move into a fresh arrangement; the old one goes with its scroll area.
    m_form->setParent(nullptr);
    m_sidePanel->setParent(nullptr);
    for (QWidget* child : m_body->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        delete child;
    // A widget takes one layout at a time, so the old one has to go before the new one is
    // constructed on m_body.
    delete m_body->layout();
    auto* scroll = new QScrollArea(m_body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (wide) {
        auto* row = new QHBoxLayout(m_body);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        scroll->setWidget(m_form);
        row->addWidget(scroll, 1);
        auto* line = new QFrame(m_body);
        line->setFrameShape(QFrame::VLine);
        row->addWidget(line);
        m_sidePanel->setParent(m_body);
        m_sidePanel->setFixedWidth(340);
        // Lifts the fixed height that the narrow arrangement sets; otherwise the panel would stay
        // 380 high beside the form.
        m_sidePanel->setMinimumHeight(0);
        m_sidePanel->setMaximumHeight(QWIDGETSIZE_MAX);
        row->addWidget(m_sidePanel);
        setMaximumWidth(940);
    } else {
        auto* column = new QVBoxLayout(m_body);
        column->setContentsMargins(0, 0, 0, 0);
        // Here form and panel share one scroll area, one above the other, while the wide
        // arrangement puts just the form into it.
        auto* inner = new QWidget;
        auto* stack = new QVBoxLayout(inner);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->addWidget(m_form);
        auto* line = new QFrame(inner);
        line->setFrameShape(QFrame::HLine);
        stack->addWidget(line);
        m_sidePanel->setParent(inner);
        // The counterpart: lifts the fixed width of 340 left by the wide arrangement.
        m_sidePanel->setMinimumWidth(0);
        m_sidePanel->setMaximumWidth(QWIDGETSIZE_MAX);
        m_sidePanel->setFixedHeight(380);
        stack->addWidget(m_sidePanel);
        scroll->setWidget(inner);
        column->addWidget(scroll);
        setMaximumWidth(440);
    }
    // Changing the parent hides a widget, so both have to be shown again.
    m_form->show();
    m_sidePanel->show();
    // Takes 92 percent of the window height but at least 200: a height of 1010 gives 929, and 150
    // gives 200 instead of 138.
    setMaximumHeight(std::max(200, int(window->height() * 0.92)));
}

// Builds the new row and starts the write. The dialog stays open until the answer comes, then
// closes through accept() or, when the task is gone, through reject().
void ProjectTaskEditor::save()
{
    // m_saving keeps a second call from starting another write while the first is under way.
    if (m_readOnly || m_saving)
        return;
    const QString title = m_title->text().trimmed();
    // A title of blanks counts as empty; the dialog stays open and nothing is written.
    if (title.isEmpty())
        return;
    m_saving = true;
    m_save->setEnabled(false);
    const QDateTime now = m_appServices.clock().now();
    const QStringList projectStates = states();
    // With statuses A, B and C, choosing C means done. A task already done keeps its date, and one
    // newly done gets the current date from dateOnly().
    const bool done = projectStates.isEmpty() ? m_done : m_selected == projectStates.last();
    const std::optional<QDateTime> doneDate =
        done ? std::optional(m_task.doneDate.value_or(repo::dateOnly(now))) : std::nullopt;
    // Starts from the row as opened, so fields not named here keep the values they had then.
    // Without project statuses the status is passed on as it was, since m_done holds the choice.
    const db::ProjectTask row = m_task.copyWith({
        .title = title,
        .doneDate = doneDate,
        .status = projectStates.isEmpty() ? std::optional<QString>(m_task.status)
                                          : std::optional<QString>(m_selected),
        .priority = std::optional<qint64>(m_priority),
        .description = std::optional<QString>(m_description->toPlainText()),
        .assigneeIds = std::optional<QString>(encodeIds(m_assigneeIds)),
        .assignees = std::optional<QString>(encodeIds(m_assigneeNames)),
    });
    // The answer comes later, when the dialog may already be destroyed; self is null then. The
    // services have a pointer of their own, so the failure path does not need the dialog to reach
    // them.
    QPointer<ProjectTaskEditor> self(this);
    AppServices* appServices = &m_appServices;
    saveProjectTask(m_appServices, row)
        .then(this,
              [self] {
                  if (self)
                      self->accept();
              })
        .onFailed(this, [self, appServices](const repo::RepositoryError&) {
            // Deleted elsewhere while it was open: nothing was written, and the user is told so.
            if (!self)
                return;
            // Shown on the parent where there is one, because reject() closes the editor and a
            // toast on it would go too.
            Toast::show(self->parentWidget() ? self->parentWidget() : self.data(),
                        appServices->localizationProvider.read().l10n().projectTaskGone(), {},
                        Toast::defaultDuration, &appServices->timers());
            self->reject();
        });
}

ProjectTaskEditor* openProjectTaskEditor()
{
    return shownEditor();
}

QFuture<void> showEditProjectTaskDialog(QWidget* parent, AppServices& appServices,
                                        const db::ProjectTask& task)
{
    // Shared with the handler of finished, which keeps the promise alive after this function has
    // returned.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    // The window above the given widget becomes the parent, and placeSidePanel() measures that
    // window.
    auto* editor = new ProjectTaskEditor(appServices, task, parent ? parent->window() : nullptr);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    shownEditor() = editor;
    // finished comes after accept() and reject() alike, so the future does not tell whether
    // anything was saved.
    QObject::connect(editor, &QDialog::finished, editor, [promise](int) { promise->finish(); });
    // Returns at once and blocks input to the parent window; the caller learns of the end through
    // the future.
    editor->open();
    return promise->future();
}

} // namespace tavrik::ui
