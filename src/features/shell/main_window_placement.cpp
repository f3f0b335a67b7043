/*
 * Puts a window back at its stored place and writes that place again as the window changes. The
 * constructor fits the window to its screen and starts watching its events; showPlaced reads the
 * store, and place applies the result, shows the window and sets m_placed. Until then the event
 * filter ignores the window. Afterwards moves, resizes and state changes start a timer that leads
 * to save, and hiding writes a save that is still waiting.
 */
#include "features/shell/main_window_placement.h"

#include "data/db/app_database.h"
#include "platform/timers.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace tavrik::ui {

namespace {

// Moving or resizing sends a stream of events; the place is written once it has settled.
constexpr std::chrono::milliseconds saveDelay{500};

QList<QRect> availableScreens(const QWidget& window)
{
    QList<QRect> screens;
    // The window's own screen first: a placement that no screen shows lands there.
    if (QScreen* own = window.screen())
        screens << own->availableGeometry();
    // The own screen is skipped here because it already leads the list: with screens A and B and
    // the window on B, the result is B, A.
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen != window.screen())
            screens << screen->availableGeometry();
    }
    return screens;
}

} // namespace

MainWindowPlacement::MainWindowPlacement(QWidget& window, db::AppDatabase& store, TimerFactory& timers,
                                         QSize preferred)
    : QObject(&window)
    , m_window(&window)
    , m_store(store)
    , m_saveTimer(timers.create())
{
    if (QScreen* screen = window.screen())
        window.setGeometry(fittedGeometry(preferred, window.minimumSize(), screen->availableGeometry()));
    window.installEventFilter(this);
}

MainWindowPlacement::~MainWindowPlacement() = default;

QFuture<void> MainWindowPlacement::showPlaced()
{
    QPointer<MainWindowPlacement> self(this);
    return m_store.getValue(QString::fromLatin1(storeKey))
        .then(this,
              [self](const std::optional<QString>& stored) {
                  if (self)
                      self->place(stored ? decodePlacement(*stored) : std::nullopt);
              })
        .onFailed(this, [self] {
            // An unreadable place is no reason not to open.
            if (self)
                self->place(std::nullopt);
        });
}

void MainWindowPlacement::place(const std::optional<WindowPlacement>& remembered)
{
    if (!m_window)
        return;
    if (remembered)
        m_window->setGeometry(
            restoredGeometry(remembered->geometry, m_window->minimumSize(), availableScreens(*m_window)));
    m_placed = true;
    // The geometry is set before maximising, so that the window has the remembered place to return
    // to when the user restores it.
    if (remembered && remembered->maximised)
        m_window->showMaximized();
    else
        m_window->show();
}

WindowPlacement MainWindowPlacement::current() const
{
    if (!m_window)
        return {};
    // A maximised window's own geometry is the area it fills. The normal one is kept instead, so
    // leaving the maximised state after the next start gives the old size back.
    const bool maximised = m_window->isMaximized();
    return {maximised ? m_window->normalGeometry() : m_window->geometry(), maximised};
}

bool MainWindowPlacement::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && m_placed) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowStateChange:
            if (m_window->isVisible())
                m_saveTimer->start(saveDelay, [this] { save(); });
            break;
        case QEvent::Hide:
            // Closing hides the window; the place it had is what the next start wants.
            if (m_saveTimer->isActive())
                save();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void MainWindowPlacement::save()
{
    m_saveTimer->stop();
    const WindowPlacement placement = current();
    // A window already gone gives an invalid rectangle, and that check comes first so that a null
    // m_window is not followed. A minimised window leaves the last stored place as it is.
    if (placement.geometry.isValid() && !m_window->isMinimized())
        m_store.setValue(QString::fromLatin1(storeKey), encodePlacement(placement));
}

} // namespace tavrik::ui
