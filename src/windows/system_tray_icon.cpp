#include "windows/system_tray_icon.h"

#include <QIcon>
#include <QMenu>

#include <stdexcept>

namespace tavrik::windows {

SystemTrayIcon::SystemTrayIcon(QObject* parent)
    : QObject(parent)
{
}

SystemTrayIcon::~SystemTrayIcon() = default;

void SystemTrayIcon::setIcon(const QString& path)
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        throw std::runtime_error("no system tray available");
    const QIcon icon(path);
    if (icon.isNull())
        throw std::runtime_error(("cannot read the tray icon " + path).toStdString());
    if (!m_icon) {
        m_icon = std::make_unique<QSystemTrayIcon>();
        connect(m_icon.get(), &QSystemTrayIcon::activated, this, &SystemTrayIcon::onActivated);
        m_icon->setToolTip(m_toolTip);
        if (m_menu)
            m_icon->setContextMenu(m_menu.get());
    }
    m_icon->setIcon(icon);
    m_icon->show();
}

void SystemTrayIcon::setToolTip(const QString& text)
{
    m_toolTip = text;
    if (m_icon)
        m_icon->setToolTip(text);
}

void SystemTrayIcon::setContextMenu(const std::vector<TrayMenuItem>& items)
{
    auto menu = std::make_unique<QMenu>();
    for (const TrayMenuItem& item : items) {
        if (item.kind == TrayMenuItem::Kind::separator) {
            menu->addSeparator()->setEnabled(false);
            continue;
        }
        QAction* action = menu->addAction(item.label);
        action->setEnabled(item.enabled);
        if (item.kind == TrayMenuItem::Kind::checkBox) {
            action->setCheckable(true);
            action->setChecked(item.checked);
        }
        connect(action, &QAction::triggered, this, [this, action, key = item.key, checked = item.checked] {
            // The menu toggles a check box by itself; the tick shows only what the handler makes true,
            // by building the menu again, so a change that failed leaves it as it was.
            if (action->isCheckable())
                action->setChecked(checked);
            // A copy: the handler may replace the listener ("quit" does).
            if (const auto handler = m_listener.onItemClicked)
                handler(key);
        });
    }
    if (m_icon)
        m_icon->setContextMenu(menu.get());
    // The old menu may be the one whose item is being handled; it goes once that is over.
    if (m_menu)
        m_menu.release()->deleteLater();
    m_menu = std::move(menu);
}

void SystemTrayIcon::popUpContextMenu()
{
    // The installed context menu is shown by the tray itself on the same press; popping it up here too
    // would show it twice.
}

void SystemTrayIcon::setListener(Listener listener)
{
    m_listener = std::move(listener);
}

void SystemTrayIcon::destroy()
{
    m_listener = {};
    if (m_icon)
        m_icon->hide();
    m_icon.reset();
}

void SystemTrayIcon::onActivated(QSystemTrayIcon::ActivationReason reason)
{
    const Listener listener = m_listener;
    if (reason == QSystemTrayIcon::Trigger && listener.onLeftPress)
        listener.onLeftPress();
    else if (reason == QSystemTrayIcon::Context && listener.onRightPress)
        listener.onRightPress();
}

} // namespace tavrik::windows
