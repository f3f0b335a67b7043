#include "overlay/overlay_app.h"

#include "core/theme/themed_app.h"
#include "data/domain/settings_actions.h"
#include "overlay/bubble.h"
#include "overlay/floating_window.h"
#include "overlay/overlay_root.h"
#include "providers.h"

#include <QVBoxLayout>

namespace tavrik::overlay {

OverlayApp::OverlayApp(std::unique_ptr<Providers> providers, FloatingWindow& window,
                       ui::PlatformBrightness& brightness, QWidget* parent)
    : QWidget(parent)
    , m_providers(std::move(providers))
    , m_themedApp(new ui::ThemedApp(
          m_providers->settings, brightness, ui::ThemedApp::applyToApplication,
          [this] {
              domain::loadSettings(m_providers->settings, m_providers->databaseProvider.read())
                  .onFailed(this, [](const std::exception&) {
                      // The defaults stay in force; the next "refresh" reads the settings again.
                  });
          },
          this))
    , m_root(new OverlayRoot(*m_providers, window, this))
{
    setObjectName(QStringLiteral("overlayApp"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_root);
    window.resize(Bubble::collapsedSize, true);
}

OverlayApp::~OverlayApp()
{
    // The views and the frame go before the services they use.
    delete m_root;
    delete m_themedApp;
}

} // namespace tavrik::overlay
