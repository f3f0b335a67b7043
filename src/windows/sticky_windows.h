#pragma once

#include <QFuture>
#include <QString>

#include <optional>

namespace tavrik::windows {

// The sticky-note windows as the main window's desktop integration opens them.
class StickyWindows {
public:
    virtual ~StickyWindows() = default;

    // Shows the sticky note of that kind ("main" is today's main list), reusing an open one.
    virtual QFuture<void> openSticky(const QString& kind, const std::optional<QString>& id = {}) = 0;
    // Reopens the sticky notes listed in "open_stickies".
    virtual QFuture<void> restoreStickies() = 0;
};

} // namespace tavrik::windows
