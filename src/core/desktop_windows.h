#pragma once

#include <QFuture>
#include <QObject>
#include <QString>

#include <optional>

namespace tavrik::ui {

// What the screens ask of the main window's place on the desktop; the desktop integration answers, and
// only the main window has one.
class DesktopWindows : public QObject {
public:
    using QObject::QObject;

    virtual QFuture<void> openSticky(const QString& kind, const std::optional<QString>& id = {}) = 0;
    // Takes the stored language again for the window title and the tray.
    virtual QFuture<void> refreshTray() = 0;
    virtual QFuture<void> setLaunchAtStartup(bool enabled) = 0;
    virtual QFuture<bool> isLaunchAtStartup() = 0;
    // Starts the floating bubble, which runs apart from the main window, one per profile; false when it
    // cannot be started.
    virtual bool startFloatingBubble() = 0;
};

} // namespace tavrik::ui
