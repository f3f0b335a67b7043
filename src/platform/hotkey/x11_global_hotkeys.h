#pragma once

#include "platform/hotkey/global_hotkeys.h"

#include <QObject>

#include <cstdint>
#include <memory>
#include <vector>

struct xcb_connection_t;
class QSocketNotifier;

namespace tavrik::hotkey {

// Key grabs on the X11 root window over a connection of our own, so the grab works whatever Qt's
// platform plugin is. Not available on Wayland, where no client may grab keys for the whole desktop.
class X11GlobalHotkeys final : public QObject, public GlobalHotkeys {
    Q_OBJECT
public:
    explicit X11GlobalHotkeys(QObject* parent = nullptr);
    ~X11GlobalHotkeys() override;

    void unregisterAll() override;
    void registerHotkey(const QString& identifier, const Hotkey& hotkey, Callback onKeyDown) override;

private:
    struct Grab {
        QString identifier;
        std::uint8_t keycode;
        std::uint16_t modifiers;
        Callback onKeyDown;
    };

    void connectToDisplay();
    std::uint8_t keycodeOf(std::uint32_t keysym) const;
    std::uint16_t modifierMaskOf(std::uint32_t keysym) const;
    std::vector<std::uint16_t> lockVariants(std::uint16_t modifiers) const;
    void readEvents();

    xcb_connection_t* m_connection = nullptr;
    std::uint32_t m_root = 0;
    std::uint16_t m_numLockMask = 0;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::vector<Grab> m_grabs;
};

} // namespace tavrik::hotkey
