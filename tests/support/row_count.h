/*
 * Counts a table's rows with one query, putting the name in as a quoted identifier.
 */
#pragma once

#include "platform/sql/connection.h"

namespace tavrik::test {

inline qint64 rowCount(sql::Connection& db, const QString& table)
{
    return sql::integerOf(db.selectOne(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table))->at(0));
}

} // namespace tavrik::test
