#pragma once

#include "windows/sticky_args.h"
#include "windows/sticky_windows.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

namespace tavrik {
class AppServices;
}

namespace tavrik::db {
class AppDatabase;
}

namespace tavrik::windows {

class StickyWindow;

// Opens the sticky-note windows of the process, each over a container of its own, and keeps
// "open_stickies" in the main window's store. Windows still open when the process ends stay listed
// there, so the next start reopens them.
class StickyWindowManager final : public QObject, public StickyWindows {
    Q_OBJECT
public:
    using MakeContainer = std::function<std::unique_ptr<AppServices>()>;

    StickyWindowManager(std::function<db::AppDatabase&()> mainDatabase, MakeContainer makeContainer,
                        QObject* parent = nullptr);
    // Ends the windows still open without closing them: their keys stay in "open_stickies".
    ~StickyWindowManager() override;

    QFuture<void> openSticky(const QString& kind, const std::optional<QString>& id = {}) override;
    QFuture<void> restoreStickies() override;

    // The open windows, in the order they were opened.
    std::vector<StickyWindow*> windows() const;
    StickyWindow* find(const QString& key) const;

signals:
    // A new window has been made; it shows itself once set up.
    void windowOpened(StickyWindow* window);

private:
    QFuture<void> openEach(QStringList keys);

    std::function<db::AppDatabase&()> m_mainDatabase;
    MakeContainer m_makeContainer;
    std::vector<QPointer<StickyWindow>> m_windows;
};

} // namespace tavrik::windows
