/*
 * Reads typed values out of one JSON row and turns each breach of a rule into a SyncFormatError
 * that says where it happened. The readers go through find, which folds null into absent, and then
 * check the kind and size of the value before converting it. The variants with a fallback or a
 * required value build on the optional ones, so a fallback replaces an absent value but never
 * hides a malformed one. Dates can share a LocalMidnights cache across the rows of an answer.
 */
#include "data/sync/json_fields.h"

#include "data/sync/iso_instant.h"
#include "data/sync/sync_types.h"

#include <cmath>

namespace tavrik::sync {
namespace {

// The range in which a double still converts to qint64 without overflow.
constexpr double wholeLimit = 9.2e18;

} // namespace

qint64 LocalMidnights::msecsOf(const CalendarDate& date)
{
    // Month and day stay below 100, so each date has its own key: 2026-03-01 becomes 20260301.
    const int key = (date.year * 100 + date.month) * 100 + date.day;
    auto it = m_byDay.constFind(key);
    if (it == m_byDay.cend())
        it = m_byDay.insert(key, QDate(date.year, date.month, date.day).startOfDay().toMSecsSinceEpoch());
    return *it;
}

// Row and entity name are kept by reference and pointer, so both must outlive this object. The
// index counts from zero; messages show it plus one.
JsonFields::JsonFields(const Json& row, const char* entity, size_t index, LocalMidnights* midnights)
    : m_row(row)
    , m_entity(entity)
    , m_index(index)
    , m_midnights(midnights)
{
    if (!row.is_object())
        throw SyncFormatError(QStringLiteral("malformed sync answer: %1 #%2 is not an object")
                                  .arg(QLatin1String(entity))
                                  .arg(index + 1));
}

const Json* JsonFields::find(const char* key) const
{
    const auto it = m_row.find(key);
    if (it == m_row.end() || it->is_null())
        return nullptr;
    // What the reader of the answer left unbuilt for its length.
    if (it->is_binary())
        checkLength(key, maxTextBytes + 1);
    return &*it;
}

void JsonFields::fail(const char* key, const char* expectation) const
{
    fail(key, QString::fromLatin1(expectation));
}

void JsonFields::fail(const char* key, const QString& expectation) const
{
    throw SyncFormatError(QStringLiteral("malformed sync answer: %1 #%2, \"%3\" %4")
                              .arg(QLatin1String(m_entity))
                              .arg(m_index + 1)
                              .arg(QLatin1String(key), expectation));
}

void JsonFields::checkLength(const char* key, size_t bytes) const
{
    if (bytes > maxTextBytes)
        fail(key, QStringLiteral("is longer than %1 MB").arg(maxTextBytes / (1024 * 1024)));
}

QString JsonFields::text(const char* key) const
{
    const Json* value = find(key);
    // An absent value fails here as well, which is what makes the key required.
    if (!value || !value->is_string())
        fail(key, "must be text");
    const std::string& text = value->get_ref<const std::string&>();
    checkLength(key, text.size());
    return fromStd(text);
}

std::optional<QString> JsonFields::optionalText(const char* key) const
{
    if (!find(key))
        return std::nullopt;
    return text(key);
}

std::optional<QString> JsonFields::nonEmptyText(const char* key) const
{
    std::optional<QString> value = optionalText(key);
    if (value && value->isEmpty())
        return std::nullopt;
    return value;
}

QString JsonFields::textOr(const char* key, QLatin1String fallback) const
{
    return optionalText(key).value_or(fallback);
}

bool JsonFields::flag(const char* key) const
{
    const Json* value = find(key);
    // A value of another kind, such as 1 or "true", reads as false instead of failing.
    return value && value->is_boolean() && value->get<bool>();
}

qint64 JsonFields::whole(const char* key, qint64 fallback) const
{
    return optionalWhole(key).value_or(fallback);
}

std::optional<qint64> JsonFields::optionalWhole(const char* key) const
{
    const Json* value = find(key);
    if (!value)
        return std::nullopt;
    // Must come before the integer check, which unsigned numbers pass too; a value above the
    // qint64 maximum would otherwise wrap to a negative one.
    if (value->is_number_unsigned() && value->get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
        fail(key, "is too large");
    if (!value->is_number_integer())
        fail(key, "must be a whole number");
    return value->get<qint64>();
}

qint64 JsonFields::truncated(const char* key, const Json& value) const
{
    // Integers skip the double conversion, which would lose digits above 2^53. The value was found
    // under this key, so the optional is never empty.
    if (value.is_number_integer())
        return *optionalWhole(key);
    if (!value.is_number_float())
        fail(key, "must be a number");
    const double number = value.get<double>();
    // Casting NaN, an infinity or a number beyond the qint64 range is undefined, so these are
    // refused first. The cast then drops the fraction towards zero: 2.9 gives 2 and -2.9 gives -2.
    if (!std::isfinite(number) || std::fabs(number) > wholeLimit)
        fail(key, "is out of range");
    return qint64(number);
}

qint64 JsonFields::number(const char* key, qint64 fallback) const
{
    return optionalNumber(key).value_or(fallback);
}

std::optional<qint64> JsonFields::optionalNumber(const char* key) const
{
    const Json* value = find(key);
    if (!value)
        return std::nullopt;
    return truncated(key, *value);
}

QDateTime JsonFields::instant(const char* key) const
{
    std::optional<QDateTime> value = optionalInstant(key);
    if (!value)
        fail(key, "must be a date or time");
    return *value;
}

std::optional<QDateTime> JsonFields::optionalInstant(const char* key) const
{
    const Json* value = find(key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        fail(key, "must be a date or time");
    const std::string& text = value->get_ref<const std::string&>();
    // The server's own forms are read directly, and kept in UTC so that storing them needs no zone data.
    if (const std::optional<qint64> instant = parseZonedInstant(text))
        return QDateTime::fromMSecsSinceEpoch(*instant, Qt::UTC);
    if (const std::optional<CalendarDate> date = parseCalendarDate(text)) {
        // Both branches name the same instant; with the cache it is expressed in UTC, without it
        // in local time.
        if (m_midnights)
            return QDateTime::fromMSecsSinceEpoch(m_midnights->msecsOf(*date), Qt::UTC);
        return QDate(date->year, date->month, date->day).startOfDay();
    }
    const QDateTime parsed = QDateTime::fromString(fromStd(text), Qt::ISODateWithMs);
    if (!parsed.isValid())
        fail(key, "is not an ISO-8601 date or time");
    return parsed;
}

std::optional<QString> JsonFields::optionalJsonText(const char* key) const
{
    const Json* value = find(key);
    if (!value)
        return std::nullopt;
    // Declared outside the expression so that the reference below can point at the dumped text
    // without outliving it; a string value is read in place, uncopied.
    std::string dumped;
    const std::string& text =
        value->is_string() ? value->get_ref<const std::string&>() : (dumped = value->dump());
    checkLength(key, text.size());
    if (text.empty())
        return std::nullopt;
    return fromStd(text);
}

QString JsonFields::textList(const char* key) const
{
    const Json* value = find(key);
    if (!value)
        return QStringLiteral("[]");
    if (!value->is_array())
        fail(key, "must be a list");
    for (const Json& element : *value) {
        if (!element.is_string())
            fail(key, "must hold only texts");
    }
    const std::string text = value->dump();
    // The limit applies to the JSON text with its quotes, commas and escapes: two one-letter
    // texts, ["a","b"], count as 9 bytes.
    checkLength(key, text.size());
    return fromStd(text);
}

} // namespace tavrik::sync
