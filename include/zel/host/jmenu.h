// The records of commands, menu definitions, menu items, toolbars and the
// low-level menus, and the menu calls the toolkit offers the rest of the
// program but not plug-ins (never included by plug-ins or by zel/zel.h).
// Records are kernel objects (so targets can call their methods by name);
// their C++ containers are owned through plain pointers made in the
// constructors and deleted in the free methods. Main thread only.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "zel/jmenu.h"
#include "zel/zel.h"

struct t_jm;
struct _jtoolbaritem;
struct _jcontrol;

struct t_jmenushortcut {
  t_atom_long key;
  int16_t kind;  // 0 none, 1 character, 2 function key
  int16_t function;
  int16_t modifiers;  // 1 shift, 2 option, 4 control
  int16_t glyph;
};

struct _jcommand {
  t_object ob;
  void *obex;
  t_symbol *message, *label, *target, *invmsg, *invlabel, *enummsg, *enumtarget;
  t_symbol *icon, *downicon, *downcaption, *caption;
  t_symbol *argument;
  t_symbol *cluename, *color;
  t_atom_long flags;
  t_jmenushortcut shortcut;
  t_atom_long state;
  t_atom_long navkey;
  t_atom_long id;
  std::vector<struct _jmenu *> *menus;
  std::vector<struct _jmenu *> *enummenus;  // null for plain commands
  std::vector<t_object *> *pathwatchers;    // made on first use
  // The per-command attributes with a check-mark filter: name and type.
  std::vector<std::pair<t_symbol *, t_symbol *>> *checkattrs;
};

struct _jmenu {
  t_object ob;
  t_symbol *id, *label, *enabler;
  t_symbol *icon, *downicon, *downcaption, *caption;
  t_symbol *defaultcommand;
  t_atom_long navkey;
  std::vector<struct _jmenuitem *> *items;
  t_atom_long flags;  // 0x1 generated, 0x2 folder submenu, 0x4 mouse-up, 0x8 no popup
  t_jm *native;
  std::vector<struct _jmenuitem *> *holders;  // submenu items that show it
};

struct _jmenuitem {
  t_object ob;
  t_atom_long kind;  // 1 command, 2 submenu, 3 separator
  struct _jmenu *menu;
  struct _jmenu *submenu;
  struct _jcommand *command;
  t_atom_long id;
  t_atom_long enabled;
  t_jmenushortcut shortcut;
  int16_t index;
  int16_t textreplaced;
  t_atom_long flags;  // 0x1 placeholder, 0x2 section header in popups
  t_atom_long value;
};

// The low-level menu: a menu and an item at once. Items are owned; a
// submenu is not, and forgets its holders when it is deleted.
struct t_jm {
  t_object ob;
  std::vector<t_jm *> *items;
  t_symbol *text;
  char separator, enabled, checked, header;
  t_atom_long cmdid;
  t_jm *submenu;
  struct _jmenu *reference;
  std::vector<t_jm *> *holders;
};

namespace zel::uikit::menus {

inline bool isEmpty(t_symbol *s) { return !s || !s->s_name[0]; }
// Whether the object has the method (not the kernel's always-false one).
bool hasMethod(t_object *x, t_symbol *name);
// The object bound to the name, or null.
t_object *boundObject(t_symbol *name);

// Menus.
void jmenu_init();
void registerItem(t_atom_long id, _jmenuitem *item, _jcommand *c);
void forgetItem(t_atom_long id, _jmenuitem *item);
_jmenuitem *jmenu_add(_jmenu *m, _jcommand *c);
void jmenu_clearcommands(_jmenu *m, _jcommand *c);
void jmenu_invalidate(_jmenu *m, t_object *owner);
long jmenu_addenum2(_jmenu *m, _jcommand *c, const char *text, _jmenuitem **out);
long jmenu_addenum3(_jmenu *m, _jcommand *c, const char *text, _jmenuitem **out, long enabled);
void jmenu_checkitem(_jmenu *m, long index, long state);
void jmenu_enableitem(_jmenu *m, long index, long enable);
void jmenu_popup(_jmenu *m, t_object *window, long x, long y, t_symbol *command);
long jmenu_processitem(_jmenu *m, long id, t_object *window);
void jmenuitem_enable(_jmenuitem *item, long enable);
void jmenuitem_getcheck(_jmenuitem *item, short *state);
t_object *jmenubar_fromdictionary(t_dictionary *d, t_symbol *id, t_symbol *listkey);
long jmenu_showcmdclue(long id);
t_dictionary *jmenu_interface_getdictionary();

// Folder menus.
long jmenu_enumerate_getfilebyname(t_hashtab *table, t_symbol *name, long *type, char *namebuf, short *path,
                                   void **extra);
void jcommand_watchpath(_jcommand *c, short path, void *data);
long jcommand_iswatchingpath(_jcommand *c, short path);

// Commands.
_jcommand *jcommand_new(t_symbol *message, t_symbol *label, t_symbol *target, t_symbol *enumtarget,
                        t_symbol *enummsg, t_symbol *invmsg, t_symbol *invlabel, t_symbol *shortcut,
                        long flags, long navkey, t_symbol *icon, t_symbol *downicon, t_symbol *caption,
                        t_symbol *downcaption, t_symbol *cluename, t_symbol *color, long attrcount,
                        t_atom *attrs);
_jcommand *jcommand_fromid(long id);
_jmenuitem *jmenuitem_fromid(long id);
// Tells the menu bar the Window-menu item of that id was chosen.
void interface_menubar_process(long id);
long jcommand_getenable(_jcommand *c, t_object *owner);

}  // namespace zel::uikit::menus

// Toolbars, toolbar groups, controls and command groups.
struct _jtoolbaritem {
  t_object ob;
  t_symbol *name;
  _jcommand *command;
  _jmenu *menu;
  t_symbol *dragrole;
  _jcontrol *control;
};

struct _jcontrol {
  t_object ob;
  t_symbol *id, *label, *classname, *updatemessage, *target, *extra;
  t_atom_long length, minlength;
  double initial, min, max;
  t_symbol *enabler;
  _jcommand *enablercommand;
  t_symbol *color;
  t_atom_long flags;
};

extern "C" {
t_object *jtoolbar_lookup(t_symbol *id);
void jtoolbar_funall(t_object *toolbar, long (*f)(_jtoolbaritem *, void *), void *data);
void jtoolbaritem_processclick(_jtoolbaritem *item, t_object *window, t_object *owner, long menuclick, long x,
                               long y);
long jtoolbaritem_getstatus(_jtoolbaritem *item, t_object *owner, long *checked, long *enabled);
t_object *jtoolbargroup_lookup(t_symbol *id);
// The group's toolbar for an edge: 0 bottom, 1 top, 2 left, 3 right.
t_symbol *jtoolbargroup_getbar(t_object *group, long position);
_jcontrol *jcontrol_lookup(t_symbol *id);
long jcommandgroup_contains(t_symbol *group, t_symbol *command);
}
