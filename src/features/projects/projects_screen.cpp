/*
 * Shows the projects page: a title bar that turns into a search field, and below it a stack with
 * the cards, the empty state or the no-match text. Typed text goes to the controller, whose
 * changed() signal leads back to refresh(), which picks the page of the stack. A language change
 * runs retranslate(), which sets the texts and ends in the same refresh(). Opening a card,
 * creating a project and the pin menu start from signals of the child widgets.
 */
#include "features/projects/projects_screen.h"

#include "core/app_services.h"
#include "core/direction/text_direction.h"
#include "data/sync/sync_service.h"
#include "features/app_menu/app_menu.h"
#include "features/lists/list_page_parts.h"
#include "features/shared/title_bar.h"
#include "features/projects/extended_fab.h"
#include "features/projects/new_project_dialog.h"
#include "features/projects/project_cards.h"
#include "features/projects/projects_controller.h"
#include "features/shared/button_text.h"
#include "features/shared/empty_state.h"
#include "features/shared/entry_menu.h"
#include "features/shared/icons.h"
#include "features/shared/master_detail.h"
#include "features/shared/shell_icon_button.h"
#include "features/shared/shell_menu_button.h"
#include "features/sync/sync_banner.h"
#include "l10n/gen/app_localizations.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tavrik::ui {

namespace {

// Two strokes of 14 units each, one down and one across, that cross at (12, 12).
inline constexpr const char* plusShape = R"(<path d="M12 5v14M5 12h14"/>)";

} // namespace

ProjectsScreen::ProjectsScreen(AppServices& appServices, bool isTab, QWidget* parent)
    : QWidget(parent)
    , m_appServices(appServices)
    , m_controller(new ProjectsController(appServices, this))
{
    setObjectName(QStringLiteral("projectsScreen"));
    Localization& localization = appServices.localizationProvider.read();
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    auto* bar = new TitleBar(localization, this);
    QHBoxLayout* row = bar->row();
    // As a tab the page carries the shell's menu button and, further down, the sync banner. Opened
    // as a detail it has a back button that closes it, and no banner.
    if (isTab) {
        row->addWidget(new ShellMenuButton(localization, bar));
    } else {
        auto* back = new ShellIconButton(QStringLiteral(":/assets/icons/back.svg"), bar, true);
        back->setObjectName(QStringLiteral("backButton"));
        connect(back, &QToolButton::clicked, this, [this] { closeDetail(this); });
        connect(&localization, &Localization::changed, back,
                [back, &localization] { back->setToolTip(localization.l10n().back()); });
        // The signal above fires only on a later language change, so the first tooltip is set by
        // hand.
        back->setToolTip(localization.l10n().back());
        row->addWidget(back);
    }
    m_title = new QLabel(bar);
    m_title->setObjectName(QStringLiteral("titleBarTitle"));
    m_title->setTextFormat(Qt::PlainText);
    row->addWidget(m_title, 1);
    m_search = new QLineEdit(bar);
    m_search->setObjectName(QStringLiteral("projectsSearch"));
    m_search->setFrame(false);
    new AutoDirection(m_search);
    m_search->hide();
    // Title and field share the row with the same stretch. A hidden widget takes no room in a
    // layout, so whichever of the two is visible fills the space between the buttons.
    row->addWidget(m_search, 1);
    connect(m_search, &QLineEdit::textChanged, m_controller, &ProjectsController::setQuery);
    m_searchButton = new ShellIconButton(QStringLiteral(":/assets/icons/search.svg"), bar);
    m_searchButton->setObjectName(QStringLiteral("projectsSearchButton"));
    connect(m_searchButton, &QToolButton::clicked, this, [this] { setSearchOpen(!m_searchOpen); });
    row->addWidget(m_searchButton);
    m_closeSearchButton = new ShellIconButton(QStringLiteral(":/assets/icons/close.svg"), bar);
    m_closeSearchButton->setObjectName(QStringLiteral("projectsCloseSearch"));
    m_closeSearchButton->hide();
    connect(m_closeSearchButton, &QToolButton::clicked, this, [this] { setSearchOpen(false); });
    row->addWidget(m_closeSearchButton);
    row->addWidget(new AppMenuButton(appServices, bar));
    row->addSpacing(4);
    page->addWidget(bar);
    if (isTab)
        page->addWidget(new SyncBanner(appServices.syncServiceProvider.read(), localization, this,
                                       &appServices.timers()));

    auto* host = new ListBodyHost(this);
    auto* hostLayout = new QVBoxLayout(host);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    m_body = new QStackedWidget(host);
    hostLayout->addWidget(m_body);
    // The delegate receives functions instead of values, so that it reads the language current at
    // the time of the call and need not be rebuilt when the language changes.
    auto* delegate = new ProjectCardDelegate(
        *m_controller,
        [&appServices]() -> const AppLocalizations& {
            return appServices.localizationProvider.read().l10n();
        },
        [&appServices] { return appServices.localizationProvider.read().language(); });
    m_cards = new ProjectCardsView(*m_controller, delegate, new ProjectsModel(*m_controller), m_body);
    connect(m_cards, &ProjectCardsView::openRequested, this,
            [this](const QString& id) { openDetail(this, QStringLiteral("project"), id); });
    // Only the id is passed on; showPinMenu looks the project up again in the list as it is then.
    connect(m_cards, &ProjectCardsView::menuRequested, this,
            [this](const db::Project& project, const QPoint& at) { showPinMenu(project.id, at); });
    m_empty = new EmptyState({}, QStringLiteral(":/assets/empty_projects.svg"), m_body);
    m_noMatch = new QLabel(m_body);
    m_noMatch->setObjectName(QStringLiteral("secondaryText"));
    m_noMatch->setTextFormat(Qt::PlainText);
    m_noMatch->setAlignment(Qt::AlignCenter);
    m_noMatch->setWordWrap(true);
    m_body->addWidget(m_cards);
    m_body->addWidget(m_empty);
    m_body->addWidget(m_noMatch);
    m_new = new ExtendedFab(plusShape, host);
    m_new->setObjectName(QStringLiteral("newProjectButton"));
    connect(m_new, &QAbstractButton::clicked, this, [this] { createProjectDialog(this, m_appServices); });
    host->setFloating(m_new);
    page->addWidget(host, 1);

    // Connected after the widgets are built, because refresh() uses the cards and every page of
    // the stack.
    connect(m_controller, &ProjectsController::changed, this, &ProjectsScreen::refresh);
    connect(&localization, &Localization::changed, this, &ProjectsScreen::retranslate);
    // Sets the first texts and, through refresh(), the first page. The controller filled itself
    // before this screen was connected to it, so that first signal was missed and has to be made
    // up for here.
    retranslate();
}

void ProjectsScreen::retranslate()
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    m_title->setText(l10n.tabProjects());
    m_search->setPlaceholderText(l10n.projectsSearchHint());
    for (QToolButton* button : {m_searchButton, m_closeSearchButton}) {
        button->setToolTip(l10n.projectsSearch());
        button->setAccessibleName(l10n.projectsSearch());
    }
    m_empty->setMessage(l10n.projectsEmpty());
    m_noMatch->setText(l10n.projectsNoMatch());
    m_new->setText(l10n.projectsNewButton());
    m_new->setAccessibleName(l10n.projectsNewButton());
    // The body's layout does not hold the button, so its size is adjusted here: a translation of
    // another length needs another width.
    m_new->resize(m_new->sizeHint());
    refresh();
}

void ProjectsScreen::setSearchOpen(bool open)
{
    m_searchOpen = open;
    m_title->setVisible(!open);
    m_search->setVisible(open);
    if (open) {
        m_search->setFocus();
    } else {
        // Clearing the field also ends the search. With "abc" typed, textChanged passes an empty
        // query to the controller, which shows all projects again. A field that is already empty
        // sends no signal, and the query is empty then too.
        m_search->clear();
    }
    m_searchButton->setVisible(!open);
    m_closeSearchButton->setVisible(open);
    refresh();
}

// The full list is tested before the narrowed one. With no projects at all the page shows the
// empty state even while a search is typed; with five projects and none matching it shows the
// no-match text.
void ProjectsScreen::refresh()
{
    m_cards->projectsModel()->refresh();
    if (m_controller->all().empty())
        m_body->setCurrentWidget(m_empty);
    else if (m_controller->shown().empty())
        m_body->setCurrentWidget(m_noMatch);
    else
        m_body->setCurrentWidget(m_cards);
    // Repaints the visible cards even if the rows are the same, since what the delegate reads,
    // such as the language, may have changed.
    m_cards->viewport()->update();
}

void ProjectsScreen::showPinMenu(const QString& projectId, const QPoint& at)
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    auto found = std::find_if(m_controller->shown().begin(), m_controller->shown().end(),
                              [&](const db::Project& p) { return p.id == projectId; });
    // The project may have been removed or filtered out since the card was drawn; then no menu
    // opens.
    if (found == m_controller->shown().end())
        return;
    // A copy, because a refresh replaces the controller's list while the menu is open and would
    // leave the iterator dangling. The menu's text and the flip in togglePin both go by this copy.
    const db::Project project = *found;
    QMenu* menu = makeEntryMenu(this, QStringLiteral("projectPinMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(isPinned(project) ? l10n.projectUnpin() : l10n.projectPinToTop(), this,
                    [this, project] { m_controller->togglePin(project); });
    // It opens towards the card's start, over the list rather than over the pane beside it.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // In a left-to-right layout the menu is moved left by its own width, so that its right edge
    // lies at the given point: with x at 300 and a width of 180 it starts at 120. In a
    // right-to-left layout the point is used as it is.
    menu->popup(rtl ? at : at - QPoint(menu->sizeHint().width(), 0));
}

} // namespace tavrik::ui
