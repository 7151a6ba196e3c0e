/* The file cache: the folder "Cache" in the preferences folder for
   generated files (thumbnails, previews), with an index "cacheinfo.json"
   telling per key when it was last used and which source file (path and
   modification date) it was made from. Set up on the first call; main
   thread. */
#ifndef ZEL_ZELCACHE_H
#define ZEL_ZELCACHE_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* The cache folder's path id; 0 when there is none (tried again next call). */
ZEL_API short zelcache_getpath(void);
/* Records a use of the key now, with the source file when folder and name
   are given, and writes the index. */
ZEL_API void zelcache_usefile(const char *key, short folder, const char *filename);
/* 1 when the key has an entry and either folder is 0 or the file's path and
   modification date are those recorded; else 0. */
ZEL_API long zelcache_checkfile(const char *key, short folder, const char *filename);

ZEL_END_DECLS

#endif
