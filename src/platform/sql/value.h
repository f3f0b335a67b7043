#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>
#include <variant>
#include <vector>

namespace tavrik::sql {

// One SQLite value: NULL, integer, real or text.
using Value = std::variant<std::monostate, qint64, double, QString>;

class Error : public std::runtime_error {
public:
    explicit Error(const QString& message, int code = 0)
        : std::runtime_error(message.toStdString())
        , m_code(code)
    {
    }
    int code() const { return m_code; }

private:
    int m_code;
};

inline bool isNull(const Value& v)
{
    return std::holds_alternative<std::monostate>(v);
}

// One result row; column names are shared by every row of a result.
class Row {
public:
    using Names = std::shared_ptr<const QHash<QString, int>>;

    Row(Names names, std::vector<Value> values)
        : m_names(std::move(names))
        , m_values(std::move(values))
    {
    }

    const Value& at(int index) const { return m_values.at(index); }
    int size() const { return int(m_values.size()); }
    // Both fail for a column the row does not have, which is a programming error in the query.
    const Value& operator[](const QString& column) const { return m_values.at(indexOf(column)); }
    int indexOf(const QString& column) const;

private:
    Names m_names;
    std::vector<Value> m_values;
};

// Conversions between record field types and stored values, as the store encodes them.
Value toValue(const QString& v);
Value toValue(qint64 v);
inline Value toValue(int v)
{
    return toValue(qint64(v));
}
Value toValue(bool v);
// Whole seconds since the epoch, the remainder dropped; NULL for an invalid date-time.
Value toValue(const QDateTime& v);
template <class T>
Value toValue(const std::optional<T>& v)
{
    return v ? toValue(*v) : Value{};
}

QString textOf(const Value& v);
qint64 integerOf(const Value& v);
bool booleanOf(const Value& v);
// Read back as local time, whatever zone it was written in.
QDateTime dateTimeOf(const Value& v);

} // namespace tavrik::sql
