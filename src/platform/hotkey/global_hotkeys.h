#pragma once

#include <QString>

#include <functional>

namespace tavrik::hotkey {

// A key with modifiers, pressed anywhere on the desktop.
struct Hotkey {
    // A Latin letter, in either case.
    QChar key;
    bool control = false;
    bool alt = false;
};

// System-wide hotkeys of this process. Both operations throw when the desktop offers none.
class GlobalHotkeys {
public:
    using Callback = std::function<void()>;

    virtual ~GlobalHotkeys() = default;

    virtual void unregisterAll() = 0;
    virtual void registerHotkey(const QString& identifier, const Hotkey& hotkey, Callback onKeyDown) = 0;
};

} // namespace tavrik::hotkey
