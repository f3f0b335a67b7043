/*
 * Holds the rules for the shape of synced rows: which entities exist, which fields they have and
 * what each field may contain. ruleViolation looks up the entity in one static table and runs each
 * field through follows, then applies the one rule that spans two fields. The remaining functions
 * answer questions about entities and keys, or pull a title or assignee ids out of a row. Nothing
 * here changes a row or touches the database.
 */
#include "test_server/entity_rules.h"

#include "test_server/json_access.h"
#include "test_server/time_format.h"

#include <map>
#include <set>

namespace tavrik::testserver {

namespace {

// Says what follows accepts for a value. The rules look at type and format alone, so Text also
// takes "" and names no permitted values.
enum class Rule {
    Text,     // text; null gives the default
    Whole,    // a JSON integer or null
    Number,   // a JSON number or null
    Instant,  // ISO-8601 text or null
    Date,     // ISO-8601 date text or null
    JsonText, // text, a list, or null
    List,     // a JSON list
};

// A required field must be present and not null. An optional one may be missing, and table entries
// that give only a key and a rule are optional.
struct Field {
    const char* key;
    Rule rule;
    bool required = false;
};

using Fields = std::vector<Field>;

// Both isSynced and ruleViolation read this table, while syncedEntities and isPushable keep lists
// of their own. A new entity therefore has to be added here and in syncedEntities, and in
// isPushable if it is to count as pushable. The table is built on the first call and lives until
// the program ends, so references into it stay valid.
const std::map<std::string, Fields>& fieldsByEntity()
{
    static const std::map<std::string, Fields> fields = {
        {"tasklist",
         {{"name", Rule::Text, true},
          {"color", Rule::Text, true},
          {"position", Rule::Whole},
          {"project", Rule::Text},
          {"shared_role", Rule::Text},
          {"owner_name", Rule::Text},
          {"space", Rule::Text}}},
        {"tag", {{"name", Rule::Text, true}}},
        {"note",
         {{"title", Rule::Text, true},
          {"body", Rule::Text},
          {"media", Rule::Text},
          {"reminder_at", Rule::Instant},
          {"color", Rule::Text},
          {"project", Rule::Text},
          {"space", Rule::Text},
          {"kind", Rule::Text},
          {"meeting_at", Rule::Instant},
          {"duration_s", Rule::Number},
          {"attendees", Rule::JsonText}}},
        {"project",
         {{"name", Rule::Text, true},
          {"description", Rule::Text},
          {"start_date", Rule::Date, true},
          {"deadline", Rule::Date},
          {"status", Rule::Text},
          {"paused_until", Rule::Date},
          {"color", Rule::Text},
          {"position", Rule::Number},
          {"shared_role", Rule::Text},
          {"owner_name", Rule::Text},
          {"space", Rule::Text},
          {"task_statuses", Rule::Text}}},
        {"task",
         {{"list", Rule::Text, true},    {"title", Rule::Text, true},     {"type", Rule::Text},
          {"transcript", Rule::Text},    {"done_at", Rule::Instant},      {"scheduled_date", Rule::Date},
          {"recurrence", Rule::Text},    {"origin_task", Rule::Text},     {"project", Rule::Text},
          {"media", Rule::Text},         {"position", Rule::Whole},       {"color", Rule::Text},
          {"tags", Rule::List},          {"priority", Rule::Number},      {"source", Rule::Text},
          {"assignee", Rule::Text},      {"assignees", Rule::Text},       {"description", Rule::Text},
          {"carried_since", Rule::Date}, {"ref_task", Rule::Text},        {"ref_project_task", Rule::Text},
          {"ref_project", Rule::Text},   {"recur_weekday", Rule::Number}, {"reminder_at", Rule::Instant},
          {"reminder_time", Rule::Text}}},
        {"subtask",
         {{"task", Rule::Text},
          {"project_task", Rule::Text},
          {"title", Rule::Text, true},
          {"position", Rule::Number}}},
        {"taskcomment",
         {{"task", Rule::Text},
          {"project_task", Rule::Text},
          {"text", Rule::Text},
          {"author_name", Rule::Text}}},
        {"projecttask",
         {{"project", Rule::Text, true},
          {"title", Rule::Text, true},
          {"done_date", Rule::Date},
          {"position", Rule::Whole},
          {"status", Rule::Text},
          {"priority", Rule::Whole},
          {"description", Rule::Text},
          {"assignee_ids", Rule::JsonText},
          {"assignees", Rule::JsonText}}},
        {"projectupdate",
         {{"project", Rule::Text, true},
          {"text", Rule::Text},
          {"media", Rule::Text},
          {"author_name", Rule::Text}}},
        {"archiveentry",
         {{"date", Rule::Date, true},
          {"title", Rule::Text, true},
          {"task_type", Rule::Text},
          {"list_name", Rule::Text},
          {"project", Rule::Text},
          {"source_task_id", Rule::Text},
          {"space", Rule::Text}}},
        {"media",
         {{"url", Rule::Text},
          {"kind", Rule::Text},
          {"duration_ms", Rule::Whole},
          {"transcription_status", Rule::Text},
          {"transcript", Rule::Text},
          {"name", Rule::Text}}},
        {"attachment",
         {{"task", Rule::Text},
          {"note", Rule::Text},
          {"kind", Rule::Text},
          {"media", Rule::Text},
          {"media_url", Rule::Text},
          {"url", Rule::Text},
          {"title", Rule::Text},
          {"size", Rule::Number},
          {"position", Rule::Number}}},
    };
    return fields;
}

bool follows(Rule rule, const Json& value)
{
    // Null is settled before the switch, so the cases below deal with real values only. A list has
    // no null form: a task's "tags" may be left out or be [], but not null. Required fields are
    // guarded against null by ruleViolation.
    if (value.is_null())
        return rule != Rule::List;
    switch (rule) {
    case Rule::Text:
        return value.is_string();
    case Rule::Whole:
        // Stricter than Number: 3 passes both, while 3.5 and 3.0 pass only Number.
        return value.is_number_integer();
    case Rule::Number:
        return value.is_number();
    case Rule::Instant:
        return value.is_string() && parseInstant(value.get<std::string>()).has_value();
    case Rule::Date:
        return value.is_string() && isIsoDate(value.get<std::string>());
    case Rule::JsonText:
        // Text is accepted without being parsed here; assigneeIdsOf copes with text that turns out
        // not to be JSON.
        return value.is_string() || value.is_array();
    case Rule::List:
        return value.is_array();
    }
    return false;
}

} // namespace

const std::vector<std::string>& syncedEntities()
{
    static const std::vector<std::string> entities = {
        "tasklist",    "tag",         "note",          "project",      "task",  "subtask",
        "taskcomment", "projecttask", "projectupdate", "archiveentry", "media", "attachment"};
    return entities;
}

// A narrower set than syncedEntities: "archiveentry" and "media" are synced but not pushable.
// Unknown names give false.
bool isPushable(const std::string& entity)
{
    static const std::set<std::string> pushable = {"task",        "tasklist",     "note",        "project",
                                                   "projecttask", "subtask",      "taskcomment", "attachment",
                                                   "tag",         "projectupdate"};
    return pushable.contains(entity);
}

bool isSynced(const std::string& entity)
{
    return fieldsByEntity().contains(entity);
}

// Combines keys reserved in every entity with keys reserved in one: "author_name" is reserved for
// a "taskcomment" but not for a "task". An entity without an entry of its own still has the common
// four.
bool isServerControlled(const std::string& entity, const std::string& key)
{
    static const std::set<std::string> everywhere = {"id", "created_at", "updated_at", "deleted_at"};
    static const std::map<std::string, std::set<std::string>> byEntity = {
        {"tasklist", {"is_main", "shared_role", "owner_name"}},
        {"project", {"shared_role", "owner_name"}},
        {"taskcomment", {"author_name"}},
        {"projectupdate", {"author_name"}},
        {"projecttask", {"assignees"}},
        {"attachment", {"media_url"}},
    };
    if (everywhere.contains(key))
        return true;
    const auto it = byEntity.find(entity);
    return it != byEntity.end() && it->second.contains(key);
}

// Returns the first problem found, in table order, or nothing when the row is acceptable. Keys
// that the table does not list are ignored, so a row with extra keys still passes.
std::optional<std::string> ruleViolation(const std::string& entity, const Json& row)
{
    const auto it = fieldsByEntity().find(entity);
    if (it == fieldsByEntity().end())
        return "Unknown entity \"" + entity + "\".";
    // Has to come before the loop, which looks up keys and so needs an object.
    if (!row.is_object())
        return "Expected an object.";
    for (const Field& field : it->second) {
        // Absence is handled first because indexing a const Json with a missing key is undefined.
        if (!row.contains(field.key)) {
            if (field.required)
                return std::string("\"") + field.key + "\" is required.";
            continue;
        }
        const Json& value = row[field.key];
        // The extra null test is needed because follows accepts null for Text and Date, the rules
        // that required fields use. A "tag" with a null "name" fails here.
        if ((field.required && value.is_null()) || !follows(field.rule, value))
            return std::string("\"") + field.key + "\" has an invalid value.";
    }
    // The table can only mark single fields as required, so both parents are optional there and
    // the need for at least one is checked here. A subtask with just a "title" passes the loop and
    // is refused at this point.
    if ((entity == "subtask" || entity == "taskcomment") && !hasString(row, "task") &&
        !hasString(row, "project_task"))
        return "\"task\" or \"project_task\" is required.";
    return std::nullopt;
}

// The first key holding text wins, even if that text is empty: a row with "title" "" and "name"
// "Home" gives "". A comment has neither of the first two keys and is named by its text.
std::string titleOf(const Json& row)
{
    for (const char* key : {"title", "name", "text"}) {
        if (row.contains(key) && row[key].is_string())
            return row[key].get<std::string>();
    }
    return {};
}

// Accepts both forms that JsonText allows, a list or the same list written as text: "[3,5]" and
// [3,5] each give 3 and 5. The row itself must be an object, since value() throws on other types.
std::vector<qint64> assigneeIdsOf(const Json& row)
{
    const Json ids = row.value("assignee_ids", Json());
    // Parsing with exceptions turned off gives a discarded value for broken text, which is not an
    // array and so ends as an empty result.
    const Json list = ids.is_string() ? Json::parse(ids.get<std::string>(), nullptr, false) : ids;
    std::vector<qint64> result;
    if (!list.is_array())
        return result;
    for (const Json& id : list) {
        // Entries that are not integers are skipped without failing the rest, so [3,"x",5] gives 3
        // and 5. Order and duplicates are kept.
        if (id.is_number_integer())
            result.push_back(id.get<qint64>());
    }
    return result;
}

} // namespace tavrik::testserver
