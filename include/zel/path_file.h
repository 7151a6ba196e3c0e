/* Files and folders named by a path id and a name: opening and creating
   files for the file layer (zel/sysfile.h), deleting, renaming,
   overwriting, copying and moving files, creating, copying and moving
   folders, and the application's temporary folder and files.
   A path id of 0 is the default path; a positive id (an open collective) is
   accepted only where a comment says so. Results are 0 for success, else -1
   or the system's negative file code as each comment says; outputs are left
   empty on failure. Any thread may call them; the temporary-file list is
   meant for the main thread. */
#ifndef ZEL_PATH_FILE_H
#define ZEL_PATH_FILE_H

#include "zel/sysfile.h"
#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* Permissions of path_opensysfile. */
enum { READ_PERM = 1, WRITE_PERM = 2, RW_PERM = 3 };

/* ---- Opening and creating ---- */

/* Opens an existing file (a link is followed; a collective's entry for a
   positive path). *f is null on failure. 0 or -1. */
ZEL_API short path_opensysfile(const char *name, short path, t_filehandle *f, short perm);
/* Opens the file for reading and writing, keeping its contents, or creates
   it. With path 0 or the default path, name may be an absolute path text.
   0 or the system's code. */
ZEL_API short path_createsysfile(const char *name, short path, t_fourcc type, t_filehandle *f);
/* Registers the file (empty or null name: none) whose dates files created
   next take over. */
ZEL_API void path_setexistingfile(const char *name, short path);
/* Resource forks: Linux has none, so these give -1; path_openressysfile
   gives a collective (positive path) a file that only carries its volume. */
ZEL_API short path_openresfile(const char *name, short path, short *refnum, short perm);
ZEL_API short path_openressysfile(const char *name, short path, t_filehandle *f, short perm);
ZEL_API short path_createressysfile(const char *name, short path, t_fourcc type, t_filehandle *f);
/* Reads a text file with native line breaks and character-set conversion
   into a new handle the caller frees. 0, or 1 after a console error. */
ZEL_API short readtohandle(const char *name, short path, char ***h, long *size);

/* ---- Files ---- */

/* Deletes the file (a link itself, never its target). 0 or -1. */
ZEL_API short path_deletefile(const char *name, short path);
/* Renames a file within its folder (a link: its target). -1 when newname
   exists, for a collective, or when the system refuses. */
ZEL_API short path_renamefile(const char *name, short path, const char *newname);
/* Replaces target's contents by source's and sets its type. The new
   contents are written beside target and renamed over it, so a failure
   leaves target as it was. 0 or an error (posted). */
ZEL_API short path_overwritefile(const char *source, short path, const char *target, t_fourcc type);
/* Copies one file, replacing a file (never a folder) at the target. 0 or
   an error (posted). */
ZEL_API short path_copyfile(short srcpath, const char *srcname, short dstpath, const char *dstname);
/* Moves one file; 0 or -1. */
ZEL_API short path_movefile(short srcpath, const char *srcname, short dstpath, const char *dstname);

/* ---- Folders ---- */

/* Creates the folder name in parent and gives its id; with replace an
   existing one is deleted first (emptied). 0 or -1. */
ZEL_API short path_docreatefolder(short parent, const char *name, short *newpath, short replace);
ZEL_API short path_createnewfolder(short parent, const char *name, short *newpath);
/* Copies the folder src to name in dstparent: recursive copies sub-folders
   too; merge keeps an existing folder of that name and what is in it.
   Items named in skip (skipcount symbols, may be 0) are left out. 0 or an
   error; a copy that lost items gives the first item's error. */
ZEL_API short path_do_copyfolder(short src, short dstparent, const char *name, short recursive,
                                 short *newpath, short merge, long skipcount, const t_atom *skip);
ZEL_API short path_copyfolder(short src, short dstparent, const char *name, short recursive,
                              short *newpath);
ZEL_API short path_mergefolder(short src, short dstparent, const char *name, short recursive,
                               short *newpath);
ZEL_API short path_movefolder(short src, short dstparent, const char *name, short *newpath);

/* ---- Temporary files ---- */

/* A fresh name "<unique>.<name>" for a file in the temporary folder. 0. */
ZEL_API short path_tempfilename(const char *name, char *outname, short *outpath);
/* Copies a file (a collective's entry for a positive path) into the
   temporary folder under a fresh name; deleted by path_deletetempfiles.
   0 or -1. */
ZEL_API short path_copytotempfile(short path, const char *name, short *outpath, char *outname);
/* At quit: deletes the temporary files and this run's lock file. */
ZEL_API void path_deletetempfiles(void);
/* The type the format table gives the file (0, or 1 when none); for a
   positive path the collective's (0, or -1 when not found). */
ZEL_API short getfiletype(const char *name, short path, t_fourcc *type);

ZEL_END_DECLS

#endif
