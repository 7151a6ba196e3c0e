// The kernel's main service table: style attributes, class prototypes and
// defaults, object boxes, the console, pop-up notes and dynamic colours.

#include <cstdarg>

#include "app/zelapp_zelcore.h"

#include "parameters/mapping/parameter_map.h"
#include "zel/packages.h"
#include "zel/projects.h"

#include "app/filepreferences.h"
#include "app/zelobj_internal.h"
#include "browser/learning/refpage.h"
#include "tools/console/reveal.h"
#include "zel/host/wiretap.h"
#include "zel/host/attr.h"
#include "zel/host/dictionary.h"
#include "zel/jpatcher_document.h"
#include "zel/object.h"
#include "zel/parameter.h"
#include "zel/parameter_object.h"
#include "zel/popup.h"
#include "zel/style.h"

// Connects the kernel's main interface to functions spread over the application: most members call
// the global function of the same name, while a few go to zel::console or zel::app. The real work
// here is matching types, since the interface uses void *, t_object * and bool where the functions
// use concrete types and numbers. The object keeps no state between calls.
bool zelapp_zelcore_interface::attribute_isstyleattr(t_object *attr) {
  return ::attribute_isstyleattr(attr) != 0;
}
t_zel_err zelapp_zelcore_interface::class_buildprototype(void *c) {
  // The interface passes classes as void *, and this cast checks nothing, so c must really point
  // to a t_class. The other members that take a class rely on the same rule.
  return ::class_buildprototype(static_cast<t_class *>(c));
}
t_object *zelapp_zelcore_interface::class_cloneprototype(void *c) {
  // The cast changes the pointer's type and not the object, so the caller receives the very clone
  // that was made.
  return reinterpret_cast<t_object *>(::class_cloneprototype(static_cast<t_class *>(c)));
}
t_zel_err zelapp_zelcore_interface::dictionary_copyunique_defaults(t_object *d, void *c) {
  // Here d must be a t_dictionary behind its t_object * type, as reinterpret_cast verifies
  // nothing.
  return ::dictionary_copyunique_defaults(reinterpret_cast<t_dictionary *>(d), static_cast<t_class *>(c));
}
bool zelapp_zelcore_interface::isnewex(t_object *x) { return ::isnewex(x) != 0; }
t_zel_err zelapp_zelcore_interface::zel_unlockoverdrive(t_object *x, long flag) {
  (void)x;
  // The request applies without regard to the object: x is dropped and flag alone is passed on.
  return zel::app::unlockOverdrive(flag);
}
void zelapp_zelcore_interface::object_consolepurge(t_object *x) { ::object_consolepurge(x); }
void zelapp_zelcore_interface::object_poststring(t_object *x, long kind, long flags, const char *text) {
  ::object_poststring(x, kind, flags, text);
}
t_object *zelapp_zelcore_interface::object_reveal(t_object *x, long flag) {
  return ::object_reveal(x, flag);
}
// A started va_list comes in, so the work goes to the _va form; a variadic function could not take
// the list as its arguments. Once the callee has read from args, the caller may do nothing with it
// but va_end.
void zelapp_zelcore_interface::ouchstring(const char *fmt, va_list args) {
  ::ouchstring_va(fmt, args);
}
void zelapp_zelcore_interface::object_error_obtrusive(t_object *x, const char *fmt, va_list args) {
  // The console namespace holds this va_list form, and the same rule on reusing args applies.
  zel::console::object_error_obtrusive_va(x, fmt, args);
}
void zelapp_zelcore_interface::parameter_free() { ::parameter_free(); }
t_zel_err zelapp_zelcore_interface::class_parameter_init(void *c) {
  return ::class_parameter_init(static_cast<t_class *>(c));
}
t_zel_err zelapp_zelcore_interface::object_parameter_alloc(t_object *x) { return ::object_parameter_alloc(x); }
// The event arrives untyped and must be a t_midi_eventnotification.
void zelapp_zelcore_interface::parameter_map_global_midievent(void *event) {
  ::parameter_map_global_midievent(static_cast<t_midi_eventnotification *>(event));
}
void zelapp_zelcore_interface::zelwindow_showoutput(t_object *x) {
  zel::console::zelwindow_showoutput(x);
}
// The note is an opaque handle to the caller: what popup_new returns is meant for popup_show and,
// at the end, popup_free. Nothing here frees it automatically.
void *zelapp_zelcore_interface::popup_new() { return ::popup_new(); }
void zelapp_zelcore_interface::popup_free(void *popup) { ::popup_free(popup); }
void zelapp_zelcore_interface::popup_show(void *popup, t_object *x, const char *text) {
  ::popup_show(popup, x, text);
}
void zelapp_zelcore_interface::zelwindowcontroller_showstandalone() {
  zel::console::zelwindowcontroller_showstandalone();
}
void zelapp_zelcore_interface::zelwindowcontroller_showstandalone_frominterface() {
  zel::console::zelwindowcontroller_showstandalone_frominterface();
}
void zelapp_zelcore_interface::wiretap_redraw() { ::wiretap_redraw(); }
t_zel_err zelapp_zelcore_interface::class_attr_dynamiccolor_init(void *c, const char *attrname, int flags) {
  return ::class_attr_dynamiccolor_init(static_cast<t_class *>(c), attrname, flags);
}
void zelapp_zelcore_interface::object_dynamiccolor_postprocess(t_object *x, t_object *d) {
  ::object_dynamiccolor_postprocess(x, reinterpret_cast<t_dictionary *>(d));
}

// ---- packages

short zelapp_zelcore_interface::packages_getpackagepath_caseinsensitive(const char *name) {
  return ::packages_getpackagepath_caseinsensitive(name);
}
t_object *zelapp_zelcore_interface::packages_getsearchpaths() {
  // The result is a char ** array of strings dressed as a t_object * to fit the interface. A
  // caller must cast it back before use and must not send it messages as an object. The const_cast
  // is there because reinterpret_cast cannot remove const, so the strings should still be treated
  // as read-only.
  return reinterpret_cast<t_object *>(const_cast<char **>(::packages_getsearchpaths()));
}
void zelapp_zelcore_interface::packages_path_build() { ::packages_path_build(); }
void zelapp_zelcore_interface::packages_resume_startup() { ::packages_resume_startup(); }
// Returns the callee's long unchanged, whereas the matching resume call takes no argument, so the
// value is not handed back through it.
long zelapp_zelcore_interface::packages_suspend_startup() { return ::packages_suspend_startup(); }
void zelapp_zelcore_interface::packages_handlesupportfolder(short path) { ::packages_handlesupportfolder(path); }
t_object *zelapp_zelcore_interface::packages_createsubpathlist(const char *kind, short lead) {
  // As with the search paths, the pointer is merely relabelled as t_object *; its true type is the
  // one packages_createsubpathlist returns.
  return reinterpret_cast<t_object *>(::packages_createsubpathlist(kind, lead));
}
t_object *zelapp_zelcore_interface::event_getproject(t_object **toppatcher) {
  // The address of the caller's pointer is passed on, so the callee can set toppatcher for the
  // caller as well as return a project.
  return ::event_getproject(toppatcher);
}
void zelapp_zelcore_interface::filepreferences_update() { ::filepreferences_update(); }
// Through the class-information provider (which knows no class here).
t_object *zelapp_zelcore_interface::object_refpage_get_class_info_fromclassname(t_symbol *classname) {
  return ::object_refpage_get_class_info_fromclassname(classname);
}
