#include "overlay/overlay_root.h"

#include "core/window_bus.h"
#include "data/domain/settings_actions.h"
#include "data/sync/kept_changes.h"
#include "features/motion/today_celebration.h"
#include "overlay/bubble.h"
#include "overlay/floating_window.h"
#include "overlay/overlay_panel.h"
#include "providers.h"

#include <QLineEdit>
#include <QStackedLayout>

#include <utility>

namespace tavrik::overlay {

namespace {

QFuture<std::optional<QString>> storeOwner(Providers& providers)
{
    return providers.databaseProvider.read().getValue(QString::fromLatin1(sync::accountIdKey));
}

std::optional<QString> nonEmpty(std::optional<QString> text)
{
    return text && !text->isEmpty() ? text : std::nullopt;
}

} // namespace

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
        storeOwner(m_providers).then(this, [this](QFuture<std::optional<QString>> read) {
            try {
                m_owner = nonEmpty(read.result());
            } catch (const std::exception&) {
                // Unknown: the next change of the store records it.
            }
            m_sessionRead = true;
            if (std::exchange(m_checkWaiting, false))
                checkSession();
        });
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
    api::ApiClient& client = m_providers.apiClientProvider.read();
    const bool held = client.isSignedIn();
    // The stored tokens are the sign-in every window shares. Gone, the main window signed out, whatever
    // a late answer of this page's own work wrote to the store since; new, it signed in.
    client.loadTokens().then(this, [this, held] {
        const bool stored = m_providers.apiClientProvider.read().isSignedIn();
        if (stored != held)
            return endSession();
        if (!stored)
            return;
        storeOwner(m_providers)
            .then(this, [this](const std::optional<QString>& owner) { judgeOwner(nonEmpty(owner)); })
            .onFailed(this, [](const std::exception&) {
                // Read again at the next change of the store.
            });
    });
}

void OverlayRoot::judgeOwner(std::optional<QString> owner)
{
    if (m_sessionEnded || owner == m_owner)
        return;
    // Signed out, or in as another account: the tokens held here are no longer the store's.
    if (m_owner)
        return endSession();
    // The first record of the account signed in, made by its sign-in or its profile.
    m_owner = std::move(owner);
}

void OverlayRoot::endSession()
{
    if (std::exchange(m_sessionEnded, true))
        return;
    // Not one more write or sync of the account that is over, even before the page goes.
    m_providers.closeAccount();
    emit sessionEnded();
}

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
    // Another program wrote to the store: the rows are read again and the panel takes them in place, so
    // that what the user is typing there stays.
    m_providers.databaseProvider.read().notifyChanged();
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
    m_panel = new OverlayPanel(m_providers);
    connect(m_panel, &OverlayPanel::collapseRequested, this, &OverlayRoot::collapse);
    m_panelFrame = new ui::TodayCelebration(m_providers, m_panel, false, this);
    m_stack->addWidget(m_panelFrame);
    m_stack->setCurrentWidget(m_panelFrame);
    // Quick capture: what is typed next is the task to add, also before the list has loaded and the
    // input shows.
    m_panel->input()->setFocus();
}

} // namespace tavrik::overlay
