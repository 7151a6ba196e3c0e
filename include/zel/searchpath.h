/* Search-path slots, the search-path messages of the application object,
   and the membership tests and look-ups of the search path: files and
   folders put on or taken off it, whether a folder lies inside another, is
   a well-known location or belongs to a project, folders found by name, and
   the steps that refresh a search-path folder after a change on disk.

   Slots are numbered from 1; an empty slot holds "<none>" as folder and
   label and flags 0. Slot flags: bit 0 includes the folder's sub-folders,
   bit 8 marks it for collectives. Everything here runs on the main thread;
   the slot table has no lock. */
#ifndef ZEL_SEARCHPATH_H
#define ZEL_SEARCHPATH_H

#include "zel/atomarray.h"
#include "zel/path.h"

ZEL_BEGIN_DECLS

enum { PATH_SLOT_SUBFOLDERS = 1, PATH_SLOT_COLLECTIVE = 256 };

/* Kinds of the preference strings: 0 start-up, 1 a search-path slot, 3 the
   help path. */
enum { PATH_PREF_STARTUP = 0, PATH_PREF_SEARCH = 1, PATH_PREF_HELP = 3 };

/* ---- Slots ---- */

/* Kind 1: sets the slot path_expandsearchnames chooses for index (the folder
   in canonical form unless "<none>"); a slot above 1 tells the application
   that the file preferences changed. Kind 3: the help path name. With save,
   the slots are stored (editor editions only). */
ZEL_API void path_setprefstring(long kind, long index, t_symbol *folder, long flags, t_symbol *label,
                                long save);
/* The canonical folder text of slot index (clamped), the help path name, or
   "zel-startup" for kind 0; 1 when it is "<none>", else 0. */
ZEL_API short path_getprefstring(long kind, long index, t_symbol **folder);
ZEL_API void path_getpreflabel(long kind, long index, t_symbol **label);
ZEL_API void path_getprefflags(long kind, long index, long *flags);
/* Kind 1: the last slot with a folder or label, at least 1; else 1. */
ZEL_API long path_getprefsize(long kind);
/* The slot to use for index, growing the table when needed: a negative
   index asks for the first free slot; 0 gives slot 1. */
ZEL_API long path_expandsearchnames(long index, long reading, long flags);
/* Start-up: the stored slots (editor editions), then the packages' search
   paths. */
ZEL_API void path_initprefs(void);
/* Shut-down: stores the slots in "zelsearchpaths.txt" in the settings folder
   (editor editions; the runtime stores nothing). */
ZEL_API void path_saveprefpaths(void);

/* ---- Messages of the application object ---- */

/* "setsearchpath" / "setsearchpath_nonrecursive" [index] folder [label]. */
ZEL_API void path_setsearchpath(t_object *x, t_symbol *s, long argc, t_atom *argv);
/* "sethelppath" folder. */
ZEL_API void path_sethelppath(t_object *x, t_symbol *s, long argc, t_atom *argv);
/* "setactionpath": nothing. */
ZEL_API void path_setactionpath(t_object *x, t_symbol *s, long argc, t_atom *argv);

/* ---- Membership ---- */

/* Puts one file (absolute text) on the search path, as a user addition. */
ZEL_API short path_addfile(const char *text);
ZEL_API short path_doaddfile(const char *text, long user);
/* Takes a file off the search path: 0 or -1. */
ZEL_API short path_removefile(const char *text);
ZEL_API short path_doremovefile(const char *text, long user);
/* Many files in one database transaction: the number added; removing
   gives 0. */
ZEL_API long path_addfiles(t_atomarray *files, long flags);
ZEL_API long path_removefiles(t_atomarray *files, long flags);
/* Adds folders as user search paths: the number added. */
ZEL_API long path_addfolders(t_atomarray *folders);
/* 1 when the folder may be put on the search path. */
ZEL_API short path_canaddpath(short path);
/* 1 when the file is in the user's file list. */
ZEL_API short path_file_inpreferences(const char *text);
/* 1 when the search-path file cache holds the folder. */
ZEL_API short path_insearchpath(short path);
/* 1 when a is b or lies inside b; 0 when either is 0. */
ZEL_API short path_inpath(short a, short b);
/* 1 when the folder is one of the system's or the program's well-known
   folders. */
ZEL_API short path_isknownlocation(short path);
/* 1 when the folder holds a project file (type "mPrj"). */
ZEL_API short path_inprojectfolder_test(short path);
/* 1 when the folder lies in the current project's folders, holds a project
   file, or its parent does. */
ZEL_API short path_inprojectfolder(short path);

/* ---- Folders by name and path lists ---- */

/* The first search-path folder whose own name is name (case counts), then
   the project's: 0 or -1. */
ZEL_API short nameinpath(const char *name, short *path);
/* A sub-folder name of the support or application folder, then one below
   the support folder's "support" on the search path, then nameinpath. */
ZEL_API short path_sysnameinpath(const char *name, short *path);
/* Where the search path finds the file now, when that is another folder or
   name; else 0. */
ZEL_API short updatepath_pathhaschanged(const char *name, short path);
/* The first id of the list for *path 0, else the id after *path: 0, or -1
   for an empty list, an id not in it or the last one. */
ZEL_API short path_getnext(t_pathlink *list, short *path);
/* Posts " %s" with each folder's absolute text. */
ZEL_API void path_printlist(t_pathlink *list);
/* A new handle: each folder's absolute text and a line feed, then a 0. */
ZEL_API t_handle path_tobuffer(t_pathlink *list);
/* Posts the folder path_sysnameinpath finds, or " <no named path>". */
ZEL_API void path_printnamed(const char *name);

/* ---- Refreshing a folder after a change on disk ---- */

/* The step for each sub-folder found: appends a node {folder, root, mark 0,
   parent, sub-folders 1}, or clears the mark of the node already there.
   Always 255 (go on). folder is a path record of the walk. */
ZEL_API long path_watch_updatefolder(t_pathlink **list, void *folder, short root, short parent);
/* Sets the mark of every node whose parent is parent, and with recursive of
   their children in turn. */
ZEL_API void path_settemp_children(t_pathlink *list, short parent, short recursive, short value);

ZEL_END_DECLS

#endif
