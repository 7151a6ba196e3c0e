// Which inlet a message came in, answered inline for the program's own
// objects that ask on every value (pack): the head of a proxy record, the
// thread's active-proxy word and the inlet epoch that the answer reads.
// proxy_getinlet answers through the same inline; what the word alone
// cannot tell (a proxy of another object, or an inlet made, freed or
// retargeted since the proxy was last found among its owner's) is left to
// the kernel's walk of the owner's inlets.
#pragma once

#include <cstdint>

#include "zel/host/outlet.h"
#include "zel/proxy.h"

namespace zel::outlet {

// Raised whenever an inlet is made, freed or given another target, so that
// what was found about which inlets target what stands while it holds.
// Hidden: read by name on every question, not through the symbol table.
extern uint64_t g_inletEpoch __attribute__((visibility("hidden")));
inline uint64_t inletEpoch() { return __atomic_load_n(&g_inletEpoch, __ATOMIC_ACQUIRE); }

}  // namespace zel::outlet

namespace zel::proxy {

// The first fields of every proxy record (proxy.cpp holds the rest).
struct Head {
  t_object ob;
  t_object *owner;
  t_atom_long number;
  // The inlet epoch under which the proxy was last found among its owner's
  // inlet targets (0: never).
  uint64_t servesOwnerAt;
};

// The thread's active proxy and whether its number counts share one word
// (zel::outlet::t_slots.activeProxy): the low bit is set while the number
// counts, so that one test answers both "none" and "handed over to the
// owner's own delivery".
constexpr uintptr_t kCounts = 1;
inline uintptr_t activeWord() { return reinterpret_cast<uintptr_t>(zel::outlet::t_slots.activeProxy); }

// Whether the proxy's owner is the object and nothing changed since the
// proxy was found serving it.
inline bool servesOwner(const Head *p, const t_object *x) {
  return __builtin_expect(p->owner == x, 1) &&
         __builtin_expect(__atomic_load_n(&p->servesOwnerAt, __ATOMIC_RELAXED) == zel::outlet::inletEpoch(), 1);
}

// Which inlet from the thread's word: 0 while no proxy's number counts,
// the active proxy's number while it serves the object as last found, and
// otherwise what walk (given the word) answers.
template <class Walk>
inline t_atom_long whichInlet(const t_object *x, Walk walk) {
  uintptr_t w = activeWord();
  if (__builtin_expect(!(w & kCounts), 0)) return 0;
  auto *p = reinterpret_cast<const Head *>(w - kCounts);
  if (servesOwner(p, x)) return p->number;
  return walk(w);
}

// The same when the word tells it alone: true with the number set; false
// when only the walk can tell (proxy_getinlet walks).
inline bool inletFromWord(const t_object *x, t_atom_long *number) {
  bool told = true;
  *number = whichInlet(x, [&](uintptr_t) {
    told = false;
    return t_atom_long(0);
  });
  return told;
}

}  // namespace zel::proxy
