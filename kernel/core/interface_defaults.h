// The least-form service tables: what the kernel answers while the
// application has not registered its own (before start-up, and in tests).
// Each operation does nothing and reports success where doing nothing is a
// sound outcome without an application (nothing to build, save, redraw or
// restore), and reports failure where the caller asked for something only the
// application can give (a file found or opened, a dialog choice, an object
// made): null, false, -1, "not found" or "cancelled". The console writes each
// line to standard error and to the program log. The classes stay open so
// that tests can replace single operations (tests/support/test_console.h).
#pragma once

#include "kernel/core/interfaces.h"

namespace zel {

class DefaultZelcoreInterface : public zelcore_interface {
 public:
  bool attribute_isstyleattr(t_object *attr) override;
  t_zel_err class_buildprototype(void *c) override;
  t_object *class_cloneprototype(void *c) override;
  t_zel_err class_parameter_init(void *c) override;
  t_zel_err dictionary_copyunique_defaults(t_object *d, void *c) override;
  t_object *event_getproject(t_object **toppatcher) override;
  short event_locatefile_collectiveload(char *name, short *path, t_fourcc *type,
                                        const t_fourcc *typelist, short count) override;
  short external_load(const char *name, short path, t_symbol *classname) override;
  void filepreferences_update() override;
  bool isnewex(t_object *x) override;
  t_object *jbox_get_object(t_object *box) override;
  void loadbang_clearqueue() override;
  void loadbang_dequeue() override;
  long loader_setdisablesetoldreadatom(long flag) override;
  void loader_setpath(t_fourcc type, short path) override;
  t_zel_err zel_unlockoverdrive(t_object *x, long flag) override;
  void object_consolepurge(t_object *x) override;
  t_zel_err object_parameter_alloc(t_object *x) override;
  void object_poststring(t_object *x, long kind, long flags, const char *text) override;
  t_object *object_refpage_get_class_info_fromclassname(t_symbol *classname) override;
  t_object *object_reveal(t_object *x, long flag) override;
  void ouchstring(const char *fmt, va_list args) override;
  void object_error_obtrusive(t_object *x, const char *fmt, va_list args) override;
  short packages_getpackagepath_caseinsensitive(const char *name) override;
  t_object *packages_getsearchpaths() override;
  void packages_path_build() override;
  void packages_resume_startup() override;
  long packages_suspend_startup() override;
  void packages_handlesupportfolder(short path) override;
  t_object *packages_createsubpathlist(const char *kind, short lead) override;
  void parameter_free() override;
  void parameter_map_global_midievent(void *event) override;
  t_object *primload(const char *name, short path) override;
  bool single_check() override;
  short textpreferences_default(short path) override;
  void wiretap_redraw() override;
  void zelwindow_showoutput(t_object *x) override;
  void *popup_new() override;
  void popup_free(void *popup) override;
  void popup_show(void *popup, t_object *x, const char *text) override;
  void zelwindowcontroller_showstandalone() override;
  void zelwindowcontroller_showstandalone_frominterface() override;
  t_zel_err class_attr_dynamiccolor_init(void *c, const char *attrname, int flags) override;
  void object_dynamiccolor_postprocess(t_object *x, t_object *d) override;
};

class DefaultZelpatcherInterface : public zelpatcher_interface {
 public:
  t_object *jmouse_getobject() override;
  void jboxgroup_restorefromdictionary(t_object *patcher, t_object *d) override;
  t_zel_err jboxgroup_appendtodictionary(t_object *patcher, t_object *d) override;
  t_zel_err jbox_invalidate_layer(t_object *box, t_object *view, t_symbol *layer) override;
  void fillspec_getfillcolor_atposition(void *fill, double position, void *color) override;
  t_zel_err object_attr_getfillspec(t_object *o, t_symbol *attr, void *fill) override;
  t_zel_err fillspec_fromdictionary(t_object *d, void *fill) override;
  void *appbuilder_logfile_forstandalonecopy(const char *name, short path, t_fourcc type) override;
  void *packages_getserverpackages() override;
  void *snippet_file_to_dbid(const char *name, short path) override;
  void templates_applyattributes(t_object *patcher, t_symbol *name) override;
  t_object *templates_loaddefault(t_symbol *kind) override;
  void recent_add(const char *name, short path, t_fourcc type, short flags) override;
  void jgraphics_path_destroy(void *path) override;
  void jgraphics_destroy(void *g) override;
  long jdialog_showtext(const char *prompt, const char *deftext, long flags, char **text) override;
};

class DefaultDialogInterface : public interface_dialog {
 public:
  short open_dialog(char *name, short *path, t_fourcc *type, const t_fourcc *typelist,
                    short count) override;
  void saveas_promptset(const char *prompt) override;
  void saveas_autoextension(bool on) override;
  void saveas_setselectedtype(t_fourcc type) override;
  short saveasdialog_extended(char *name, short *path, t_fourcc *type, const t_fourcc *typelist,
                              short count) override;
  short saveasdialog_extended_filetypelist(char *name, short *path, void *type,
                                           void *typelist) override;
  short getfolder(short *path) override;
  void dialog_setkey(uint32_t key) override;
};

class DefaultInputStateInterface : public input_state_interface {
 public:
  bool CmdPeriodDown() override;
  bool OptionKeyDown() override;
  bool ShiftKeyDown() override;
  bool CmdKeyDown() override;
  bool AnyKeyDown() override;
  bool CurrentOptionKeysDown() override;
  bool IsKeyDown(short key) override;
  bool CtrlKeyDown() override;
  bool AlphaLockDown() override;
  bool IsLeftMouseButtonDown() override;
};

class DefaultJboxviewInterface : public interface_jboxview {
 public:
  t_zel_err jboxview_cachejboxviewattributes(t_object *box, t_object *d) override;
  bool jboxview_can_display_containingview(t_object *box) override;
  void jboxview_restorejboxviewattributes(t_object *box) override;
  void jboxview_updatescrollbars(t_object *box) override;
  void jboxview_notifybgcolor(t_object *box) override;
  t_zel_err jboxview_dictionary_appendattributes(t_object *box, t_object *d) override;
};

class DefaultJedInterface : public interface_jed {
 public:
  t_zel_err jed_openfile(const char *name, short path) override;
  void jed_binbuf(t_object *b) override;
};

class DefaultJfontInterface : public interface_jfont {
 public:
  void *jfont_create(const char *family, int slant, int weight, double size) override;
  void jfont_destroy(void *font) override;
  double jfont_get_heighttocharheightratio(void *font) override;
};

class DefaultJpatcherInterface : public interface_jpatcher {
 public:
  void jpatcher_error_obtrusive_owner(t_object *patcher, t_object *owner, const char *text,
                                      t_object *client, long a, const char *text2,
                                      const char *text3, t_symbol *s) override;
  char jpatcher_get_outletsdisabled(t_object *patcher) override;
  void jpatcher_set_outletsdisabled(t_object *patcher, char flag) override;
  t_object *jpatcher_get_toppatcher(t_object *patcher) override;
  t_zel_err jpatcher_workspace_zft_restore(t_object *patcher, t_object *table) override;
  void jpatcher_workspace_recoveredits(t_object *box) override;
  void jpatcher_workspace_add(t_object *patcher) override;
  void jpatcher_workspace_remove(t_object *patcher) override;
  void jpatcher_toolbarmods_appendtodictionary(t_object *patcher, t_object *d) override;
  void jpatcher_toolbarmods_fromdictionary(t_object *patcher, t_object *d) override;
  void jpatcher_cleardependencies(t_object *patcher) override;
  void jpatcher_cleardependencylist(t_object *patcher) override;
  t_zel_err jpatcher_doappenddependencycachetodictionary(t_object *patcher, t_object *d,
                                                         long a) override;
  t_zel_err jpatcher_savedependencies(t_object *patcher, t_object *d) override;
  t_zel_err jpatcher_restoredependencies(t_object *patcher, t_object *d) override;
};

class DefaultJpatchercontrollerInterface : public interface_jpatchercontroller {
 public:
  void jpatchercontroller_addsnapshot(t_object *c, t_object *x, t_object *d, long a) override;
  void jpatchercontroller_replacesnapshot(t_object *c, t_object *x, t_symbol *name,
                                          t_object *d) override;
  void jpatchercontroller_deletesnapshot(t_object *c, t_object *x, t_symbol *name, long a) override;
  void jpatchercontroller_movesnapshot(t_object *c, t_object *x, t_symbol *name,
                                       long index) override;
  void jpatchercontroller_namesnapshot(t_object *c, t_object *x, t_symbol *s1, t_symbol *s2,
                                       t_symbol *s3) override;
  void jpatchercontroller_autosavesnapshot(t_object *c, t_object *x, char flag) override;
  bool jpatchercontroller_insidetransaction(t_object *c) override;
  t_zel_err jpatchercontroller_wrapper_begin(t_object *c, const char *name) override;
  t_zel_err jpatchercontroller_wrapper_end(t_object *c, long discard) override;
  void jpatchercontroller_mapping_state(t_object *c, t_object *d) override;
  t_zel_err jpatchercontroller_mapping_update(t_object *c, t_object *before,
                                              t_object *after) override;
  t_zel_err jpatchercontroller_mapping_delete(t_object *c, t_object *d,
                                              unsigned char flag) override;
  t_zel_err jpatchercontroller_mapping_create(t_object *c, t_object *d,
                                              unsigned char flag) override;
  t_zel_err jpatchercontroller_parameterbanks_newbank(t_object *c, t_object *x, long index,
                                                      t_symbol *s, long argc,
                                                      t_atom *argv) override;
  t_zel_err jpatchercontroller_parameterbanks_deletebank(t_object *c, t_object *x,
                                                         long index) override;
  t_zel_err jpatchercontroller_parameterbanks_editbank(t_object *c, t_object *x, long index,
                                                       t_symbol *s, long argc,
                                                       t_atom *argv) override;
};

class DefaultZeldbInterface : public interface_zeldb {
 public:
  long zeldb_addfile(const char *path, long *id) override;
  long zeldb_addfolder(short path) override;
  void zeldb_enablenotifications(long on) override;
  void *zeldb_pathname_conform(const char *path, char *conformed) override;
  long zeldb_removefile(const char *path) override;
  void zeldb_removefolder(short path) override;
  void zeldb_transaction_start() override;
  void zeldb_transaction_end() override;
  void zeldb_update_setready(long ready) override;
  void zeldb_user_singleton_import(t_object *list) override;
  void zeldb_user_singleton_add(const char *path) override;
  void zeldb_user_singleton_remove(const char *path) override;
  long zeldb_user_singleton_exists(const char *path) override;
  void *zeldb_user_singleton_getall() override;
  t_object *zeldb_getlistener() override;
  long zeldb_search(t_object *query, t_object *result) override;
};

class DefaultPreferencesInterface : public interface_preferences {
 public:
  t_symbol *preferences_getdefaultfontname() override;
  t_symbol *preferences_getsystemfontname() override;
  double preferences_getdefaultfontsize() override;
  t_zel_err preferences_attr_gettemplate_enum(t_object *x, t_object *attr, long *argc,
                                              t_atom **argv) override;
  t_object *preferences_define(const char *name, const char *type, const char *label,
                               const char *style, const char *category, long attrflags, method get,
                               method set, long flags) override;
  t_object *preferences_defineoption(const char *name, const char *label, const char *category,
                                     char *storage, method fn, long flags) override;
};

class DefaultProjectInterface : public interface_project {
 public:
  short project_getdefaultpotentialvol(bool device) override;
  short project_object_locatefile(t_object *x, char *name, short *path, t_fourcc *type,
                                  const t_fourcc *typelist, long count, long flags) override;
  t_object *project_newfrompatcherdictionary(t_object *patcher, t_object *d) override;
  t_object *project_newfromdevicepatcher(t_symbol *s, t_object *patcher) override;
  short project_getpackagepath(const char *name) override;
};

class DefaultTextfieldInterface : public interface_textfield {
 public:
  t_zel_err textfield_settext(t_object *tf, const char *text) override;
  void textfield_getlayoutinfo(t_object *tf, long a, double *width, double *height, long *lines,
                               double *m1, double *m2) override;
  void textfield_sizeboxtofittext(t_object *tf, t_symbol *rectname, double a, double b) override;
};

class DefaultWindInterface : public interface_wind {
 public:
  short wind_advise_explain(t_object *x, const char *message, const char *explanation,
                            const char *b1, const char *b2, const char *b3) override;
  void wind_clean(t_object *x) override;
  void wind_allclean() override;
  void wind_quit() override;
};

class DefaultXpcollInterface : public interface_xpcoll {
 public:
  short xpcoll_filesearch(const char *name, short path, short *outpath, t_fourcc *outtype,
                          const t_fourcc *typelist, short count, char *outlowpriority) override;
  t_object *xpcoll_fromvolid(short path) override;
  short xpcoll_getpath(t_object *coll) override;
  short xpcoll_getvol(t_object *coll) override;
  short xpcoll_gettemppath_forinstance(t_object *coll) override;
  short xpcoll_gettype(const char *name, short path, const t_fourcc *typelist, short count,
                       t_fourcc *outtype) override;
  short xpcoll_openfile(const char *name, short path, void **file, short perm) override;
  short xpcoll_sourcetype(const char *name, short path) override;
  short xpcoll_voltoname(short path, char *name) override;
  short xpcoll_extload(const char *name, t_symbol *classname, short path) override;
  void *xpcoll_getnamedentry(t_object *coll, const char *name) override;
};

// The instances the table pointers start with: no state, constant-initialised.
extern DefaultZelcoreInterface default_zelcore;
extern DefaultZelpatcherInterface default_zelpatcher;
extern DefaultDialogInterface default_dialog;
extern DefaultInputStateInterface default_input_state;
extern DefaultJboxviewInterface default_jboxview;
extern DefaultJedInterface default_jed;
extern DefaultJfontInterface default_jfont;
extern DefaultJpatcherInterface default_jpatcher;
extern DefaultJpatchercontrollerInterface default_jpatchercontroller;
extern DefaultZeldbInterface default_zeldb;
extern DefaultPreferencesInterface default_preferences;
extern DefaultProjectInterface default_project;
extern DefaultTextfieldInterface default_textfield;
extern DefaultWindInterface default_wind;
extern DefaultXpcollInterface default_xpcoll;

}  // namespace zel
