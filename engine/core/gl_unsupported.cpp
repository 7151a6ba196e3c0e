// The setter every engine class gives to attributes that only old patches
// still set: it says the attribute does nothing here and keeps nothing.
#include <atomic>

#include "engine/core/gl_mesh_internal.h"
#include "engine/core/gl_symbols.h"

namespace {

std::atomic<bool> g_silent{false};

bool isKernelObject(const t_object *x) { return x && x->o_messlist && x->o_magic == OBJECT_MAGIC; }

}  // namespace

extern "C" {

void rvx_gl_unsupported_set_silent(long on) { g_silent.store(on != 0); }

long rvx_gl_unsupported_is_silent(void) { return g_silent.load() ? 1 : 0; }

t_zel_err rvx_gl_unsupported(t_object *x, t_object *attr, long, t_atom *) {
  if (!isKernelObject(x) || g_silent.load()) return kVekNone;
  t_symbol *name = attr ? reinterpret_cast<t_attribute *>(attr)->name : nullptr;
  t_object *to = x;
  t_object *box = nullptr, *wrapper = nullptr;
  object_obex_lookup(x, vs_hash_B, &box);
  if (!box && object_obex_lookup(x, vs_zelwrapper, &wrapper) == KERR_NONE && wrapper) to = wrapper;
  object_warn(to, "%s is obsolete when using the glcore engine", name ? name->s_name : "attribute");
  return kVekNone;
}

}  // extern "C"
