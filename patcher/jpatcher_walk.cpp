// Walks over a patcher's boxes and subpatchers, and the text search built
// on them. Box walks go through the list's own walk, so a callback may free
// the box it visits without invalidating the walk. Subpatchers are what a
// box's object answers to "subpatcher" 0, 1, ...

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "patcher/jpatcher_internal.h"
#include "patcher/jpatcher_load_internal.h"
#include "patcher/patcher_neighbours_internal.h"
#include "zel/atom.h"
#include "zel/class.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/object.h"
#include "zel/object_method.h"
#include "zel/sysmem.h"

namespace zel::patcher {
namespace {

using zel::asMethod;

// The search text keeps at most this many bytes.
constexpr size_t kFindBytes = 2048;
// Deeper nesting than this is a patcher that holds itself.
constexpr int kMaxDepth = 512;

struct BoxWalk {
  long (*fn)(Box *, void *);
  void *arg;
  long result;
};

long visitBox(void *value, void *context) {
  auto *w = static_cast<BoxWalk *>(context);
  Box *b = asBox(static_cast<t_object *>(value));
  if (!b) return 0;
  w->result = w->fn(b, w->arg);
  return w->result;
}

// ---- iterate ----
using IterateFn = long (*)(void *data, t_object *item);

struct Iterate {
  IterateFn fn;
  void *data;
  long flags;
  t_object *stoppedAt;
  int depth;
};

long iterateBoxes(Patcher *x, Iterate &it);

long iterateBox(Box *b, void *context) {
  auto &it = *static_cast<Iterate *>(context);
  t_object *obj = b->object;
  if ((it.flags & 2) && !obj) return 0;
  t_object *item = (it.flags & 4) || !obj ? &b->ob : obj;
  if (it.fn(it.data, item)) {
    it.stoppedAt = &b->ob;
    return 1;
  }
  if (!(it.flags & 1) || !obj || it.depth >= kMaxDepth) return 0;
  return eachSubpatcherOf(obj, [&](t_object *sub) -> long {
    Patcher *p = asPatcher(sub);
    if ((it.flags & 8) && p->classnamespace != ps_box) return 0;
    if ((it.flags & 16) && it.fn(it.data, sub)) return 0;
    ++it.depth;
    const long stop = iterateBoxes(p, it);
    --it.depth;
    return stop;
  });
}

long iterateBoxes(Patcher *x, Iterate &it) { return eachBox(x, iterateBox, &it); }

void jpatcher_iterate(Patcher *x, method fn, void *data, long flags, t_object **result) {
  if (result) *result = nullptr;
  if (!fn) return;
  Iterate it{reinterpret_cast<IterateFn>(fn), data, flags, nullptr, 0};
  if ((flags & 16) && it.fn(data, &x->ob)) return;
  iterateBoxes(x, it);
  if (result) *result = it.stoppedAt;
}

// ---- traverse ----
using VisitFn = long (*)(t_object *patcher, void *arg);

long traverseFirst(t_object *patcher, VisitFn fn, void *arg, t_object **stopped, t_hashtab *seen, int depth);

long traverseChildren(Patcher *x, VisitFn fn, void *arg, t_object **stopped, t_hashtab *seen, int depth) {
  if (depth >= kMaxDepth) return 0;
  struct Ctx {
    VisitFn fn;
    void *arg;
    t_object **stopped;
    t_hashtab *seen;
    int depth;
  } ctx{fn, arg, stopped, seen, depth};
  return eachBox(
      x,
      [](Box *b, void *c) -> long {
        auto &k = *static_cast<Ctx *>(c);
        return eachSubpatcherOf(b->object, [&](t_object *sub) {
          return traverseFirst(sub, k.fn, k.arg, k.stopped, k.seen, k.depth + 1);
        });
      },
      &ctx);
}

t_symbol *keyOf(t_object *patcher) {
  char text[32];
  std::snprintf(text, sizeof text, "%p", static_cast<void *>(patcher));
  return gensym(text);
}

long traverseFirst(t_object *patcher, VisitFn fn, void *arg, t_object **stopped, t_hashtab *seen, int depth) {
  if (seen) {
    t_object *held = nullptr;
    if (hashtab_lookup(seen, keyOf(patcher), &held) == 0 && held) return 0;
    hashtab_storeflags(seen, keyOf(patcher), patcher, ownflag_reference);
  }
  if (zel::invoke<long>(fn, patcher, arg)) {
    if (stopped) *stopped = patcher;
    return 1;
  }
  return traverseChildren(asPatcher(patcher), fn, arg, stopped, seen, depth);
}

// The traversal state: its flags are 1 (skip subpatchers loaded from their
// own file), 2 (post-order) and 4 (a pre-order visit's non-zero answer only
// prunes that subpatcher).
struct Traversal {
  VisitFn fn;
  void *arg;
  long flags;
  t_hashtab *visited;
  t_object **stopped;
  int depth;
};

long traverseBoxes(Patcher *x, Traversal &t);

long traverseBox(t_object *box, Traversal &t) {
  Box *b = asBox(box);
  if (!b || t.depth >= kMaxDepth) return 0;
  return eachSubpatcherOf(b->object, [&](t_object *sub) -> long {
    Patcher *p = asPatcher(sub);
    if ((t.flags & 1) && p->path != 0) return 0;
    if (t.visited) {
      t_object *held = nullptr;
      if (hashtab_lookup(t.visited, keyOf(sub), &held) == 0 && held) return 0;
      hashtab_storeflags(t.visited, keyOf(sub), sub, ownflag_reference);
    }
    const bool post = (t.flags & 2) != 0;
    if (!post) {
      if (zel::invoke<long>(t.fn, sub, t.arg)) {
        if (t.flags & 4) return 0;
        if (t.stopped) *t.stopped = sub;
        return 1;
      }
    }
    ++t.depth;
    const long stop = traverseBoxes(p, t);
    --t.depth;
    if (stop) return 1;
    if (post && zel::invoke<long>(t.fn, sub, t.arg)) {
      if (t.stopped) *t.stopped = sub;
      return 1;
    }
    return 0;
  });
}

// In document order (front-most box first) over a copy of the list, taking
// only boxes still in the patcher: a visit may free boxes. A box is still
// there when the list's index or the id cache still holds it (each learns
// every box as it links and forgets it as it leaves), so the walk stays
// linear; only a miss searches the list. A freed box is never read.
long traverseBoxes(Patcher *x, Traversal &t) {
  struct Entry {
    t_object *box;
    t_symbol *id;
  };
  std::vector<Entry> boxes;
  if (x && x->boxes) {
    boxes.reserve((size_t)linklist_getsize(x->boxes));
    linklist_funall(
        x->boxes,
        reinterpret_cast<method>(+[](t_object *b, std::vector<Entry> *out) {
          Box *box = asBox(b);
          out->push_back({b, box && box->id != empty() ? box->id : nullptr});
        }),
        &boxes);
  }
  for (auto it = boxes.rbegin(); it != boxes.rend(); ++it) {
    // The list's index answers first (it forgets a box as it leaves, so
    // the box itself is not read); a miss asks the id index, then the list.
    const bool present = boxlist::indexed(x, it->box) || (it->id && getboxfromid(x, it->id) == it->box) ||
                         linklist_objptr2index(x->boxes, it->box) >= 0;
    if (present && traverseBox(it->box, t)) return 1;
  }
  return 0;
}

void jpatcher_traverse(Patcher *x, method fn, void *arg, long *result) {
  const long stop = fn ? traverseFirst(&x->ob, reinterpret_cast<VisitFn>(fn), arg, nullptr, nullptr, 0) : 0;
  if (result) *result = stop;
}

void jpatcher_traverseunique(Patcher *x, method fn, void *arg, t_hashtab *seen, long *result) {
  const long stop = fn && seen ? traverseFirst(&x->ob, reinterpret_cast<VisitFn>(fn), arg, nullptr, seen, 0) : 0;
  if (result) *result = stop;
}

long clearVisited(t_object *patcher, void *) {
  asPatcher(patcher)->visited = 0;
  return 0;
}

void jpatcher_traverseclear(Patcher *x) {
  traverseFirst(&x->ob, clearVisited, nullptr, nullptr, nullptr, 0);
}

// ---- find ----
std::string lowered(std::string s) {
  for (char &c : s) c = (char)std::tolower((unsigned char)c);
  return s;
}

// Cuts at most `limit` bytes, never inside a UTF-8 sequence.
std::string cutUtf8(const char *text, size_t limit) {
  size_t n = std::strlen(text);
  if (n <= limit) return text;
  n = limit;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return std::string(text, n);
}

struct Find {
  std::string text;
  long flags;
  std::vector<t_atom> own;          // box ids in the patcher itself
  std::vector<t_object *> patchers;  // subpatchers in the order first met
  std::vector<long> counts;
  Patcher *top;
  Patcher *current;
};

bool matches(const Find &f, const char *side) {
  if (!side || !side[0]) return false;
  const std::string s = (f.flags & 0x10000) ? std::string(side) : lowered(side);
  return (f.flags & 0x20000) ? s == f.text : s.find(f.text) != std::string::npos;
}

bool boxMatches(const Find &f, Box *b) {
  if ((f.flags & 1) && matches(f, jbox_getclassname(&b->ob)->s_name)) return true;
  if ((f.flags & 2) && matches(f, boxText(b).c_str())) return true;
  return (f.flags & 4) && b->varname && b->varname != empty() && matches(f, b->varname->s_name);
}

void countMatch(Find &f, Box *b) {
  if (f.current == f.top) {
    t_atom a;
    atom_setsym(&a, b->id ? b->id : empty());
    f.own.push_back(a);
    return;
  }
  for (size_t i = 0; i < f.patchers.size(); ++i)
    if (f.patchers[i] == &f.current->ob) {
      ++f.counts[i];
      return;
    }
  f.patchers.push_back(&f.current->ob);
  f.counts.push_back(1);
}

long findInBox(Box *b, void *context) {
  auto &f = *static_cast<Find *>(context);
  if (!b->object) return 0;
  if (boxMatches(f, b)) countMatch(f, b);
  Patcher *was = f.current;
  eachSubpatcherOf(b->object, [&](t_object *sub) -> long {
    f.current = asPatcher(sub);
    if (f.current != f.top) eachBox(f.current, findInBox, &f);
    return 0;
  });
  f.current = was;
  return 0;
}

// The caller's block: room for 4, doubling, as the working lists grow.
t_atom *handOver(const std::vector<t_atom> &atoms) {
  size_t room = 4;
  while (room < atoms.size()) room *= 2;
  auto *out = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * room));
  if (out && !atoms.empty()) std::memcpy(out, atoms.data(), sizeof(t_atom) * atoms.size());
  return out;
}

}  // namespace

long eachBox(Patcher *x, long (*fn)(Box *box, void *arg), void *arg) {
  if (!x || !x->boxes) return 0;
  BoxWalk w{fn, arg, 0};
  linklist_funall_break(x->boxes, reinterpret_cast<method>(visitBox), &w);
  return w.result;
}

std::vector<t_object *> boxObjects(Patcher *x) {
  std::vector<t_object *> out;
  eachBox(
      x,
      [](Box *b, void *arg) -> long {
        static_cast<std::vector<t_object *> *>(arg)->push_back(&b->ob);
        return 0;
      },
      &out);
  return out;
}

void addWalkMethods(t_class *c) {
  class_addmethod(c, asMethod(jpatcher_iterate), "iterate", atomtype_cant, 0);
  class_addmethod(c, asMethod(jpatcher_traverse), "traverse", atomtype_cant, 0);
  class_addmethod(c, asMethod(jpatcher_traverseunique), "traverseunique", atomtype_cant, 0);
  class_addmethod(c, asMethod(jpatcher_traverseclear), "traverseclear", atomtype_cant, 0);
  class_addmethod(c, asMethod(jpatcher_find), "find", atomtype_cant, 0);
}

}  // namespace zel::patcher

using namespace zel::patcher;

extern "C" {

t_zel_err jpatcher_traverse_flags(t_object *patcher, t_jpatcher_visit_fn fn, void *arg, t_object **result,
                                  long flags) {
  if (result) *result = nullptr;
  Patcher *x = asPatcher(patcher);
  if (!x || !fn) return KERR_GENERIC;
  if (!(flags & 2) && fn(patcher, arg)) {
    if (result) *result = patcher;
    return KERR_NONE;
  }
  Traversal t{fn, arg, flags, nullptr, result, 0};
  if (traverseBoxes(x, t)) return KERR_NONE;
  // The patcher's own visit comes last; its answer stops nothing more.
  if (flags & 2) fn(patcher, arg);
  return KERR_NONE;
}

long jpatcher_traverse_iterfun(t_object *box, void *state) {
  return state ? traverseBox(box, *static_cast<Traversal *>(state)) : 0;
}

t_zel_err jpatcher_find(t_object *patcher, const char *text, long flags, long *boxcount, t_atom **boxes,
                        long *patchercount, t_atom **patchers) {
  Patcher *x = asPatcher(patcher);
  if (!x || !text || !boxcount || !boxes || !patchercount || !patchers) return KERR_GENERIC;
  *boxcount = *patchercount = 0;
  *boxes = *patchers = nullptr;
  Find f{cutUtf8(text, kFindBytes), flags, {}, {}, {}, x, x};
  if (!(flags & 0x10000)) f.text = lowered(f.text);
  if (f.text.empty()) return KERR_NONE;
  eachBox(x, findInBox, &f);
  std::vector<t_atom> pairs;
  for (size_t i = 0; i < f.patchers.size(); ++i) {
    t_atom id, n;
    atom_setsym(&id, asPatcher(f.patchers[i])->patcherid);
    atom_setlong(&n, f.counts[i]);
    pairs.push_back(id);
    pairs.push_back(n);
  }
  *boxes = handOver(f.own);
  *boxcount = (long)f.own.size();
  *patchers = handOver(pairs);
  *patchercount = (long)f.patchers.size();
  return KERR_NONE;
}

}  // extern "C"
