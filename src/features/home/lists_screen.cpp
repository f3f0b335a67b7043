#include "features/home/lists_screen.h"

#include "features/home/lists_section.h"
#include "features/home/tab_title_bar.h"
#include "features/sync/sync_banner.h"
#include "providers.h"
#include "features/shared/button_text.h"

#include <QLabel>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace tavrik::ui {

namespace {

QWidget* meetingsPlaceholder(Providers& providers, QWidget* parent)
{
    auto* note = new QLabel(parent);
    note->setObjectName(QStringLiteral("placeholderNote"));
    note->setTextFormat(Qt::PlainText);
    note->setAlignment(Qt::AlignCenter);
    note->setWordWrap(true);
    const auto retranslate = [note, &providers] {
        note->setText(providers.localizationProvider.read().l10n().placeholderNothingYet());
    };
    QObject::connect(&providers.localizationProvider.read(), &Localization::changed, note, retranslate);
    retranslate();
    return note;
}

} // namespace

ListsScreen::ListsScreen(Providers& providers, TaskRowHooks hooks, bool withMeetings, QWidget* parent,
                         MeetingsBuilder meetings)
    : QWidget(parent)
    , m_providers(providers)
    , m_titleBar(new TabTitleBar(providers, this))
    , m_lists(new ListsSection(providers, std::move(hooks), false))
{
    setObjectName(QStringLiteral("listsScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_titleBar);
    if (withMeetings) {
        m_tabs = new QTabBar(this);
        m_tabs->setExpanding(true);
        m_tabs->setDrawBase(false);
        m_tabs->addTab(QString());
        m_tabs->addTab(QString());
        column->addWidget(m_tabs);
    }
    column->addWidget(new SyncBanner(providers.syncServiceProvider.read(),
                                     providers.localizationProvider.read(), this, &providers.timers()));
    if (withMeetings) {
        m_views = new QStackedWidget(this);
        m_views->addWidget(m_lists);
        m_views->addWidget(meetings ? meetings(m_views) : meetingsPlaceholder(providers, m_views));
        connect(m_tabs, &QTabBar::currentChanged, m_views, &QStackedWidget::setCurrentIndex);
        column->addWidget(m_views, 1);
    } else {
        m_lists->setParent(this);
        column->addWidget(m_lists, 1);
    }
    connect(&providers.localizationProvider.read(), &Localization::changed, this, &ListsScreen::retranslate);
    retranslate();
}

void ListsScreen::retranslate()
{
    const AppLocalizations& l10n = m_providers.localizationProvider.read().l10n();
    m_titleBar->setTitle(l10n.tabLists());
    if (m_tabs) {
        m_tabs->setTabText(0, buttonText(l10n.tabLists()));
        m_tabs->setTabText(1, buttonText(l10n.tabMeetings()));
    }
}

} // namespace tavrik::ui
