// Registered modules: one table of texts by name for the whole process, the
// class "lua_module" that fills it, and the searcher through which require
// finds them. A text is shared and never changed: registering a name again
// puts a new text in its place, so a state loading the old one at that
// moment keeps reading a whole text. Each state runs a module once (Lua's
// package.loaded), so a state that loaded a module keeps its copy.
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string_view>

#include "zel/zel.h"
#include "zellua_internal.h"

namespace zellua {
namespace {

// Lua keeps at most this much of a chunk's name in its messages.
constexpr size_t kChunkNameBytes = 64;
// The answer of loadRegistered for a name nobody registered.
constexpr int kNotRegistered = -1;
// Registry key of each state's table of modules whose text is running.
const char kLoadingKey = 0;
// Registry name of the metatable that clears a module's mark.
const char *const kMarkMeta = "ZelLua.loading";

using Text = std::shared_ptr<const std::string>;

struct Modules {
  std::mutex lock;
  std::map<std::string, Text, std::less<>> texts;
};

// Never destroyed: states may still load modules while the process ends.
Modules &modules() {
  static Modules *m = new Modules;
  return *m;
}

Text findText(std::string_view name) {
  Modules &m = modules();
  std::lock_guard<std::mutex> hold(m.lock);
  auto it = m.texts.find(name);
  return it == m.texts.end() ? Text() : it->second;
}

// Pushes the compiled text, or the compiler's message; raises nothing.
int loadRegistered(lua_State *L, const char *name, size_t length) noexcept {
  Text text = findText(std::string_view(name, length));
  if (!text) return kNotRegistered;
  char chunkName[kChunkNameBytes];
  std::snprintf(chunkName, sizeof chunkName, "=%s", name);
  return luaL_loadbufferx(L, text->data(), text->size(), chunkName, "t");
}

// The state's table of marked modules, pushed.
void pushMarks(lua_State *L) {
  if (lua_rawgetp(L, LUA_REGISTRYINDEX, &kLoadingKey) == LUA_TTABLE) return;
  lua_pop(L, 1);
  lua_newtable(L);
  lua_pushvalue(L, -1);
  lua_rawsetp(L, LUA_REGISTRYINDEX, &kLoadingKey);
}

void setMark(lua_State *L, int nameIndex, bool on) {
  nameIndex = lua_absindex(L, nameIndex);
  pushMarks(L);
  lua_pushvalue(L, nameIndex);
  if (on)
    lua_pushboolean(L, 1);
  else
    lua_pushnil(L);
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

bool isMarked(lua_State *L, int nameIndex) {
  nameIndex = lua_absindex(L, nameIndex);
  pushMarks(L);
  lua_pushvalue(L, nameIndex);
  bool marked = lua_rawget(L, -2) != LUA_TNIL;
  lua_pop(L, 2);
  return marked;
}

// __close of the mark: the module's text has ended, by returning or raising.
int clearMark(lua_State *L) {
  lua_rawgeti(L, 1, 1);
  setMark(L, -1, false);
  return 0;
}

// The loader: runs the text (upvalue 1) with the module's name and the
// loader data, the module marked until it ends.
int runMarked(lua_State *L) {
  luaL_checkstring(L, 1);
  lua_settop(L, 2);
  if (luaL_newmetatable(L, kMarkMeta)) {
    lua_pushcfunction(L, clearMark);
    lua_setfield(L, -2, "__close");
  }
  lua_pop(L, 1);
  setMark(L, 1, true);
  lua_createtable(L, 1, 0);
  lua_pushvalue(L, 1);
  lua_rawseti(L, -2, 1);
  luaL_setmetatable(L, kMarkMeta);
  lua_toclose(L, -1);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_pushvalue(L, 1);
  lua_pushvalue(L, 2);
  lua_call(L, 2, 1);
  return 1;
}

struct t_lua_module {
  t_object ob;
  t_symbol *name;
};

t_class *s_moduleClass = nullptr;

void *moduleNew(t_symbol *name, const char **lines) {
  if (!name || !name->s_name || !name->s_name[0] || !lines) {
    error("lua_module: needs a name and a text");
    return nullptr;
  }
  std::string text;
  try {
    text = joinLines(lines);
  } catch (const std::bad_alloc &) {
    error("lua_module: %s: out of memory", name->s_name);
    return nullptr;
  }
  auto *x = static_cast<t_lua_module *>(object_alloc(s_moduleClass));
  if (!x) return nullptr;
  x->name = name;
  if (!registerModule(name->s_name, text)) {
    error("lua_module: %s: out of memory", name->s_name);
    object_free(x);
    return nullptr;
  }
  return x;
}

void moduleFree(t_lua_module *) {}

template <typename F>
method asMethod(F f) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

}  // namespace

const char *readLines(lua_State *, void *data, size_t *size) {
  auto *r = static_cast<LineReader *>(data);
  if (!r->lines || !*r->lines) {
    *size = 0;
    return nullptr;
  }
  if (r->pendingEnd) {
    r->pendingEnd = false;
    *size = 1;
    return "\n";
  }
  const char *line = *r->lines++;
  *size = std::strlen(line);
  r->pendingEnd = *r->lines != nullptr;
  // An empty line gives no bytes, which lua_load would take for the end.
  if (*size == 0 && r->pendingEnd) {
    r->pendingEnd = false;
    *size = 1;
    return "\n";
  }
  return line;
}

std::string joinLines(const char *const *lines) {
  std::string text;
  LineReader reader{lines};
  size_t size = 0;
  while (const char *piece = readLines(nullptr, &reader, &size)) text.append(piece, size);
  return text;
}

bool registerModule(const char *name, const std::string &text) noexcept {
  try {
    Text fresh = std::make_shared<const std::string>(text);
    Modules &m = modules();
    std::lock_guard<std::mutex> hold(m.lock);
    auto it = m.texts.find(std::string_view(name));
    if (it == m.texts.end())
      m.texts.emplace(name, std::move(fresh));
    else
      it->second = std::move(fresh);
    return true;
  } catch (const std::exception &) {
    return false;
  }
}

bool registerBuiltinModules() noexcept {
  try {
    for (const BuiltinModule *b = kBuiltinModules; b->name; ++b)
      if (!registerModule(b->name, joinLines(b->lines))) return false;
    return true;
  } catch (const std::bad_alloc &) {
    return false;
  }
}

int searchRegistered(lua_State *L) {
  size_t length = 0;
  const char *name = luaL_checklstring(L, 1, &length);
  if (isMarked(L, 1)) return luaL_error(L, "module '%s' requires itself while it loads", name);
  int status = loadRegistered(L, name, length);
  if (status == kNotRegistered) {
    lua_pushfstring(L, "no registered module '%s'", name);
    return 1;
  }
  if (status != LUA_OK)
    return luaL_error(L, "error loading module '%s':\n\t%s", name, lua_tostring(L, -1));
  lua_pushcclosure(L, runMarked, 1);
  lua_pushliteral(L, ":registered:");
  return 2;
}

bool registerModuleClass() {
  t_class *c = class_new("lua_module", asMethod(moduleNew), asMethod(moduleFree), sizeof(t_lua_module),
                         nullptr, atomtype_cant, 0);
  if (!c) return false;
  s_moduleClass = c;
  return class_register(gensym("nobox"), c) == KERR_NONE;
}

}  // namespace zellua
