// The patcher library's service table: box groups are saved and restored
// by the patcher library's group family. The other editor parts it reaches are
// not built yet; the server packages, snippets, the standalone log, the
// default template and the recent files answer nothing in this system.

#include "app/zelapp_interfaces.h"
#include "app/recent.h"
#include "app/templates.h"
#include "kernel/core/interface_defaults.h"
#include "zel/jboxgroup.h"
#include "zel/dictionary.h"
#include "zel/jmouse.h"
#include "zel/style.h"

// Splits the patcher operations between global functions and the shared object
// zel::default_zelpatcher. Mouse, box groups, fill colours, templates and recent files go to the
// global functions; layers, log files, server packages, snippets, graphics handles and the text
// dialog go to the default object. The bodies add no checks and hold no state, so results and null
// pointers pass through as they are.
t_object *zelapp_zelpatcher_interface::jmouse_getobject() { return ::jmouse_getobject(); }
void zelapp_zelpatcher_interface::jboxgroup_restorefromdictionary(t_object *patcher, t_object *d) {
  ::jboxgroup_restorefromdictionary(patcher, reinterpret_cast<t_dictionary *>(d));
}
t_zel_err zelapp_zelpatcher_interface::jboxgroup_appendtodictionary(t_object *patcher, t_object *d) {
  return ::jboxgroup_appendtodictionary(patcher, reinterpret_cast<t_dictionary *>(d));
}
// Answered by the default table, so a caller must not take the returned code as proof that a
// cached layer was dropped.
t_zel_err zelapp_zelpatcher_interface::jbox_invalidate_layer(t_object *box, t_object *view, t_symbol *layer) {
  return zel::default_zelpatcher.jbox_invalidate_layer(box, view, layer);
}
// The table puts position before the colour and the function wants it last. Both pointers come in
// as void, so swapping fill and color would compile and misread memory.
void zelapp_zelpatcher_interface::fillspec_getfillcolor_atposition(void *fill, double position, void *color) {
  ::fillspec_getfillcolor_atposition(static_cast<const t_fillspec *>(fill), static_cast<t_jrgba *>(color), position);
}
void *zelapp_zelpatcher_interface::appbuilder_logfile_forstandalonecopy(const char *name, short path,
                                                                        t_fourcc type) {
  return zel::default_zelpatcher.appbuilder_logfile_forstandalonecopy(name, path, type);
}
void *zelapp_zelpatcher_interface::packages_getserverpackages() {
  return zel::default_zelpatcher.packages_getserverpackages();
}
void *zelapp_zelpatcher_interface::snippet_file_to_dbid(const char *name, short path) {
  return zel::default_zelpatcher.snippet_file_to_dbid(name, path);
}
void zelapp_zelpatcher_interface::templates_applyattributes(t_object *patcher, t_symbol *name) {
  ::templates_applyattributes(patcher, name);
}
// The returned pointer is handed on as received; a caller should be ready for null before using
// it.
t_object *zelapp_zelpatcher_interface::templates_loaddefault(t_symbol *name) {
  return ::templates_loaddefault(name);
}
void zelapp_zelpatcher_interface::recent_add(const char *name, short path, t_fourcc type, short flags) {
  ::recent_add(name, path, type, flags);
}
void zelapp_zelpatcher_interface::jgraphics_path_destroy(void *path) {
  zel::default_zelpatcher.jgraphics_path_destroy(path);
}
void zelapp_zelpatcher_interface::jgraphics_destroy(void *g) { zel::default_zelpatcher.jgraphics_destroy(g); }
// The text pointer goes to the default table untouched, so set *text before the call and check the
// result before reading it.
long zelapp_zelpatcher_interface::jdialog_showtext(const char *prompt, const char *deftext, long flags,
                                                   char **text) {
  return zel::default_zelpatcher.jdialog_showtext(prompt, deftext, flags, text);
}
