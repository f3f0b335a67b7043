#include "features/shell/tavrik_app.h"

#include "core/app_services.h"
#include "core/desktop_windows.h"
#include "core/theme/themed_app.h"
#include "data/db/app_database.h"
#include "data/sync/sync_service.h"
#include "features/lifecycle/app_lifecycle.h"
#include "features/media/now_playing.h"
#include "features/motion/today_celebration.h"
#include "features/shell/main_window_placement.h"
#include "features/shell/page_keys.h"
#include "features/shell/quick_add_prompt.h"
#include "platform/timers.h"
#include "windows/desktop_integration.h"

#include <QEvent>
#include <QKeyEvent>
#include <QShortcut>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace tavrik::ui {

namespace {

constexpr std::chrono::milliseconds focusSyncDelay{300};
// Reading every task's day state for the celebration waits until the first rows have been read and
// painted: in a large store that whole read would otherwise hold them up.
constexpr std::chrono::milliseconds celebrationDelay{1000};

} // namespace

TavrikApp::TavrikApp(AppServices& appServices, bool autostart, PlatformBrightness& brightness,
                     const windows::DesktopPlatform* desktopPlatform, QWidget* parent)
    : QWidget(parent)
    , m_appServices(appServices)
    , m_autostart(autostart)
    , m_brightness(brightness)
    , m_pages(new QStackedLayout)
    , m_celebrationTimer(appServices.timers().create())
{
    auto* pagesHost = new QWidget;
    pagesHost->setLayout(m_pages);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // Every routed page sits in the now-playing bar's scope, under the celebration of a completed list:
    // a recording played on a pushed page keeps its transport there too.
    auto* playing =
        new NowPlayingScope(appServices.mediaPlayer(), appServices.localizationProvider.read(), pagesHost);
    m_celebration =
        new TodayCelebration(appServices, playing, true, this, TodayCelebration::Following::whenAsked);
    column->addWidget(m_celebration);
    setObjectName(QStringLiteral("tavrikApp"));
    setMinimumSize(360, 480);
    m_placement = new MainWindowPlacement(*this, appServices.databaseProvider.read(), appServices.timers(),
                                          QSize(1024, 720));

    // Not waited for: its failures end up in the sync state, never here.
    if (appServices.loggedInProvider.value())
        appServices.appLifecycleProvider().read().onStart();

    connect(&appServices.loggedInProvider, &ProviderNotifier::changed, this, [this] {
        if (m_appServices.loggedInProvider.value())
            m_appServices.appLifecycleProvider().read().onStart();
    });
    connect(&appServices.routerProvider, &ProviderNotifier::changed, this, &TavrikApp::showCurrentRouter);
    Localization& localization = appServices.localizationProvider.read();
    connect(&localization, &Localization::changed, this, &TavrikApp::retitle);
    retitle();
    showCurrentRouter();
    // Styled once the first page is in place: every page put into a styled window is styled again.
    m_themedApp = new ThemedApp(appServices.settings, brightness, ThemedApp::applyToApplication, {}, this);
    // Lists and text fields move with Left whatever the modifiers, so Alt+Left is taken before them.
    auto* back = new QShortcut(QKeyCombination(Qt::AltModifier, Qt::Key_Left), this);
    connect(back, &QShortcut::activated, this, [this] {
        handlePageKey(m_appServices.routerProvider.read(), m_appServices.localizationProvider.read(),
                      Qt::Key_Left, Qt::AltModifier);
    });

    if (desktopPlatform) {
        AppServices* p = &appServices;
        m_desktop = std::make_unique<windows::DesktopIntegration>(
            *this,
            windows::DesktopIntegration::Options{
                .onFocus =
                    [p] {
                        // A return to the application syncs in its resume already.
                        if (p->appLifecycleProvider().isMade() &&
                            p->appLifecycleProvider().read().syncCoversFocus())
                            return;
                        p->syncServiceProvider.read().schedule(focusSyncDelay);
                    },
                .autostart = autostart,
                .isLoggedIn = [p] { return p->loggedInProvider.value(); },
                .database = &appServices.databaseProvider.read(),
                .quickAdd = [p] { return quickAdd(*p); },
                .onShow = {},
                .navigate = [p](const QString& route) { p->routerProvider.read().push(route); },
                .syncNow = [p] { p->syncServiceProvider.read().schedule(); },
            },
            *desktopPlatform);
    }
}

TavrikApp::~TavrikApp()
{
    // The screens below take the next steps of store jobs: none may be posted to them while they go.
    m_appServices.waitForTheStoreThread();
    if (m_desktop && m_appServices.desktopProvider.value() == m_desktop.get())
        m_appServices.desktopProvider.set(nullptr);
}

bool TavrikApp::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    // A top-level window paints its children and flushes them to the screen inside an update request.
    const bool painted = event->type() == QEvent::UpdateRequest || event->type() == QEvent::Paint;
    if (painted && !m_firstFramePainted) {
        m_firstFramePainted = true;
        m_celebrationTimer->start(celebrationDelay, [this] { m_celebration->follow(); });
        // Once the frame is on the screen, not inside its paint.
        if (m_desktop)
            QMetaObject::invokeMethod(this, &TavrikApp::startDesktop, Qt::QueuedConnection);
    }
    return handled;
}

QFuture<void> TavrikApp::showPlaced()
{
    return m_placement->showPlaced();
}

void TavrikApp::keyPressEvent(QKeyEvent* event)
{
    // Only what the focused widget and its parents left alone arrives here, so a field that uses Escape
    // keeps it, and a dialog's keys never come.
    if (handlePageKey(m_appServices.routerProvider.read(), m_appServices.localizationProvider.read(),
                      event->key(), event->modifiers()))
        return;
    QWidget::keyPressEvent(event);
}

void TavrikApp::startDesktop()
{
    m_appServices.desktopProvider.set(m_desktop.get());
    // Not waited for: each of its steps reports its own failures.
    m_desktop->init();
}

void TavrikApp::showCurrentRouter()
{
    Router& router = m_appServices.routerProvider.read();
    if (m_pages->indexOf(&router) < 0)
        m_pages->addWidget(&router);
    m_pages->setCurrentWidget(&router);
}

void TavrikApp::retitle()
{
    setWindowTitle(m_appServices.localizationProvider.read().l10n().appTitle());
}

} // namespace tavrik::ui
