#include "platform/sql/table.h"

#include <QVarLengthArray>

#include <array>
#include <cstring>
#include <tuple>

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

namespace {

constexpr size_t maxColumns = 64;

// The columns of a map by their place in the table, and the set of them as a bit mask. Held on the stack:
// a write allocates nothing to find its values.
struct Placed {
    std::array<const Value*, maxColumns> values{}; // by column index; null where the map lacks the column
    quint64 mask = 0;
};

// Column names are short and nearly always equal where compared: no need for Qt's general comparison.
bool sameName(const QString& a, const QString& b)
{
    return a.size() == b.size() &&
           (a.constData() == b.constData() ||
            std::memcmp(a.constData(), b.constData(), size_t(a.size()) * sizeof(QChar)) == 0);
}

Placed place(const TableInfo& table, const ColumnMap& columns)
{
    Q_ASSERT(table.columns.size() <= maxColumns);
    Placed placed;
    size_t next = 0;
    for (const auto& [name, value] : columns) {
        // Maps come in column order, so the next column is nearly always the one.
        size_t index = next;
        if (index >= table.columns.size() || !sameName(table.columns[index].name, name)) {
            index = 0;
            while (index < table.columns.size() && !sameName(table.columns[index].name, name))
                ++index;
            if (index == table.columns.size())
                throw Error(QStringLiteral("no column %1 in the table %2").arg(name, table.name));
        }
        placed.values[index] = &value;
        placed.mask |= quint64(1) << index;
        next = index + 1;
    }
    return placed;
}

void check(const TableInfo& table, const Placed& placed, bool isInserting,
           const detail::RecordText& recordText)
{
    QString failures;
    for (size_t i = 0; i < table.columns.size(); ++i) {
        const ColumnSpec& column = table.columns[i];
        const Value* value = placed.values[i];
        if (value && !column.nullable && isNull(*value))
            failures += QStringLiteral("• %1: This column is not nullable and doesn't have a default value. "
                                       "Null fields thus can't be inserted.\n")
                            .arg(column.field);
        else if (!value && isInserting && column.required)
            failures +=
                QStringLiteral("• %1: This value was required, but isn't present\n").arg(column.field);
    }
    if (!failures.isEmpty())
        throw IntegrityError(
            QStringLiteral("Sorry, %1 cannot be used for that because: \n%2").arg(recordText(), failures));
}

enum class Shape { Insert, InsertOrReplace, InsertOrUpdate, Update, UpdateByKey };

// The statement for a table, a shape and a set of columns; built once per worker thread and reused, so a
// write costs no string building. A table is known by its name.
const QString& statementFor(const TableInfo& table, Shape shape, quint64 mask, const QString& where = {})
{
    thread_local std::map<std::tuple<QString, Shape, quint64, QString>, QString> cache;
    const auto key = std::make_tuple(table.name, shape, mask, where);
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second;

    QStringList names;
    QStringList sets;
    for (size_t i = 0; i < table.columns.size(); ++i) {
        if (mask & (quint64(1) << i)) {
            names << QStringLiteral("\"%1\"").arg(table.columns[i].name);
            sets << QStringLiteral("\"%1\" = ?").arg(table.columns[i].name);
        }
    }
    QString sql;
    if (shape == Shape::Update) {
        // The keys of the rows it changed come back with it, so live queries can follow them one by one.
        sql = QStringLiteral("UPDATE \"%1\" SET %2 WHERE %3 RETURNING \"%4\"")
                  .arg(table.name, sets.join(", "), where, table.primaryKey);
    } else if (shape == Shape::UpdateByKey) {
        // The one key is known: returning it would cost the statement a result table of its own each time.
        sql = QStringLiteral("UPDATE \"%1\" SET %2 WHERE \"%3\" = ?")
                  .arg(table.name, sets.join(", "), table.primaryKey);
    } else {
        sql = shape == Shape::InsertOrReplace ? QStringLiteral("INSERT OR REPLACE INTO ")
                                              : QStringLiteral("INSERT INTO ");
        const QStringList marks(names.size(), QStringLiteral("?"));
        sql += QStringLiteral("\"%1\" (%2) VALUES (%3)").arg(table.name, names.join(", "), marks.join(", "));
        if (shape == Shape::InsertOrUpdate)
            sql += QStringLiteral(" ON CONFLICT(\"%1\") DO UPDATE SET %2")
                       .arg(table.primaryKey, sets.join(", "));
    }
    return cache.emplace(key, std::move(sql)).first->second;
}

const Value* keyOf(const TableInfo& table, const Placed& placed)
{
    for (size_t i = 0; i < table.columns.size(); ++i) {
        if (sameName(table.columns[i].name, table.primaryKey))
            return placed.values[i];
    }
    return nullptr;
}

std::vector<Value> valuesOf(const Placed& placed, size_t reserve)
{
    std::vector<Value> values;
    values.reserve(reserve);
    for (const Value* value : placed.values) {
        if (value)
            values.push_back(*value);
    }
    return values;
}

// The values of an insert in statement order, pointing into the caller's map: an upsert names each twice.
using BoundValues = QVarLengthArray<const Value*, 2 * maxColumns>;

// A replacing insert stores the row anew, under a new rowid.
void markRowWritten(Connection& db, const TableInfo& table, Shape shape, const QString& key)
{
    if (shape == Shape::InsertOrReplace)
        db.markRowStoredAnew(table.name, key);
    else
        db.markRowChanged(table.name, key);
}

} // namespace

void validateIntegrity(const TableInfo& table, const ColumnMap& columns, bool isInserting,
                       const QString& recordText)
{
    detail::validateIntegrity(table, columns, isInserting, [&recordText] { return recordText; });
}

void insertColumns(Connection& db, const TableInfo& table, const ColumnMap& columns, InsertMode mode,
                   const QString& recordText)
{
    detail::insertColumns(db, table, columns, mode, [&recordText] { return recordText; });
}

qint64 updateColumns(Connection& db, const TableInfo& table, const ColumnMap& columns, const QString& where,
                     const std::vector<Value>& args, const QString& recordText)
{
    detail::RecordText text;
    if (!recordText.isEmpty())
        text = [&recordText] { return recordText; };
    return detail::updateColumns(db, table, columns, where, args, text);
}

qint64 deleteRows(Connection& db, const TableInfo& table, const QString& where,
                  const std::vector<Value>& args)
{
    const QString sql = QStringLiteral("DELETE FROM \"%1\" WHERE %2 RETURNING \"%3\"")
                            .arg(table.name, where, table.primaryKey);
    qint64 deleted = 0;
    db.query(sql, args, [&](const Statement& row) {
        ++deleted;
        db.markRowChanged(table.name, row.text(0));
    });
    return deleted;
}

namespace detail {

void validateIntegrity(const TableInfo& table, const ColumnMap& columns, bool isInserting,
                       const RecordText& recordText)
{
    check(table, place(table, columns), isInserting, recordText);
}

void insertColumns(Connection& db, const TableInfo& table, const ColumnMap& columns, InsertMode mode,
                   const RecordText& recordText)
{
    const Placed placed = place(table, columns);
    check(table, placed, true, recordText);
    const Shape shape = mode == InsertMode::Insert            ? Shape::Insert
                        : mode == InsertMode::InsertOrReplace ? Shape::InsertOrReplace
                                                              : Shape::InsertOrUpdate;
    BoundValues args;
    for (const Value* value : placed.values) {
        if (value)
            args.push_back(value);
    }
    if (shape == Shape::InsertOrUpdate) {
        const qsizetype count = args.size();
        for (qsizetype i = 0; i < count; ++i)
            args.push_back(args[i]);
    }
    db.executeInPlace(statementFor(table, shape, placed.mask), args);
    const Value* key = keyOf(table, placed);
    // A text key is passed as it is: a bulk write past the keys that are followed then copies nothing.
    if (const QString* text = key ? std::get_if<QString>(key) : nullptr)
        markRowWritten(db, table, shape, *text);
    else if (key)
        markRowWritten(db, table, shape, textOf(*key));
    else if (shape == Shape::Insert)
        db.markRowChanged(table.name, QString::number(db.lastInsertRowId()));
    else
        db.markChanged(table.name);
}

qint64 updateColumns(Connection& db, const TableInfo& table, const ColumnMap& columns, const QString& where,
                     const std::vector<Value>& args, const RecordText& recordText)
{
    const Placed placed = place(table, columns);
    if (recordText)
        check(table, placed, false, recordText);
    if (columns.empty())
        return 0;
    std::vector<Value> values = valuesOf(placed, columns.size() + args.size());
    values.insert(values.end(), args.begin(), args.end());
    // A row whose key itself changes leaves its old key behind, which no row can be followed by.
    const bool keyChanges = keyOf(table, placed) != nullptr;
    qint64 changed = 0;
    db.query(statementFor(table, Shape::Update, placed.mask, where), values, [&](const Statement& row) {
        ++changed;
        if (!keyChanges)
            db.markRowChanged(table.name, row.text(0));
    });
    if (changed > 0 && keyChanges)
        db.markChanged(table.name);
    return changed;
}

qint64 updateColumnsByKey(Connection& db, const TableInfo& table, const ColumnMap& columns, const Value& key,
                          const RecordText& recordText)
{
    const Placed placed = place(table, columns);
    if (recordText)
        check(table, placed, false, recordText);
    if (columns.empty())
        return 0;
    std::vector<Value> values = valuesOf(placed, columns.size() + 1);
    values.push_back(key);
    const qint64 changed = db.execute(statementFor(table, Shape::UpdateByKey, placed.mask), values);
    if (changed > 0 && keyOf(table, placed))
        db.markChanged(table.name);
    else if (changed > 0)
        db.markRowChanged(table.name, textOf(key));
    return changed;
}

} // namespace detail

} // namespace tavrik::sql
