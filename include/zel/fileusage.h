/* File-usage reporting: while a patcher's dependencies are collected, each
   object appends to a file-usage list (a message list) one message per file
   or folder it needs, every message addressed to "#CX". The collector binds
   "#CX" to itself and evaluates the list. Flags pass through unchanged; the
   collector gives them their meaning. Null lists and names append nothing. */
#ifndef ZEL_FILEUSAGE_H
#define ZEL_FILEUSAGE_H

#include "zel/binbuf.h"
#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* "#CX" "addfile" flags, file name, path id: a file the object reads. With
   path 0 the name (at most 511 characters) is first located, which gives
   its path id and may complete the name; otherwise the name's last
   component is used in path. */
ZEL_API void fileusage_addfile(t_binbuf *list, long flags, const char *filename, short path);
/* "#CX" "addfilename" flags, name: a file the collector locates. */
ZEL_API void fileusage_addfilename(t_binbuf *list, long flags, const char *name);
/* "#CX" "addpathname" flags, full path: a file by its full path. */
ZEL_API void fileusage_addpathname(t_binbuf *list, long flags, const char *fullpath);
/* "#CX" "copyfolder" folder name, flags: a folder to copy whole. */
ZEL_API void fileusage_copyfolder(t_binbuf *list, const char *foldername, long flags);
/* "#CX" "makefolder" folder name: a folder to create in the collection. */
ZEL_API void fileusage_makefolder(t_binbuf *list, const char *foldername);
/* "#CX" "addfolder" path id, flags: a folder of the path table. */
ZEL_API void fileusage_addfolder(t_binbuf *list, short path, long flags);

/* Asks the object, through its "fileusage" method, to append its files to
   list, and then the script painter ("jspainter") of its box: box, or
   when null and the object's class is a user-interface class, the object's
   "#B". *handled (may be null) becomes 1 when a method was called, else 0.
   A corrupt object posts a bug line and is not asked. */
ZEL_API void fileutils_fileusage(t_binbuf *list, t_object *x, t_object *box, long *handled);

ZEL_END_DECLS

#endif
