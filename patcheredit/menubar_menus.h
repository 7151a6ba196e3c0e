// The window half of the menubar box (menubar_menus.cpp).
#pragma once

#include "zel/zel.h"

namespace zel::patcheredit {

// The box-text editor "dblclick" opens on the script: 0 with the edited
// text in a new block, -1 when cancelled. Tests put their own in.
using ScriptEditor = long (*)(t_object *box, t_object *view, const char *title, const char *text, long flags,
                              char **outtext);
extern ScriptEditor editScript;

}  // namespace zel::patcheredit
