/*
 * Converts between std::string and the platform's SQL values for the handlers. The row versions
 * look a column up by its name, read as Latin-1, and pass the value on to the matching sql helper.
 */
#pragma once

#include "platform/sql/value.h"

#include <string>

namespace tavrik::testserver {

inline sql::Value textValue(const std::string& text)
{
    return QString::fromStdString(text);
}
inline std::string textOf(const sql::Value& value)
{
    return sql::textOf(value).toStdString();
}
inline std::string textOf(const sql::Row& row, const char* column)
{
    return textOf(row[QString::fromLatin1(column)]);
}
inline qint64 integerOf(const sql::Row& row, const char* column)
{
    return sql::integerOf(row[QString::fromLatin1(column)]);
}
inline bool isNullAt(const sql::Row& row, const char* column)
{
    return sql::isNull(row[QString::fromLatin1(column)]);
}

} // namespace tavrik::testserver
