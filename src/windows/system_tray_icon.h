/*
 * Holds the tray icon, its menu, its tooltip and the listener as separate pieces, so that menu,
 * tooltip and listener can be set before there is an icon.
 */
#pragma once

#include "windows/tray_icon.h"

#include <QObject>
#include <QSystemTrayIcon>

#include <memory>

class QMenu;

namespace tavrik::windows {

// The tray icon through QSystemTrayIcon (StatusNotifierItem or XEmbed, whichever the desktop offers).
class SystemTrayIcon final : public QObject, public TrayIcon {
    Q_OBJECT
public:
    explicit SystemTrayIcon(QObject* parent = nullptr);
    ~SystemTrayIcon() override;

    void setIcon(const QString& path) override;
    void setToolTip(const QString& text) override;
    void setContextMenu(const std::vector<TrayMenuItem>& items) override;
    void popUpContextMenu() override;
    void setListener(Listener listener) override;
    void destroy() override;

    QMenu* contextMenu() const { return m_menu.get(); }

private:
    void onActivated(QSystemTrayIcon::ActivationReason reason);

    // Null until setIcon first finds a tray and a readable image, and again after destroy().
    std::unique_ptr<QSystemTrayIcon> m_icon;
    std::unique_ptr<QMenu> m_menu;
    // Remembered for an icon made later.
    QString m_toolTip;
    Listener m_listener;
};

} // namespace tavrik::windows
