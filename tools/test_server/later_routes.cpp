/*
 * Defines seven route groups as empty functions, so calling one leaves the router it is given
 * without new paths.
 */
#include "test_server/routes.h"

namespace tavrik::testserver {

void addIdentityProviderRoutes(Router&) {}
void addSharingRoutes(Router&) {}
void addPublicLinkRoutes(Router&) {}
void addOrganisationRoutes(Router&) {}
void addCalendarRoutes(Router&) {}
void addAssistantRoutes(Router&) {}
void addServiceRoutes(Router&) {}

} // namespace tavrik::testserver
