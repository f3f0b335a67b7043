#include "overlay/overlay_root.h"

#include "core/window_bus.h"
#include "data/domain/settings_actions.h"
#include "features/motion/today_celebration.h"
#include "overlay/bubble.h"
#include "overlay/floating_window.h"
#include "overlay/overlay_panel.h"
#include "providers.h"

#include <QStackedLayout>

namespace tavrik::overlay {

OverlayRoot::OverlayRoot(Providers& providers, FloatingWindow& window, QWidget* parent)
    : QWidget(parent)
    , m_providers(providers)
    , m_window(window)
    , m_stack(new QStackedLayout(this))
    , m_bubble(new Bubble(this))
{
    setObjectName(QStringLiteral("overlayRoot"));
    // The window's corners show through around the round bubble and the rounded panel.
    setAttribute(Qt::WA_TranslucentBackground);
    m_stack->addWidget(m_bubble);
    connect(m_bubble, &Bubble::expandRequested, this, &OverlayRoot::expand);

    api::ApiClient& client = m_providers.apiClientProvider.read();
    client.loadTokens().then(this, [this] {
        m_providers.loggedInProvider.set(m_providers.apiClientProvider.read().isSignedIn());
    });
    connect(&m_window, &FloatingWindow::dataReceived, this, &OverlayRoot::onData);
}

OverlayRoot::~OverlayRoot() = default;

void OverlayRoot::expand()
{
    if (m_expanded)
        return;
    m_window.resize(OverlayPanel::expandedSize, false);
    m_expanded = true;
    showPanel();
    m_providers.appLifecycleProvider.read().onStart();
}

void OverlayRoot::collapse()
{
    if (!m_expanded)
        return;
    m_expanded = false;
    m_stack->setCurrentWidget(m_bubble);
    dropPanel();
    m_window.resize(Bubble::collapsedSize, true);
}

void OverlayRoot::onData(const QString& data)
{
    if (data != QLatin1String(ui::WindowBus::refresh))
        return;
    domain::loadSettings(m_providers.settings, m_providers.databaseProvider.read())
        .onFailed(this, [](const std::exception&) {
            // The settings in force stay until the next refresh.
        });
    // Another program wrote to the store: the rows are read again for the fresh panel.
    m_providers.databaseProvider.read().notifyChanged();
    ++m_refreshCount;
    if (m_expanded)
        showPanel();
}

void OverlayRoot::dropPanel()
{
    if (!m_panelFrame)
        return;
    // Later: the panel may be the one whose button asked for this.
    m_stack->removeWidget(m_panelFrame);
    m_panelFrame->hide();
    m_panelFrame->deleteLater();
    m_panelFrame = nullptr;
    m_panel = nullptr;
}

void OverlayRoot::showPanel()
{
    dropPanel();
    m_panel = new OverlayPanel(m_providers);
    connect(m_panel, &OverlayPanel::collapseRequested, this, &OverlayRoot::collapse);
    m_panelFrame = new ui::TodayCelebration(m_providers, m_panel, false, this);
    m_stack->addWidget(m_panelFrame);
    m_stack->setCurrentWidget(m_panelFrame);
}

} // namespace tavrik::overlay
