/*
 * Reads a pull's answer from the device as a stream and cuts its entity lists into batches.
 * readPulled walks the top-level keys, looks each one up in a single table and sends a matching
 * list through readPulledList and readPulledRow. Each batch goes to the callback before the next
 * row is read, so the whole answer is never held at once. An error may surface after batches were
 * handed on, so the answer counts as complete only when readPulled returns.
 */
#include "data/sync/pull_reader.h"

#include "data/sync/pull_rows.h"
#include "data/sync/sync_types.h"
#include "platform/json_stream.h"

#include <algorithm>

namespace tavrik::sync {
namespace {

// A batch's bounds: enough rows to keep the store's statements busy, and few enough bytes that rows of
// long texts are never held by the hundred.
constexpr size_t batchRows = 512;
constexpr qint64 batchBytes = 4 * 1024 * 1024;

struct ListReading {
    const char* key;
    const std::vector<std::string>& (*keys)();
};

// Each entity here needs its keysRead instantiation in pull_rows.cpp. A list whose key has no
// entry is skipped like any unknown key.
constexpr ListReading listReadings[] = {
    {"tasklist", keysRead<db::TaskList>},
    {"tag", keysRead<db::Tag>},
    {"note", keysRead<db::Note>},
    {"project", keysRead<db::Project>},
    {"task", keysRead<db::Task>},
    {"subtask", keysRead<db::SubTask>},
    {"taskcomment", keysRead<db::TaskComment>},
    {"projecttask", keysRead<db::ProjectTask>},
    {"projectupdate", keysRead<db::ProjectUpdate>},
    {"archiveentry", keysRead<db::ArchiveEntry>},
    {"media", keysRead<db::MediaItem>},
    {"attachment", keysRead<db::Attachment>},
    {"deleted", deletionKeys},
};

const ListReading* readingOf(const std::string& key)
{
    for (const ListReading& reading : listReadings) {
        if (key == reading.key)
            return &reading;
    }
    return nullptr;
}

Json readPulledRow(JsonStream& stream, const std::vector<std::string>& keys)
{
    // The bad row must still be consumed, or the stream would not reach the next element. Its null
    // keeps the place, so firstIndex plus the offset in the batch still names a row's position in
    // the list.
    if (stream.peek() != JsonStream::Kind::object) {
        stream.skip();
        return Json();
    }
    Json row = Json::object();
    stream.enterObject();
    std::string key;
    while (stream.nextKey(key)) {
        if (std::find(keys.begin(), keys.end(), key) != keys.end())
            row[key] = stream.read(JsonFields::maxTextBytes);
        else
            stream.skip();
    }
    return row;
}

void readPulledList(JsonStream& stream, const ListReading& reading,
                    const std::function<void(PulledBatch&)>& take)
{
    const std::vector<std::string>& keys = reading.keys();
    PulledBatch batch{.key = reading.key};
    qint64 batchStart = stream.position();
    size_t index = 0;
    stream.enterArray();
    while (stream.nextElement()) {
        batch.rows.push_back(readPulledRow(stream, keys));
        ++index;
        // Checked after the row is added, so a batch may pass the byte bound by part of one row.
        // With short rows the first batch holds rows 0 to 511 and the next has firstIndex 512.
        if (batch.rows.size() == batchRows || stream.position() - batchStart >= batchBytes) {
            take(batch);
            // The callback may have moved the rows out; clearing makes the vector usable again
            // either way.
            batch.rows.clear();
            batch.firstIndex = index;
            batchStart = stream.position();
        }
    }
    if (!batch.rows.empty())
        take(batch);
}

} // namespace

PulledSummary readPulled(QIODevice& answer, const std::function<void(PulledBatch&)>& take)
{
    PulledSummary summary;
    try {
        JsonStream stream(answer);
        if (stream.peek() != JsonStream::Kind::object)
            throw SyncFormatError(QStringLiteral("malformed sync answer: not a JSON object"));
        stream.enterObject();
        std::string key;
        while (stream.nextKey(key)) {
            if (key == "seq") {
                // Kept without a check of its type or range, which pulledSeq makes.
                summary.values["seq"] = stream.read(JsonStream::maxKeyBytes);
                continue;
            }
            const ListReading* reading = readingOf(key);
            if (!reading) {
                stream.skip();
                continue;
            }
            const JsonStream::Kind kind = stream.peek();
            if (kind == JsonStream::Kind::array) {
                readPulledList(stream, *reading, take);
                summary.lists.push_back(key);
                continue;
            }
            // Null is consumed here and leaves the key out of the summary's lists, while an empty
            // array is listed although it yields no batch.
            if (kind != JsonStream::Kind::literal || !stream.read(0).is_null())
                throw SyncFormatError(QStringLiteral("malformed sync answer: \"%1\" is not a list")
                                          .arg(QString::fromStdString(key)));
        }
        stream.finish();
    } catch (const MalformedJson& error) {
        throw SyncFormatError(
            QStringLiteral("malformed sync answer: %1").arg(QString::fromUtf8(error.what())));
    }
    return summary;
}

} // namespace tavrik::sync
