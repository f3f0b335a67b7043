/*
 * Builds and runs the page of one task list. The constructor creates the widgets once; after that
 * showList() brings the title row and the user's rights up to date, and showTasks() the rows, both
 * reading the controller afresh instead of taking data from a signal. User actions go the other
 * way, from buttons and choose() into controller writes, and the page follows when the providers
 * report the change. Dialogs and writes finish later, so continuations that need the list carry
 * the copy taken when the action began.
 */
#include "features/lists/list_screen.h"

#include "core/app_services.h"
#include "core/direction/text_direction.h"
#include "core/l10n/localization.h"
#include "core/theme/app_colors.h"
#include "data/sync/sync_service.h"
#include "features/export/save_text_file.h"
#include "features/shared/list_icons.h"
#include "features/lists/list_menu_entries.h"
#include "features/lists/list_page_parts.h"
#include "features/lists/list_project_chip.h"
#include "features/lists/page_header.h"
#include "features/media/read_aloud_button.h"
#include "features/shared/async_view.h"
#include "features/shared/choice_sheet.h"
#include "features/shared/color_picker.h"
#include "features/shared/empty_state.h"
#include "features/shared/entry_menu.h"
#include "features/shared/icons.h"
#include "features/shared/master_detail.h"
#include "features/shared/project_picker.h"
#include "features/shared/prompt_text.h"
#include "features/shared/refresh_button.h"
#include "features/shared/title_bar.h"
#include "features/shared/toast.h"
#include "features/sharing/activity_sheet.h"
#include "features/sharing/public_link_dialog.h"
#include "features/sharing/share_dialog.h"
#include "features/sharing/shared_chip.h"
#include "features/tasks/inline_add_task.h"
#include "features/tasks/task_list_view.h"
#include "features/tasks/undo_bar.h"
#include "features/voice/hold_to_record.h"
#include "features/voice/voice_icons.h"
#include "features/voice/voice_sheet.h"
#include "platform/continue_on.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace tavrik::ui {

ListScreen::ListScreen(AppServices& appServices, TaskRowHooks hooks, const QString& listId, bool inPane,
                       QWidget* parent)
    : QWidget(parent)
    , m_appServices(appServices)
    , m_controller(appServices, listId)
{
    setObjectName(QStringLiteral("listScreen"));
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildTitleBar(inPane));
    // Has to exist before buildBody(), which puts it into the stack of pages.
    m_taskList = new TaskListView(appServices, listId, std::move(hooks));
    column->addWidget(buildBody(), 1);

    // The finished page is the data side of the async view, so title bar and body appear and
    // disappear together as showList() switches between loading and data.
    m_async = new AsyncView(page, new QWidget, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_async);

    connect(&m_controller, &ListScreenController::listChanged, this, &ListScreen::showList);
    connect(&m_controller, &ListScreenController::tasksChanged, this, &ListScreen::showTasks);
    // The sticky button depends on whether a desktop is present, and showList() is where that is
    // decided.
    connect(&appServices.desktopProvider, &ProviderNotifier::changed, this, &ListScreen::showList);
    connect(&appServices.localizationProvider.read(), &Localization::changed, this, &ListScreen::retranslate);
    // The signals report later changes, so the first state is drawn by hand. This needs every
    // widget built above, because the three calls touch the title bar as well as the body.
    retranslate();
    showList();
    showTasks();
}

// Fills the bar from its leading to its trailing end, so the order of the addWidget calls is the
// order on screen. The project chip is missing here: showList() inserts it after the name once the
// list's project is known.
QWidget* ListScreen::buildTitleBar(bool inPane)
{
    auto* bar = new TitleBar(m_appServices.localizationProvider.read(), this);
    QHBoxLayout* row = bar->row();
    m_closeButton = bar->exitButton(this, inPane ? TitleBar::Exit::paneClose : TitleBar::Exit::back);
    // A back arrow leads the bar; a pane's close button ends it, as on every page of the pane, and the
    // colour dot then lines up with the rows' colour bars.
    if (inPane)
        row->addSpacing(6);
    else
        row->addWidget(m_closeButton);

    const PageName name = addPageName(bar);
    m_colorDot = name.dot;
    m_name = name.name;
    m_sharedChip = new SharedChip(m_appServices.localizationProvider.read(), bar);
    m_sharedChip->hide();
    row->addWidget(m_sharedChip);
    m_titleRow = bar;

    // The titles are fetched through a callback, not handed over now, because the tasks may not be
    // read yet and change while the page is open.
    row->addWidget(new ReadAloudButton(
        m_appServices, [this] { return m_controller.openTaskTitles(); }, false, bar));
    m_voiceButton = new ListIconButton(voiceIcons::microphone, bar);
    m_voiceButton->setObjectName(QStringLiteral("voiceTaskButton"));
    // One button serves two gestures: a click opens the voice sheet, and the HoldToRecord attached
    // below handles holding it. Both aim at this page's list.
    connect(m_voiceButton, &QToolButton::clicked, this,
            [this] { showVoiceSheet(this, m_appServices, VoiceTarget::forList(m_controller.listId())); });
    new HoldToRecord(m_appServices, m_voiceButton, VoiceTarget::forList(m_controller.listId()));
    row->addWidget(m_voiceButton);
    m_sortButton = new ListIconButton(listIcons::sortOpenFirst, bar);
    m_sortButton->setObjectName(QStringLiteral("sortOpenFirst"));
    connect(m_sortButton, &QToolButton::clicked, this, [this] { m_controller.sortOpenFirst(); });
    row->addWidget(m_sortButton);
    m_stickyButton = openAsStickyButton(
        this, m_appServices, QStringLiteral("list"), [this] { return m_controller.listId(); }, bar);
    row->addWidget(m_stickyButton);
    // The desktop's pull-to-refresh: a sync at once, as on the main screen.
    m_refresh = new RefreshButton(
        m_appServices.localizationProvider.read().l10n().homeRefresh(),
        [this] { return m_appServices.syncServiceProvider.read().sync(); }, bar,
        new ListIconButton(shapeOf(Icon::sync), bar));
    row->addWidget(m_refresh);
    m_menuButton = pageMenuButton(
        this, QStringLiteral("listMenuButton"), [this] { return buildMenu(); }, bar);
    row->addWidget(m_menuButton);
    if (inPane)
        row->addWidget(m_closeButton);
    return bar;
}

// Stacks two pages, the task list and the empty state, each with its own add row. showTasks()
// picks the page and showList() decides whether the add rows are usable, so neither is settled
// here.
QWidget* ListScreen::buildBody()
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    // Both add rows submit through this. The continuation drops the created task, since the rows
    // expect a QFuture<void>; an exception from the write still passes through to the row.
    const auto submit = [this](const QString& title) -> QFuture<void> {
        return m_controller.addTask(title).then([](const db::Task&) {});
    };
    m_bodyHost = new ListBodyHost(this);
    auto* layout = new QVBoxLayout(m_bodyHost);
    layout->setContentsMargins(0, 0, 0, 0);
    m_body = new QStackedWidget(m_bodyHost);
    layout->addWidget(m_body);

    // Placed as the list's footer once the list shows that the user may add to it.
    m_listAddRow = new InlineAddTask(l10n, l10n.taskAddHintList(), submit, QMargins(14, 2, 8, 2), this);
    // Stays hidden and outside the list until showList() knows that the user is no viewer; until
    // then it is merely a child of the screen.
    m_listAddRow->hide();
    m_body->addWidget(m_taskList);

    auto* scroll = new ListEmptyScroll(m_body);
    m_emptyPage = scroll;
    auto* content = new QWidget(scroll);
    auto* emptyColumn = new QVBoxLayout(content);
    emptyColumn->setContentsMargins(0, 0, 0, 80);
    emptyColumn->setSpacing(0);
    m_emptyBox = new QWidget(content);
    auto* boxLayout = new QVBoxLayout(m_emptyBox);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    m_emptyState = new EmptyState(l10n.listEmpty(), QStringLiteral(":/assets/empty_list.svg"), m_emptyBox);
    boxLayout->addWidget(m_emptyState);
    emptyColumn->addWidget(m_emptyBox);
    m_emptyAddRow = new InlineAddTask(l10n, l10n.taskAddHintList(), submit, QMargins(14, 2, 8, 2), content);
    // The two rows stand for one input. Sharing the text lets a half-typed title survive the
    // switch between the empty page and the list.
    m_emptyAddRow->shareTextWith(*m_listAddRow);
    emptyColumn->addWidget(m_emptyAddRow);
    emptyColumn->addStretch();
    scroll->setWidget(content);
    // A resize of the viewport need not come from a resize of the screen, so the box is placed
    // from here as well as from resizeEvent().
    scroll->onViewportResized = [this] { placeEmptyBox(); };
    m_body->addWidget(m_emptyPage);

    m_addButton = new ListAddButton(m_bodyHost);
    m_addButton->setObjectName(QStringLiteral("floatingAdd"));
    connect(m_addButton, &QToolButton::clicked, this, &ListScreen::focusAddRow);
    m_bodyHost->setFloating(m_addButton);
    return m_bodyHost;
}

bool ListScreen::showsList() const
{
    return m_async->state() == AsyncView::State::data;
}

QLabel* ListScreen::titleLabel() const
{
    return m_name;
}

// Follows the page now on top of the stack, so a caller that switches pages must ask again
// afterwards. While no list is loaded readOnly() is false and a row is still returned;
// focusAddRow() therefore checks showsList() first.
InlineAddTask* ListScreen::addRow() const
{
    if (m_controller.readOnly())
        return nullptr;
    return m_body->currentWidget() == m_emptyPage ? m_emptyAddRow : m_listAddRow;
}

// Runs on each change of the list or the desktop and may be called any number of times. Costly or
// disruptive parts, the project chip and the footer, are redone only when the m_shown... members
// differ from the new list.
void ListScreen::showList()
{
    const std::optional<db::TaskList> list = m_controller.list();
    // Not loaded, not found and deleted all arrive here as no list. The widgets keep their old
    // contents behind the progress indicator, and the m_shown... members still describe them when
    // a list comes back.
    if (!list) {
        m_async->showLoading();
        return;
    }
    m_async->showData();
    m_colorDot->setColor(AppColors::fromHex(list->color));
    m_name->setText(list->name);
    // The chip takes its project and its star or folder at construction, so a change in either
    // needs a new chip. A list that never had a project matches the initial empty values and
    // builds none.
    const bool projectChanged = list->projectId != m_shownProject || list->projectMain != m_shownProjectMain;
    if (projectChanged) {
        // The pointer is cleared at once because the list may now have no project, and then no new
        // chip replaces the deleted one.
        delete m_projectChip;
        m_projectChip = nullptr;
        if (list->projectId) {
            m_projectChip = new ListProjectChip(m_appServices, *list->projectId,
                                                list->projectMain.value_or(false), m_titleRow);
            auto* row = static_cast<QHBoxLayout*>(m_titleRow->layout());
            // Placed by the name's current position, not by a fixed index, since the items before
            // the name differ between the pane and the pushed page.
            row->insertWidget(row->indexOf(m_name) + 1, m_projectChip);
        }
        m_shownProject = list->projectId;
        m_shownProjectMain = list->projectMain;
    }
    m_sharedChip->setVisible(SharedChip::shownFor(list->sharedRole));
    // The role is optional and is dereferenced only after shownFor() has accepted it.
    if (SharedChip::shownFor(list->sharedRole))
        m_sharedChip->setShare(list->ownerName.value_or(QString()), *list->sharedRole);
    const bool viewer = isViewerList(*list);
    // m_shownViewer starts empty, and an empty optional differs from both true and false, so the
    // first list shown passes through here and gets its footer, or none.
    if (viewer != m_shownViewer) {
        m_shownViewer = viewer;
        // The empty state's message depends on whether the user may add tasks, so a change of
        // rights needs new texts just as a change of language does.
        retranslate();
        m_listAddRow->setVisible(!viewer);
        m_taskList->setFooter(viewer ? nullptr : m_listAddRow);
    }
    m_emptyAddRow->setVisible(!viewer);
    m_addButton->setVisible(!viewer);
    m_sortButton->setVisible(!viewer);
    m_stickyButton->setVisible(m_appServices.desktopProvider.value() != nullptr);
    // The rights decide whether room is kept for the add row, so the box height may be out of date
    // now.
    placeEmptyBox();
    // Carries out a focus request made while the page was loading. focusAddRow() sets the flag
    // anew, so once the list shows, the request is used up; for a viewer there is no row and
    // nothing takes the focus.
    if (m_focusAddRowWhenShown)
        focusAddRow();
}

void ListScreen::showTasks()
{
    const std::shared_ptr<const repo::TaskRecords> tasks = m_controller.tasks();
    QWidget* focused = QApplication::focusWidget();
    // Asked before the pages switch: hiding the page that holds the focused field moves the focus
    // elsewhere, and the answer would then be lost.
    const bool typing = focused == m_listAddRow->field() || focused == m_emptyAddRow->field();
    m_taskList->setTasks(tasks);
    // The controller returns an empty record set, not null, while the tasks are unread, so there
    // is no null case here.
    if (tasks->empty())
        m_body->setCurrentWidget(m_emptyPage);
    else
        m_body->setCurrentWidget(m_taskList);
    // Adding the first task, or losing the last, swaps the add row: keep typing in the one now shown.
    if (typing) {
        if (InlineAddTask* row = addRow())
            row->field()->setFocus();
    }
}

// Also called by showList() when the user's rights change. Only texts fixed on the widgets need
// this; menus and dialogs fetch their strings when they open.
void ListScreen::retranslate()
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    m_refresh->setLabel(l10n.homeRefresh());
    m_voiceButton->setToolTip(l10n.voiceNewTaskHold());
    m_sortButton->setToolTip(l10n.listOpenTasksFirst());
    m_stickyButton->setToolTip(l10n.listOpenAsSticky());
    m_menuButton->setToolTip(l10n.listMenu());
    m_addButton->setToolTip(l10n.listNewTextTask());
    // The hint points at the add row under the message; a viewer has none.
    m_emptyState->setMessage(m_controller.readOnly() ? l10n.listEmpty()
                                                     : l10n.listEmpty() + u'\n' + l10n.listEmptyHint());
    for (InlineAddTask* row : {m_listAddRow, m_emptyAddRow})
        row->field()->setPlaceholderText(l10n.taskAddHintList());
}

void ListScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeEmptyBox();
}

void ListScreen::placeEmptyBox()
{
    // The height the column may take before it has to scroll, whatever the scroll bar does.
    const int available = m_emptyPage->maximumViewportSize().height();
    // Fixing the height of the box, instead of stretching it, keeps the add row directly below the
    // message. A viewer has no add row, so no room is held back for one.
    m_emptyBox->setFixedHeight(ListScreenController::emptyBoxHeight(available, !m_controller.readOnly()));
}

// Sees the keys that the focused child did not accept.
void ListScreen::keyPressEvent(QKeyEvent* event)
{
    // Compares the modifiers exactly, so Ctrl+Shift+N does not count.
    if (event->key() == Qt::Key_N && event->modifiers() == Qt::ControlModifier) {
        focusAddRow();
        return;
    }
    // A pushed page leaves on Escape; the pane beside the lists has no page to leave, so Escape leaves
    // the add row, with what was typed, for the list itself: the window's keys and the list's own work
    // again.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (event->key() == Qt::Key_Escape && plain && masterDetailOf(this)) {
        // Handled only while the add row has the focus. A second Escape finds the focus on the
        // screen itself and goes on to the base class, which passes it up.
        if (InlineAddTask* row = addRow(); row && row->field()->hasFocus()) {
            setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void ListScreen::focusAddRow()
{
    // Assigned on both paths: a call during loading remembers the request, and a call on a shown
    // list clears an earlier one.
    m_focusAddRowWhenShown = !showsList();
    if (m_focusAddRowWhenShown)
        return;
    if (InlineAddTask* row = addRow())
        row->field()->setFocus(Qt::OtherFocusReason);
}

// Built afresh for each opening, so the entries match the list's state and the language of that
// moment. Without a list the menu is returned empty.
QMenu* ListScreen::buildMenu()
{
    QMenu* menu = makeEntryMenu(this, QStringLiteral("listMenu"));
    if (const std::optional<db::TaskList> shown = m_controller.list())
        addMenuEntries(menu, listMenuEntries(*shown, m_appServices.localizationProvider.read().l10n()),
                       [this](const QString& value) { choose(value); });
    return menu;
}

void ListScreen::choose(const QString& value)
{
    const std::optional<db::TaskList> shown = m_controller.list();
    if (!shown)
        return;
    // The dialogs below return at once and answer later, when the provider may hold a newer list.
    // The continuations capture this copy, so an answer applies to the list the user saw on
    // choosing the entry.
    const db::TaskList list = *shown;
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    QPointer<ListScreen> self(this);
    if (value == listMenu::publicLink) {
        showPublicLinkDialog(this, m_appServices, list.id, QStringLiteral("list"), list.name);
    } else if (value == listMenu::share) {
        showShareDialog(this, m_appServices, list.name, list.id, std::nullopt);
    } else if (value == listMenu::activity) {
        showActivitySheet(this, m_appServices, list.name, list.id, std::nullopt);
    } else if (value == listMenu::project) {
        pickProject(this, m_appServices, l10n.projectPickerTitle(), l10n.projectPickerNone(), list.projectId,
                    anyProject)
            .then(this, [self, list](const std::optional<QString>& picked) {
                // Two kinds of nothing: no value means that the picker was dismissed and nothing
                // changes, while an empty string means that "no project" was picked and the list
                // leaves its project.
                if (!self || !picked)
                    return;
                const std::optional<QString> projectId = picked->isEmpty() ? std::nullopt : picked;
                // The main flag makes sense only with a project. A main list that is given another
                // project passes true; the same list given none passes false.
                const bool main = projectId && list.projectMain.value_or(false);
                self->m_controller.setProject(list, projectId, main);
            });
    } else if (value == listMenu::copyId) {
        QGuiApplication::clipboard()->setText(list.id);
        Toast::show(this, l10n.listIdCopied());
    } else if (value == listMenu::space) {
        m_controller.moveToOtherSpace(list);
    } else if (value == listMenu::rename) {
        promptText(this, l10n, l10n.newListHint(), l10n.listRenameTitle(), l10n.save(), list.name)
            .then(this, [self, list](const std::optional<QString>& name) {
                // A dismissed prompt and an empty name both leave the list as it is.
                if (self && name && !name->isEmpty())
                    self->m_controller.rename(list, *name);
            });
    } else if (value == listMenu::color) {
        pickColor(this, l10n, list.color).then(this, [self, list](const std::optional<QString>& color) {
            if (self && color)
                self->m_controller.setColor(list, *color);
        });
    } else if (value == listMenu::archive) {
        archive(list);
    } else if (value == listMenu::exportText) {
        exportList(list);
    } else if (value == listMenu::merge) {
        mergeAway(list);
    } else if (value == listMenu::remove) {
        // The page closes from the write's continuation, not right away; if the write fails, the
        // handler does nothing and the page stays open.
        continueOn(
            this, m_controller.deleteList(), [self] { closeDetail(self); }, [](const std::exception_ptr&) {});
    }
}

// Toggles: an active list is archived, its page closes and an undo bar appears, while an archived
// list is brought back and its page stays open.
void ListScreen::archive(const db::TaskList& list)
{
    QPointer<ListScreen> self(this);
    // The undo callback can run after the page is gone, so it must not reach the services through
    // the screen's members; it captures this pointer instead.
    AppServices* appServices = &m_appServices;
    continueOn(
        this, m_controller.setArchived(list, !list.archived),
        [self, appServices, list] {
            if (!self || list.archived)
                return;
            // The page goes with closeDetail; the undo bar belongs to its window.
            QWidget* window = self->window();
            closeDetail(self);
            // Undo uses the static setArchived(), since the controller is a member of the page and
            // goes with it.
            showUndo(
                window, appServices->localizationProvider.read().l10n(),
                appServices->localizationProvider.read().l10n().listArchived(),
                [appServices, list] { ListScreenController::setArchived(*appServices, list, false); },
                &appServices->timers());
        },
        [](const std::exception_ptr&) {});
}

void ListScreen::exportList(const db::TaskList& list)
{
    // The whole checklist, even when the list's tasks have not been read yet.
    m_appServices.tasksOfListProvider(list.id).whenReady(this, [this, list](const auto&) {
        // exportText() reads the tasks from the provider itself and would see an empty set before
        // the data is there, which is why it runs inside whenReady().
        const ExportedText exported = m_controller.exportText(list);
        saveTextFile(this, m_appServices.localizationProvider.read(), exported.fileName, exported.text,
                     m_pickSavePath);
    });
}

void ListScreen::mergeAway(const db::TaskList& list)
{
    // Every list is offered, even when the lists have not been read yet.
    m_appServices.mainListProvider.whenReady(this, [this, list](const auto&) {
        // The waits are nested because mergeTargets() leaves out a provider that has no data yet.
        // Both lambdas capture the list by value: the reference parameter need not outlive this
        // call.
        m_appServices.otherListsProvider.whenReady(this,
                                                   [this, list](const auto&) { offerMergeTargets(list); });
    });
}

// Second step of the merge, after mergeAway() has waited for the lists; a choice leads on to
// confirmMerge(), and nothing is written until then.
void ListScreen::offerMergeTargets(const db::TaskList& list)
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    const std::vector<db::TaskList> targets = m_controller.mergeTargets();
    std::vector<SheetChoice> choices;
    // The id is the value that comes back and the label is display only, so two lists of the same
    // name stay distinct.
    for (const db::TaskList& target : targets)
        choices.push_back({target.id, target.isMain ? l10n.listMergeMainList() : target.name, {}});
    QPointer<ListScreen> self(this);
    showChoiceSheet(this, l10n.listMergeHeader(), choices)
        .then(this, [self, list, targets](const std::optional<QString>& chosen) {
            if (!self || !chosen)
                return;
            // Looks the id up in the captured targets, the same set the sheet offered, so the
            // question names the list that the user picked even if the providers have changed
            // since.
            const auto target = std::find_if(targets.begin(), targets.end(),
                                             [&chosen](const db::TaskList& l) { return l.id == *chosen; });
            if (target != targets.end())
                self->confirmMerge(list, *target);
        });
}

// Asks before merging the first list into the second. The page shows the list that is merged away,
// so it closes once the merge is done.
void ListScreen::confirmMerge(const db::TaskList& list, const db::TaskList& target)
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    const QString targetName = target.isMain ? l10n.routeTitleMainList() : target.name;
    const QString question = l10n.listMergeQuestion(list.name, targetName);
    auto* box = new QMessageBox(QMessageBox::NoIcon, question, QString(), QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("mergeConfirm"));
    // open() returns at once, so the box lives on the heap and deletes itself when closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    // List names are user text; as plain text, a name such as "<b>x</b>" appears literally and is
    // not rendered as markup.
    box->setTextFormat(Qt::PlainText);
    box->setText(question);
    box->setInformativeText(l10n.listMergeExplanation());
    box->addButton(l10n.cancel(), QMessageBox::RejectRole);
    QPushButton* confirm = box->addButton(l10n.listMergeConfirm(), QMessageBox::AcceptRole);
    confirm->setObjectName(QStringLiteral("mergeConfirmButton"));
    confirm->setDefault(true);
    QPointer<ListScreen> self(this);
    connect(box, &QMessageBox::buttonClicked, this, [self, confirm, list, target](QAbstractButton* button) {
        // Cancel, and Escape acting as Cancel, arrive here as another button, so only a click on
        // the confirm button merges.
        if (!self || button != confirm)
            return;
        continueOn(
            self.data(), self->m_controller.mergeInto(list, target), [self] { closeDetail(self); },
            [](const std::exception_ptr&) {});
    });
    box->open();
}

} // namespace tavrik::ui
