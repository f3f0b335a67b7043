#pragma once

#include "data/db/app_database.h"
#include "platform/sql/connection.h"

#include <QString>

#include <optional>

namespace tavrik::sync {

// Which sign-in the store's rows belong to. Every sign-in and sign-out gives the store a new mark, so
// that a sync answer asked for under one sign-in is never written under the next, whichever window of
// the profile asked for it with whichever tokens it still held.
inline constexpr const char* sessionKey = "store_session";

// None in a store written before the mark existed (it syncs as it did); empty once signed out.
std::optional<QString> readSession(sql::Connection& db);
// A new mark for the account that signs in.
void openSession(sql::Connection& db);
// The store belongs to no one until the next sign-in: no answer is written into it.
void closeSession(sql::Connection& db);
bool isClosed(const std::optional<QString>& session);
// The store's mark, read on its worker.
QFuture<std::optional<QString>> readSession(db::AppDatabase& store);
// Whether a window of the profile has signed out and no sign-in has claimed the store since: the
// sign-in that any window may still hold is over.
QFuture<bool> isSignedOut(db::AppDatabase& store);

} // namespace tavrik::sync
