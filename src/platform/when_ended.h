#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>

#include <utility>

namespace tavrik {

// Calls done with the ended future on the context's thread once it has ended, also when it was cancelled,
// which a continuation of QFuture::then skips without a word. Nothing runs once the context is gone.
template <class T, class Done>
void whenEnded(QObject* context, QFuture<T> future, Done done)
{
    auto* watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context,
                     [watcher, done = std::move(done)]() mutable {
                         watcher->deleteLater();
                         done(watcher->future());
                     });
    watcher->setFuture(std::move(future));
}

} // namespace tavrik
