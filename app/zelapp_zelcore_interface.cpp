// The application's main service table. Besides the functions that exist
// today (style attributes, class defaults, object boxes, the console), every operation
// answers as the kernel's least form, which already loads plug-ins and
// answers the retired text preferences, until its part of the application
// is built.

#include <cstdarg>

#include "app/zelapp_interfaces.h"
#include "zel/style.h"
#include "app/zelobj_internal.h"
#include "kernel/core/attr_internal.h"
#include "kernel/core/interface_defaults.h"
#include "kernel/data/dictionary_access_internal.h"
#include "tools/console/reveal.h"
#include "zel/jpatcher_document.h"
#include "zel/object.h"
#include "zel/parameter.h"
#include "zel/popup.h"

// Hands kernel calls on in one of two directions: to the application's global or namespaced
// functions, or to the shared table object zel::default_zelcore. The bodies keep no state and test
// no arguments, so null pointers and error codes pass straight through in both directions. What is
// done here is conversion: void and t_object pointers are cast to the class and dictionary types
// the functions take, and integer answers become bool. To move an operation from the default
// answer to a real one, only its body has to change.
bool zelapp_zelcore_interface::attribute_isstyleattr(t_object *attr) {
  return ::attribute_isstyleattr(attr) != 0;
}
// The leading :: is essential. A t_class pointer converts silently to void, so without it the call
// would pick this member again and recurse without end. The same holds for the other bodies that
// call a global function of their own name with matching arguments.
t_zel_err zelapp_zelcore_interface::class_buildprototype(void *c) {
  return ::class_buildprototype(static_cast<t_class *>(c));
}
// The cast back to t_object reads the prototype as a plain object, so the kernel sees only its
// object header and must not assume more.
t_object *zelapp_zelcore_interface::class_cloneprototype(void *c) {
  return reinterpret_cast<t_object *>(::class_cloneprototype(static_cast<t_class *>(c)));
}
// Asks the shared default object and not the base part of this one, so anything that object
// remembers is common to all who use it.
t_zel_err zelapp_zelcore_interface::class_parameter_init(void *c) {
  return zel::default_zelcore.class_parameter_init(c);
}
// The two casts differ because c arrives as void while d arrives as a t_object pointer. Neither
// checks anything at run time: d must really be a dictionary and c a class.
t_zel_err zelapp_zelcore_interface::dictionary_copyunique_defaults(t_object *d, void *c) {
  return ::dictionary_copyunique_defaults(reinterpret_cast<t_dictionary *>(d), static_cast<t_class *>(c));
}
t_object *zelapp_zelcore_interface::event_getproject(t_object **toppatcher) {
  return zel::default_zelcore.event_getproject(toppatcher);
}
short zelapp_zelcore_interface::event_locatefile_collectiveload(char *name, short *path, t_fourcc *type,
                                                                const t_fourcc *typelist, short count) {
  return zel::default_zelcore.event_locatefile_collectiveload(name, path, type, typelist, count);
}
short zelapp_zelcore_interface::external_load(const char *name, short path, t_symbol *classname) {
  return zel::default_zelcore.external_load(name, path, classname);
}
void zelapp_zelcore_interface::filepreferences_update() { zel::default_zelcore.filepreferences_update(); }
// Comparing with 0 turns any nonzero answer into true, so a result of 2 counts the same as 1.
bool zelapp_zelcore_interface::isnewex(t_object *x) { return ::isnewex(x) != 0; }
t_object *zelapp_zelcore_interface::jbox_get_object(t_object *box) {
  return zel::default_zelcore.jbox_get_object(box);
}
void zelapp_zelcore_interface::loadbang_clearqueue() { zel::default_zelcore.loadbang_clearqueue(); }
void zelapp_zelcore_interface::loadbang_dequeue() { zel::default_zelcore.loadbang_dequeue(); }
long zelapp_zelcore_interface::loader_setdisablesetoldreadatom(long flag) {
  return zel::default_zelcore.loader_setdisablesetoldreadatom(flag);
}
void zelapp_zelcore_interface::loader_setpath(t_fourcc type, short path) {
  zel::default_zelcore.loader_setpath(type, path);
}
// The overdrive lock belongs to the application as a whole: x is dropped, and two calls with
// different objects but the same flag ask for the same thing.
t_zel_err zelapp_zelcore_interface::zel_unlockoverdrive(t_object *x, long flag) {
  (void)x;
  return zel::app::unlockOverdrive(flag);
}
void zelapp_zelcore_interface::object_consolepurge(t_object *x) { ::object_consolepurge(x); }
t_zel_err zelapp_zelcore_interface::object_parameter_alloc(t_object *x) {
  return zel::default_zelcore.object_parameter_alloc(x);
}
void zelapp_zelcore_interface::object_poststring(t_object *x, long kind, long flags, const char *text) {
  ::object_poststring(x, kind, flags, text);
}
t_object *zelapp_zelcore_interface::object_refpage_get_class_info_fromclassname(t_symbol *name) {
  return zel::default_zelcore.object_refpage_get_class_info_fromclassname(name);
}
t_object *zelapp_zelcore_interface::object_reveal(t_object *x, long flag) {
  return ::object_reveal(x, flag);
}
// Goes to the variant that takes a va_list, since an argument list that has already been started
// can't be passed on through a "..." function.
void zelapp_zelcore_interface::ouchstring(const char *fmt, va_list args) {
  ::ouchstring_va(fmt, args);
}
// Keeps the order x, fmt, args. The format must match the arguments in the list, because nothing
// on this path checks them against each other.
void zelapp_zelcore_interface::object_error_obtrusive(t_object *x, const char *fmt, va_list args) {
  zel::console::object_error_obtrusive_va(x, fmt, args);
}
short zelapp_zelcore_interface::packages_getpackagepath_caseinsensitive(const char *name) {
  return zel::default_zelcore.packages_getpackagepath_caseinsensitive(name);
}
t_object *zelapp_zelcore_interface::packages_getsearchpaths() {
  return zel::default_zelcore.packages_getsearchpaths();
}
void zelapp_zelcore_interface::packages_path_build() { zel::default_zelcore.packages_path_build(); }
void zelapp_zelcore_interface::packages_resume_startup() { zel::default_zelcore.packages_resume_startup(); }
long zelapp_zelcore_interface::packages_suspend_startup() {
  return zel::default_zelcore.packages_suspend_startup();
}
void zelapp_zelcore_interface::packages_handlesupportfolder(short path) {
  zel::default_zelcore.packages_handlesupportfolder(path);
}
// Sent to the application's global function, while class_parameter_init, object_parameter_alloc
// and parameter_map_global_midievent go to the default table. Keep this split in mind when
// changing how parameters are set up.
void zelapp_zelcore_interface::parameter_free() { ::parameter_free(); }
void zelapp_zelcore_interface::parameter_map_global_midievent(void *event) {
  zel::default_zelcore.parameter_map_global_midievent(event);
}
t_object *zelapp_zelcore_interface::primload(const char *name, short path) {
  return zel::default_zelcore.primload(name, path);
}
bool zelapp_zelcore_interface::single_check() { return zel::default_zelcore.single_check(); }
short zelapp_zelcore_interface::textpreferences_default(short flag) {
  return zel::default_zelcore.textpreferences_default(flag);
}
void zelapp_zelcore_interface::wiretap_redraw() { zel::default_zelcore.wiretap_redraw(); }
void zelapp_zelcore_interface::zelwindow_showoutput(t_object *x) {
  zel::console::zelwindow_showoutput(x);
}
// The pointer returned here is the handle that popup_show and popup_free expect. This table keeps
// no record of it, so the caller must hold it and free it.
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
t_zel_err zelapp_zelcore_interface::class_attr_dynamiccolor_init(void *c, const char *attrname, int flags) {
  return ::class_attr_dynamiccolor_init(static_cast<t_class *>(c), attrname, flags);
}
// Here d is the dictionary and x the object; both arrive as t_object pointers, so swapping them
// would still compile.
void zelapp_zelcore_interface::object_dynamiccolor_postprocess(t_object *x, t_object *d) {
  ::object_dynamiccolor_postprocess(x, reinterpret_cast<t_dictionary *>(d));
}
