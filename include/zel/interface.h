/* Entries of the thirteen smaller service tables (dialogs, input state, box
   views, text editor, fonts, patchers, patcher controller, file database,
   preferences, projects, text fields, windows, collectives): each calls the
   same-named operation of the registered table with its own arguments and
   returns its answer unchanged, on the caller's thread and without a lock.
   Path ids are 16-bit, file types four-character codes; objects travel as
   t_object *, other records as void *. */
#ifndef ZEL_INTERFACE_H
#define ZEL_INTERFACE_H

#include <stdbool.h>
#include <stdint.h>

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* interface_dialog */
/* 0 when a file was chosen, non-zero when cancelled. */
ZEL_API short interface_open_dialog(char *name, short *path, t_fourcc *type,
                                    const t_fourcc *typelist, short count);
/* The prompt of the next save dialog (copied). */
ZEL_API void interface_saveas_promptset(const char *prompt);
/* Whether the next save dialog adds the file extension. */
ZEL_API void interface_saveas_autoextension(bool on);
/* The type selected in the next save dialog. */
ZEL_API void interface_saveas_setselectedtype(t_fourcc type);
/* 0 when saved, non-zero when cancelled. */
ZEL_API short interface_saveasdialog_extended(char *name, short *path, t_fourcc *type,
                                              const t_fourcc *typelist, short count);
/* 0 when saved, non-zero when cancelled. */
ZEL_API short interface_saveasdialog_extended_filetypelist(char *name, short *path, void *type,
                                                           void *typelist);
/* 0 when a folder was chosen, non-zero when cancelled. */
ZEL_API short interface_getfolder(short *path);
/* The next file dialog remembers its folder under this key. */
ZEL_API void interface_dialog_setkey(uint32_t key);

/* input_state_interface */
/* True while Shift is held. */
ZEL_API bool interface_ShiftKeyDown(void);
/* True while Command is held. */
ZEL_API bool interface_CmdKeyDown(void);

/* interface_jboxview */
/* Keeps the view attributes of the dictionary for the box. */
ZEL_API t_zel_err interface_jboxview_cachejboxviewattributes(t_object *box, t_object *d);
/* True when the box may show the view that contains it. */
ZEL_API bool interface_jboxview_can_display_containingview(t_object *box);
/* Applies the kept view attributes to the box. */
ZEL_API void interface_jboxview_restorejboxviewattributes(t_object *box);
/* Updates the box's scroll bars. */
ZEL_API void interface_jboxview_updatescrollbars(t_object *box);
/* Tells the box's view that the background colour changed. */
ZEL_API void interface_jboxview_notifybgcolor(t_object *box);
/* Writes the box's view attributes into the dictionary. */
ZEL_API t_zel_err interface_jboxview_dictionary_appendattributes(t_object *box, t_object *d);

/* interface_jed */
/* Opens the file in the text editor; -1 when it cannot be read. */
ZEL_API t_zel_err interface_jed_openfile(const char *name, short path);
/* Opens the message list in the text editor. */
ZEL_API void interface_jed_binbuf(t_object *b);

/* interface_jfont */
/* A new font, or null. */
ZEL_API void *interface_jfont_create(const char *family, int slant, int weight, double size);
/* Frees a font. */
ZEL_API void interface_jfont_destroy(void *font);
/* The font's line height divided by its character height. */
ZEL_API double interface_jfont_get_heighttocharheightratio(void *font);

/* interface_jpatcher */
/* Shows an error bar in the patcher for the owner; the client hears
   "errordismissed" when the user dismisses it. */
ZEL_API void interface_jpatcher_error_obtrusive_owner(t_object *patcher, t_object *owner,
                                                      const char *text, t_object *client, long a,
                                                      const char *text2, const char *text3,
                                                      t_symbol *s);
/* 1 while the patcher's outlets are disabled, else 0. */
ZEL_API char interface_jpatcher_get_outletsdisabled(t_object *patcher);
/* Disables (1) or enables (0) the patcher's outlets. */
ZEL_API void interface_jpatcher_set_outletsdisabled(t_object *patcher, char flag);
/* The outermost patcher holding the patcher (itself at top level), or null. */
ZEL_API t_object *interface_jpatcher_get_toppatcher(t_object *patcher);
/* Restores the patcher's workspace state. */
ZEL_API t_zel_err interface_jpatcher_workspace_zft_restore(t_object *patcher, t_object *table);
/* Recovers the box's unsaved edits. */
ZEL_API void interface_jpatcher_workspace_recoveredits(t_object *box);
/* Adds the patcher to the workspace. */
ZEL_API void interface_jpatcher_workspace_add(t_object *patcher);
/* Removes the patcher from the workspace. */
ZEL_API void interface_jpatcher_workspace_remove(t_object *patcher);
/* Writes the patcher's toolbar changes into the dictionary. */
ZEL_API void interface_jpatcher_toolbarmods_appendtodictionary(t_object *patcher, t_object *d);
/* Reads the patcher's toolbar changes from the dictionary. */
ZEL_API void interface_jpatcher_toolbarmods_fromdictionary(t_object *patcher, t_object *d);
/* Forgets the patcher's file dependencies. */
ZEL_API void interface_jpatcher_cleardependencies(t_object *patcher);
/* Empties the patcher's dependency list. */
ZEL_API void interface_jpatcher_cleardependencylist(t_object *patcher);
/* Writes the patcher's dependency cache into the dictionary. */
ZEL_API t_zel_err interface_jpatcher_doappenddependencycachetodictionary(t_object *patcher,
                                                                         t_object *d, long a);
/* Writes the patcher's dependencies into the dictionary. */
ZEL_API t_zel_err interface_jpatcher_savedependencies(t_object *patcher, t_object *d);
/* Reads the patcher's dependencies from the dictionary. */
ZEL_API t_zel_err interface_jpatcher_restoredependencies(t_object *patcher, t_object *d);

/* interface_jpatchercontroller */
/* Adds a snapshot of the object (undoable). */
ZEL_API void interface_jpatchercontroller_addsnapshot(t_object *c, t_object *x, t_object *d,
                                                      long a);
/* Replaces the named snapshot (undoable). */
ZEL_API void interface_jpatchercontroller_replacesnapshot(t_object *c, t_object *x, t_symbol *name,
                                                          t_object *d);
/* Deletes the named snapshot (undoable). */
ZEL_API void interface_jpatchercontroller_deletesnapshot(t_object *c, t_object *x, t_symbol *name,
                                                         long a);
/* Moves the named snapshot to a new index (undoable). */
ZEL_API void interface_jpatchercontroller_movesnapshot(t_object *c, t_object *x, t_symbol *name,
                                                       long index);
/* Renames a snapshot (undoable). */
ZEL_API void interface_jpatchercontroller_namesnapshot(t_object *c, t_object *x, t_symbol *s1,
                                                       t_symbol *s2, t_symbol *s3);
/* Opens an undo transaction. */
ZEL_API t_zel_err interface_jpatchercontroller_wrapper_begin(t_object *c, const char *name);
/* Closes the undo transaction, discarding it when discard is non-zero. */
ZEL_API t_zel_err interface_jpatchercontroller_wrapper_end(t_object *c, long discard);
/* Records the parameter mapping state. */
ZEL_API void interface_jpatchercontroller_mapping_state(t_object *c, t_object *d);
/* Changes a parameter mapping (undoable). */
ZEL_API t_zel_err interface_jpatchercontroller_mapping_update(t_object *c, t_object *before,
                                                              t_object *after);
/* Deletes a parameter mapping (undoable). */
ZEL_API t_zel_err interface_jpatchercontroller_mapping_delete(t_object *c, t_object *d,
                                                              unsigned char flag);
/* Creates a parameter mapping (undoable). */
ZEL_API t_zel_err interface_jpatchercontroller_mapping_create(t_object *c, t_object *d,
                                                              unsigned char flag);
/* Adds a parameter bank (undoable). */
ZEL_API t_zel_err interface_jpatchercontroller_parameterbanks_newbank(t_object *c, t_object *x,
                                                                      long index, t_symbol *s,
                                                                      long argc, t_atom *argv);
/* Deletes a parameter bank (undoable). */
ZEL_API t_zel_err interface_jpatchercontroller_parameterbanks_deletebank(t_object *c, t_object *x,
                                                                         long index);
/* Changes a parameter bank (undoable). */
ZEL_API t_zel_err interface_jpatchercontroller_parameterbanks_editbank(t_object *c, t_object *x,
                                                                       long index, t_symbol *s,
                                                                       long argc, t_atom *argv);

/* interface_zeldb */
/* -1 in this system. */
ZEL_API long interface_zeldb_addfile(const char *path, long *id);
/* 0 in this system. */
ZEL_API long interface_zeldb_addfolder(short path);
/* Does nothing in this system. */
ZEL_API void interface_zeldb_enablenotifications(long on);
/* Brings a path into the database's form (at most 2048 bytes); non-null on
   success. */
ZEL_API void *interface_zeldb_pathname_conform(const char *path, char *conformed);
/* -1 in this system. */
ZEL_API long interface_zeldb_removefile(const char *path);
/* Does nothing in this system. */
ZEL_API void interface_zeldb_removefolder(short path);
/* Does nothing in this system. */
ZEL_API void interface_zeldb_transaction_start(void);
/* Does nothing in this system. */
ZEL_API void interface_zeldb_transaction_end(void);
/* Does nothing in this system. */
ZEL_API void interface_zeldb_update_setready(long ready);
/* Does nothing in this system. */
ZEL_API void interface_zeldb_user_singleton_add(const char *path);
/* Does nothing in this system. */
ZEL_API void interface_zeldb_user_singleton_remove(const char *path);
/* 0 in this system. */
ZEL_API long interface_zeldb_user_singleton_exists(const char *path);
/* Null in this system. */
ZEL_API t_object *interface_zeldb_getlistener(void);
/* -1 in this system. */
ZEL_API long interface_zeldb_search(t_object *query, t_object *result);

/* interface_preferences */
/* The default font name ("Arial"). */
ZEL_API t_symbol *interface_preferences_getdefaultfontname(void);
/* The interface font name. */
ZEL_API t_symbol *interface_preferences_getsystemfontname(void);
/* The default font size (12.0). */
ZEL_API double interface_preferences_getdefaultfontsize(void);
/* The patcher template names, handed out as atoms (see the atom hand-out
   rule). */
ZEL_API t_zel_err interface_preferences_attr_gettemplate_enum(t_object *x, t_object *attr,
                                                              long *argc, t_atom **argv);
/* Defines a preference: its attribute on the preferences object, or null. */
ZEL_API t_object *interface_preferences_define(const char *name, const char *type,
                                               const char *label, const char *style,
                                               const char *category, long attrflags, method get,
                                               method set, long flags);
/* Defines an on/off preference kept in storage: its attribute, or null. */
ZEL_API t_object *interface_preferences_defineoption(const char *name, const char *label,
                                                     const char *category, char *storage, method fn,
                                                     long flags);

/* interface_project */
/* The path id of the default (device) projects folder, 0 when unset. */
ZEL_API short interface_project_getdefaultpotentialvol(bool device);
/* 0 when the object's project holds the file, -1 otherwise. */
ZEL_API short interface_project_object_locatefile(t_object *x, char *name, short *path,
                                                  t_fourcc *type, const t_fourcc *typelist,
                                                  long count, long flags);
/* A new device project embedded in the patcher, or null. */
ZEL_API t_object *interface_project_newfrompatcherdictionary(t_object *patcher, t_object *d);
/* A new device project around the device patcher, or null. */
ZEL_API t_object *interface_project_newfromdevicepatcher(t_symbol *s, t_object *patcher);
/* The path id of the package inside the current project. */
ZEL_API short interface_project_getpackagepath(const char *name);

/* interface_textfield */
/* Replaces the field's text and updates its layout. */
ZEL_API t_zel_err interface_textfield_settext(t_object *tf, const char *text);
/* Measures the text (margins included) into the out-arguments. */
ZEL_API void interface_textfield_getlayoutinfo(t_object *tf, long a, double *width, double *height,
                                               long *lines, double *m1, double *m2);
/* Resizes the owning box so that the text fits. */
ZEL_API void interface_textfield_sizeboxtofittext(t_object *tf, t_symbol *rectname, double a,
                                                  double b);

/* interface_wind */
/* Asks in a modal alert: the button chosen. */
ZEL_API short interface_wind_advise_explain(t_object *x, const char *message,
                                            const char *explanation, const char *b1, const char *b2,
                                            const char *b3);
/* Marks the patcher of every window as saved. */
ZEL_API void interface_wind_allclean(void);
/* Asks the program to quit. */
ZEL_API void interface_wind_quit(void);

/* interface_xpcoll */
/* 0 when an open collective holds the file, -1 when none does; the last
   output is 1 for a low-priority entry, else 0. */
ZEL_API short interface_xpcoll_filesearch(const char *name, short path, short *outpath,
                                          t_fourcc *outtype, const t_fourcc *typelist, short count,
                                          char *outlowpriority);
/* The collective whose volume has the path id, or null. */
ZEL_API t_object *interface_xpcoll_fromvolid(short path);
/* The collective's path id. */
ZEL_API short interface_xpcoll_getpath(t_object *coll);
/* The path id of the collective's volume. */
ZEL_API short interface_xpcoll_getvol(t_object *coll);
/* The path id of the collective's temporary folder. */
ZEL_API short interface_xpcoll_gettemppath_forinstance(t_object *coll);
/* 0 when the entry exists with a matching type, -1 otherwise. */
ZEL_API short interface_xpcoll_gettype(const char *name, short path, const t_fourcc *typelist,
                                       short count, t_fourcc *outtype);
/* Opens a collective entry as a file: 0 or an error code. */
ZEL_API short interface_xpcoll_openfile(const char *name, short path, void **file, short perm);
/* The flag (0 or 1) that the collective entry carries. */
ZEL_API short interface_xpcoll_sourcetype(const char *name, short path);
/* The collective volume's name: 0, or -1 when the path id is none. */
ZEL_API short interface_xpcoll_voltoname(short path, char *name);
/* Loads a plug-in stored in a collective; -1 on failure. */
ZEL_API short interface_xpcoll_extload(const char *name, t_symbol *classname, short path);
/* The named entry of the collective, or null. */
ZEL_API void *interface_xpcoll_getnamedentry(t_object *coll, const char *name);

/* The update check: does nothing. */
ZEL_API void sparkle_checkforupdates(void);

ZEL_END_DECLS

#endif
