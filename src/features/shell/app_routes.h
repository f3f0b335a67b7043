#pragma once

#include "core/routing/route_table.h"
#include "features/auth/login_controller.h"
#include "features/shell/route_paths.h"

#include <functional>

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

// The route table of the main window; screens that do not exist yet show a page with their title. The
// sign-in page takes its services from the composition root at every build.
std::vector<Route> appRoutes(AppServices& appServices, std::function<LoginServices()> loginServices);

} // namespace tavrik::ui
