/*
 * Builds the page of the main list and keeps it in step with its controller. The constructor makes
 * the title bar and the body once, then connects the controller's signals to the methods that fill
 * them: showMainList swaps the list view when another list becomes the main one, showTasks hands
 * it the rows and chooses between the list page and the empty page, and retranslate sets the texts
 * and the eye icon. The stack's current page is shared state: addRow and taskList read it to tell
 * which widgets are in use. Clicks go back to the controller, the voice sheet, the router or the
 * export.
 */
#include "features/lists/main_full_screen.h"

#include "core/app_services.h"
#include "core/l10n/localization.h"
#include "core/routing/router.h"
#include "features/shared/list_icons.h"
#include "features/lists/list_page_parts.h"
#include "features/media/read_aloud_button.h"
#include "features/shared/empty_state.h"
#include "features/shared/master_detail.h"
#include "features/shared/shell_icon_button.h"
#include "features/shared/title_bar.h"
#include "features/tasks/inline_add_task.h"
#include "features/tasks/task_list_view.h"
#include "features/voice/hold_to_record.h"
#include "features/voice/voice_icons.h"
#include "features/voice/voice_sheet.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tavrik::ui {

MainFullScreen::MainFullScreen(AppServices& appServices, TaskRowHooks hooks, QWidget* parent)
    : QWidget(parent)
    , m_appServices(appServices)
    , m_hooks(std::move(hooks))
    , m_controller(appServices)
{
    setObjectName(QStringLiteral("mainListScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildTitleBar());
    column->addWidget(buildBody(), 1);

    // These slots use widgets made by buildTitleBar and buildBody without testing them, so the
    // connections come after both.
    connect(&m_controller, &MainListController::mainListChanged, this, &MainFullScreen::showMainList);
    connect(&m_controller, &MainListController::tasksChanged, this, &MainFullScreen::showTasks);
    connect(&appServices.localizationProvider.read(), &Localization::changed, this,
            &MainFullScreen::retranslate);
    // The controller sent its first signals from its own constructor, before the connections above
    // existed, so the page fills itself by hand here. showMainList comes before showTasks because
    // showTasks hands the tasks to the view that showMainList creates.
    retranslate();
    showMainList();
    showTasks();
}

QWidget* MainFullScreen::buildTitleBar()
{
    auto* bar = new TitleBar(m_appServices.localizationProvider.read(), this);
    QHBoxLayout* row = bar->row();
    bar->addExit(this, TitleBar::Exit::back);
    m_title = bar->addTitle();

    row->addWidget(new ReadAloudButton(
        m_appServices, [this] { return m_controller.openTaskTitles(); }, false, bar));
    m_voiceButton = new ListIconButton(voiceIcons::microphone, bar);
    m_voiceButton->setObjectName(QStringLiteral("voiceTaskButton"));
    connect(m_voiceButton, &QToolButton::clicked, this, [this] {
        // The list is looked up at the click, so the sheet gets the list that is the main one now;
        // without one the click does nothing.
        if (const std::optional<db::TaskList> list = m_controller.mainList())
            showVoiceSheet(this, m_appServices, VoiceTarget::forList(list->id));
    });
    // Works on the same button as the click above. Its target is not known yet; showMainList sets
    // it whenever the main list changes.
    m_hold = new HoldToRecord(m_appServices, m_voiceButton);
    row->addWidget(m_voiceButton);
    m_showDone = new ListIconButton(listIcons::eyeOff, bar);
    m_showDone->setObjectName(QStringLiteral("showDoneSwitch"));
    // The toggle makes the controller emit tasksChanged, which refreshes the rows only. The
    // button's own icon and tooltip follow no signal, so retranslate is called for them.
    connect(m_showDone, &QToolButton::clicked, this, [this] {
        m_controller.toggleShowDone();
        retranslate();
    });
    row->addWidget(m_showDone);
    m_export = new ListIconButton(listIcons::download, bar);
    m_export->setObjectName(QStringLiteral("exportButton"));
    connect(m_export, &QToolButton::clicked, this, &MainFullScreen::exportList);
    row->addWidget(m_export);
    m_archiveButton = new ShellIconButton(QStringLiteral(":/assets/icons/archive.svg"), bar);
    m_archiveButton->setObjectName(QStringLiteral("archiveButton"));
    connect(m_archiveButton, &QToolButton::clicked, this,
            [this] { m_appServices.routerProvider.read().push(QStringLiteral("/archive")); });
    row->addWidget(m_archiveButton);
    return bar;
}

QWidget* MainFullScreen::buildBody()
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    auto* host = new ListBodyHost(this);
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    m_body = new QStackedWidget(host);
    layout->addWidget(m_body);

    auto* listPage = new QWidget(m_body);
    m_listHolder = new QVBoxLayout(listPage);
    m_listHolder->setContentsMargins(0, 0, 0, 0);
    // The list page must be the first one added: showTasks finds it as widget(0). It stays blank
    // until showMainList puts a view into m_listHolder.
    m_body->addWidget(listPage);

    m_emptyPage = new QWidget(m_body);
    auto* emptyColumn = new QVBoxLayout(m_emptyPage);
    emptyColumn->setContentsMargins(0, 0, 0, 80);
    emptyColumn->setSpacing(0);
    m_emptyState =
        new EmptyState(l10n.mainListEmpty(), QStringLiteral(":/assets/empty_main_full.svg"), m_emptyPage);
    emptyColumn->addWidget(m_emptyState, 1);
    // This row is made once and lives as long as the page, while the list's own add row comes and
    // goes with its view. The empty continuation turns the future of a task into the plain
    // QFuture<void> the row takes; a failed write skips it and its exception passes on to the row.
    m_emptyAddRow = new InlineAddTask(
        l10n, l10n.taskAddHintToday(),
        [this](const QString& title) { return m_controller.addTask(title).then([](const db::Task&) {}); },
        QMargins(14, 2, 8, 2), m_emptyPage);
    emptyColumn->addWidget(m_emptyAddRow);
    m_body->addWidget(m_emptyPage);

    m_addButton = new ListAddButton(host);
    m_addButton->setObjectName(QStringLiteral("floatingAdd"));
    // Which of the two add rows gets the focus is settled at the click, by the page that shows
    // then.
    connect(m_addButton, &QToolButton::clicked, this, [this] {
        if (InlineAddTask* row = addRow())
            row->field()->setFocus(Qt::OtherFocusReason);
    });
    host->setFloating(m_addButton);
    return host;
}

QToolButton* MainFullScreen::showDoneButton() const
{
    return m_showDone;
}

QToolButton* MainFullScreen::exportButton() const
{
    return m_export;
}

QToolButton* MainFullScreen::voiceButton() const
{
    return m_voiceButton;
}

InlineAddTask* MainFullScreen::addRow() const
{
    if (!m_controller.mainList())
        return nullptr;
    // The list row may exist while the empty page covers it, so the visible page decides and not
    // the pointers.
    return m_body->currentWidget() == m_emptyPage ? m_emptyAddRow : m_listAddRow;
}

TaskListView* MainFullScreen::taskList() const
{
    // The view is kept behind the empty page, for instance when its tasks are all done and hidden,
    // so m_taskList alone does not tell whether it shows.
    return m_body->currentWidget() == m_emptyPage ? nullptr : m_taskList;
}

void MainFullScreen::showMainList()
{
    const std::optional<db::TaskList> list = m_controller.mainList();
    const QString id = list ? list->id : QString();
    // A change to the same list, such as a new name, leaves the ids equal and the view untouched.
    // Without a main list m_taskList stays null, so the branch runs at each call, where deleting
    // null does nothing.
    if (!m_taskList || m_taskList->controller().listId() != id) {
        // Another space's main list: its own view, with its own selection and filter.
        delete m_taskList;
        // showTasks and retranslate test these two pointers for null, so both are cleared before
        // the step below, which sets them only when there is a list.
        m_taskList = nullptr;
        m_listAddRow = nullptr;
        if (list) {
            const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
            // The new view has no tasks yet. When the followed list changes, the controller emits
            // tasksChanged right after mainListChanged, and showTasks then fills the view.
            m_taskList = new TaskListView(m_appServices, id, m_hooks);
            m_taskList->setGroupToday(true);
            m_listAddRow = new InlineAddTask(l10n, l10n.taskAddHintToday(), [this](const QString& title) {
                return m_controller.addTask(title).then([](const db::Task&) {});
            });
            // Ties the two rows' texts together, so that a half-typed title is not left behind
            // when showTasks flips between the pages.
            m_listAddRow->shareTextWith(*m_emptyAddRow);
            m_taskList->setFooter(m_listAddRow);
            m_listHolder->addWidget(m_taskList);
        }
    }
    m_export->setEnabled(list.has_value());
    m_voiceButton->setEnabled(list.has_value());
    // With no list the target is cleared, so that holding the button cannot stay tied to the
    // former list.
    m_hold->setTarget(list ? std::optional(VoiceTarget::forList(list->id)) : std::nullopt);
    m_addButton->setVisible(list.has_value());
    m_emptyAddRow->setVisible(list.has_value());
    m_title->setText(m_controller.title());
}

void MainFullScreen::showTasks()
{
    // Never null: without a list or before its tasks are read, the controller gives an empty
    // result, so empty() below needs no test.
    const std::shared_ptr<const repo::TaskRecords> shown = m_controller.shownTasks();
    QWidget* focused = QApplication::focusWidget();
    // Noted before the page is switched, because hiding the page that holds the focused field
    // makes Qt take the focus away from it.
    const bool typing =
        focused && (focused == m_emptyAddRow->field() || (m_listAddRow && focused == m_listAddRow->field()));
    if (m_taskList)
        m_taskList->setTasks(shown);
    // The empty page also stands in when tasks exist but none is shown: with three done tasks and
    // done ones hidden, shown is empty.
    m_body->setCurrentWidget(shown->empty() || !m_taskList ? m_emptyPage : m_body->widget(0));
    // Adding the first task from the empty page switches to the list page, and typing goes on in
    // that page's row. addRow reads the current page, so it must be called after the switch.
    if (typing) {
        if (InlineAddTask* row = addRow())
            row->field()->setFocus();
    }
}

void MainFullScreen::retranslate()
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    const bool showDone = m_controller.showDone();
    // The icon and the tooltip tell what a click will do, not the present state: while done tasks
    // show, they offer to hide them.
    m_showDone->setShape(showDone ? listIcons::eyeOff : listIcons::eye);
    m_showDone->setToolTip(showDone ? l10n.mainListHideDone() : l10n.mainListShowDone());
    m_export->setToolTip(l10n.listExport());
    m_voiceButton->setToolTip(l10n.voiceNewTaskHold());
    m_archiveButton->setToolTip(l10n.menuArchive());
    m_addButton->setToolTip(l10n.listNewTextTask());
    m_emptyState->setMessage(l10n.mainListEmpty());
    m_title->setText(m_controller.title());
    // m_listAddRow is null while there is no main list.
    for (InlineAddTask* row : {m_emptyAddRow, m_listAddRow})
        if (row)
            row->field()->setPlaceholderText(l10n.taskAddHintToday());
}

void MainFullScreen::showEvent(QShowEvent* event)
{
    // The date is taken whenever the page shows, so a page kept open past midnight catches up.
    m_title->setText(m_controller.title());
    QWidget::showEvent(event);
}

void MainFullScreen::exportList()
{
    // The whole checklist, even when the main list or its tasks have not been read yet.
    m_appServices.mainListProvider.whenReady(this, [this](const auto& main) {
        // The first test covers a result without data, the second a space that has no main list.
        if (!main.hasData() || !*main.data)
            return;
        // exportText takes the tasks as they are at that moment, and unread tasks look like an
        // empty list, so the export waits for them too.
        m_appServices.tasksOfListProvider((*main.data)->id).whenReady(this, [this](const auto&) {
            if (const std::optional<ExportedText> exported = m_controller.exportText())
                saveTextFile(this, m_appServices.localizationProvider.read(), exported->fileName,
                             exported->text, m_pickSavePath);
        });
    });
}

} // namespace tavrik::ui
