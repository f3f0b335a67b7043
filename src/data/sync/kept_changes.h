#pragma once

#include "data/db/app_database.h"

#include <optional>

namespace tavrik::sync {

// The changes made on this computer that never reached the server, kept when the sign-in ends on its own
// so that the next sign-in to the same account sends them.
struct KeptChanges {
    // Queued changes (one per changed item), queued recordings and note texts whose save failed.
    int count = 0;
    // The id of the account they were made in; none when the store never learnt it.
    std::optional<QString> owner;
    bool operator==(const KeptChanges&) const = default;
};

// The key-value entry that holds the signed-in account's id, written at sign-in and with the profile.
inline constexpr const char* accountIdKey = "my_user_id";
// The key-value entry of note texts whose save failed: a JSON object from note id to text.
inline constexpr const char* unsavedNoteTextsKey = "unsaved_note_texts";

KeptChanges keptChanges(sql::Connection& db);
QFuture<KeptChanges> keptChanges(db::AppDatabase& store);

// Empties every table but the queue of changes, the queued recordings and the unsaved note texts, which
// stay with the id of their account; with nothing kept, empties everything. One transaction; gives what
// it kept. Until the next sign-in no sync answer is written into the store.
QFuture<KeptChanges> clearKeepingChanges(db::AppDatabase& store);

// Empties the store for the account that signs in and records its id. keepChanges keeps the queue, the
// queued recordings and the unsaved note texts for the account that made them; otherwise they go with
// the rest.
QFuture<void> clearForAccount(db::AppDatabase& store, const QString& accountId, bool keepChanges);

// Empties everything at a sign-out; until the next sign-in no sync answer is written into the store.
QFuture<void> clearForSignOut(db::AppDatabase& store);

} // namespace tavrik::sync
