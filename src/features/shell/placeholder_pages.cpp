#include "features/shell/placeholder_pages.h"

#include "core/app_services.h"
#include "core/l10n/localization.h"
#include "core/routing/router.h"
#include "features/app_menu/app_menu.h"
#include "features/shared/title_bar.h"
#include "features/sync/sync_banner.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavrik::ui {

QString routeTitle(const QString& pattern, const AppLocalizations& l10n)
{
    // The patterns are compared as whole strings, placeholders included: "/list/:id" finds the
    // list title, while a concrete path such as "/list/7" matches nothing and gets the application
    // title. "/" and "/login" have no entry and fall back the same way.
    const std::vector<std::pair<QString, QString>> titles{
        {QStringLiteral("/calendar"), l10n.tabCalendar()},
        {QStringLiteral("/main"), l10n.routeTitleMainList()},
        {QStringLiteral("/archive"), l10n.menuArchive()},
        {QStringLiteral("/list/:id"), l10n.routeTitleList()},
        {QStringLiteral("/note/:id"), l10n.routeTitleNote()},
        {QStringLiteral("/meeting/:id"), l10n.routeTitleMeeting()},
        {QStringLiteral("/projects"), l10n.tabProjects()},
        {QStringLiteral("/settings"), l10n.menuSettings()},
        {QStringLiteral("/search"), l10n.routeTitleSearch()},
        {QStringLiteral("/review"), l10n.menuReview()},
        {QStringLiteral("/people"), l10n.menuPeople()},
        {QStringLiteral("/department/:id"), l10n.routeTitleDepartment()},
        {QStringLiteral("/task/:id"), l10n.routeTitleTask()},
        {QStringLiteral("/share"), l10n.routeTitleShare()},
        {QStringLiteral("/project/:id"), l10n.routeTitleProject()},
    };
    for (const auto& [path, title] : titles) {
        if (path == pattern)
            return title;
    }
    return l10n.appTitle();
}

PlaceholderPage::PlaceholderPage(AppServices& providers, TitleText title, Leading leading, bool withSync,
                                 QWidget* parent)
    : QWidget(parent)
    , m_providers(providers)
    , m_title(std::move(title))
    , m_note(new QLabel(this))
{
    setObjectName(QStringLiteral("placeholderPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new TitleBar(providers.localizationProvider.read(), this);
    // Only a menu page gets the drawer button, the actions and the sync banner; the other two
    // differ just in the kind of exit.
    if (leading == Leading::menu)
        bar->addMenu();
    else
        bar->addExit(this, leading == Leading::paneClose ? TitleBar::Exit::paneClose : TitleBar::Exit::back);
    // The bar gets the title as a function of the translations, not as a finished string, and
    // hands back the label that title() reads.
    m_titleLabel = bar->addTitle(m_title);
    if (leading == Leading::menu)
        bar->row()->addWidget(tabBarActions(providers, bar, withSync));
    column->addWidget(bar);
    if (leading == Leading::menu) {
        column->addWidget(new SyncBanner(providers.syncServiceProvider.read(),
                                         providers.localizationProvider.read(), this));
    }

    m_note->setObjectName(QStringLiteral("placeholderNote"));
    m_note->setTextFormat(Qt::PlainText);
    m_note->setAlignment(Qt::AlignCenter);
    m_note->setWordWrap(true);
    // The stretch of 1 gives the note all the height left under the bar, so its text is centred in
    // that space.
    column->addWidget(m_note, 1);
    connect(&providers.localizationProvider.read(), &Localization::changed, this, &PlaceholderPage::refresh);
    refresh();
}

// Reads the label itself, so the result is the text the bar holds at that moment.
QString PlaceholderPage::title() const
{
    return m_titleLabel->text();
}

void PlaceholderPage::refresh()
{
    const AppLocalizations& l10n = m_providers.localizationProvider.read().l10n();
    m_note->setText(l10n.placeholderNothingYet());
}

NotFoundPage::NotFoundPage(AppServices& providers, QWidget* parent)
    : QWidget(parent)
    , m_providers(providers)
    , m_text(new QLabel(this))
    , m_home(new QPushButton(this))
{
    auto* layout = new QVBoxLayout(this);
    // This stretch and the one after the button share the spare height, which keeps the pair in
    // the vertical middle.
    layout->addStretch();
    m_text->setTextFormat(Qt::PlainText);
    m_text->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_text);
    m_home->setObjectName(QStringLiteral("textButton"));
    layout->addWidget(m_home, 0, Qt::AlignHCenter);
    layout->addStretch();
    connect(m_home, &QPushButton::clicked, this,
            [this] { m_providers.routerProvider.read().go(QStringLiteral("/")); });
    connect(&providers.localizationProvider.read(), &Localization::changed, this, &NotFoundPage::refresh);
    refresh();
}

void NotFoundPage::refresh()
{
    const AppLocalizations& l10n = m_providers.localizationProvider.read().l10n();
    m_text->setText(l10n.routeNotFound());
    m_home->setText(l10n.routeGoHome());
}

} // namespace tavrik::ui
