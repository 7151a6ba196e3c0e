// The native menu layer: each call goes unchanged to the low-level menu of
// the same role (jm_*). Menu definitions reach their native menus only
// through it. Main thread only.
#pragma once

#include <cstddef>

#include "uikit/jmenu_internal.h"

class ZelMenuModel;

t_jm *sysmenu_new(void *ignored, const char *title);
void sysmenu_dispose(t_jm *menu);
void sysmenu_appendseparator(t_jm *menu);
void sysmenu_appendrawitem(t_jm *menu, const char *text);
long sysmenu_itemcount(t_jm *menu);
void sysmenu_settext(t_jm *menu, long index, const char *text);
// Copies at most size bytes, NUL included.
void sysmenu_gettext(t_jm *menu, long index, char *buffer, size_t size);
void sysmenu_gettitle(t_jm *menu, char *buffer, size_t size);
void sysmenu_setitem(t_jm *menu, long index, long enable);
void sysmenu_checkitem(t_jm *menu, long index, long check);
void sysmenu_setheader(t_jm *menu, long index, long header);
long sysmenu_getcheck(t_jm *menu, long index, short *out);
void sysmenu_deleteitem(t_jm *menu, long index);
void sysmenu_deleteallitems(t_jm *menu);
void sysmenu_cmdid_set(t_jm *menu, long index, long id);
void sysmenu_assignsubmenu(t_jm *menu, long index, t_jm *submenu);
void sysmenu_setreference(t_jm *menu, long typecode, _jmenu *reference);
void sysmenu_insert(t_jm *menu, long position);
ZelMenuModel *sysmenu_getbar();
void sysmenu_setbar(ZelMenuModel *model);
void sysmenu_clearbar();
void sysmenu_destroybar(ZelMenuModel *model);
void sysmenu_update();
void sysmenu_shutdown();
// Kinds 1 and 2 register a key press; others do nothing.
void sysmenu_setshortcut(t_jm *menu, long id, long index, long kind, long key, long modifiers, long function);
// The chosen command id, 0 for none.
long sysmenu_cmdid_popup(t_jm *menu, long top, long left, long marked);
