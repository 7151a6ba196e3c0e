// The template store of projecttemplates.h: one table of plain pointers,
// null until the application sets it.
#include "content/projects/projecttemplates.h"

namespace zel::projects::templates {
namespace {

Store g_store{};

}  // namespace

void setStore(const Store &store) { g_store = store; }

short find(t_symbol *name, char *filename, short *path) {
  return g_store.find ? g_store.find(name, filename, path) : -1;
}
t_object *loadQuiet(t_symbol *name) { return g_store.loadQuiet ? g_store.loadQuiet(name, nullptr, nullptr) : nullptr; }
t_object *loadDefault(t_symbol *classnamespace) {
  return g_store.loadDefault ? g_store.loadDefault(classnamespace) : nullptr;
}

}  // namespace zel::projects::templates
