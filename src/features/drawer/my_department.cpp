/*
 * Takes the user to a department's page, at once when a single one can be opened and through a
 * choice sheet when there are several. openMyDepartment picks the list: for an admin the
 * organisation's departments, fetched first, otherwise the managed ones read from the profile.
 * Both ways, and the fallback after a failed fetch, end in choose, which drops entries without a
 * usable id and does the routing.
 */
#include "features/drawer/my_department.h"

#include "core/app_services.h"
#include "core/l10n/localization.h"
#include "core/routing/router.h"
#include "data/api/api_client.h"
#include "features/drawer/drawer_profile.h"
#include "features/shared/choice_sheet.h"
#include "platform/continue_on.h"

#include <QPointer>

namespace tavrik::ui {

namespace {

QString idOf(const Json& department)
{
    const auto id = department.find("id");
    if (id == department.end() || id->is_null())
        return {};
    // A number and a text give the same result: 42 and "42" both become "42". dump() on a text
    // would keep its quotes, which would then end up in the route.
    return id->is_string() ? QString::fromStdString(id->get<std::string>())
                           : QString::fromStdString(id->dump());
}

void choose(QWidget* anchor, AppServices& appServices, const std::vector<Json>& departments)
{
    // The fetched list has not been through managedDepartments, so its entries are checked here as
    // well.
    std::vector<Json> openable;
    for (const Json& department : departments) {
        if (department.is_object() && !idOf(department).isEmpty())
            openable.push_back(department);
    }
    // The anchor is null when its widget was destroyed while the fetch ran; nothing is opened
    // then.
    if (openable.empty() || !anchor)
        return;
    Router& router = appServices.routerProvider.read();
    if (openable.size() == 1) {
        router.push(QStringLiteral("/department/") + idOf(openable.front()));
        return;
    }
    std::vector<SheetChoice> choices;
    for (const Json& department : openable) {
        choices.push_back(
            {idOf(department), textAt(department, "name"), QStringLiteral(":/assets/icons/department.svg")});
    }
    const QString header = appServices.localizationProvider.read().l10n().chooseDepartment();
    continueOn(
        &router, showChoiceSheet(anchor, header, choices),
        [&router](const std::optional<QString>& id) {
            if (id)
                router.push(QStringLiteral("/department/") + *id);
        },
        [](const std::exception_ptr&) {});
}

} // namespace

std::vector<Json> managedDepartments(const Json& profile)
{
    std::vector<Json> managed;
    const auto departments = profile.find("departments");
    if (departments == profile.end() || !departments->is_array())
        return managed;
    for (const Json& department : *departments) {
        // is_object comes first because value() throws on any other type. Only a real true counts:
        // a missing key, 1 or "true" does not.
        if (department.is_object() && department.value("is_manager", Json()) == Json(true) &&
            !idOf(department).isEmpty())
            managed.push_back(department);
    }
    return managed;
}

void openMyDepartment(QWidget* anchor, AppServices& appServices, const Json& profile)
{
    const auto organisation = profile.find("organisation");
    const bool admin = organisation != profile.end() && organisation->is_object() &&
                       textAt(*organisation, "role") == u"admin";
    if (!admin)
        return choose(anchor, appServices, managedDepartments(profile));
    // The answer comes later, so the anchor is held weakly and the failure handler keeps its own
    // copy of the profile.
    QPointer<QWidget> guard(anchor);
    AppServices* p = &appServices;
    continueOn(
        p, appServices.apiClientProvider.read().orgDepartments(),
        [guard, p](const std::vector<Json>& departments) { choose(guard, *p, departments); },
        [guard, p, profile](const std::exception_ptr&) { choose(guard, *p, managedDepartments(profile)); });
}

} // namespace tavrik::ui
