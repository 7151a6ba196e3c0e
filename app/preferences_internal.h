// What the application's preference files share: the class hook that
// declares the application's own preferences on "zel" and the preferences
// window's methods (the state tests put back is in appstate_testing.h). The
// store itself (values, declarations, files) is preferences/, declared in
// zel/host/preferences.h.
#pragma once

#include "zel/host/preferences.h"
#include "zel/userhistory.h"
#include "zel/zel.h"

namespace zel::app::prefs {

// ---- the application's own preferences (preferences_zel.cpp)

// The class-registration hook of "zel": the preference attributes and the
// preferences window's methods.
void zelClass(t_class *c);
// The preferences window's methods of "zel" (preferences_window.cpp).
void addWindowMethods(t_class *c);

// Hands a preference value to the browser engine as its debugging port; a
// value outside 32 bits means no port.
void engineDebuggingPort(t_atom_long port);

}  // namespace zel::app::prefs

extern "C" {
// The class-registration hook of the preference attributes of "zel".
void preferences_zelclass(t_class *c);
// The getter of the template names offered as "enumvals".
t_zel_err preferences_attr_gettemplate_enum(t_object *x, t_object *attr, long *argc, t_atom **argv);
}
