/*
 * Keeps the server's refusals as one JSON object in a single key-value entry. recordPushOutcomes
 * reads the whole object, applies the outcomes in memory and writes it back at most once, so
 * another write to the entry between its read and its write would be lost. refusedChanges picks
 * one entity's part out of the same object, and watchRefusedChanges runs it as a live query.
 */
#include "data/sync/refused_changes.h"

#include "platform/json.h"

namespace tavrik::sync {
namespace {

QString refusedKey()
{
    return QString::fromLatin1(refusedChangesKey);
}

// An entry that cannot be read holds no refusal that could be shown; the next one recorded replaces it.
Json storedRefusals(sql::Connection& db)
{
    const std::optional<QString> stored = db::AppDatabase::getValue(db, refusedKey());
    std::optional<Json> refusals = stored ? parseJson(*stored) : std::nullopt;
    return refusals && refusals->is_object() ? std::move(*refusals) : Json::object();
}

} // namespace

void recordPushOutcomes(sql::Connection& db, const std::vector<PushOutcome>& outcomes)
{
    Json refusals = storedRefusals(db);
    bool changed = false;
    // Outcomes apply in order, so the last one for an id decides: refused and then accepted leaves
    // no refusal.
    for (const PushOutcome& outcome : outcomes) {
        const std::string entity = toStd(outcome.entity);
        const std::string id = toStd(outcome.id);
        if (outcome.refusal) {
            Json& ofEntity = refusals[entity];
            if (!ofEntity.is_object())
                ofEntity = Json::object();
            ofEntity[id] = toStd(*outcome.refusal);
            changed = true;
            continue;
        }
        const auto ofEntity = refusals.find(entity);
        if (ofEntity == refusals.end() || !ofEntity->is_object() || !ofEntity->contains(id))
            continue;
        ofEntity->erase(id);
        // An entity without refusals is removed too, so that an empty outer object means nothing
        // is left. If "task" holds only one id and that change is accepted, the id goes, then
        // "task", then the stored entry.
        if (ofEntity->empty())
            refusals.erase(ofEntity);
        changed = true;
    }
    // A push that changes no refusal writes nothing, so it does not mark the table as changed.
    if (!changed)
        return;
    if (refusals.empty()) {
        db.execute(QStringLiteral("DELETE FROM \"key_values\" WHERE \"key\" = ?"), {refusedKey()});
        db.markChanged(QStringLiteral("key_values"));
    } else {
        db::AppDatabase::setValue(db, refusedKey(), dumpJson(refusals));
    }
}

Refusals refusedChanges(sql::Connection& db, const QString& entity)
{
    const Json refusals = storedRefusals(db);
    const auto ofEntity = refusals.find(toStd(entity));
    Refusals found;
    if (ofEntity == refusals.end() || !ofEntity->is_object())
        return found;
    // A reason that is not text becomes an empty one, so the id still shows as refused.
    for (auto it = ofEntity->begin(); it != ofEntity->end(); ++it)
        found.insert(fromStd(it.key()), it->is_string() ? fromStd(it->get<std::string>()) : QString());
    return found;
}

std::unique_ptr<sql::LiveQuery<Refusals>> watchRefusedChanges(db::AppDatabase& store, const QString& entity)
{
    // The watch covers the whole table, not just this entry. The entity is captured by value
    // because the query outlives this call.
    return store.watch<Refusals>({QStringLiteral("key_values")},
                                 [entity](sql::Connection& db) { return refusedChanges(db, entity); });
}

} // namespace tavrik::sync
