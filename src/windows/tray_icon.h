#pragma once

#include <QString>

#include <functional>
#include <vector>

namespace tavrik::windows {

struct TrayMenuItem {
    enum class Kind { normal, separator, checkBox };

    Kind kind = Kind::normal;
    QString key;
    QString label;
    bool checked = false;
    bool enabled = true;
};

// The application's icon in the system tray with its context menu.
class TrayIcon {
public:
    struct Listener {
        std::function<void()> onLeftPress;
        std::function<void()> onRightPress;
        std::function<void(const QString& key)> onItemClicked;
    };

    virtual ~TrayIcon() = default;

    // Shows the icon; throws when the desktop has no tray or the image cannot be read.
    virtual void setIcon(const QString& path) = 0;
    virtual void setToolTip(const QString& text) = 0;
    // Replaces the whole menu.
    virtual void setContextMenu(const std::vector<TrayMenuItem>& items) = 0;
    virtual void popUpContextMenu() = 0;
    // An empty listener stops listening.
    virtual void setListener(Listener listener) = 0;
    virtual void destroy() = 0;
};

} // namespace tavrik::windows
