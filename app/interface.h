// The shell's menu steps: the native menu layer's start, reading the
// interface definition file, running a menu command and preparing a menu
// before it opens. Main thread only.
#pragma once

#include "zel/zel.h"

struct t_jm;

extern "C" {
void sysmenu_init(void);    // makes the menu classes and registries
void interface_init(void);  // reads "zelinterface.json" from "interfaces"
void jmenu_startup(void);   // installs the menu bar (first queue run)
// Runs the command of the id for the window, then refreshes the menu bar.
short interface_process(long id, t_object *window);
// Also the application object's "updatemenu".
void zel_updatemenu(t_object *x, t_jm *menu);
}

namespace zel::app {
void addMenuMessages(t_class *c);  // "updatemenu", "updatecommand", "about", ...
}
