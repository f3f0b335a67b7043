#pragma once

#include "platform/json.h"

#include <QDateTime>
#include <QHash>

#include <optional>

namespace tavrik::sync {

struct CalendarDate;

// Local midnights of the calendar dates of one answer. The conversion consults the system's zone
// data, and an answer repeats the same few dates thousands of times.
class LocalMidnights {
public:
    qint64 msecsOf(const CalendarDate& date);

private:
    QHash<int, qint64> m_byDay;
};

// Reads the values of one row object of a server answer by the pull's rules. A value that breaks
// its rule throws SyncFormatError naming the entity, the row's place in its list and the key.
// Null counts as absent everywhere.
class JsonFields {
public:
    // The longest text a row may hold in one value, in UTF-8 bytes: what the screens show of a note
    // without holding the window, and the largest file that is imported into one.
    static constexpr size_t maxTextBytes = 5 * 1024 * 1024;

    // Throws unless the value is an object. Rows of one answer may share their midnights.
    JsonFields(const Json& row, const char* entity, size_t index, LocalMidnights* midnights = nullptr);

    // Text, required. Text longer than maxTextBytes breaks the rules of every key.
    QString text(const char* key) const;
    std::optional<QString> optionalText(const char* key) const;
    // Optional text where the empty text means absent too.
    std::optional<QString> nonEmptyText(const char* key) const;
    QString textOr(const char* key, QLatin1String fallback) const;
    // True only for the JSON literal true.
    bool flag(const char* key) const;
    // A JSON integer.
    qint64 whole(const char* key, qint64 fallback) const;
    std::optional<qint64> optionalWhole(const char* key) const;
    // Any JSON number, truncated to a whole number.
    qint64 number(const char* key, qint64 fallback) const;
    std::optional<qint64> optionalNumber(const char* key) const;
    // ISO-8601 text; without a zone it is local time, and a calendar date is local midnight.
    QDateTime instant(const char* key) const;
    std::optional<QDateTime> optionalInstant(const char* key) const;
    // Text kept as it is, any other value as its JSON text; the empty text means absent.
    std::optional<QString> optionalJsonText(const char* key) const;
    // A JSON list of texts as its compact text; absent gives "[]".
    QString textList(const char* key) const;

    // The value under the key, or nothing when it is absent or null. A value that the answer's reader
    // did not build for its length (an empty binary value) breaks the rules of every key.
    const Json* find(const char* key) const;

private:
    [[noreturn]] void fail(const char* key, const char* expectation) const;
    [[noreturn]] void fail(const char* key, const QString& expectation) const;
    void checkLength(const char* key, size_t bytes) const;
    qint64 truncated(const char* key, const Json& value) const;

    const Json& m_row;
    const char* m_entity;
    size_t m_index;
    LocalMidnights* m_midnights;
};

} // namespace tavrik::sync
