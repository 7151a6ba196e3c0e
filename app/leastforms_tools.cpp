// Least forms of the tool windows.

#include <string>

#include "app/leastforms.h"
#include "zel/host/symbols.h"

namespace zel::app::leastforms {
std::vector<std::string> &menuRequests() {
  static std::vector<std::string> requests;
  return requests;
}
}  // namespace zel::app::leastforms

extern "C" {

void singleinspector_show(t_object *, t_symbol *row) {
  std::string line = "singleinspector";
  if (row) line += " " + std::string(row->s_name);
  zel::app::leastforms::menuRequests().push_back(line);
}

}  // extern "C"
