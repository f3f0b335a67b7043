#pragma once

#include "core/desktop_windows.h"
#include "data/db/app_database.h"
#include "l10n/gen/app_localizations.h"
#include "platform/autostart/launch_at_startup.h"
#include "platform/hotkey/global_hotkeys.h"
#include "windows/sticky_windows.h"
#include "windows/tray_icon.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>

namespace tavrik::windows {

// The desktop facilities the integration runs on. stickies may be null: no sticky windows yet.
struct DesktopPlatform {
    TrayIcon* tray = nullptr;
    hotkey::GlobalHotkeys* hotkeys = nullptr;
    autostart::LaunchAtStartup* launchAtStartup = nullptr;
    StickyWindows* stickies = nullptr;
    // Installs the handler of the messages the other windows send; returns this window's id.
    std::function<int(std::function<void(const QString& message, const QVariant& argument)>)>
        installMessageHandler;
    QString trayIconPath = QStringLiteral(":/assets/tray.svg");
    QString appName;
    QString executablePath;
    // The system's languages, most preferred first.
    std::function<QStringList()> systemLanguages;
    std::function<void()> quitApplication;
    // Starts the floating bubble's program; none where there is no bubble to start.
    std::function<bool()> startFloatingBubble;
};

// The main window's place on the desktop: tray icon and menu, hiding instead of closing, the
// quick-capture hotkey, start at login, and what the other windows ask of the main window.
class DesktopIntegration final : public ui::DesktopWindows {
    Q_OBJECT
public:
    struct Options {
        std::function<void()> onFocus;
        bool autostart = false;
        std::function<bool()> isLoggedIn;
        db::AppDatabase* database = nullptr;
        std::function<QFuture<void>()> quickAdd;
        std::function<void()> onShow;
        std::function<void(const QString& route)> navigate;
        std::function<void()> syncNow;
    };

    static constexpr const char* hotkeyDebugPrefix = "global hotkey: ";
    static constexpr const char* messagesDebugPrefix = "multi-window handler: ";
    static constexpr const char* startupDebugPrefix = "launch_at_startup: ";
    static constexpr const char* trayDebugPrefix = "tray: ";
    static constexpr const char* localeDebugPrefix = "tray locale: ";

    DesktopIntegration(QWidget& window, Options options, DesktopPlatform platform, QObject* parent = nullptr);
    ~DesktopIntegration() override;

    // Runs once, after the window's first frame.
    QFuture<void> init();
    QFuture<void> refreshTray() override;
    QFuture<void> setLaunchAtStartup(bool enabled) override;
    QFuture<bool> isLaunchAtStartup() override;
    bool startFloatingBubble() override;
    QFuture<void> openSticky(const QString& kind, const std::optional<QString>& id = {}) override;
    QFuture<void> restoreStickies();

    int ownWindowId() const { return m_ownWindowId; }
    bool startupEnabled() const { return m_startupEnabled; }
    bool closePrevented() const { return m_preventClose; }
    const AppLocalizations& l10n() const { return *m_l10n; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show();
    void buildMenu();
    QFuture<void> loadLocale();
    void quit();
    void setUpHotkey();
    void setUpWindowMessages();
    void setUpLaunchAtStartup();
    void setUpTray();
    void onWindowMessage(const QString& message, const QVariant& argument);
    void onTrayItem(const QString& key);
    void runQuickAdd();
    QFuture<void> finishStart();

    QPointer<QWidget> m_window;
    Options m_options;
    DesktopPlatform m_platform;
    bool m_startupEnabled = false;
    bool m_preventClose = false;
    int m_ownWindowId = 0;
    std::unique_ptr<AppLocalizations> m_l10n;
};

} // namespace tavrik::windows
