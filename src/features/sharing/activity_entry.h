#pragma once

#include "platform/json.h"

#include <QString>

namespace tavrik {
class AppLocalizations;
}

namespace tavrik::ui {

// One change of a shared list or project as the activity sheet shows it.
struct ActivityEntry {
    const char* shape; // the outline of its icon
    QString who;       // "<actor> · <verb>"
    QString what;      // "<title> · <when>"
};

// Reads what the entry holds: a missing actor reads "?", a missing title leaves the line starting with
// " · ", and an "at" that is no ISO-8601 instant leaves the time out.
ActivityEntry describeSharedActivity(const Json& entry, const AppLocalizations& l10n,
                                     const QString& language);

} // namespace tavrik::ui
