#pragma once

#include "platform/timers.h"
#include "windows/sticky_args.h"

#include <QFuture>
#include <QSizeGrip>
#include <QWidget>

#include <chrono>
#include <memory>

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {
class TodayCelebration;
}

namespace tavrik::windows {

class StickyBar;

// A sticky note: a frameless top-level window with a container of services of its own (its own store
// connection, server client and sync service), kept on top while pinned. It remembers its place and
// size, leaves "open_stickies" when the user closes it or the session is lost, and stays listed when the
// application quits.
class StickyWindow final : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize defaultSize{320, 420};
    static constexpr QSize smallestSize{240, 200};
    static constexpr std::chrono::milliseconds saveBoundsDelay{500};
    // Some window managers drop the stay-on-top hint of a window mapped moments ago.
    static constexpr std::chrono::milliseconds pinAgainDelay{2000};

    StickyWindow(StickyArgs args, std::unique_ptr<AppServices> appServices, QWidget* parent = nullptr);
    ~StickyWindow() override;

    // Loads the sign-in, the settings, the pin and the stored bounds, then shows the window; the
    // future ends once it is shown.
    QFuture<void> open();

    const StickyArgs& args() const { return m_args; }
    AppServices& appServices() { return *m_appServices; }
    StickyBar& bar() { return *m_bar; }
    // The note or list content below the bar.
    QWidget* content() const { return m_content; }
    // What wraps the content: confetti, without a message, when a list's day is done.
    ui::TodayCelebration* celebration() const { return m_celebration; }
    // The grip in the bottom corner at the end of the text, for those who do not aim at an edge.
    QSizeGrip* sizeGrip() const { return m_grip; }
    bool pinned() const { return m_pinned; }
    bool isOpened() const { return m_opened; }
    void togglePin();
    // Closes the window for good: it leaves "open_stickies" and is not reopened at the next start.
    void dismiss();

    static QString boundsKey(const StickyArgs& args);

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void onWindowMessage(const QString& message);
    void applyPin();
    void place(const QRectF& bounds);
    void scheduleSaveBounds();
    void saveBounds();
    void retitle();
    // The page takes the palette's surface colour, again after every change of palette.
    void restyle();
    void placeGrip();

    // Declared first: the content and the timers go before the services they use.
    std::unique_ptr<AppServices> m_appServices;
    StickyArgs m_args;
    // Made before the content: making the content may change the application's direction, which
    // places the grip again.
    QSizeGrip* m_grip;
    StickyBar* m_bar;
    QWidget* m_content;
    ui::TodayCelebration* m_celebration;
    std::unique_ptr<Timer> m_saveTimer;
    std::unique_ptr<Timer> m_pinAgain;
    bool m_pinned = true;
    bool m_opened = false;
    bool m_dismissed = false;
    QColor m_surface;
};

} // namespace tavrik::windows
