/*
 * Turns the profile JSON into the values the drawer shows. Missing fields and fields of the wrong
 * type count as empty text, so a partial profile still gives a usable result.
 */
#include "features/drawer/drawer_profile.h"

#include <QStringList>

namespace tavrik::ui {

QString textAt(const Json& object, const char* key)
{
    if (!object.is_object())
        return {};
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return {};
    return QString::fromStdString(found->get<std::string>());
}

namespace {

// Tells an empty text from a missing one, which textAt returns alike.
bool hasText(const Json& object, const char* key)
{
    const auto found = object.find(key);
    return found != object.end() && found->is_string();
}

} // namespace

DrawerProfile drawerProfileOf(const Json& profile)
{
    DrawerProfile shown;
    if (!profile.is_object()) {
        shown.initial = QStringLiteral("?");
        return shown;
    }
    shown.email = textAt(profile, "email");
    // Only a missing username falls back to the email: one starting with "ann@" gives "ann" and
    // the initial "A". An empty username stays empty and gives "?".
    if (hasText(profile, "username"))
        shown.name = textAt(profile, "username");
    else if (const qsizetype at = shown.email.indexOf(u'@'); at >= 0)
        shown.name = shown.email.left(at);
    shown.initial = shown.name.isEmpty() ? QStringLiteral("?") : shown.name.left(1).toUpper();

    const QString avatar = textAt(profile, "avatar_url");
    if (!avatar.isEmpty())
        shown.avatarUrl = avatar;

    const auto departments = profile.find("departments");
    const bool hasDepartments = departments != profile.end() && departments->is_array();
    const auto organisation = profile.find("organisation");
    if (organisation != profile.end() && organisation->is_object()) {
        QStringList parts{textAt(*organisation, "name")};
        if (hasDepartments) {
            for (const Json& department : *departments)
                parts << textAt(department, "name");
        }
        // Nameless parts go before the join, so "North", "" and "Sales" give "North · Sales"
        // without a stray separator.
        parts.removeAll(QString());
        shown.organisationLine = parts.join(QStringLiteral(" · "));
        shown.managesSomething = textAt(*organisation, "role") == u"admin";
    }
    if (hasDepartments) {
        for (const Json& department : *departments) {
            // Only the boolean true counts, not 1 or "true". The is_object check comes first
            // because value() throws on other types.
            if (department.is_object() && department.value("is_manager", Json()) == Json(true))
                shown.managesSomething = true;
        }
    }
    return shown;
}

} // namespace tavrik::ui
