#include "features/shell/placeholder_pages.h"

#include "core/l10n/localization.h"
#include "features/sync/sync_banner.h"
#include "features/sync/sync_label.h"
#include "providers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavrik::ui {

EmptyPage::EmptyPage(const QString& pattern, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("emptyPage"));
    setProperty("routePattern", pattern);
}

MainPlaceholderPage::MainPlaceholderPage(Providers& providers, QWidget* parent)
    : QWidget(parent)
{
    Localization& localization = providers.localizationProvider.read();
    sync::SyncService& service = providers.syncServiceProvider.read();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* titleBar = new QWidget(this);
    titleBar->setObjectName(QStringLiteral("titleBar"));
    auto* barLayout = new QHBoxLayout(titleBar);
    barLayout->setContentsMargins(16, 10, 8, 10);
    auto* title = new QLabel(titleBar);
    title->setObjectName(QStringLiteral("titleBarTitle"));
    title->setTextFormat(Qt::PlainText);
    barLayout->addWidget(title);
    barLayout->addStretch();
    barLayout->addWidget(new SyncLabel(service, localization, titleBar));
    layout->addWidget(titleBar);

    layout->addWidget(new SyncBanner(service, localization, this));
    layout->addStretch();

    const auto retitle = [title, &localization] { title->setText(localization.l10n().appTitle()); };
    connect(&localization, &Localization::changed, title, retitle);
    retitle();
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
