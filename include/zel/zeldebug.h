/* The debug channel: the object bound to "zeldebug" (made by the
   application) on which the patcher, box and view code publish lifetime
   counters while its "enabledebug" is on. Any thread. */
#ifndef ZEL_ZELDEBUG_H
#define ZEL_ZELDEBUG_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* "enabledebug" of the bound channel; 0 when none is bound. */
ZEL_API long zeldebug_isenabled(void);
/* Formats the arguments into atoms (the letters of atom_setformat) and
   publishes them as the channel's attribute named channel; 0 without doing
   anything when no channel is bound or debugging is off, else the
   channel's answer. */
ZEL_API t_zel_err zeldebug_setformat(t_symbol *channel, const char *format, ...);

/* The kernel's process-wide debug switches, set from any thread: the debug
   flag (trace lines of registration and unique names) and the note an
   outlet posts whenever it converts an object value for its receiver. */
ZEL_API void zel_setdebugflag(long on);
ZEL_API long zel_getdebugflag(void);
ZEL_API void zel_setpostobjectcasts(long on);
ZEL_API long zel_getpostobjectcasts(void);

/* Posts each path list under its heading: "-- startup paths:", "-- search
   paths:", "-- help paths:", "-- action paths:", "-- current default
   paths:". */
ZEL_API void path_postlists(void);

/* Whether a debugger is attached, for plug-ins: always 0 (the program's own
   "debug" message reads the process status itself). */
ZEL_API long zel_debug_is_debugger_attached(void);

ZEL_END_DECLS

#endif
