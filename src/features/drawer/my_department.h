#pragma once

#include "platform/json.h"

#include <QWidget>

#include <vector>

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

// The departments of the profile that the user manages, those with an id.
std::vector<Json> managedDepartments(const Json& profile);

// Opens the user's department: an admin's from the organisation (the managed ones when the server
// cannot be reached), else the managed ones; one opens at once, several offer a choice in a sheet over the
// anchor's window.
void openMyDepartment(QWidget* anchor, AppServices& appServices, const Json& profile);

} // namespace tavrik::ui
