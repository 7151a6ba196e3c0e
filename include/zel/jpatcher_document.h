/* The patcher as a document: writing it as a dictionary, text and file, the
   box dictionary form, default and saved attribute attributes, loading
   (loadbang phases, file identity, windows) and document versions. */
#ifndef ZEL_JPATCHER_DOCUMENT_H
#define ZEL_JPATCHER_DOCUMENT_H

#include "zel/class.h"
#include "zel/geometry.h"
#include "zel/linklist.h"
#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

struct _dictionary;

/* ---- writing ---- */

/* The "patcher" dictionary into d; -1 for a null dictionary. */
ZEL_API t_zel_err jpatcher_appendtodictionary(t_object *patcher, struct _dictionary *d);
/* The document text in a new handle the caller frees; 0. Nothing is
   written (the handle stays unset) under the runtime flags without the
   host bit. */
ZEL_API t_zel_err jpatcher_savetohandle(t_object *patcher, t_handle *out);
ZEL_API t_zel_err jpatcher_dosavetohandle(t_object *patcher, t_handle *out);
/* Writes the document to the file (beside it, then renamed into place);
   0 or the error, the old file unchanged on failure. */
ZEL_API t_zel_err jpatcher_saveto(t_object *patcher, t_object *view, const char *name, short path, long flags);
/* "boxes" (only the boxes with the current mark when onlymarked). */
ZEL_API t_zel_err jpatcher_doappendboxestodictionary(t_object *patcher, struct _dictionary *d, long onlymarked);
/* One entry of an array being written (accumulator of the writer). */
ZEL_API void jpatcher_appendobjtoatomarray(t_object *object, void *accumulator);
ZEL_API void jpatcher_maybeappendboxtoatomarray(t_object *box, void *accumulator);
ZEL_API void jpatcher_maybeappendlinetoatomarray(t_object *cord, void *accumulator);
/* "lines" holding only the cords the monikers name. */
ZEL_API t_zel_err jpatcher_appendlinestodictionary(t_object *patcher, struct _dictionary *d, long count,
                                                   t_atom *monikers);
ZEL_API t_zel_err jpatcher_appendclassnamespacetodictionary(t_object *patcher, struct _dictionary *d);
ZEL_API t_zel_err jpatcher_appendappversiontodictionary(struct _dictionary *d);
/* The canonical sort of a written document (boxes' keys; cords' keys and order). */
ZEL_API t_zel_err jpatcher_sortdictionary(struct _dictionary *d);
ZEL_API t_zel_err jpatcher_sortnameddictionary(struct _dictionary *d, t_symbol *name);
/* Comparisons for linklist_sort: nonzero when a goes first. */
ZEL_API long jpatcher_string_cmpfn(const char *a, const char *b);
ZEL_API long jpatcher_sortdictionary_bykeys_cmpfn(void *a, void *b);
ZEL_API long jpatcher_dictionary_cmpfn_id(void *a, void *b);
ZEL_API long jpatcher_dictionary_cmpfn_line(void *a, void *b);
/* Cords by extent: the one whose leftmost end lies further left goes first. */
ZEL_API long jpatcher_sortlines_cmpfun(void *a, void *b);
/* Reorders the cord atoms (null objects skipped, the rest written back over
   the first entries) by jpatcher_sortlines_cmpfun; 0. */
ZEL_API t_zel_err jpatcher_sortlines(t_object *patcher, long count, t_atom *atoms);
/* The switch "sortpatcherdictonsave" (off at start-up). */
ZEL_API void jpatcher_set_sortpatcherdictonsave(long on);
ZEL_API long jpatcher_get_sortpatcherdictonsave(void);
/* The file type to save as ("JSON", "mSnp", "tzdv", ...), as a symbol and a code. */
ZEL_API t_symbol *jpatcher_getfiletype(t_object *patcher);
ZEL_API t_fourcc jpatcher_filetype(t_object *patcher);
/* The file's full path, and its folder's, as symbols (empty when unknown). */
ZEL_API t_symbol *jpatcher_getfilepath(t_object *patcher);
ZEL_API t_symbol *jpatcher_getpathname(t_object *patcher);
/* The work of "write" and "writeas". */
ZEL_API void jpatcher_dowrite(t_object *patcher);
ZEL_API void jpatcher_dowriteas(t_object *patcher);

/* ---- boxes ---- */

ZEL_API void jbox_appendtodictionary(t_object *box, struct _dictionary *d);
ZEL_API void jbox_appendattributes(t_object *box, struct _dictionary *d);
ZEL_API void jbox_append_boxview_attributes(t_object *box, struct _dictionary *d);
ZEL_API void jbox_getinstanceattributes(t_object *box, struct _dictionary *d);
ZEL_API void jbox_cache_saved_attr_attributes(t_object *box, struct _dictionary *d);
ZEL_API void jbox_process_saved_attr_attributes(t_object *box);

/* ---- defaults and saved attribute attributes ---- */

ZEL_API long object_isdefaultattribute(t_object *x, t_symbol *name);
ZEL_API void object_removedefaultattributes(t_object *x, struct _dictionary *d);
ZEL_API void object_appendobjectattributes(t_object *x, struct _dictionary *d, t_symbol *flag, long frozen,
                                           t_symbol *key);
ZEL_API void object_append_saved_attr_attributes(t_object *x, struct _dictionary *d);
/* 1 when d had "saved_attribute_attributes", else 0. */
ZEL_API long object_process_saved_attr_attributes(t_object *x, struct _dictionary *d);
ZEL_API long object_sortdictionary_bykeys_cmpfn(void *a, void *b);

/* ---- loading, files and windows ---- */

/* The three phases, once per load. */
ZEL_API void jpatcher_loadbang(t_object *patcher);
/* Sets the file identity (name without suffix, file name, path id). */
ZEL_API void jpatcher_filename(t_object *patcher, const char *name, short path);
ZEL_API t_object *jpatcher_vis_imp(t_object *patcher, long check);
ZEL_API t_object *jpatcher_makeview(t_object *patcher, t_object *owner);
/* The room jpatcher_namestring writes into, the zero included. */
#define kPatcherNameBytes 512
/* The file name without suffix, else the title, else "patcher", into a
   buffer of kPatcherNameBytes; a cut never splits a character. */
ZEL_API void jpatcher_namestring(t_object *patcher, char *buffer);
/* The tab entries shown on the patcher's window, in order (objects with
   the attributes "tabname" and "tabpatcher"); null while it shows no tabs.
   The list belongs to the patcher. Main thread only. */
ZEL_API t_linklist *jpatcher_get_tablist(t_object *patcher);
/* The title when it is set, *is_title 1; else the name (or the empty
   symbol), *is_title 0. is_title may be null. */
ZEL_API t_symbol *jpatcher_get_windowtitle(t_object *patcher, long *is_title);
/* One line for menus and search results: "subpatcher <name>",
   "abstraction <file>" or the box's class and file; empty without a box.
   Cut to size bytes at a character boundary. */
ZEL_API void jpatcher_getdescription(t_object *patcher, char *buffer, long size);
/* 1 when the first "bpatcher" box of the patcher file has "embed" set; 0
   when it has not, when there is none or the file cannot be read. */
ZEL_API long jpatcher_file_contains_bpatcher(const char *filename);
/* Null when the patcher may close; else the object the message debugger
   holds, after an obtrusive error on it. */
ZEL_API void *jpatcher_forbidclose(t_object *patcher);
/* The help name into a buffer of at least 256 bytes. */
ZEL_API void jpatcher_helpname(t_object *patcher, char *buffer);
/* 0, or -1 when there is no file to reopen. */
ZEL_API long jpatcher_openoriginal(t_object *patcher);
ZEL_API void jpatcher_listfiles(t_object *patcher);
ZEL_API void jpatcher_embedproject(t_object *patcher, t_object *project);

/* ---- versions and snapshots ---- */

/* A new {"major": 5, "minor": 0, "revision": 0, "architecture": "x86"}. */
ZEL_API struct _dictionary *jpatcher_fallback_version(void);
/* The major version of the document being read, else the program's. */
ZEL_API long jpatcher_dictionary_version(void);
ZEL_API const char *systemfontname(void);
ZEL_API t_symbol *systemfontsym(void);
/* The box's "aftersnapshotrestore", else its object's; 1 when one ran. */
ZEL_API long jpatcher_aftersnapshotrestorefun(t_object *box);
/* Gives the patcher its snapshot methods ("cansnapshot", "snapshotname",
   "createsnapshotpayload", "applysnapshotpayload", "getsearchdata",
   "getsnapshotlist") and its list, kept under "jpatcher_snapshotlist";
   nothing in the device edition. */
ZEL_API void jpatcher_init_snapshotlist(t_object *patcher, struct _dictionary *d);
ZEL_API void jpatcher_free_snapshotlist(t_object *patcher);
ZEL_API t_object *jpatcher_get_snapshotlist(t_object *patcher);
ZEL_API void jpatcher_snapshot_appendtodictionary(t_object *patcher, struct _dictionary *d);
/* The parameter hub's "hasparameters"; null without a hub. */
ZEL_API void *jpatcher_cansnapshot(t_object *patcher);
ZEL_API t_symbol *jpatcher_snapshotname(t_object *patcher);
/* The name and the type "patcher"; first is not written. */
ZEL_API void jpatcher_getsearchdata(t_object *patcher, t_object **first, t_symbol **name, t_symbol **type);
/* Without a hub the payload is null; else "patcher", "Undefined", the name
   and a new {"valuedictionary": the hub's values} the caller frees. 0. */
ZEL_API t_zel_err jpatcher_createsnapshotpayload(t_object *patcher, t_symbol **type, t_symbol **subtype,
                                                 t_symbol **name, struct _dictionary **payload);
/* The hub's values and each child snapshot with a "boxpath" (to that box
   as "applysnapshot"); then always "aftersnapshotrestore" to the clients
   and every box, and later "snapshotvalid" 1. */
ZEL_API void jpatcher_applysnapshotpayload(t_object *patcher, struct _dictionary *payload);
/* Registration hook of "jpatcher": the message "backtodefault". */
ZEL_API void jpatcher_register_snapshotlist(t_class *c);
ZEL_API void jpatcher_backtodefault(t_object *patcher);

/* ---- class prototypes, colours and small queries ---- */

/* Sends the patcher "newobject" with the box dictionary; the box or null. */
ZEL_API t_object *newobject_fromdictionary(t_object *patcher, struct _dictionary *d);
/* Fills the class prototype from each attribute's "default" (else
   "defaultname"); 0. */
ZEL_API t_zel_err class_buildprototype(t_class *c);
ZEL_API t_zel_err class_attr_prototype_cb(t_object *attr, t_class *c);
/* A read-only copy of the prototype (empty for a class without one). */
ZEL_API struct _dictionary *class_cloneprototype(t_class *c);
/* Colour attributes as t_jrgba: 0, -1 for a null output or a value that is
   not 4 atoms. */
ZEL_API t_zel_err object_attr_getcolor(t_object *x, t_symbol *name, t_jrgba *out);
ZEL_API t_zel_err object_attr_setcolor(t_object *x, t_symbol *name, const t_jrgba *color);
/* 4 atoms into the colour; -1 (colour unchanged) for fewer. */
ZEL_API t_zel_err jrgba_attr_set(t_jrgba *out, long argc, t_atom *argv);
ZEL_API void jrgbatoatoms(const t_jrgba *color, t_atom *out);
/* Up to 4 atoms; missing red, green, blue are 0, a missing alpha 1. */
ZEL_API void atomstojrgba(long argc, t_atom *argv, t_jrgba *out);
/* The legacy box colour numbered 1 to 16 (any other number gives 1). */
ZEL_API void set_jrgba_from_boxcolor_index(long number, t_jrgba *out);
/* The zero-based index of the box colour equal in red, green and blue, or -1. */
ZEL_API long get_boxcolor_index_from_jrgba(const t_jrgba *color);
/* Entry 0 to 255 of the legacy 256-colour palette, alpha 1; another index
   leaves the colour as it was. */
ZEL_API void set_jrgba_from_palette_index(long index, t_jrgba *out);
ZEL_API long jpatcher_is_box_namespace(t_object *patcher);
ZEL_API long jpatcher_wantsquickref(t_object *patcher);
ZEL_API t_object *jbox_get_dragtarget(t_object *box, char flag);
/* The next send-context number (the first call gives 1). */
ZEL_API t_atom_long jpatcher_inc_zelsendcontext(void);

ZEL_END_DECLS

#endif
