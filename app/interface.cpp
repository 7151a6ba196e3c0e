// The application side of the menus: start-up reads the interface
// definitions from the "interfaces" folder and gives three commands their
// fixed ids; before a menu shows, the commands are enabled and checked for
// the front window ("updatemenu"); "zel" answers for its own commands
// ("updatecommand"). Main thread only.
#include <cstdio>
#include <string>

#include "app/interface.h"
#include "app/interface_internal.h"
#include "app/zelobj_internal.h"
#include "zel/host/wiretap.h"
#include "uikit/ZelMenuModel.h"
#include "uikit/jdialog.h"
#include "zel/host/jmenu.h"
#include "zel/host/method.h"
#include "zel/host/windowtitle.h"
#include "zel/host/sched.h"
#include "zel/host/symbols.h"
#include "zel/jcolor.h"

// Its address is handed to the symbol "g_zel_snaptogrid" in interface_init, so it must stay a
// short that lives for the whole run. zel_snaptogrid compares against it and writes it.
short g_zel_snaptogrid = 0;

namespace zel::app::menus {
namespace {

using zel::uikit::menus::hasMethod;

// Packs four characters with the first in the highest byte, so "quit" gives 0x71756974. The
// uint8_t casts keep a character above 127 from spreading its sign bit over the bytes before it.
constexpr long fourcc(const char (&s)[5]) {
  return (long)((uint32_t)(uint8_t)s[0] << 24 | (uint32_t)(uint8_t)s[1] << 16 | (uint32_t)(uint8_t)s[2] << 8 |
                (uint32_t)(uint8_t)s[3]);
}

bool g_linked = false;

// The patcher context menus with a paste-from list, the command that
// lists it, and whether it was rebuilt since the last "dbupdated".
struct PasteFrom {
  const char *menu;
  const char *command;
  bool fresh;
};
// The flags start false, so the first opening of each of these menus rebuilds its list.
// zel_handle_dbupdated sets them back to false.
PasteFrom g_pasteFrom[] = {
    {"patchercontextmenu_box", "pastefrom_box", false},
    {"patchercontextmenu_dsp.kel", "pastefrom_dsp.kel", false},
    {"patchercontextmenu_rvx.kel", "pastefrom_rvx.kel", false},
};

const char *const kEditCommands[] = {"cut", "copy", "paste", "undo", "redo", "selectall"};

void refreshPasteFrom(t_jm *menu) {
  _jmenu *reference = menu ? jm_getreference(menu) : nullptr;
  if (!reference || !reference->id) return;
  // The listing keeps its items while a key press is handled, and a rebuild
  // clears them first: wait for the next opening.
  if (eventcontext_insideclass(1)) return;
  for (PasteFrom &p : g_pasteFrom) {
    // Ids are compared as pointers, which works because gensym gives the same symbol for the same
    // text.
    if (reference->id != gensym(p.menu) || p.fresh) continue;
    p.fresh = true;
    jmenu_command_invalidate(gensym(p.command), nullptr, ps_zel->s_thing);
  }
}

}  // namespace

long watchpointCount() { return wiretap_count(); }

}  // namespace zel::app::menus

using namespace zel::app::menus;

extern "C" {

void interface_linkfunctions(void) {
  // Later calls return at once, so callers other than interface_init may call this too.
  if (g_linked) return;
  g_linked = true;
  for (const char *name : {"openrecent", "tracestep", "tracecontinue", "traceabort", "tracepause", "traceenable",
                           "tracedisable", "stopscheduler", "resume", "removeallwiretaps", "movetomainscreen", "prev",
                           "openrecentproject", "newproj", "kelaudio", "kelruvex", "snippetinfo"})
    gensym(name);
}

void interface_init(void) {
  // This s_thing holds the address of a short, not an object. Whoever reads it must cast it back
  // and must not send it messages. It is bound before the folder check, so the flag can be reached
  // even when start-up stops there.
  ps_g_zel_snaptogrid->s_thing = reinterpret_cast<t_object *>(&g_zel_snaptogrid);
  interface_linkfunctions();
  short folder = 0;
  if (path_sysnameinpath("interfaces", &folder) != 0 || !folder) {
    object_error(nullptr, "no interfaces folder, you are in serious trouble!");
    return;
  }
  zel::uikit::menus::jmenu_init();
  jcolor_interface_fromfile("zelcolors.json", folder);
  // A failure here is only reported. The themes are still read and the three ids are still set.
  if (jmenu_interface_fromfile("zelinterface.json", folder) != 0)
    object_error(nullptr, "interface: cannot read zelinterface.json");
  jcolor_initthemes(folder);
  jmenu_command_setid(ps_quit, fourcc("quit"));
  jmenu_command_setid(ps_about, fourcc("abou"));
  jmenu_command_setid(ps_preferences, fourcc("pref"));
}

t_object *interface_gettopwindow(void) {
  t_object *app = ps_zel->s_thing;
  return app ? static_cast<t_object *>(object_attr_getobj(app, ps_activewindow)) : nullptr;
}

t_object *interface_gettopnonfloatingwindow(void) {
  t_object *app = ps_zel->s_thing;
  return app ? static_cast<t_object *>(object_attr_getobj(app, ps_activenonfloatingwindow)) : nullptr;
}

// The menu bar is refreshed after the command has run, whatever its result, because the command
// may have changed what the menus show. The result is kept first and returned unchanged.
short interface_process(long id, t_object *window) {
  const short result = jmenu_process(id, window);
  jm_update();
  return result;
}

// Switches off the owner and window commands as groups, then switches the edit commands back on
// while the dialogs override the Edit menu. The order matters: a group switch made last could undo
// the single ones.
void interface_setmenus_default(void) {
  jmenu_command_enableall_fortarget(ps_owner, 0);
  jmenu_command_enableall_fortarget(ps_window, 0);
  if (zel::uikit::dialogs::editMenuOverride())
    for (const char *name : kEditCommands) jmenu_command_enable(gensym(name), 1);
}

void interface_setmenus_forwindow(t_object *window, t_jm *menu) {
  if (zel::uikit::dialogs::editMenuOverride()) {
    interface_setmenus_default();
    return;
  }
  // A target window named by the menu layer takes the place of the front window that the caller
  // passed in.
  if (t_object *target = jmenu_gettargetwind()) window = target;
  _jmenu *reference = nullptr;
  if (menu) {
    reference = jm_getreference(menu);
    // A menu without a reference ends the work here, before a single command has been changed.
    if (!reference) return;
  }
  // Stays null when there is no window, and the menu's update method is then called with null.
  t_object *assoc = nullptr;
  if (window) {
    if (object_classname(window) == ps_jwind)
      jmenu_command_enableall_fortarget(ps_window, 1);
    else
      interface_setmenus_default();
    assoc = static_cast<t_object *>(object_method(window, ps_getassoc));
    // An object bound to ps_closetarget decides about closing ahead of the window itself. Either
    // answer is reduced to 1 or 0.
    t_object *closer = ps_closetarget->s_thing;
    if (closer)
      jmenu_command_enable(ps_close, object_method(closer, ps_enableclose) ? 1 : 0);
    else
      jmenu_command_enable(ps_close, object_method(window, ps_canclose) ? 1 : 0);
    jmenu_command_enable(ps_selectwindow, window != jwind_gettopwindow() ? 1 : 0);
  } else {
    interface_setmenus_default();
  }
  if (reference) {
    if (zel::uikit::menus::hasMethod(&reference->ob, ps_update))
      object_method(&reference->ob, ps_update, assoc);
    // Windows come and go between openings, so the window list is marked stale each time one of
    // these two menus is prepared.
    if (reference->id == ps_windowmenu || reference->id == ps_windowsubmenu)
      jmenu_command_invalidate(ps_window, nullptr, nullptr);
  }
  jmenu_command_setstate(ps_showmatrixprobe, ps___rvx_matrix_probe_receive->s_thing ? 1 : 0);
}

void zel_updatemenu(t_object *, t_jm *menu) {
  // Comes before the title-set test, so the paste-from lists are renewed even when the enabling
  // below is skipped.
  refreshPasteFrom(menu);
  if (zel::uikit::links::insideTitleSet()) return;
  interface_setmenus_forwindow(interface_gettopwindow(), menu);
}

void zel_refreshmenu(t_object *, t_symbol *command) {
  if (command) jmenu_command_invalidate(command, nullptr, nullptr);
}

void zel_handle_dbupdated(t_object *) {
  for (PasteFrom &p : g_pasteFrom) p.fresh = false;
}

// Answers 1 or 0 where the command's state is decided here, and -1 where it is not. For
// "reference" the front window's own answer is passed on.
long zel_updatecommand(t_object *x, t_symbol *name, t_atom_long *) {
  if (!name) return -1;
  const std::string n = name->s_name;
  // Only marks the list stale. There is no return, so the name still runs through the tests below.
  if (n == "openrecent" || n == "openrecentproject") jmenu_command_invalidate(name, nullptr, nullptr);
  if (n == "tracestep" || n == "tracecontinue" || n == "traceabort") return msg_debug_canstep() ? 1 : 0;
  if (n == "tracepause") return msg_debug_canpause() ? 1 : 0;
  if (n == "stopscheduler") {
    // The preference wins over the scheduler's state. Without it, a running scheduler gives 1 for
    // "stopscheduler" and 0 for "resume", and a stopped one gives the reverse.
    if (preferences_getlong("disableschedstop")) return 0;
    return zel::sched::stopped() ? 0 : 1;
  }
  if (n == "resume") return zel::sched::stopped() ? 1 : 0;
  if (n == "removeallwiretaps") return watchpointCount() > 0 ? 1 : 0;
  if (n == "subwindow" || n == "subwindow2") jmenu_command_invalidate(name, nullptr, nullptr);
  if (n == "reference") {
    t_object *front = interface_gettopwindow();
    // With no window in front the command stays available, since zel_reference then opens the
    // browser instead.
    if (!front) return 1;
    return (long)(intptr_t)object_method(front, ps_reference_enable, name);
  }
  if (n == "newproj" || n == "newproject") return 1;
  // A command named like an attribute of x shows that attribute's integer value as its menu state.
  // The answer is still -1, because a state says nothing about enabling.
  if (x && object_attr_get(x, name)) {
    long argc = 0;
    t_atom *argv = nullptr;
    if (object_attr_getvalueof(x, name, &argc, &argv) == KERR_NONE && argc > 0 &&
        atom_gettype(argv) == atomtype_long)
      jmenu_command_setstate(name, (long)atom_getlong(argv));
    sysmem_freeptr(argv);
  }
  return -1;
}

}  // extern "C"
