/* Folder listings: a sorted snapshot of a folder's items, read when the
   listing is opened and handed out one at a time by name and type. Items
   added or removed while a listing is open are not seen. A listing belongs
   to its caller and must be closed exactly once; separate listings may be
   used on separate threads. */
#ifndef ZEL_PATH_FOLDER_H
#define ZEL_PATH_FOLDER_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

typedef struct _folderstate t_folderstate;

/* Flags of path_openfolder_flags. */
enum {
  PATH_LIST_PACKAGESASFOLDERS = 0x1, /* a package folder is not marked as a package */
  PATH_LIST_LINKSASTHEYARE = 0x4     /* links are listed themselves, not their targets */
};

/* Flags of path_foldernextfile. */
enum {
  PATH_NEXT_PACKAGEASFOLDER = 0x1, /* a package reports the type "fold" */
  PATH_NEXT_SNIFF = 0x2            /* the format table may read a file to tell its type */
};

/* The folder of the path id (0: the default path), sorted by name ignoring
   ASCII case. Null for a collective or an unknown id; a folder that cannot
   be read gives an empty listing. */
ZEL_API t_folderstate *path_openfolder_flags(short path, long flags);
ZEL_API t_folderstate *path_openfolder(short path);
/* The next item's name (name holds MAX_FILENAME_CHARS bytes) and, when type
   is not null, its four-character type. 1, or 0 when none is left. */
ZEL_API short path_foldernextfile(t_folderstate *x, t_fourcc *type, char *name, short flags);
/* Frees the listing and the items not handed out; null is ignored. */
ZEL_API void path_closefolder(t_folderstate *x);
/* 1 when the folder holds nothing but names beginning with "." and folders
   that are themselves essentially empty; also for a folder that cannot be
   listed. */
ZEL_API short path_folder_is_essentially_empty(short path);

ZEL_END_DECLS

#endif
