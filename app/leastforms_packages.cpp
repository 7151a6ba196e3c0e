// Least form of project archives: archives are recorded, not unpacked.

#include <cstring>

#include "app/leastforms.h"

namespace zel::app::leastforms {

std::vector<std::string> &projectsUnpacked() {
  static std::vector<std::string> unpacked;
  return unpacked;
}

}  // namespace zel::app::leastforms

extern "C" {

void project_unpack(const char *name, short) {
  zel::app::leastforms::projectsUnpacked().push_back(std::string("unpack ") + (name ? name : ""));
}

}  // extern "C"

