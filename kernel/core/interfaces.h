// The fifteen service tables through which the kernel and the patcher
// library reach the application: abstract classes made only of operations,
// in the order of their slots. The application hands one instance of each to
// the setters below before kernel start-up; until then (and in tests) each
// pointer holds the least-form table of interface_defaults.h, so no entry
// ever meets a null table. Plug-ins never see these classes; they call the C
// entries of zel/zelcore_interface.h, zel/zelpatcher_interface.h and
// zel/interface.h.
//
// Types owned by parts that are not built yet travel as opaque pointers:
// kernel objects (dictionaries, hash tables, atom arrays, boxes, patchers,
// controllers, text fields, message lists, collectives, projects) as
// t_object *, everything else (classes, fills, colours, fonts, drawing
// contexts and paths, MIDI events, file records, bubbles) as void *.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "zel/service_tables.h"
#include "zel/zel_types.h"

class zelcore_interface {
 public:
  // True when the attribute reads its value through a style.
  virtual bool attribute_isstyleattr(t_object *attr) = 0;
  // Builds the class's prototype values from its attributes.
  virtual t_zel_err class_buildprototype(void *c) = 0;
  // A read-only copy of the class's prototype dictionary, or null.
  virtual t_object *class_cloneprototype(void *c) = 0;
  // Adds the parameter attributes to a parameter-enabled class.
  virtual t_zel_err class_parameter_init(void *c) = 0;
  // Adds to the dictionary the class defaults it lacks.
  virtual t_zel_err dictionary_copyunique_defaults(t_object *d, void *c) = 0;
  // The project of the current event context, or null; the top-level patcher
  // it was found through goes to toppatcher.
  virtual t_object *event_getproject(t_object **toppatcher) = 0;
  // 0 when the collective being loaded holds the file, 1 when not. Called
  // directly by the path code.
  virtual short event_locatefile_collectiveload(char *name, short *path, t_fourcc *type,
                                                const t_fourcc *typelist, short count) = 0;
  // The result of loading a plug-in bundle; -1 when the file is no plug-in
  // bundle.
  virtual short external_load(const char *name, short path, t_symbol *classname) = 0;
  // Refreshes the search paths shown by the file preferences. Called directly
  // by the path code.
  virtual void filepreferences_update() = 0;
  // True when the object is a generic object box.
  virtual bool isnewex(t_object *x) = 0;
  // The object that the box holds.
  virtual t_object *jbox_get_object(t_object *box) = 0;
  // Not called through the table.
  virtual void loadbang_clearqueue() = 0;
  // Not called through the table.
  virtual void loadbang_dequeue() = 0;
  // Forbids (non-zero) the old text reader during loads; answers the previous
  // flag. Called directly by the path code.
  virtual long loader_setdisablesetoldreadatom(long flag) = 0;
  // The type and folder the next load uses.
  virtual void loader_setpath(t_fourcc type, short path) = 0;
  // Drops one lock level of the overdrive setting.
  virtual t_zel_err zel_unlockoverdrive(t_object *x, long flag) = 0;
  // Removes the object's console rows (does nothing in this system).
  virtual void object_consolepurge(t_object *x) = 0;
  // Sets up the parameter state of a new object of a parameter-enabled class.
  virtual t_zel_err object_parameter_alloc(t_object *x) = 0;
  // Queues one console line of the given kind and flags from the object (null:
  // none); any thread.
  virtual void object_poststring(t_object *x, long kind, long flags, const char *text) = 0;
  // The class information dictionary of the class's reference page, or null.
  virtual t_object *object_refpage_get_class_info_fromclassname(t_symbol *classname) = 0;
  // Shows the object in its patcher; the patcher view, or null.
  virtual t_object *object_reveal(t_object *x, long flag) = 0;
  // Shows an alert with the formatted text; off the main thread it is shown
  // later.
  virtual void ouchstring(const char *fmt, va_list args) = 0;
  // Shows the formatted error as an error bar of the object's patcher, else as
  // an error line of the object.
  virtual void object_error_obtrusive(t_object *x, const char *fmt, va_list args) = 0;
  // The path id of the package named so, regardless of case. Called directly
  // by the path code.
  virtual short packages_getpackagepath_caseinsensitive(const char *name) = 0;
  // The list of package search paths. Called directly by the path code.
  virtual t_object *packages_getsearchpaths() = 0;
  // Scans the package folders and builds the package search paths. Called
  // directly by the path code.
  virtual void packages_path_build() = 0;
  // Runs the package start-up that was postponed.
  virtual void packages_resume_startup() = 0;
  // Postpones the package start-up: 0, or -1 when the packages have already
  // started. Called directly by the path code.
  virtual long packages_suspend_startup() = 0;
  // Handles a package support folder (does nothing in this system).
  virtual void packages_handlesupportfolder(short path) = 0;
  // A new list of the folders of that kind in the enabled packages (a
  // t_linklist the caller frees), or null when there are none.
  virtual t_object *packages_createsubpathlist(const char *kind, short lead) = 0;
  // Frees the global parameter tables at shut-down.
  virtual void parameter_free() = 0;
  // Routes an incoming MIDI event to the mapped parameters.
  virtual void parameter_map_global_midievent(void *event) = 0;
  // Loads a file at start-up: the object loaded, or null. Called directly by
  // the path code.
  virtual t_object *primload(const char *name, short path) = 0;
  // True when the program runs as a standalone application. Called directly by
  // the path code.
  virtual bool single_check() = 0;
  // -1. Called directly by the path code.
  virtual short textpreferences_default(short path) = 0;
  // Redraws the watchpoint badges and list.
  virtual void wiretap_redraw() = 0;
  // Opens the console sidebar of the object's patcher, filtered to the object.
  virtual void zelwindow_showoutput(t_object *x) = 0;
  // A new message bubble, or null.
  virtual void *popup_new() = 0;
  // Frees a message bubble; null is ignored.
  virtual void popup_free(void *popup) = 0;
  // Shows the text in the bubble next to the object's box; any thread.
  virtual void popup_show(void *popup, t_object *x, const char *text) = 0;
  // Shows the stand-alone console window.
  virtual void zelwindowcontroller_showstandalone() = 0;
  // Not called through the table.
  virtual void zelwindowcontroller_showstandalone_frominterface() = 0;
  // Makes the colour attribute follow a theme colour: 0, or -1 when the class
  // has no such attribute.
  virtual t_zel_err class_attr_dynamiccolor_init(void *c, const char *attrname, int flags) = 0;
  // Applies the object's theme-colour bindings.
  virtual void object_dynamiccolor_postprocess(t_object *x, t_object *d) = 0;

 protected:
  ~zelcore_interface() = default;
};

class zelpatcher_interface {
 public:
  // The box or patcher under the mouse, or null.
  virtual t_object *jmouse_getobject() = 0;
  // Restores the patcher's box groups from the dictionary.
  virtual void jboxgroup_restorefromdictionary(t_object *patcher, t_object *d) = 0;
  // Writes the patcher's box groups into the dictionary.
  virtual t_zel_err jboxgroup_appendtodictionary(t_object *patcher, t_object *d) = 0;
  // Redraws a layer of the box in the view (null: every view).
  virtual t_zel_err jbox_invalidate_layer(t_object *box, t_object *view, t_symbol *layer) = 0;
  // The colour of the fill at the position (0 to 1), written to color.
  virtual void fillspec_getfillcolor_atposition(void *fill, double position, void *color) = 0;
  // The object's fill description of the attribute, written to fill; an
  // error when there is none.
  virtual t_zel_err object_attr_getfillspec(t_object *o, t_symbol *attr, void *fill) = 0;
  // The fill description the dictionary gives, written to fill; an error
  // when none can be read.
  virtual t_zel_err fillspec_fromdictionary(t_object *d, void *fill) = 0;
  // Not called through the table.
  virtual void *appbuilder_logfile_forstandalonecopy(const char *name, short path,
                                                     t_fourcc type) = 0;
  // Null in this system.
  virtual void *packages_getserverpackages() = 0;
  // Null in this system.
  virtual void *snippet_file_to_dbid(const char *name, short path) = 0;
  // Applies the named template's patcher attributes to the patcher.
  virtual void templates_applyattributes(t_object *patcher, t_symbol *name) = 0;
  // Not called through the table.
  virtual t_object *templates_loaddefault(t_symbol *kind) = 0;
  // Adds a file to the recent files (does nothing in this system).
  virtual void recent_add(const char *name, short path, t_fourcc type, short flags) = 0;
  // Frees a drawing path.
  virtual void jgraphics_path_destroy(void *path) = 0;
  // Frees a drawing context.
  virtual void jgraphics_destroy(void *g) = 0;
  // Asks for a text: the button chosen (0 while dialogs are suppressed).
  virtual long jdialog_showtext(const char *prompt, const char *deftext, long flags,
                                char **text) = 0;

 protected:
  ~zelpatcher_interface() = default;
};

class interface_dialog {
 public:
  // 0 when a file was chosen, non-zero when cancelled.
  virtual short open_dialog(char *name, short *path, t_fourcc *type, const t_fourcc *typelist,
                            short count) = 0;
  // The prompt of the next save dialog (copied).
  virtual void saveas_promptset(const char *prompt) = 0;
  // Whether the next save dialog adds the file extension.
  virtual void saveas_autoextension(bool on) = 0;
  // The type selected in the next save dialog.
  virtual void saveas_setselectedtype(t_fourcc type) = 0;
  // 0 when saved, non-zero when cancelled.
  virtual short saveasdialog_extended(char *name, short *path, t_fourcc *type,
                                      const t_fourcc *typelist, short count) = 0;
  // 0 when saved, non-zero when cancelled.
  virtual short saveasdialog_extended_filetypelist(char *name, short *path, void *type,
                                                   void *typelist) = 0;
  // 0 when a folder was chosen, non-zero when cancelled.
  virtual short getfolder(short *path) = 0;
  // The next file dialog remembers its folder under this key.
  virtual void dialog_setkey(uint32_t key) = 0;

 protected:
  ~interface_dialog() = default;
};

class input_state_interface {
 public:
  // Not called through the table.
  virtual bool CmdPeriodDown() = 0;
  // Not called through the table.
  virtual bool OptionKeyDown() = 0;
  // True while Shift is held.
  virtual bool ShiftKeyDown() = 0;
  // True while Command is held.
  virtual bool CmdKeyDown() = 0;
  // Not called through the table.
  virtual bool AnyKeyDown() = 0;
  // Not called through the table.
  virtual bool CurrentOptionKeysDown() = 0;
  // Not called through the table.
  virtual bool IsKeyDown(short key) = 0;
  // Not called through the table.
  virtual bool CtrlKeyDown() = 0;
  // Not called through the table.
  virtual bool AlphaLockDown() = 0;
  // Not called through the table.
  virtual bool IsLeftMouseButtonDown() = 0;

 protected:
  ~input_state_interface() = default;
};

class interface_jboxview {
 public:
  // Keeps the view attributes of the dictionary for the box.
  virtual t_zel_err jboxview_cachejboxviewattributes(t_object *box, t_object *d) = 0;
  // True when the box may show the view that contains it.
  virtual bool jboxview_can_display_containingview(t_object *box) = 0;
  // Applies the kept view attributes to the box.
  virtual void jboxview_restorejboxviewattributes(t_object *box) = 0;
  // Updates the box's scroll bars.
  virtual void jboxview_updatescrollbars(t_object *box) = 0;
  // Tells the box's view that the background colour changed.
  virtual void jboxview_notifybgcolor(t_object *box) = 0;
  // Writes the box's view attributes into the dictionary.
  virtual t_zel_err jboxview_dictionary_appendattributes(t_object *box, t_object *d) = 0;

 protected:
  ~interface_jboxview() = default;
};

class interface_jed {
 public:
  // Opens the file in the text editor; -1 when it cannot be read.
  virtual t_zel_err jed_openfile(const char *name, short path) = 0;
  // Opens the message list in the text editor.
  virtual void jed_binbuf(t_object *b) = 0;

 protected:
  ~interface_jed() = default;
};

class interface_jfont {
 public:
  // A new font, or null.
  virtual void *jfont_create(const char *family, int slant, int weight, double size) = 0;
  // Frees a font.
  virtual void jfont_destroy(void *font) = 0;
  // The font's line height divided by its character height.
  virtual double jfont_get_heighttocharheightratio(void *font) = 0;

 protected:
  ~interface_jfont() = default;
};

class interface_jpatcher {
 public:
  // Shows an error bar in the patcher for the owner; the client hears
  // "errordismissed" when the user dismisses it.
  virtual void jpatcher_error_obtrusive_owner(t_object *patcher, t_object *owner, const char *text,
                                              t_object *client, long a, const char *text2,
                                              const char *text3, t_symbol *s) = 0;
  // 1 while the patcher's outlets are disabled, else 0.
  virtual char jpatcher_get_outletsdisabled(t_object *patcher) = 0;
  // Disables (1) or enables (0) the patcher's outlets.
  virtual void jpatcher_set_outletsdisabled(t_object *patcher, char flag) = 0;
  // The outermost patcher holding the patcher (itself at top level), or null.
  virtual t_object *jpatcher_get_toppatcher(t_object *patcher) = 0;
  // Restores the patcher's workspace state.
  virtual t_zel_err jpatcher_workspace_zft_restore(t_object *patcher, t_object *table) = 0;
  // Recovers the box's unsaved edits.
  virtual void jpatcher_workspace_recoveredits(t_object *box) = 0;
  // Adds the patcher to the workspace.
  virtual void jpatcher_workspace_add(t_object *patcher) = 0;
  // Removes the patcher from the workspace.
  virtual void jpatcher_workspace_remove(t_object *patcher) = 0;
  // Writes the patcher's toolbar changes into the dictionary.
  virtual void jpatcher_toolbarmods_appendtodictionary(t_object *patcher, t_object *d) = 0;
  // Reads the patcher's toolbar changes from the dictionary.
  virtual void jpatcher_toolbarmods_fromdictionary(t_object *patcher, t_object *d) = 0;
  // Forgets the patcher's file dependencies.
  virtual void jpatcher_cleardependencies(t_object *patcher) = 0;
  // Empties the patcher's dependency list.
  virtual void jpatcher_cleardependencylist(t_object *patcher) = 0;
  // Writes the patcher's dependency cache into the dictionary.
  virtual t_zel_err jpatcher_doappenddependencycachetodictionary(t_object *patcher, t_object *d,
                                                                 long a) = 0;
  // Writes the patcher's dependencies into the dictionary.
  virtual t_zel_err jpatcher_savedependencies(t_object *patcher, t_object *d) = 0;
  // Reads the patcher's dependencies from the dictionary.
  virtual t_zel_err jpatcher_restoredependencies(t_object *patcher, t_object *d) = 0;

 protected:
  ~interface_jpatcher() = default;
};

class interface_jpatchercontroller {
 public:
  // Adds a snapshot of the object (undoable).
  virtual void jpatchercontroller_addsnapshot(t_object *c, t_object *x, t_object *d, long a) = 0;
  // Replaces the named snapshot (undoable).
  virtual void jpatchercontroller_replacesnapshot(t_object *c, t_object *x, t_symbol *name,
                                                  t_object *d) = 0;
  // Deletes the named snapshot (undoable).
  virtual void jpatchercontroller_deletesnapshot(t_object *c, t_object *x, t_symbol *name,
                                                 long a) = 0;
  // Moves the named snapshot to a new index (undoable).
  virtual void jpatchercontroller_movesnapshot(t_object *c, t_object *x, t_symbol *name,
                                               long index) = 0;
  // Renames a snapshot (undoable).
  virtual void jpatchercontroller_namesnapshot(t_object *c, t_object *x, t_symbol *s1, t_symbol *s2,
                                               t_symbol *s3) = 0;
  // Not called through the table.
  virtual void jpatchercontroller_autosavesnapshot(t_object *c, t_object *x, char flag) = 0;
  // Not called through the table.
  virtual bool jpatchercontroller_insidetransaction(t_object *c) = 0;
  // Opens an undo transaction.
  virtual t_zel_err jpatchercontroller_wrapper_begin(t_object *c, const char *name) = 0;
  // Closes the undo transaction, discarding it when discard is non-zero.
  virtual t_zel_err jpatchercontroller_wrapper_end(t_object *c, long discard) = 0;
  // Records the parameter mapping state.
  virtual void jpatchercontroller_mapping_state(t_object *c, t_object *d) = 0;
  // Changes a parameter mapping (undoable).
  virtual t_zel_err jpatchercontroller_mapping_update(t_object *c, t_object *before,
                                                      t_object *after) = 0;
  // Deletes a parameter mapping (undoable).
  virtual t_zel_err jpatchercontroller_mapping_delete(t_object *c, t_object *d,
                                                      unsigned char flag) = 0;
  // Creates a parameter mapping (undoable).
  virtual t_zel_err jpatchercontroller_mapping_create(t_object *c, t_object *d,
                                                      unsigned char flag) = 0;
  // Adds a parameter bank (undoable).
  virtual t_zel_err jpatchercontroller_parameterbanks_newbank(t_object *c, t_object *x, long index,
                                                              t_symbol *s, long argc,
                                                              t_atom *argv) = 0;
  // Deletes a parameter bank (undoable).
  virtual t_zel_err jpatchercontroller_parameterbanks_deletebank(t_object *c, t_object *x,
                                                                 long index) = 0;
  // Changes a parameter bank (undoable).
  virtual t_zel_err jpatchercontroller_parameterbanks_editbank(t_object *c, t_object *x, long index,
                                                               t_symbol *s, long argc,
                                                               t_atom *argv) = 0;

 protected:
  ~interface_jpatchercontroller() = default;
};

class interface_zeldb {
 public:
  // -1 in this system.
  virtual long zeldb_addfile(const char *path, long *id) = 0;
  // 0 in this system.
  virtual long zeldb_addfolder(short path) = 0;
  // Does nothing in this system.
  virtual void zeldb_enablenotifications(long on) = 0;
  // Brings a path into the database's form (at most 2048 bytes); non-null on
  // success.
  virtual void *zeldb_pathname_conform(const char *path, char *conformed) = 0;
  // -1 in this system.
  virtual long zeldb_removefile(const char *path) = 0;
  // Does nothing in this system.
  virtual void zeldb_removefolder(short path) = 0;
  // Does nothing in this system.
  virtual void zeldb_transaction_start() = 0;
  // Does nothing in this system.
  virtual void zeldb_transaction_end() = 0;
  // Does nothing in this system.
  virtual void zeldb_update_setready(long ready) = 0;
  // Not called through the table.
  virtual void zeldb_user_singleton_import(t_object *list) = 0;
  // Does nothing in this system.
  virtual void zeldb_user_singleton_add(const char *path) = 0;
  // Does nothing in this system.
  virtual void zeldb_user_singleton_remove(const char *path) = 0;
  // 0 in this system.
  virtual long zeldb_user_singleton_exists(const char *path) = 0;
  // Not called through the table.
  virtual void *zeldb_user_singleton_getall() = 0;
  // Null in this system.
  virtual t_object *zeldb_getlistener() = 0;
  // -1 in this system.
  virtual long zeldb_search(t_object *query, t_object *result) = 0;

 protected:
  ~interface_zeldb() = default;
};

class interface_preferences {
 public:
  // The default font name ("Arial").
  virtual t_symbol *preferences_getdefaultfontname() = 0;
  // The interface font name.
  virtual t_symbol *preferences_getsystemfontname() = 0;
  // The default font size (12.0).
  virtual double preferences_getdefaultfontsize() = 0;
  // The patcher template names, handed out as atoms (see the atom hand-out
  // rule).
  virtual t_zel_err preferences_attr_gettemplate_enum(t_object *x, t_object *attr, long *argc,
                                                      t_atom **argv) = 0;
  // Defines a preference: its attribute on the preferences object, or null.
  virtual t_object *preferences_define(const char *name, const char *type, const char *label,
                                       const char *style, const char *category, long attrflags,
                                       method get, method set, long flags) = 0;
  // Defines an on/off preference kept in storage: its attribute, or null.
  virtual t_object *preferences_defineoption(const char *name, const char *label,
                                             const char *category, char *storage, method fn,
                                             long flags) = 0;

 protected:
  ~interface_preferences() = default;
};

class interface_project {
 public:
  // The path id of the default (device) projects folder, 0 when unset.
  virtual short project_getdefaultpotentialvol(bool device) = 0;
  // 0 when the object's project holds the file, -1 otherwise.
  virtual short project_object_locatefile(t_object *x, char *name, short *path, t_fourcc *type,
                                          const t_fourcc *typelist, long count, long flags) = 0;
  // A new device project embedded in the patcher, or null.
  virtual t_object *project_newfrompatcherdictionary(t_object *patcher, t_object *d) = 0;
  // A new device project around the device patcher, or null.
  virtual t_object *project_newfromdevicepatcher(t_symbol *s, t_object *patcher) = 0;
  // The path id of the package inside the current project.
  virtual short project_getpackagepath(const char *name) = 0;

 protected:
  ~interface_project() = default;
};

class interface_textfield {
 public:
  // Replaces the field's text and updates its layout.
  virtual t_zel_err textfield_settext(t_object *tf, const char *text) = 0;
  // Measures the text (margins included) into the out-arguments.
  virtual void textfield_getlayoutinfo(t_object *tf, long a, double *width, double *height,
                                       long *lines, double *m1, double *m2) = 0;
  // Resizes the owning box so that the text fits.
  virtual void textfield_sizeboxtofittext(t_object *tf, t_symbol *rectname, double a, double b) = 0;

 protected:
  ~interface_textfield() = default;
};

class interface_wind {
 public:
  // Asks in a modal alert: the button chosen.
  virtual short wind_advise_explain(t_object *x, const char *message, const char *explanation,
                                    const char *b1, const char *b2, const char *b3) = 0;
  // Not called through the table.
  virtual void wind_clean(t_object *x) = 0;
  // Marks the patcher of every window as saved.
  virtual void wind_allclean() = 0;
  // Asks the program to quit.
  virtual void wind_quit() = 0;

 protected:
  ~interface_wind() = default;
};

class interface_xpcoll {
 public:
  // 0 when an open collective holds the file, -1 when none does; the last
  // output is 1 for a low-priority entry, else 0.
  virtual short xpcoll_filesearch(const char *name, short path, short *outpath, t_fourcc *outtype,
                                  const t_fourcc *typelist, short count, char *outlowpriority) = 0;
  // The collective whose volume has the path id, or null.
  virtual t_object *xpcoll_fromvolid(short path) = 0;
  // The collective's path id.
  virtual short xpcoll_getpath(t_object *coll) = 0;
  // The path id of the collective's volume.
  virtual short xpcoll_getvol(t_object *coll) = 0;
  // The path id of the collective's temporary folder.
  virtual short xpcoll_gettemppath_forinstance(t_object *coll) = 0;
  // 0 when the entry exists with a matching type, -1 otherwise.
  virtual short xpcoll_gettype(const char *name, short path, const t_fourcc *typelist, short count,
                               t_fourcc *outtype) = 0;
  // Opens a collective entry as a file: 0 or an error code.
  virtual short xpcoll_openfile(const char *name, short path, void **file, short perm) = 0;
  // The flag (0 or 1) that the collective entry carries.
  virtual short xpcoll_sourcetype(const char *name, short path) = 0;
  // The collective volume's name: 0, or -1 when the path id is none.
  virtual short xpcoll_voltoname(short path, char *name) = 0;
  // Loads a plug-in stored in a collective; -1 on failure.
  virtual short xpcoll_extload(const char *name, t_symbol *classname, short path) = 0;
  // The named entry of the collective, or null.
  virtual void *xpcoll_getnamedentry(t_object *coll, const char *name) = 0;

 protected:
  ~interface_xpcoll() = default;
};

// The setters are declared in zel/service_tables.h.

namespace zel {

// The stored tables, never null: for the path code that calls operations
// directly, and for tests that put a table back after replacing it.
zelcore_interface *zelcore_get_interface();
zelpatcher_interface *zelpatcher_get_interface();
interface_dialog *get_dialog_interface();
input_state_interface *get_input_state_interface();
interface_jboxview *get_jboxview_interface();
interface_jed *get_jed_interface();
interface_jfont *get_jfont_interface();
interface_jpatcher *get_jpatcher_interface();
interface_jpatchercontroller *get_jpatchercontroller_interface();
interface_zeldb *get_zeldb_interface();
interface_preferences *get_preferences_interface();
interface_project *get_project_interface();
interface_textfield *get_textfield_interface();
interface_wind *get_wind_interface();
interface_xpcoll *get_xpcoll_interface();

}  // namespace zel
