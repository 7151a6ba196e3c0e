/* Object snapshots: named states of an object kept in a snapshot list, held
   in the owner's extension store under "snapshotlist", embedded in the
   owner's document or written as ".zelsnap" files (JSON, type "zl@s").
   Readers and writers are objects made for one operation and freed with
   object_free. Main thread. */
#ifndef ZEL_SNAPSHOT_H
#define ZEL_SNAPSHOT_H

#include "zel/dictionary.h"
#include "zel/zel_types.h"

struct binbuf;

ZEL_BEGIN_DECLS

typedef struct _snapshotreader t_snapshotreader;
typedef struct _snapshotwriter t_snapshotwriter;

/* ---- snapshot lists ---- */

/* Makes the owner's list and gives the owner the attributes "autosave" and
   "snapshotvalid" and the snapshot messages. types (count of them) are the
   payload kinds the owner accepts ("list" is always read as a list); d is
   the owner's saved dictionary or null. The two symbols are not used. */
ZEL_API t_object *snapshotlist_setup(t_object *owner, t_symbol *unused1, t_symbol *unused2, long count,
                                     t_symbol **types, t_dictionary *d, char autosave);
/* Frees a list (taking it out of its owner's store first). */
ZEL_API void snapshotlist_free(t_object *list);
/* 1 when a current snapshot exists. */
ZEL_API long snapshotlist_will_restore(t_object *list);
/* Restores the current snapshot after loading; 1 when there was one. */
ZEL_API long snapshotlist_initial_restore(t_object *list);
/* A snapshot of the owner's present state that is not stored, in a new
   dictionary the caller frees; -1 when the owner cannot snapshot. */
ZEL_API t_zel_err snapshotlist_momentary_snapshot(t_object *list, t_dictionary **out);
/* The owner's state no longer equals the current snapshot. 0. */
ZEL_API t_zel_err snapshotlist_devalidate_snapshot(t_object *list);
/* Writes "autosave" and the list ("snapshot") into the owner's dictionary. */
ZEL_API void snapshotlist_appendtodictionary(t_object *list, t_dictionary *d);
/* The owner's value as one dictionary atom (atom_alloc; the caller owns
   the atom and its dictionary). */
ZEL_API t_zel_err snapshotlist_getvalueof(t_object *list, long *count, t_atom **atoms);
/* Applies a dictionary atom; other atoms are ignored. */
ZEL_API t_zel_err snapshotlist_setvalueof(t_object *list, long count, t_atom *atoms);
/* Reports each snapshot file that can be located (fileusage_addfile). */
ZEL_API void snapshotlist_fileusage(t_object *list, struct binbuf *collector);
/* Marks the file snapshots out of date and refreshes them. */
ZEL_API void snapshotlist_forceupdatefilesnapshots(t_object *list);
/* After the owner was saved under a new name. */
ZEL_API void snapshotlist_rewriteorigin(t_object *list, t_symbol *origin);
/* Deletes every snapshot with its file. */
ZEL_API void snapshotlist_deleteallsnapshots(t_object *list);

/* ---- readers ---- */

/* A reader of a clone of d; null when d is not a snapshot dictionary. */
ZEL_API t_snapshotreader *snapshotreader_from_dictionary(t_dictionary *d);
/* A reader of the file at path (or chosen in the open dialog for null or
   empty); with ensure, the file is written when it cannot be located. */
ZEL_API t_snapshotreader *snapshotreader_from_userpath(t_symbol *path, char ensure);
/* 1 when the reader's type is among types; with lists, a list fits when
   each of its entries does. */
ZEL_API long snapshotreader_fitstype(t_snapshotreader *x, long count, t_symbol **types, long lists);
/* Clones of the payload ("snapshot") and of the list ("snapshotlist"),
   from the file when the dictionary holds only a reference; null when none. */
ZEL_API void snapshotreader_getpayload(t_snapshotreader *x, t_dictionary **out);
ZEL_API void snapshotreader_getlist(t_snapshotreader *x, t_dictionary **out);
ZEL_API t_symbol *snapshotreader_getname(t_snapshotreader *x);
ZEL_API t_symbol *snapshotreader_getorigin(t_snapshotreader *x);
ZEL_API long snapshotreader_haspayload(t_snapshotreader *x);
ZEL_API long snapshotreader_haslist(t_snapshotreader *x);

/* ---- writers ---- */

/* A writer; null when type or subtype is missing. With adopt, payloads and
   lists handed in are taken over, not copied. */
ZEL_API t_snapshotwriter *snapshotwriter_new(t_symbol *name, t_symbol *origin, const char *type,
                                             const char *subtype, char embed, char adopt);
/* Replace the payload or the list (cloned unless adopting). */
ZEL_API void snapshotwriter_addpayload(t_snapshotwriter *x, t_dictionary *payload);
ZEL_API void snapshotwriter_addlist(t_snapshotwriter *x, t_dictionary *list);
/* The file reference: a file name without "." gets ".zelsnap". */
ZEL_API void snapshotwriter_addfileref(t_snapshotwriter *x, t_symbol *filename, t_symbol *folder, t_atom_long pos);
/* A clone of the built dictionary (with its file reference) into *out. */
ZEL_API void snapshotwriter_buildtodictionary(t_snapshotwriter *x, t_dictionary **out);
/* Writes the snapshot (without file reference) as a file; 0 or the code of
   the step that failed. A failed write keeps the old file. */
ZEL_API t_zel_err snapshotwriter_saveto(t_snapshotwriter *x, const char *filename, short path);

ZEL_END_DECLS

#endif
