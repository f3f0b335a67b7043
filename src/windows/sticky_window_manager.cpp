/*
 * Opens one sticky window at a time for a key and records it in the main store's list only after
 * it has been shown. Both ways in meet in openSticky: a direct request calls it, and
 * restoreStickies reads the listed keys, which openEach hands to it one by one. The windows delete
 * themselves when closed, so they are held through QPointer and an entry of m_windows may turn
 * null between two calls.
 */
#include "windows/sticky_window_manager.h"

#include "core/app_services.h"
#include "data/db/app_database.h"
#include "windows/bring_to_front.h"
#include "windows/sticky_window.h"

#include <QDebug>

namespace tavrik::windows {

StickyWindowManager::StickyWindowManager(std::function<db::AppDatabase&()> mainDatabase,
                                         MakeContainer makeContainer, QObject* parent)
    : QObject(parent)
    , m_mainDatabase(std::move(mainDatabase))
    , m_makeContainer(std::move(makeContainer))
{
}

StickyWindowManager::~StickyWindowManager()
{
    // Deleting a null pointer does nothing, so entries of windows already closed need no check.
    for (const QPointer<StickyWindow>& window : m_windows)
        delete window.data();
}

std::vector<StickyWindow*> StickyWindowManager::windows() const
{
    std::vector<StickyWindow*> open;
    for (const QPointer<StickyWindow>& window : m_windows) {
        if (window)
            open.push_back(window.data());
    }
    return open;
}

StickyWindow* StickyWindowManager::find(const QString& key) const
{
    for (StickyWindow* window : windows()) {
        if (window->args().key() == key)
            return window;
    }
    return nullptr;
}

QFuture<void> StickyWindowManager::openSticky(const QString& kind, const std::optional<QString>& id)
{
    const StickyArgs args{.kind = kind, .id = id};
    if (StickyWindow* open = find(args.key())) {
        bringToFront(*open);
        return QtFuture::makeReadyFuture();
    }
    // Closed windows leave null entries behind. windows() merely skips them; here they are swept
    // out before the vector grows.
    std::erase_if(m_windows, [](const QPointer<StickyWindow>& window) { return window.isNull(); });
    StickyWindow* window = nullptr;
    try {
        window = new StickyWindow(args, m_makeContainer());
    } catch (...) {
        // Nothing is recorded for a window that could not be made.
        return QtFuture::makeExceptionalFuture(std::current_exception());
    }
    // Kept before open() has finished: a second request for the same key during the set-up finds
    // this window and makes no other.
    m_windows.emplace_back(window);
    emit windowOpened(window);
    // Listed only once it is set up and shown: one that fails is neither kept nor reopened at the next
    // start.
    return window->open()
        .then(this, [this, key = args.key()] { return m_mainDatabase().addOpenSticky(key); })
        .unwrap()
        .onFailed(this, [window = QPointer<StickyWindow>(window)](const std::exception& error) {
            qDebug().noquote() << "sticky note not opened:" << error.what();
            if (window && !window->isOpened())
                window->deleteLater();
            // Thrown on so that the returned future fails for the caller as well; openEach is the
            // one that swallows it.
            throw;
        });
}

QFuture<void> StickyWindowManager::restoreStickies()
{
    return m_mainDatabase()
        .openStickies()
        .then(this, [this](const QStringList& keys) { return openEach(keys); })
        .unwrap();
}

QFuture<void> StickyWindowManager::openEach(QStringList keys)
{
    // The recursion ends here. Each round takes the first key off, so with "a" and "b" the second
    // opens only after the first has finished or failed.
    if (keys.isEmpty())
        return QtFuture::makeReadyFuture();
    const StickyArgs args = StickyArgs::fromKey(keys.takeFirst());
    // One sticky that cannot be set up keeps none of the others from reopening.
    return openSticky(args.kind, args.id)
        .onFailed(this, [](const std::exception&) {})
        .then(this, [this, keys = std::move(keys)] { return openEach(keys); })
        .unwrap();
}

} // namespace tavrik::windows
