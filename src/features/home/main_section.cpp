/*
 * Lays out the section bar, a column of cards and a stacked area that holds either the empty page
 * or the task list. The controller's changed() signal runs rebuild(), which matches the buttons,
 * the list view and the shown page to the current main list; a language change runs retranslate(),
 * which ends in rebuild() too. The empty page and its add row last as long as the section, while
 * the list view and its add row are remade when the main list becomes another one. addField()
 * tells which of the two add rows is in use, and focus handling relies on it.
 */
#include "features/home/main_section.h"

#include "core/app_services.h"
#include "data/sync/sync_service.h"
#include "features/home/assigned_to_me_card.h"
#include "features/home/briefing_card.h"
#include "features/home/focus_card.h"
#include "features/media/read_aloud_button.h"
#include "features/shared/empty_state.h"
#include "features/shared/refresh_button.h"
#include "features/shared/section_bar.h"
#include "features/sharing/invitations_banner.h"
#include "features/tasks/inline_add_task.h"
#include "features/tasks/task_list_view.h"
#include "features/updates/update_banner.h"
#include "features/voice/hold_to_record.h"
#include "features/voice/voice_sheet.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace tavrik::ui {

namespace {

// Left and right margin of the cards; the bar and the task area below them use the full width.
constexpr int cardInset = 12;

} // namespace

MainSection::MainSection(AppServices& appServices, TaskRowHooks hooks, domain::BriefingProvider& briefing,
                         QWidget* parent)
    : QWidget(parent)
    , m_appServices(appServices)
    , m_hooks(std::move(hooks))
    , m_controller(new MainSectionController(appServices, this))
{
    setObjectName(QStringLiteral("mainSection"));
    const AppLocalizations& l10n = appServices.localizationProvider.read().l10n();
    // Add, voice and sort are pairs of a button with an action and one without. rebuild() shows
    // the first of each pair when there is a main list and the second when there is none.
    m_add = new BarButton(Icon::plus, l10n.homeNewTextTask(), [this] { focusAddField(); });
    m_addDisabled = new BarButton(Icon::plus, l10n.homeNewTextTask());
    // The list is looked up at the tap, so the sheet gets the main list of that moment, not the
    // one present at construction.
    m_voice = new BarButton(Icon::microphone, l10n.voiceNewTaskHold(), [this] {
        if (const auto& list = m_controller->mainList())
            showVoiceSheet(this, m_appServices, VoiceTarget::forList(list->id));
    });
    m_voiceDisabled = new BarButton(Icon::microphone, l10n.voiceNewTask());
    // Needs m_voice to exist. It gets its target in rebuild(), which runs at the end of the
    // constructor.
    m_hold = new HoldToRecord(appServices, m_voice);
    m_readAloud = new ReadAloudButton(
        appServices, [this] { return m_controller->openTitles(); }, true);
    m_sort =
        new BarButton(Icon::review, l10n.homeOpenTasksFirst(), [this] { m_controller->sortOpenFirst(); });
    m_sortDisabled = new BarButton(Icon::review, l10n.homeOpenTasksFirst());
    m_sticky = new BarButton(Icon::copy, l10n.homeOpenAsSticky(), [this] { m_controller->openSticky(); });
    m_refresh = new RefreshButton(l10n.homeRefresh(),
                                  [this] { return m_appServices.syncServiceProvider.read().sync(); });
    // Title and subtitle start empty: retranslate() sets the first and rebuild() the second.
    m_bar = new SectionBar({}, {},
                           {m_add, m_addDisabled, m_voice, m_voiceDisabled, m_readAloud, m_sort,
                            m_sortDisabled, m_sticky, m_refresh},
                           this);

    m_briefing = new BriefingCard(appServices, briefing, this);
    m_focus = new FocusCard(appServices, m_hooks, this);
    auto* cards = new QVBoxLayout;
    cards->setContentsMargins(cardInset, 0, cardInset, 0);
    cards->setSpacing(8);
    cards->addWidget(UpdateBanner::forApp(appServices, this));
    cards->addWidget(new InvitationsBanner(appServices, this));
    cards->addWidget(m_briefing);
    cards->addWidget(m_focus);
    cards->addWidget(new AssignedToMeCard(appServices, this));

    m_empty = new EmptyState(l10n.homeEmptyMain() + QLatin1Char('\n') + l10n.homeEmptyMainHint(),
                             QStringLiteral(":/assets/empty_main.svg"));
    m_emptyAddRow = makeAddRow();
    auto* emptyContent = new QWidget;
    auto* emptyColumn = new QVBoxLayout(emptyContent);
    emptyColumn->setContentsMargins(0, 0, 0, 0);
    emptyColumn->setSpacing(0);
    emptyColumn->addWidget(m_empty);
    emptyColumn->addWidget(m_emptyAddRow);
    emptyColumn->addStretch(1);
    // The empty state has a least height, so in a low window the page can be taller than its
    // viewport and has to scroll.
    m_emptyPage = new QScrollArea;
    m_emptyPage->setWidgetResizable(true);
    m_emptyPage->setFrameShape(QFrame::NoFrame);
    m_emptyPage->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_emptyPage->setWidget(emptyContent);
    // The viewport's own resize is watched, because its height also changes when a card above
    // appears or goes while the section keeps its size.
    m_emptyPage->viewport()->installEventFilter(this);
    m_area = new QStackedWidget(this);
    // The only page at first; rebuild() adds the list view once there is a main list.
    m_area->addWidget(m_emptyPage);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(m_bar);
    column->addLayout(cards);
    column->addWidget(m_area, 1);

    connect(m_controller, &MainSectionController::changed, this, &MainSection::rebuild);
    connect(&appServices.localizationProvider.read(), &Localization::changed, this,
            &MainSection::retranslate);
    // Comes last, as it touches the buttons, the bar, the empty state and, through rebuild(), the
    // stacked area. It also does the first fill.
    retranslate();
}

// Both add rows are made here, so that both write through the controller's addTask() and both have
// their field watched for Escape by eventFilter().
InlineAddTask* MainSection::makeAddRow()
{
    auto* row = new InlineAddTask(m_appServices.localizationProvider.read().l10n(),
                                  m_appServices.localizationProvider.read().l10n().taskAddHintToday(),
                                  [this](const QString& title) { return m_controller->addTask(title); });
    row->field()->installEventFilter(this);
    return row;
}

void MainSection::retranslate()
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    const std::pair<BarButton*, QString> labels[] = {
        {m_add, l10n.homeNewTextTask()},        {m_addDisabled, l10n.homeNewTextTask()},
        {m_sort, l10n.homeOpenTasksFirst()},    {m_sortDisabled, l10n.homeOpenTasksFirst()},
        {m_sticky, l10n.homeOpenAsSticky()},    {m_voice, l10n.voiceNewTaskHold()},
        {m_voiceDisabled, l10n.voiceNewTask()},
    };
    for (const auto& [button, label] : labels) {
        button->setToolTip(label);
        button->setAccessibleName(label);
    }
    m_refresh->setLabel(l10n.homeRefresh());
    m_bar->setTitle(l10n.routeTitleMainList().toUpper());
    m_empty->setMessage(l10n.homeEmptyMain() + QLatin1Char('\n') + l10n.homeEmptyMainHint());
    // The list's row is null until the first list view is made; the empty page's row is there from
    // construction on.
    for (InlineAddTask* row : {m_emptyAddRow, m_listAddRow.data()})
        if (row)
            row->field()->setPlaceholderText(l10n.taskAddHintToday());
    // The subtitle holds translated text as well and is set there.
    rebuild();
}

void MainSection::rebuild()
{
    const auto& list = m_controller->mainList();
    const bool hasList = list.has_value();
    m_bar->setSubtitle(m_controller->subtitle());
    m_add->setVisible(hasList);
    m_addDisabled->setVisible(!hasList);
    m_sort->setVisible(hasList);
    m_sortDisabled->setVisible(!hasList);
    m_voice->setVisible(hasList);
    m_voiceDisabled->setVisible(!hasList);
    // Without a list the target is cleared, so that no recording is aimed at a list that was shown
    // before.
    m_hold->setTarget(hasList ? std::optional(VoiceTarget::forList(list->id)) : std::nullopt);
    m_sticky->setVisible(m_controller->canOpenSticky());

    // A view is made for one list id and cannot be pointed at another. When the main list goes
    // from one id to another, the old view is deleted here and the next block makes its successor
    // in the same pass; when the list goes away, only the deletion happens.
    if (m_listView && (!hasList || m_listView->controller().listId() != list->id)) {
        delete m_listView;
        m_listView = nullptr;
    }
    if (hasList && !m_listView) {
        m_listView = new TaskListView(m_appServices, list->id, m_hooks);
        m_listView->setGroupToday(true);
        m_listAddRow = makeAddRow();
        m_listAddRow->shareTextWith(*m_emptyAddRow);
        m_listView->setFooter(m_listAddRow);
        m_area->addWidget(m_listView);
    }
    if (m_listView)
        m_listView->setTasks(m_controller->sharedTasks());
    m_emptyAddRow->setVisible(hasList);
    // Has to be read before the page is switched: addField() still gives the field of the page
    // shown so far, and hiding that page takes the focus from it.
    const bool typing = addField() && addField()->hasFocus();
    const bool empty = m_controller->tasks().empty();
    // A list without tasks shows the empty page even though its view exists. The view is kept, so
    // the first task only needs a switch of pages.
    m_area->setCurrentWidget(empty || !m_listView ? static_cast<QWidget*>(m_emptyPage) : m_listView.data());
    // The add row may just have appeared or gone, which changes the height left for the empty
    // state without any resize event.
    placeEmptyState();
    // The first task added from the empty state swaps the add rows: typing goes on in the new one.
    if (typing && addField() && !addField()->hasFocus())
        addField()->setFocus(Qt::OtherFocusReason);
}

void MainSection::placeEmptyState()
{
    const int available = m_emptyPage->viewport()->height();
    const bool hasList = m_controller->mainList().has_value();
    // The add row is as tall as its font and look make it.
    const int addRow = hasList ? m_emptyAddRow->sizeHint().height() : 0;
    // Fills what the add row leaves. A viewport of 400 with a row of 40 gives 360; a viewport of
    // 130 would give 90, so 120 is used and the page scrolls.
    m_empty->setFixedHeight(std::max(emptyStateLeast, available - addRow));
}

bool MainSection::eventFilter(QObject* watched, QEvent* event)
{
    // Escape leaves the add field, as it leaves a pushed list page's: the tab has no page to leave, and
    // the window's shortcuts then work again. What was typed stays.
    if (auto* field = qobject_cast<QLineEdit*>(watched)) {
        // The event is read as a key event only after its type has been checked, to the left in
        // the condition below.
        const auto* key = static_cast<QKeyEvent*>(event);
        // Escape with a modifier held is not taken and goes on to the field.
        if (event->type() == QEvent::KeyPress && key->key() == Qt::Key_Escape &&
            key->modifiers() == Qt::NoModifier) {
            field->clearFocus();
            // Ends the event here, so that neither the field nor a parent acts on the same Escape.
            return true;
        }
    } else if (watched == m_emptyPage->viewport() && event->type() == QEvent::Resize) {
        // The event is not consumed: the viewport still has to handle its own resize.
        placeEmptyState();
    }
    return QWidget::eventFilter(watched, event);
}

bool MainSection::showsEmptyState() const
{
    return m_area->currentWidget() == m_emptyPage;
}

// With tasks shown this is the field under the list; once the last task goes, it is the one on the
// empty page. The answer follows the page shown at the moment of the call, so it can differ before
// and after rebuild() switches pages.
QLineEdit* MainSection::addField() const
{
    if (!m_controller->mainList())
        return nullptr;
    if (!showsEmptyState() && m_listAddRow)
        return m_listAddRow->field();
    return m_emptyAddRow->field();
}

void MainSection::focusAddField()
{
    if (QLineEdit* field = addField())
        field->setFocus(Qt::ShortcutFocusReason);
}

// Makes the same choice as rebuild(), so the button returned is the one of the pair that is shown.
BarButton* MainSection::addButton() const
{
    return m_controller->mainList() ? m_add : m_addDisabled;
}

TaskListView* MainSection::listView() const
{
    return m_listView;
}

BarButton* MainSection::sortButton() const
{
    return m_controller->mainList() ? m_sort : m_sortDisabled;
}

} // namespace tavrik::ui
