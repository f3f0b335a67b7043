#include "platform/sql/statement.h"

#include <sqlite3.h>

namespace tavrik::sql {
namespace {

[[noreturn]] void fail(sqlite3* db, int rc)
{
    throw Error(QString::fromUtf8(sqlite3_errmsg(db)), rc);
}

} // namespace

Statement::Statement(sqlite3* db, const QString& sql)
    : m_db(db)
    , m_sql(sql)
{
    const QByteArray text = sql.toUtf8();
    const int rc = sqlite3_prepare_v3(db, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT,
                                      &m_stmt, nullptr);
    if (rc != SQLITE_OK)
        fail(db, rc);
    auto names = std::make_shared<QHash<QString, int>>();
    const int count = sqlite3_column_count(m_stmt);
    for (int i = 0; i < count; ++i)
        names->insert(QString::fromUtf8(sqlite3_column_name(m_stmt, i)), i);
    m_names = std::move(names);
}

Statement::~Statement()
{
    sqlite3_finalize(m_stmt);
}

void Statement::bind(const std::vector<Value>& args)
{
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    m_texts.clear();
    if (int(args.size()) != sqlite3_bind_parameter_count(m_stmt))
        throw Error(QStringLiteral("%1 values given for %2 parameters of: %3")
                        .arg(args.size())
                        .arg(sqlite3_bind_parameter_count(m_stmt))
                        .arg(m_sql));
    for (int i = 0; i < int(args.size()); ++i) {
        const int index = i + 1;
        int rc = SQLITE_OK;
        const Value& v = args[i];
        if (const auto* n = std::get_if<qint64>(&v)) {
            rc = sqlite3_bind_int64(m_stmt, index, *n);
        } else if (const auto* d = std::get_if<double>(&v)) {
            rc = sqlite3_bind_double(m_stmt, index, *d);
        } else if (const auto* s = std::get_if<QString>(&v)) {
            // Kept until the next binding, so SQLite can read the text where it is instead of copying it.
            const QByteArray& utf8 = m_texts.emplace_back(s->toUtf8());
            rc = sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_STATIC);
        } else {
            rc = sqlite3_bind_null(m_stmt, index);
        }
        if (rc != SQLITE_OK)
            fail(m_db, rc);
    }
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    sqlite3_reset(m_stmt);
    fail(m_db, rc);
}

Row Statement::row()
{
    const int count = sqlite3_column_count(m_stmt);
    std::vector<Value> values;
    values.reserve(count);
    for (int i = 0; i < count; ++i)
        values.push_back(at(i));
    return Row(m_names, std::move(values));
}

Value Statement::at(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return qint64(sqlite3_column_int64(m_stmt, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_stmt, column);
    case SQLITE_NULL:
        return {};
    default:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column)),
                                 sqlite3_column_bytes(m_stmt, column));
    }
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

QString Statement::text(int column) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, column));
}

std::string_view Statement::utf8(int column) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return text ? std::string_view(text, size_t(sqlite3_column_bytes(m_stmt, column))) : std::string_view();
}

qint64 Statement::integer(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

int Statement::indexOf(const QString& column) const
{
    const auto it = m_names->constFind(column);
    if (it == m_names->cend())
        throw Error(QStringLiteral("no column named %1 in the result").arg(column));
    return *it;
}

void Statement::reset()
{
    sqlite3_reset(m_stmt);
}

bool Statement::readOnly() const
{
    return sqlite3_stmt_readonly(m_stmt) != 0;
}

} // namespace tavrik::sql
