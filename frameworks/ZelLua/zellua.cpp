// The class "lua" (one Lua state per object) and zel_lua_init. An object
// belongs to one thread at a time: every entry records the thread inside,
// and a second thread arriving while it is there is caught before it
// touches the state. The host calls these methods, never Lua, so the
// guards here may have destructors; each call into Lua is protected.
#include <atomic>
#include <cassert>
#include <cstdint>
#include <mutex>
#include <new>
#include <thread>

#include "zel/zel.h"
#include "zellua_internal.h"

namespace {

struct t_zellua {
  t_object ob;
  lua_State *L;
  std::atomic<std::thread::id> inside;  // the thread in the object, or none
  long depth;                           // its nested entries
};

t_class *s_luaClass = nullptr;

// Enters the object for the calling thread; refused() when another thread
// is inside.
class Entry {
 public:
  explicit Entry(t_zellua *x) : x_(x) {
    const std::thread::id self = std::this_thread::get_id();
    std::thread::id none;
    if (x->inside.compare_exchange_strong(none, self) || none == self) {
      // The outermost entry starts the state's time limit.
      if (++x->depth == 1) zellua::watchStart(x->L);
      entered_ = true;
      return;
    }
    assert(!"a lua object was entered by a second thread");
    error("lua: refused: another thread is running this Lua state");
  }
  ~Entry() {
    if (!entered_ || --x_->depth != 0) return;
    zellua::watchEnd(x_->L);
    x_->inside.store(std::thread::id());
  }
  Entry(const Entry &) = delete;
  Entry &operator=(const Entry &) = delete;
  bool refused() const { return !entered_; }

 private:
  t_zellua *x_;
  bool entered_ = false;
};

void *answer(long value) { return reinterpret_cast<void *>(static_cast<intptr_t>(value)); }

// Message handler of "dolisting": any error object as a string.
int messageText(lua_State *L) {
  if (lua_type(L, 1) == LUA_TSTRING) return 1;
  if (luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING) return 1;
  lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
  return 1;
}

void postFailure(lua_State *L) {
  error("lua: %s", lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "(error object is not a string)");
}

void *luaDolisting(t_zellua *x, const char **lines) {
  Entry entry(x);
  if (entry.refused()) return answer(1);
  if (!lines) {
    error("lua: dolisting: no listing");
    return answer(1);
  }
  lua_State *L = x->L;
  if (!lua_checkstack(L, 2)) {
    error("lua: dolisting: stack overflow");
    return answer(1);
  }
  const int top = lua_gettop(L);
  lua_pushcfunction(L, messageText);
  zellua::LineReader reader{lines};
  int status = lua_load(L, zellua::readLines, &reader, "=listing", "t");
  if (status == LUA_OK) status = lua_pcall(L, 0, 0, top + 1);
  if (status != LUA_OK) postFailure(L);
  lua_settop(L, top);
  return answer(status != LUA_OK);
}

void *luaGetstate(t_zellua *x) {
  Entry entry(x);
  return entry.refused() ? nullptr : x->L;
}

// The handler's index must name a slot below the function.
bool validCall(lua_State *L, long nargs, long nresults, long errfunc) {
  const long top = lua_gettop(L);
  if (nargs < 0 || nargs + 1 > top || nresults < LUA_MULTRET) return false;
  if (errfunc == 0) return true;
  const long handler = errfunc > 0 ? errfunc : top + errfunc + 1;
  return handler >= 1 && handler < top - nargs;
}

void *luaDoPcall(t_zellua *x, long nargs, long nresults, long errfunc) {
  Entry entry(x);
  if (entry.refused()) return answer(LUA_ERRRUN);
  lua_State *L = x->L;
  if (!validCall(L, nargs, nresults, errfunc)) {
    error("lua: do_pcall: %ld arguments, %ld results and handler %ld do not fit a stack of %d", nargs,
          nresults, errfunc, lua_gettop(L));
    return answer(LUA_ERRRUN);
  }
  if (nresults > 0 && !lua_checkstack(L, (int)nresults)) {
    error("lua: do_pcall: stack overflow");
    return answer(LUA_ERRRUN);
  }
  return answer(lua_pcall(L, (int)nargs, (int)nresults, (int)errfunc));
}

void *luaNew() {
  auto *x = static_cast<t_zellua *>(object_alloc(s_luaClass));
  if (!x) return nullptr;
  new (&x->inside) std::atomic<std::thread::id>();
  x->depth = 0;
  x->L = zellua::openState();
  if (!x->L) {
    object_free(x);
    return nullptr;
  }
  return x;
}

void luaFree(t_zellua *x) {
  Entry entry(x);
  if (x->L && !entry.refused()) zellua::closeState(x->L);
  x->L = nullptr;
}

// Any thread: what runs now stops with an error.
void luaInterrupt(t_zellua *x) { zellua::watchInterrupt(x->L); }

void luaSettimelimit(t_zellua *x, long ms) {
  Entry entry(x);
  if (!entry.refused()) zellua::watchSetLimit(x->L, ms);
}

template <typename F>
method asMethod(F f) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

bool registerLuaClass() {
  t_class *c = class_new("lua", asMethod(luaNew), asMethod(luaFree), sizeof(t_zellua), nullptr, 0);
  if (!c) return false;
  class_addmethod(c, asMethod(luaDolisting), "dolisting", atomtype_cant, 0);
  class_addmethod(c, asMethod(luaGetstate), "getstate", atomtype_cant, 0);
  class_addmethod(c, asMethod(luaDoPcall), "do_pcall", atomtype_cant, 0);
  class_addmethod(c, asMethod(luaInterrupt), "interrupt", atomtype_cant, 0);
  class_addmethod(c, asMethod(luaSettimelimit), "settimelimit", atomtype_cant, 0);
  s_luaClass = c;
  return class_register(gensym("nobox"), c) == KERR_NONE;
}

}  // namespace

long zel_lua_init(void) {
  static std::mutex lock;
  static bool done = false;
  std::lock_guard<std::mutex> hold(lock);
  if (done) return 0;
  if (!zellua::registerBuiltinModules() || !registerLuaClass() || !zellua::registerModuleClass()) {
    error("zel_lua_init: unable to register the Lua classes");
    return KERR_GENERIC;
  }
  done = true;
  return 0;
}
