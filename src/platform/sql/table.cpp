#include "platform/sql/table.h"

namespace tavrik::sql {

QString TableInfo::createStatement() const
{
    QStringList definitions;
    for (const ColumnSpec& column : columns)
        definitions << column.definition;
    QString sql = QStringLiteral("CREATE TABLE IF NOT EXISTS \"%1\" (%2").arg(name, definitions.join(", "));
    if (!column(primaryKey)->definition.contains(QLatin1String("PRIMARY KEY")))
        sql += QStringLiteral(", PRIMARY KEY (\"%1\")").arg(primaryKey);
    return sql + ");";
}

const ColumnSpec* TableInfo::column(const QString& columnName) const
{
    for (const ColumnSpec& c : columns) {
        if (c.name == columnName)
            return &c;
    }
    return nullptr;
}

void validateIntegrity(const TableInfo& table, const ColumnMap& columns, bool isInserting,
                       const QString& recordText)
{
    QString failures;
    for (const ColumnSpec& column : table.columns) {
        const auto it = std::find_if(columns.begin(), columns.end(),
                                     [&](const auto& entry) { return entry.first == column.name; });
        QString message;
        if (it != columns.end()) {
            if (!column.nullable && isNull(it->second))
                message = QStringLiteral("This column is not nullable and doesn't have a default value. "
                                         "Null fields thus can't be inserted.");
        } else if (isInserting && column.required) {
            message = QStringLiteral("This value was required, but isn't present");
        }
        if (!message.isEmpty())
            failures += QStringLiteral("• %1: %2\n").arg(column.field, message);
    }
    if (!failures.isEmpty())
        throw IntegrityError(
            QStringLiteral("Sorry, %1 cannot be used for that because: \n%2").arg(recordText, failures));
}

void insertColumns(Connection& db, const TableInfo& table, const ColumnMap& columns, InsertMode mode,
                   const QString& recordText)
{
    validateIntegrity(table, columns, true, recordText);
    QStringList names;
    QStringList marks;
    std::vector<Value> args;
    for (const auto& [name, value] : columns) {
        names << QStringLiteral("\"%1\"").arg(name);
        marks << QStringLiteral("?");
        args.push_back(value);
    }
    QString sql = mode == InsertMode::InsertOrReplace ? QStringLiteral("INSERT OR REPLACE INTO ")
                                                      : QStringLiteral("INSERT INTO ");
    sql += QStringLiteral("\"%1\" (%2) VALUES (%3)").arg(table.name, names.join(", "), marks.join(", "));
    if (mode == InsertMode::InsertOrUpdate) {
        QStringList sets;
        for (const auto& [name, value] : columns) {
            sets << QStringLiteral("\"%1\" = ?").arg(name);
            args.push_back(value);
        }
        sql += QStringLiteral(" ON CONFLICT(\"%1\") DO UPDATE SET %2").arg(table.primaryKey, sets.join(", "));
    }
    db.execute(sql, args);
    db.markChanged(table.name);
}

qint64 updateColumns(Connection& db, const TableInfo& table, const ColumnMap& columns, const QString& where,
                     const std::vector<Value>& args, const QString& recordText)
{
    if (!recordText.isEmpty())
        validateIntegrity(table, columns, false, recordText);
    if (columns.empty())
        return 0;
    QStringList sets;
    std::vector<Value> values;
    for (const auto& [name, value] : columns) {
        sets << QStringLiteral("\"%1\" = ?").arg(name);
        values.push_back(value);
    }
    values.insert(values.end(), args.begin(), args.end());
    const qint64 changed = db.execute(
        QStringLiteral("UPDATE \"%1\" SET %2 WHERE %3").arg(table.name, sets.join(", "), where), values);
    if (changed > 0)
        db.markChanged(table.name);
    return changed;
}

} // namespace tavrik::sql
