// What the window object needs of the application shell, the message
// objects and the patcher editor that are not built yet, each in its least
// form (uikit_neighbours_shell.cpp). The shell's alerts and save dialog are
// reached through the kernel's service tables and exported functions; what
// has no table yet is here.
//
//   title-set flag         kept here (the menu updater will read it)
//   external editor        the preference tests set (empty at start)
//   modal text editor      known by the property its window sets
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "zel/zel_types.h"

namespace zel::uikit::neighbours {

// g_zel_inside_titleset: raised while a window sets its title.
bool insideTitleSet();
void setInsideTitleSet(bool inside);

// The application's external-editor preference (an application name), or
// null when none is set.
t_symbol *externalEditorPreference();
void setExternalEditorPreference(t_symbol *editor);

// True when the component is the modal text-entry window.
bool isModalEditorWindow(juce::Component *c);

}  // namespace zel::uikit::neighbours
