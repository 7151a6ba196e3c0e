// The native menu layer over the low-level menus.
#include "uikit/sysmenu.h"

#include <cctype>
#include <string>

#include "uikit/ZelMenuModel.h"
#include "zel/host/symbols.h"

extern "C" {

void sysmenu_init(void) {}

long sysmenu_appenditem(t_jm *menu, const char *text) {
  const std::string t = text ? text : "";
  const size_t n = t.size();
  // Only a text whose last character but one is a slash, and which does not start with a digit,
  // goes to jm_appenditem as it stands. "Save/S" does; "1/2" has the slash in the same place but
  // starts with a digit, so it is shown literally below. The cast matters because isdigit is
  // undefined for negative char values.
  if (n >= 2 && t[n - 2] == '/' && !std::isdigit((unsigned char)t[0])) {
    jm_appenditem(menu, t.c_str());
    return 0;
  }
  // A literal text is set in two steps: a placeholder item is appended, then its text is replaced,
  // so the caller's text never passes through jm_appenditem.
  jm_appenditem(menu, "C");
  std::string shown = t;
  // A longer text with a leading dash gets a space in front, so "-6 dB" becomes " -6 dB"; a lone
  // "-" stays as it is. Null or empty text becomes one space.
  if (n >= 2 && t[0] == '-') shown = " " + t;
  if (shown.empty()) shown = " ";
  // Items count from 1 here, so the count is the index of the item just appended.
  jm_settext(menu, jm_itemcount(menu), shown.c_str());
  return 0;
}

// The id is narrowed to short, so only values up to 32767 come through unchanged.
short sysmenu_getid(t_jm *menu) { return (short)jm_getid(menu); }
short sysmenu_gethelp(void) { return (short)jm_gethelp(); }
void sysmenu_insertsubmenu(t_jm *menu) { jm_insertmenu(menu, -1); }
void sysmenu_copyitems(t_jm *, long, long, t_jm *, long) {}

t_jm *sysmenu_new(void *ignored, const char *title) { return jm_new(ignored, title); }
void sysmenu_dispose(t_jm *menu) { jm_delete(menu); }
void sysmenu_appendseparator(t_jm *menu) { jm_appendseparator(menu); }
// Skips the slash and dash rules of sysmenu_appenditem; the text is handed on untouched.
void sysmenu_appendrawitem(t_jm *menu, const char *text) { jm_appenditem(menu, text); }
long sysmenu_itemcount(t_jm *menu) { return jm_itemcount(menu); }
void sysmenu_settext(t_jm *menu, long index, const char *text) { jm_settext(menu, index, text); }
void sysmenu_gettext(t_jm *menu, long index, char *buffer, size_t size) { jm_gettext(menu, index, buffer, size); }
void sysmenu_gettitle(t_jm *menu, char *buffer, size_t size) { jm_gettitle(menu, buffer, size); }
void sysmenu_setitem(t_jm *menu, long index, long enable) { jm_setitem(menu, index, enable); }
void sysmenu_checkitem(t_jm *menu, long index, long check) { jm_checkitem(menu, index, check); }
void sysmenu_setheader(t_jm *menu, long index, long header) { jm_setheader(menu, index, header); }
long sysmenu_getcheck(t_jm *menu, long index, short *out) { return jm_getcheck(menu, index, out); }
void sysmenu_deleteitem(t_jm *menu, long index) { jm_deleteitem(menu, index); }
void sysmenu_deleteallitems(t_jm *menu) { jm_deleteallitems(menu); }
void sysmenu_cmdid_set(t_jm *menu, long index, long id) { jm_setcmdid(menu, index, id); }
void sysmenu_assignsubmenu(t_jm *menu, long index, t_jm *submenu) { jm_assignsubmenu(menu, index, submenu); }
void sysmenu_setreference(t_jm *menu, long, _jmenu *reference) { jm_setreference(menu, reference); }
void sysmenu_insert(t_jm *menu, long position) { jm_insertmenu(menu, position); }
ZelMenuModel *sysmenu_getbar(void) { return jm_getbar(); }
void sysmenu_setbar(ZelMenuModel *model) { jm_setbar(model); }
void sysmenu_clearbar(void) { jm_setbar(nullptr); }
void sysmenu_destroybar(ZelMenuModel *model) { jm_destroybar(model); }
void sysmenu_update(void) { jm_update(); }
void sysmenu_shutdown(void) { jm_shutdown(); }

void sysmenu_setshortcut(t_jm *, long id, long, long kind, long key, long modifiers, long function) {
  // Other kinds are dropped without a report. The menu argument is not used: the shortcut is
  // passed on by command id, with a null menu.
  if (kind == 1 || kind == 2) jm_setshortcut(nullptr, id, kind, key, modifiers, function);
}

long sysmenu_cmdid_popup(t_jm *menu, long top, long left, long marked) {
  t_object *app = ps_zel->s_thing;
  // The popup is given the application's active window, or null while there is no application
  // object.
  t_object *window = app ? static_cast<t_object *>(object_attr_getobj(app, ps_activewindow)) : nullptr;
  return jm_popup(menu, window, top, left, marked);
}

}  // extern "C"
