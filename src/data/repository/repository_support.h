#pragma once

#include "platform/json.h"

#include <QDateTime>
#include <QLatin1String>
#include <QStringList>

#include <array>
#include <optional>
#include <stdexcept>

// Pure helpers shared by every part of the repository: dates, payload encodings, the item palette
// and the vocabulary of the mutation queue.
namespace tavrik::repo {

// An operation refused for a reason the caller can show, such as "no main list".
class RepositoryError : public std::runtime_error {
public:
    explicit RepositoryError(const QString& message)
        : std::runtime_error(message.toStdString())
    {
    }
};

// Entity names of queued changes.
namespace entity {
inline constexpr QLatin1String task{"task"};
inline constexpr QLatin1String taskList{"tasklist"};
inline constexpr QLatin1String subTask{"subtask"};
inline constexpr QLatin1String taskComment{"taskcomment"};
inline constexpr QLatin1String note{"note"};
inline constexpr QLatin1String attachment{"attachment"};
inline constexpr QLatin1String tag{"tag"};
inline constexpr QLatin1String project{"project"};
inline constexpr QLatin1String projectTask{"projecttask"};
inline constexpr QLatin1String projectUpdate{"projectupdate"};
} // namespace entity

// Project states that the repository sets or looks for itself.
namespace projectState {
inline constexpr QLatin1String ongoing{"ongoing"};
inline constexpr QLatin1String paused{"paused"};
} // namespace projectState

namespace op {
inline constexpr QLatin1String upsert{"upsert"};
inline constexpr QLatin1String remove{"delete"};
} // namespace op

// Local midnight of t's calendar day: the meaning of "today" everywhere.
QDateTime dateOnly(const QDateTime& t);
// The calendar day as yyyy-MM-dd, the year padded to four digits.
QString isoDate(const QDate& d);
inline QString isoDate(const QDateTime& t)
{
    return isoDate(t.date());
}

// Payload forms: a calendar day as isoDate text, an instant in UTC with milliseconds; null when absent.
Json encodeDate(const std::optional<QDateTime>& day);
Json textOrNull(const std::optional<QString>& text);
Json encodeInstant(const std::optional<QDateTime>& instant);
QString utcInstant(const QDateTime& instant);

// The six colours of new lists, notes, projects and main-list tasks.
inline constexpr std::array<const char*, 6> itemPalette{"#3563e9", "#7c5cf0", "#1fa06b",
                                                        "#e39a17", "#e0447c", "#e9683f"};
// The palette colour of a non-negative number (n mod 6).
QString itemColor(qint64 n);

// A project's task states held in its taskStatuses text; never fails, bad JSON gives none.
QStringList projectStatusList(const std::optional<QString>& text);

} // namespace tavrik::repo
