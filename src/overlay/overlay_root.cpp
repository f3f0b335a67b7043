#include "overlay/overlay_root.h"

#include "core/app_services.h"
#include "core/window_bus.h"
#include "data/api/api_client.h"
#include "data/db/app_database.h"
#include "data/domain/settings_actions.h"
#include "data/sync/store_session.h"
#include "features/lifecycle/app_lifecycle.h"
#include "features/motion/today_celebration.h"
#include "overlay/bubble.h"
#include "overlay/floating_window.h"
#include "overlay/overlay_panel.h"

#include <QLineEdit>
#include <QStackedLayout>

#include <utility>

namespace tavrik::overlay {

OverlayRoot::OverlayRoot(AppServices& appServices, FloatingWindow& window, QWidget* parent)
    : QWidget(parent)
    , m_appServices(appServices)
    , m_window(window)
    , m_stack(new QStackedLayout(this))
    , m_bubble(new Bubble(this))
{
    setObjectName(QStringLiteral("overlayRoot"));
    // The window's corners show through around the round bubble and the rounded panel.
    setAttribute(Qt::WA_TranslucentBackground);
    m_stack->addWidget(m_bubble);
    connect(m_bubble, &Bubble::expandRequested, this, &OverlayRoot::expand);

    // The store's mark before the tokens: a sign-out or sign-in that comes between them changes the mark.
    sync::readSession(m_appServices.databaseProvider.read())
        .then(this,
              [this](QFuture<std::optional<QString>> read) {
                  try {
                      m_session = read.result();
                      m_sessionKnown = true;
                  } catch (const std::exception&) {
                      // Unknown: the next look at the store records it.
                  }
                  return m_appServices.apiClientProvider.read().loadTokens();
              })
        .unwrap()
        .then(this, [this] {
            m_appServices.loggedInProvider.set(m_appServices.apiClientProvider.read().isSignedIn());
            m_sessionRead = true;
            if (std::exchange(m_checkWaiting, false))
                checkSession();
            if (std::exchange(m_startWaiting, false))
                m_appServices.appLifecycleProvider().read().onStart();
        });
    connect(&m_window, &FloatingWindow::dataReceived, this, &OverlayRoot::onData);
}

OverlayRoot::~OverlayRoot() = default;

void OverlayRoot::checkSession()
{
    if (m_sessionEnded)
        return;
    // The change may have come after the start read the store: looked at once the start is done.
    if (!m_sessionRead) {
        m_checkWaiting = true;
        return;
    }
    // The store's mark is the sign-in that every window and program of the profile shares: a sign-out
    // closes it, a sign-in makes a new one, and no late write of this page's own work touches it. The
    // stored tokens cannot tell: a secret service that restarted without them has signed no one out.
    sync::readSession(m_appServices.databaseProvider.read())
        .then(this, [this](const std::optional<QString>& session) { judgeSession(session); })
        .onFailed(this, [](const std::exception&) {
            // Read again at the next change of the store.
        });
}

void OverlayRoot::judgeSession(const std::optional<QString>& session)
{
    if (m_sessionEnded)
        return;
    if (!m_sessionKnown) {
        m_session = session;
        m_sessionKnown = true;
        return;
    }
    // Signed out, or in again: the tokens held here are no longer the store's.
    if (session != m_session)
        endSession();
}

void OverlayRoot::endSession()
{
    if (std::exchange(m_sessionEnded, true))
        return;
    // Not one more write or sync of the account that is over, even before the page goes.
    m_appServices.closeAccount();
    emit sessionEnded();
}

void OverlayRoot::expand()
{
    if (m_expanded)
        return;
    m_window.resize(OverlayPanel::expandedSize, false);
    m_expanded = true;
    showPanel();
    // The start syncs with the sign-in it finds: before the tokens are read it would find none and wait
    // for the periodic sync.
    if (m_sessionRead)
        m_appServices.appLifecycleProvider().read().onStart();
    else
        m_startWaiting = true;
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
    domain::loadSettings(m_appServices.settings, m_appServices.databaseProvider.read())
        .onFailed(this, [](const std::exception&) {
            // The settings in force stay until the next refresh.
        });
    // Another program wrote to the store: the rows are read again and the panel takes them in place, so
    // that what the user is typing there stays.
    m_appServices.databaseProvider.read().notifyChanged();
    checkSession();
    if (m_panel)
        m_panel->showHeader();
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
    m_panel = new OverlayPanel(m_appServices);
    connect(m_panel, &OverlayPanel::collapseRequested, this, &OverlayRoot::collapse);
    m_panelFrame = new ui::TodayCelebration(m_appServices, m_panel, false, this);
    m_stack->addWidget(m_panelFrame);
    m_stack->setCurrentWidget(m_panelFrame);
    // Quick capture: what is typed next is the task to add, also before the list has loaded and the
    // input shows.
    m_panel->input()->setFocus();
}

} // namespace tavrik::overlay
