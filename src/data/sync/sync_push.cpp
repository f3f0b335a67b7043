#include "data/sync/sync_push.h"

#include "data/db/gen/tables.h"

#include <QDebug>
#include <QHash>

namespace tavrik::sync {
namespace {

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

} // namespace

QString utcTimestamp(const QDateTime& time)
{
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

PushBatch readPushBatch(sql::Connection& db)
{
    PushBatch batch;
    QHash<QString, size_t> placeOfKey;
    const std::vector<db::PendingMutation> rows =
        sql::select<db::PendingMutationsTable>(db, QStringLiteral("ORDER BY \"seq\""));
    for (const db::PendingMutation& row : rows) {
        batch.lastSeq = row.seq;
        std::optional<Json> data = parseJson(row.data);
        if (!data || !data->is_object()) {
            qDebug().noquote() << QStringLiteral("sync: kept unreadable queued change %1 (%2 %3)")
                                      .arg(row.seq)
                                      .arg(row.entity, row.entityId);
            batch.unreadable.push_back(row.seq);
            continue;
        }
        Json change = Json::object();
        change["entity"] = row.entity;
        change["id"] = row.entityId;
        change["op"] = row.op;
        change["data"] = std::move(*data);
        change["updated_at"] = utcTimestamp(row.updatedAt);
        const QString key = row.entity + QLatin1Char(':') + row.entityId;
        const auto place = placeOfKey.constFind(key);
        if (place == placeOfKey.cend()) {
            placeOfKey.insert(key, batch.mutations.size());
            batch.mutations.push_back(std::move(change));
        } else {
            batch.mutations[*place] = std::move(change);
        }
    }
    return batch;
}

void deletePushed(sql::Connection& db, const PushBatch& batch)
{
    const QString deleteRange =
        QStringLiteral("DELETE FROM \"pending_mutations\" WHERE \"seq\" > ? AND \"seq\" <= ?");
    db.transaction([&] {
        qint64 from = 0;
        for (const qint64 kept : batch.unreadable) {
            db.execute(deleteRange, {from, kept - 1});
            from = kept;
        }
        db.execute(deleteRange, {from, batch.lastSeq});
    });
    db.markChanged(QStringLiteral("pending_mutations"));
}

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
        if (status == result.end() || !status->is_string())
            continue;
        const std::string& kind = status->get_ref<const std::string&>();
        if (kind == "rejected") {
            const QString entity = requiredText(result, "entity");
            const QString id = requiredText(result, "id");
            const QString error = textOf(result.value("error", Json()));
            qDebug().noquote() << QStringLiteral("sync: rejected %1 %2: %3").arg(entity, id, error);
            conflicts.push_back({QStringLiteral("Rejected: ") + error, true});
        } else if (kind == "conflict") {
            requiredText(result, "entity");
            requiredText(result, "id");
            conflicts.push_back({conflictLabel(result), false});
        }
    }
    return conflicts;
}

} // namespace tavrik::sync
