// The fifteen instances and their registration, in the kernel's order.

#include "app/zelapp_interfaces.h"

#include "zel/zel.h"

namespace zelapp {

// Defines the application's service tables and gives their addresses to the kernel. Control runs
// from register_zelcore_interface, which builds the list of kernel setters, to registerInterfaces,
// which calls each setter once with its table. The setters arrive as a parameter, so
// registerInterfaces names no kernel setter itself.
zelapp_zelcore_interface zelcore;
zelapp_zelpatcher_interface zelpatcher;
zelapp_dialog dialog;
zelapp_input_state input_state;
zelapp_jboxview jboxview;
zelapp_jed jed;
zelapp_jfont jfont;
zelapp_jpatcher jpatcher;
zelapp_jpatchercontroller jpatchercontroller;
zelapp_prefs prefs;
zelapp_project project;
zelapp_textfield textfield;
zelapp_wind wind;
zelapp_zeldb zeldb;

void registerInterfaces(const Setters &set) {
  set.zelcore(&zelcore);
  set.zelpatcher(&zelpatcher);
  set.dialog(&dialog);
  set.input_state(&input_state);
  set.jboxview(&jboxview);
  set.jed(&jed);
  set.jfont(&jfont);
  set.jpatcher(&jpatcher);
  set.jpatchercontroller(&jpatchercontroller);
  // This call precedes preferences although zeldb is defined last above: the order of calls
  // follows the fields of Setters, not the definitions.
  set.zeldb(&zeldb);
  set.preferences(&prefs);
  set.project(&project);
  set.textfield(&textfield);
  set.wind(&wind);
  // The fifteenth table has no application instance; the kernel's own default object fills the
  // slot.
  set.xpcoll(&zel::default_xpcoll);
}

}  // namespace zelapp

void register_zelcore_interface(void) {
  // The initialisers are positional and must follow the field order of Setters. Each field takes a
  // different interface pointer type, so swapping two entries fails to compile.
  static constexpr zelapp::Setters kKernel = {
      zelcore_set_interface,     zelpatcher_set_interface,  set_dialog_interface,
      set_input_state_interface, set_jboxview_interface,    set_jed_interface,
      set_jfont_interface,       set_jpatcher_interface,    set_jpatchercontroller_interface,
      set_zeldb_interface,       set_preferences_interface, set_project_interface,
      set_textfield_interface,   set_wind_interface,        set_xpcoll_interface,
  };
  zelapp::registerInterfaces(kKernel);
}
