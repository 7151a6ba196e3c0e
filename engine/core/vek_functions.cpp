// The engine's table of functions, answered by name to the matrix
// framework. Names are interned once and compared by identity, so a
// symbol that was not made by gensym never matches, whatever its text.
#include <cstring>
#include <cassert>
#include <thread>

#include "engine/core/engine_neighbours_internal.h"
#include "engine/core/gl_ffp_internal.h"
#include "engine/core/gl_geometry_internal.h"
#include "engine/core/gl_internal.h"
#include "engine/core/gl_state_internal.h"
#include "engine/core/gl_symbols.h"
#include "engine/core/ob3d_internal.h"
#include "engine/core/vek_internal.h"
#include "engine/scene/scenegraph_internal.h"
#include "rvx/rvx_global.h"

namespace {

// X(name) for every name of the table: the framework's own, the one the
// engine does not support, and the engine functions. A function that a
// later piece builds leaves VEK_STUB_FUNCTIONS and is named in its own list.
#define VEK_FUNCTION_NAMES(X) \
  X(_rvx_gl_get_proctable) \
  X(rvx_gl_drawinfo_active_textures) \
  VEK_GL_FUNCTIONS(X) \
  VEK_STATE_FUNCTIONS(X) \
  VEK_GEOMETRY_FUNCTIONS(X) \
  VEK_FFP_FUNCTIONS(X) \
  VEK_OB3D_FUNCTIONS(X) \
  VEK_STUB_FUNCTIONS(X)

struct Entry {
  const char *name;
  void *function;
  t_symbol *symbol;
};

template <typename F>
void *asPointer(F f) {
  return reinterpret_cast<void *>(f);
}

#define VEK_ENTRY(name) {#name, nullptr, nullptr},
Entry g_table[] = {VEK_FUNCTION_NAMES(VEK_ENTRY)};
#undef VEK_ENTRY
constexpr long kTableSize = sizeof g_table / sizeof g_table[0];
static_assert(kTableSize == RVX_GL_PROC_COUNT, "the framework's table and the engine's differ");

t_symbol *g_unsupported_name = nullptr;
t_symbol *g_sym_proctable = nullptr;
t_symbol *g_sym_unsupported = nullptr;
#ifndef NDEBUG
std::thread::id g_lookup_thread;
#endif

void *functionFor(const char *name) {
  if (!std::strcmp(name, "_rvx_gl_get_proctable")) return asPointer(&_rvx_gl_get_proctable);
  if (!std::strcmp(name, "rvx_gl_drawinfo_active_textures")) return asPointer(&vek_unsupported_function);
#define VEK_MATCH(stub) \
  if (!std::strcmp(name, #stub)) return asPointer(&stub);
  VEK_GL_FUNCTIONS(VEK_MATCH)
  VEK_STATE_FUNCTIONS(VEK_MATCH)
  VEK_GEOMETRY_FUNCTIONS(VEK_MATCH)
  VEK_FFP_FUNCTIONS(VEK_MATCH)
  VEK_OB3D_FUNCTIONS(VEK_MATCH)
  VEK_STUB_FUNCTIONS(VEK_MATCH)
#undef VEK_MATCH
  return nullptr;
}

}  // namespace

namespace vek {

void functionTableInit() {
  if (g_sym_proctable) return;
  for (Entry &e : g_table) {
    e.symbol = gensym(e.name);
    e.function = functionFor(e.name);
  }
  g_sym_proctable = vs__rvx_gl_get_proctable;
  g_sym_unsupported = vs_rvx_gl_drawinfo_active_textures;
#ifndef NDEBUG
  g_lookup_thread = std::this_thread::get_id();
#endif
}

void stubReached(const char *name, bool &posted) {
  // Stubs are reached on the main thread (the framework's look-ups and the
  // engine's own calls); the flag only keeps the console quiet.
  if (posted) return;
  posted = true;
  error("vek: %s is not available in this build", name);
}

}  // namespace vek

extern "C" {

#define VEK_DEFINE_STUB(name)                                   \
  void *name(void *, void *, void *, void *, void *, void *) { \
    static bool posted = false;                                 \
    vek::stubReached(#name, posted);                            \
    return nullptr;                                             \
  }
VEK_STUB_FUNCTIONS(VEK_DEFINE_STUB)
#undef VEK_DEFINE_STUB

void *vekstatus_gl_function(t_symbol *name) {
  if (!name || !g_sym_proctable) return nullptr;
  for (const Entry &e : g_table) {
    if (e.symbol != name) continue;
    if (name == g_sym_unsupported) {
      // One recorded name for the whole process: look-ups come from the
      // framework on the main thread only.
      assert(std::this_thread::get_id() == g_lookup_thread);
      g_unsupported_name = name;
    }
    return e.function;
  }
  return nullptr;
}

void vek_unsupported_function(...) {
  t_symbol *name = g_unsupported_name;
  g_unsupported_name = nullptr;
  if (name)
    error("%s unsupported in glcore engine", name->s_name);
  else
    error("function unsupported in glcore engine");
}

}  // extern "C"
