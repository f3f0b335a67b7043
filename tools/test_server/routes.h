#pragma once

#include "test_server/http_call.h"

namespace tavrik::testserver {

// Each adds one family of endpoints to the router.
void addSignInRoutes(Router& router);
void addAccountRoutes(Router& router);
void addIdentityProviderRoutes(Router& router);
void addSyncRoutes(Router& router);
void addMediaRoutes(Router& router);
void addSharingRoutes(Router& router);
void addPublicLinkRoutes(Router& router);
void addOrganisationRoutes(Router& router);
void addCalendarRoutes(Router& router);
void addAssistantRoutes(Router& router);
void addServiceRoutes(Router& router);

} // namespace tavrik::testserver
