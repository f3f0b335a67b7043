#include "features/shell/tavrik_app.h"

#include "core/theme/themed_app.h"
#include "providers.h"

#include <QStackedLayout>

namespace tavrik::ui {

TavrikApp::TavrikApp(Providers& providers, bool autostart, PlatformBrightness& brightness, QWidget* parent)
    : QWidget(parent)
    , m_providers(providers)
    , m_autostart(autostart)
    , m_themedApp(new ThemedApp(providers.settings, brightness, ThemedApp::applyToApplication, {}, this))
    , m_pages(new QStackedLayout(this))
{
    setObjectName(QStringLiteral("tavrikApp"));
    setMinimumSize(360, 480);
    resize(1024, 720);

    // Not waited for: its failures end up in the sync state, never here.
    if (providers.loggedInProvider.value())
        providers.appLifecycleProvider.read().onStart();

    connect(&providers.loggedInProvider, &ProviderNotifier::changed, this, [this] {
        if (m_providers.loggedInProvider.value())
            m_providers.appLifecycleProvider.read().onStart();
    });
    connect(&providers.routerProvider, &ProviderNotifier::changed, this, &TavrikApp::showCurrentRouter);
    Localization& localization = providers.localizationProvider.read();
    connect(&localization, &Localization::changed, this, &TavrikApp::retitle);
    retitle();
    showCurrentRouter();
}

TavrikApp::~TavrikApp() = default;

void TavrikApp::showCurrentRouter()
{
    Router& router = m_providers.routerProvider.read();
    if (m_pages->indexOf(&router) < 0)
        m_pages->addWidget(&router);
    m_pages->setCurrentWidget(&router);
}

void TavrikApp::retitle()
{
    setWindowTitle(m_providers.localizationProvider.read().l10n().appTitle());
}

} // namespace tavrik::ui
