// Where named resources come from on this platform.
#pragma once

namespace zel::graphics {

// The bundle value that names the program's own resources.
const void *main_bundle();

}  // namespace zel::graphics
