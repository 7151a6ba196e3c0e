// Recent patchers and recent projects: the lists behind the recent menus,
// the application object's recent-item messages and the documentation
// browser's list, most recent first, kept across runs in "recentitems.txt"
// of the preferences folder. Choosing an entry opens its file again;
// recent_openfile opens a file by its type. Main thread.
#pragma once

#include "zel/recent.h"
#include "zel/zel.h"

struct _jmenu;
struct _jcommand;

extern "C" {

// The class-registration hook of "zel": "recentfile", "recentproject",
// "sendrecentlist", "sendrecentprojectlist".
void zelobj_register_recent(t_class *c);

}  // extern "C"
