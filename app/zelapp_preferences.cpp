// The preferences the kernel reads and defines.

#include "app/zelapp_preferences.h"

#include "app/preferences_internal.h"
#include "zel/zel.h"

// Links the kernel's preference calls to the application's global functions, both for reading the
// default fonts and for defining new preferences. Results come back unchanged, and :: keeps each
// member from calling itself.
t_symbol *zelapp_prefs::preferences_getdefaultfontname() { return ::preferences_getdefaultfontname(); }
t_symbol *zelapp_prefs::preferences_getsystemfontname() { return ::preferences_getsystemfontname(); }
double zelapp_prefs::preferences_getdefaultfontsize() { return ::preferences_getdefaultfontsize(); }
t_zel_err zelapp_prefs::preferences_attr_gettemplate_enum(t_object *x, t_object *attr, long *argc,
                                                          t_atom **argv) {
  // The argc and argv pointers are passed straight through, so any result is written directly into
  // the caller's variables.
  return ::preferences_attr_gettemplate_enum(x, attr, argc, argv);
}
// Five strings stand in a row with the same type, so a mix-up in their order would compile; keep
// name, type, label, style, category.
t_object *zelapp_prefs::preferences_define(const char *name, const char *type, const char *label,
                                           const char *style, const char *category, long attrflags,
                                           method get, method set, long flags) {
  return ::preferences_define(name, type, label, style, category, attrflags, get, set, flags);
}
t_object *zelapp_prefs::preferences_defineoption(const char *name, const char *label, const char *category,
                                                 char *storage, method fn, long flags) {
  // The address in storage is handed on as it is, not the character it points to.
  return ::preferences_defineoption(name, label, category, storage, fn, flags);
}
