// The patcher library's service table: its stored pointer, setter and the
// one-line entries.

#include <cstdarg>

#include "kernel/core/interface_defaults.h"
#include "kernel/core/interface_slot.h"
#include "kernel/core/interfaces.h"
#include "zel/zelpatcher_interface.h"

namespace {

// Forwards each C entry below to the operation of the same name in whichever table the slot holds.
// An entry fetches the pointer again on every call and keeps no copy, so a table installed through
// zelpatcher_set_interface serves the calls that follow. Arguments and results pass through
// unchanged, so the behaviour, including what happens on null, is decided by the table alone.
zel::TableSlot<zelpatcher_interface> s_zelpatcher{&zel::default_zelpatcher};

}  // namespace

// The class's destructor is protected and not virtual, so the table cannot be deleted through this
// pointer; its lifetime stays with the caller.
void zelpatcher_set_interface(zelpatcher_interface *table) { s_zelpatcher.set(table); }

zelpatcher_interface *zel::zelpatcher_get_interface() { return s_zelpatcher.get(); }

// zelpatcher_interface
t_object *zelpatcher_jmouse_getobject() {
  return zel::zelpatcher_get_interface()->jmouse_getobject();
}
void zelpatcher_jboxgroup_restorefromdictionary(t_object *patcher, t_object *d) {
  zel::zelpatcher_get_interface()->jboxgroup_restorefromdictionary(patcher, d);
}
t_zel_err zelpatcher_jboxgroup_appendtodictionary(t_object *patcher, t_object *d) {
  return zel::zelpatcher_get_interface()->jboxgroup_appendtodictionary(patcher, d);
}
t_zel_err zelpatcher_jbox_invalidate_layer(t_object *box, t_object *view, t_symbol *layer) {
  return zel::zelpatcher_get_interface()->jbox_invalidate_layer(box, view, layer);
}
// Fill and colour both travel as void *, so the compiler cannot catch the two being swapped; keep
// the order of the virtual operation.
void zelpatcher_fillspec_getfillcolor_atposition(void *fill, double position, void *color) {
  zel::zelpatcher_get_interface()->fillspec_getfillcolor_atposition(fill, position, color);
}
t_zel_err zelpatcher_object_attr_getfillspec(t_object *o, t_symbol *attr, void *fill) {
  return zel::zelpatcher_get_interface()->object_attr_getfillspec(o, attr, fill);
}
t_zel_err zelpatcher_fillspec_fromdictionary(t_object *d, void *fill) {
  return zel::zelpatcher_get_interface()->fillspec_fromdictionary(d, fill);
}
// The table has appbuilder_logfile_forstandalonecopy just before this operation and no entry here
// forwards to it, so an entry's position is not its slot number.
void *zelpatcher_packages_getserverpackages() {
  return zel::zelpatcher_get_interface()->packages_getserverpackages();
}
void *zelpatcher_snippet_file_to_dbid(const char *name, short path) {
  return zel::zelpatcher_get_interface()->snippet_file_to_dbid(name, path);
}
void zelpatcher_templates_applyattributes(t_object *patcher, t_symbol *name) {
  zel::zelpatcher_get_interface()->templates_applyattributes(patcher, name);
}
void zelpatcher_recent_add(const char *name, short path, t_fourcc type, short flags) {
  zel::zelpatcher_get_interface()->recent_add(name, path, type, flags);
}
void zelpatcher_jgraphics_path_destroy(void *path) {
  zel::zelpatcher_get_interface()->jgraphics_path_destroy(path);
}
void zelpatcher_jgraphics_destroy(void *g) {
  zel::zelpatcher_get_interface()->jgraphics_destroy(g);
}
long zelpatcher_jdialog_showtext(const char *prompt, const char *deftext, long flags, char **text) {
  return zel::zelpatcher_get_interface()->jdialog_showtext(prompt, deftext, flags, text);
}
