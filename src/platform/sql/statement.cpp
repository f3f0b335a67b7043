#include "platform/sql/statement.h"

#include <QStringEncoder>

#include <sqlite3.h>

#include <cstring>

namespace tavrik::sql {
namespace {

constexpr qsizetype maxKeptTextBytes = 64 * 1024;
constexpr size_t maxSharedTextBytes = 256;

[[noreturn]] void fail(sqlite3* db, int rc)
{
    throw Error(QString::fromUtf8(sqlite3_errmsg(db)), rc);
}

// Qt's own conversion, which the store has always written, puts '?' for a lone surrogate where the
// encoder puts U+FFFD: a text that is not all ASCII and holds one is converted again by Qt.
char* appendUtf8(QStringEncoder& encoder, char* out, const QString& text)
{
    char* const end = encoder.appendToBuffer(out, text);
    if (end - out == text.size() || text.isValidUtf16())
        return end;
    const QByteArray utf8 = text.toUtf8();
    std::memcpy(out, utf8.constData(), size_t(utf8.size()));
    return out + utf8.size();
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
    bindAll(int(args.size()), [&args](int i) -> const Value& { return args[size_t(i)]; });
}

void Statement::bind(std::span<const Value* const> args)
{
    bindAll(int(args.size()), [args](int i) -> const Value& { return *args[size_t(i)]; });
}

template <class ValueAt>
void Statement::bindAll(int count, const ValueAt& valueAt)
{
    // Every parameter is bound again below, so the old bindings need no clearing.
    sqlite3_reset(m_stmt);
    if (count != sqlite3_bind_parameter_count(m_stmt))
        throw Error(QStringLiteral("%1 values given for %2 parameters of: %3")
                        .arg(count)
                        .arg(sqlite3_bind_parameter_count(m_stmt))
                        .arg(m_sql));
    // The texts go into one buffer kept until the next binding, so SQLite reads them where they are and
    // a write allocates nothing once the buffer has grown. UTF-8 takes at most three bytes per UTF-16
    // unit, so the buffer never moves while it is filled.
    qsizetype room = 0;
    for (int i = 0; i < count; ++i) {
        if (const auto* s = std::get_if<QString>(&valueAt(i)))
            room += 3 * s->size();
    }
    m_texts.resize(room);
    char* const start = m_texts.data();
    char* end = start;
    QStringEncoder toUtf8(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    for (int i = 0; i < count; ++i) {
        const int index = i + 1;
        int rc = SQLITE_OK;
        const Value& v = valueAt(i);
        if (const auto* n = std::get_if<qint64>(&v)) {
            rc = sqlite3_bind_int64(m_stmt, index, *n);
        } else if (const auto* d = std::get_if<double>(&v)) {
            rc = sqlite3_bind_double(m_stmt, index, *d);
        } else if (const auto* s = std::get_if<QString>(&v)) {
            char* const text = end;
            end = appendUtf8(toUtf8, text, *s);
            // An empty text is still text, not NULL: SQLite needs a pointer for it.
            rc = sqlite3_bind_text(m_stmt, index, room > 0 ? text : "", int(end - text), SQLITE_STATIC);
        } else {
            rc = sqlite3_bind_null(m_stmt, index);
        }
        if (rc != SQLITE_OK)
            fail(m_db, rc);
    }
    Q_ASSERT(end - start <= room);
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

Row Statement::row() const
{
    const int count = sqlite3_column_count(m_stmt);
    std::vector<Value> values;
    values.reserve(count);
    for (int i = 0; i < count; ++i)
        values.push_back(at(i));
    return Row(m_names, std::move(values));
}

QString Statement::sharedText(int column) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    if (!text)
        return {};
    const std::string_view bytes(text, size_t(sqlite3_column_bytes(m_stmt, column)));
    // A long text is seldom repeated, and would be held here until the statement's next use.
    if (bytes.size() > maxSharedTextBytes)
        return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    if (m_lastTexts.size() <= size_t(column))
        m_lastTexts.resize(size_t(sqlite3_column_count(m_stmt)));
    LastText& last = m_lastTexts[size_t(column)];
    if (last.text.isNull() || bytes != last.utf8) {
        last.utf8.assign(bytes);
        last.text = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    }
    return last.text;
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
        return sharedText(column);
    }
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

QString Statement::text(int column) const
{
    return sharedText(column);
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
    // The buffer of a large text, such as a long note's body, is not held until the statement's next use.
    if (m_texts.capacity() > maxKeptTextBytes) {
        sqlite3_clear_bindings(m_stmt);
        m_texts = QByteArray();
    }
}

bool Statement::readOnly() const
{
    return sqlite3_stmt_readonly(m_stmt) != 0;
}

} // namespace tavrik::sql
