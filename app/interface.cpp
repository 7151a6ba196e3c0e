// The shell's side of the menus: start-up reads the interface definition
// file from the "interfaces" folder and gives the application commands
// their fixed ids; the application object prepares menus before they open
// ("updatemenu"), answers for its own commands ("updatecommand") and fills
// the window list. Main thread only.
#include <cstdio>

#include "app/interface.h"
#include "app/app_neighbours_internal.h"
#include "app/leastforms.h"
#include "app/sysabout.h"
#include "zel/jcolor.h"
#include "app/zelobj_internal.h"
#include "uikit/ZelMenuModel.h"
#include "uikit/jmenu_internal.h"
#include "uikit/uikit_neighbours_shell_internal.h"

namespace zel::app {
namespace {

using zel::uikit::menus::sym;

constexpr long fourcc(const char (&s)[5]) {
  return (long)((uint32_t)(uint8_t)s[0] << 24 | (uint32_t)(uint8_t)s[1] << 16 | (uint32_t)(uint8_t)s[2] << 8 |
                (uint32_t)(uint8_t)s[3]);
}

// The application object's "activewindow".
t_object *frontWindow() {
  t_object *app = sym("zel")->s_thing;
  return app ? static_cast<t_object *>(object_attr_getobj(app, sym("activewindow"))) : nullptr;
}

bool isWindow(t_object *w) { return w && object_classname(w) == sym("jwind"); }

// "updatecommand": the application's own commands are enabled only while
// it understands their messages.
long zel_updatecommand(t_object *x, t_symbol *message, t_atom_long *) {
  return zel::uikit::menus::hasMethod(x, message) ? -1 : 0;
}

void *zel_updatemenu_method(t_object *, void *, t_jm *menu) {
  zel_updatemenu(nullptr, menu);
  return nullptr;
}

void zel_optionsdirty(t_object *) { optionsChanged().store(1); }

void zel_about(t_object *, t_symbol *, long, t_atom *) { sysabout_show(); }

// The window list: one item per window with a title, front-most first;
// the item's value is the window's index.
void zel_enumwindows(t_object *, _jmenu *menu, _jcommand *command) {
  jmenu_clearenums(menu, command);
  const long count = jwind_getcount();
  for (long i = 0; i < count; ++i) {
    t_object *w = jwind_getat(i);
    t_symbol *title = w ? object_attr_getsym(w, sym("title")) : nullptr;
    if (!title || !title->s_name[0]) continue;
    _jmenuitem *item = nullptr;
    zel::uikit::menus::jmenu_addenum2(menu, command, title->s_name, &item);
    if (item) item->value = i;
  }
}

void zel_showwindow(t_object *, t_symbol *, long argc, t_atom *argv) {
  const long index = argc >= 3 ? (long)atom_getlong(argv + argc - 1) : -1;
  if (t_object *w = index >= 0 ? jwind_getat(index) : nullptr) object_method(w, sym("bringtofront"));
}

// The toolbar's console button: the standalone console comes to the front.
void zel_zelwindow(t_object *, t_symbol *, long, t_atom *) {
  zel::app::neighbours::zelwindowcontroller_showstandalone();
}

// Nothing remembers recent files yet, so the list is empty.
void zel_enumrecent(t_object *, _jmenu *menu, _jcommand *command) { jmenu_clearenums(menu, command); }

}  // namespace

void addMenuMessages(t_class *c) {
  constexpr int C = atomtype_cant;
  const MessageRow rows[] = {
      {"updatemenu", zel::uikit::menus::fn(zel_updatemenu_method), Listed::no, {C}},
      {"updatecommand", zel::uikit::menus::fn(zel_updatecommand), Listed::no, {C}},
      {"optionsdirty", zel::uikit::menus::fn(zel_optionsdirty), Listed::no, {}},
      {"about", zel::uikit::menus::fn(zel_about), Listed::yes, {atomtype_gimme}},
      {"enumwindows", zel::uikit::menus::fn(zel_enumwindows), Listed::no, {C}},
      {"enumrecent", zel::uikit::menus::fn(zel_enumrecent), Listed::no, {C}},
      {"showwindow", zel::uikit::menus::fn(zel_showwindow), Listed::no, {atomtype_gimme}},
      {"zelwindow", zel::uikit::menus::fn(zel_zelwindow), Listed::no, {atomtype_gimme}},
  };
  addMessages(c, rows);
}

}  // namespace zel::app

using namespace zel::uikit::menus;

extern "C" {

void sysmenu_init(void) { jmenu_init(); }

void interface_init(void) {
  short folder = 0;
  if (path_sysnameinpath("interfaces", &folder) != 0 || !folder) {
    object_error(nullptr, "no interfaces folder, you are in serious trouble!");
    return;
  }
  jmenu_init();
  if (jmenu_interface_fromfile("zelinterface.json", folder) != 0)
    object_error(nullptr, "interface: cannot read zelinterface.json");
  jmenu_command_setid(gensym("quit"), zel::app::fourcc("quit"));
  jmenu_command_setid(gensym("about"), zel::app::fourcc("abou"));
  jmenu_command_setid(gensym("preferences"), zel::app::fourcc("pref"));
  jcolor_interface_fromfile("zelcolors.json", folder);
  jcolor_initthemes(folder);
}

short interface_process(long id, t_object *window) {
  const short result = jmenu_process(id, window);
  jm_update();
  return result;
}

void zel_updatemenu(t_object *, t_jm *menu) {
  if (zel::uikit::neighbours::insideTitleSet()) return;
  t_object *front = zel::app::frontWindow();
  if (zel::app::isWindow(front)) {
    jmenu_command_enableall_fortarget(gensym("window"), 1);
    jmenu_command_enableall_fortarget(gensym("owner"), 1);
  } else {
    jmenu_command_enableall_fortarget(gensym("owner"), 0);
    jmenu_command_enableall_fortarget(gensym("window"), 0);
  }
  jmenu_command_enable(gensym("close"), front ? 1 : 0);
  jmenu_command_enable(gensym("selectwindow"), front ? 1 : 0);
  if (_jmenu *reference = jm_getreference(menu)) jmenu_update(reference, front ? jwind_getassoc(front) : nullptr);
  for (const char *id : {"windowmenu", "windowsubmenu"})
    if (_jmenu *m = jmenu_lookup(gensym(id))) jmenu_command_invalidate(gensym("showwindow"), m, nullptr);
}

}  // extern "C"
