// The patcher's box list with an index from each linked box to its list
// element. The list itself is a plain linked list whose look-ups by value
// walk from its head, which made every edit of many boxes quadratic; the
// index turns finding a box's place into one step. The list's own cache of
// the last element found is pointed at the anchor before an insertion next
// to it, so the list finds the anchor at once and keeps its own rules for
// walks in progress.

#include <unordered_map>

#include "kernel/data/linklist_internal.h"
#include "patcher/jpatcher_internal.h"

namespace zel::patcher::boxlist {
namespace {

using Index = std::unordered_map<t_object *, t_llelem *>;

Index *indexOf(Patcher *x) { return static_cast<Index *>(x->boxelements); }

Index &made(Patcher *x) {
  if (!x->boxelements) x->boxelements = new Index;
  return *indexOf(x);
}

void remember(Patcher *x, t_object *box, t_llelem *e) {
  if (e && e->value == box)
    made(x)[box] = e;
  else if (Index *i = indexOf(x))
    i->erase(box);
}

// The element found by the list's own search, for a box not in the index.
t_llelem *searched(Patcher *x, t_object *box) {
  t_llelem *e = linklist_objptr2nodeptr(x->boxes, box);
  remember(x, box, e);
  return e;
}

}  // namespace

t_llelem *element(Patcher *x, t_object *box) {
  if (!x || !x->boxes || !box) return nullptr;
  if (Index *i = indexOf(x)) {
    auto it = i->find(box);
    if (it != i->end() && it->second->value == box) return it->second;
  }
  return searched(x, box);
}

bool insertFirst(Patcher *x, t_object *box) {
  if (!x || !x->boxes || linklist_insertindex(x->boxes, box, 0) < 0) return false;
  remember(x, box, x->boxes->first);
  return true;
}

bool append(Patcher *x, t_object *box) {
  if (!x || !x->boxes || linklist_append(x->boxes, box) < 0) return false;
  remember(x, box, x->boxes->last);
  return true;
}

bool insertAt(Patcher *x, t_object *box, long index) {
  if (!x || !x->boxes) return false;
  if (index <= 0) return insertFirst(x, box);
  if (index >= (long)linklist_getsize(x->boxes)) return append(x, box);
  if (linklist_insertindex(x->boxes, box, index) < 0) return false;
  searched(x, box);
  return true;
}

bool insertBeside(Patcher *x, t_object *box, t_object *anchor, bool after) {
  t_llelem *at = element(x, anchor);
  if (!at) return false;
  x->boxes->cache.store(at, std::memory_order_relaxed);
  t_llelem *e = after ? linklist_insertafterobjptr(x->boxes, box, anchor)
                      : linklist_insertbeforeobjptr(x->boxes, box, anchor);
  remember(x, box, e);
  return e != nullptr;
}

void chuck(Patcher *x, t_object *box) {
  if (!x || !x->boxes || !box) return;
  t_llelem *e = nullptr;
  if (Index *i = indexOf(x)) {
    auto it = i->find(box);
    if (it != i->end()) {
      if (it->second->value == box) e = it->second;
      i->erase(it);
    }
  }
  if (e)
    linklist_chuckptr(x->boxes, e);
  else
    linklist_chuckobject(x->boxes, box);
}

t_object *next(Patcher *x, t_object *box) {
  t_llelem *e = element(x, box);
  if (!e) return nullptr;
  zel::linklist::Guard g(x->boxes, false);
  for (e = e->next; e && !e->value;) e = e->next;
  return e ? static_cast<t_object *>(e->value) : nullptr;
}

t_object *prev(Patcher *x, t_object *box) {
  t_llelem *e = element(x, box);
  if (!e) return nullptr;
  zel::linklist::Guard g(x->boxes, false);
  for (e = e->prev; e && !e->value;) e = e->prev;
  return e ? static_cast<t_object *>(e->value) : nullptr;
}

void drop(Patcher *x) {
  if (!x) return;
  delete indexOf(x);
  x->boxelements = nullptr;
}

}  // namespace zel::patcher::boxlist
