/*
 * Opens the search route when its button is clicked and keeps the tooltip in the current language.
 */
#include "features/search/search_action.h"

#include "core/app_services.h"
#include "core/l10n/localization.h"
#include "core/routing/router.h"

namespace tavrik::ui {

SearchAction::SearchAction(AppServices& appServices, QWidget* parent)
    : ShellIconButton(QStringLiteral(":/assets/icons/search.svg"), parent)
    , m_appServices(appServices)
{
    setObjectName(QStringLiteral("searchAction"));
    connect(this, &QToolButton::clicked, this,
            [this] { m_appServices.routerProvider.read().push(QStringLiteral("/search")); });
    connect(&appServices.localizationProvider.read(), &Localization::changed, this,
            &SearchAction::retranslate);
    // The signal above reports later changes of language, so the first tooltip is set by a direct
    // call.
    retranslate();
}

void SearchAction::retranslate()
{
    setToolTip(m_appServices.localizationProvider.read().l10n().searchActionTooltip());
}

} // namespace tavrik::ui
