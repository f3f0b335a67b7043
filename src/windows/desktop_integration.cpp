/*
 * Ties the main window to the tray, a global hotkey, start at login, sticky notes and messages
 * from other windows. init() installs the event filter, loads the language and then sets up the
 * facilities one after another; one that is missing or throws is logged and the others still get
 * their turn. Tray clicks, the hotkey and window messages come back as callbacks that mostly bring
 * the window forward and then call into Options. m_preventClose decides whether closing the window
 * hides it or really closes it, and m_startupEnabled is the last known start-at-login state, which
 * the tray menu shows.
 */
#include "windows/desktop_integration.h"

#include "core/window_bus.h"
#include "l10n/language.h"
#include "platform/uuid.h"
#include "windows/bring_to_front.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDebug>
#include <QGuiApplication>

#include <stdexcept>

namespace tavrik::windows {

namespace {

// The sticky note opened both by the tray's "main" entry and by a start at login.
const QString stickyMainKind = QStringLiteral("main");

// An already finished future, so that callers can chain on paths that have nothing to wait for.
QFuture<void> done()
{
    return QtFuture::makeReadyFuture();
}

void logFailure(const char* prefix, const std::exception& error)
{
    qDebug().noquote() << QString::fromLatin1(prefix) + QString::fromUtf8(error.what());
}

} // namespace

// English is in place until loadLocale() replaces it, because l10n() dereferences m_l10n and may
// be called before init().
DesktopIntegration::DesktopIntegration(QWidget& window, Options options, DesktopPlatform platform,
                                       QObject* parent)
    : ui::DesktopWindows(parent)
    , m_window(&window)
    , m_options(std::move(options))
    , m_platform(std::move(platform))
    , m_l10n(lookupAppLocalizations(QStringLiteral("en")))
{
    // Empty callbacks are filled in here because loadLocale() and quit() call them without a
    // check.
    if (!m_platform.systemLanguages)
        m_platform.systemLanguages = [] { return deviceLanguages(); };
    if (!m_platform.quitApplication)
        m_platform.quitApplication = [] { QCoreApplication::quit(); };
}

DesktopIntegration::~DesktopIntegration()
{
    if (m_window)
        m_window->removeEventFilter(this);
    // The listener's callbacks capture this object, and the tray is not owned here and may outlive
    // it.
    if (m_platform.tray)
        m_platform.tray->setListener({});
    if (m_platform.hotkeys) {
        try {
            m_platform.hotkeys->unregisterAll();
        } catch (const std::exception&) {
            // Nothing was registered on a desktop without hotkeys.
        }
    }
    // The id stays 0 until a handler has been installed, so there is nothing to take back in that
    // case.
    if (m_ownWindowId != 0 && m_platform.installMessageHandler)
        m_platform.installMessageHandler({});
}

QFuture<void> DesktopIntegration::init()
{
    if (m_window)
        m_window->installEventFilter(this);
    m_preventClose = true;
    // The application lives in the tray: closing a dialog while the window is hidden must not end it.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // The language comes first because the title, tooltip and menu take their texts from it.
    // loadLocale() logs its own failures, so the steps below run even when no language could be
    // read.
    return loadLocale()
        .then(this,
              [this] {
                  if (m_window)
                      m_window->setWindowTitle(m_l10n->appTitle());
                  setUpHotkey();
                  setUpWindowMessages();
                  // Before the tray, whose menu shows m_startupEnabled as a check mark.
                  setUpLaunchAtStartup();
                  setUpTray();
                  // This returns a future inside the continuation's own; unwrap() joins the two,
                  // so init() finishes only when the sticky notes are dealt with.
                  return finishStart();
              })
        .unwrap();
}

QFuture<void> DesktopIntegration::finishStart()
{
    // isLoggedIn is called without a check, so Options must carry it. Today's note opens only
    // after the restored ones are done.
    QFuture<void> restored = m_options.isLoggedIn() ? restoreStickies() : done();
    return restored
        .then(this,
              [this] {
                  // Started at login by a signed-in user: today's sticky note instead of the window. Without
                  // sticky windows the hidden window would leave nothing on the screen to come back by.
                  if (!m_options.autostart || !m_options.isLoggedIn() || !m_platform.stickies)
                      return done();
                  if (m_window)
                      m_window->hide();
                  return openSticky(stickyMainKind);
              })
        .unwrap();
}

void DesktopIntegration::setUpHotkey()
{
    try {
        // Throwing sends a missing facility down the same path as a failed call: it is logged and
        // the start goes on.
        if (!m_platform.hotkeys)
            throw std::runtime_error("no global hotkeys on this desktop");
        m_platform.hotkeys->unregisterAll();
        // The fresh id is not kept, so the hotkey can only be removed through unregisterAll(), as
        // the destructor does.
        m_platform.hotkeys->registerHotkey(newUuidV4(), {.key = QChar(u'N'), .control = true, .alt = true},
                                           [this] {
                                               // The window may be hidden in the tray when the keys
                                               // are pressed, so it is brought up before the quick
                                               // add.
                                               show();
                                               runQuickAdd();
                                           });
    } catch (const std::exception& error) {
        logFailure(hotkeyDebugPrefix, error);
    }
}

void DesktopIntegration::setUpWindowMessages()
{
    try {
        if (!m_platform.installMessageHandler)
            throw std::runtime_error("no window messages in this window");
        m_ownWindowId = m_platform.installMessageHandler(
            [this](const QString& message, const QVariant& argument) { onWindowMessage(message, argument); });
    } catch (const std::exception& error) {
        logFailure(messagesDebugPrefix, error);
    }
}

void DesktopIntegration::setUpLaunchAtStartup()
{
    try {
        if (!m_platform.launchAtStartup)
            throw std::runtime_error("start at login is not available");
        const QString appName =
            m_platform.appName.isEmpty() ? QCoreApplication::applicationName() : m_platform.appName;
        const QString executable = m_platform.executablePath.isEmpty()
                                       ? QCoreApplication::applicationFilePath()
                                       : m_platform.executablePath;
        // setup() goes before isEnabled(), so that the state is asked for under this name and
        // executable.
        m_platform.launchAtStartup->setup(appName, executable, {QStringLiteral("--autostart")});
        m_startupEnabled = m_platform.launchAtStartup->isEnabled();
    } catch (const std::exception& error) {
        logFailure(startupDebugPrefix, error);
    }
}

void DesktopIntegration::setUpTray()
{
    try {
        if (!m_platform.tray)
            throw std::runtime_error("no system tray available");
        m_platform.tray->setIcon(m_platform.trayIconPath);
        m_platform.tray->setToolTip(m_l10n->appTitle());
        buildMenu();
        m_platform.tray->setListener({
            .onLeftPress = [this] { show(); },
            .onRightPress = [this] { m_platform.tray->popUpContextMenu(); },
            .onItemClicked = [this](const QString& key) { onTrayItem(key); },
        });
    } catch (const std::exception& error) {
        logFailure(trayDebugPrefix, error);
        // Hiding into a tray that is not there would leave a running application nobody can reach.
        m_preventClose = false;
        // Takes back the setting made in init(): closing the last window ends the application
        // again.
        QGuiApplication::setQuitOnLastWindowClosed(true);
    }
}

void DesktopIntegration::onWindowMessage(const QString& message, const QVariant& argument)
{
    // "refresh" is the container's own: it marks every table changed and schedules a sync. The main
    // window ignores "session_lost", which closes the sticky notes.
    if (message != QLatin1String(ui::WindowBus::showMain))
        return;
    show();
    // The route is optional: with an empty string or an argument of another type the window is
    // shown but stays on its current page.
    if (argument.typeId() == QMetaType::QString && !argument.toString().isEmpty() && m_options.navigate)
        m_options.navigate(argument.toString());
}

// The keys are the ones buildMenu() hands out; an unknown key does nothing.
void DesktopIntegration::onTrayItem(const QString& key)
{
    if (key == QLatin1String("show")) {
        show();
    } else if (key == QLatin1String("add")) {
        show();
        runQuickAdd();
    } else if (key == QLatin1String("main")) {
        openSticky(stickyMainKind);
    } else if (key == QLatin1String("startup")) {
        // Flips the last state read from the system; setLaunchAtStartup() then reads it back and
        // redraws the check mark.
        setLaunchAtStartup(!m_startupEnabled);
    } else if (key == QLatin1String("quit")) {
        quit();
    }
}

void DesktopIntegration::runQuickAdd()
{
    if (m_options.quickAdd)
        m_options.quickAdd();
}

void DesktopIntegration::show()
{
    if (m_window)
        bringToFront(*m_window);
    // Runs on each call, even when the window was already in front.
    if (m_options.onShow)
        m_options.onShow();
}

// Hands the tray a whole new menu. Labels and the check mark are fixed at that moment, so a change
// of language or of the startup state has to call this again.
void DesktopIntegration::buildMenu()
{
    if (!m_platform.tray)
        return;
    using Kind = TrayMenuItem::Kind;
    m_platform.tray->setContextMenu({
        {.kind = Kind::normal, .key = QStringLiteral("show"), .label = m_l10n->trayOpen()},
        {.kind = Kind::normal, .key = QStringLiteral("add"), .label = m_l10n->trayNewTaskForToday()},
        {.kind = Kind::normal, .key = QStringLiteral("main"), .label = m_l10n->trayTodayAsStickyNote()},
        {.kind = Kind::separator, .enabled = false},
        {.kind = Kind::checkBox,
         .key = QStringLiteral("startup"),
         .label = m_l10n->trayLaunchAtStartup(),
         .checked = m_startupEnabled},
        {.kind = Kind::separator, .enabled = false},
        {.kind = Kind::normal, .key = QStringLiteral("quit"), .label = m_l10n->trayQuit()},
    });
}

// The returned future finishes normally even when reading fails; m_l10n then keeps the language it
// had.
QFuture<void> DesktopIntegration::loadLocale()
{
    QFuture<std::optional<QString>> stored;
    try {
        if (!m_options.database)
            throw std::runtime_error("no store");
        stored = m_options.database->getValue(QStringLiteral("locale"));
    } catch (const std::exception& error) {
        // A missing store or a call that throws at once ends here, while a read that fails later
        // ends in onFailed() below.
        logFailure(localeDebugPrefix, error);
        return done();
    }
    return stored
        .then(this,
              [this](const std::optional<QString>& code) {
                  // With nothing stored the code is empty, and the system's languages are passed
                  // along for the choice.
                  m_l10n = lookupAppLocalizations(
                      storedLocale(code.value_or(QString()), m_platform.systemLanguages()));
              })
        .onFailed(this, [](const std::exception& error) { logFailure(localeDebugPrefix, error); });
}

QFuture<void> DesktopIntegration::refreshTray()
{
    // m_l10n has to be replaced before the texts are set again, so they wait for loadLocale().
    return loadLocale().then(this, [this] {
        try {
            if (m_window)
                m_window->setWindowTitle(m_l10n->appTitle());
            if (m_platform.tray)
                m_platform.tray->setToolTip(m_l10n->appTitle());
            buildMenu();
        } catch (const std::exception& error) {
            logFailure(trayDebugPrefix, error);
        }
    });
}

QFuture<void> DesktopIntegration::setLaunchAtStartup(bool enabled)
{
    try {
        if (!m_platform.launchAtStartup)
            throw std::runtime_error("start at login is not available");
        if (enabled)
            m_platform.launchAtStartup->enable();
        else
            m_platform.launchAtStartup->disable();
        // Read back instead of copied from the argument, so the check mark shows what the system
        // reports.
        m_startupEnabled = m_platform.launchAtStartup->isEnabled();
        buildMenu();
    } catch (const std::exception& error) {
        logFailure(startupDebugPrefix, error);
    }
    // The work above is synchronous and its failures are only logged, so a finished future does
    // not prove that the state changed; isLaunchAtStartup() tells.
    return done();
}

QFuture<bool> DesktopIntegration::isLaunchAtStartup()
{
    try {
        if (!m_platform.launchAtStartup)
            throw std::runtime_error("start at login is not available");
        // Asked anew, since the setting can also be changed outside the program. If that fails,
        // the last known state is returned, which is false at first.
        m_startupEnabled = m_platform.launchAtStartup->isEnabled();
    } catch (const std::exception& error) {
        logFailure(startupDebugPrefix, error);
    }
    return QtFuture::makeReadyFuture(m_startupEnabled);
}

bool DesktopIntegration::startFloatingBubble()
{
    return m_platform.startFloatingBubble && m_platform.startFloatingBubble();
}

QFuture<void> DesktopIntegration::openSticky(const QString& kind, const std::optional<QString>& id)
{
    // Without sticky windows this does nothing and counts as finished.
    return m_platform.stickies ? m_platform.stickies->openSticky(kind, id) : done();
}

QFuture<void> DesktopIntegration::restoreStickies()
{
    return m_platform.stickies ? m_platform.stickies->restoreStickies() : done();
}

void DesktopIntegration::quit()
{
    // Must be cleared before close() below, or eventFilter() would hide the window instead of
    // letting it close.
    m_preventClose = false;
    if (m_platform.tray) {
        m_platform.tray->setListener({});
        m_platform.tray->destroy();
    }
    if (m_window)
        m_window->close();
    // Needed besides close(), because init() turned off quitting with the last window.
    m_platform.quitApplication();
}

bool DesktopIntegration::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window)
        return false;
    if (event->type() == QEvent::Close && m_preventClose) {
        event->ignore();
        m_window->hide();
        // Returning true keeps the event from the window's own close handling.
        return true;
    }
    // Only listened to: the event still reaches the window through the false below.
    if (event->type() == QEvent::WindowActivate && m_options.onFocus)
        m_options.onFocus();
    return false;
}

} // namespace tavrik::windows
