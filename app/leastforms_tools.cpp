// Least forms of the browser window.

#include <string>

#include "app/leastforms.h"
#include "zel/host/symbols.h"

namespace zel::app::leastforms {
std::vector<std::string> &menuRequests() {
  static std::vector<std::string> requests;
  return requests;
}
}  // namespace zel::app::leastforms

// The browser window class: its constructor records the request and makes
// nothing.
namespace {
std::string atomText(const t_atom &a) {
  if (atom_gettype(&a) == atomtype_long) return std::to_string((long long)atom_getlong(&a));
  return atom_getsym(&a)->s_name;
}
void *unibrowserNew(t_symbol *, long argc, t_atom *argv) {
  std::string line = "unibrowser";
  for (long i = 0; i < argc; ++i) line += " " + atomText(argv[i]);
  zel::app::leastforms::menuRequests().push_back(line);
  return nullptr;
}
}  // namespace

extern "C" {

void unibrowser_communicator_shutdown(void) {}

void unibrowser_initclass(void) {
  if (class_findbyname(ps_nobox, ps_unibrowser)) return;
  t_class *c = class_new("unibrowser", reinterpret_cast<method>(unibrowserNew), nullptr, sizeof(t_object), nullptr,
                         atomtype_gimme, 0);
  class_register(ps_nobox, c);
}

void singleinspector_show(t_object *, t_symbol *row) {
  std::string line = "singleinspector";
  if (row) line += " " + std::string(row->s_name);
  zel::app::leastforms::menuRequests().push_back(line);
}

}  // extern "C"
