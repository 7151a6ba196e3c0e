// The ordered start-up of the user-interface classes (jpatcher_api_init,
// declared with the other start-up steps in app/leastforms.h).
#pragma once

#include <vector>

#include "app/startup.h"

namespace zel::app {

// The steps in their order, with their log names; a step not built yet has
// no function.
std::vector<Step> uiClassSteps();

}  // namespace zel::app
