/* Collectives: files that carry many files. An open collective is a volume
   of the path system: its positive path id (its volume number, from 10 on,
   never reused) names its entries to every path function, which finds,
   opens and loads them like files. Collectives are also written entry by
   entry, merged back to disk and unfrozen from a device. Everything here
   runs on the main thread; nothing locks. */
#ifndef ZEL_COLLECTIVE_H
#define ZEL_COLLECTIVE_H

#include "zel/sysfile.h"
#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

typedef struct _xpcoll t_xpcoll;
typedef struct _xpcentry t_xpcentry;

/* Told of every document a load makes: (client, collective, the object
   loaded or null). */
typedef void (*t_xpcoll_clientcallback)(t_object *client, t_xpcoll *x, t_object *loaded);

/* Merge actions of an entry. */
enum {
  XPCENTRY_MERGE_UNKNOWN = 0,
  XPCENTRY_MERGE_NOTHING = 1,
  XPCENTRY_MERGE_USECOLLECTIVE = 2, /* write the entry to disk */
  XPCENTRY_MERGE_USEDISK = 3        /* keep the disk file, back the entry up */
};

/* Start-up: makes the temporary folder "zlt" of collectives. Once. */
ZEL_API void xpcoll_init(void);
/* Called at quit; does nothing. */
ZEL_API void xpcoll_close(void);

/* Opens a collective file of type "zl@c" (older kinds are not on this
   system), reads its directory and unpacks its assets; with load set, loads
   its documents. Null (with an error line) on failure. */
ZEL_API t_xpcoll *xpcoll_open(const char *name, short path, t_fourcc type, short load, short loadpath,
                              void *loaddata);
/* The same over an open memory file, which the collective then owns. Any
   type other than "zelc", "zl@c" and "zlfr" makes one entry of the file. */
ZEL_API t_xpcoll *xpcoll_opensysfile(const char *name, t_fourcc type, t_filehandle file, short load,
                                     short loadpath, void *loaddata);
/* Unpacks the assets again and loads the documents. */
ZEL_API void xpcoll_load(t_xpcoll *x, short loadpath, void *loaddata);
/* The first open collective knowing the name, else (with data and create)
   a new in-memory collective of the data as its one entry; it frees itself
   60 seconds after its last reference goes. */
ZEL_API t_xpcoll *xpcoll_fromnameddata(t_handle data, short create, const char *name);
/* Reference counting; the last release closes the collective. */
ZEL_API void xpcoll_reference(t_xpcoll *x);
ZEL_API void xpcoll_dereference(t_xpcoll *x);
/* Closes at once: the volume goes, the temporary folder is deleted. */
ZEL_API void xpcoll_free(t_xpcoll *x);
ZEL_API void xpcoll_setclientcallback(t_xpcoll *x, t_object *client, t_xpcoll_clientcallback callback);
/* Directory trace to the console on (1) or off (0). */
ZEL_API void xpcoll_setdebug(long flag);

/* The open collective of a volume number, or null. */
ZEL_API t_xpcoll *xpcoll_fromvolid(short path);
/* The collective's file name into name (MAX_PATH_CHARS bytes); 0 or -1. */
ZEL_API short xpcoll_voltoname(short path, char *name);
ZEL_API short xpcoll_getvol(t_xpcoll *x);
/* The folder of the file; 32767 for one held in memory. */
ZEL_API short xpcoll_getpath(t_xpcoll *x);
/* The instance's temporary folder, or 0. */
ZEL_API short xpcoll_gettemppath_forinstance(t_xpcoll *x);
/* The entry of that name, of any type, or null. */
ZEL_API t_xpcentry *xpcoll_getnamedentry(t_xpcoll *x, t_symbol *name);

/* Searches the collective of path (0: the first open one that knows the
   name). 0 with the folder (the volume, or a folder of the temporary files),
   the type and the low-priority flag (1 or 0); -1 when not found. */
ZEL_API short xpcoll_filesearch(const char *name, short path, short *outpath, t_fourcc *outtype,
                                const t_fourcc *types, short ntypes, char *outlowpriority);
/* Opens an entry (no name: the main patcher) as a read-only file that
   keeps the collective referenced until it is closed. 0, or -1. */
ZEL_API short xpcoll_openfile(const char *name, short path, t_filehandle *f, short perm);
/* The type of an entry whose type is in the list; 0 or -1. */
ZEL_API short xpcoll_gettype(const char *name, short path, const t_fourcc *types, short ntypes,
                             t_fourcc *outtype);
/* 1 for an older resource collective (none on this system), else 0. */
ZEL_API short xpcoll_sourcetype(const char *name, short path);
/* Loads a plug-in bundle stored in the collective; 0 or -1. */
ZEL_API short xpcoll_extload(const char *bundle, t_symbol *classname, short path);
/* While a patcher of a collective loads: 0 when that collective holds the
   name (name may gain a suffix), else 1. */
ZEL_API short event_locatefile_collectiveload(char *name, short *outpath, t_fourcc *outtype,
                                              const t_fourcc *types, short ntypes);
/* The folder and file name of the collective behind a volume; 0 or -1. */
ZEL_API short path_collpathnamefrompath(short vol, short *outpath, char *outname);

/* Writing: begin, add entries, end; then the caller frees the collective.
   0, or -1 (after an error line) when the file cannot be created. */
ZEL_API short xpcoll_beginwrite(const char *name, short path, t_xpcoll **out);
ZEL_API short xpcoll_beginwritetofilehandle(const char *name, short path, t_filehandle f, t_xpcoll **out);
/* Appends the bytes of a handle; a resource type other than 0 hides the
   entry from look-up by name. The entry, or null when nothing was added. */
ZEL_API t_xpcentry *xpcoll_addhandle(t_xpcoll *x, t_handle h, const char *name, t_fourcc type,
                                     t_fourcc restype, long resid, long flags, t_ptr_uint moddate);
/* Appends the whole content of an open file. */
ZEL_API t_xpcentry *xpcoll_addfilehandle(t_xpcoll *x, const char *name, t_filehandle f, t_fourcc type,
                                         t_ptr_uint moddate, long flags);
/* Writes the directory and closes the file. */
ZEL_API void xpcoll_endwrite(t_xpcoll *x);

/* Rebuilds a plug-in bundle stored in the collective inside dest. */
ZEL_API short xpcoll_writemachoextern(t_xpcoll *x, t_xpcentry *e, const char *entryname, const char *bundlename,
                                      short dest, short setdate);
/* Copies the disk folder of the entry's name into dest. */
ZEL_API short xpcoll_copymachoextern(t_xpcoll *x, t_xpcentry *e, short dest);

/* Merging (the collective's messages of the same names). */
ZEL_API long xpcoll_initmerge(t_xpcoll *x, long flags);
ZEL_API long xpcoll_numconflicts(t_xpcoll *x);
ZEL_API long xpcoll_numunresolvedconflicts(t_xpcoll *x);
ZEL_API long xpcoll_nummergeaction(t_xpcoll *x, long action);
ZEL_API long xpcoll_nummergeactionusedisk(t_xpcoll *x);
ZEL_API long xpcoll_nummergeactionusecollective(t_xpcoll *x);
ZEL_API long xpcoll_merge(t_xpcoll *x, t_object *patcher, short folder, const char *foldername, long flags);
ZEL_API long xpcoll_haslowpriority(t_xpcoll *x);
ZEL_API void xpcoll_renameentry(t_xpcoll *x, t_symbol *oldname, t_symbol *newname);
/* An entry's flags; -1 when there is no such entry. */
ZEL_API long xpcoll_getentryflags(t_xpcoll *x, t_symbol *name);
ZEL_API void xpcoll_setentryflags(t_xpcoll *x, t_symbol *name, long flags);
ZEL_API long xpcentry_mergeaction(t_xpcentry *e);
ZEL_API void xpcentry_setmergeaction(t_xpcentry *e, long action);
ZEL_API long xpcentry_isconflict(t_xpcentry *e);
/* Writes a frozen device's collective back into its project; 0, or -1 when
   conflicts are unresolved (nothing is written then). */
ZEL_API short xpcoll_unfreezedevice(t_xpcoll *x, t_object *patcher, t_object *project);

ZEL_END_DECLS

#endif
