#pragma once

#include "data/db/app_database.h"

#include <QHash>

#include <optional>
#include <vector>

namespace tavrik::sync {

// The changes the server refused and that it has not taken since, kept so that what it never took does
// not look accepted here, after a restart too: a JSON object from entity name to an object from id to the
// server's reason. The rows themselves stay as they are: the user's text is not lost.
inline constexpr const char* refusedChangesKey = "refused_changes";

// What one push result says of one change: refused with the server's reason, or answered otherwise.
struct PushOutcome {
    QString entity;
    QString id;
    std::optional<QString> refusal;

    bool operator==(const PushOutcome&) const = default;
};

// From id to the server's reason, for the refused changes of one entity.
using Refusals = QHash<QString, QString>;

// Records the refusals among the outcomes and forgets those of changes answered otherwise.
void recordPushOutcomes(sql::Connection& db, const std::vector<PushOutcome>& outcomes);

Refusals refusedChanges(sql::Connection& db, const QString& entity);
std::unique_ptr<sql::LiveQuery<Refusals>> watchRefusedChanges(db::AppDatabase& store, const QString& entity);

} // namespace tavrik::sync
