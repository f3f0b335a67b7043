#include "data/sync/kept_changes.h"

#include "data/media/pending_upload.h"
#include "data/media/pending_uploads.h"
#include "data/sync/store_session.h"
#include "platform/json.h"

#include <QSet>

namespace tavrik::sync {
namespace {

const QString queueTable = QStringLiteral("pending_mutations");
const QString keyValuesTable = QStringLiteral("key_values");

QString uploadsKey()
{
    return QString::fromLatin1(media::PendingUploads::storageKey);
}

QString noteTextsKey()
{
    return QString::fromLatin1(unsavedNoteTextsKey);
}

// The keys kept with the queue: what was never sent lives there too.
QStringList keptKeys()
{
    return {uploadsKey(), noteTextsKey()};
}

int queuedRecordings(sql::Connection& db)
{
    const std::optional<QString> stored = db::AppDatabase::getValue(db, uploadsKey());
    try {
        return int(media::parsePendingUploads(stored).size());
    } catch (const media::PendingUploadsError&) {
        // Unreadable, yet it may hold recordings: kept and counted as one, never dropped unseen.
        return 1;
    }
}

// Notes with a kept text that the queue does not already count.
int unsavedNoteTexts(sql::Connection& db)
{
    const std::optional<QString> stored = db::AppDatabase::getValue(db, noteTextsKey());
    if (!stored)
        return 0;
    const std::optional<Json> texts = parseJson(*stored);
    // Unreadable, yet it may hold texts: kept and counted as one, never dropped unseen.
    if (!texts || !texts->is_object())
        return 1;
    QSet<QString> queued;
    for (const sql::Row& row :
         db.select(QStringLiteral("SELECT DISTINCT \"entity_id\" FROM \"pending_mutations\" "
                                  "WHERE \"entity\" = 'note'")))
        queued.insert(row.text(0));
    int count = 0;
    for (auto text = texts->begin(); text != texts->end(); ++text)
        count += queued.contains(fromStd(text.key())) ? 0 : 1;
    return count;
}

// Every table emptied but the queue and the key-value entries named; one transaction, every table
// marked changed.
void clearExcept(sql::Connection& db, bool keepQueue, const QStringList& keptKeys)
{
    db.transaction([&] {
        for (const QString& table : db::AppDatabase::allTableNames()) {
            if (keepQueue && table == queueTable)
                continue;
            if (table == keyValuesTable && !keptKeys.isEmpty()) {
                QStringList marks;
                std::vector<sql::Value> args;
                for (const QString& key : keptKeys) {
                    marks << QStringLiteral("?");
                    args.emplace_back(key);
                }
                db.execute(QStringLiteral("DELETE FROM \"key_values\" WHERE \"key\" NOT IN (%1)")
                               .arg(marks.join(u',')),
                           args);
            } else {
                db.execute(QStringLiteral("DELETE FROM \"%1\"").arg(table));
            }
            db.markChanged(table);
        }
    });
}

} // namespace

KeptChanges keptChanges(sql::Connection& db)
{
    KeptChanges kept;
    // A list queued only because a task in it changed (the change just before it, at the same time)
    // is not a change the user made to the list.
    const auto changed = db.selectOne(QStringLiteral(
        "SELECT COUNT(*) FROM (SELECT DISTINCT \"entity\", \"entity_id\" FROM \"pending_mutations\" AS m "
        "WHERE m.\"entity\" <> 'tasklist' OR m.\"op\" <> 'upsert' OR NOT EXISTS (SELECT 1 FROM "
        "\"pending_mutations\" AS p "
        "WHERE p.\"seq\" = m.\"seq\" - 1 AND p.\"entity\" <> 'tasklist' "
        "AND p.\"updated_at\" = m.\"updated_at\"))"));
    kept.count = int(changed ? changed->integer(0) : 0) + queuedRecordings(db) + unsavedNoteTexts(db);
    kept.owner = db::AppDatabase::getValue(db, QString::fromLatin1(accountIdKey));
    if (kept.owner && kept.owner->isEmpty())
        kept.owner.reset();
    return kept;
}

QFuture<KeptChanges> keptChanges(db::AppDatabase& store)
{
    return store.run([](sql::Connection& db) { return keptChanges(db); });
}

QFuture<KeptChanges> clearKeepingChanges(db::AppDatabase& store)
{
    return store.run([](sql::Connection& db) {
        return db.transaction([&] {
            KeptChanges kept = keptChanges(db);
            if (kept.count == 0) {
                clearExcept(db, false, {});
                kept = {};
            } else {
                clearExcept(db, true, keptKeys() << QString::fromLatin1(accountIdKey));
            }
            closeSession(db);
            return kept;
        });
    });
}

QFuture<void> clearForAccount(db::AppDatabase& store, const QString& accountId, bool keepChanges)
{
    return store.run([accountId, keepChanges](sql::Connection& db) {
        db.transaction([&] {
            clearExcept(db, keepChanges, keepChanges ? keptKeys() : QStringList{});
            db::AppDatabase::setValue(db, QString::fromLatin1(accountIdKey), accountId);
            openSession(db);
        });
    });
}

QFuture<void> clearForSignOut(db::AppDatabase& store)
{
    return store.run([](sql::Connection& db) {
        db.transaction([&] {
            clearExcept(db, false, {});
            closeSession(db);
        });
    });
}

} // namespace tavrik::sync
