// One state-shader request as the engine makes it for every object drawn
// without a shader of its own: the error handler and the global "generate"
// pushed, a parameter table of a dozen keys built (the lights as a list),
// "do_pcall" with 1 argument and 2 results, the key and text read, the
// stack cleared. The generator builds its key from the parameters and
// answers the text it keeps for that key, as the engine's generator does
// once a combination has been seen.
//
// Anchor: a scene of 1,000 such objects pays this 1,000 times a frame of
// 16.7 ms; the goal is below 5 us a request, the table included.
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "zellua.h"

namespace {

const char *kGenerator[] = {
    "local texts = {}",
    "local function key(p)",
    "  local parts = {}",
    "  if p.lighting then",
    "    parts[#parts + 1] = 'lighting'",
    "    if p.back_material then parts[#parts + 1] = 'back_material' end",
    "    parts[#parts + 1] = '[' .. table.concat(p.lights, '-') .. ']'",
    "  end",
    "  if p.fog then parts[#parts + 1] = p.fog end",
    "  parts[#parts + 1] = p.poly_mode or 'fill'",
    "  if p.poly_mode == 'linewidth' and p.linewidth_optimize then parts[#parts + 1] = 'optimize' end",
    "  parts[#parts + 1] = p.shade_model or 'smooth'",
    "  parts[#parts + 1] = p.primitive",
    "  if p.instancing then parts[#parts + 1] = 'instancing' end",
    "  if p.color_vao then parts[#parts + 1] = 'color_vao' end",
    "  if p.linewidth_va then parts[#parts + 1] = 'lwva' end",
    "  return table.concat(parts, '-')",
    "end",
    "function generate(params)",
    "  local k = key(params)",
    "  local text = texts[k]",
    "  if not text then text = '<ruvexshader name=\"' .. k .. '\"/>' texts[k] = text end",
    "  return k, text",
    "end",
    nullptr};

void setBool(lua_State *L, const char *key, bool value) {
  lua_pushboolean(L, value);
  lua_setfield(L, -2, key);
}

void setString(lua_State *L, const char *key, const char *value) {
  lua_pushstring(L, value);
  lua_setfield(L, -2, key);
}

void pushParams(lua_State *L) {
  lua_createtable(L, 0, 12);
  setBool(L, "instancing", false);
  setBool(L, "lighting", true);
  setBool(L, "color_vao", false);
  setBool(L, "back_material", false);
  lua_createtable(L, 3, 0);
  const char *lights[] = {"directional", "directional", "spot"};
  for (int i = 0; i < 3; ++i) {
    lua_pushstring(L, lights[i]);
    lua_rawseti(L, -2, i + 1);
  }
  lua_setfield(L, -2, "lights");
  setString(L, "poly_mode", "fill");
  setBool(L, "linewidth_optimize", false);
  setBool(L, "linewidth_va", false);
  setString(L, "shade_model", "smooth");
  setString(L, "primitive", "triangles");
  setString(L, "fog", "linear");
  setBool(L, "textures", false);
}

void BM_GenerateRequest(benchmark::State &state) {
  zel_bench::startRuntime();
  zel_lua_init();
  t_object *lua = static_cast<t_object *>(object_new(gensym("nobox"), gensym("lua")));
  object_method(lua, gensym("dolisting"), kGenerator);
  lua_State *L = static_cast<lua_State *>(object_method(lua, gensym("getstate")));
  size_t bytes = 0;
  for (auto _ : state) {
    lua_getfield(L, LUA_REGISTRYINDEX, "DEBUG_STACKTRACE");
    const int handler = lua_gettop(L);
    lua_getglobal(L, "generate");
    pushParams(L);
    long status = (long)(intptr_t)object_method(lua, gensym("do_pcall"), (void *)1, (void *)2,
                                                (void *)(intptr_t)handler);
    if (status != LUA_OK) {
      state.SkipWithError("generate failed");
      break;
    }
    bytes += lua_rawlen(L, -2) + lua_rawlen(L, -1);
    lua_settop(L, 0);
  }
  benchmark::DoNotOptimize(bytes);
  object_free(lua);
}
BENCHMARK(BM_GenerateRequest);

}  // namespace
