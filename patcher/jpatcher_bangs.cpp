// Lifecycle messages over the patcher tree: loadbang in three phases with
// the parameter step before it, closebang, freebang, savebang and preview
// changes, and whether a load is in progress. Each reaches an object only
// when its class has the method. Box walks go through the list's own walk,
// so an object that deletes its own box (or another) while it is called
// does not disturb the walk: the removal waits until the walk has passed.

#include "patcher/jpatcher_load_internal.h"
#include "zel/parameter.h"
#include "patcher/patcher_neighbours_internal.h"
#include "zel/eventcontext.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/object_method.h"
#include "zel/object_register.h"

namespace zel::patcher {
namespace {

constexpr int kMaxClimb = 4096;

// The object a box holds, else the box itself.
t_object *heldOrBox(Box *b) { return b->object ? b->object : &b->ob; }

bool has(t_object *o, t_symbol *selector) { return o && !object_isnogood(o) && zgetfn(o, selector); }

long freebangBox(Box *b, void *) {
  t_object *o = heldOrBox(b);
  if (has(o, ps_freebang)) object_method(o, ps_freebang);
  return 0;
}

long savebangBox(Box *b, void *) {
  t_object *o = heldOrBox(b);
  if (has(o, ps_savebang)) object_method(o, ps_savebang);
  return 0;
}

long previewBox(Box *b, void *value) {
  if (b->object) jpatcher_notifypreview_fun((long)(t_ptr_int)value, b->object);
  eachSubpatcherOf(b->object, [&](t_object *sub) -> long {
    if (Patcher *p = asPatcher(sub)) eachBox(p, previewBox, value);
    return 0;
  });
  return 0;
}

long prepareParameters(t_object *patcher, void *) {
  jpatcher_loadbang_parameter_prepare(patcher);
  return 0;
}

// The first load context of the chain that carries a patcher, or null.
t_object *firstLoadTarget() {
  for (t_eventcontext *ec = eventcontext_get(); ec; ec = ec->ec_previous)
    if (ec->ec_class == EVENTCONTEXT_CLASS_LOADING && ec->ec_object) return ec->ec_object;
  return nullptr;
}

}  // namespace
}  // namespace zel::patcher

using namespace zel::patcher;

extern "C" {

void jpatcher_loadbangfun(t_object *box, long phase) {
  Box *b = asBox(box);
  if (!b) return;
  t_object *o = b->object;
  // Runs for every box in each of the three phases, and a box acts in one:
  // its phase is told from its class name before anything else is asked.
  t_symbol *name = o ? object_classname(o) : object_classname(box);
  const bool preset = name == ps_preset;
  const bool late = name == ps_loadbang || name == ps_loadmess || name == ps_patcherargs;
  if ((phase == 0 && !preset) || (phase == 1 && (preset || late)) || (phase == 2 && !late)) return;
  // Subpatchers hear loadbang in their own turn of the loader's walk.
  if (o && o != box && subpatcherOf(o, 0)) return;
  if (has(box, ps_loadbang) && box != o)
    object_method(box, ps_loadbang);
  else if (has(o, ps_loadbang))
    object_method(o, ps_loadbang);
}

void jpatcher_loadbang_parameter_prepare(t_object *patcher) {
  object_notify(patcher, ps_loadbang_parameter, nullptr);
}

void jpatcher_loadbang_parameter(t_object *patcher) {
  Patcher *x = asPatcher(patcher);
  if (!x) return;
  t_object *stopped = nullptr;
  jpatcher_traverse_flags(patcher, prepareParameters, nullptr, &stopped, 2);
  t_object *device = nullptr;
  if (t_object *holder = jpatcher_get_hubholder(patcher))
    object_obex_lookup(holder, ps_hashplugdevice, &device);
  if (device) {
    t_symbol *name = object_classname(device);
    if (name == ps_zeltilde_plugdevice || name == ps_treloowner || name == ps_zft_device) return;
  }
  t_object *target = firstLoadTarget();
  if (!target || target != jpatcher_get_toppatcher(patcher)) return;
  t_object *root = patcher;
  for (int i = 0; i < kMaxClimb; ++i) {
    t_object *up = parentOf(asPatcher(root));
    if (!up) break;
    root = up;
  }
  t_object *hub = ::parameter_get_hub_for_patcher(root, 0);
  if (hub && zgetfn(hub, ps_has_gathered) && !object_method(hub, ps_has_gathered))
    object_method(hub, ps_quicksetup);
}

void jpatcher_closebangfun(void *, t_object *object) {
  if (has(object, ps_closebang)) object_method(object, ps_closebang, ps_closebang);
}

long jpatcher_freebang_traversefn(t_object *patcher, void *) {
  eachBox(asPatcher(patcher), freebangBox, nullptr);
  return 0;
}

void jpatcher_freebang(t_object *patcher) {
  Patcher *x = asPatcher(patcher);
  // Closing already: freed from above (the object box marks it), so its
  // freebang has come or will come from there.
  if (!x || x->closing) return;
  // A tree freed from above has had (or will have) its freebang from there.
  Patcher *up = asPatcher(parentOf(x));
  for (int i = 0; up && i < kMaxClimb; ++i) {
    if (up->closing) return;
    up = asPatcher(parentOf(up));
  }
  jpatcher_traverse_flags(patcher, jpatcher_freebang_traversefn, nullptr, nullptr, 2);
}

long jpatcher_savebang_traversefn(t_object *patcher, void *) {
  eachBox(asPatcher(patcher), savebangBox, nullptr);
  return 0;
}

void jpatcher_notifypreview_fun(long value, t_object *object) {
  if (has(object, ps_notifypreview)) object_method(object, ps_notifypreview, (void *)(t_ptr_int)value);
}

void jpatcher_notifypreview(t_object *patcher, long value) {
  Patcher *x = asPatcher(patcher);
  if (!x || jpatcher_get_toppatcher(patcher) != patcher) return;
  eachBox(x, previewBox, (void *)(t_ptr_int)value);
}

long jpatcher_loading_eventcontext(void) {
  for (t_eventcontext *ec = eventcontext_get(); ec; ec = ec->ec_previous)
    if (ec->ec_class == EVENTCONTEXT_CLASS_LOADING) return 1;
  return 0;
}

long jpatcher_in_toplevel_load(t_object *patcher) {
  t_object *top = asPatcher(patcher) ? jpatcher_get_toppatcher(patcher) : nullptr;
  if (!top) return 0;
  for (t_eventcontext *ec = eventcontext_get(); ec; ec = ec->ec_previous)
    if (ec->ec_class == EVENTCONTEXT_CLASS_LOADING && ec->ec_object == top) return 1;
  return 0;
}

long jpatcher_clearvisited(t_object *patcher) {
  if (Patcher *x = asPatcher(patcher)) x->visited = 0;
  return 0;
}

}  // extern "C"
