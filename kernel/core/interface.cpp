// The thirteen smaller service tables: their stored pointers, setters and
// the one-line entries.

#include "zel/interface.h"

#include <cstdarg>

#include "kernel/core/interface_defaults.h"
#include "kernel/core/interface_slot.h"
#include "kernel/core/interfaces.h"

namespace {

// Each slot starts out holding the address of a least-form table, so an entry has something to
// call before the application has set anything. The route is the same throughout: a set_ function
// puts a pointer in the slot, the matching zel::get_ function reads it, and an interface_ entry
// calls one method on what it read. Entries look the table up again on each call and keep no copy,
// so a new table takes effect from the next call on.
zel::TableSlot<interface_dialog> s_dialog{&zel::default_dialog};
zel::TableSlot<input_state_interface> s_input_state{&zel::default_input_state};
zel::TableSlot<interface_jboxview> s_jboxview{&zel::default_jboxview};
zel::TableSlot<interface_jed> s_jed{&zel::default_jed};
zel::TableSlot<interface_jfont> s_jfont{&zel::default_jfont};
zel::TableSlot<interface_jpatcher> s_jpatcher{&zel::default_jpatcher};
zel::TableSlot<interface_jpatchercontroller> s_jpatchercontroller{&zel::default_jpatchercontroller};
zel::TableSlot<interface_zeldb> s_zeldb{&zel::default_zeldb};
zel::TableSlot<interface_preferences> s_preferences{&zel::default_preferences};
zel::TableSlot<interface_project> s_project{&zel::default_project};
zel::TableSlot<interface_textfield> s_textfield{&zel::default_textfield};
zel::TableSlot<interface_wind> s_wind{&zel::default_wind};
zel::TableSlot<interface_xpcoll> s_xpcoll{&zel::default_xpcoll};

}  // namespace

// The setters work independently, so an application can install one table and leave the others in
// their least form. A bare pointer is passed on and nothing here deletes a table, so whoever made
// it must keep it alive while entries can still reach it.
void set_dialog_interface(interface_dialog *table) { s_dialog.set(table); }
void set_input_state_interface(input_state_interface *table) { s_input_state.set(table); }
void set_jboxview_interface(interface_jboxview *table) { s_jboxview.set(table); }
void set_jed_interface(interface_jed *table) { s_jed.set(table); }
void set_jfont_interface(interface_jfont *table) { s_jfont.set(table); }
void set_jpatcher_interface(interface_jpatcher *table) { s_jpatcher.set(table); }
void set_jpatchercontroller_interface(interface_jpatchercontroller *table) {
  s_jpatchercontroller.set(table);
}
void set_zeldb_interface(interface_zeldb *table) { s_zeldb.set(table); }
void set_preferences_interface(interface_preferences *table) { s_preferences.set(table); }
void set_project_interface(interface_project *table) { s_project.set(table); }
void set_textfield_interface(interface_textfield *table) { s_textfield.set(table); }
void set_wind_interface(interface_wind *table) { s_wind.set(table); }
void set_xpcoll_interface(interface_xpcoll *table) { s_xpcoll.set(table); }

// The slots have internal linkage, so code in other files reads a table through these getters.
// That is also the way to table methods that have no entry below, such as CmdPeriodDown or
// wind_clean.
interface_dialog *zel::get_dialog_interface() { return s_dialog.get(); }
input_state_interface *zel::get_input_state_interface() { return s_input_state.get(); }
interface_jboxview *zel::get_jboxview_interface() { return s_jboxview.get(); }
interface_jed *zel::get_jed_interface() { return s_jed.get(); }
interface_jfont *zel::get_jfont_interface() { return s_jfont.get(); }
interface_jpatcher *zel::get_jpatcher_interface() { return s_jpatcher.get(); }
interface_jpatchercontroller *zel::get_jpatchercontroller_interface() {
  return s_jpatchercontroller.get();
}
interface_zeldb *zel::get_zeldb_interface() { return s_zeldb.get(); }
interface_preferences *zel::get_preferences_interface() { return s_preferences.get(); }
interface_project *zel::get_project_interface() { return s_project.get(); }
interface_textfield *zel::get_textfield_interface() { return s_textfield.get(); }
interface_wind *zel::get_wind_interface() { return s_wind.get(); }
interface_xpcoll *zel::get_xpcoll_interface() { return s_xpcoll.get(); }

// interface_dialog
short interface_open_dialog(char *name, short *path, t_fourcc *type, const t_fourcc *typelist,
                            short count) {
  // The least-form table returns 1 here and writes nothing to name, path or type, so a caller must
  // look at the result before it reads any of the three.
  return zel::get_dialog_interface()->open_dialog(name, path, type, typelist, count);
}
// The save settings travel in calls of their own, ahead of the dialog. Each one goes to the table
// installed at that moment and is not repeated for a table set later, so install the table before
// making any settings.
void interface_saveas_promptset(const char *prompt) {
  zel::get_dialog_interface()->saveas_promptset(prompt);
}
void interface_saveas_autoextension(bool on) {
  zel::get_dialog_interface()->saveas_autoextension(on);
}
void interface_saveas_setselectedtype(t_fourcc type) {
  zel::get_dialog_interface()->saveas_setselectedtype(type);
}
// Prompt, extension and selected type are not arguments here; they have to be set beforehand
// through the three entries above. The least form ignores those settings and returns 1 with name,
// path and type unwritten.
short interface_saveasdialog_extended(char *name, short *path, t_fourcc *type,
                                      const t_fourcc *typelist, short count) {
  return zel::get_dialog_interface()->saveasdialog_extended(name, path, type, typelist, count);
}
// Here type and typelist are void pointers, where the entry above has t_fourcc pointers. The
// compiler therefore accepts any object pointer, and it is up to the caller to pass what the
// installed table expects.
short interface_saveasdialog_extended_filetypelist(char *name, short *path, void *type,
                                                   void *typelist) {
  return zel::get_dialog_interface()->saveasdialog_extended_filetypelist(name, path, type,
                                                                         typelist);
}
// With the least-form table the result is 1 and *path keeps its earlier value, so an uninitialised
// path must not be used after a nonzero result.
short interface_getfolder(short *path) { return zel::get_dialog_interface()->getfolder(path); }
void interface_dialog_setkey(uint32_t key) { zel::get_dialog_interface()->dialog_setkey(key); }

// input_state_interface
bool interface_ShiftKeyDown() { return zel::get_input_state_interface()->ShiftKeyDown(); }
// The least form answers false for both keys, so a caller cannot tell a released key from a system
// where no keyboard state is supplied.
bool interface_CmdKeyDown() { return zel::get_input_state_interface()->CmdKeyDown(); }

// interface_jboxview
t_zel_err interface_jboxview_cachejboxviewattributes(t_object *box, t_object *d) {
  // KERR_NONE does not prove that anything was cached: the least form returns it without looking
  // at box or d.
  return zel::get_jboxview_interface()->jboxview_cachejboxviewattributes(box, d);
}
// The least form says false for any box, null included, so code that depends on a containing view
// takes its other branch until a real table is set.
bool interface_jboxview_can_display_containingview(t_object *box) {
  return zel::get_jboxview_interface()->jboxview_can_display_containingview(box);
}
void interface_jboxview_restorejboxviewattributes(t_object *box) {
  zel::get_jboxview_interface()->jboxview_restorejboxviewattributes(box);
}
void interface_jboxview_updatescrollbars(t_object *box) {
  zel::get_jboxview_interface()->jboxview_updatescrollbars(box);
}
void interface_jboxview_notifybgcolor(t_object *box) {
  zel::get_jboxview_interface()->jboxview_notifybgcolor(box);
}
// As with the cache entry, the least form reports KERR_NONE and leaves d as it was. Code that
// later reads d must cope with the attributes being absent.
t_zel_err interface_jboxview_dictionary_appendattributes(t_object *box, t_object *d) {
  return zel::get_jboxview_interface()->jboxview_dictionary_appendattributes(box, d);
}

// interface_jed
t_zel_err interface_jed_openfile(const char *name, short path) {
  // The least form returns KERR_GENERIC here, unlike many of its do-nothing methods, so the caller
  // learns that no editor opened.
  return zel::get_jed_interface()->jed_openfile(name, path);
}
void interface_jed_binbuf(t_object *b) { zel::get_jed_interface()->jed_binbuf(b); }

// interface_jfont
void *interface_jfont_create(const char *family, int slant, int weight, double size) {
  // The result is an opaque pointer that means something only to the table that made it. The least
  // form makes no font and returns null, so null has to be handled as an ordinary answer.
  return zel::get_jfont_interface()->jfont_create(family, slant, weight, size);
}
// The table is looked up afresh, so a font created before a change of table would be handed to the
// new one. Create and destroy must reach the same table, which means setting the table before the
// first font is made.
void interface_jfont_destroy(void *font) { zel::get_jfont_interface()->jfont_destroy(font); }
// The least form gives 1.0 even for a null font, so a height scaled by this ratio stays as it was:
// 12.0 remains 12.0.
double interface_jfont_get_heighttocharheightratio(void *font) {
  return zel::get_jfont_interface()->jfont_get_heighttocharheightratio(font);
}

// interface_jpatcher
void interface_jpatcher_error_obtrusive_owner(t_object *patcher, t_object *owner, const char *text,
                                              t_object *client, long a, const char *text2,
                                              const char *text3, t_symbol *s) {
  // The argument order matters, since patcher, owner and client share one type and the compiler
  // will not notice a swap. In the least form just owner and text count: the text becomes an error
  // line for owner and the other arguments are dropped.
  zel::get_jpatcher_interface()->jpatcher_error_obtrusive_owner(patcher, owner, text, client, a,
                                                                text2, text3, s);
}
char interface_jpatcher_get_outletsdisabled(t_object *patcher) {
  return zel::get_jpatcher_interface()->jpatcher_get_outletsdisabled(patcher);
}
// Setter and getter agree only if the table stores the flag. The least form discards it, so
// setting 1 and then asking still yields 0.
void interface_jpatcher_set_outletsdisabled(t_object *patcher, char flag) {
  zel::get_jpatcher_interface()->jpatcher_set_outletsdisabled(patcher, flag);
}
// Null is a possible answer even for a valid patcher, because the least form returns it for
// everything. Test the result before following it.
t_object *interface_jpatcher_get_toppatcher(t_object *patcher) {
  return zel::get_jpatcher_interface()->jpatcher_get_toppatcher(patcher);
}
t_zel_err interface_jpatcher_workspace_zft_restore(t_object *patcher, t_object *table) {
  return zel::get_jpatcher_interface()->jpatcher_workspace_zft_restore(patcher, table);
}
// This entry takes a box, while the workspace entries around it take a patcher. Both are t_object
// pointers, so passing the wrong one still compiles.
void interface_jpatcher_workspace_recoveredits(t_object *box) {
  zel::get_jpatcher_interface()->jpatcher_workspace_recoveredits(box);
}
void interface_jpatcher_workspace_add(t_object *patcher) {
  zel::get_jpatcher_interface()->jpatcher_workspace_add(patcher);
}
void interface_jpatcher_workspace_remove(t_object *patcher) {
  zel::get_jpatcher_interface()->jpatcher_workspace_remove(patcher);
}
// The dictionary d is the target here and the source in the next entry. With the least form
// neither touches d, so changes to a toolbar do not survive being written out and read back.
void interface_jpatcher_toolbarmods_appendtodictionary(t_object *patcher, t_object *d) {
  zel::get_jpatcher_interface()->jpatcher_toolbarmods_appendtodictionary(patcher, d);
}
void interface_jpatcher_toolbarmods_fromdictionary(t_object *patcher, t_object *d) {
  zel::get_jpatcher_interface()->jpatcher_toolbarmods_fromdictionary(patcher, d);
}
void interface_jpatcher_cleardependencies(t_object *patcher) {
  zel::get_jpatcher_interface()->jpatcher_cleardependencies(patcher);
}
// This is a separate table method from the one above, despite the similar name. Neither entry
// calls the other, so a caller that needs both effects must make both calls.
void interface_jpatcher_cleardependencylist(t_object *patcher) {
  zel::get_jpatcher_interface()->jpatcher_cleardependencylist(patcher);
}
// The least form returns KERR_NONE and adds nothing to d, so success does not mean that dependency
// data is present.
t_zel_err interface_jpatcher_doappenddependencycachetodictionary(t_object *patcher, t_object *d,
                                                                 long a) {
  return zel::get_jpatcher_interface()->jpatcher_doappenddependencycachetodictionary(patcher, d, a);
}
t_zel_err interface_jpatcher_savedependencies(t_object *patcher, t_object *d) {
  return zel::get_jpatcher_interface()->jpatcher_savedependencies(patcher, d);
}
t_zel_err interface_jpatcher_restoredependencies(t_object *patcher, t_object *d) {
  return zel::get_jpatcher_interface()->jpatcher_restoredependencies(patcher, d);
}

// interface_jpatchercontroller
void interface_jpatchercontroller_addsnapshot(t_object *c, t_object *x, t_object *d, long a) {
  // The snapshot entries return nothing, so a caller cannot learn from them whether the controller
  // acted. The least form ignores the calls.
  zel::get_jpatchercontroller_interface()->jpatchercontroller_addsnapshot(c, x, d, a);
}
void interface_jpatchercontroller_replacesnapshot(t_object *c, t_object *x, t_symbol *name,
                                                  t_object *d) {
  zel::get_jpatchercontroller_interface()->jpatchercontroller_replacesnapshot(c, x, name, d);
}
void interface_jpatchercontroller_deletesnapshot(t_object *c, t_object *x, t_symbol *name, long a) {
  zel::get_jpatchercontroller_interface()->jpatchercontroller_deletesnapshot(c, x, name, a);
}
void interface_jpatchercontroller_movesnapshot(t_object *c, t_object *x, t_symbol *name,
                                               long index) {
  zel::get_jpatchercontroller_interface()->jpatchercontroller_movesnapshot(c, x, name, index);
}
void interface_jpatchercontroller_namesnapshot(t_object *c, t_object *x, t_symbol *s1, t_symbol *s2,
                                               t_symbol *s3) {
  zel::get_jpatchercontroller_interface()->jpatchercontroller_namesnapshot(c, x, s1, s2, s3);
}
// Begin and end are forwarded one by one; no count or guard is kept here. A caller that begins
// must reach the matching end on each way out, and on the same table.
t_zel_err interface_jpatchercontroller_wrapper_begin(t_object *c, const char *name) {
  return zel::get_jpatchercontroller_interface()->jpatchercontroller_wrapper_begin(c, name);
}
t_zel_err interface_jpatchercontroller_wrapper_end(t_object *c, long discard) {
  return zel::get_jpatchercontroller_interface()->jpatchercontroller_wrapper_end(c, discard);
}
// The answer is meant to arrive in d, as there is no return value. The least form leaves d alone,
// so d should hold sensible contents before the call.
void interface_jpatchercontroller_mapping_state(t_object *c, t_object *d) {
  zel::get_jpatchercontroller_interface()->jpatchercontroller_mapping_state(c, d);
}
// The state before comes first and the state after second. They have the same type, so exchanging
// them compiles and would describe the change backwards.
t_zel_err interface_jpatchercontroller_mapping_update(t_object *c, t_object *before,
                                                      t_object *after) {
  return zel::get_jpatchercontroller_interface()->jpatchercontroller_mapping_update(c, before,
                                                                                    after);
}
t_zel_err interface_jpatchercontroller_mapping_delete(t_object *c, t_object *d,
                                                      unsigned char flag) {
  return zel::get_jpatchercontroller_interface()->jpatchercontroller_mapping_delete(c, d, flag);
}
// With the least-form table, wrapper_begin and wrapper_end report KERR_NONE while this call
// between them reports KERR_GENERIC. An opened wrapper is therefore no promise that the edits
// inside it succeed, and each result needs its own test.
t_zel_err interface_jpatchercontroller_mapping_create(t_object *c, t_object *d,
                                                      unsigned char flag) {
  return zel::get_jpatchercontroller_interface()->jpatchercontroller_mapping_create(c, d, flag);
}
// The values s, argc and argv pass through unchecked, so argc must match the number of atoms at
// argv. Editbank has the same signature, and the compiler cannot tell a mixed-up call from the
// right one.
t_zel_err interface_jpatchercontroller_parameterbanks_newbank(t_object *c, t_object *x, long index,
                                                              t_symbol *s, long argc,
                                                              t_atom *argv) {
  return zel::get_jpatchercontroller_interface()->jpatchercontroller_parameterbanks_newbank(
      c, x, index, s, argc, argv);
}
t_zel_err interface_jpatchercontroller_parameterbanks_deletebank(t_object *c, t_object *x,
                                                                 long index) {
  return zel::get_jpatchercontroller_interface()->jpatchercontroller_parameterbanks_deletebank(
      c, x, index);
}
t_zel_err interface_jpatchercontroller_parameterbanks_editbank(t_object *c, t_object *x, long index,
                                                               t_symbol *s, long argc,
                                                               t_atom *argv) {
  return zel::get_jpatchercontroller_interface()->jpatchercontroller_parameterbanks_editbank(
      c, x, index, s, argc, argv);
}

// interface_zeldb
long interface_zeldb_addfile(const char *path, long *id) {
  // The least form returns -1 and does not write *id, so id is not to be read after that result.
  return zel::get_zeldb_interface()->zeldb_addfile(path, id);
}
// Failure does not look alike across these entries: the least form gives 0 here but -1 for
// addfile, so the two results cannot share one test.
long interface_zeldb_addfolder(short path) {
  return zel::get_zeldb_interface()->zeldb_addfolder(path);
}
void interface_zeldb_enablenotifications(long on) {
  zel::get_zeldb_interface()->zeldb_enablenotifications(on);
}
// There is both a returned pointer and an output buffer. The least form returns null and leaves
// conformed untouched, so read the buffer only after checking the pointer.
void *interface_zeldb_pathname_conform(const char *path, char *conformed) {
  return zel::get_zeldb_interface()->zeldb_pathname_conform(path, conformed);
}
long interface_zeldb_removefile(const char *path) {
  return zel::get_zeldb_interface()->zeldb_removefile(path);
}
void interface_zeldb_removefolder(short path) {
  zel::get_zeldb_interface()->zeldb_removefolder(path);
}
// Start and end are plain calls with nothing here to close a transaction that was left open. Code
// that returns early between them must call the end itself.
void interface_zeldb_transaction_start() { zel::get_zeldb_interface()->zeldb_transaction_start(); }
void interface_zeldb_transaction_end() { zel::get_zeldb_interface()->zeldb_transaction_end(); }
void interface_zeldb_update_setready(long ready) {
  zel::get_zeldb_interface()->zeldb_update_setready(ready);
}
void interface_zeldb_user_singleton_add(const char *path) {
  zel::get_zeldb_interface()->zeldb_user_singleton_add(path);
}
void interface_zeldb_user_singleton_remove(const char *path) {
  zel::get_zeldb_interface()->zeldb_user_singleton_remove(path);
}
// The answer follows what the table remembers of add and remove. The least form remembers nothing,
// so adding a path and then asking for it gives 0.
long interface_zeldb_user_singleton_exists(const char *path) {
  return zel::get_zeldb_interface()->zeldb_user_singleton_exists(path);
}
t_object *interface_zeldb_getlistener() { return zel::get_zeldb_interface()->zeldb_getlistener(); }
// The query comes first and the result object second, both of one type. The least form returns -1
// without filling result.
long interface_zeldb_search(t_object *query, t_object *result) {
  return zel::get_zeldb_interface()->zeldb_search(query, result);
}

// interface_preferences
t_symbol *interface_preferences_getdefaultfontname() {
  return zel::get_preferences_interface()->preferences_getdefaultfontname();
}
t_symbol *interface_preferences_getsystemfontname() {
  return zel::get_preferences_interface()->preferences_getsystemfontname();
}
double interface_preferences_getdefaultfontsize() {
  return zel::get_preferences_interface()->preferences_getdefaultfontsize();
}
// On an empty answer the least form sets *argc to 0, leaves *argv unwritten and still returns
// KERR_NONE. Let the count decide whether argv may be read, not the error code.
t_zel_err interface_preferences_attr_gettemplate_enum(t_object *x, t_object *attr, long *argc,
                                                      t_atom **argv) {
  return zel::get_preferences_interface()->preferences_attr_gettemplate_enum(x, attr, argc, argv);
}
// Five strings stand in a row, and get and set are both of type method, so a wrong order goes
// unnoticed by the compiler. The least form defines nothing and returns null.
t_object *interface_preferences_define(const char *name, const char *type, const char *label,
                                       const char *style, const char *category, long attrflags,
                                       method get, method set, long flags) {
  return zel::get_preferences_interface()->preferences_define(name, type, label, style, category,
                                                              attrflags, get, set, flags);
}
// The variable behind storage stays the caller's. Since the least form never touches it, it must
// already hold a usable starting value.
t_object *interface_preferences_defineoption(const char *name, const char *label,
                                             const char *category, char *storage, method fn,
                                             long flags) {
  return zel::get_preferences_interface()->preferences_defineoption(name, label, category, storage,
                                                                    fn, flags);
}

// interface_project
short interface_project_getdefaultpotentialvol(bool device) {
  return zel::get_project_interface()->project_getdefaultpotentialvol(device);
}
// A result of -1 is the least form's answer, with path and type unwritten. The length of typelist
// is a long here, where interface_open_dialog takes a short.
short interface_project_object_locatefile(t_object *x, char *name, short *path, t_fourcc *type,
                                          const t_fourcc *typelist, long count, long flags) {
  return zel::get_project_interface()->project_object_locatefile(x, name, path, type, typelist,
                                                                 count, flags);
}
t_object *interface_project_newfrompatcherdictionary(t_object *patcher, t_object *d) {
  return zel::get_project_interface()->project_newfrompatcherdictionary(patcher, d);
}
t_object *interface_project_newfromdevicepatcher(t_symbol *s, t_object *patcher) {
  return zel::get_project_interface()->project_newfromdevicepatcher(s, patcher);
}
short interface_project_getpackagepath(const char *name) {
  return zel::get_project_interface()->project_getpackagepath(name);
}

// interface_textfield
t_zel_err interface_textfield_settext(t_object *tf, const char *text) {
  return zel::get_textfield_interface()->textfield_settext(tf, text);
}
// With the least form each output may be null and the others are set to zero. Callers that divide
// by width, height or lines must allow for that zero.
void interface_textfield_getlayoutinfo(t_object *tf, long a, double *width, double *height,
                                       long *lines, double *m1, double *m2) {
  zel::get_textfield_interface()->textfield_getlayoutinfo(tf, a, width, height, lines, m1, m2);
}
void interface_textfield_sizeboxtofittext(t_object *tf, t_symbol *rectname, double a, double b) {
  zel::get_textfield_interface()->textfield_sizeboxtofittext(tf, rectname, a, b);
}

// interface_wind
short interface_wind_advise_explain(t_object *x, const char *message, const char *explanation,
                                    const char *b1, const char *b2, const char *b3) {
  return zel::get_wind_interface()->wind_advise_explain(x, message, explanation, b1, b2, b3);
}
void interface_wind_allclean() { zel::get_wind_interface()->wind_allclean(); }
// With the least-form table this call does nothing and returns, so code after it does run. A
// caller must not rely on the process ending here.
void interface_wind_quit() { zel::get_wind_interface()->wind_quit(); }

// interface_xpcoll
short interface_xpcoll_filesearch(const char *name, short path, short *outpath, t_fourcc *outtype,
                                  const t_fourcc *typelist, short count, char *outname) {
  // The output type comes before the type list in this call, whereas interface_xpcoll_gettype
  // takes its output last. Keep the two orders apart when moving code between them.
  return zel::get_xpcoll_interface()->xpcoll_filesearch(name, path, outpath, outtype, typelist,
                                                        count, outname);
}
t_object *interface_xpcoll_fromvolid(short path) {
  return zel::get_xpcoll_interface()->xpcoll_fromvolid(path);
}
short interface_xpcoll_getpath(t_object *coll) {
  return zel::get_xpcoll_interface()->xpcoll_getpath(coll);
}
short interface_xpcoll_getvol(t_object *coll) {
  return zel::get_xpcoll_interface()->xpcoll_getvol(coll);
}
// Getpath, getvol and this entry all turn a collective into a short through different table
// methods, so one cannot stand in for another.
short interface_xpcoll_gettemppath_forinstance(t_object *coll) {
  return zel::get_xpcoll_interface()->xpcoll_gettemppath_forinstance(coll);
}
short interface_xpcoll_gettype(const char *name, short path, const t_fourcc *typelist, short count,
                               t_fourcc *outtype) {
  return zel::get_xpcoll_interface()->xpcoll_gettype(name, path, typelist, count, outtype);
}
// The handle goes through as void **, and the least form treats that address as a t_filehandle
// pointer. The caller must therefore pass the address of a real handle variable.
short interface_xpcoll_openfile(const char *name, short path, void **file, short perm) {
  return zel::get_xpcoll_interface()->xpcoll_openfile(name, path, file, perm);
}
short interface_xpcoll_sourcetype(const char *name, short path) {
  return zel::get_xpcoll_interface()->xpcoll_sourcetype(name, path);
}
// No size goes along with name, so the caller must provide a buffer large enough for whatever name
// the table writes.
short interface_xpcoll_voltoname(short path, char *name) {
  return zel::get_xpcoll_interface()->xpcoll_voltoname(path, name);
}
short interface_xpcoll_extload(const char *name, t_symbol *classname, short path) {
  return zel::get_xpcoll_interface()->xpcoll_extload(name, classname, path);
}
// The least form looks entries up by symbol and returns null for a null name before any look-up
// takes place.
void *interface_xpcoll_getnamedentry(t_object *coll, const char *name) {
  return zel::get_xpcoll_interface()->xpcoll_getnamedentry(coll, name);
}

// This entry has no table behind it. A call returns at once and starts no update check.
void sparkle_checkforupdates() {}
