#pragma once

#include <QString>

#include <optional>
#include <set>

namespace tavrik::domain {

// An hour and a minute as stored; values outside the clock's ranges are kept as they are.
struct TimeOfDay {
    int hour = 0;
    int minute = 0;

    bool operator==(const TimeOfDay&) const = default;
};

// A whole decimal number, or none when the text is not one.
std::optional<int> parseInt(const QString& text);

// The user's working week. Weekdays run from 1 (Monday) to 7 (Sunday).
struct WorkSchedule {
    bool enabled = false;
    TimeOfDay start{9, 0};
    std::set<int> days{1, 2, 3, 4, 5};
    TimeOfDay end{18, 0};
    bool review = false;
    bool quickCapture = false;

    bool operator==(const WorkSchedule&) const = default;

    struct Changes {
        std::optional<bool> enabled;
        std::optional<TimeOfDay> start;
        std::optional<std::set<int>> days;
        std::optional<TimeOfDay> end;
        std::optional<bool> review;
        std::optional<bool> quickCapture;
    };
    WorkSchedule copyWith(const Changes& changes) const;

    // "enabled|h:m|d,d,d|h:m|review|quickCapture", e.g. "0|9:0|1,2,3,4,5|18:0|0|0".
    QString encode() const;
    // Never fails: absent, short or malformed text gives the default schedule.
    static WorkSchedule decode(const std::optional<QString>& text);
};

} // namespace tavrik::domain
