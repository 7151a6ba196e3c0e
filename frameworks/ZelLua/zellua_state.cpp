// A new state: memory from the kernel's blocks, the libraries a script
// needs and none that reach the disk or the process, lpeg under
// package.preload, require limited to package.preload and the registered
// modules, the error handler "DEBUG_STACKTRACE" in the registry, and a
// watch that stops a script past its time limit or when interrupted.
// Everything that can raise runs inside one protected call.
#include <chrono>
#include <initializer_list>
#include <new>

#include "zel/zel.h"
#include "zellua_internal.h"

extern "C" {
#include <lua-lpeg.h>
}

namespace zellua {
namespace {

// Instructions between two looks at the watch: a look costs a clock read,
// and 10,000 instructions take well under a millisecond.
constexpr int kInstructionsPerLook = 10000;
// How long a call may run unless its object sets another limit: far past
// any generator script, short enough that a loop is seen as one.
constexpr long kDefaultTimeLimitMs = 10000;

int64_t nowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

Watch *watchOf(lua_State *L) {
  void *ud = nullptr;
  lua_getallocf(L, &ud);
  return static_cast<Watch *>(ud);
}

// Once stopped, the hook comes at every instruction, so a script that
// catches the error with pcall is stopped again at once.
void watchHook(lua_State *L, lua_Debug *) {
  Watch *w = watchOf(L);
  if (!w) return;
  const bool interrupted = w->interrupted.load(std::memory_order_relaxed);
  const int64_t deadline = w->deadline.load(std::memory_order_relaxed);
  if (!interrupted && (deadline <= 0 || nowMs() < deadline)) return;
  lua_sethook(L, watchHook, LUA_MASKCOUNT, 1);
  // Level 0: inside a hook the running function is the script's own.
  luaL_where(L, 0);
  if (interrupted)
    lua_pushliteral(L, "stopped: interrupted");
  else
    lua_pushfstring(L, "stopped: ran longer than its time limit of %d ms", (int)w->limitMs.load());
  lua_concat(L, 2);
  lua_error(L);
}

// Lua's allocator contract: null only when the request cannot be met, and
// then the old block stays valid; Lua raises "not enough memory".
void *allocate(void *, void *ptr, size_t oldSize, size_t newSize) {
  if (newSize == 0) {
    sysmem_freeptr(ptr);
    return nullptr;
  }
  if (!ptr) return sysmem_newptr((t_ptr_size)newSize);
  void *fresh = sysmem_resizeptr(ptr, (t_ptr_uint)newSize);
  // A block that cannot shrink may stay as it is.
  if (!fresh && newSize <= oldSize) return ptr;
  return fresh;
}

int panic(lua_State *L) {
  const char *message = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "(no message)";
  error("lua: unprotected error: %s", message);
  return 0;
}

// "DEBUG_STACKTRACE": the message and a traceback from where it was raised.
int stackTrace(lua_State *L) {
  const char *message = lua_tostring(L, 1);
  if (!message) {
    if (luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING)
      message = lua_tostring(L, -1);
    else
      message = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
  }
  luaL_traceback(L, L, message, 1);
  return 1;
}

// package.searchers becomes {preload, registered}; nothing reads files.
void limitRequire(lua_State *L) {
  lua_getglobal(L, "package");
  lua_pushliteral(L, "");
  lua_setfield(L, -2, "path");
  lua_pushliteral(L, "");
  lua_setfield(L, -2, "cpath");
  lua_pushnil(L);
  lua_setfield(L, -2, "loadlib");
  lua_getfield(L, -1, "preload");
  lua_pushcfunction(L, luaopen_lpeg);
  lua_setfield(L, -2, "lpeg");
  lua_pop(L, 1);
  lua_getfield(L, -1, "searchers");
  lua_rawgeti(L, -1, 1);
  lua_createtable(L, 2, 0);
  lua_insert(L, -2);
  lua_rawseti(L, -2, 1);
  lua_pushcfunction(L, searchRegistered);
  lua_rawseti(L, -2, 2);
  lua_setfield(L, -3, "searchers");
  lua_pop(L, 2);
}

// load reads text only: a binary chunk is not checked and can break the VM.
// An environment not given stays not given: a nil one would be an empty
// _ENV for the chunk.
int loadText(lua_State *L) {
  if (lua_gettop(L) < 3) lua_settop(L, 3);
  lua_pushliteral(L, "t");
  lua_replace(L, 3);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return lua_gettop(L);
}

void clearFields(lua_State *L, const char *table, std::initializer_list<const char *> names) {
  lua_getglobal(L, table);
  for (const char *name : names) {
    lua_pushnil(L);
    lua_setfield(L, -2, name);
  }
  lua_pop(L, 1);
}

// Base without the file loaders, string, table, math, utf8, coroutine, the
// clock part of os, and package for require (which reads no file).
void openLibraries(lua_State *L) {
  static const luaL_Reg libraries[] = {
      {LUA_GNAME, luaopen_base},        {LUA_LOADLIBNAME, luaopen_package}, {LUA_COLIBNAME, luaopen_coroutine},
      {LUA_TABLIBNAME, luaopen_table},  {LUA_STRLIBNAME, luaopen_string},   {LUA_MATHLIBNAME, luaopen_math},
      {LUA_UTF8LIBNAME, luaopen_utf8},  {LUA_OSLIBNAME, luaopen_os},
  };
  for (const luaL_Reg &lib : libraries) {
    luaL_requiref(L, lib.name, lib.func, 1);
    lua_pop(L, 1);
  }
  clearFields(L, LUA_GNAME, {"dofile", "loadfile"});
  clearFields(L, LUA_LOADLIBNAME, {"searchpath"});
  clearFields(L, LUA_OSLIBNAME, {"difftime", "execute", "exit", "getenv", "remove", "rename", "setlocale", "tmpname"});
  lua_getglobal(L, "load");
  lua_pushcclosure(L, loadText, 1);
  lua_setglobal(L, "load");
}

int setUp(lua_State *L) {
  openLibraries(L);
  limitRequire(L);
  lua_pushcfunction(L, stackTrace);
  lua_setfield(L, LUA_REGISTRYINDEX, "DEBUG_STACKTRACE");
  return 0;
}

}  // namespace

lua_State *openState() {
  auto *watch = new (std::nothrow) Watch;
  lua_State *L = watch ? lua_newstate(allocate, watch) : nullptr;
  if (!L) {
    delete watch;
    error("lua: out of memory for a new state");
    return nullptr;
  }
  watch->limitMs.store(kDefaultTimeLimitMs);
  lua_sethook(L, watchHook, LUA_MASKCOUNT, kInstructionsPerLook);
  lua_atpanic(L, panic);
  lua_pushcfunction(L, setUp);
  if (lua_pcall(L, 0, 0, 0) != LUA_OK) {
    error("lua: %s", lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "unable to set up a state");
    closeState(L);
    return nullptr;
  }
  return L;
}

void closeState(lua_State *L) {
  if (!L) return;
  Watch *w = watchOf(L);
  lua_close(L);
  delete w;
}

void watchStart(lua_State *L) {
  Watch *w = L ? watchOf(L) : nullptr;
  if (!w) return;
  w->interrupted.store(false);
  const long limit = w->limitMs.load();
  w->deadline.store(limit > 0 ? nowMs() + limit : 0);
  lua_sethook(L, watchHook, LUA_MASKCOUNT, kInstructionsPerLook);
}

void watchEnd(lua_State *L) {
  Watch *w = L ? watchOf(L) : nullptr;
  if (!w) return;
  w->deadline.store(0);
  w->interrupted.store(false);
}

void watchInterrupt(lua_State *L) {
  if (Watch *w = L ? watchOf(L) : nullptr) w->interrupted.store(true);
}

void watchSetLimit(lua_State *L, long ms) {
  if (Watch *w = L ? watchOf(L) : nullptr) w->limitMs.store(ms > 0 ? ms : 0);
}

}  // namespace zellua
