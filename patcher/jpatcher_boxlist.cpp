// The patcher's box and cord lists with an index from each linked box or
// cord to its list element. The lists themselves are plain linked lists
// whose look-ups by value walk from their head, which made every edit of
// many boxes quadratic; the index turns finding an item's place into one
// step. An index entry is trusted only while its element still holds the
// item, so an item that reached the list another way is found by the
// list's own search and remembered then. The list's own cache of the last
// element found is pointed at the anchor before an insertion next to it,
// so the list finds the anchor at once and keeps its own rules for walks
// in progress.

#include <algorithm>
#include <unordered_map>

#include "patcher/jpatcher_boxindex_internal.h"
#include "patcher/jpatcher_internal.h"
#include "zel/host/linklist.h"

namespace zel::patcher {
namespace {

using Index = ElementIndex;

// Each box's cords, so that a box's change visits its own cords, not the
// patcher's. A cord's serial grows with each cord linked, and the cord list
// takes new cords at its head, so the newest-first order of the list is the
// order of falling serials. Made by the first question, from one walk of the
// list; a cord linked with an end still open waits among the loose ones
// until both ends are set.
struct CordsByBox {
  struct Entry {
    t_object *cord;
    uint64_t serial;
  };
  std::unordered_map<t_object *, std::vector<Entry>> ends;
  std::vector<Entry> loose;
  uint64_t serial = 0;

  void add(t_object *cord, uint64_t at) {
    Patchline *l = asPatchline(cord);
    if (!l) return;
    if (!l->box1 || !l->box2) {
      loose.push_back({cord, at});
      return;
    }
    ends[l->box1].push_back({cord, at});
    if (l->box2 != l->box1) ends[l->box2].push_back({cord, at});
  }
  void removeFrom(t_object *box, t_object *cord) {
    auto it = ends.find(box);
    if (it == ends.end()) return;
    std::vector<Entry> &v = it->second;
    v.erase(std::remove_if(v.begin(), v.end(), [cord](const Entry &e) { return e.cord == cord; }), v.end());
    if (v.empty()) ends.erase(it);
  }
  void remove(t_object *cord) {
    loose.erase(std::remove_if(loose.begin(), loose.end(), [cord](const Entry &e) { return e.cord == cord; }),
                loose.end());
    if (Patchline *l = asPatchline(cord)) {
      if (l->box1) removeFrom(l->box1, cord);
      if (l->box2) removeFrom(l->box2, cord);
    }
  }
  // Loose cords whose ends are now both set move to their boxes.
  void settle() {
    if (loose.empty()) return;
    std::vector<Entry> waiting;
    waiting.swap(loose);
    for (const Entry &e : waiting) add(e.cord, e.serial);
  }
};

struct Indexes {
  Index boxes;
  Index lines;
  CordsByBox *cords = nullptr;  // null until asked for
  ~Indexes() { delete cords; }
};

Indexes *indexesOf(Patcher *x) { return static_cast<Indexes *>(x->boxelements); }

Indexes &made(Patcher *x) {
  if (!x->boxelements) x->boxelements = new Indexes;
  return *indexesOf(x);
}

// One list and its index.
struct Listed {
  t_linklist *list;
  Index *index;  // null until something is remembered
  Index Indexes::*which;
  Patcher *x;
};

Listed boxesOf(Patcher *x) {
  return {x->boxes, indexesOf(x) ? &indexesOf(x)->boxes : nullptr, &Indexes::boxes, x};
}
Listed linesOf(Patcher *x) {
  return {x->lines, indexesOf(x) ? &indexesOf(x)->lines : nullptr, &Indexes::lines, x};
}

void remember(Listed &l, t_object *item, t_llelem *e) {
  if (e && e->value == item) {
    Index &i = made(l.x).*l.which;
    l.index = &i;
    i.set(item, e);
  } else if (l.index) {
    l.index->erase(item);
  }
}

// The element found by the list's own search, for an item not in the index.
t_llelem *searched(Listed &l, t_object *item) {
  t_llelem *e = linklist_objptr2nodeptr(l.list, item);
  remember(l, item, e);
  return e;
}

t_llelem *elementIn(Listed l, t_object *item) {
  if (!l.list || !item) return nullptr;
  if (l.index) {
    t_llelem *e = l.index->find(item);
    if (e && e->value == item) return e;
  }
  return searched(l, item);
}

bool insertFirstIn(Listed l, t_object *item) {
  if (!l.list || linklist_insertindex(l.list, item, 0) < 0) return false;
  remember(l, item, l.list->first);
  return true;
}

CordsByBox *cordsIndex(Patcher *x) { return indexesOf(x) ? indexesOf(x)->cords : nullptr; }

// The index of each box's cords, made from one walk when first asked for.
CordsByBox &cordsMade(Patcher *x) {
  Indexes &i = made(x);
  if (i.cords) return *i.cords;
  i.cords = new CordsByBox;
  std::vector<t_object *> all;
  all.reserve((size_t)linklist_getsize(x->lines));
  linklist_funall(
      x->lines, zel::asMethod(+[](void *cord, std::vector<t_object *> *out) { out->push_back(static_cast<t_object *>(cord)); }),
      &all);
  uint64_t serial = all.size();
  for (t_object *cord : all) i.cords->add(cord, serial--);
  i.cords->serial = all.size();
  return *i.cords;
}

void chuckIn(Listed l, t_object *item) {
  if (!l.list || !item) return;
  t_llelem *e = nullptr;
  if (l.index) {
    t_llelem *found = l.index->find(item);
    if (found && found->value == item) e = found;
    l.index->erase(item);
  }
  if (e)
    linklist_chuckptr(l.list, e);
  else
    linklist_chuckobject(l.list, item);
}

t_object *nextIn(Listed l, t_object *item) {
  t_llelem *e = elementIn(l, item);
  if (!e) return nullptr;
  zel::linklist::Guard g(l.list, false);
  for (e = e->next; e && !e->value;) e = e->next;
  return e ? static_cast<t_object *>(e->value) : nullptr;
}

}  // namespace

namespace boxlist {

t_llelem *element(Patcher *x, t_object *box) { return x ? elementIn(boxesOf(x), box) : nullptr; }

bool indexed(Patcher *x, t_object *box) {
  Listed l = x ? boxesOf(x) : Listed{};
  if (!l.list || !l.index || !box) return false;
  t_llelem *e = l.index->find(box);
  return e && e->value == box;
}

bool insertFirst(Patcher *x, t_object *box) { return x && insertFirstIn(boxesOf(x), box); }

bool append(Patcher *x, t_object *box) {
  if (!x || !x->boxes || linklist_append(x->boxes, box) < 0) return false;
  Listed l = boxesOf(x);
  remember(l, box, x->boxes->last);
  return true;
}

bool insertAt(Patcher *x, t_object *box, long index) {
  if (!x || !x->boxes) return false;
  if (index <= 0) return insertFirst(x, box);
  if (index >= (long)linklist_getsize(x->boxes)) return append(x, box);
  if (linklist_insertindex(x->boxes, box, index) < 0) return false;
  Listed l = boxesOf(x);
  searched(l, box);
  return true;
}

bool insertBeside(Patcher *x, t_object *box, t_object *anchor, bool after) {
  t_llelem *at = element(x, anchor);
  if (!at) return false;
  x->boxes->cache.store(at, std::memory_order_relaxed);
  t_llelem *e = after ? linklist_insertafterobjptr(x->boxes, box, anchor)
                      : linklist_insertbeforeobjptr(x->boxes, box, anchor);
  Listed l = boxesOf(x);
  remember(l, box, e);
  return e != nullptr;
}

void chuck(Patcher *x, t_object *box) {
  if (x) chuckIn(boxesOf(x), box);
}

t_object *next(Patcher *x, t_object *box) { return x ? nextIn(boxesOf(x), box) : nullptr; }

t_object *prev(Patcher *x, t_object *box) {
  t_llelem *e = element(x, box);
  if (!e) return nullptr;
  zel::linklist::Guard g(x->boxes, false);
  for (e = e->prev; e && !e->value;) e = e->prev;
  return e ? static_cast<t_object *>(e->value) : nullptr;
}

void drop(Patcher *x) {
  if (!x) return;
  delete indexesOf(x);
  x->boxelements = nullptr;
}

}  // namespace boxlist

namespace linelist {

bool insertFirst(Patcher *x, t_object *line) {
  if (!x || !insertFirstIn(linesOf(x), line)) return false;
  if (CordsByBox *c = cordsIndex(x)) c->add(line, ++c->serial);
  return true;
}

void chuck(Patcher *x, t_object *line) {
  if (!x) return;
  if (CordsByBox *c = cordsIndex(x)) c->remove(line);
  chuckIn(linesOf(x), line);
}

std::vector<Patchline *> at(Patcher *x, t_object *box) {
  std::vector<Patchline *> out;
  if (!x || !x->lines || !box || linklist_getsize(x->lines) == 0) return out;
  if (x->freeing) {
    // The list is being emptied outside the index: walk what is left.
    std::pair<t_object *, std::vector<Patchline *> *> find{box, &out};
    linklist_funall(
        x->lines, zel::asMethod(+[](void *cord, std::pair<t_object *, std::vector<Patchline *> *> *f) {
          Patchline *l = asPatchline(static_cast<t_object *>(cord));
          if (l && (l->box1 == f->first || l->box2 == f->first)) f->second->push_back(l);
        }),
        &find);
    return out;
  }
  CordsByBox &c = cordsMade(x);
  c.settle();
  std::vector<CordsByBox::Entry> found;
  if (auto it = c.ends.find(box); it != c.ends.end()) found = it->second;
  for (const CordsByBox::Entry &e : c.loose) {
    Patchline *l = asPatchline(e.cord);
    if (l && (l->box1 == box || l->box2 == box)) found.push_back(e);
  }
  if (found.size() > 1)
    std::sort(found.begin(), found.end(),
              [](const CordsByBox::Entry &a, const CordsByBox::Entry &b) { return a.serial > b.serial; });
  out.reserve(found.size());
  for (const CordsByBox::Entry &e : found) out.push_back(asPatchline(e.cord));
  return out;
}

t_object *next(Patcher *x, t_object *line) { return x ? nextIn(linesOf(x), line) : nullptr; }

}  // namespace linelist
}  // namespace zel::patcher
