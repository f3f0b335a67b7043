#pragma once

#include "core/providers/provider.h"

#include <QFuture>
#include <QFutureWatcher>

#include <exception>
#include <memory>
#include <functional>
#include <stdexcept>

namespace tavrik::ui {

// A value fetched once on first use and kept; invalidating it fetches it again at once when it has been
// asked for. Watchers follow changed(); a fetch overtaken by a newer one is dropped with its watcher.
template <class T>
class FutureProvider final : public ProviderNotifier {
public:
    using Maker = std::function<QFuture<T>()>;

    explicit FutureProvider(Maker maker)
        : m_maker(std::move(maker))
    {
    }

    const AsyncValue<T>& value()
    {
        if (!m_started)
            start();
        return m_value;
    }
    template <class Done>
    void whenReady(QObject* context, Done done)
    {
        ui::whenReady(*this, context, std::move(done));
    }
    // The running fetch, or the finished one.
    QFuture<T> future()
    {
        if (!m_started)
            start();
        return m_future;
    }
    void invalidate()
    {
        if (m_started)
            start();
    }
    // Forgets the value and drops a running fetch; the next use fetches afresh. Watchers are told.
    void reset()
    {
        m_watcher.reset();
        m_future = {};
        m_value = {};
        m_started = false;
        emit changed();
    }

private:
    void start()
    {
        m_started = true;
        m_value.loading = true;
        m_future = m_maker();
        // A watcher of our own: a fetch still running when the provider ends reports to no one.
        m_watcher = std::make_unique<QFutureWatcher<T>>();
        QObject::connect(m_watcher.get(), &QFutureWatcherBase::finished, this, [this] { finished(); });
        m_watcher->setFuture(m_future);
    }

    void finished()
    {
        try {
            m_future.waitForFinished();
            if (m_future.isCanceled())
                throw std::runtime_error("the operation was interrupted");
            m_value.data = m_future.result();
            m_value.error.reset();
        } catch (const std::exception& e) {
            m_value.error = QString::fromUtf8(e.what());
        } catch (...) {
            m_value.error = QStringLiteral("unknown");
        }
        m_value.loading = false;
        emit changed();
    }

    Maker m_maker;
    QFuture<T> m_future;
    AsyncValue<T> m_value;
    std::unique_ptr<QFutureWatcher<T>> m_watcher;
    bool m_started = false;
};

} // namespace tavrik::ui
