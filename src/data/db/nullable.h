#pragma once

#include <QDateTime>
#include <QString>

#include <optional>
#include <type_traits>
#include <utility>

namespace tavrik::db {

// A nullable column whose type has a null state of its own keeps absence in the value: a record of many
// such columns is a third smaller than with std::optional, and a long list holds hundreds of thousands.
// A null text or time is absent; any other value, an empty text too, is present.
template <class T>
class Nullable {
public:
    using value_type = T;

    Nullable() = default;
    Nullable(std::nullopt_t) {}
    Nullable(const T& value)
        : m_value(present(value))
    {
    }
    Nullable(T&& value)
        : m_value(present(std::move(value)))
    {
    }
    Nullable(const std::optional<T>& value)
        : m_value(value ? present(*value) : T{})
    {
    }
    Nullable(std::optional<T>&& value)
        : m_value(value ? present(std::move(*value)) : T{})
    {
    }
    // A text literal or anything else a T is made from.
    template <class U>
    requires(std::is_constructible_v<T, U&&> && !std::is_same_v<std::remove_cvref_t<U>, T> &&
             !std::is_same_v<std::remove_cvref_t<U>, Nullable> &&
             !std::is_same_v<std::remove_cvref_t<U>, std::optional<T>> &&
             !std::is_same_v<std::remove_cvref_t<U>, std::nullopt_t>) Nullable(U&& value)
        : m_value(present(T(std::forward<U>(value))))
    {
    }

    Nullable& operator=(std::nullopt_t)
    {
        m_value = T{};
        return *this;
    }

    bool has_value() const { return !isNull(m_value); }
    explicit operator bool() const { return has_value(); }

    const T& operator*() const { return m_value; }
    T& operator*() { return m_value; }
    const T* operator->() const { return &m_value; }
    T* operator->() { return &m_value; }
    const T& value() const
    {
        if (!has_value())
            throw std::bad_optional_access();
        return m_value;
    }
    template <class U>
    T value_or(U&& fallback) const
    {
        return has_value() ? m_value : T(std::forward<U>(fallback));
    }
    void reset() { m_value = T{}; }
    template <class... Args>
    T& emplace(Args&&... args)
    {
        m_value = present(T(std::forward<Args>(args)...));
        return m_value;
    }

    operator std::optional<T>() const { return has_value() ? std::optional<T>(m_value) : std::nullopt; }

    // Qt takes a null text for equal to an empty one; here they differ, as NULL and '' do.
    friend bool operator==(const Nullable& a, const Nullable& b)
    {
        return a.has_value() == b.has_value() && a.m_value == b.m_value;
    }
    friend bool operator==(const Nullable& a, std::nullopt_t) { return !a.has_value(); }
    friend bool operator==(const Nullable& a, const T& b) { return a.has_value() && a.m_value == b; }
    // A text view or literal, as a present text compares.
    template <class U>
    requires(!std::is_same_v<U, T> && !std::is_same_v<U, Nullable> && !std::is_same_v<U, std::optional<T>> &&
             !std::is_same_v<U, std::nullopt_t> &&
             (std::is_convertible_v<const U&, T> || std::is_convertible_v<const U&, QStringView>)) friend bool
    operator==(const Nullable& a, const U& b)
    {
        return a.has_value() && a.m_value == b;
    }
    friend bool operator==(const Nullable& a, const std::optional<T>& b)
    {
        return b ? a == *b : !a.has_value();
    }

private:
    static bool isNull(const QString& value) { return value.isNull(); }
    static bool isNull(const QDateTime& value) { return !value.isValid(); }
    static QString present(QString value) { return value.isNull() ? QStringLiteral("") : std::move(value); }
    static QDateTime present(QDateTime value) { return value; }

    T m_value{};
};

} // namespace tavrik::db
