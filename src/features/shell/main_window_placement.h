#pragma once

#include "features/shell/window_placement.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QSize>

#include <memory>

class QWidget;

namespace tavrik {
class Timer;
class TimerFactory;
} // namespace tavrik

namespace tavrik::db {
class AppDatabase;
}

namespace tavrik::ui {

// Keeps the main window's size, place and maximised state in the store, so the next start opens it
// where the user left it, on a screen that is still there. Until then it opens fitted to its screen.
class MainWindowPlacement final : public QObject {
    Q_OBJECT
public:
    static constexpr auto storeKey = "window_placement";

    MainWindowPlacement(QWidget& window, db::AppDatabase& store, TimerFactory& timers, QSize preferred);
    ~MainWindowPlacement() override;

    // Reads the remembered placement, puts the window there (or fits it to its screen) and shows it.
    QFuture<void> showPlaced();
    // What would be remembered now.
    WindowPlacement current() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place(const std::optional<WindowPlacement>& remembered);
    void save();

    QPointer<QWidget> m_window;
    db::AppDatabase& m_store;
    std::unique_ptr<Timer> m_saveTimer;
    bool m_placed = false;
};

} // namespace tavrik::ui
