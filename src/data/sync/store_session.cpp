/*
 * Keeps the sign-in mark as one stored value: openSession replaces it with a fresh UUID and
 * closeSession with an empty text, so two reads that differ show that the sign-in changed between
 * them.
 */
#include "data/sync/store_session.h"

#include "data/db/app_database.h"

#include <QUuid>

namespace tavrik::sync {

std::optional<QString> readSession(sql::Connection& db)
{
    return db::AppDatabase::getValue(db, QString::fromLatin1(sessionKey));
}

void openSession(sql::Connection& db)
{
    db::AppDatabase::setValue(db, QString::fromLatin1(sessionKey),
                              QUuid::createUuid().toString(QUuid::WithoutBraces));
}

void closeSession(sql::Connection& db)
{
    db::AppDatabase::setValue(db, QString::fromLatin1(sessionKey), QString());
}

bool isClosed(const std::optional<QString>& session)
{
    // A missing mark is not a closed one: nullopt gives false, an empty text true.
    return session && session->isEmpty();
}

QFuture<std::optional<QString>> readSession(db::AppDatabase& store)
{
    return store.run([](sql::Connection& db) { return readSession(db); });
}

QFuture<bool> isSignedOut(db::AppDatabase& store)
{
    return store.run([](sql::Connection& db) { return isClosed(readSession(db)); });
}

} // namespace tavrik::sync
