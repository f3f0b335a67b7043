/*
 * Converts a work schedule to and from one line of text and applies partial changes to it. encode
 * and decode share a fixed field order separated by "|", with "," between days and ":" inside
 * times, so a change to one needs the same change in the other. A malformed time, day or field
 * count gives the default schedule as a whole, never a half-read one.
 */
#include "data/domain/work_schedule.h"

#include <QStringList>

namespace tavrik::domain {
namespace {

QString flag(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

QString encodeTime(const TimeOfDay& time)
{
    // Numbers are not padded: five past nine becomes "9:5", which parseTime reads back as the same
    // time.
    return QStringLiteral("%1:%2").arg(time.hour).arg(time.minute);
}

std::optional<TimeOfDay> parseTime(const QString& text)
{
    const QStringList pieces = text.split(QLatin1Char(':'));
    if (pieces.size() < 2)
        return std::nullopt;
    const auto hour = parseInt(pieces[0]);
    const auto minute = parseInt(pieces[1]);
    if (!hour || !minute)
        return std::nullopt;
    return TimeOfDay{*hour, *minute};
}

std::optional<std::set<int>> parseDays(const QString& text)
{
    std::set<int> days;
    // No days is a valid choice, distinct from a parse failure. Without this check, splitting the
    // empty text would yield one empty piece, which parseInt rejects.
    if (text.isEmpty())
        return days;
    for (const QString& piece : text.split(QLatin1Char(','))) {
        const auto day = parseInt(piece);
        if (!day)
            return std::nullopt;
        days.insert(*day);
    }
    return days;
}

} // namespace

std::optional<int> parseInt(const QString& text)
{
    bool ok = false;
    // Text such as "7a" or a number too large for int clears ok and gives nothing.
    const int value = text.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

WorkSchedule WorkSchedule::copyWith(const Changes& changes) const
{
    WorkSchedule result = *this;
    // Tests whether a change is present, not its value, so an explicit false still overwrites
    // true.
    if (changes.enabled)
        result.enabled = *changes.enabled;
    if (changes.start)
        result.start = *changes.start;
    if (changes.days)
        result.days = *changes.days;
    if (changes.end)
        result.end = *changes.end;
    if (changes.review)
        result.review = *changes.review;
    if (changes.quickCapture)
        result.quickCapture = *changes.quickCapture;
    return result;
}

QString WorkSchedule::encode() const
{
    QStringList dayTexts;
    for (int day : days)
        dayTexts << QString::number(day);
    // Yields for example "1|9:0|1,2,3|17:30|1|0". Empty days leave an empty third field, so the
    // count stays six.
    return QStringList{flag(enabled),   encodeTime(start), dayTexts.join(QLatin1Char(',')),
                       encodeTime(end), flag(review),      flag(quickCapture)}
        .join(QLatin1Char('|'));
}

WorkSchedule WorkSchedule::decode(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return {};
    const QStringList fields = text->split(QLatin1Char('|'));
    if (fields.size() < 3)
        return {};
    const auto start = parseTime(fields[1]);
    const auto days = parseDays(fields[2]);
    if (!start || !days)
        return {};
    WorkSchedule schedule;
    schedule.enabled = fields[0] == QLatin1String("1");
    schedule.start = *start;
    schedule.days = *days;
    // A text of three to five fields is accepted too; end, review and quickCapture then keep their
    // defaults.
    if (fields.size() >= 6) {
        const auto end = parseTime(fields[3]);
        if (!end)
            return {};
        schedule.end = *end;
        schedule.review = fields[4] == QLatin1String("1");
        schedule.quickCapture = fields[5] == QLatin1String("1");
    }
    return schedule;
}

} // namespace tavrik::domain
