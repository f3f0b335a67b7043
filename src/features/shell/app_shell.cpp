/*
 * Lays out the main window's frame: a stack of tab pages with a navigation rail beside it when
 * wide or a bar below it when narrow, and a drawer made on demand. A new selection, a crossed
 * width limit and a changed home layout all lead to rebuild, which settles the set of tabs, shows
 * the selected page and makes the buttons anew. It ends in relabel, which also runs alone when the
 * language or the palette changes. Pages are made once by tabView and kept in m_views, so
 * switching tabs keeps their state.
 */
#include "features/shell/app_shell.h"

#include "core/app_services.h"
#include "core/l10n/localization.h"
#include "core/theme/app_colors.h"
#include "core/theme/themed_look.h"
#include "core/theme/tinted_icon.h"
#include "features/calendar/calendar_screen.h"
#include "features/drawer/app_drawer.h"
#include "features/home/home_screen.h"
#include "features/home/lists_screen.h"
#include "features/lists/list_screen.h"
#include "features/meetings/meetings_screen.h"
#include "features/notes/note_screen.h"
#include "features/projects/project_screen.h"
#include "features/projects/projects_screen.h"
#include "features/shared/button_text.h"
#include "features/shared/master_detail.h"
#include "features/shared/shell_menu_button.h"
#include "features/shared/toast.h"
#include "features/shell/shell_tabs.h"
#include "features/task_actions/task_row_hooks_factory.h"
#include "platform/timers.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavrik::ui {

namespace {

// The rail's column has margins of 4 on both sides, which leaves 72 - 8 = 64 for a button;
// fitRailButtons relies on this.
constexpr int railMinWidth = 72;
constexpr int bottomBarHeight = 64;

// Outlined, and filled for the selected tab.
QString iconOf(const QString& key, bool selected)
{
    // The calendar has no branch of its own and keeps this name. A selected lists tab, for
    // example, gives ":/assets/icons/sticky_note_filled.svg".
    QString name = QStringLiteral("calendar_month");
    if (key == tabs::today)
        name = QStringLiteral("today");
    else if (key == tabs::lists)
        name = QStringLiteral("sticky_note");
    else if (key == tabs::meetings)
        name = QStringLiteral("videocam");
    else if (key == tabs::projects)
        name = QStringLiteral("folder");
    return QStringLiteral(":/assets/icons/") + name +
           (selected ? QStringLiteral("_filled.svg") : QStringLiteral(".svg"));
}

// shell: where the rows of a list in the pane open their sheets and dialogs.
constexpr std::chrono::milliseconds remainingTabsDelay(1000);
// Holds the tabs that can exist, whether or not the present layout shows them. tabView refuses
// keys outside this list, and makeRemainingTabs works through it in this order.
const QStringList allTabKeys{tabs::today, tabs::lists, tabs::meetings, tabs::projects, tabs::calendar};

QWidget* detailPage(AppServices& appServices, const DetailTarget& target, QWidget* shell)
{
    static const QStringList kinds{QStringLiteral("list"), QStringLiteral("note"), QStringLiteral("meeting"),
                                   QStringLiteral("project")};
    // An unknown kind gives a blank page. The check also lets the last return stand for "project",
    // so a kind added to the list needs its own branch or it would open as a project.
    if (!kinds.contains(target.kind))
        return new QWidget;
    if (target.kind == u"list")
        return new ListScreen(appServices, taskRowHooks(appServices, shell), target.id, true);
    if (target.kind == u"note" || target.kind == u"meeting")
        return new NoteScreen(appServices, target.id, true);
    return new ProjectScreen(appServices, target.id, true);
}

} // namespace

// Returned by reference so that the shell's constructor and destructor can set it. As a QPointer
// it also turns null by itself when the shell is destroyed.
QPointer<AppShell>& shellScaffoldKey()
{
    static QPointer<AppShell> shown;
    return shown;
}

ShellMenuButton::ShellMenuButton(Localization& localization, QWidget* parent)
    : ShellIconButton(QStringLiteral(":/assets/icons/menu.svg"), parent)
{
    setObjectName(QStringLiteral("shellMenuButton"));
    const auto retip = [this, &localization] { setToolTip(localization.l10n().shellMenu()); };
    connect(&localization, &Localization::changed, this, retip);
    retip();
    // The shell is looked up at the click, so the button can be made without knowing it. With no
    // shell alive the click does nothing.
    connect(this, &QToolButton::clicked, this, [] {
        if (AppShell* shell = shellScaffoldKey())
            shell->openDrawer();
    });
}

AppShell::AppShell(AppServices& appServices, std::function<void(AppShell&)> firstFrame, QWidget* parent)
    : QWidget(parent)
    , m_appServices(appServices)
    , m_firstFrame(std::move(firstFrame))
    , m_keptKey(tabs::today)
    , m_rail(new QWidget(this))
    , m_railDivider(new QFrame(this))
    , m_bottomBar(new QWidget(this))
    , m_stack(new QStackedWidget(this))
    , m_drawer(nullptr)
    , m_remainingTabsTimer(appServices.timers().create())
{
    setObjectName(QStringLiteral("appShell"));
    shellScaffoldKey() = this;
    Localization& localization = appServices.localizationProvider.read();
    domain::Settings& settings = appServices.settings;
    // Taken from the width before any layout, so it is a first guess; resizeEvent flips it once
    // the real width falls on the other side of the limit.
    m_wide = isWideFrame(width());

    m_rail->setObjectName(QStringLiteral("navigationRail"));
    m_rail->setAttribute(Qt::WA_StyledBackground);
    m_rail->setMinimumWidth(railMinWidth);
    auto* railColumn = new QVBoxLayout(m_rail);
    railColumn->setContentsMargins(4, 12, 4, 12);
    railColumn->setSpacing(8);
    auto* divider = static_cast<QFrame*>(m_railDivider);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setFixedWidth(1);
    m_bottomBar->setObjectName(QStringLiteral("bottomBar"));
    m_bottomBar->setProperty(Toast::keepClearProperty, true);
    m_bottomBar->setAttribute(Qt::WA_StyledBackground);
    m_bottomBar->setFixedHeight(bottomBarHeight);
    auto* barRow = new QHBoxLayout(m_bottomBar);
    barRow->setContentsMargins(4, 4, 4, 4);
    barRow->setSpacing(4);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_rail);
    row->addWidget(m_railDivider);
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    column->addWidget(m_stack, 1);
    column->addWidget(m_bottomBar);
    row->addLayout(column, 1);

    // The drawer is made when first opened, but its profile is asked for now so that it opens filled.
    appServices.profileProvider.value();

    // The first rebuild comes last in the constructor because it needs the stack and both bars
    // with their layouts.
    connect(&settings, &domain::Settings::homeLayoutChanged, this, &AppShell::rebuild);
    connect(&localization, &Localization::changed, this, &AppShell::relabel);
    rebuild();
}

AppShell::~AppShell()
{
    // If a second shell is made before the first is destroyed, the slot already holds the second,
    // and the first must leave it alone.
    if (shellScaffoldKey() == this)
        shellScaffoldKey() = nullptr;
}

// Needs m_keys filled, which rebuild does before it calls this. The index is worked out from
// m_keptKey at each call, as that key can be missing from the tabs shown now.
QString AppShell::selectedKey() const
{
    return m_keys.at(selectedTabIndex(m_keys, m_keptKey));
}

void AppShell::select(const QString& key)
{
    // A rebuild doesn't touch m_keptKey, so the user's choice survives a layout without that tab
    // and is still there when the tab comes back.
    m_keptKey = key;
    rebuild();
}

// Makes the page if it doesn't exist yet. The result is null for the today and calendar tabs,
// which aren't master-detail pages, and for an unknown key.
MasterDetailTab* AppShell::masterDetailTab(const QString& key)
{
    return qobject_cast<MasterDetailTab*>(tabView(key));
}

QList<QToolButton*> AppShell::destinations() const
{
    QWidget* bar = m_wide ? m_rail : m_bottomBar;
    QList<QToolButton*> buttons;
    for (QObject* child : bar->children()) {
        // Buttons replaced by rebuild stay children of the bar until the event loop deletes them,
        // so the "stale" mark is what keeps them out of the result.
        if (auto* button = qobject_cast<QToolButton*>(child); button && !button->property("stale").toBool())
            buttons << button;
    }
    return buttons;
}

AppDrawer* AppShell::drawer()
{
    if (!m_drawer)
        m_drawer = new AppDrawer(m_appServices, this);
    return m_drawer;
}

void AppShell::openDrawer()
{
    drawer()->open();
}

void AppShell::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The drawer is in no layout, so while it is open its size has to follow the frame by hand.
    if (m_drawer && m_drawer->isVisible())
        m_drawer->setGeometry(rect());
    // Only crossing the limit rebuilds; other resizes keep the buttons as they are.
    if (isWideFrame(width()) != m_wide) {
        m_wide = !m_wide;
        rebuild();
    }
}

void AppShell::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A widget gets a show event each time it appears again, but the first-frame call and the
    // making of the other tabs belong to the first one.
    if (m_firstFrameDone)
        return;
    m_firstFrameDone = true;
    // After the first frame is on the screen, and only while the frame still exists.
    if (m_firstFrame)
        QTimer::singleShot(0, this, [this] { m_firstFrame(*this); });
    // The other tabs are made a little after the shown one is on the screen, so that its rows are read
    // and painted first, and a first switch to another tab still finds it made.
    m_remainingTabsTimer->start(remainingTabsDelay, [this] { makeRemainingTabs(); });
}

void AppShell::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The icons are images tinted in the palette's colours, so they have to be drawn again when it
    // changes.
    if (event->type() == QEvent::PaletteChange)
        relabel();
}

QWidget* AppShell::makeTab(const QString& key)
{
    if (key == tabs::today)
        return homeScreen();
    if (key == tabs::lists)
        return listsTab();
    Localization& localization = m_appServices.localizationProvider.read();
    // Runs later, when something is picked in the master list, and so captures the shell itself.
    // The pane's task rows get the shell as the place for their sheets.
    const auto builder = [this](const DetailTarget& target) {
        return detailPage(m_appServices, target, this);
    };
    if (key == tabs::meetings)
        return new MasterDetailTab(new MeetingsScreen(m_appServices, false),
                                   {QStringLiteral(":/assets/empty_lists.svg"),
                                    [](const AppLocalizations& l) { return l.detailSelectMeeting(); }},
                                   builder, localization, m_appServices.settings);
    if (key == tabs::projects)
        return new MasterDetailTab(new ProjectsScreen(m_appServices, true),
                                   {QStringLiteral(":/assets/empty_projects.svg"),
                                    [](const AppLocalizations& l) { return l.detailSelectProject(); }},
                                   builder, localization, m_appServices.settings);
    // Reached for the calendar alone, because tabView has turned unknown keys away before calling
    // makeTab.
    return new CalendarScreen(m_appServices, taskRowHooks(m_appServices, this), true);
}

QWidget* AppShell::tabView(const QString& key)
{
    // A page made earlier is returned as it is, with its scroll position and open detail.
    if (const auto found = m_views.find(key); found != m_views.end())
        return found->second;
    if (!allTabKeys.contains(key))
        return nullptr;
    QWidget* view = makeTab(key);
    view->setObjectName(QStringLiteral("tab_") + key);
    // The stack becomes the page's parent and so its owner; m_views just points to it.
    m_stack->addWidget(view);
    m_views[key] = view;
    return view;
}

void AppShell::makeRemainingTabs()
{
    // Tabs opened by the user in the meantime are passed over. If today alone exists, four calls
    // make lists, meetings, projects and calendar, and a fifth finds nothing left and ends the
    // chain.
    for (const QString& key : allTabKeys) {
        if (!m_views.contains(key)) {
            tabView(key);
            // One tab per turn of the event loop, so that input and paints are not held up.
            QTimer::singleShot(0, this, &AppShell::makeRemainingTabs);
            return;
        }
    }
}

QWidget* AppShell::homeScreen()
{
    // Remembers which layout the page is built for. rebuild compares this with the setting to
    // decide whether the page must be replaced.
    m_homeShowsLists = m_appServices.settings.homeLayout() == domain::HomeLayout::combined;
    return new HomeScreen(m_appServices, taskRowHooks(m_appServices, this), m_homeShowsLists);
}

QWidget* AppShell::listsTab()
{
    Localization& localization = m_appServices.localizationProvider.read();
    // Kept so that rebuild can switch the meetings on or off in place when the width changes,
    // without making this tab again. The function at the end makes the meetings view for whatever
    // parent it is given.
    m_listsScreen =
        new ListsScreen(m_appServices, taskRowHooks(m_appServices, this), !m_wide, nullptr,
                        [this](QWidget* parent) { return new MeetingsScreen(m_appServices, true, parent); });
    return new MasterDetailTab(
        m_listsScreen,
        {QStringLiteral(":/assets/empty_lists.svg"),
         [](const AppLocalizations& l) { return l.detailSelectListOrNote(); }},
        [this](const DetailTarget& target) { return detailPage(m_appServices, target, this); }, localization,
        m_appServices.settings);
}

// The key must already have a page, as at() throws otherwise. The new page takes over the old
// one's name, its index and, if it was showing, its place on the screen.
void AppShell::replaceTab(const QString& key, QWidget* view)
{
    QWidget* old = m_views.at(key);
    const int at = m_stack->indexOf(old);
    const bool wasShown = m_stack->currentWidget() == old;
    view->setObjectName(old->objectName());
    m_stack->insertWidget(at, view);
    // The new page is made current before the old one is removed; otherwise the stack would pick
    // another tab in between.
    if (wasShown)
        m_stack->setCurrentWidget(view);
    // Removing a page from the stack doesn't delete it. deleteLater follows because the change may
    // have been started from inside the old page.
    m_stack->removeWidget(old);
    old->deleteLater();
    m_views[key] = view;
}

void AppShell::rebuild()
{
    // The home screen holds the lists beside the day only in the combined layout; the lists tab holds
    // the meetings only while the frame is narrow.
    if (m_views.contains(tabs::today) &&
        (m_appServices.settings.homeLayout() == domain::HomeLayout::combined) != m_homeShowsLists)
        replaceTab(tabs::today, homeScreen());
    if (m_listsScreen)
        m_listsScreen->setWithMeetings(!m_wide);
    // The keys must be set before selectedKey is called, since it looks the selection up in them.
    m_keys = shellTabKeys(m_wide, m_appServices.settings.homeLayout());
    const QString selected = selectedKey();
    m_stack->setCurrentWidget(tabView(selected));
    m_rail->setVisible(m_wide);
    m_railDivider->setVisible(m_wide);
    m_bottomBar->setVisible(!m_wide);

    // Both bars are emptied, because after a change of width the old buttons sit in the one that
    // is now hidden.
    for (QWidget* bar : {m_rail, m_bottomBar}) {
        for (QToolButton* old : bar->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly)) {
            // The clicked button is itself among these, and its signal is still being handled when
            // select leads here. Deleting it at once would destroy it in the middle of its own
            // click, so it is marked, hidden and deleted later.
            old->setProperty("stale", true);
            old->hide();
            old->deleteLater();
        }
    }
    QWidget* bar = m_wide ? m_rail : m_bottomBar;
    auto* layout = static_cast<QBoxLayout*>(bar->layout());
    // Deletes the layout's items and not the buttons. It also takes out the rail's stretch, which
    // would otherwise pile up with each rebuild.
    while (layout->count() > 0)
        delete layout->takeAt(0);
    for (const QString& key : m_keys) {
        auto* button = new QToolButton(bar);
        button->setObjectName(QStringLiteral("destination_") + key);
        button->setProperty("tabKey", key);
        button->setCheckable(true);
        // A click on the selected tab would uncheck its button; as select rebuilds the bar, the
        // new button is checked again.
        button->setChecked(key == selected);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(true);
        button->setCursor(Qt::PointingHandCursor);
        // In the bottom bar the buttons stretch to share the width; in the rail they keep to their
        // own, which fitRailButtons sets.
        button->setSizePolicy(m_wide ? QSizePolicy::Preferred : QSizePolicy::Expanding,
                              QSizePolicy::Preferred);
        connect(button, &QToolButton::clicked, this, [this, key] { select(key); });
        layout->addWidget(button, 0, m_wide ? Qt::AlignHCenter : Qt::Alignment());
    }
    // The stretch takes up the free height, so the buttons stay at the top of the rail.
    if (m_wide)
        layout->addStretch(1);
    relabel();
}

QString AppShell::labelOf(const QString& key) const
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    if (key == tabs::today)
        return l10n.tabToday();
    if (key == tabs::lists)
        return l10n.tabLists();
    if (key == tabs::meetings)
        return l10n.tabMeetings();
    if (key == tabs::projects)
        return l10n.tabProjects();
    return l10n.tabCalendar();
}

// Works on the buttons of the bar in use, so rebuild calls it after making them. The other bar has
// none at that point, but gets its style all the same.
void AppShell::relabel()
{
    const auto buttonsStyle = [](const AppPalette& c) {
        return QStringLiteral(
                   "QToolButton { border: none; border-radius: 14px; padding: 6px 4px; font-size: 12px;"
                   " font-weight: 600; color: %1; background: transparent; }"
                   "QToolButton:checked { color: %2; background: %3; }")
            .arg(c.neutral700.name(), c.accent700.name(), c.accent100.name());
    };
    setThemedStyleSheet(m_rail, [buttonsStyle](const AppPalette& c) {
        return QStringLiteral("QWidget#navigationRail { background: %1; }").arg(c.background.name()) +
               buttonsStyle(c);
    });
    setThemedStyleSheet(m_bottomBar, [buttonsStyle](const AppPalette& c) {
        return QStringLiteral("QWidget#bottomBar { background: %1; border-top: 1px solid %2; }")
                   .arg(c.background.name(), c.divider.name()) +
               buttonsStyle(c);
    });
    const AppPalette& c = AppColors::current();
    // The key stored on the button gives both its label and its icon, and the checked state
    // chooses the filled icon and the accent colour.
    for (QToolButton* button : destinations()) {
        const QString key = button->property("tabKey").toString();
        button->setText(buttonText(labelOf(key)));
        button->setIconSize(QSize(24, 24));
        const bool selected = button->isChecked();
        button->setIcon(QIcon(tintedIcon(iconOf(key, selected), selected ? c.accent700 : c.neutral700, 24,
                                         devicePixelRatioF())));
    }
    fitRailButtons();
    // A change of theme restyles the buttons after this: their size hints settle only then, and the page
    // beside the rail would otherwise move sideways.
    QTimer::singleShot(0, this, [this] { fitRailButtons(); });
}

void AppShell::fitRailButtons()
{
    if (!m_wide)
        return;
    // The width never falls below 64, so short labels leave the rail at 72. A size hint of 58
    // gives 64, and one of 81 gives 81 and widens the rail.
    for (QToolButton* button : destinations())
        button->setFixedWidth(std::max(railMinWidth - 8, button->sizeHint().width()));
}

} // namespace tavrik::ui
