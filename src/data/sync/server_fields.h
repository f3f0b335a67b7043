#pragma once

#include "data/db/gen/tables.h"

#include <tuple>

// The server's form of each synced entity, one table per entity, so that a field is named once for both
// directions: its key, the rule by which the pull reads it and the form in which a queued change sends it.
// A change sends its keys in the table's order, the order the server expects; the fields a change never
// sends come last.
namespace tavrik::sync {

// How the pull reads a key; null counts as absent everywhere. A value that breaks its rule fails the row.
namespace pull {
struct Text {};
struct OptionalText {};
// Optional text where the empty text means absent too.
struct NonEmptyText {};
struct TextOr {
    const char* fallback;
};
// True only for the JSON literal true.
struct Flag {};
// A JSON integer, 0 when absent.
struct Whole {};
struct OptionalWhole {};
// Any JSON number truncated to a whole number, 0 when absent.
struct Number {};
struct OptionalNumber {};
// ISO-8601 text; without a zone it is local time, and a calendar date is local midnight.
struct Instant {};
struct OptionalInstant {};
// Text kept as it is, any other value as its JSON text; the empty text means absent.
struct OptionalJsonText {};
struct JsonTextOr {
    const char* fallback;
};
// A JSON list of texts as its compact text, "[]" when absent.
struct TextList {};
// The text under `key` when it is there, else the field's own key read by `then`.
template <class Rule>
struct Preferring {
    const char* key;
    Rule then;
};

inline constexpr Text text;
inline constexpr OptionalText optionalText;
inline constexpr NonEmptyText nonEmptyText;
inline constexpr Flag flag;
inline constexpr Whole whole;
inline constexpr OptionalWhole optionalWhole;
inline constexpr Number number;
inline constexpr OptionalNumber optionalNumber;
inline constexpr Instant instant;
inline constexpr OptionalInstant optionalInstant;
inline constexpr OptionalJsonText optionalJsonText;
inline constexpr TextList textList;
} // namespace pull

// How a queued change sends a field.
namespace push {
struct AsIs {};
struct OrNull {};
// The empty text, 0 or false when the field is empty.
struct OrEmpty {};
// The calendar date as yyyy-MM-dd, null when empty.
struct Day {};
// In UTC with milliseconds, null when empty.
struct Instant {};
// The key is left out when the field is empty.
struct IfPresent {};
// The stored JSON list as a list; a task's tag ids that are not one are sent as none.
struct TagIds {};
// The non-blank names of the stored JSON list.
struct Names {};
// Sent for a link only: an uploaded file's address belongs to its media object.
struct LinkOnly {};
// Under the key the caller names, "task" or "project_task", whichever kind of row the parent is.
struct ParentKey {};
struct Never {};

inline constexpr AsIs asIs;
inline constexpr OrNull orNull;
inline constexpr OrEmpty orEmpty;
inline constexpr Day day;
inline constexpr Instant instant;
inline constexpr IfPresent ifPresent;
inline constexpr TagIds tagIds;
inline constexpr Names names;
inline constexpr LinkOnly linkOnly;
inline constexpr ParentKey parentKey;
inline constexpr Never never;
} // namespace push

template <class Record, class T, class Pull, class Push>
struct Field {
    const char* key;
    T Record::*member;
    Pull pull;
    Push push;
};
// Written out for compilers that do not deduce an aggregate's arguments yet, as the unity check's clang.
template <class Record, class T, class Pull, class Push>
Field(const char*, T Record::*, Pull, Push) -> Field<Record, T, Pull, Push>;

// The columns every synced row begins with; the id travels beside a change, never inside it.
template <class Record>
inline constexpr auto syncedFields = std::tuple{
    Field{"id", &Record::id, pull::text, push::never},
    Field{"created_at", &Record::createdAt, pull::instant, push::never},
    Field{"updated_at", &Record::updatedAt, pull::instant, push::never},
    Field{"deleted_at", &Record::deletedAt, pull::optionalInstant, push::never},
};

template <class Record>
struct ServerFields;

template <>
struct ServerFields<db::TaskList> {
    using L = db::TaskList;
    static constexpr auto fields = std::tuple{
        Field{"name", &L::name, pull::text, push::asIs},
        Field{"color", &L::color, pull::text, push::asIs},
        Field{"position", &L::position, pull::whole, push::asIs},
        Field{"archived", &L::archived, pull::flag, push::asIs},
        Field{"project", &L::projectId, pull::optionalText, push::orNull},
        Field{"project_main", &L::projectMain, pull::flag, push::orEmpty},
        Field{"space", &L::space, pull::TextOr{"work"}, push::asIs},
        Field{"is_main", &L::isMain, pull::flag, push::never},
        Field{"shared_role", &L::sharedRole, pull::optionalText, push::never},
        Field{"owner_name", &L::ownerName, pull::optionalText, push::never},
    };
};

template <>
struct ServerFields<db::Tag> {
    static constexpr auto fields = std::tuple{
        Field{"name", &db::Tag::name, pull::text, push::asIs},
    };
};

template <>
struct ServerFields<db::Note> {
    using N = db::Note;
    static constexpr auto fields = std::tuple{
        Field{"title", &N::title, pull::text, push::asIs},
        Field{"body", &N::body, pull::TextOr{""}, push::asIs},
        Field{"is_voice", &N::isVoice, pull::flag, push::asIs},
        Field{"reminder_at", &N::reminderAt, pull::optionalInstant, push::instant},
        Field{"color", &N::color, pull::TextOr{"#7c5cf0"}, push::asIs},
        Field{"media", &N::mediaId, pull::optionalText, push::orNull},
        Field{"archived", &N::archived, pull::flag, push::asIs},
        Field{"pinned", &N::pinned, pull::flag, push::asIs},
        Field{"project", &N::projectId, pull::optionalText, push::orNull},
        Field{"space", &N::space, pull::TextOr{"work"}, push::asIs},
        Field{"kind", &N::kind, pull::TextOr{"note"}, push::asIs},
        Field{"meeting_at", &N::meetingAt, pull::optionalInstant, push::instant},
        Field{"duration_s", &N::durationS, pull::optionalNumber, push::orNull},
        Field{"attendees", &N::attendees, pull::JsonTextOr{"[]"}, push::names},
    };
};

template <>
struct ServerFields<db::Project> {
    using P = db::Project;
    static constexpr auto fields = std::tuple{
        Field{"name", &P::name, pull::text, push::asIs},
        Field{"description", &P::description, pull::TextOr{""}, push::asIs},
        Field{"start_date", &P::startDate, pull::instant, push::day},
        Field{"deadline", &P::deadline, pull::optionalInstant, push::day},
        Field{"status", &P::status, pull::TextOr{"ongoing"}, push::asIs},
        Field{"paused_until", &P::pausedUntil, pull::optionalInstant, push::day},
        Field{"color", &P::color, pull::TextOr{"#3563e9"}, push::asIs},
        Field{"space", &P::space, pull::TextOr{"work"}, push::asIs},
        Field{"pinned", &P::pinned, pull::flag, push::orEmpty},
        Field{"position", &P::position, pull::number, push::orEmpty},
        // Sent as the stored text, not decoded: the server reads it that way.
        Field{"task_statuses", &P::taskStatuses, pull::optionalText, push::orEmpty},
        Field{"shared_role", &P::sharedRole, pull::optionalText, push::never},
        Field{"owner_name", &P::ownerName, pull::optionalText, push::never},
    };
};

template <>
struct ServerFields<db::Task> {
    using T = db::Task;
    static constexpr auto fields = std::tuple{
        Field{"list", &T::listId, pull::text, push::asIs},
        Field{"title", &T::title, pull::text, push::asIs},
        Field{"type", &T::type, pull::TextOr{"text"}, push::asIs},
        Field{"transcript", &T::transcript, pull::TextOr{""}, push::asIs},
        Field{"done", &T::done, pull::flag, push::asIs},
        Field{"done_at", &T::doneAt, pull::optionalInstant, push::instant},
        Field{"scheduled_date", &T::scheduledDate, pull::optionalInstant, push::day},
        Field{"carried_since", &T::carriedSince, pull::optionalInstant, push::day},
        Field{"is_recurring", &T::isRecurring, pull::flag, push::asIs},
        Field{"recurrence", &T::recurrence, pull::TextOr{"none"}, push::asIs},
        Field{"recur_weekday", &T::recurWeekday, pull::optionalNumber, push::orNull},
        Field{"reminder_at", &T::reminderAt, pull::optionalInstant, push::instant},
        Field{"reminder_time", &T::reminderTime, pull::nonEmptyText, push::orEmpty},
        Field{"position", &T::position, pull::whole, push::asIs},
        Field{"color", &T::color, pull::TextOr{"#3563e9"}, push::asIs},
        Field{"priority", &T::priority, pull::number, push::asIs},
        Field{"source", &T::source, pull::optionalText, push::orEmpty},
        Field{"assignee", &T::assignee, pull::optionalText, push::orEmpty},
        Field{"assignees", &T::assignees, pull::optionalText, push::orEmpty},
        Field{"description", &T::description, pull::optionalText, push::orEmpty},
        Field{"focused", &T::focused, pull::flag, push::orEmpty},
        Field{"tags", &T::tagIds, pull::textList, push::tagIds},
        Field{"media", &T::mediaId, pull::optionalText, push::orNull},
        Field{"ref_task", &T::refTaskId, pull::optionalText, push::orNull},
        Field{"ref_project_task", &T::refProjectTaskId, pull::optionalText, push::orNull},
        Field{"origin_task", &T::originTaskId, pull::optionalText, push::never},
        Field{"project", &T::projectId, pull::optionalText, push::never},
        Field{"ref_project", &T::refProjectId, pull::optionalText, push::never},
    };
};

// Checklist items and comments belong to a task or, without one, to a project task.
inline constexpr pull::Preferring<pull::Text> ownerTask{"task", pull::text};

template <>
struct ServerFields<db::SubTask> {
    using S = db::SubTask;
    static constexpr auto fields = std::tuple{
        Field{"project_task", &S::taskId, ownerTask, push::parentKey},
        Field{"title", &S::title, pull::text, push::asIs},
        Field{"done", &S::done, pull::flag, push::asIs},
        Field{"position", &S::position, pull::number, push::asIs},
    };
};

template <>
struct ServerFields<db::TaskComment> {
    using C = db::TaskComment;
    static constexpr auto fields = std::tuple{
        Field{"project_task", &C::taskId, ownerTask, push::parentKey},
        Field{"text", &C::body, pull::TextOr{""}, push::asIs},
        Field{"author_name", &C::authorName, pull::TextOr{""}, push::never},
    };
};

template <>
struct ServerFields<db::ProjectTask> {
    using P = db::ProjectTask;
    static constexpr auto fields = std::tuple{
        Field{"project", &P::projectId, pull::text, push::asIs},
        Field{"title", &P::title, pull::text, push::asIs},
        Field{"done_date", &P::doneDate, pull::optionalInstant, push::day},
        Field{"position", &P::position, pull::whole, push::asIs},
        Field{"status", &P::status, pull::optionalText, push::orEmpty},
        Field{"priority", &P::priority, pull::optionalWhole, push::orEmpty},
        Field{"description", &P::description, pull::optionalText, push::orEmpty},
        // Sent as the stored text, not decoded: the server reads it that way.
        Field{"assignee_ids", &P::assigneeIds, pull::optionalJsonText, push::orEmpty},
        Field{"assignees", &P::assignees, pull::optionalJsonText, push::never},
    };
};

template <>
struct ServerFields<db::ProjectUpdate> {
    using U = db::ProjectUpdate;
    static constexpr auto fields = std::tuple{
        Field{"project", &U::projectId, pull::text, push::asIs},
        Field{"text", &U::body, pull::TextOr{""}, push::asIs},
        Field{"media", &U::mediaId, pull::optionalText, push::orNull},
        Field{"author_name", &U::authorName, pull::nonEmptyText, push::never},
    };
};

template <>
struct ServerFields<db::ArchiveEntry> {
    using A = db::ArchiveEntry;
    static constexpr auto fields = std::tuple{
        Field{"date", &A::date, pull::instant, push::never},
        Field{"title", &A::title, pull::text, push::never},
        Field{"task_type", &A::taskType, pull::TextOr{"text"}, push::never},
        Field{"list_name", &A::listName, pull::TextOr{""}, push::never},
        Field{"project", &A::projectId, pull::optionalText, push::never},
        Field{"source_task_id", &A::sourceTaskId, pull::optionalText, push::never},
        Field{"space", &A::space, pull::TextOr{"work"}, push::never},
    };
};

template <>
struct ServerFields<db::MediaItem> {
    using M = db::MediaItem;
    static constexpr auto fields = std::tuple{
        Field{"url", &M::url, pull::optionalText, push::never},
        Field{"kind", &M::kind, pull::TextOr{"audio"}, push::never},
        Field{"duration_ms", &M::durationMs, pull::optionalWhole, push::never},
        Field{"transcription_status", &M::transcriptionStatus, pull::TextOr{"none"}, push::never},
        Field{"transcript", &M::transcript, pull::TextOr{""}, push::never},
        Field{"name", &M::name, pull::TextOr{""}, push::never},
    };
};

template <>
struct ServerFields<db::Attachment> {
    using A = db::Attachment;
    static constexpr auto fields = std::tuple{
        Field{"task", &A::taskId, pull::optionalText, push::ifPresent},
        Field{"note", &A::noteId, pull::optionalText, push::ifPresent},
        Field{"kind", &A::kind, pull::TextOr{"link"}, push::asIs},
        Field{"media", &A::mediaId, pull::optionalText, push::ifPresent},
        Field{"url", &A::url, pull::Preferring<pull::TextOr>{"media_url", {""}}, push::linkOnly},
        Field{"title", &A::title, pull::TextOr{""}, push::asIs},
        Field{"size", &A::size, pull::number, push::asIs},
        Field{"position", &A::position, pull::number, push::asIs},
    };
};

} // namespace tavrik::sync
