// What the files of the menus, commands and toolbars share beyond the
// records and calls in zel/host/jmenu.h: registries, readers of the
// interface definition and the class set-up. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "zel/host/jmenu.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/zel.h"
#include "zel/jmenu.h"

namespace zel::uikit::menus {

inline t_symbol *emptySym() { return ps_; }

using zel::asMethod;

// Texts and file names are cut to this; submenu ids to kSubmenuIdBytes;
// folder-menu ids, built from names on disk, to kFolderIdBytes.
constexpr size_t kTextBytes = 512;
constexpr size_t kSubmenuIdBytes = 256;
constexpr size_t kFolderIdBytes = 2048;
constexpr t_atom_long kFirstCommandId = 0x1100;

// The command's receiver for the owner: the owner for target "owner", else
// the object bound to the target name.
t_object *receiverFor(_jcommand *c, t_object *owner);
// "updatecommand" of the receiver for the message: -1 without opinion.
long askUpdateCommand(t_object *receiver, t_symbol *message);

// Registries (jcommand.cpp).
void registerCommand(_jcommand *c);
t_atom_long nextCommandId(t_symbol *message);
bool updatesInhibited();
_jmenuitem *sharedSeparator();
void jmenu_command_classinit();

// Menus (jmenu.cpp).
void jmenu_initclass();
void registerMenu(_jmenu *m);
void unregisterMenu(_jmenu *m);
void jmenu_free(_jmenu *m);
_jmenu *jmenu_fromdictionary(t_dictionary *d);
void jmenu_addsymarray(_jmenu *m, long count, t_atom *names);
void jmenu_enumerate(_jmenu *m, _jcommand *c);
_jmenuitem *jmenu_finditemwithid(_jmenu *m, t_atom_long id);
t_object *popupTarget();
// Folder menus (jmenu_path.cpp).
void jmenu_enumerate_path_ext(_jmenu *m, _jcommand *c, short path, long flags,
                              long (*filter)(long, const char *, short),
                              long (*folderfilter)(long, const char *, short), long typekind, t_hashtab *table,
                              const char *key);
void jmenu_pathinitclass();
void jcommand_freewatchers(_jcommand *c);

// Commands (jcommand.cpp).
void jcommand_fromdictionary(t_dictionary *d);
void jcommand_addattr_fromdictionary(_jcommand *c, t_dictionary *d);
_jcommand *jcommand_lookup_imp(t_symbol *message);
void jcommand_setshortcut(_jcommand *c, const char *text);
void jmenu_parseshortcut(t_symbol *text, t_jmenushortcut *out);
int jmenu_jucecommandid(t_symbol *message);
void jcommand_enable(_jcommand *c, long enable);
void jmenu_updatecommand(_jmenuitem *item, t_object *owner);
void jmenu_inhibitupdates(long flag);
long jmenu_updatesinhibited();
short jmenuitem_process(_jcommand *c, _jmenuitem *item, long id, t_object *window);
long jmenu_platform_getatomarray(t_dictionary *d, t_symbol *key, t_atomarray **out);
// The bar the last interface file read made, or null.
t_object *jmenu_interface_getmenubar();
long jmenu_interface_fromjsonfile(const char *name, short path);
long jmenu_interface_fromdictionary(t_dictionary *d);
// The symbol of a text object (its "getptr"), or the atom's symbol, or null.
t_symbol *atomName(const t_atom *a);
// A string key of the record, or the default; keyed names try key + "_mac"
// when the key itself is absent.
t_symbol *readSym(t_dictionary *d, const char *key, t_symbol *dflt, bool variant = false);
t_atom_long readLong(t_dictionary *d, const char *key, t_atom_long dflt, bool variant = false);

// Toolbars (jtoolbar.cpp).
void jtoolbar_initclasses();
t_object *jtoolbar_fromdictionary(t_dictionary *d);
t_object *jtoolbargroup_fromdictionary(t_dictionary *d);
_jcontrol *jcontrol_fromdictionary(t_dictionary *d);
t_object *jcommandgroup_fromdictionary(t_dictionary *d);

}  // namespace zel::uikit::menus

extern "C" {
t_object *jtoolbar_new(t_symbol *id, long count, t_atom *names);
_jtoolbaritem *jtoolbaritem_new(t_symbol *name);
void jtoolbaritem_getname(_jtoolbaritem *item, t_symbol **out);
void jtoolbaritem_getlabel(_jtoolbaritem *item, t_symbol **out);
t_object *jtoolbargroup_new(t_symbol *id, t_symbol *toolbar, t_symbol *top, t_symbol *left, t_symbol *right);
_jcontrol *jcontrol_new(t_symbol *id, t_symbol *label, t_symbol *classname, t_symbol *updatemessage,
                        t_symbol *target, long length, double initial, double min, double max, long minlength,
                        t_symbol *enabler, t_symbol *color, long flags, t_symbol *extra);
t_object *jcommandgroup_new(t_symbol *id, long count, t_atom *names);
void jmenu_startup(void);
long jmenu_inhibitupdates_get(void);
}
