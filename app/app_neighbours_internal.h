// What the application object needs of parts of the system that are not
// built yet, each in its least form (app_neighbours*.cpp). When a part
// arrives, its body replaces the least form here and callers stay as they
// are. The recorders let tests see what the application asked for.
//
//   window class "jwind"        where the toolkit has not registered it:
//                               "closeall" answers the test's answer (0);
//                               "iterate" visits the test's windows (none)
//   package manager             shows nothing
//   templates                   the folders and default names the
//                               preferences hand them are kept and
//                               answered back; nothing else
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "zel/zel.h"

namespace zel::app::neighbours {

// ---- windows (the "jwind" class in "nobox")

// Registers "jwind" with its class functions unless a window class exists.
void registerWindowClass();
struct WindowStandIn {
  // What "closeall" answers: 0 when every window agreed.
  std::atomic<long> closeallAnswer{0};
  std::atomic<long> closeallCalls{0};
  // The owner objects "iterate" visits, last first.
  std::vector<t_object *> owners;
};
WindowStandIn &windows();

// ---- registries of parts not built yet (each accepts and keeps nothing)

// The package manager (shows nothing).
void packagemanager_show(t_symbol *package);

// ---- what the preferences reach of parts not built yet

// The template folders (none until the menus fill the list) and the
// default template name per name space.
std::vector<short> &templateFolders();
t_symbol *template_getdefaultname(t_symbol *space);
void template_setdefaultname(t_symbol *space, t_symbol *name);

}  // namespace zel::app::neighbours
