// The shell's menu steps: the native menu layer's start, reading the
// interface definition file, running a menu command, preparing menus
// before they open, the Window menu and the window-wide commands. Main
// thread only.
#pragma once

#include "zel/zel.h"

struct t_jm;
struct _jmenu;
struct _jcommand;

// The snap-to-grid flag; the symbol "g_zel_snaptogrid" is bound to it.
extern short g_zel_snaptogrid;

extern "C" {
void interface_init(void);  // reads the interface definitions from "interfaces"
void interface_linkfunctions(void);
void jmenu_startup(void);   // installs the menu bar (first queue run)
t_object *interface_gettopwindow(void);
t_object *interface_gettopnonfloatingwindow(void);
// Runs the command of the id for the window, then refreshes the menu bar.
short interface_process(long id, t_object *window);
// Also the application object's "updatemenu".
void zel_updatemenu(t_object *x, t_jm *menu);
void zel_refreshmenu(t_object *x, t_symbol *command);
long zel_updatecommand(t_object *x, t_symbol *name, t_atom_long *out);
void zel_handle_dbupdated(t_object *x);
void interface_setmenus_forwindow(t_object *window, t_jm *menu);
void interface_setmenus_default(void);

// The Window menu.
void interface_listwindows(_jmenu *menu, _jcommand *command);
long interface_addwindow(t_object *owner, void *list, t_object *window);
t_object *windowitem_new(t_object *owner, void *spare);
// 1 when the first item's title sorts before or equal to the second's.
long windowitem_comparetitles(t_object *a, t_object *b);
void interface_enumerate(t_object *item, _jmenu *menu, _jcommand *command);
void interface_selectwindow_fromcmd(long id);
// Window-wide commands.
void zel_minimizeall(t_object *x, t_symbol *s, long argc, t_atom *argv);
void zel_restoreall(t_object *x, t_symbol *s, long argc, t_atom *argv);
void zel_bringalltofront(t_object *x, t_symbol *s, long argc, t_atom *argv);
void zel_moveallwindowstomaindisplay(t_object *x, t_symbol *s, long argc, t_atom *argv);
void zel_refreshall(void);
}
