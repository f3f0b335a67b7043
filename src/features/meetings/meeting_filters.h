#pragma once

#include "data/db/gen/tables.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace tavrik::ui {

enum class MeetingDatePreset { any, today, last7, last30, thisMonth, custom };

// Whole calendar days, both included.
struct DayRange {
    QDate first;
    QDate last;
    bool operator==(const DayRange&) const = default;
};

// Two instants, both included.
struct MeetingDateRange {
    QDateTime start;
    QDateTime end;
    bool operator==(const MeetingDateRange&) const = default;
};

struct MeetingGroup {
    // None for the meetings without a project.
    std::optional<QString> projectId;
    std::vector<db::Note> meetings;
};

// The instants a preset covers around now, in now's time zone; days are calendar days, so a range
// across a clock change still starts and ends at midnight.
std::optional<MeetingDateRange> meetingDateRange(MeetingDatePreset preset,
                                                 const std::optional<DayRange>& custom, const QDateTime& now);

// projectFilter: none for all projects, the empty text for meetings without one, else a project id.
std::vector<db::Note> filterMeetings(const std::vector<db::Note>& notes,
                                     const std::optional<QString>& projectFilter,
                                     const std::optional<MeetingDateRange>& range);

// The project groups in the order their projects first come, then the meetings without a project.
std::vector<MeetingGroup> groupMeetingsByProject(const std::vector<db::Note>& notes);

// The distinct project ids of the notes, in the order first met.
QStringList meetingProjectIds(const std::vector<db::Note>& notes);

// Whether the trimmed, lower-cased query is in the title, the body or an attendee's name.
bool meetingMatches(const db::Note& note, const QString& query);

} // namespace tavrik::ui
