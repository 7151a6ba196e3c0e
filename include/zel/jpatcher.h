/* The patcher document: a "jpatcher" ("nobox") owns its boxes and cords,
   knows its views, file, parents and settings, and tells its views of every
   change ("patchernotify", "boxnotify", "linenotify"). Made from a
   "patcher" dictionary, from legacy creation numbers or empty; "#P" names
   it after creation. Main thread only: notifications raised on other
   threads wait for the main queue. */
#ifndef ZEL_JPATCHER_H
#define ZEL_JPATCHER_H

#include "zel/geometry.h"
#include "zel/zel_types.h"

struct _dictionary;

ZEL_BEGIN_DECLS

/* Visits one patcher; non-zero stops the walk. */
typedef long (*t_jpatcher_visit_fn)(t_object *patcher, void *arg);

/* Registers "jpatcher", "varname_notifier", "jpatcher_classfactory" and the
   box and cord classes, and hands the kernel's loaders the patcher
   operations they use; start-up, once. */
ZEL_API void jpatcher_initclass(void);
/* The patcher library's start-up steps, in this order, once each: early
   (safe-mode line, parameters), main (styles, the patcher classes) and
   internals (placeholders, colours, loadbang, pvar). */
ZEL_API void zel_patcher_early_init(void);
ZEL_API void zel_patcher_init(void);
ZEL_API void zel_patcher_internals_init(void);
/* The patcher that holds the parameter hub for this one: the top patcher of
   its device, else the root of its tree. */
ZEL_API t_object *jpatcher_get_hubholder(t_object *patcher);
/* The prototype table for the next patcher made. */
ZEL_API t_object *jpatcher_getnextobexprototype(void);
/* The font name (and size) a legacy box of the patcher uses. */
ZEL_API long jpatcher_getboxfont(t_object *patcher, short number, double *size, t_symbol **name);
ZEL_API t_object *jpatcher_gettoppatcher(t_object *patcher);

/* ---- attribute reads and writes (null or 0 for a null patcher) ---- */
ZEL_API t_object *jpatcher_get_firstobject(t_object *patcher);
ZEL_API t_object *jpatcher_get_lastobject(t_object *patcher);
ZEL_API t_object *jpatcher_get_firstline(t_object *patcher);
ZEL_API t_object *jpatcher_get_firstview(t_object *patcher);
ZEL_API t_atom_long jpatcher_get_count(t_object *patcher);
ZEL_API char jpatcher_get_locked(t_object *patcher);
ZEL_API t_zel_err jpatcher_set_locked(t_object *patcher, char locked);
ZEL_API char jpatcher_get_presentation(t_object *patcher);
ZEL_API t_zel_err jpatcher_set_presentation(t_object *patcher, char on);
ZEL_API t_symbol *jpatcher_get_title(t_object *patcher);
ZEL_API t_zel_err jpatcher_set_title(t_object *patcher, t_symbol *title);
ZEL_API t_symbol *jpatcher_get_name(t_object *patcher);
ZEL_API t_symbol *jpatcher_get_filename(t_object *patcher);
ZEL_API t_symbol *jpatcher_get_filepath(t_object *patcher);
/* Rectangles are x, y, width, height. */
ZEL_API t_zel_err jpatcher_get_rect(t_object *patcher, double rect[4]);
ZEL_API t_zel_err jpatcher_set_rect(t_object *patcher, const double rect[4]);
ZEL_API t_zel_err jpatcher_get_gridsize(t_object *patcher, double *width, double *height);
ZEL_API t_zel_err jpatcher_set_gridsize(t_object *patcher, double width, double height);
ZEL_API t_object *jpatcher_get_controller(t_object *patcher);
/* The parent: containing box's patcher, else the associated object's
   "parentpatcher", else the creator while it lives; null at the top. */
ZEL_API t_object *jpatcher_get_parentpatcher(t_object *patcher);
ZEL_API t_object *jpatcher_getparentpatcher(t_object *patcher);
ZEL_API t_object *jpatcher_get_toppatcher(t_object *patcher);
ZEL_API t_object *jpatcher_get_box(t_object *patcher);

/* ---- notifications ---- */
/* Tells every view "patchernotify" (message, patcher): at once on the main
   thread, else through the main queue. */
ZEL_API void jpatcher_patchernotify(t_object *patcher, t_symbol *message);
/* The patcher keeps its own tables first (names, cords of a freed box),
   then tells every view "boxnotify" (message, box). */
ZEL_API void jpatcher_boxnotify(t_object *patcher, t_object *box, t_symbol *message);
ZEL_API void jpatcher_linenotify(t_object *patcher, t_object *line, t_symbol *message);
/* Views link in order; they are never freed by the patcher. */
ZEL_API void jpatcher_linkview(t_object *patcher, t_object *view);
ZEL_API void jpatcher_unlinkview(t_object *patcher, t_object *view);

/* ---- boxes, cords, ids ---- */
/* A cord from outlet to inlet, newest first in the cord list; null when
   either box is not in the patcher. The patcher owns it. */
ZEL_API t_object *jpatcher_newline(t_object *patcher, t_object *source, long outlet, t_object *destination,
                                   long inlet);
/* The box with that scripting name, or null. */
ZEL_API t_object *jpatcher_getnamedbox(t_object *patcher, t_symbol *name);
/* The box with that id ("obj-N"), through a cache filled on look-up. */
ZEL_API t_object *jpatcher_getboxfromid(t_object *patcher, t_symbol *id);
/* A fresh box id, skipping ids in use. */
ZEL_API t_symbol *jpatcher_newobjid(t_object *patcher);
/* The patcher with the run-time id ("pat-N"), or null. */
ZEL_API t_object *jpatcher_getfromid(t_symbol *id);
/* The name itself when no other patcher holds it, else "name[N]". */
ZEL_API t_symbol *jpatcher_uniqueglobalpatchername(t_object *patcher, t_symbol *name);

/* ---- walks and search ---- */
/* Visits the patcher and its subpatchers in document order (front-most box
   first); flag 2 visits subpatchers first
   and the patcher last. The patcher at which a visit stopped goes to
   *result (null when none stopped). 0, or -1 for a null patcher. */
ZEL_API t_zel_err jpatcher_traverse_flags(t_object *patcher, t_jpatcher_visit_fn fn, void *arg,
                                          t_object **result, long flags);
/* Finds boxes by class (flag 1), text (2) or scripting name (4); 0x10000
   case-sensitive, 0x20000 whole text. Box ids of the patcher's matches and
   (patcher id, count) pairs of its subpatchers' go to arrays the caller
   frees with sysmem_freeptr. 0, or -1 when an argument is null. */
ZEL_API t_zel_err jpatcher_find(t_object *patcher, const char *text, long flags, long *boxcount,
                                t_atom **boxes, long *patchercount, t_atom **patchers);

/* ---- loader services ---- */
/* Gives the parameters of the patcher and its subpatchers their initial
   values (there are none yet). */
ZEL_API void jpatcher_loadbang_parameter(t_object *patcher);
/* Shows an error bar in the patcher's window; button and address may be null. */
ZEL_API void jpatcher_error_obtrusive(t_object *patcher, t_object *owner, const char *text, const char *button,
                                      t_symbol *address, t_symbol *noshowkey);

/* ---- more accessors: one patcher attribute each ---- */
/* 1 when the object's class is "jpatcher". */
ZEL_API long jpatcher_is_patcher(t_object *object);
ZEL_API char jpatcher_get_noedit(t_object *patcher);
ZEL_API char jpatcher_get_dirty(t_object *patcher);
ZEL_API t_zel_err jpatcher_set_dirty(t_object *patcher, char dirty);
ZEL_API char jpatcher_get_bglocked(t_object *patcher);
ZEL_API char jpatcher_get_imprint(t_object *patcher);
ZEL_API t_object *jpatcher_get_collective(t_object *patcher);
ZEL_API t_symbol *jpatcher_get_zelclass(t_object *patcher);
ZEL_API t_symbol *jpatcher_get_parentclass(t_object *patcher);
ZEL_API t_zel_err jpatcher_get_defrect(t_object *patcher, double rect[4]);
ZEL_API t_zel_err jpatcher_set_defrect(t_object *patcher, const double rect[4]);
/* "bgcolor" is the locked background colour. */
ZEL_API t_zel_err jpatcher_get_locked_bgcolor(t_object *patcher, t_jrgba *out);
ZEL_API t_zel_err jpatcher_get_editing_bgcolor(t_object *patcher, t_jrgba *out);
ZEL_API t_zel_err jpatcher_get_bgcolor(t_object *patcher, t_jrgba *out);
ZEL_API t_zel_err jpatcher_set_bgcolor(t_object *patcher, const t_jrgba *c);
/* The saved format version the patcher holds; the program's own is 1. */
ZEL_API long jpatcher_get_fileversion(t_object *patcher);
ZEL_API long jpatcher_get_currentfileversion(void);
/* The holding box, also while it is still being made. */
ZEL_API t_object *jpatcher_get_box_loadsafe(t_object *patcher);
/* Tells the application object that ".json" files are patcher documents. */
ZEL_API void jpatcher_registerfileformats(void);
/* What a "clipboard" object answers to "datatypes". */
ZEL_API void *jclipboard_datatypes(void);

/* ---- obtrusive errors ----
   Kept in posting order by the patcher whose window shows them (the nearest
   one up the tree with a visible framed view), until dismissed. A text
   already listed is not posted again. Bit 0 of options: do not bring the
   window forward. The owner hears "errordismissed" (param) on dismissal. */
ZEL_API void jpatcher_error_obtrusive_owner_options(t_object *patcher, t_object *object, const char *message,
                                                    t_object *owner, long param, const char *linktext,
                                                    const char *hyperlink, t_symbol *dontshowid, long options);
ZEL_API void jpatcher_error_obtrusive_owner(t_object *patcher, t_object *object, const char *message,
                                            t_object *owner, long param, const char *linktext,
                                            const char *hyperlink, t_symbol *dontshowid);
ZEL_API void jpatcher_clear_obtrusiveerror(t_object *patcher, long index);
/* 0 when an entry with that id was dismissed, else -1. */
ZEL_API long jpatcher_clear_obtrusiveerror_matching_dontshowid(t_object *patcher, t_symbol *dontshowid);
ZEL_API long jpatcher_obtrusiveerror_count(t_object *patcher);
/* Any output may be null; a freed object or owner reads as null. Owner and
   param are filled only when object is asked for. 0, or -1 without entry. */
ZEL_API long jpatcher_get_obtrusiveerror(t_object *patcher, long index, t_object **object, const char **message,
                                         t_object **owner, long *param, const char **linktext,
                                         const char **hyperlink, t_symbol **dontshowid);
/* Runs a "zel:" link as a message to the application object. */
ZEL_API void jpatcher_obtrusiveerror_linkclicked(t_object *patcher, const char *linktext, const char *hyperlink);
ZEL_API long jpatcher_match_msg_obstrusive_cb(void *entry, void *text);
ZEL_API long jpatcher_match_dontshowid_obstrusive_cb(void *entry, void *symbol);
/* Binds the table whose entries the next top-level patcher copies into its
   extension store; the previous table. */
ZEL_API t_object *jpatcher_setnextobexprototype(t_object *table);
/* "appversion"::"modernui" of a patcher dictionary (0 when absent); with
   null, of the document being loaded ("modernui" of the dictionary bound
   to "##loader_appversion##"), 1 when none is. */
ZEL_API long jpatcher_dictionary_modernui(t_object *dictionary);

/* ---- what the boxes ask of their patcher ---- */
/* Inserts the box at index 0 (the back); 0, or -1 when the list can't grow. */
ZEL_API t_zel_err jpatcher_linkbox(t_object *patcher, t_object *box);
/* Takes the box off the list and the id table (nothing while the patcher
   frees its lists). */
ZEL_API void jpatcher_unlinkbox(t_object *patcher, t_object *box);
/* The box of the patcher that holds the object (or is it), or null. */
ZEL_API t_object *jpatcher_getjboxfromobj(t_object *patcher, t_object *object);
/* Records a changed box id or name, kept only while a paste runs. */
ZEL_API void jpatcher_appendnamechange(t_object *patcher, t_symbol *oldname, t_symbol *newname);
/* The patcher's "fontname", "fontsize" and "fontface". */
ZEL_API t_symbol *jpatcher_get_default_fontname(t_object *patcher);
ZEL_API float jpatcher_get_default_fontsize(t_object *patcher);
ZEL_API long jpatcher_get_default_fontface(t_object *patcher);
/* Run before the first view shows: applies the sizes boxes kept aside
   while layout was deferred, then revalidates them. */
ZEL_API void jpatcher_update_boxes_before_vis(t_object *patcher);

/* ---- the box ---- */
/* The object the box holds (null for a box that is its own object). */
ZEL_API t_object *jbox_get_object(t_object *box);
/* Nonzero for a placeholder: a box whose "zelclass" names no class. */
ZEL_API long jbox_get_bogus(t_object *box);
/* A placeholder's copy of the dictionary it was loaded from (the box owns
   it), null for other boxes. */
ZEL_API struct _dictionary *jbox_get_saveddictionary(t_object *box);
/* The box's scripting name (the empty symbol for none), and its id. */
ZEL_API t_symbol *jbox_get_varname(t_object *box);
ZEL_API t_symbol *jbox_get_id(t_object *box);
/* Renames the box; the patcher hears "varname_unset" (old name) and
   "varname_set" (new name). */
ZEL_API void jbox_set_varname(t_object *box, t_symbol *name);

/* ---- making and editing boxes ---- */
/* Makes one box from a box dictionary (atom 0) or a creation message;
   the result atom, when given, receives the object. 0, or -1 when nothing
   was made (a missing class still makes a placeholder and answers 0). */
ZEL_API t_zel_err jpatcher_newobject(t_object *patcher, long argc, t_atom *argv, t_atom *result);
/* Makes one cord from its saved form: atom 0 a dictionary holding a
   "patchline" dictionary. Answers 0; the result atom, when given, receives
   the cord, or null when none was made (no such entry, ends that name no
   box, a refused connection). */
ZEL_API t_zel_err jpatcher_newpatchline(t_object *patcher, long argc, t_atom *argv, t_atom *result);
/* Frees the box and the cords that touch it. */
ZEL_API void jpatcher_deleteobj(t_object *patcher, t_object *box);

/* ---- placeholders ---- */
ZEL_API void jbogus_initclass(void);
/* The object box class "newobj" (once). */
ZEL_API void jnewobj_initclass(void);
/* The placeholder's inlet (outlet) at the index, grown until it exists;
   null for a box that is no placeholder. */
ZEL_API void *jbogus_makeinlet(t_object *box, long index);
ZEL_API void *jbogus_makeoutlet(t_object *box, long index);
/* A "juibogus" box keeping the dictionary; posts "<class>: no such object". */
ZEL_API t_object *jpatcher_makejuibogus(t_object *patcher, t_symbol *realclass, struct _dictionary *d);

ZEL_END_DECLS

#endif
