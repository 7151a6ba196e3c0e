// A new state: memory from the kernel's blocks, the standard libraries,
// lpeg under package.preload, require limited to package.preload and the
// registered modules, and the error handler "DEBUG_STACKTRACE" in the
// registry. Everything that can raise runs inside one protected call.
#include "zel/zel.h"
#include "zellua_internal.h"

extern "C" {
#include <lua-lpeg.h>
}

namespace zellua {
namespace {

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

int setUp(lua_State *L) {
  luaL_openlibs(L);
  limitRequire(L);
  lua_pushcfunction(L, stackTrace);
  lua_setfield(L, LUA_REGISTRYINDEX, "DEBUG_STACKTRACE");
  return 0;
}

}  // namespace

lua_State *openState() {
  lua_State *L = lua_newstate(allocate, nullptr);
  if (!L) {
    error("lua: out of memory for a new state");
    return nullptr;
  }
  lua_atpanic(L, panic);
  lua_pushcfunction(L, setUp);
  if (lua_pcall(L, 0, 0, 0) != LUA_OK) {
    error("lua: %s", lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "unable to set up a state");
    lua_close(L);
    return nullptr;
  }
  return L;
}

}  // namespace zellua
