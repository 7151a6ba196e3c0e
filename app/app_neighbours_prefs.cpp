// The least forms of what the preferences reach of parts not built yet: the
// template folders and default names. Each keeps what it is handed so that
// callers and tests can read it back.

#include <map>
#include <mutex>

#include "app/app_neighbours_internal.h"
#include "app/appstate_testing.h"
#include "web/cef_startup.h"
#include "zel/host/symbols.h"

namespace zel::app::neighbours {
namespace {

// No debugging server unless a port is set: it would give any local
// process control over every page.
constexpr t_atom_long kDefaultDebuggingPort = 0;

struct Kept {
  std::mutex lock;
  std::vector<short> templateFolders;
  std::map<t_symbol *, t_symbol *> templateNames;
};
Kept &kept() {
  static Kept k;
  return k;
}

}  // namespace

std::vector<short> &templateFolders() { return kept().templateFolders; }
t_symbol *template_getdefaultname(t_symbol *space) {
  std::lock_guard<std::mutex> hold(kept().lock);
  auto it = kept().templateNames.find(space);
  return it == kept().templateNames.end() ? ps_ : it->second;
}
void template_setdefaultname(t_symbol *space, t_symbol *name) {
  std::lock_guard<std::mutex> hold(kept().lock);
  kept().templateNames[space] = name ? name : ps_;
}

void resetPreferenceNeighbours() {
  std::lock_guard<std::mutex> hold(kept().lock);
  Kept &k = kept();
  ::cweb_setremotedebuggingport(kDefaultDebuggingPort);
  k.templateFolders.clear();
  k.templateNames.clear();
}

}  // namespace zel::app::neighbours
