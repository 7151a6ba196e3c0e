/* Commands and menus: named commands read from the interface definition
   file "zelinterface.json", the menu definitions that show them, enumerated
   items filled at run time and the proxy popup of a list of names. All
   records live until the program ends unless said otherwise. Main thread
   only. Functions taking a command name answer -1 when no command has it. */
#ifndef ZEL_JMENU_H
#define ZEL_JMENU_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

struct _jcommand;
struct _jmenu;
struct _jmenuitem;
struct _hashtab;

/* Reads the interface definition file: -1 when the file is not found, 0
   without reading when its type is neither TEXT nor JSON, else 0 or the
   reader's error. */
ZEL_API long jmenu_interface_fromfile(const char *name, short path);

/* The command registered under the name, or null. */
ZEL_API struct _jcommand *jcommand_lookup(t_symbol *message);
/* Gives the command a fixed id unless that id is already taken. */
ZEL_API void jmenu_command_setid(t_symbol *message, long id);

/* enable -1 re-shows each item's stored flag, 0 disables, others enable. */
ZEL_API long jmenu_command_enable(t_symbol *message, long enable);
ZEL_API long jmenu_command_enableall_fortarget(t_symbol *target, long enable);
/* -1 also while a menu choice waits to be carried out. */
ZEL_API long jmenu_command_setstate(t_symbol *message, long state);
ZEL_API long jmenu_command_getstate(t_symbol *message, long *state);
/* Replace the items' texts until their next refresh. */
ZEL_API long jmenu_command_settext(t_symbol *message, const char *text);
ZEL_API long jmenu_command_invert(t_symbol *message, long inverse);

/* Runs the command of a menu item id for the window: -1 for an unknown id
   or a command without receiver. */
ZEL_API short jmenu_process(long id, t_object *window);

/* Menu definitions. Symbols are used as given; commands holds the names of
   commands ("-" a separator) and of menus (a submenu). */
ZEL_API struct _jmenu *jmenu_new(t_symbol *id, t_symbol *label, t_symbol *enabler, t_symbol *icon,
                                 t_symbol *downicon, t_symbol *caption, t_symbol *downcaption,
                                 t_symbol *defaultcommand, long navkey, long flags, long count,
                                 t_atom *commands);
ZEL_API struct _jmenu *jmenu_lookup(t_symbol *id);
ZEL_API struct _jmenuitem *jmenu_addsubmenu(struct _jmenu *menu, struct _jmenu *submenu,
                                            struct _jcommand *command);
ZEL_API void jmenu_addseparator(struct _jmenu *menu);
ZEL_API void jmenu_appenditem(struct _jmenu *menu, struct _jmenuitem *item, const char *text);
/* Refreshes every item through its receiver's "updatecommand". */
ZEL_API void jmenu_update(struct _jmenu *menu, t_object *owner);

/* Enumerated items: the id of the new item. */
ZEL_API long jmenu_addenum(struct _jmenu *menu, struct _jcommand *command, const char *text);
ZEL_API void jmenu_clearenums(struct _jmenu *menu, struct _jcommand *command);
ZEL_API void jmenu_command_invalidate(t_symbol *message, struct _jmenu *menu, t_object *owner);
/* fn fills name (512 bytes) and answers non-zero while there is an entry;
   an extra it sets is stored in table under the new item's id. */
ZEL_API void jmenu_enumerate_data(struct _jmenu *menu, struct _jcommand *command, void *unused,
                                  long (*fn)(long index, void *data, char *name, void **extra), void *data,
                                  struct _hashtab *table);
/* The files of a folder as items: flags 0x1 subfolders as submenus, 0x2
   names without suffix, 0x4 "..." appended, 0x8 keep earlier items. */
ZEL_API void jmenu_enumerate_path(struct _jmenu *menu, struct _jcommand *command, short path, long flags,
                                  long (*filter)(long type, const char *name, short path), long typekind,
                                  struct _hashtab *table, const char *key);
/* The file behind an item of a folder menu; name must hold 512 bytes. */
ZEL_API long jmenu_enumerate_getfile(struct _hashtab *table, long id, long *type, char *name, short *path,
                                     void **extra);

/* Shows the names as a popup for the owner's window: the 0-based index of
   the chosen one, -1 for none or when the owner has no window. */
ZEL_API long jmenu_proxy_popup(long count, t_symbol **names, t_object *owner, long x, long y);

ZEL_END_DECLS

#endif
