// Least forms of documentation and learning: tours are recorded, not shown.

#include "app/leastforms.h"

extern "C" void zel_showtour(const char *name) {
  zel::app::leastforms::menuRequests().push_back(std::string("showtour ") + (name ? name : ""));
}
