/* The program's diagnostic log: sinks (coloured console, rotating files),
   loggers over sinks and a default logger, the first one added, that
   zellogger_log(NULL, ...) and cpost write to.
   Levels: 0 trace, 1 debug, 2 info, 3 warn, 4 error, 5 critical, 6 off;
   every function taking a level treats a value outside 1 to 6 as 0.
   Handles belong to the caller until released; any thread may log. */
#ifndef ZEL_ZELLOGGER_H
#define ZEL_ZELLOGGER_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

typedef struct _zellogger_sink t_zellogger_sink;
typedef struct _zellogger t_zellogger;

/* Sets up the program's log: a rotating file in the user's log folder and,
   for "--log <level>" among the parameters, a console copy at that level.
   logging_init takes no parameters; the command line calls
   logging_init_withargs with its parameters (the program name may come
   first). "--log off" sets up no logger at all. */
ZEL_API void logging_init(void);
ZEL_API void logging_init_withargs(int count, const char *const *parameters);
/* Stops the worker thread, flushes and drops every logger; afterwards
   zellogger_log(NULL, ...) writes nothing. */
ZEL_API void logging_shutdown(void);

/* Sets the folder file sinks are made in (one trailing "/" kept) and the
   mode: 0 synchronous; otherwise one worker thread behind a queue of
   queuesize entries (8192 below 1) where a full queue makes the caller wait
   (mode 1) or drops the oldest entry (any other mode). */
ZEL_API void zellog_init(const char *folder, long mode, long queuesize);
ZEL_API void zellog_shutdown(void);

/* A coloured standard-output sink; null only when out of memory. */
ZEL_API t_zellogger_sink *zellogger_sink_createconsolesink(void);
/* A rotating file sink on folder + name: rotates when opened and when a line
   would take the file past sizelimit bytes, keeping filecount earlier files
   (name.1.log is the newest). When the file cannot be opened the handle is
   empty: loggers skip it. Null only when out of memory. */
ZEL_API t_zellogger_sink *zellogger_sink_createfilesink(const char *name, t_atom_long sizelimit,
                                                        long filecount);
/* Lines below the level are not written to this sink. Null or empty: nothing. */
ZEL_API void zellogger_sink_setlevel(t_zellogger_sink *sink, long level);
ZEL_API void zellogger_sink_release(t_zellogger_sink *sink);

/* A logger over the non-empty sinks of the array, at level 0; asynchronous
   when zellog_init set a non-zero mode. Null when no sink is usable. */
ZEL_API t_zellogger *zellogger_new(const char *name, long count, t_zellogger_sink **sinks);
ZEL_API void zellogger_release(t_zellogger *logger);
/* Lines at or above the level are flushed as soon as they are written. */
ZEL_API void zellogger_setflushlevel(t_zellogger *logger, long level);
/* The logger's line pattern (spdlog flags), times in local time. */
ZEL_API void zellogger_setpattern(t_zellogger *logger, const char *pattern);
/* Registers the logger by name until shut-down; it becomes the default
   logger when there is none. The caller may release its handle afterwards. */
ZEL_API void zellog_addlogger(t_zellogger *logger);

/* Formats printf-style into 2048 bytes (longer text is cut), drops one
   trailing newline and logs the text at the level. A null logger means the
   default logger; with none, nothing is written, except that before the
   first zellog_init or zellog_shutdown lines go plainly to standard error. */
ZEL_API void zellogger_log(t_zellogger *logger, long level, const char *fmt, ...)
    __attribute__((format(printf, 3, 4)));

ZEL_END_DECLS

#endif
