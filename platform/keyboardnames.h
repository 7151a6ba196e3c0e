// The X server's keyboard description, for what names keys by layout.
#pragma once

#include <string>

namespace zel::platform {

// Rules, model, layout, variant and options; false without a display or
// without the server's names.
bool keyboard_rulenames(std::string names[5]);

}  // namespace zel::platform
