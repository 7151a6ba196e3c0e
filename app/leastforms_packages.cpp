// Least forms of projects: projects are recorded, not loaded.

#include <cstring>

#include "app/leastforms.h"

namespace zel::app::leastforms {

std::vector<std::string> &projectsLoaded() {
  static std::vector<std::string> loaded;
  return loaded;
}

}  // namespace zel::app::leastforms

extern "C" {

void project_init(void) {}
void project_shutdown(void) {}
void project_load(const char *name, short) { zel::app::leastforms::projectsLoaded().emplace_back(name ? name : ""); }
void project_unpack(const char *name, short) {
  zel::app::leastforms::projectsLoaded().push_back(std::string("unpack ") + (name ? name : ""));
}
void snippet_init(void) {}
void prototype_init5(void) {}

}  // extern "C"

