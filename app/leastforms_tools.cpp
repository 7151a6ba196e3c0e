// Least forms of the tool windows.

#include <string>

#include "app/leastforms.h"

namespace zel::app::leastforms {
std::vector<std::string> &menuRequests() {
  static std::vector<std::string> requests;
  return requests;
}
}  // namespace zel::app::leastforms
