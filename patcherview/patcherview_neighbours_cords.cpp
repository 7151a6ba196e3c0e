// Least forms of the cords' neighbours: watch taps; see
// patcherview_neighbours_internal.h.
#include <algorithm>
#include <cstring>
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
#include "zel/sysmem.h"

namespace zel::patcherview::neighbours {

namespace {

// Watch taps.
struct Tap {
  t_object ob;
  void *outlet;
  t_object *source, *destination, *inlet, *patcher, *cord;
  long id, flags;
  char *lastmessage;
};

t_class *g_tap = nullptr;
constexpr long kTapIdLimit = 1000;

std::set<long> &tapIds() {
  static std::set<long> ids;
  return ids;
}

void tapFree(Tap *x) {
  tapIds().erase(x->id);
  sysmem_freeptr(x->lastmessage);
}

long freeTapId(long requested) {
  if (requested > 0 && requested < kTapIdLimit && !tapIds().count(requested)) return requested;
  for (long id = 1; id < kTapIdLimit; ++id)
    if (!tapIds().count(id)) return id;
  return 0;
}

Tap *asTap(t_object *o) { return o && g_tap && object_class(o) == g_tap ? reinterpret_cast<Tap *>(o) : nullptr; }

}  // namespace

t_object *wiretap_new(void *outlet, t_object *source, t_object *destination, t_object *inlet, t_object *patcher,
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
  *x = Tap{x->ob, outlet, source, destination, inlet, patcher, cord, got, flags, nullptr};
  tapIds().insert(got);
  return &x->ob;
}

void wiretap_remove(t_object *tap) {
  if (Tap *x = asTap(tap)) x->outlet = nullptr;
}

long wiretap_get_id(t_object *tap) {
  Tap *x = asTap(tap);
  return x ? x->id : 0;
}

long wiretap_get_flags(t_object *tap) {
  Tap *x = asTap(tap);
  return x ? x->flags : 0;
}

void wiretap_set_flags(t_object *tap, long flags) {
  if (Tap *x = asTap(tap)) x->flags = flags;
}

const char *wiretap_get_lastmessage(void *tap) {
  Tap *x = asTap(static_cast<t_object *>(tap));
  return x ? x->lastmessage : nullptr;
}

void wiretap_set_lastmessage(t_object *tap, const char *text) {
  Tap *x = asTap(tap);
  if (!x) return;
  sysmem_freeptr(x->lastmessage);
  x->lastmessage = nullptr;
  if (!text) return;
  const size_t n = std::strlen(text) + 1;
  if ((x->lastmessage = static_cast<char *>(sysmem_newptr((t_ptr_size)n)))) std::memcpy(x->lastmessage, text, n);
}

}  // namespace zel::patcherview::neighbours
