// "projectsave": the client of the save-by-name bar while a project is
// duplicated. It proposes a free name, clones the project under the typed
// one into the default projects folder and frees itself on "cleanup", the
// last message the bar sends. A name that would leave the folder or land
// on an existing project is refused, and the bar then says so.

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "content/projects/project_internal.h"
#include "content/projects/projectstate_testing.h"
#include "content/projects/projectsave.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jmenu.h"

namespace zel::projects {

namespace {

// A new bar waits this long after the last one disappeared.
constexpr long long kReopenMs = 1000;

struct Saver {
  t_object ob;
  t_object *window;
  t_symbol *command;
  t_object *project;
  const char *outcome;  // the text shown after Return
};

t_class *g_class = nullptr;
long long g_disappeared = 0;
char g_proposal[256];

// The clock the bar stamps its disappearance with.
long long nowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void getcount(Saver *, long *count) {
  if (count) *count = 1;
}

// The first "<name> Copy", "<name> Copy 1", ... with no folder of that name
// in the default folder.
const char *proposal(Saver *x) {
  g_proposal[0] = 0;
  if (!x->project) return g_proposal;
  t_symbol *name = object_attr_getsym(x->project, ps_name);
  auto folder = static_cast<short>(reinterpret_cast<t_ptr_int>(object_method(x->project, gensym("getdefaultpath"))));
  for (long n = 0; n < 100000; ++n) {
    std::string suffix = n ? " " + std::to_string(n) : "";
    std::snprintf(g_proposal, sizeof(g_proposal), "%s Copy%s", name ? name->s_name : "", suffix.c_str());
    short sub = 0;
    if (!folder || path_getpath(folder, g_proposal, &sub) != 0) break;
  }
  return g_proposal;
}

// A new block the bar frees.
void getText(Saver *x, char **text) {
  if (!text) return;
  const char *p = proposal(x);
  *text = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(std::strlen(p) + 1)));
  if (*text) std::strcpy(*text, p);
}

void getcmd(Saver *x, t_symbol **command) {
  if (command) *command = x->command;
}

const char *description(Saver *) { return str_tr("Duplicate Project"); }
const char *success(Saver *x) { return x->outcome ? x->outcome : str_tr("Project Duplicated!"); }

// Why the name cannot be a project folder of the default folder; null
// when it can.
const char *refusal(const char *name, short folder) {
  std::string n = name ? name : "";
  if (n.empty()) return str_tr("Not Duplicated: No Name");
  if (n == "." || n == ".." || n.find_first_of("/\\:") != std::string::npos)
    return str_tr("Not Duplicated: Invalid Name");
  if (!folder) return str_tr("Not Duplicated");
  if (path_exists(folder, n.c_str())) return str_tr("Not Duplicated: Name Taken");
  return nullptr;
}

void returnkey(Saver *x, const char *text) {
  if (!x->project || object_isnogood(x->project)) {
    x->outcome = str_tr("Not Duplicated");
    return;
  }
  auto folder = static_cast<short>(reinterpret_cast<t_ptr_int>(object_method(x->project, gensym("getdefaultpath"))));
  if ((x->outcome = refusal(text, folder))) return;
  auto *copy = static_cast<t_object *>(
      object_method(x->project, gensym("clone"), gensym(text), reinterpret_cast<void *>(static_cast<t_ptr_int>(folder))));
  if (!copy) {
    x->outcome = str_tr("Not Duplicated");
    return;
  }
  object_free(copy);
}

void nothingText(Saver *, const char *) {}
void nothing(Saver *) {}
void disappeartime(Saver *, long long ms) { g_disappeared = ms; }

void cleanup(Saver *x) {
  if (x->command) jmenu_command_setstate(x->command, 0);
  if (x->window && !object_isnogood(x->window)) object_method(x->window, ps_commandupdate);
  object_free(&x->ob);
}

}  // namespace

void projectsaveSetDisappearedForTests(long long ms) { g_disappeared = ms; }

}  // namespace zel::projects

using namespace zel::projects;

extern "C" {

void projectsave_initclass(void) {
  if (g_class) return;
  t_class *c = class_new("projectsave", nullptr, nullptr, sizeof(Saver), nullptr, 0);
  if (!c) return;
  const struct {
    method fn;
    const char *name;
  } methods[] = {{zel::asMethod(getcount), "getcount"},
                 {zel::asMethod(getText), "gettext"},
                 {zel::asMethod(getcmd), "getcmd"},
                 {zel::asMethod(description), "savebynamedescriptionstring"},
                 {zel::asMethod(success), "savebynamesuccessstring"},
                 {zel::asMethod(returnkey), "savebynamereturnkey"},
                 {zel::asMethod(nothingText), "savebynamefocuslost"},
                 {zel::asMethod(nothing), "editclicked"},
                 {zel::asMethod(disappeartime), "disappeartime"},
                 {zel::asMethod(cleanup), "cleanup"},
                 {zel::asMethod(nothing), "notify"}};
  for (const auto &m : methods) class_addmethod(c, m.fn, m.name, atomtype_cant, 0);
  class_register(ps_nobox, c);
  g_class = c;
}

t_object *projectsave_new(t_object *window, t_object *bar, t_symbol *command, t_object *project) {
  if (!g_class) projectsave_initclass();
  if (nowMs() - g_disappeared < kReopenMs) return nullptr;
  auto *x = static_cast<Saver *>(object_alloc(g_class));
  if (!x) return nullptr;
  x->window = window;
  x->command = command;
  x->project = project;
  x->outcome = nullptr;
  // Without a bar to take it nothing would ever send "cleanup".
  if (!bar || !object_method(bar, gensym("showsavebyname"), &x->ob)) {
    object_free(&x->ob);
    return nullptr;
  }
  if (command) jmenu_command_setstate(command, 1);
  return &x->ob;
}

}  // extern "C"
