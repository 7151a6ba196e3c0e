// The matrix framework's entry points: the framework binds an object to the
// symbol "ruvex", and the drawing and documentation code reach eleven of
// its functions through the pointers bound here on first need.

#include <mutex>

#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/obex_internal.h"
#include "kernel/core/typedmess_internal.h"
#include "zel/post.h"
#include "zel/symbol.h"

namespace zel::obex {
namespace {

struct Binding {
  const char *selector;
  method RvxEntryPoints::*slot;
};

constexpr Binding kBindings[] = {
    {"exp_rvx_object_getmethod", &RvxEntryPoints::object_getmethod},
    {"exp_rvx_object_findregistered", &RvxEntryPoints::object_findregistered},
    {"exp_zel_rvx_obex_rvxob_get", &RvxEntryPoints::obex_rvxob_get},
    {"exp_zel_rvx_method_is_attr", &RvxEntryPoints::method_is_attr},
    {"exp_zel_rvx_method_is_undocumented", &RvxEntryPoints::method_is_undocumented},
    {"exp_zel_rvx_method_is_groupreference", &RvxEntryPoints::method_is_groupreference},
    {"exp_zel_rvx_obex_attrlist_get", &RvxEntryPoints::obex_attrlist_get},
    {"exp_rvx_mop_ioproc_tosym", &RvxEntryPoints::mop_ioproc_tosym},
    {"exp_zel_rvx_classex_get", &RvxEntryPoints::classex_get},
    {"exp_zel_defer_method", &RvxEntryPoints::defer_method},
    {"exp_zel_rvx_usurp_method", &RvxEntryPoints::usurp_method},
};

std::mutex g_bindLock;
RvxEntryPoints g_entryPoints{};
std::atomic<bool> g_bound{false};

// A corrupt framework object yields no function: its stand-in answers
// nothing, so it must not count towards a complete binding.
method lookUp(t_object *framework, t_symbol *s) {
  if (framework->o_magic != OBJECT_MAGIC) {
    bug("zgetfn (%s): corrupt object", s->s_name);
    return nullptr;
  }
  return getfn_shared(framework, s);
}

}  // namespace

const RvxEntryPoints &rvx() { return g_entryPoints; }

}  // namespace zel::obex

using namespace zel::obex;

extern "C" long obex_rvx_init(void) {
  if (g_bound.load(std::memory_order_acquire)) return 1;
  std::lock_guard<std::mutex> hold(g_bindLock);
  if (g_bound.load(std::memory_order_relaxed)) return 1;
  t_object *framework = ps_ruvex->s_thing;
  if (!framework || !framework->o_messlist) return 0;
  RvxEntryPoints found{};
  bool complete = true;
  for (const Binding &b : kBindings) {
    found.*b.slot = lookUp(framework, gensym(b.selector));
    complete = complete && found.*b.slot;
  }
  g_entryPoints = found;
  if (complete) g_bound.store(true, std::memory_order_release);
  return complete ? 1 : 0;
}
