/* File watchers: tell an owner object, with "filechanged" on the main thread,
   that a file or folder changed on disk, about a second after the last
   change of a burst. A watcher of a file reports only changes of the file's
   modification date; a watcher of a folder reports every change inside it.
   Watchers and clients are kernel objects, freed with object_free, made and
   used on the main thread. */
#ifndef ZEL_FILEWATCHER_H
#define ZEL_FILEWATCHER_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* A stopped watcher of name in the folder path (an empty or null name, or
   the name of a sub-folder, watches that folder). The owner receives
   "filechanged" with the file name (char *) and the path id. Null when a
   sub-folder's id cannot be made. */
ZEL_API t_object *filewatcher_new(t_object *owner, short path, const char *name);
/* Starts watching (restarts a started watcher). 0, or -1 for a collective,
   a file whose date cannot be read, or a folder that cannot be referenced. */
ZEL_API t_zel_err filewatcher_start(t_object *x);
/* Stops watching; a notification not yet delivered is dropped. */
ZEL_API void filewatcher_stop(t_object *x);

/* A client of the shared watcher of name in path: clients of one file share
   one watcher. The client answers "start", "stop", "notifyotherclients"
   (every other client's owner gets "filechanged", without arguments) and
   "matchkeyforpath" (path id, name: 1 when they name the client's file).
   Null when no watcher can be made. */
ZEL_API t_object *filewatcherclient_new(t_object *owner, short path, const char *name);

ZEL_END_DECLS

#endif
