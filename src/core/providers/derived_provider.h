#pragma once

#include "core/providers/provider.h"

#include <functional>

namespace tavrik::ui {

// A value computed from another provider: worked out at the first read, again after every change of
// the source, and announced only when it differs.
template <class T>
class DerivedProvider final : public ProviderNotifier {
public:
    using Compute = std::function<T()>;

    DerivedProvider(ProviderNotifier& source, Compute compute)
        : m_source(source)
        , m_compute(std::move(compute))
    {
    }

    const T& value()
    {
        if (!m_started) {
            m_started = true;
            QObject::connect(&m_source, &ProviderNotifier::changed, this, [this] {
                T next = m_compute();
                if (next == m_value)
                    return;
                m_value = std::move(next);
                emit changed();
            });
            m_value = m_compute();
        }
        return m_value;
    }

private:
    ProviderNotifier& m_source;
    Compute m_compute;
    T m_value{};
    bool m_started = false;
};

} // namespace tavrik::ui
