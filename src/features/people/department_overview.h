#pragma once

#include "platform/json.h"

#include <QString>

#include <vector>

namespace tavrik {
class AppLocalizations;
}

namespace tavrik::ui {

// The employee orders of the department overview.
namespace departmentSort {
inline const QString name = QStringLiteral("name");
inline const QString open = QStringLiteral("open");
inline const QString oldest = QStringLiteral("oldest");
} // namespace departmentSort

// A manager's or employee's display name: "name", else "username", else "email", else empty; a value
// that is not a map counts as an empty one.
QString userDisplayName(const Json& user);

// The employees in the chosen order: by name, by most open tasks, or oldest open task first (those
// without an open task last); any other choice sorts by name.
std::vector<Json> sortedEmployees(std::vector<Json> employees, const QString& sort);

// The overview's header line: the manager, the member count (the employees counted when the server sends
// none) and the time of "generated_at" when it reads as an instant, joined by " · ".
QString departmentHeaderLine(const Json& overview, const AppLocalizations& l10n);

// The overview's lists; absent or not a list gives none.
std::vector<Json> listAt(const Json& map, const char* key);

// Whether an employee's card starts open: at most five tasks.
bool cardStartsOpen(const Json& employee);

// An age in days is drawn in red from two weeks on.
constexpr int lateDays = 14;

} // namespace tavrik::ui
