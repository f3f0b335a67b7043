#pragma once

#include "core/routing/route_table.h"
#include "features/shell/route_paths.h"

namespace tavrik {
class Providers;
}

namespace tavrik::ui {

// The route table of the main window; screens that do not exist yet show a page with their title.
std::vector<Route> appRoutes(Providers& providers);

} // namespace tavrik::ui
