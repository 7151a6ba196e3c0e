// The kernel's main service table: style attributes, class prototypes and
// defaults, object boxes, the console, pop-up notes and dynamic colours.
// Only what the application does is overridden; every other operation is
// the kernel's least form.
#pragma once

#include "kernel/core/interface_defaults.h"

// Lets the kernel reach the application through virtual calls: an operation overridden here runs
// the application's code, and one left out keeps the answer inherited from
// DefaultZelcoreInterface. Classes, pop-ups and events cross the table as void pointers and
// dictionaries as t_object pointers, so the compiler can't check them and the caller must pass the
// type the operation expects. The class declares no data, so whatever state a call changes lives
// behind the functions it reaches.
class zelapp_zelcore_interface final : public zel::DefaultZelcoreInterface {
 public:
  bool attribute_isstyleattr(t_object *attr) override;
  t_zel_err class_buildprototype(void *c) override;
  t_object *class_cloneprototype(void *c) override;
  t_zel_err dictionary_copyunique_defaults(t_object *d, void *c) override;
  bool isnewex(t_object *x) override;
  // The object only fits the call to the table; the implementation uses the flag alone, so the
  // effect is not tied to x.
  t_zel_err zel_unlockoverdrive(t_object *x, long flag) override;
  void object_consolepurge(t_object *x) override;
  void object_poststring(t_object *x, long kind, long flags, const char *text) override;
  t_object *object_reveal(t_object *x, long flag) override;
  // The caller starts args with va_start and still ends it; once passed here the list is used up
  // and must not be read again.
  void ouchstring(const char *fmt, va_list args) override;
  void object_error_obtrusive(t_object *x, const char *fmt, va_list args) override;
  void parameter_free() override;
  t_zel_err class_parameter_init(void *c) override;
  t_zel_err object_parameter_alloc(t_object *x) override;
  void parameter_map_global_midievent(void *event) override;
  void zelwindow_showoutput(t_object *x) override;
  void *popup_new() override;
  void popup_free(void *popup) override;
  void popup_show(void *popup, t_object *x, const char *text) override;
  void zelwindowcontroller_showstandalone() override;
  void zelwindowcontroller_showstandalone_frominterface() override;
  void wiretap_redraw() override;
  t_zel_err class_attr_dynamiccolor_init(void *c, const char *attrname, int flags) override;
  void object_dynamiccolor_postprocess(t_object *x, t_object *d) override;
  short packages_getpackagepath_caseinsensitive(const char *name) override;
  t_object *packages_getsearchpaths() override;
  void packages_path_build() override;
  void packages_resume_startup() override;
  long packages_suspend_startup() override;
  void packages_handlesupportfolder(short path) override;
  t_object *packages_createsubpathlist(const char *kind, short lead) override;
  t_object *event_getproject(t_object **toppatcher) override;
  void filepreferences_update() override;
  t_object *object_refpage_get_class_info_fromclassname(t_symbol *classname) override;
};
