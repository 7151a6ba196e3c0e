// The helpers of zellua_testing.h.
#include "tests/frameworks/ZelLua/zellua_testing.h"

#include <algorithm>
#include <cstdlib>

#include "tests/support/temp_folder.h"

namespace zel::test {

// Supplies the setting the tests run in: a kernel started once per program, and Lua objects that
// last for one test. SetUp starts the kernel if needed and makes the first object, makeLua notes
// every object it creates, and TearDown frees those still noted. dolisting, eval and
// registerModule work by sending messages to such objects, with Listing supplying the null-ended
// lines.
void startZelLua() {
  static bool started = [] {
    static TempFolder home;
    setenv("HOME", home.path().c_str(), 1);
    setenv("XDG_DATA_HOME", (home.path() + "/data").c_str(), 1);
    setenv("ZEL_LOGGING", "disabled", 1);
    zel_core_init(ZEL_TARGET_RUNTIMEAPP | ZEL_TARGET_RUNTIME);
    return zel_lua_init() == 0;
  }();
  ASSERT_TRUE(started);
}

// Keeps the empty piece after a last line end, so "a\n" gives "a" and "", and an empty text gives
// one empty line.
Listing::Listing(const std::string &text) {
  size_t from = 0;
  while (true) {
    size_t stop = text.find('\n', from);
    lines_.push_back(text.substr(from, stop == std::string::npos ? std::string::npos : stop - from));
    if (stop == std::string::npos) break;
    from = stop + 1;
  }
  // The pointers are taken once all lines are stored, because a growing vector moves its strings
  // and can leave earlier pointers dangling.
  for (const std::string &line : lines_) pointers_.push_back(line.c_str());
  pointers_.push_back(nullptr);
}

void ZelLuaTest::SetUp() {
  startZelLua();
  lua_ = makeLua();
  ASSERT_NE(lua_, nullptr);
}

void ZelLuaTest::TearDown() {
  for (t_object *x : made_) object_free(x);
  made_.clear();
}

t_object *ZelLuaTest::makeLua() {
  auto *x = static_cast<t_object *>(object_new(gensym("nobox"), gensym("lua")));
  if (x) made_.push_back(x);
  return x;
}

void ZelLuaTest::freeLua(t_object *x) {
  // Taken off the list first, so that TearDown does not free the object a second time.
  made_.erase(std::remove(made_.begin(), made_.end(), x), made_.end());
  object_free(x);
}

long ZelLuaTest::dolisting(t_object *x, const std::string &text) {
  Listing listing(text);
  return (long)(intptr_t)object_method(x, gensym("dolisting"), listing.lines());
}

lua_State *ZelLuaTest::state(t_object *x) {
  return static_cast<lua_State *>(object_method(x, gensym("getstate")));
}

std::string ZelLuaTest::eval(t_object *x, const std::string &chunk) {
  lua_State *L = state(x);
  // Whatever lay on the stack before is kept: results, messages and the extra text from
  // luaL_tolstring are all cut back to this height.
  const int top = lua_gettop(L);
  std::string out;
  if (luaL_loadbufferx(L, chunk.data(), chunk.size(), "=test", "t") != LUA_OK) {
    out = std::string("error: ") + lua_tostring(L, -1);
  } else {
    long status = (long)(intptr_t)object_method(x, gensym("do_pcall"), (void *)0, (void *)1, (void *)0);
    if (status != LUA_OK)
      out = std::string("error: ") + (lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "?");
    else
      out = luaL_tolstring(L, -1, nullptr);
  }
  lua_settop(L, top);
  return out;
}

void ZelLuaTest::registerModule(const std::string &name, const std::string &text) {
  Listing listing(text);
  t_object *m = static_cast<t_object *>(
      object_new(gensym("nobox"), gensym("lua_module"), gensym(name.c_str()), listing.lines()));
  ASSERT_NE(m, nullptr) << name;
  // The registration outlives the object.
  object_free(m);
}

}  // namespace zel::test
