// Subpatchers shown as tabs of a patcher's window: the tab entry class, the
// per-patcher tab list kept in the order of the boxes, and the hook that
// gives the patcher class "showontab", "showrootpatcherontab" and the tab
// look-ups. Views hear "patchernotify" "tabschanged" whenever a list
// changes. Main thread only.
#pragma once

#include "zel/zel.h"

extern "C" {

// The class-registration hook of "jpatcher" (stored before any class
// registers).
void jpatcher_register_tab(t_class *c);
// Registers "patchertabimpl" in "nobox" once.
void patchertabimpl_initclass(void);

// Inserts the entry in box order into the host's list (made on first use),
// and tells the host's views.
void jpatcher_addtab(t_object *host, t_object *entry);
// Takes the entry out of the host's list (not freed); when only the host's
// own root entry would remain, that entry and the list are freed.
void jpatcher_removetab(t_object *host, t_object *entry);
// Non-zero when a goes before b: entries without a box first, then by the
// boxes' x, then y.
long jpatcher_addtab_cmpfun(void *a, void *b);
// Non-zero when the entry's patcher has the title, or no title and the name.
long jpatcher_matchtabname(void *entry, void *name);
void jpatcher_set_showrootpatcherontab(t_object *patcher, long on);

}  // extern "C"
