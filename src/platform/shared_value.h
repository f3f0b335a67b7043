#pragma once

#include <memory>
#include <optional>

namespace tavrik {

// A read-only value that copies share: a large query result handed to every watcher is never copied.
// Reads like std::optional.
template <class T>
class SharedValue {
public:
    SharedValue() = default;
    SharedValue(T value)
        : m_value(std::make_shared<const T>(std::move(value)))
    {
    }
    SharedValue(std::shared_ptr<const T> value)
        : m_value(std::move(value))
    {
    }

    bool has_value() const { return m_value != nullptr; }
    explicit operator bool() const { return has_value(); }
    const T& operator*() const { return *m_value; }
    const T* operator->() const { return m_value.get(); }
    const T& value() const
    {
        if (!m_value)
            throw std::bad_optional_access();
        return *m_value;
    }
    template <class U>
    T value_or(U&& fallback) const
    {
        return m_value ? *m_value : T(std::forward<U>(fallback));
    }
    void reset() { m_value.reset(); }
    template <class U>
    bool operator==(const U& other) const
    {
        return m_value && *m_value == other;
    }
    // The shared value itself, for holders that keep it past the next change.
    const std::shared_ptr<const T>& shared() const { return m_value; }

private:
    std::shared_ptr<const T> m_value;
};

} // namespace tavrik
