/*
 * Stands in for the desktop services that the integration code talks to: tray, global hotkeys,
 * launch at startup and sticky windows. Each fake stores what it was given in public fields, so a
 * test can read it back, and some can be told to throw as a real platform might. A test can also
 * play the user by clicking a menu item or pressing the hotkey, which calls straight into the
 * stored callbacks.
 */
#pragma once

#include "platform/autostart/launch_at_startup.h"
#include "platform/hotkey/global_hotkeys.h"
#include "windows/sticky_windows.h"
#include "windows/tray_icon.h"

#include <QStringList>

#include <stdexcept>

namespace tavrik::test {

class FakeTray final : public windows::TrayIcon {
public:
    void setIcon(const QString& path) override
    {
        // Throws before storing, so a failed set-up leaves the icon empty.
        if (!available)
            throw std::runtime_error("no system tray available");
        icon = path;
    }
    void setToolTip(const QString& text) override { toolTip = text; }
    void setContextMenu(const std::vector<windows::TrayMenuItem>& items) override { menu = items; }
    void popUpContextMenu() override { ++popUps; }
    void setListener(Listener value) override { listener = std::move(value); }
    // Leaves menu and listener alone, so a listener found empty afterwards was cleared by the code
    // under test.
    void destroy() override
    {
        destroyed = true;
        icon.clear();
    }

    // Separators are included, with whatever key they carry, so positions here match those in
    // menu.
    QStringList keys() const
    {
        QStringList found;
        for (const auto& item : menu)
            found << item.key;
        return found;
    }
    // Separators are left out, so positions can differ from those in keys.
    QStringList labels() const
    {
        QStringList found;
        for (const auto& item : menu) {
            if (item.kind != windows::TrayMenuItem::Kind::separator)
                found << item.label;
        }
        return found;
    }
    // A missing item throws instead of returning false, so it cannot pass for an unticked one.
    bool startupTicked() const
    {
        for (const auto& item : menu) {
            if (item.key == u"startup")
                return item.checked;
        }
        throw std::logic_error("no startup item");
    }
    // Calls the listener without looking the key up in menu.
    void click(const QString& key) const { listener.onItemClicked(key); }

    bool available = true;
    QString icon;
    QString toolTip;
    std::vector<windows::TrayMenuItem> menu;
    Listener listener;
    int popUps = 0;
    bool destroyed = false;
};

class FakeHotkeys final : public hotkey::GlobalHotkeys {
public:
    void unregisterAll() override
    {
        // Fails before recording, so calls stays empty when hotkeys are unavailable.
        if (failure)
            throw std::runtime_error(failure);
        calls << QStringLiteral("unregisterAll");
        onKeyDown = {};
    }
    void registerHotkey(const QString& identifier, const hotkey::Hotkey& value, Callback callback) override
    {
        calls << QStringLiteral("register");
        id = identifier;
        hotkey = value;
        onKeyDown = std::move(callback);
    }
    void press() const { onKeyDown(); }

    // Null means that calls succeed; otherwise this is the text thrown. The pointer is not copied,
    // so it must outlive the fake's use, as a literal does.
    const char* failure = nullptr;
    QStringList calls;
    QString id;
    hotkey::Hotkey hotkey;
    Callback onKeyDown;
};

class FakeLaunchAtStartup final : public autostart::LaunchAtStartup {
public:
    void setup(const QString& name, const QString& executable, const QStringList& args) override
    {
        if (failSetup)
            throw std::runtime_error("registry unavailable");
        appName = name;
        executablePath = executable;
        arguments = args;
    }
    void enable() override
    {
        // Throws before the change, so enabled keeps its old value, as a refused change would
        // leave it.
        if (failChanges)
            throw std::runtime_error("access denied");
        enabled = true;
    }
    void disable() override
    {
        if (failChanges)
            throw std::runtime_error("access denied");
        enabled = false;
    }
    bool isEnabled() override { return enabled; }

    // Set-up and later changes fail separately, so a test can start normally and have just the
    // toggle refused.
    bool failSetup = false;
    bool failChanges = false;
    bool enabled = false;
    QString appName;
    QString executablePath;
    QStringList arguments;
};

class FakeStickies final : public windows::StickyWindows {
public:
    QFuture<void> openSticky(const QString& kind, const std::optional<QString>& id) override
    {
        // Recorded as "open main" without an id, or with the id after another space. The future
        // returned is already finished, so nothing waits on a real window.
        calls << QStringLiteral("open ") + kind + (id ? u' ' + *id : QString());
        return QtFuture::makeReadyFuture();
    }
    QFuture<void> restoreStickies() override
    {
        calls << QStringLiteral("restore");
        return QtFuture::makeReadyFuture();
    }

    QStringList calls;
};

} // namespace tavrik::test
