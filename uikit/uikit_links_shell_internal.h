// What the window object takes from the application shell (bodies in
// uikit_links_shell.cpp). These are no least forms; the shell's alerts and
// save dialog are reached through the kernel's service tables.
//
//   title-set flag         raised while a window sets its title; the
//                          application's menu updater reads it
//   external editor        the application's "externaleditor" preference;
//                          a test may set one that answers instead
//   modal text editor      known by the property its window sets
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "zel/host/windowtitle.h"
#include "zel/zel_types.h"

namespace zel::uikit::links {

// Raises or lowers the title-set flag that insideTitleSet reads.
void setInsideTitleSet(bool inside);

// The application's "externaleditor" preference (a program name), or null
// when none is set; a test may set one that answers instead.
t_symbol *externalEditorPreference();
void setExternalEditorPreference(t_symbol *editor);

// True when the component is the modal text-entry window.
bool isModalEditorWindow(juce::Component *c);

}  // namespace zel::uikit::links
