#pragma once

#include "platform/json.h"

#include <QString>

#include <optional>

namespace tavrik::ui {

// What the drawer shows of the signed-in user's profile.
struct DrawerProfile {
    QString name;
    // The name's first letter upper-cased, "?" without a name.
    QString initial;
    QString email;
    // The organisation and the user's departments, when the profile has an organisation.
    std::optional<QString> organisationLine;
    std::optional<QString> avatarUrl;
    // An organisation admin, or the manager of at least one department.
    bool managesSomething = false;
};

// The text under that key of a profile object; empty when absent or not a text, so that a value of
// another type from the server never fails the view.
QString textAt(const Json& object, const char* key);

DrawerProfile drawerProfileOf(const Json& profile);

} // namespace tavrik::ui
