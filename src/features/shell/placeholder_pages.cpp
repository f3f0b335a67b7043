#include "features/shell/placeholder_pages.h"

#include "core/l10n/localization.h"
#include "core/routing/router.h"
#include "features/shell/app_menu.h"
#include "features/shell/master_detail.h"
#include "features/shell/shell_menu_button.h"
#include "features/sync/sync_banner.h"
#include "providers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavrik::ui {

namespace {

QWidget* titleBar(QWidget* parent, QLabel*& title)
{
    auto* bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("titleBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(8, 6, 4, 6);
    layout->setSpacing(8);
    title = new QLabel(bar);
    title->setObjectName(QStringLiteral("titleBarTitle"));
    title->setTextFormat(Qt::PlainText);
    return bar;
}

QLabel* centredNote(QWidget* parent)
{
    auto* note = new QLabel(parent);
    note->setObjectName(QStringLiteral("placeholderNote"));
    note->setTextFormat(Qt::PlainText);
    note->setAlignment(Qt::AlignCenter);
    note->setWordWrap(true);
    return note;
}

} // namespace

QString routeTitle(const QString& pattern, const AppLocalizations& l10n)
{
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

TabPlaceholderPage::TabPlaceholderPage(Providers& providers, TitleText title, bool withSync, QWidget* parent)
    : QWidget(parent)
    , m_providers(providers)
    , m_title(std::move(title))
    , m_note(centredNote(this))
{
    setObjectName(QStringLiteral("tabPlaceholderPage"));
    Localization& localization = providers.localizationProvider.read();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QWidget* bar = titleBar(this, m_titleLabel);
    auto* barLayout = static_cast<QHBoxLayout*>(bar->layout());
    barLayout->addWidget(new ShellMenuButton(localization, bar));
    barLayout->addWidget(m_titleLabel, 1);
    barLayout->addWidget(tabBarActions(providers, bar, withSync));
    column->addWidget(bar);
    column->addWidget(new SyncBanner(providers.syncServiceProvider.read(), localization, this));
    column->addWidget(m_note, 1);
    connect(&localization, &Localization::changed, this, &TabPlaceholderPage::refresh);
    refresh();
}

QString TabPlaceholderPage::title() const
{
    return m_titleLabel->text();
}

void TabPlaceholderPage::refresh()
{
    const AppLocalizations& l10n = m_providers.localizationProvider.read().l10n();
    m_titleLabel->setText(m_title(l10n));
    m_note->setText(l10n.placeholderNothingYet());
}

RoutePlaceholderPage::RoutePlaceholderPage(Providers& providers, TitleText title, bool inDetailPane,
                                           QWidget* parent)
    : QWidget(parent)
    , m_providers(providers)
    , m_title(std::move(title))
    , m_note(centredNote(this))
{
    setObjectName(QStringLiteral("routePlaceholderPage"));
    Localization& localization = providers.localizationProvider.read();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QWidget* bar = titleBar(this, m_titleLabel);
    auto* barLayout = static_cast<QHBoxLayout*>(bar->layout());
    auto* leading = new ShellIconButton(inDetailPane ? QStringLiteral(":/assets/icons/close.svg")
                                                     : QStringLiteral(":/assets/icons/back.svg"),
                                        bar, !inDetailPane);
    leading->setObjectName(inDetailPane ? QStringLiteral("paneClose") : QStringLiteral("backButton"));
    connect(leading, &QToolButton::clicked, this, [this] { closeDetail(this); });
    const auto retip = [leading, inDetailPane, &localization] {
        leading->setToolTip(inDetailPane ? localization.l10n().close() : localization.l10n().back());
    };
    connect(&localization, &Localization::changed, leading, retip);
    retip();
    barLayout->addWidget(leading);
    barLayout->addWidget(m_titleLabel, 1);
    column->addWidget(bar);
    column->addWidget(m_note, 1);
    connect(&localization, &Localization::changed, this, &RoutePlaceholderPage::refresh);
    refresh();
}

QString RoutePlaceholderPage::title() const
{
    return m_titleLabel->text();
}

void RoutePlaceholderPage::refresh()
{
    const AppLocalizations& l10n = m_providers.localizationProvider.read().l10n();
    m_titleLabel->setText(m_title(l10n));
    m_note->setText(l10n.placeholderNothingYet());
}

NotFoundPage::NotFoundPage(Providers& providers, QWidget* parent)
    : QWidget(parent)
    , m_providers(providers)
    , m_text(new QLabel(this))
    , m_home(new QPushButton(this))
{
    auto* layout = new QVBoxLayout(this);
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
