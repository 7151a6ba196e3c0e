// Least forms of documentation and learning: lessons are recorded, not shown.

#include "app/leastforms.h"

namespace zel::app::leastforms {

std::vector<std::string> &lessonsOpened() {
  static std::vector<std::string> opened;
  return opened;
}

}  // namespace zel::app::leastforms

extern "C" {

void lesson_open(const char *name, short, long) {
  // Whether it came through a drop load is part of the record.
  std::string entry = name ? name : "";
  if (loader_in_dropload()) entry += " (dropped)";
  zel::app::leastforms::lessonsOpened().push_back(entry);
}

}  // extern "C"

extern "C" void zel_showtour(const char *name) {
  zel::app::leastforms::menuRequests().push_back(std::string("showtour ") + (name ? name : ""));
}
