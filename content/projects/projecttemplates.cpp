// The template store of projecttemplates.h: one table, handed over once at
// program load.
#include "content/projects/projecttemplates.h"

#include <utility>

namespace zel::projects::templates {
namespace {

const AppCalls *g_app = nullptr;

}  // namespace

const AppCalls *set_app_calls(const AppCalls *calls) { return std::exchange(g_app, calls); }

short find(t_symbol *name, char *filename, short *path) { return g_app ? g_app->find(name, filename, path) : -1; }
t_object *loadQuiet(t_symbol *name) { return g_app ? g_app->loadQuiet(name, nullptr, nullptr) : nullptr; }
t_object *loadDefault(t_symbol *classnamespace) { return g_app ? g_app->loadDefault(classnamespace) : nullptr; }

}  // namespace zel::projects::templates
