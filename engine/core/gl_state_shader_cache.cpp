// The state-shader cache: a GL state's settings become a parameter table,
// the embedded Lua generator "vek_generator" answers a key naming the
// combination and a shader description, and each state family keeps one
// shader object per key.
//
// In front of the generator sits a memo from the exact parameter values to
// the generator's key. The key depends on those values only, so the memo
// answers the same key and so the same shader object; it only saves the Lua
// call on every draw. A family's first request for a key still runs the
// generator for the text.
#include <cmath>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/gl_ffp_internal.h"
#include "engine/core/gl_symbols.h"
#include "engine/core/vek_internal.h"
#include "rvx/rvx_global.h"
#include "zellua.h"

namespace {

t_object *g_generator = nullptr;
bool g_generator_failed = false;
std::unordered_map<std::string, t_symbol *> g_memo;
std::unordered_set<std::string> g_failed;

// The settings the parameter table is built from, read once per request.
struct Settings {
  bool instancing, lighting, color_vao, back_material, linewidth_optimize, linewidth_va;
  std::string lights[8];
  long light_count;
  const char *fog;
  const char *poly_mode;
  long poly_cull;
  const char *shade_model;
  long texture_count;
  const char *textures[32];
  const char *tex_map;
  const char *primitive;
  t_symbol *point_mode;
};

const char *lightKind(const t_rvx_gl_light &l) {
  if (l.hemisphere != 0) return "hemisphere";
  if (l.spot_cutoff != 180) return "spot";
  if (l.position[3] != 0) return "point";
  return "directional";
}

const char *textureType(t_object *texture) {
  const long t = object_attr_get(texture, vs_target) ? (long)object_attr_getlong(texture, vs_target) : 0;
  if (t == GL_TEXTURE_CUBE_MAP || (rvx_object_classname(texture) == vs_rvx_gl_cubemap && t == 0)) return "Cube";
  if (t == GL_TEXTURE_1D) return "1D";
  if (t == GL_TEXTURE_3D) return "3D";
  if (t == GL_TEXTURE_RECTANGLE) return "2DRect";
  return "2D";
}

const char *primitiveName(long primitive) {
  static const char *const names[] = {"points", "lines", "line_loop", "line_strip", "triangles",
                                      "triangle_strip", "triangle_fan", "quads", "quad_strip", "polygon"};
  return primitive >= 2 && primitive <= 11 ? names[primitive - 2] : "points";
}

Settings read(const t_rvx_gl_state *s, long polygon_mode, long primitive) {
  Settings x{};
  x.instancing = s->instancing != 0;
  x.lighting = s->lighting != 0;
  x.color_vao = s->color_vao != 0;
  x.back_material = s->back_material != 0;
  long highest = 0;
  for (long i = 0; i < 8; ++i)
    if (s->light_enabled[i]) highest = i;
  x.light_count = highest + 1;
  for (long i = 0; i < x.light_count; ++i) x.lights[i] = lightKind(s->params.lighting.lights[i]);
  x.fog = !s->fog ? nullptr : s->fog_mode == RVX_GL_EXP2 ? "exp2" : s->fog_mode == RVX_GL_EXP ? "exp" : "linear";
  x.poly_mode = s->linewidth                   ? "linewidth"
                : polygon_mode == RVX_GL_LINE  ? "line"
                : polygon_mode == RVX_GL_POINT ? "point"
                                               : "fill";
  x.linewidth_optimize = s->params.linewidth_optimize != 0;
  x.linewidth_va = s->linewidth_va != 0;
  x.poly_cull = s->poly_cull;
  x.shade_model = s->shade_model == RVX_GL_FLAT ? "flat" : "smooth";
  x.texture_count = s->texture_count < 0 ? 0 : s->texture_count > 32 ? 32 : (long)s->texture_count;
  for (long i = 0; i < x.texture_count; ++i) x.textures[i] = s->textures[i] ? textureType(s->textures[i]) : nullptr;
  x.tex_map = x.texture_count > 0 && s->tex_map > 0
                  ? (s->tex_map == 3 ? "eye" : s->tex_map == 2 ? "sphere" : "object")
                  : nullptr;
  x.primitive = primitiveName(primitive);
  x.point_mode = primitive == 2 ? s->params.point_mode : nullptr;
  return x;
}

std::string memoKey(const Settings &x) {
  std::string k;
  k.reserve(96);
  k += (char)('0' + x.instancing + 2 * x.lighting + 4 * x.color_vao + 8 * x.back_material);
  k += (char)('0' + x.linewidth_optimize + 2 * x.linewidth_va);
  for (long i = 0; i < x.light_count; ++i) (k += x.lights[i][0]) += x.lights[i][1];
  k += '|';
  if (x.fog) k += x.fog;
  k += '|';
  k += x.poly_mode;
  k += (char)('0' + (x.poly_cull & 0x3f));
  k += x.shade_model;
  for (long i = 0; i < x.texture_count; ++i) (k += '/') += x.textures[i] ? x.textures[i] : "";
  k += '|';
  if (x.tex_map) k += x.tex_map;
  k += '|';
  k += x.primitive;
  k += '|';
  if (x.point_mode) k += x.point_mode->s_name;
  return k;
}

void setBool(lua_State *L, const char *name, bool v) {
  lua_pushboolean(L, v ? 1 : 0);
  lua_setfield(L, -2, name);
}

void setString(lua_State *L, const char *name, const char *v) {
  lua_pushstring(L, v);
  lua_setfield(L, -2, name);
}

void push(lua_State *L, const Settings &x) {
  lua_createtable(L, 0, 20);
  setBool(L, "instancing", x.instancing);
  setBool(L, "lighting", x.lighting);
  setBool(L, "color_vao", x.color_vao);
  setBool(L, "back_material", x.back_material);
  lua_createtable(L, (int)x.light_count, 0);
  for (long i = 0; i < x.light_count; ++i) {
    lua_pushstring(L, x.lights[i].c_str());
    lua_rawseti(L, -2, i + 1);
  }
  lua_setfield(L, -2, "lights");
  if (x.fog) setString(L, "fog", x.fog);
  setString(L, "poly_mode", x.poly_mode);
  setBool(L, "linewidth_optimize", x.linewidth_optimize);
  setBool(L, "linewidth_va", x.linewidth_va);
  if (x.poly_cull) {
    lua_pushinteger(L, x.poly_cull);
    lua_setfield(L, -2, "poly_cull");
  }
  setString(L, "shade_model", x.shade_model);
  if (x.texture_count > 0) {
    lua_createtable(L, 0, 0);
    for (long i = 0; i < x.texture_count; ++i) {
      if (!x.textures[i]) continue;  // an empty unit leaves a gap
      lua_createtable(L, 0, 1);
      setString(L, "type", x.textures[i]);
      lua_rawseti(L, -2, i + 1);
    }
    lua_setfield(L, -2, "textures");
    // The table has gaps, so the generator walks it up to this count.
    lua_pushinteger(L, x.texture_count);
    lua_setfield(L, -2, "texture_count");
  }
  if (x.tex_map) setString(L, "tex_map", x.tex_map);
  setString(L, "primitive", x.primitive);
  if (x.point_mode) setString(L, "point_mode", x.point_mode->s_name);
}

lua_State *stateOf(t_object *generator) {
  return generator ? static_cast<lua_State *>(object_method(generator, vs_getstate)) : nullptr;
}

// Calls the global function with the settings' table; on success the
// results are on the stack above the handler (which is at *base). The
// caller clears the stack.
bool call(lua_State *L, const Settings &x, const char *function, long results, std::string *message) {
  lua_settop(L, 0);
  lua_getfield(L, LUA_REGISTRYINDEX, "DEBUG_STACKTRACE");
  const long handler = lua_gettop(L);
  lua_getglobal(L, function);
  push(L, x);
  const long status =
      (long)(t_ptr_int)object_method(g_generator, vs_do_pcall, (void *)1L, (void *)results, (void *)handler);
  if (status != LUA_OK) {
    if (message) *message = lua_isstring(L, -1) ? lua_tostring(L, -1) : "unknown error";
    return false;
  }
  return true;
}

}  // namespace

namespace vek::ffp {

t_object *generator() { return g_generator; }

void forgetMemo() {
  g_memo.clear();
  g_failed.clear();
}

std::string keyFor(t_rvx_gl_state *state, long polygon_mode, long primitive) {
  rvx_gl_state_shader_cache_init();
  lua_State *L = stateOf(g_generator);
  if (!L || !state) return "";
  std::string out;
  if (call(L, read(state, polygon_mode, primitive), "key", 1, nullptr) && lua_isstring(L, -1)) out = lua_tostring(L, -1);
  lua_settop(L, 0);
  return out;
}

std::string descriptionFor(t_rvx_gl_state *state, long polygon_mode, long primitive) {
  rvx_gl_state_shader_cache_init();
  lua_State *L = stateOf(g_generator);
  if (!L || !state) return "";
  std::string out;
  if (call(L, read(state, polygon_mode, primitive), "generate", 2, nullptr) && lua_isstring(L, -1))
    out = lua_tostring(L, -1);
  lua_settop(L, 0);
  return out;
}

}  // namespace vek::ffp

extern "C" {

void rvx_gl_state_shader_cache_init(void) {
  if (g_generator || g_generator_failed) return;
  zel_lua_init();
  // The engine's Lua start-up registers the modules it requires; a caller
  // that came here first (a benchmark, a tool) gets them now.
  bool registered = false;
  for (const std::string &m : vek::luaModuleLog()) registered = registered || m == "RXS_serializer";
  if (!registered) register_rvx_lua_vek_modules();
  g_generator = static_cast<t_object *>(object_new(vs_nobox, vs_lua));
  if (!g_generator) {
    g_generator_failed = true;
    error("vek: the state shader generator could not be made");
    return;
  }
  if ((long)(t_ptr_int)object_method(g_generator, vs_dolisting, vek::kGeneratorTexts[0].lines) != 0)
    error("vek: the state shader generator did not load");
}

void rvx_gl_state_shader_cache_create_params(lua_State *L, t_rvx_gl_state *state, long polygon_mode,
                                             long primitive) {
  if (!L || !state) return;
  push(L, read(state, polygon_mode, primitive));
}

t_object *rvx_gl_state_shader_cache_get(t_rvx_gl_shader_cache *cache, t_rvx_gl_state *state, long polygon_mode,
                                        long primitive) {
  if (!cache || !cache->dictionary || !state) return nullptr;
  rvx_gl_state_shader_cache_init();
  const Settings settings = read(state, polygon_mode, primitive);
  const std::string memo = memoKey(settings);
  auto known = g_memo.find(memo);
  if (known != g_memo.end()) {
    t_object *shader = nullptr;
    if (dictionary_getobject(cache->dictionary, known->second, &shader) == KERR_NONE && shader) return shader;
  }
  // A combination that failed once is not generated again on every draw.
  if (g_failed.count(memo)) return nullptr;
  lua_State *L = stateOf(g_generator);
  if (!L) return nullptr;
  std::string message;
  if (!call(L, settings, "generate", 2, &message)) {
    lua_settop(L, 0);
    g_failed.insert(memo);
    error("vek: the state shader could not be generated: %s", message.c_str());
    return nullptr;
  }
  const char *key = lua_tostring(L, -2);
  const char *text = lua_tostring(L, -1);
  if (!key || !text) {
    lua_settop(L, 0);
    g_failed.insert(memo);
    error("vek: the state shader generator answered no key and text");
    return nullptr;
  }
  t_symbol *k = gensym(key);
  t_object *shader = nullptr;
  if (dictionary_getobject(cache->dictionary, k, &shader) != KERR_NONE || !shader) {
    shader = nullptr;
    // The shader's drawing context is that of the state's owner.
    shader = static_cast<t_object *>(rvx_object_new(vs_rvx_gl_shader, state->owner));
    if (shader) {
      object_method(shader, vs_readbuffer, text);
      dictionary_appendobject(cache->dictionary, k, shader);
    }
  }
  lua_settop(L, 0);
  if (shader) g_memo[memo] = k;
  return shader;
}

t_object *rvx_gl_state_get_default_shader(t_rvx_gl_state *state, long primitive) {
  if (!state) return nullptr;
  return rvx_gl_state_shader_cache_get(state->shader_cache, state, rvx_gl_state_get_active_polygon_mode(state),
                                       primitive);
}

}  // extern "C"
