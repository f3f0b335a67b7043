/*
 * Stacks the title bar, an optional tab bar, the sync banner and the views of the lists tab. Tab
 * index and page index are kept equal, lists at 0 and meetings at 1, so the tab bar can drive the
 * stack directly. Both tabs exist from the start, while the meetings page is made and removed by
 * setWithMeetings(). Whether that page exists is the single sign of which mode the screen is in.
 */
#include "features/home/lists_screen.h"

#include "core/app_services.h"
#include "data/sync/sync_service.h"
#include "features/app_menu/app_menu.h"
#include "features/shared/title_bar.h"
#include "features/home/lists_section.h"
#include "features/shared/button_text.h"
#include "features/sync/sync_banner.h"

#include <QLabel>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace tavrik::ui {

namespace {

QWidget* meetingsPlaceholder(AppServices& appServices, QWidget* parent)
{
    auto* note = new QLabel(parent);
    note->setObjectName(QStringLiteral("placeholderNote"));
    note->setTextFormat(Qt::PlainText);
    note->setAlignment(Qt::AlignCenter);
    note->setWordWrap(true);
    const auto retranslate = [note, &appServices] {
        note->setText(appServices.localizationProvider.read().l10n().placeholderNothingYet());
    };
    // The label is the connection's context, so the connection ends with it when the meetings page
    // is taken away.
    QObject::connect(&appServices.localizationProvider.read(), &Localization::changed, note, retranslate);
    retranslate();
    return note;
}

} // namespace

ListsScreen::ListsScreen(AppServices& appServices, TaskRowHooks hooks, bool withMeetings, QWidget* parent,
                         MeetingsBuilder meetings)
    : QWidget(parent)
    , m_appServices(appServices)
    , m_titleBar(tabTitleBar(appServices, this))
    , m_lists(new ListsSection(appServices, std::move(hooks), false))
    , m_tabs(new QTabBar(this))
    , m_views(new QStackedWidget(this))
    , m_meetingsBuilder(std::move(meetings))
{
    setObjectName(QStringLiteral("listsScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_titleBar);
    m_tabs->setExpanding(true);
    m_tabs->setDrawBase(false);
    // The texts stay blank until retranslate() at the end of the constructor, which addresses the
    // tabs by index and therefore needs both to exist, even while the bar is hidden.
    m_tabs->addTab(QString());
    m_tabs->addTab(QString());
    m_tabs->hide();
    column->addWidget(m_tabs);
    column->addWidget(new SyncBanner(appServices.syncServiceProvider.read(),
                                     appServices.localizationProvider.read(), this, &appServices.timers()));
    // The section was created without a parent; the stack takes ownership here. It has to be the
    // first page to match tab 0.
    m_views->addWidget(m_lists);
    connect(m_tabs, &QTabBar::currentChanged, m_views, &QStackedWidget::setCurrentIndex);
    column->addWidget(m_views, 1);
    setWithMeetings(withMeetings);
    connect(&appServices.localizationProvider.read(), &Localization::changed, this,
            &ListsScreen::retranslate);
    retranslate();
}

void ListsScreen::setWithMeetings(bool withMeetings)
{
    // Asking for the mode already in place does nothing, so repeated calls while a window is
    // resized neither rebuild the meetings page nor lose its state.
    if (withMeetings == (m_meetings != nullptr))
        return;
    // The lists stay the same widget either way, so their search text and scroll position survive.
    if (withMeetings) {
        m_meetings =
            m_meetingsBuilder ? m_meetingsBuilder(m_views) : meetingsPlaceholder(m_appServices, m_views);
        m_views->addWidget(m_meetings);
    } else {
        // Going back to tab 0 first brings the lists page forward through currentChanged.
        // Otherwise the hidden bar would stay on index 1, with no page behind it.
        m_tabs->setCurrentIndex(0);
        m_views->removeWidget(m_meetings);
        // Removing a page from the stack does not delete it. The pointer is cleared at once, so
        // the next call sees the narrow mode as ended although the widget itself goes later.
        m_meetings->deleteLater();
        m_meetings = nullptr;
    }
    m_tabs->setVisible(withMeetings);
}

QTabBar* ListsScreen::tabs() const
{
    return m_meetings ? m_tabs : nullptr;
}

void ListsScreen::retranslate()
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    m_titleBar->setTitle(l10n.tabLists());
    m_tabs->setTabText(0, buttonText(l10n.tabLists()));
    m_tabs->setTabText(1, buttonText(l10n.tabMeetings()));
}

} // namespace tavrik::ui
