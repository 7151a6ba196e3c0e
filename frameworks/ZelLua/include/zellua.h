/* ZelLua: Lua 5.4 with lpeg for the program's plug-ins, over the host API.

   zel_lua_init registers two classes in "nobox":
   - "lua": one Lua state per object, made with object_new and no
     arguments. Its methods (called with object_method):
       "dolisting" (const char **lines): the lines, ended by a null entry,
         joined with line ends and run as one chunk; 0, or non-zero after
         posting "lua: " and Lua's message.
       "getstate": the object's lua_State, valid until the object is freed.
       "do_pcall" (long nargs, long nresults, long errfunc): lua_pcall on the
         object's state; answers its status.
       "settimelimit" (long ms): how long a later "dolisting" or "do_pcall"
         may run before it is stopped with an error (10000 ms unless set;
         0: no limit).
       "interrupt": from any thread, stops what runs in the state now with
         the error "stopped: interrupted".
     Every state has the base library without dofile and loadfile (load
     reads text chunks only), string, table, math, utf8, coroutine, os with
     only time, clock and date, require, package.preload["lpeg"] and, in
     its registry under "DEBUG_STACKTRACE", a message handler that turns an
     error into one string holding the message and a traceback. Nothing in
     a state reaches files, other processes or the program's exit.
     require looks in package.preload and in the registered modules only:
     no file is ever read from disk.
   - "lua_module" (t_symbol *name, const char **lines): registers the text
     under the name for every state, those made later included. Registering
     a name again replaces the text for states that have not loaded it yet.
     The registration outlives the object.
   The modules "DSL", "DSL.utilities" and "lust2" are registered by
   zel_lua_init; their interfaces are described atop their texts.

   Threads: a "lua" object belongs to one thread at a time. A second thread
   entering it while the first is inside is a fault; a debug build stops at
   an assertion, other builds refuse the call with a console error.
   Registration ("lua_module") may happen on any thread. */
#ifndef ZELLUA_H
#define ZELLUA_H

#ifdef __cplusplus
#include <lua.hpp>
#else
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Registers "lua" and "lua_module" and the built-in modules once; 0, also
   when called again. */
__attribute__((visibility("default"))) long zel_lua_init(void);

#ifdef __cplusplus
}
#endif

#endif
