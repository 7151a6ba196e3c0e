// Least forms of the cords' neighbours: watch taps; see
// patcherview_neighbours_internal.h.
#include <algorithm>
#include <new>
#include <set>
#include <unordered_map>
#include <vector>

#include "patcherview/patcherview_neighbours_internal.h"
#include "zel/class.h"
#include "zel/clock.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/object.h"
#include "zel/symbol.h"
#include "zel/typedmess.h"
#include "zel/systimer.h"

namespace zel::patcherview::neighbours {

namespace {

// Watch taps.
struct Tap {
  // Stays the first member: leastNew hands out its address as the tap, and asTap casts that
  // address back to a Tap.
  t_object ob;
  void *outlet;
  t_object *source, *destination, *inlet, *patcher, *cord;
  long id, flags;
};

// Made by the first leastNew call. Until then asTap answers null, so the other operations do
// nothing or return 0.
t_class *g_tap = nullptr;
// Exclusive, so usable ids run from 1 to 999 and 0 is left to mean no id.
constexpr long kTapIdLimit = 1000;

std::set<long> &tapIds() {
  static std::set<long> ids;
  return ids;
}

// The id becomes free again only here, when the object is freed, not in leastRemove.
void tapFree(Tap *x) { tapIds().erase(x->id); }

// With 1, 2 and 4 taken, a request for 2 gets 3, the lowest free id, while a request for 7 is
// kept. A result of 0 means all 999 are taken, and leastNew then makes no tap.
long freeTapId(long requested) {
  if (requested > 0 && requested < kTapIdLimit && !tapIds().count(requested)) return requested;
  for (long id = 1; id < kTapIdLimit; ++id)
    if (!tapIds().count(id)) return id;
  return 0;
}

Tap *asTap(t_object *o) { return o && g_tap && object_class(o) == g_tap ? reinterpret_cast<Tap *>(o) : nullptr; }

}  // namespace

namespace {

t_object *leastNew(void *outlet, t_object *source, t_object *destination, t_object *inlet, t_object *patcher,
                   t_object *cord, long id, long flags) {
  if (!g_tap) {
    t_class *c = class_new("wiretap", nullptr, zel::asMethod(tapFree), sizeof(Tap), nullptr, 0);
    if (!c) return nullptr;
    class_register(ps_nobox, c);
    g_tap = c;
  }
  const long got = freeTapId(id);
  auto *x = got ? static_cast<Tap *>(object_alloc(g_tap)) : nullptr;
  if (!x) return nullptr;
  *x = Tap{x->ob, outlet, source, destination, inlet, patcher, cord, got, flags};
  // Recorded only after the allocation succeeded, so a failed one uses up no id.
  tapIds().insert(got);
  return &x->ob;
}

// Clears the outlet only; the tap keeps its id and flags until it is freed.
void leastRemove(t_object *tap) {
  if (Tap *x = asTap(tap)) x->outlet = nullptr;
}

long leastId(t_object *tap) {
  Tap *x = asTap(tap);
  return x ? x->id : 0;
}

long leastFlags(t_object *tap) {
  Tap *x = asTap(tap);
  return x ? x->flags : 0;
}

void leastSetFlags(t_object *tap, long flags) {
  if (Tap *x = asTap(tap)) x->flags = flags;
}

// The least tap records no messages.
const char *leastLastmessage(t_object *) { return ""; }

constexpr WiretapOps kLeastOps{leastNew, leastRemove, leastId, leastFlags, leastSetFlags, leastLastmessage};
const WiretapOps *g_ops = &kLeastOps;

}  // namespace

// The table is kept by pointer, not copied, so it must outlive its use. Null brings the least
// forms back.
void set_wiretap_ops(const WiretapOps *ops) { g_ops = ops ? ops : &kLeastOps; }
const WiretapOps &wiretap_ops() { return *g_ops; }
const WiretapOps &wiretap_leastform_ops() { return kLeastOps; }

}  // namespace zel::patcherview::neighbours
