#include "data/sync/kept_changes.h"

#include "data/media/pending_upload.h"
#include "data/media/pending_uploads.h"

namespace tavrik::sync {
namespace {

const QString queueTable = QStringLiteral("pending_mutations");
const QString keyValuesTable = QStringLiteral("key_values");

QString uploadsKey()
{
    return QString::fromLatin1(media::PendingUploads::storageKey);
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
    const auto changed =
        db.selectOne(QStringLiteral("SELECT COUNT(*) FROM (SELECT DISTINCT \"entity\", \"entity_id\" "
                                    "FROM \"pending_mutations\")"));
    kept.count = int(changed ? changed->integer(0) : 0) + queuedRecordings(db);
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
            const KeptChanges kept = keptChanges(db);
            if (kept.count == 0) {
                clearExcept(db, false, {});
                return KeptChanges{};
            }
            clearExcept(db, true, {QString::fromLatin1(accountIdKey), uploadsKey()});
            return kept;
        });
    });
}

QFuture<void> clearForAccount(db::AppDatabase& store, const QString& accountId, bool keepChanges)
{
    return store.run([accountId, keepChanges](sql::Connection& db) {
        db.transaction([&] {
            clearExcept(db, keepChanges, keepChanges ? QStringList{uploadsKey()} : QStringList{});
            db::AppDatabase::setValue(db, QString::fromLatin1(accountIdKey), accountId);
        });
    });
}

} // namespace tavrik::sync
