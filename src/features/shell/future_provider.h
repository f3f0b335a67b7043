#pragma once

#include "core/providers/provider.h"
#include "platform/continue_on.h"

#include <QFuture>

#include <exception>
#include <functional>

namespace tavrik::ui {

// A value fetched once on first use and kept; invalidating it fetches it again at once when it has been
// asked for. Watchers follow changed(); a fetch overtaken by a newer one is ignored.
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

private:
    void start()
    {
        m_started = true;
        const int generation = ++m_generation;
        m_value.loading = true;
        m_future = m_maker();
        continueOn(
            this, m_future,
            [this, generation](const T& value) {
                if (generation != m_generation)
                    return;
                m_value.data = value;
                m_value.error.reset();
                m_value.loading = false;
                emit changed();
            },
            [this, generation](const std::exception_ptr& error) {
                if (generation != m_generation)
                    return;
                try {
                    std::rethrow_exception(error);
                } catch (const std::exception& e) {
                    m_value.error = QString::fromUtf8(e.what());
                } catch (...) {
                    m_value.error = QStringLiteral("unknown");
                }
                m_value.loading = false;
                emit changed();
            });
    }

    Maker m_maker;
    QFuture<T> m_future;
    AsyncValue<T> m_value;
    bool m_started = false;
    int m_generation = 0;
};

} // namespace tavrik::ui
