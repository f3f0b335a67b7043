/*
 * Builds records from pulled rows by walking the field tables of server_fields.h. readRecord fills
 * the columns shared by all synced rows and then the entity's own, each through the JsonFields
 * call that its rule type selects. keysRead walks the same tables, so a stream reader that drops
 * every other key still keeps what readRecord looks at. A field added to a table is therefore
 * picked up by both.
 */
#include "data/sync/pull_rows.h"

#include "data/sync/server_fields.h"
#include "data/sync/sync_types.h"

#include <limits>
#include <type_traits>

namespace tavrik::sync {
namespace {

// The value under the key by the field's rule.
template <class Rule>
auto pulled(const JsonFields& row, const char* key, const Rule& rule)
{
    using namespace pull;
    // The rule's type picks the branch at compile time. A type not named here lands in the last
    // branch and compiles only if it has a key and a then. For an attachment's address that branch
    // takes the text of "media_url" when it is found, else it reads "url" with the empty text as
    // fallback.
    if constexpr (std::is_same_v<Rule, Text>)
        return row.text(key);
    else if constexpr (std::is_same_v<Rule, OptionalText>)
        return row.optionalText(key);
    else if constexpr (std::is_same_v<Rule, NonEmptyText>)
        return row.nonEmptyText(key);
    else if constexpr (std::is_same_v<Rule, TextOr>)
        return row.textOr(key, QLatin1String(rule.fallback));
    else if constexpr (std::is_same_v<Rule, Flag>)
        return row.flag(key);
    else if constexpr (std::is_same_v<Rule, Whole>)
        return row.whole(key, 0);
    else if constexpr (std::is_same_v<Rule, OptionalWhole>)
        return row.optionalWhole(key);
    else if constexpr (std::is_same_v<Rule, Number>)
        return row.number(key, 0);
    else if constexpr (std::is_same_v<Rule, OptionalNumber>)
        return row.optionalNumber(key);
    else if constexpr (std::is_same_v<Rule, Instant>)
        return row.instant(key);
    else if constexpr (std::is_same_v<Rule, OptionalInstant>)
        return row.optionalInstant(key);
    else if constexpr (std::is_same_v<Rule, OptionalJsonText>)
        return row.optionalJsonText(key);
    else if constexpr (std::is_same_v<Rule, JsonTextOr>)
        return row.optionalJsonText(key).value_or(QLatin1String(rule.fallback));
    else if constexpr (std::is_same_v<Rule, TextList>)
        return row.textList(key);
    else // Preferring another key
        return row.find(rule.key) ? row.text(rule.key) : pulled(row, key, rule.then);
}

template <class Record, class Fields>
void readFields(const JsonFields& row, const Fields& fields, Record& record)
{
    // The fold assigns in the table's order, and the first value that breaks its rule throws, so
    // no half-filled record is returned.
    std::apply(
        [&](const auto&... field) { ((record.*field.member = pulled(row, field.key, field.pull)), ...); },
        fields);
}

template <class Rule>
void addKeys(const char* key, const Rule& rule, std::vector<std::string>& keys)
{
    keys.emplace_back(key);
    // Only a Preferring rule has a then, so an attachment's "url" adds both "url" and "media_url".
    // One level is looked at: a Preferring inside another would need its key added as well.
    if constexpr (requires { rule.then; })
        keys.emplace_back(rule.key);
}

template <class Fields>
void addKeysOf(const Fields& fields, std::vector<std::string>& keys)
{
    std::apply([&](const auto&... field) { (addKeys(field.key, field.pull, keys), ...); }, fields);
}

} // namespace

template <class Record>
const std::vector<std::string>& keysRead()
{
    // Built once per record type, on the first call, and kept until the program ends, so callers
    // may hold the reference.
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> all;
        addKeysOf(syncedFields<Record>, all);
        addKeysOf(ServerFields<Record>::fields, all);
        return all;
    }();
    return keys;
}

const std::vector<std::string>& deletionKeys()
{
    // Must name each key that readDeletion reads, since the pull reader drops the others before
    // the row gets there.
    static const std::vector<std::string> keys{"entity", "id"};
    return keys;
}

template <class Record>
Record readRecord(const JsonFields& row)
{
    // A column that neither table names keeps the record's default value.
    Record record;
    readFields(row, syncedFields<Record>, record);
    readFields(row, ServerFields<Record>::fields, record);
    return record;
}

// The template's body is visible only in this source file, so other files can link only to the
// record types instantiated here. A new entity needs a line here and one among the keysRead
// instantiations below.
template db::TaskList readRecord(const JsonFields&);
template db::Tag readRecord(const JsonFields&);
template db::Note readRecord(const JsonFields&);
template db::Project readRecord(const JsonFields&);
template db::Task readRecord(const JsonFields&);
template db::SubTask readRecord(const JsonFields&);
template db::TaskComment readRecord(const JsonFields&);
template db::ProjectTask readRecord(const JsonFields&);
template db::ProjectUpdate readRecord(const JsonFields&);
template db::ArchiveEntry readRecord(const JsonFields&);
template db::MediaItem readRecord(const JsonFields&);
template db::Attachment readRecord(const JsonFields&);

template const std::vector<std::string>& keysRead<db::TaskList>();
template const std::vector<std::string>& keysRead<db::Tag>();
template const std::vector<std::string>& keysRead<db::Note>();
template const std::vector<std::string>& keysRead<db::Project>();
template const std::vector<std::string>& keysRead<db::Task>();
template const std::vector<std::string>& keysRead<db::SubTask>();
template const std::vector<std::string>& keysRead<db::TaskComment>();
template const std::vector<std::string>& keysRead<db::ProjectTask>();
template const std::vector<std::string>& keysRead<db::ProjectUpdate>();
template const std::vector<std::string>& keysRead<db::ArchiveEntry>();
template const std::vector<std::string>& keysRead<db::MediaItem>();
template const std::vector<std::string>& keysRead<db::Attachment>();

PulledDeletion readDeletion(const JsonFields& row)
{
    return {row.text("entity"), row.text("id")};
}

qint64 pulledSeq(const Json& answer)
{
    const auto it = answer.find("seq");
    // An unsigned number also counts as an integer in this JSON library, so it is tested first and
    // compared as unsigned: 9223372036854775808, one above the signed maximum, would turn negative
    // if read as qint64. So 42 passes, while -1, 1.0, the text "42" and a missing key all throw.
    if (it == answer.end() || !it->is_number_integer() ||
        (it->is_number_unsigned() ? it->get<quint64>() > quint64(std::numeric_limits<qint64>::max())
                                  : it->get<qint64>() < 0))
        throw SyncFormatError(
            QStringLiteral("malformed sync answer: \"seq\" must be a whole number of at least 0"));
    return it->get<qint64>();
}

} // namespace tavrik::sync
