// The main service table: its stored pointer, setter and the kernel-side
// entries, each one line that hands its arguments to the same-named
// operation and returns the answer unchanged.

#include <cstdarg>

#include "kernel/core/interface_defaults.h"
#include "kernel/core/interface_slot.h"
#include "kernel/core/interfaces.h"
#include "zel/zelcore_interface.h"

namespace {

zel::TableSlot<zelcore_interface> s_zelcore{&zel::default_zelcore};

}  // namespace

void zelcore_set_interface(zelcore_interface *table) { s_zelcore.set(table); }

zelcore_interface *zel::zelcore_get_interface() { return s_zelcore.get(); }

// zelcore_interface
bool zelcore_attribute_isstyleattr(t_object *attr) {
  return zel::zelcore_get_interface()->attribute_isstyleattr(attr);
}
t_zel_err zelcore_class_buildprototype(void *c) {
  return zel::zelcore_get_interface()->class_buildprototype(c);
}
t_object *zelcore_class_cloneprototype(void *c) {
  return zel::zelcore_get_interface()->class_cloneprototype(c);
}
t_zel_err zelcore_class_parameter_init(void *c) {
  return zel::zelcore_get_interface()->class_parameter_init(c);
}
t_zel_err zelcore_dictionary_copyunique_defaults(t_object *d, void *c) {
  return zel::zelcore_get_interface()->dictionary_copyunique_defaults(d, c);
}
t_object *zelcore_event_getproject(t_object **toppatcher) {
  return zel::zelcore_get_interface()->event_getproject(toppatcher);
}
short zelcore_external_load(const char *name, short path, t_symbol *classname) {
  return zel::zelcore_get_interface()->external_load(name, path, classname);
}
bool zelcore_isnewex(t_object *x) { return zel::zelcore_get_interface()->isnewex(x); }
t_object *zelcore_jbox_get_object(t_object *box) {
  return zel::zelcore_get_interface()->jbox_get_object(box);
}
void zelcore_loader_setpath(t_fourcc type, short path) {
  zel::zelcore_get_interface()->loader_setpath(type, path);
}
t_zel_err zelcore_zel_unlockoverdrive(t_object *x, long flag) {
  return zel::zelcore_get_interface()->zel_unlockoverdrive(x, flag);
}
void zelcore_object_consolepurge(t_object *x) {
  zel::zelcore_get_interface()->object_consolepurge(x);
}
t_zel_err zelcore_object_parameter_alloc(t_object *x) {
  return zel::zelcore_get_interface()->object_parameter_alloc(x);
}
void zelcore_object_poststring(t_object *x, long kind, long flags, const char *text) {
  zel::zelcore_get_interface()->object_poststring(x, kind, flags, text);
}
t_object *zelcore_object_refpage_get_class_info_fromclassname(t_symbol *classname) {
  return zel::zelcore_get_interface()->object_refpage_get_class_info_fromclassname(classname);
}
t_object *zelcore_object_reveal(t_object *x, long flag) {
  return zel::zelcore_get_interface()->object_reveal(x, flag);
}
void zelcore_ouchstring(const char *fmt, ...) {
  va_list args;
  va_start(args, fmt);
  zel::zelcore_get_interface()->ouchstring(fmt, args);
  va_end(args);
}
void zelcore_object_error_obtrusive(t_object *x, const char *fmt, ...) {
  va_list args;
  va_start(args, fmt);
  zel::zelcore_get_interface()->object_error_obtrusive(x, fmt, args);
  va_end(args);
}
void zelcore_packages_resume_startup() { zel::zelcore_get_interface()->packages_resume_startup(); }
t_object *zelcore_packages_createsubpathlist(const char *kind, short lead) {
  return zel::zelcore_get_interface()->packages_createsubpathlist(kind, lead);
}
void zelcore_packages_handlesupportfolder(short path) {
  zel::zelcore_get_interface()->packages_handlesupportfolder(path);
}
void zelcore_parameter_free() { zel::zelcore_get_interface()->parameter_free(); }
void zelcore_parameter_map_global_midievent(void *event) {
  zel::zelcore_get_interface()->parameter_map_global_midievent(event);
}
void zelcore_wiretap_redraw() { zel::zelcore_get_interface()->wiretap_redraw(); }
void zelcore_zelwindow_showoutput(t_object *x) {
  zel::zelcore_get_interface()->zelwindow_showoutput(x);
}
void *zelcore_popup_new() { return zel::zelcore_get_interface()->popup_new(); }
void zelcore_popup_free(void *popup) { zel::zelcore_get_interface()->popup_free(popup); }
void zelcore_popup_show(void *popup, t_object *x, const char *text) {
  zel::zelcore_get_interface()->popup_show(popup, x, text);
}
void zelcore_zelwindowcontroller_showstandalone() {
  zel::zelcore_get_interface()->zelwindowcontroller_showstandalone();
}
t_zel_err zelcore_class_attr_dynamiccolor_init(void *c, const char *attrname, int flags) {
  return zel::zelcore_get_interface()->class_attr_dynamiccolor_init(c, attrname, flags);
}
void zelcore_object_dynamiccolor_postprocess(t_object *x, t_object *d) {
  zel::zelcore_get_interface()->object_dynamiccolor_postprocess(x, d);
}
