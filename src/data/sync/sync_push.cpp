/*
 * Turns the queued local changes into one request body, sends it, and clears from the queue what
 * the server has answered for. pushQueue drives the rest: readPushBatch runs on the store's
 * worker, the answer is checked on the context's thread, deletion and outcomes go back to the
 * worker in one transaction, and the conflicts are read last. The PushBatch ties both ends
 * together: its last sequence number and its list of unreadable rows bound the deletion, so a
 * change queued while the request was under way waits for the next push.
 */
#include "data/sync/sync_push.h"

#include <QDate>
#include <QDebug>
#include <QHash>

#include <cstdio>
#include <string_view>

namespace tavrik::sync {
namespace {

// Text comes through without quotes and null as an empty text; any other value is shown as its
// JSON, so the number 42 gives "42".
QString textOf(const Json& value)
{
    if (value.is_string())
        return fromStd(value.get_ref<const std::string&>());
    if (value.is_null())
        return {};
    return dumpJson(value);
}

// Entity and id of a result that is told to the user.
QString requiredText(const Json& result, const char* key)
{
    const auto it = result.find(key);
    if (it == result.end() || !it->is_string())
        throw SyncFormatError(
            QStringLiteral("malformed push answer: a result without text \"%1\"").arg(QLatin1String(key)));
    return fromStd(it->get_ref<const std::string&>());
}

// The title, name or text of the server's version of the entity; the first one present counts.
QString conflictLabel(const Json& result)
{
    const auto server = result.find("server");
    if (server == result.end() || server->is_null())
        return {};
    if (!server->is_object())
        throw SyncFormatError(QStringLiteral("malformed push answer: \"server\" is not an object"));
    // A null entry counts as absent: a null title with the name "Home" gives "Home". An entry of
    // another type throws instead of passing the turn to the next key.
    for (const char* key : {"title", "name", "text"}) {
        const auto it = server->find(key);
        if (it == server->end() || it->is_null())
            continue;
        if (!it->is_string())
            throw SyncFormatError(QStringLiteral("malformed push answer: the conflict's \"%1\" is not text")
                                      .arg(QLatin1String(key)));
        return fromStd(it->get_ref<const std::string&>());
    }
    return {};
}

// Stored texts are UTF-8 already: only quotes, backslashes and control characters need escaping.
void appendJsonString(QByteArray& out, std::string_view text)
{
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        // Plain char may be signed. Without the cast, the bytes of non-ASCII UTF-8 characters
        // could be negative, pass the test below 0x20 and be escaped as control characters.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            out += "\\u00";
            out += hex[byte >> 4];
            out += hex[byte & 0xF];
        } else {
            out += c;
        }
    }
    out += '"';
}

// Writes the timestamp into the buffer; returns its length. The push writes it straight into the body.
int writeUtcTimestamp(char (&text)[40], qint64 msecsSinceEpoch)
{
    constexpr qint64 msecsPerDay = 86'400'000;
    constexpr qint64 unixEpochJulianDay = 2'440'588;
    // Division truncates towards zero, so a time before 1970 needs one day less. For -1 the
    // quotient is 0 and the remainder negative: days becomes -1 and inDay 86399999, which is
    // 1969-12-31T23:59:59.999Z.
    const qint64 days = msecsSinceEpoch / msecsPerDay - (msecsSinceEpoch % msecsPerDay < 0 ? 1 : 0);
    const qint64 inDay = msecsSinceEpoch - days * msecsPerDay;
    const QDate date = QDate::fromJulianDay(unixEpochJulianDay + days);
    // A four-digit year gives 24 characters, well within the buffer, so the returned length is the
    // length written.
    return std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", date.year(), date.month(),
                         date.day(), int(inDay / 3'600'000), int(inDay / 60'000 % 60), int(inDay / 1000 % 60),
                         int(inDay % 1000));
}

} // namespace

// The payload is copied into the request as it stands, so it must be valid JSON by itself, and an
// object: blank text, "[1]" and a cut-off object all fail. The pull applies the same test to the
// queue, so both agree on which changes are still to be sent.
bool isSendablePayload(std::string_view data)
{
    const size_t first = data.find_first_not_of(" \t\n\r");
    return first != std::string_view::npos && data[first] == '{' && Json::accept(data.begin(), data.end());
}

QString utcTimestamp(qint64 msecsSinceEpoch)
{
    char text[40];
    return QString::fromLatin1(text, writeUtcTimestamp(text, msecsSinceEpoch));
}

// The queue is read in place and written straight into the request: turning each row into values
// first (times into local date-times, payloads into JSON values) would cost more than the rest.
PushBatch readPushBatch(sql::Connection& db)
{
    PushBatch batch;
    std::vector<QByteArray> changes;
    // Maps "entity:id" to an index in `changes`, so that a row changed several times is sent once.
    QHash<QByteArray, size_t> placeOfKey;
    db.query(QStringLiteral("SELECT \"seq\", \"entity\", \"entity_id\", \"op\", \"data\", \"updated_at\" "
                            "FROM \"pending_mutations\" ORDER BY \"seq\""),
             {}, [&](const sql::Statement& row) {
                 const qint64 seq = row.integer(0);
                 // These views are used within this call alone; `change` and `key` copy what must
                 // outlive the row.
                 const std::string_view entity = row.utf8(1);
                 const std::string_view entityId = row.utf8(2);
                 const std::string_view data = row.utf8(4);
                 // Set before the payload is checked, so the range also spans unreadable rows;
                 // deletePushed steps around those.
                 batch.lastSeq = seq;
                 if (!isSendablePayload(data)) {
                     qDebug().noquote() << QStringLiteral("sync: kept unreadable queued change %1 (%2 %3)")
                                               .arg(seq)
                                               .arg(row.text(1), row.text(2));
                     // Ascending, since the query orders by "seq"; deletePushed relies on that.
                     batch.unreadable.push_back(seq);
                     return;
                 }
                 QByteArray change;
                 // The 96 leaves room for the field names, quotes, timestamp and a short op.
                 // Escapes may exceed it, which costs no more than a reallocation.
                 change.reserve(qsizetype(data.size() + entity.size() + entityId.size() + 96));
                 change += "{\"entity\":";
                 appendJsonString(change, entity);
                 change += ",\"id\":";
                 appendJsonString(change, entityId);
                 change += ",\"op\":";
                 appendJsonString(change, row.utf8(3));
                 change += ",\"data\":";
                 change.append(data.data(), qsizetype(data.size()));
                 change += ",\"updated_at\":\"";
                 char stamp[40];
                 // The queue holds seconds: 1700000000 becomes 1700000000000 and is sent as
                 // 2023-11-14T22:13:20.000Z.
                 change.append(stamp, writeUtcTimestamp(stamp, row.integer(5) * 1000));
                 change += "\"}";
                 QByteArray key(entity.data(), qsizetype(entity.size()));
                 key += ':';
                 key.append(entityId.data(), qsizetype(entityId.size()));
                 const auto place = placeOfKey.constFind(key);
                 if (place == placeOfKey.cend()) {
                     // Taken before the push_back, the size is the index the change is about to
                     // get.
                     placeOfKey.insert(key, changes.size());
                     changes.push_back(std::move(change));
                 } else {
                     // The later change replaces the earlier one whole, in its place. If one row
                     // is queued as 3 and 9 with others between, it goes out where 3 stood, with
                     // the op, data and time of 9.
                     changes[*place] = std::move(change);
                 }
             });
    // The opening text is 14 bytes and the closing one 2; each change adds one for its comma.
    qsizetype size = 16;
    for (const QByteArray& change : changes)
        size += change.size() + 1;
    batch.body.reserve(size);
    batch.body += "{\"mutations\":[";
    for (size_t i = 0; i < changes.size(); ++i) {
        if (i > 0)
            batch.body += ',';
        batch.body += changes[i];
    }
    batch.body += "]}";
    // Counts what is sent, without unreadable rows and replaced changes.
    batch.count = changes.size();
    return batch;
}

void deletePushed(sql::Connection& db, const PushBatch& batch)
{
    const QString deleteRange =
        QStringLiteral("DELETE FROM \"pending_mutations\" WHERE \"seq\" > ? AND \"seq\" <= ?");
    db.transaction([&] {
        qint64 from = 0;
        // Deletes the gaps between the kept rows. With 4 and 7 unreadable and 9 as the last, it
        // removes 1 to 3, 5 to 6 and, after the loop, 8 to 9. Replaced changes go too, as their
        // row's last change was sent.
        for (const qint64 kept : batch.unreadable) {
            db.execute(deleteRange, {from, kept - 1});
            from = kept;
        }
        db.execute(deleteRange, {from, batch.lastSeq});
    });
    db.markChanged(QStringLiteral("pending_mutations"));
}

// Checks the outer shape alone; the entries of the list are left to the functions that read them.
void checkPushAnswer(const Json& answer)
{
    if (!answer.is_object() || !answer.contains("results") || !answer.at("results").is_array())
        throw SyncFormatError(QStringLiteral("malformed push answer: no \"results\" list"));
}

std::vector<SyncConflict> conflictsOf(const Json& answer)
{
    checkPushAnswer(answer);
    std::vector<SyncConflict> conflicts;
    for (const Json& result : answer.at("results")) {
        if (!result.is_object())
            throw SyncFormatError(QStringLiteral("malformed push answer: a result is not an object"));
        const auto status = result.find("status");
        // A result without a text status is passed over, and a status other than the two below
        // yields no conflict.
        if (status == result.end() || !status->is_string())
            continue;
        const std::string& kind = status->get_ref<const std::string&>();
        if (kind == "rejected") {
            const QString entity = requiredText(result, "entity");
            const QString id = requiredText(result, "id");
            const QString error = textOf(result.value("error", Json()));
            qDebug().noquote() << QStringLiteral("sync: rejected %1 %2: %3").arg(entity, id, error);
            conflicts.push_back({error, true});
        } else if (kind == "conflict") {
            // Called for the check alone: a conflict without its entity or id throws, though
            // neither text is passed on.
            requiredText(result, "entity");
            requiredText(result, "id");
            conflicts.push_back({conflictLabel(result), false});
        }
    }
    return conflicts;
}

// Skips a result it cannot use, where conflictsOf may throw: it runs inside the transaction that
// clears the queue, and a throw there would undo the deletion. The answer must have passed
// checkPushAnswer first.
std::vector<PushOutcome> outcomesOf(const Json& answer)
{
    std::vector<PushOutcome> outcomes;
    for (const Json& result : answer.at("results")) {
        if (!result.is_object())
            continue;
        const auto entity = result.find("entity");
        const auto id = result.find("id");
        const auto status = result.find("status");
        if (entity == result.end() || !entity->is_string() || id == result.end() || !id->is_string() ||
            status == result.end() || !status->is_string())
            continue;
        PushOutcome outcome{fromStd(entity->get_ref<const std::string&>()),
                            fromStd(id->get_ref<const std::string&>()), std::nullopt};
        // Without an "error" the refusal is an empty text but still set, which tells it from a
        // change that was not rejected.
        if (status->get_ref<const std::string&>() == "rejected")
            outcome.refusal = textOf(result.value("error", Json()));
        outcomes.push_back(std::move(outcome));
    }
    return outcomes;
}

// The store and the client are captured by reference and must outlive the returned future's chain.
// If the request fails or the answer has the wrong shape, the later steps are skipped and the
// queue stays whole for another push.
QFuture<std::vector<SyncConflict>> pushQueue(db::AppDatabase& store, SyncEndpoint& client, QObject* context)
{
    using Conflicts = std::vector<SyncConflict>;
    // Shared, because the batch is needed again after the answer: its body for the request, its
    // sequence numbers for the deletion.
    return store.run([](sql::Connection& db) { return std::make_shared<const PushBatch>(readPushBatch(db)); })
        .then(context,
              [&store, &client, context](std::shared_ptr<const PushBatch> batch) {
                  if (batch->isEmpty())
                      return QtFuture::makeReadyFuture(Conflicts());
                  return client.push(batch->body)
                      .then(context,
                            [&store, batch, context](SyncEndpoint::Answer answer) {
                                // Only an answer the server could have given keeps its promise that the
                                // changes arrived.
                                checkPushAnswer(*answer);
                                // With the queue, so that a refused change never looks sent.
                                return store
                                    .run([batch, answer](sql::Connection& db) {
                                        db.transaction([&] {
                                            deletePushed(db, *batch);
                                            recordPushOutcomes(db, outcomesOf(*answer));
                                        });
                                    })
                                    .then(context, [answer] { return conflictsOf(*answer); });
                            })
                      .unwrap();
              })
        .unwrap();
}

} // namespace tavrik::sync
