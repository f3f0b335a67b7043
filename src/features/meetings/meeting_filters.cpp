/*
 * Decides which meetings are shown and how they are grouped, as plain functions over notes.
 * meetingDateRange() turns a preset into two instants in the time zone of the given now, and
 * filterMeetings() tests meeting times against such a range. Filtering and grouping keep the input
 * order, within a group too, so sorting can be done beforehand.
 */
#include "features/meetings/meeting_filters.h"

#include "data/repository/note_operations.h"
#include "features/meetings/meeting_format.h"

#include <QTimeZone>

#include <algorithm>

namespace tavrik::ui {

namespace {

QDateTime midnightOf(const QDate& day, const QDateTime& like)
{
    return QDateTime(day, QTime(0, 0), like.timeZone());
}

// The last millisecond of the day: the next local midnight minus one step of QDateTime's precision.
QDateTime endOf(const QDate& day, const QDateTime& like)
{
    return midnightOf(day.addDays(1), like).addMSecs(-1);
}

MeetingDateRange days(const QDate& first, const QDate& last, const QDateTime& like)
{
    return {midnightOf(first, like), endOf(last, like)};
}

} // namespace

std::optional<MeetingDateRange> meetingDateRange(MeetingDatePreset preset,
                                                 const std::optional<DayRange>& custom, const QDateTime& now)
{
    const QDate today = now.date();
    switch (preset) {
    case MeetingDatePreset::any:
        return std::nullopt;
    case MeetingDatePreset::today:
        return days(today, today, now);
    // Today counts as one of the seven days: on the 10th the range runs from the start of the 4th
    // to the end of the 10th.
    case MeetingDatePreset::last7:
        return days(today.addDays(-6), today, now);
    case MeetingDatePreset::last30:
        return days(today.addDays(-29), today, now);
    case MeetingDatePreset::thisMonth: {
        // The day before the first of next month is the last of this one, whatever its length. The
        // range reaches past today, so meetings later in the month pass.
        const QDate first(today.year(), today.month(), 1);
        return days(first, first.addMonths(1).addDays(-1), now);
    }
    case MeetingDatePreset::custom:
        // The custom preset without chosen days filters nothing.
        if (!custom)
            return std::nullopt;
        return days(custom->first, custom->last, now);
    }
    return std::nullopt;
}

std::vector<db::Note> filterMeetings(const std::vector<db::Note>& notes,
                                     const std::optional<QString>& projectFilter,
                                     const std::optional<MeetingDateRange>& range)
{
    std::vector<db::Note> kept;
    for (const db::Note& note : notes) {
        if (projectFilter) {
            // An empty filter string asks for meetings without a project; an unset filter skips
            // the test.
            const bool passes = projectFilter->isEmpty() ? !note.projectId : note.projectId == *projectFilter;
            if (!passes)
                continue;
        }
        if (range) {
            const QDateTime at = meetingTime(note);
            // Both ends belong to the range.
            if (at < range->start || at > range->end)
                continue;
        }
        kept.push_back(note);
    }
    return kept;
}

std::vector<MeetingGroup> groupMeetingsByProject(const std::vector<db::Note>& notes)
{
    std::vector<MeetingGroup> groups;
    MeetingGroup withoutProject;
    for (const db::Note& note : notes) {
        if (!note.projectId) {
            withoutProject.meetings.push_back(note);
            continue;
        }
        // Groups come in the order their project first appears: p1, none, p2, p1 gives p1 with two
        // meetings, p2 with one, then the one without a project.
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const MeetingGroup& g) { return g.projectId == note.projectId; });
        // insert() returns a valid iterator to the new group; older iterators may be lost when the
        // vector grows.
        if (group == groups.end())
            group = groups.insert(groups.end(), MeetingGroup{note.projectId, {}});
        group->meetings.push_back(note);
    }
    if (!withoutProject.meetings.empty())
        groups.push_back(std::move(withoutProject));
    return groups;
}

QStringList meetingProjectIds(const std::vector<db::Note>& notes)
{
    QStringList ids;
    for (const db::Note& note : notes)
        if (note.projectId && !ids.contains(*note.projectId))
            ids << *note.projectId;
    return ids;
}

bool meetingMatches(const db::Note& note, const QString& query)
{
    const QString q = query.trimmed().toLower();
    if (q.isEmpty())
        return true;
    if (note.title.toLower().contains(q) || note.body.toLower().contains(q))
        return true;
    // Reached when neither title nor body matches; a hit in one attendee's name is enough.
    const QStringList attendees = repo::noteAttendees(note);
    return std::any_of(attendees.begin(), attendees.end(),
                       [&](const QString& name) { return name.toLower().contains(q); });
}

} // namespace tavrik::ui
