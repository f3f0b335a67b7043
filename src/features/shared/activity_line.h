#pragma once

#include "platform/json.h"

#include <QString>

namespace tavrik {
class AppLocalizations;
}

namespace tavrik::ui {

// What an entry of the server's activity feed tells, in the words its screens show it with.
enum class ActivityKind {
    deleted,
    commented,
    changedChecklist,
    changedAttachment,
    createdTask,
    changedTask,
    changedNote,
    postedUpdate,
    changedList,
    madeChange,
};

// The feed of one task tells the parts of that task apart; the feed of a shared list or project tells
// apart the kinds of item in it. Each reads an entry by its own rules, first match winning.
enum class ActivityFeed { task, shared };

// One entry as a screen shows it.
struct ActivityLine {
    ActivityKind kind = ActivityKind::changedTask;
    QString who;  // "<actor> · <verb>"
    QString what; // "<title> · <when>"
    bool operator==(const ActivityLine&) const = default;
};

// Reads what the entry holds and ignores the rest: a missing or wrong-typed key counts as null, a null
// actor reads "?", a null title leaves the second line starting with " · ", and an "at" that is no
// ISO-8601 instant leaves the time out.
ActivityLine describeActivity(const Json& entry, ActivityFeed feed, const AppLocalizations& l10n,
                              const QString& language);

} // namespace tavrik::ui
