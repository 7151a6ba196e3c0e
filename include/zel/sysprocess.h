/* Processes: launching a program with an argument string (split into
   separate arguments, never handed to a shell), watching a process until it
   ends, asking whether one runs, finding processes by executable. Process
   ids are the system's; ids of 0 or less name no process. Any thread may
   call these. */
#ifndef ZEL_SYSPROCESS_H
#define ZEL_SYSPROCESS_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* The buffer of sysprocess_execpath. */
enum { SYSPROCESS_PATH_CHARS = 2048 };

/* Called once on the watcher's thread when the process has ended. */
typedef void (*t_sysprocesswatcher_fn)(void *data);

/* Starts the executable of path (see sysprocess_execpath) with the words of
   args: words are split at blanks; "\ " keeps a blank inside a word and a
   double-quoted text is one word. At most 62 words are passed. The new
   process id; 0 when there is no executable, -1 when it cannot be started.
   flags are not used. */
ZEL_API long sysprocess_launch(const char *path, const char *args);
ZEL_API long sysprocess_launch_withflags(const char *path, const char *args, long flags);
/* The executable of path into text (SYSPROCESS_PATH_CHARS bytes): for a
   bundle <name>/Contents/Linux/<CFBundleExecutable> and 1, otherwise the
   native path itself and 0; an empty text (and 0) when the path names
   nothing. */
ZEL_API long sysprocess_execpath(const char *path, char *text);
/* The first running process whose executable is path's; 0 when none. */
ZEL_API long sysprocess_getid(const char *path);
ZEL_API long sysprocess_getcurrentid(void);
/* A new kernel block holding the executable path of the process: 0, or -1
   (*text null) when it cannot be read. */
ZEL_API long sysprocess_getpath(long pid, char **text);
/* 1 while the process exists and has not been reaped; a child that has
   ended is reaped now and gives 0 (storing its wait status in *status). */
ZEL_API long sysprocess_isrunning(long pid);
ZEL_API long sysprocess_isrunning_with_returnvalue(long pid, int *status);
/* Sends the kill signal and reaps without waiting: 0 when reaped, else -1. */
ZEL_API long sysprocess_kill(long pid);
/* -1 when the process is not found, else 0. No window is raised: that
   belongs to the window system, which the kernel does not reach. */
ZEL_API long sysprocess_activate(long pid);
/* 1 when this process is the front application; the kernel cannot tell
   and answers 0. */
ZEL_API long sysprocess_isfront(void);
/* Non-zero when the process runs a 64-bit executable. */
ZEL_API long sysprocess_fitsarch(long pid);

/* A watcher (class "sysprocesswatcher", attribute "pid") whose thread looks
   every 100 ms and calls fn(data) once when the process has ended. Freed
   with freeobject (also from inside fn), after which fn is never called.
   Null when it cannot be made. */
ZEL_API t_object *sysprocesswatcher_new(long pid, t_sysprocesswatcher_fn fn, void *data);
/* Class destructor: stops and joins the thread. */
ZEL_API void sysprocesswatcher_free(t_object *x);

ZEL_END_DECLS

#endif
