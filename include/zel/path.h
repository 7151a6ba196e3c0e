/* Path ids, path lists, path-name forms, path texts, file information and the
   standard folders.

   A folder is named by a path id: a negative id is a folder of the kernel's
   path table (it names the same folder for the life of the process), 0 the
   default path (the head of the default list), a positive id an open
   collective. A file is a path id plus a file name. Path texts are at most
   2047 characters; output buffers hold MAX_PATH_CHARS bytes.

   Unless a comment says otherwise: results are 0 for success and -1 for
   failure; id look-ups hold the table lock only while they copy a record, so
   any thread may call them; the path lists are not locked and are changed on
   the main thread only. */
#ifndef ZEL_PATH_H
#define ZEL_PATH_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

struct _filetypelist;

enum { MAX_PATH_CHARS = 2048, MAX_FILENAME_CHARS = 512 };

/* Styles of path_nameconform: separators of the output. */
enum {
  PATH_STYLE_ZEL = 0,     /* the system's own (slash) */
  PATH_STYLE_NATIVE = 1,  /* the platform's (slash) */
  PATH_STYLE_COLON = 2,
  PATH_STYLE_SLASH = 3,
  PATH_STYLE_BACKSLASH = 4
};

/* Types of path_nameconform: the form of the output, and the kind a text was
   read as. */
enum {
  PATH_TYPE_IGNORE = 0,
  PATH_TYPE_ABSOLUTE = 1,
  PATH_TYPE_RELATIVE = 2,
  PATH_TYPE_BOOT = 3,
  PATH_TYPE_SUPPORT = 4,  /* the support folder, volume "TRV" */
  PATH_TYPE_NATIVE = 5,   /* as 3, copied when already a native text */
  PATH_TYPE_DESKTOP = 6,
  PATH_TYPE_TILDE = 7,    /* the home folder, "~" */
  PATH_TYPE_TEMPFOLDER = 8,
  PATH_TYPE_USERZEL = 9,
  PATH_TYPE_PORTABLE = 10,
  PATH_TYPE_PLUGININFO = 11,
  PATH_TYPE_PACKAGE = 12,
  PATH_TYPE_PROJECT = 13,
  PATH_TYPE_PATCHER = 14
};

/* Flags of t_fileinfo. */
enum { PATH_FILEINFO_ALIAS = 1, PATH_FILEINFO_FOLDER = 2, PATH_FILEINFO_PACKAGE = 4 };

/* What the path layer tells of a file. Linux has no type codes: type and
   creator read 0 unless the format table recognises the file. */
typedef struct fileinfo {
  t_fourcc type;
  t_fourcc creator;
  uint32_t unused;
  uint32_t flags;
} t_fileinfo;

/* The platform's reference to a file or folder: its real path on disk and
   its identity. */
typedef struct fsref {
  char fsr_path[MAX_PATH_CHARS];
  uint64_t fsr_dev;
  uint64_t fsr_ino;
} t_fsref;

/* One folder of a path list; the list owns its elements. root is the top
   folder of the build that added it, parent the folder it was found in (0
   for a top element). */
typedef struct pathlink {
  short pl_path;
  short pl_root;
  short pl_mark;
  struct pathlink *pl_next;
  short pl_parent;
  short pl_subfolders;
} t_pathlink;

/* The step of a sub-folder walk: called for each sub-folder with its record;
   non-zero descends into it. */
typedef long (*t_pathlink_step)(t_pathlink **list, void *folder, short root, short parent);

/* ---- Operations on a path id ---- */

/* The id of the existing sub-folder name of path (a symlink is followed). */
ZEL_API short path_getpath(short path, const char *name, short *outpath);
/* Makes sure the sub-folder exists and gives its id. */
ZEL_API short path_createfolder(short path, const char *name, short *outpath);
/* The canonical absolute text ("Vol:/a/b") of the folder (empty name) or of
   the existing file name in it. */
ZEL_API short path_topathname(short path, const char *name, char *text);
/* As path_topathname; the file need not exist unless check is non-zero. A
   name that climbs out of the folder ("../x") is refused. */
ZEL_API short path_topotentialname(short path, const char *name, char *text, short check);
/* The folder id and name of an existing file or folder named by a text: a
   folder gives its own id and an empty name. */
ZEL_API short path_frompathname(const char *text, short *path, char *name);
/* The folder's own name and its parent's id (a volume root is its own
   parent). */
ZEL_API short path_getname(short path, char *name, short *parent);
/* 1 when name exists in the folder, else 0; a positive id asks the
   collective. */
ZEL_API short path_exists(short path, const char *name);
/* The folder's modification date in seconds since 1904; 0 and -1 on
   failure. */
ZEL_API short path_getmoddate(short path, t_ptr_uint *date);
/* The platform reference of the folder (null or empty name) or of name. */
ZEL_API short path_tofsref(short path, const char *name, t_fsref *ref);
/* The id of the folder a platform reference names; 0 when it is no folder. */
ZEL_API short path_fromfsref(const t_fsref *ref);
/* -1 when the folder is the root of its volume or cannot be examined, else
   0. */
ZEL_API short path_isroot(short path);
/* The file information of name in the folder; types (may be null) restricts
   the recognised type; sniff lets the format table read the file. */
ZEL_API short path_extendedfileinfo(const char *name, short path, t_fileinfo *info,
                                    const t_fourcc *types, short ntypes, short sniff);
/* Deletes the folder name with its contents; when it had an id, it and its
   descendants leave the search path. 0, 1 when there is no such folder, else
   the system's code. */
ZEL_API short path_deletefolder(short path, const char *name);
/* The head of the default list, or 0. */
ZEL_API short path_getdefault(void);
/* Makes path (with its sub-folders when subfolders is non-zero) the default
   path. Does nothing for an id that is not negative or while a project is
   current; a build that is refused keeps the old default path. */
ZEL_API void path_setdefault(short path, short subfolders);

/* ---- Path lists ---- */

/* Adds a folder as a top element and, with subfolders, every sub-folder
   below it. A recursive build from a volume root is refused (-1). */
ZEL_API short path_build(t_pathlink **list, short path, short subfolders);
/* Appends element unless its folder is in the list already: 1 when
   appended; 0 gives the existing element and leaves element to the caller. */
ZEL_API long pathlink_append(t_pathlink **list, t_pathlink *element, t_pathlink **existing);
/* The step of a recursive build: appends the folder record as a sub-folder
   element; 1 when it was new. */
ZEL_API long pathlink_add(t_pathlink **list, void *folder, short root, short parent);
/* Walks the sub-folder tree of path, calling step for each sub-folder. */
ZEL_API short path_eachdo(short path, t_pathlink_step step, t_pathlink **list, short root);
/* Removes the element of path; with withchildren first its descendants. */
ZEL_API void path_remove(t_pathlink **list, short path, short withchildren);
/* Removes the elements whose parent is path; recursive also removes their
   descendants. */
ZEL_API void path_removechildren(t_pathlink **list, short path, short recursive);
/* Removes every element added by the build of root. */
ZEL_API void path_removefromlist(t_pathlink **list, short root);
/* Builds the folder named by text into the startup list (kind 0), the
   search path (1) or the help list (3). */
ZEL_API short path_addnamed(long kind, const char *text, short subfolders);
/* Removes the folder named by text with its tree from the search path. */
ZEL_API short path_removenamed(long kind, const char *text);
/* Builds the folder into the search path. */
ZEL_API short path_addpath(short path, short subfolders, short slot);
/* Removes the tree built from path from the search path. */
ZEL_API void path_removepath(short path);
/* Removes the folder path and its descendants from the search path,
   whichever build added them. */
ZEL_API void path_removetree(short path);
/* True when the folder's name begins with "." or is "node_modules". */
ZEL_API short path_folder_filtered(short path);
/* The same test on a name. */
ZEL_API short path_folder_filtered_by_name(const char *name);
/* A folder of the search path (key 0: any; else key and its children) whose
   last name is name, case-sensitively. */
ZEL_API short path_nameinpath(const char *name, short key, short *path);
/* Does nothing. */
ZEL_API void path_setpermanent(void);

/* ---- Path-name forms ---- */

/* Converts a path text to the form of type in the separators of style;
   dst holds MAX_PATH_CHARS bytes. -1 when the text cannot take that form (the
   output is then not to be relied on). */
ZEL_API short path_nameconform(const char *src, char *dst, long style, long type);
/* 1 when the name holds a separator or begins relative; full is 1 unless
   its only separators are "/" after its first character. */
ZEL_API short path_namehasseparators(const char *name, short *full);
/* True for ":..." (kind 1) and "./..." or ".\..." (kind 2); kind 0
   otherwise. */
ZEL_API short path_nameisrelative(const char *name, short *kind);
/* Appends the style's separator unless the text ends with one; an empty
   text stays empty. */
ZEL_API void path_finalseparator(char *text, long style);
/* The target (an absolute text) relative to the folder base ("." for the
   base itself, "./sub/f", "../sibling/f"); -1 when a text cannot be made. */
ZEL_API short path_torelativepath(short base, const char *target, char *out);
/* Resolves a relative text against base: folder id and name; with create,
   missing folders are made. */
ZEL_API short path_fromrelativepath(short base, const char *relative, char *name, short *path,
                                    short create);

/* ---- Path texts ---- */

/* Splits at the last separator before the final character: "HD:/a/b.txt"
   gives "HD:/a" and "b.txt"; a text without one is all folder. */
ZEL_API void path_splitnames(const char *text, char *folder, char *name);
/* The name after the last separator, a final separator ignored. */
ZEL_API void path_lastname(const char *text, char *name);
/* 2, 3, 4, or -1 when the text has no separator. */
ZEL_API short path_getstyle(const char *text);
/* '/', '\\', ':' or 0. */
ZEL_API char path_getseparator(const char *text);
/* Writes "/", ":" and "\\" as "&#47;", "&#58;" and "&#92;", and back; out
   holds MAX_PATH_CHARS bytes (a longer result is cut). */
ZEL_API void path_sanitizeplugname(const char *text, char *out);
ZEL_API void path_desanitizeplugname(const char *text, char *out);
/* Drops "." and ".." components in place; a text that begins with the
   separator stays absolute. */
ZEL_API void path_normalize(char *text, char sep);
/* The "file://" URL of a file found on the search path. */
ZEL_API short path_tourl(const char *text, char *url);
/* "/Volumes/<vol>/..." for a "vol:/..." text; at most 511 bytes. */
ZEL_API short path_toabsolutesystempath(short path, const char *name, char *out);
/* The platform's absolute text ("/..." or "/Volumes/<vol>/..."). */
ZEL_API short path_toabsoluteplatformpath(short path, const char *name, char *out,
                                          short potential);
/* Posts the result of looking the name up in the default path. */
ZEL_API void path_test(const char *name);
/* The absolute text (into out, MAX_PATH_CHARS bytes) of a file found by name
   among the list's types and suffixes, of an item of that name in a
   search-path folder of that name, or of the name read as a path text.
   0; 1 or -1 with out empty. */
ZEL_API short path_absolutepath_filetypelist(char *out, const char *name, const struct _filetypelist *list);
/* The same with a list made from types (at most 128): the text as a symbol,
   or null on failure. */
ZEL_API short path_absolutepath(t_symbol **out, const char *name, const t_fourcc *types, short count);

/* ---- File information ---- */

/* path_extendedfileinfo without a type list. */
ZEL_API short path_fileinfo(const char *name, short path, t_fileinfo *info);
/* The file's type among "zelb", "TEXT" and "KelX" (0 when none). */
ZEL_API short path_getzelfiletype(const char *name, short path, t_fourcc *type);
/* Linux keeps no type codes: succeeds for an existing file and writes
   nothing. */
ZEL_API short path_setfileinfo(const char *name, short path, const t_fileinfo *info);
/* 0: Linux has no resource collectives. */
ZEL_API short path_fileisresource(const char *name, short path);
/* Dates in seconds since 1904 (UTC) and the size in bytes; all 0 and -1 on
   failure. */
ZEL_API short path_getfiledatesandsize(const char *name, short path, t_ptr_uint *created,
                                       t_ptr_uint *modified, t_ptr_uint *accessed,
                                       t_ptr_uint *size);
/* One value of path_getfiledatesandsize each. */
ZEL_API short path_getfilemoddate(const char *name, short path, t_ptr_uint *date);
ZEL_API short path_getfilecreationdate(const char *name, short path, t_ptr_uint *date);
ZEL_API short path_getfilesize(const char *name, short path, t_ptr_uint *size);
/* Sets the content-modification date (seconds since 1904). */
ZEL_API short path_setfilemoddate(const char *name, short path, t_ptr_uint date);
/* The folder id and name of a file or folder named by a text that need not
   exist yet (its folder must). */
ZEL_API short path_frompotentialpathname(const char *text, short *path, char *name);
/* The native text of name in the folder (need not exist) as a new block of
   UTF-16 units ended by a zero unit (freed with sysmem_freeptr); length gets
   the units without the zero. */
ZEL_API short path_topotentialunicodename(short path, const char *name, uint16_t **text,
                                          t_ptr_size *length);
/* The folder id and name of a UTF-16 path text; with existing the file must
   exist, else only its folder. */
ZEL_API short path_fromunicodepathname(const uint16_t *text, short *path, char *name,
                                       short existing);
/* 1 when name in the folder is a folder and not a package, else 0. */
ZEL_API short path_namesfolder(short path, const char *name, short packageflag);

/* ---- Standard folders ---- */

/* Start-up, main thread, in this order. */
ZEL_API void path_initappname(void);
ZEL_API void path_getappfileref(void);
ZEL_API void path_init(void);

/* The boot volume's name ("Root"). */
ZEL_API const char *path_getboot(void);
/* The folder holding the application; its resources folder; the support
   folder (volume "TRV"). 0 before path_init. */
ZEL_API short path_getapppath(void);
ZEL_API short path_resourcespath(void);
ZEL_API short path_getsupportpath(void);
/* The user folder in Documents, 0 when missing (never created). */
ZEL_API short path_userzelfolder(void);
/* The user folder in the shared data folder, 0 when missing. */
ZEL_API short path_systemzelfolder(void);
/* The application's folder in "Tarvo" in the user's data folder, created
   when missing; 0 on failure. */
ZEL_API short path_appsupport_zelfolder(void);
/* "Examples" in that folder, 0 when missing. */
ZEL_API short path_examplesfolder(void);
/* The settings folder ("Settings"); with create, made when missing. */
ZEL_API short preferences_path(const char *ignored, short create, short *path);
/* The sub-folder name of path: 0 when it exists, else (with create) the
   result of making it, else -1. */
ZEL_API short preferences_subpath(const char *name, short path, short create, short *sub);
/* The application's temporary folder; 0 on failure. */
ZEL_API short path_tempfolder(void);
/* The user's Documents folder, 0 when missing (never created). */
ZEL_API short path_userdocfolder(void);
/* The user's home and desktop folders; 0 on failure. */
ZEL_API short path_userfolder(void);
ZEL_API short path_desktopfolder(void);
/* Sends the object bound to receiver the application folder's absolute
   text, ended by "/", as a message without arguments. */
ZEL_API void path_sendapppath(t_object *ignored, t_symbol *receiver);
/* "Zel 8". */
ZEL_API const char *path_userzelfolderbasename(void);
/* Does nothing. */
ZEL_API void path_copyexamples(void);
/* The absolute text of the product's main application (the running
   program when it is "Zel", else one found above libzel's folder). */
ZEL_API short path_zft_getapppath(char *text);

ZEL_END_DECLS

#endif
