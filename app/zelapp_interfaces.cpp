// The thirteen smaller service tables, the fifteen instances and their
// registration. Where the application adds nothing (the file database is
// not part of this system) an operation answers the kernel's least form.

#include "app/zelapp_interfaces.h"

#include "app/leastforms.h"
#include "app/preferences_internal.h"
#include "patcheredit/jpatcher_editor.h"
#include "patcheredit/jpatcher_workspace.h"
#include "patcheredit/jpatchercontroller.h"

#include "kernel/core/interface_defaults.h"
#include "tools/textfield.h"
#include "zel/zel.h"

// zelapp_dialog
short zelapp_dialog::open_dialog(char *name, short *path, t_fourcc *type, const t_fourcc *typelist,
                                 short count) {
  return ::open_dialog(name, path, type, typelist, count);
}
void zelapp_dialog::saveas_promptset(const char *prompt) { ::saveas_promptset(prompt); }
void zelapp_dialog::saveas_autoextension(bool on) { ::saveas_autoextension(on ? 1 : 0); }
void zelapp_dialog::saveas_setselectedtype(t_fourcc type) { ::saveas_setselectedtype(type); }
short zelapp_dialog::saveasdialog_extended(char *name, short *path, t_fourcc *type, const t_fourcc *typelist,
                                           short count) {
  return ::saveasdialog_extended(name, path, type, typelist, count);
}
short zelapp_dialog::saveasdialog_extended_filetypelist(char *name, short *path, void *type, void *typelist) {
  return ::saveasdialog_extended_filetypelist(name, path, static_cast<t_filetypelist_entry *>(type),
                                              static_cast<const t_filetypelist *>(typelist));
}
short zelapp_dialog::getfolder(short *path) { return ::getfolder(path); }
void zelapp_dialog::dialog_setkey(uint32_t key) { ::dialog_setkey(key); }

// zelapp_input_state
bool zelapp_input_state::CmdPeriodDown() { return ::CmdPeriodDown(); }
bool zelapp_input_state::OptionKeyDown() { return ::OptionKeyDown(); }
bool zelapp_input_state::ShiftKeyDown() { return ::ShiftKeyDown(); }
bool zelapp_input_state::CmdKeyDown() { return ::CmdKeyDown(); }
bool zelapp_input_state::AnyKeyDown() { return ::AnyKeyDown(); }
bool zelapp_input_state::CurrentOptionKeysDown() { return ::CurrentOptionKeysDown(); }
bool zelapp_input_state::IsKeyDown(short key) { return ::IsKeyDown(key); }
bool zelapp_input_state::CtrlKeyDown() { return ::CtrlKeyDown(); }
bool zelapp_input_state::AlphaLockDown() { return ::AlphaLockDown(); }
bool zelapp_input_state::IsLeftMouseButtonDown() { return ::IsLeftMouseButtonDown(); }

// zelapp_jboxview
t_zel_err zelapp_jboxview::jboxview_cachejboxviewattributes(t_object *box, t_object *d) {
  return zel::default_jboxview.jboxview_cachejboxviewattributes(box, d);
}
bool zelapp_jboxview::jboxview_can_display_containingview(t_object *box) {
  return zel::default_jboxview.jboxview_can_display_containingview(box);
}
void zelapp_jboxview::jboxview_restorejboxviewattributes(t_object *box) {
  zel::default_jboxview.jboxview_restorejboxviewattributes(box);
}
void zelapp_jboxview::jboxview_updatescrollbars(t_object *box) {
  zel::default_jboxview.jboxview_updatescrollbars(box);
}
void zelapp_jboxview::jboxview_notifybgcolor(t_object *box) {
  zel::default_jboxview.jboxview_notifybgcolor(box);
}
t_zel_err zelapp_jboxview::jboxview_dictionary_appendattributes(t_object *box, t_object *d) {
  return zel::default_jboxview.jboxview_dictionary_appendattributes(box, d);
}

// zelapp_jed
t_zel_err zelapp_jed::jed_openfile(const char *name, short path) {
  return zel::default_jed.jed_openfile(name, path);
}
void zelapp_jed::jed_binbuf(t_object *b) { zel::default_jed.jed_binbuf(b); }

// zelapp_jfont
void *zelapp_jfont::jfont_create(const char *family, int slant, int weight, double size) {
  return ::jfont_create(family, slant, weight, size);
}
void zelapp_jfont::jfont_destroy(void *font) { ::jfont_destroy(static_cast<t_jfont *>(font)); }
double zelapp_jfont::jfont_get_heighttocharheightratio(void *font) {
  return ::jfont_get_heighttocharheightratio(static_cast<t_jfont *>(font));
}

// zelapp_jpatcher
void zelapp_jpatcher::jpatcher_error_obtrusive_owner(t_object *patcher, t_object *owner, const char *text,
                                                     t_object *client, long a, const char *text2,
                                                     const char *text3, t_symbol *s) {
  // The kernel's "owner" is the object posting; its "client" hears the dismissal.
  // Without a patcher to keep it, the error goes to the console.
  if (!patcher)
    zel::default_jpatcher.jpatcher_error_obtrusive_owner(patcher, owner, text, client, a, text2, text3, s);
  else
    ::jpatcher_error_obtrusive_owner(patcher, owner, text, client, a, text2, text3, s);
}
char zelapp_jpatcher::jpatcher_get_outletsdisabled(t_object *patcher) {
  return zel::default_jpatcher.jpatcher_get_outletsdisabled(patcher);
}
void zelapp_jpatcher::jpatcher_set_outletsdisabled(t_object *patcher, char flag) {
  zel::default_jpatcher.jpatcher_set_outletsdisabled(patcher, flag);
}
t_object *zelapp_jpatcher::jpatcher_get_toppatcher(t_object *patcher) {
  return zel::default_jpatcher.jpatcher_get_toppatcher(patcher);
}
t_zel_err zelapp_jpatcher::jpatcher_workspace_zft_restore(t_object *patcher, t_object *table) {
  return zel::default_jpatcher.jpatcher_workspace_zft_restore(patcher, table);
}
void zelapp_jpatcher::jpatcher_workspace_recoveredits(t_object *box) {
  zel::default_jpatcher.jpatcher_workspace_recoveredits(box);
}
void zelapp_jpatcher::jpatcher_workspace_add(t_object *patcher) {
  ::jpatcher_workspace_add(patcher);
}
void zelapp_jpatcher::jpatcher_workspace_remove(t_object *patcher) {
  ::jpatcher_workspace_remove(patcher);
}
void zelapp_jpatcher::jpatcher_toolbarmods_appendtodictionary(t_object *patcher, t_object *d) {
  ::jpatcher_toolbarmods_appendtodictionary(patcher, d);
}
void zelapp_jpatcher::jpatcher_toolbarmods_fromdictionary(t_object *patcher, t_object *d) {
  ::jpatcher_toolbarmods_fromdictionary(patcher, d);
}
void zelapp_jpatcher::jpatcher_cleardependencies(t_object *patcher) {
  zel::default_jpatcher.jpatcher_cleardependencies(patcher);
}
void zelapp_jpatcher::jpatcher_cleardependencylist(t_object *patcher) {
  zel::default_jpatcher.jpatcher_cleardependencylist(patcher);
}
t_zel_err zelapp_jpatcher::jpatcher_doappenddependencycachetodictionary(t_object *patcher, t_object *d,
                                                                        long a) {
  return zel::default_jpatcher.jpatcher_doappenddependencycachetodictionary(patcher, d, a);
}
t_zel_err zelapp_jpatcher::jpatcher_savedependencies(t_object *patcher, t_object *d) {
  return zel::default_jpatcher.jpatcher_savedependencies(patcher, d);
}
t_zel_err zelapp_jpatcher::jpatcher_restoredependencies(t_object *patcher, t_object *d) {
  return zel::default_jpatcher.jpatcher_restoredependencies(patcher, d);
}

// zelapp_jpatchercontroller
void zelapp_jpatchercontroller::jpatchercontroller_addsnapshot(t_object *c, t_object *x, t_object *d,
                                                               long a) {
  zel::default_jpatchercontroller.jpatchercontroller_addsnapshot(c, x, d, a);
}
void zelapp_jpatchercontroller::jpatchercontroller_replacesnapshot(t_object *c, t_object *x, t_symbol *name,
                                                                   t_object *d) {
  zel::default_jpatchercontroller.jpatchercontroller_replacesnapshot(c, x, name, d);
}
void zelapp_jpatchercontroller::jpatchercontroller_deletesnapshot(t_object *c, t_object *x, t_symbol *name,
                                                                  long a) {
  zel::default_jpatchercontroller.jpatchercontroller_deletesnapshot(c, x, name, a);
}
void zelapp_jpatchercontroller::jpatchercontroller_movesnapshot(t_object *c, t_object *x, t_symbol *name,
                                                                long index) {
  zel::default_jpatchercontroller.jpatchercontroller_movesnapshot(c, x, name, index);
}
void zelapp_jpatchercontroller::jpatchercontroller_namesnapshot(t_object *c, t_object *x, t_symbol *s1,
                                                                t_symbol *s2, t_symbol *s3) {
  zel::default_jpatchercontroller.jpatchercontroller_namesnapshot(c, x, s1, s2, s3);
}
void zelapp_jpatchercontroller::jpatchercontroller_autosavesnapshot(t_object *c, t_object *x, char flag) {
  zel::default_jpatchercontroller.jpatchercontroller_autosavesnapshot(c, x, flag);
}
bool zelapp_jpatchercontroller::jpatchercontroller_insidetransaction(t_object *c) {
  return ::jpatchercontroller_insidetransaction(c) != 0;
}
t_zel_err zelapp_jpatchercontroller::jpatchercontroller_wrapper_begin(t_object *c, const char *name) {
  return ::jpatchercontroller_wrapper_begin(c, name);
}
t_zel_err zelapp_jpatchercontroller::jpatchercontroller_wrapper_end(t_object *c, long discard) {
  return ::jpatchercontroller_wrapper_end(c, discard);
}
void zelapp_jpatchercontroller::jpatchercontroller_mapping_state(t_object *c, t_object *d) {
  zel::default_jpatchercontroller.jpatchercontroller_mapping_state(c, d);
}
t_zel_err zelapp_jpatchercontroller::jpatchercontroller_mapping_update(t_object *c, t_object *before,
                                                                       t_object *after) {
  return zel::default_jpatchercontroller.jpatchercontroller_mapping_update(c, before, after);
}
t_zel_err zelapp_jpatchercontroller::jpatchercontroller_mapping_delete(t_object *c, t_object *d,
                                                                       unsigned char flag) {
  return zel::default_jpatchercontroller.jpatchercontroller_mapping_delete(c, d, flag);
}
t_zel_err zelapp_jpatchercontroller::jpatchercontroller_mapping_create(t_object *c, t_object *d,
                                                                       unsigned char flag) {
  return zel::default_jpatchercontroller.jpatchercontroller_mapping_create(c, d, flag);
}
t_zel_err zelapp_jpatchercontroller::jpatchercontroller_parameterbanks_newbank(t_object *c, t_object *x,
                                                                               long index, t_symbol *s,
                                                                               long argc, t_atom *argv) {
  return zel::default_jpatchercontroller.jpatchercontroller_parameterbanks_newbank(c, x, index, s, argc,
                                                                                   argv);
}
t_zel_err zelapp_jpatchercontroller::jpatchercontroller_parameterbanks_deletebank(t_object *c, t_object *x,
                                                                                  long index) {
  return zel::default_jpatchercontroller.jpatchercontroller_parameterbanks_deletebank(c, x, index);
}
t_zel_err zelapp_jpatchercontroller::jpatchercontroller_parameterbanks_editbank(t_object *c, t_object *x,
                                                                                long index, t_symbol *s,
                                                                                long argc, t_atom *argv) {
  return zel::default_jpatchercontroller.jpatchercontroller_parameterbanks_editbank(c, x, index, s, argc,
                                                                                    argv);
}

// zelapp_zeldb
long zelapp_zeldb::zeldb_addfile(const char *path, long *id) { return zel::default_zeldb.zeldb_addfile(path, id); }
long zelapp_zeldb::zeldb_addfolder(short path) { return zel::default_zeldb.zeldb_addfolder(path); }
void zelapp_zeldb::zeldb_enablenotifications(long on) { zel::default_zeldb.zeldb_enablenotifications(on); }
void *zelapp_zeldb::zeldb_pathname_conform(const char *path, char *conformed) {
  return zel::default_zeldb.zeldb_pathname_conform(path, conformed);
}
long zelapp_zeldb::zeldb_removefile(const char *path) { return zel::default_zeldb.zeldb_removefile(path); }
void zelapp_zeldb::zeldb_removefolder(short path) { zel::default_zeldb.zeldb_removefolder(path); }
void zelapp_zeldb::zeldb_transaction_start() { zel::default_zeldb.zeldb_transaction_start(); }
void zelapp_zeldb::zeldb_transaction_end() { zel::default_zeldb.zeldb_transaction_end(); }
void zelapp_zeldb::zeldb_update_setready(long ready) { zel::default_zeldb.zeldb_update_setready(ready); }
void zelapp_zeldb::zeldb_user_singleton_import(t_object *x) { zel::default_zeldb.zeldb_user_singleton_import(x); }
void zelapp_zeldb::zeldb_user_singleton_add(const char *name) { zel::default_zeldb.zeldb_user_singleton_add(name); }
void zelapp_zeldb::zeldb_user_singleton_remove(const char *name) {
  zel::default_zeldb.zeldb_user_singleton_remove(name);
}
long zelapp_zeldb::zeldb_user_singleton_exists(const char *name) {
  return zel::default_zeldb.zeldb_user_singleton_exists(name);
}
void *zelapp_zeldb::zeldb_user_singleton_getall() { return zel::default_zeldb.zeldb_user_singleton_getall(); }
t_object *zelapp_zeldb::zeldb_getlistener() { return zel::default_zeldb.zeldb_getlistener(); }
long zelapp_zeldb::zeldb_search(t_object *query, t_object *results) {
  return zel::default_zeldb.zeldb_search(query, results);
}

// zelapp_prefs
t_symbol *zelapp_prefs::preferences_getdefaultfontname() { return ::preferences_getdefaultfontname(); }
t_symbol *zelapp_prefs::preferences_getsystemfontname() { return ::preferences_getsystemfontname(); }
double zelapp_prefs::preferences_getdefaultfontsize() { return ::preferences_getdefaultfontsize(); }
t_zel_err zelapp_prefs::preferences_attr_gettemplate_enum(t_object *x, t_object *attr, long *argc,
                                                          t_atom **argv) {
  return ::preferences_attr_gettemplate_enum(x, attr, argc, argv);
}
t_object *zelapp_prefs::preferences_define(const char *name, const char *type, const char *label,
                                           const char *style, const char *category, long attrflags,
                                           method get, method set, long flags) {
  return ::preferences_define(name, type, label, style, category, attrflags, get, set, flags);
}
t_object *zelapp_prefs::preferences_defineoption(const char *name, const char *label, const char *category,
                                                 char *storage, method fn, long flags) {
  return ::preferences_defineoption(name, label, category, storage, fn, flags);
}

// zelapp_project
short zelapp_project::project_getdefaultpotentialvol(bool device) {
  return zel::default_project.project_getdefaultpotentialvol(device);
}
short zelapp_project::project_object_locatefile(t_object *x, char *name, short *path, t_fourcc *type,
                                                const t_fourcc *typelist, long count, long flags) {
  return zel::default_project.project_object_locatefile(x, name, path, type, typelist, count, flags);
}
t_object *zelapp_project::project_newfrompatcherdictionary(t_object *patcher, t_object *d) {
  return zel::default_project.project_newfrompatcherdictionary(patcher, d);
}
t_object *zelapp_project::project_newfromdevicepatcher(t_symbol *s, t_object *patcher) {
  return zel::default_project.project_newfromdevicepatcher(s, patcher);
}
short zelapp_project::project_getpackagepath(const char *name) {
  return zel::default_project.project_getpackagepath(name);
}

// zelapp_textfield
t_zel_err zelapp_textfield::textfield_settext(t_object *tf, const char *text) {
  return ::textfield_settext(tf, text);
}
void zelapp_textfield::textfield_getlayoutinfo(t_object *tf, long a, double *width, double *height,
                                               long *lines, double *m1, double *m2) {
  t_atom_long n = lines ? *lines : 0;
  ::textfield_getlayoutinfo(tf, a, width, height, &n, m1, m2);
  if (lines) *lines = (long)n;
}
void zelapp_textfield::textfield_sizeboxtofittext(t_object *tf, t_symbol *rectname, double a, double b) {
  ::textfield_sizeboxtofittext(tf, rectname, a, b);
}

// zelapp_wind
short zelapp_wind::wind_advise_explain(t_object *x, const char *message, const char *explanation,
                                       const char *b1, const char *b2, const char *b3) {
  return ::wind_advise_explain(x, message, explanation, b1, b2, b3);
}
void zelapp_wind::wind_clean(t_object *x) { ::wind_clean(x); }
void zelapp_wind::wind_allclean() { ::wind_allclean(); }
void zelapp_wind::wind_quit() { ::wind_quit(); }

// zelapp_xpcoll
short zelapp_xpcoll::xpcoll_filesearch(const char *name, short path, short *outpath, t_fourcc *outtype,
                                       const t_fourcc *typelist, short count, char *outname) {
  return zel::default_xpcoll.xpcoll_filesearch(name, path, outpath, outtype, typelist, count, outname);
}
t_object *zelapp_xpcoll::xpcoll_fromvolid(short path) { return zel::default_xpcoll.xpcoll_fromvolid(path); }
short zelapp_xpcoll::xpcoll_getpath(t_object *coll) { return zel::default_xpcoll.xpcoll_getpath(coll); }
short zelapp_xpcoll::xpcoll_getvol(t_object *coll) { return zel::default_xpcoll.xpcoll_getvol(coll); }
short zelapp_xpcoll::xpcoll_gettemppath_forinstance(t_object *coll) {
  return zel::default_xpcoll.xpcoll_gettemppath_forinstance(coll);
}
short zelapp_xpcoll::xpcoll_gettype(const char *name, short path, const t_fourcc *typelist, short count,
                                    t_fourcc *outtype) {
  return zel::default_xpcoll.xpcoll_gettype(name, path, typelist, count, outtype);
}
short zelapp_xpcoll::xpcoll_openfile(const char *name, short path, void **file, short perm) {
  return zel::default_xpcoll.xpcoll_openfile(name, path, file, perm);
}
short zelapp_xpcoll::xpcoll_sourcetype(const char *name, short path) {
  return zel::default_xpcoll.xpcoll_sourcetype(name, path);
}
short zelapp_xpcoll::xpcoll_voltoname(short path, char *name) {
  return zel::default_xpcoll.xpcoll_voltoname(path, name);
}
short zelapp_xpcoll::xpcoll_extload(const char *name, t_symbol *classname, short path) {
  return zel::default_xpcoll.xpcoll_extload(name, classname, path);
}
void *zelapp_xpcoll::xpcoll_getnamedentry(t_object *coll, const char *name) {
  return zel::default_xpcoll.xpcoll_getnamedentry(coll, name);
}

namespace zelapp {

zelapp_zelcore_interface zelcore;
zelapp_zelpatcher_interface zelpatcher;
zelapp_dialog dialog;
zelapp_input_state input_state;
zelapp_jboxview jboxview;
zelapp_jed jed;
zelapp_jfont jfont;
zelapp_jpatcher jpatcher;
zelapp_jpatchercontroller jpatchercontroller;
zelapp_zeldb zeldb;
zelapp_prefs prefs;
zelapp_project project;
zelapp_textfield textfield;
zelapp_wind wind;
zelapp_xpcoll xpcoll;

void registerInterfaces(const Setters &set) {
  set.zelcore(&zelcore);
  set.zelpatcher(&zelpatcher);
  set.dialog(&dialog);
  set.input_state(&input_state);
  set.jboxview(&jboxview);
  set.jed(&jed);
  set.jfont(&jfont);
  set.jpatcher(&jpatcher);
  set.jpatchercontroller(&jpatchercontroller);
  set.zeldb(&zeldb);
  set.preferences(&prefs);
  set.project(&project);
  set.textfield(&textfield);
  set.wind(&wind);
  set.xpcoll(&xpcoll);
}

}  // namespace zelapp

void register_zelcore_interface(void) {
  static constexpr zelapp::Setters kKernel = {
      zelcore_set_interface,     zelpatcher_set_interface,  set_dialog_interface,
      set_input_state_interface, set_jboxview_interface,    set_jed_interface,
      set_jfont_interface,       set_jpatcher_interface,    set_jpatchercontroller_interface,
      set_zeldb_interface,       set_preferences_interface, set_project_interface,
      set_textfield_interface,   set_wind_interface,        set_xpcoll_interface,
  };
  zelapp::registerInterfaces(kKernel);
}
