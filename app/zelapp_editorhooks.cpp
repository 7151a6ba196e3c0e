// The editing layer's class-registration hooks of boxes and patchers,
// stored at program load so that they are in place before any box class
// registers.
#include "objects/data/dictobj_editor.h"
#include "patcheredit/jbox_assist.h"
#include "patcheredit/jbox_contextmenu.h"
#include "patcheredit/jpatcher_drag.h"
#include "patcheredit/jpatcher_editor.h"
#include "patcheredit/jpatcher_tab.h"
#include "tools/parameters/param_hub_window.h"
#include "tools/parameters/parameter_map_source_key_window.h"
#include "zel/class_registration.h"
#include "zel/host/patcherdependencies.h"
#include "zel/style.h"

namespace {

// Running this lambda to initialise g_stored is what registers the hooks: it executes during
// static initialisation and files each function under a class name. The order of initialisation
// across source files is not fixed, so register_class_registration_hook must work before other
// files' dynamic initialisers have run. The true result just gives the lambda a value to store,
// and [[maybe_unused]] quiets the warning for a constant that is not read.
[[maybe_unused]] const bool g_stored = [] {
  // Class names repeat in this list: "jpatcher" appears five times and "jbox" three, each time
  // with a different function, so a hook must add to the earlier ones for its name and not replace
  // them.
  register_class_registration_hook("jpatcher", jpatcher_register_assist);
  register_class_registration_hook("jbox", jbox_register_editor);
  register_class_registration_hook("jbox", jbox_register_gui);
  register_class_registration_hook("jbox", jbox_register_drag);
  register_class_registration_hook("jpatcher", jpatcher_register_drag);
  register_class_registration_hook("jpatcher", jpatcher_register_zft_colorlink);
  register_class_registration_hook("jpatcher", jpatcher_register_tab);
  register_class_registration_hook("jpatcher", jpatcher_register_dependencies);
  register_class_registration_hook("style", boxstyle_register_editor);
  register_class_registration_hook("dict", dictobj_register_editor);
  register_class_registration_hook("parameter_map_source_key", parameter_map_source_key_register_window);
  register_class_registration_hook("param_hub", param_hub_register_window);
  register_class_registration_hook("param_tester", param_tester_register_editor);
  register_class_registration_hook("patcherview", param_hub_window_register_view);
  return true;
}();

}  // namespace
