/*
 * Centres a line of text and a button between two stretches; the button sends the router to "/".
 * The texts are set only in refresh, which runs once at construction and again at each
 * localization change, so the page follows the language while it is open.
 */
#include "features/shell/not_found_page.h"

#include "core/app_services.h"
#include "core/l10n/localization.h"
#include "core/routing/router.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavrik::ui {

NotFoundPage::NotFoundPage(AppServices& appServices, QWidget* parent)
    : QWidget(parent)
    , m_appServices(appServices)
    , m_text(new QLabel(this))
    , m_home(new QPushButton(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    // Plain text keeps markup characters in a translation from being read as rich text.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_text);
    m_home->setObjectName(QStringLiteral("textButton"));
    layout->addWidget(m_home, 0, Qt::AlignHCenter);
    layout->addStretch();
    connect(m_home, &QPushButton::clicked, this,
            [this] { m_appServices.routerProvider.read().go(QStringLiteral("/")); });
    connect(&appServices.localizationProvider.read(), &Localization::changed, this, &NotFoundPage::refresh);
    refresh();
}

void NotFoundPage::refresh()
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    m_text->setText(l10n.routeNotFound());
    m_home->setText(l10n.routeGoHome());
}

} // namespace tavrik::ui
