#pragma once

#include "features/onboarding/onboarding.h"

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

class AppShell;

// The services of the main window's onboarding, around its frame.
OnboardingServices onboardingServices(AppServices& appServices, AppShell& shell);

} // namespace tavrik::ui
