/*
 * Builds the home screen: a title bar with the day above a scroll area that holds the sync banner,
 * the main section and, when asked for, a divider and the lists section. Each resize of the scroll
 * area runs arrange(), which applies the plan of homeBodyLayout() to the same widgets rather than
 * building new ones. Task states go from the today snapshot into the briefing provider, which the
 * main section gets by reference. Keyboard shortcuts end in act().
 */
#include "features/home/home_screen.h"

#include "core/app_services.h"
#include "core/theme/app_colors.h"
#include "data/domain/briefing_provider.h"
#include "data/domain/reminders.h"
#include "data/repository/repository.h"
#include "data/sync/sync_service.h"
#include "features/app_menu/help_dialog.h"
#include "features/app_menu/app_menu.h"
#include "features/motion/today_snapshot.h"
#include "features/shared/title_bar.h"
#include "features/home/lists_section.h"
#include "features/home/main_section.h"
#include "features/shared/relative_day.h"
#include "features/lists/new_item_prompts.h"
#include "features/shared/master_detail.h"
#include "features/shared/refresh_button.h"
#include "features/sync/sync_banner.h"

#include <QBoxLayout>
#include <QEvent>
#include <QPainter>
#include <QScrollArea>

namespace tavrik::ui {

namespace {

class Divider final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The colour is read at each paint, so no copy of it goes stale when the theme changes. The
    // thickness comes from arrange().
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), AppColors::current().divider); }
};

} // namespace

HomeScreen::HomeScreen(AppServices& appServices, TaskRowHooks hooks, bool showLists, QWidget* parent)
    : QWidget(parent)
    , m_appServices(appServices)
    , m_showLists(showLists)
    , m_day(appServices.clock().now().date())
    , m_briefing(std::make_unique<domain::BriefingProvider>(
          appServices.repositoryProvider.read(), appServices.settings, appServices.remindersProvider.read()))
    , m_titleBar(tabTitleBar(appServices, this))
    , m_body(new QScrollArea(this))
    , m_content(new QWidget)
    , m_inner(new QBoxLayout(QBoxLayout::TopToBottom))
{
    setObjectName(QStringLiteral("homeScreen"));
    // The briefing counts the main list's due tasks from the day states of every task.
    const auto giveTaskStates = [this] {
        // Without data the provider keeps what it has; the snapshot's next change runs this again.
        const auto& snapshot = m_appServices.todaySnapshotProvider().value();
        if (snapshot.hasData())
            m_briefing->setTaskStates(taskStatesOf(snapshot.data.shared()));
    };
    connect(&appServices.todaySnapshotProvider(), &ProviderNotifier::changed, this, giveTaskStates);
    // The snapshot may have loaded before this screen was built, and then no change would announce
    // it. Done before the main section is made, so that it starts with a briefing that has the
    // states.
    giveTaskStates();
    m_main = new MainSection(appServices, hooks, *m_briefing, m_content);
    m_inner->setContentsMargins(0, 0, 0, 0);
    m_inner->setSpacing(0);
    m_inner->addWidget(m_main);
    if (showLists) {
        m_divider = new Divider(m_content);
        m_lists = new ListsSection(
            appServices, hooks, true,
            [this] {
                // m_lists is read when the callback runs, not when it is made, so the callback
                // must not run before the constructor has assigned it.
                toggleListsSearch(m_searchOpen, m_appServices);
                m_lists->setSearchOpen(m_searchOpen);
            },
            m_content);
        m_inner->addWidget(m_divider);
        m_inner->addWidget(m_lists);
    }

    auto* contentColumn = new QVBoxLayout(m_content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->setSpacing(0);
    contentColumn->addWidget(new SyncBanner(appServices.syncServiceProvider.read(),
                                            appServices.localizationProvider.read(), m_content,
                                            &appServices.timers()));
    // The stretch gives the sections all the height that the banner does not take.
    contentColumn->addLayout(m_inner, 1);

    m_body->setObjectName(QStringLiteral("homeBody"));
    m_body->setFrameShape(QFrame::NoFrame);
    // The content follows the size of the visible area, and scrolls only when its minimum height
    // is larger; arrange() relies on this.
    m_body->setWidgetResizable(true);
    m_body->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes ownership of m_content, which was made without a parent.
    m_body->setWidget(m_content);
    // The arrangement depends on the room left below the title bar, not on the screen's own size,
    // so the scroll area's resizes are watched.
    m_body->installEventFilter(this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_titleBar);
    column->addWidget(m_body, 1);

    m_shortcuts = new HomeShortcutHandler(this, [this](HomeShortcut shortcut) { act(shortcut); });
    connect(&appServices.localizationProvider.read(), &Localization::changed, this, &HomeScreen::retranslate);
    retranslate();
    arrange();
}

HomeScreen::~HomeScreen() = default;

void HomeScreen::retranslate()
{
    m_titleBar->setTitle(fullDayLabel(m_day, m_appServices.localizationProvider.read().language()));
}

bool HomeScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_body && event->type() == QEvent::Resize)
        arrange();
    // The resize is only observed: the event still goes on to the scroll area, which needs it to
    // size its content.
    return QWidget::eventFilter(watched, event);
}

void HomeScreen::arrange()
{
    m_layout = homeBodyLayout(m_body->size(), m_showLists);
    m_body->setVerticalScrollBarPolicy(m_layout.scrolls ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // Equal limits pin the height: a body 300 high gets content of 360 and scrolls by 60. Once
    // there is room again, both limits must be lifted, or the content would stay at 360.
    m_content->setMinimumHeight(m_layout.scrolls ? m_layout.contentHeight : 0);
    m_content->setMaximumHeight(m_layout.scrolls ? m_layout.contentHeight : QWIDGETSIZE_MAX);
    // Without the lists section there is no divider either, and the main section fills the body
    // with no fixed size.
    if (!m_lists)
        return;
    const bool side = m_layout.inner == HomeBodyLayout::Inner::sideBySide;
    m_inner->setDirection(side ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // The main section and the divider get fixed sizes along the direction, so the lists take the
    // rest.
    m_inner->setStretchFactor(m_lists, 1);
    if (side) {
        // Halves of the width, whatever each section would like to have.
        m_main->setMinimumSize(0, 0);
        // Lifts the fixed height of the stacked arrangement, which would otherwise stay after the
        // window is widened.
        m_main->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        // One pixel goes to the divider: at a width of 1001 the main section gets 500 and the
        // lists are left 500.
        m_main->setFixedWidth((m_body->width() - 1) / 2);
        m_divider->setMinimumSize(1, 0);
        m_divider->setMaximumSize(1, QWIDGETSIZE_MAX);
    } else {
        m_main->setMinimumSize(0, 0);
        // The reverse case: the fixed width from the side by side arrangement has to go before the
        // height is fixed.
        m_main->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        m_main->setFixedHeight(m_layout.mainHeight);
        m_divider->setMinimumSize(0, 1);
        // The line now lies across, so its one pixel limit moves from the width to the height.
        m_divider->setMaximumSize(QWIDGETSIZE_MAX, 1);
    }
}

void HomeScreen::act(HomeShortcut shortcut)
{
    const OpenDetail open = [this](const QString& kind, const QString& id) { openDetail(this, kind, id); };
    // There is no default case, so that a compiler can warn when a new shortcut is left out here.
    switch (shortcut) {
    case HomeShortcut::help:
        showHelpDialog(window(), m_appServices.localizationProvider.read());
        break;
    case HomeShortcut::syncNow:
        // Goes through the main section's own button, so the shortcut and the button share one way
        // of refreshing.
        m_main->refreshButton()->refresh();
        break;
    case HomeShortcut::newNote:
        openNewNote(this, m_appServices, open);
        break;
    case HomeShortcut::focusAddTask:
        m_main->focusAddField();
        break;
    case HomeShortcut::newList:
        openNewList(this, m_appServices, open);
        break;
    case HomeShortcut::search:
        m_appServices.routerProvider.read().push(QStringLiteral("/search"));
        break;
    case HomeShortcut::projects:
        m_appServices.routerProvider.read().push(QStringLiteral("/projects"));
        break;
    case HomeShortcut::settings:
        m_appServices.routerProvider.read().push(QStringLiteral("/settings"));
        break;
    }
}

} // namespace tavrik::ui
