#pragma once

#include "platform/json.h"

#include <QString>

namespace tavrik {
class AppLocalizations;
}

namespace tavrik::ui {

enum class ActivityKind { deleted, commented, checklist, attachment, created, changed };

// One item of the server's activity as the side panel shows it.
struct ActivityLine {
    ActivityKind kind = ActivityKind::changed;
    QString who;  // "<actor> · <verb>"
    QString what; // "<title> · <when>"
    bool operator==(const ActivityLine&) const = default;
};

// Reads what the item holds and ignores the rest: a missing or wrong-typed key counts as null, and an
// "at" that is no ISO-8601 moment leaves the time out.
ActivityLine describeActivity(const Json& item, const AppLocalizations& l10n, const QString& language);

} // namespace tavrik::ui
