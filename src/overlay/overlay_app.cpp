#include "overlay/overlay_app.h"

#include "core/app_services.h"
#include "core/theme/themed_app.h"
#include "data/db/app_database.h"
#include "data/domain/settings_actions.h"
#include "overlay/bubble.h"
#include "overlay/floating_window.h"
#include "overlay/overlay_root.h"

#include <QVBoxLayout>

#include <utility>

namespace tavrik::overlay {

OverlayApp::OverlayApp(MakeProviders makeProviders, FloatingWindow& window,
                       ui::PlatformBrightness& brightness, QWidget* parent)
    : QWidget(parent)
    , m_makeProviders(std::move(makeProviders))
    , m_window(window)
    , m_brightness(brightness)
{
    setObjectName(QStringLiteral("overlayApp"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    open();
}

OverlayApp::~OverlayApp()
{
    close();
}

void OverlayApp::checkSession()
{
    m_root->checkSession();
}

void OverlayApp::open()
{
    m_appServices = m_makeProviders();
    m_themedApp = new ui::ThemedApp(
        m_appServices->settings, m_brightness, ui::ThemedApp::applyToApplication,
        [this] {
            domain::loadSettings(m_appServices->settings, m_appServices->databaseProvider.read())
                .onFailed(this, [](const std::exception&) {
                    // The defaults stay in force; the next "refresh" reads the settings again.
                });
        },
        this);
    m_root = new OverlayRoot(*m_appServices, m_window, this);
    layout()->addWidget(m_root);
    // Queued: the page that tells it is deleted by the restart.
    connect(m_root, &OverlayRoot::sessionEnded, this, &OverlayApp::restart, Qt::QueuedConnection);
    m_window.resize(Bubble::collapsedSize, true);
}

void OverlayApp::close()
{
    // The views and the frame go before the services they use.
    delete std::exchange(m_root, nullptr);
    delete std::exchange(m_themedApp, nullptr);
    m_appServices.reset();
}

void OverlayApp::restart()
{
    close();
    open();
}

} // namespace tavrik::overlay
