// The index map (see indexmap.h). Invariant, under the lock: for every
// position i below the size, entries[i]->index == i and the table maps
// entries[i]->data to entries[i]; the table holds exactly those entries.
#include "dataview/indexmap_internal.h"

#include <algorithm>
#include <new>
#include <vector>

#include "zel/class.h"
#include "zel/host/lockhold.h"
#include "zel/host/method.h"
#include "zel/object.h"
#include "zel/sysmem.h"

namespace zel::dataview {
namespace {

using Hold = zel::sys::MutexHold;

t_class *g_class = nullptr;

// Growth: steps of 100 while small, then half the capacity (rounded to the
// step), so that appending a million rows stays amortised constant.
t_atom_long grownCapacity(t_atom_long capacity) {
  t_atom_long step = std::max<t_atom_long>(kIndexMapRoom, capacity / 2);
  step = (step + kIndexMapRoom - 1) / kIndexMapRoom * kIndexMapRoom;
  return capacity + step;
}

// Makes room for one more entry; false when memory runs out.
bool roomForOne(t_indexmap *x) {
  if (x->size < x->capacity) return true;
  const t_atom_long capacity = grownCapacity(x->capacity);
  auto *grown = static_cast<IndexEntry **>(
      sysmem_resizeptrclear(x->entries, (t_ptr_uint)capacity * sizeof(IndexEntry *)));
  if (!grown) return false;
  x->entries = grown;
  x->capacity = capacity;
  return true;
}

void renumberFrom(t_indexmap *x, t_atom_long from) {
  for (t_atom_long i = from; i < x->size; ++i) x->entries[i]->index = i;
}

IndexEntry *lookup(t_indexmap *x, void *data) {
  auto it = x->table->find(data);
  return it == x->table->end() ? nullptr : it->second;
}

void freeEntries(t_indexmap *x) {
  for (t_atom_long i = 0; i < x->size; ++i) delete x->entries[i];
  x->size = 0;
}

bool makeStorage(t_indexmap *x) {
  x->entries = static_cast<IndexEntry **>(sysmem_newptrclear(kIndexMapRoom * sizeof(IndexEntry *)));
  x->table = new (std::nothrow) IndexTable();
  x->capacity = kIndexMapRoom;
  x->size = 0;
  return x->entries && x->table;
}

void freeStorage(t_indexmap *x) {
  freeEntries(x);
  delete x->table;
  x->table = nullptr;
  sysmem_freeptr(x->entries);
  x->entries = nullptr;
  x->capacity = 0;
}

// Puts a new entry for data at position k (0 ... size); false when the data
// is held already or memory runs out.
bool place(t_indexmap *x, t_atom_long k, void *data) {
  if (!x->table || x->table->count(data) || !roomForOne(x)) return false;
  auto *entry = new (std::nothrow) IndexEntry{k, data, 0};
  if (!entry) return false;
  try {
    x->table->emplace(data, entry);
  } catch (const std::bad_alloc &) {
    delete entry;
    return false;
  }
  std::move_backward(x->entries + k, x->entries + x->size, x->entries + x->size + 1);
  x->entries[k] = entry;
  ++x->size;
  renumberFrom(x, k);
  return true;
}

// The data in position order, taken under the lock.
std::vector<void *> snapshot(t_indexmap *x) {
  Hold hold(x->lock);
  std::vector<void *> out;
  out.reserve((size_t)x->size);
  for (t_atom_long i = 0; i < x->size; ++i) out.push_back(x->entries[i]->data);
  return out;
}

std::vector<void *> sortedCopy(const std::vector<void *> &items, t_cmpfn cmp) {
  t_linklist *list = linklist_new();
  for (void *d : items) linklist_append(list, d);
  linklist_sort(list, cmp);
  std::vector<void *> out(items.size());
  const t_atom_long copied = linklist_makearray(list, out.data(), (long)out.size());
  out.resize(copied > 0 ? (size_t)copied : 0);
  linklist_chuck(list);
  return out;
}

// Applies a sorted order: the sorted data still held first, then any
// entries that came while the comparison ran, in their order.
void applyOrder(t_indexmap *x, const std::vector<void *> &order) {
  std::vector<IndexEntry *> placed;
  placed.reserve((size_t)x->size);
  for (t_atom_long i = 0; i < x->size; ++i) x->entries[i]->mark = 0;
  for (void *d : order)
    if (IndexEntry *e = lookup(x, d); e && !e->mark) {
      e->mark = 1;
      placed.push_back(e);
    }
  for (t_atom_long i = 0; i < x->size; ++i)
    if (!x->entries[i]->mark) placed.push_back(x->entries[i]);
  for (size_t i = 0; i < placed.size(); ++i) {
    placed[i]->mark = 0;
    x->entries[i] = placed[i];
  }
  renumberFrom(x, 0);
}

}  // namespace

t_atom_long indexmap_getcapacity(t_indexmap *x) {
  Hold hold(x->lock);
  return x->capacity;
}

}  // namespace zel::dataview

using namespace zel::dataview;

extern "C" {

void indexmap_initclass(void) {
  if (g_class) return;
  g_class = class_new("indexmap", zel::asMethod(indexmap_new), zel::asMethod(indexmap_free),
                      sizeof(t_indexmap), nullptr, 0);
}

t_indexmap *indexmap_new(void) {
  indexmap_initclass();
  auto *x = g_class ? static_cast<t_indexmap *>(object_alloc(g_class)) : nullptr;
  if (!x) return nullptr;
  if (systhread_mutex_new(&x->lock, 0) != 0 || !makeStorage(x)) {
    freeobject(&x->ob);
    return nullptr;
  }
  return x;
}

void indexmap_free(t_indexmap *x) {
  freeStorage(x);
  if (x->lock) systhread_mutex_free(x->lock);
  x->lock = nullptr;
}

void indexmap_clear(t_indexmap *x) {
  Hold hold(x->lock);
  freeStorage(x);
  makeStorage(x);
}

void indexmap_append(t_indexmap *x, void *data) {
  Hold hold(x->lock);
  place(x, x->size, data);
}

void indexmap_insert(t_indexmap *x, t_atom_long index, void *data) {
  Hold hold(x->lock);
  place(x, std::clamp<t_atom_long>(index, 0, x->size), data);
}

t_atom_long indexmap_delete(t_indexmap *x, void *data) {
  IndexEntry *gone = nullptr;
  {
    Hold hold(x->lock);
    gone = x->table ? lookup(x, data) : nullptr;
    if (!gone) return -1;
    x->table->erase(data);
    const t_atom_long k = gone->index;
    std::move(x->entries + k + 1, x->entries + x->size, x->entries + k);
    x->entries[--x->size] = nullptr;
      renumberFrom(x, k);
  }
  delete gone;
  return 0;
}

void indexmap_delete_multi(t_indexmap *x, t_atom_long count, void **data) {
  if (count <= 0 || !data) return;
  Hold hold(x->lock);
  if (!x->table) return;
  for (t_atom_long i = 0; i < count; ++i)
    if (IndexEntry *e = lookup(x, data[i]); e && e->index < x->size) e->mark = 1;
  t_atom_long kept = 0;
  for (t_atom_long i = 0; i < x->size; ++i) {
    IndexEntry *e = x->entries[i];
    if (e->mark) {
      x->table->erase(e->data);
      delete e;
      continue;
    }
    e->index = kept;
    x->entries[kept++] = e;
  }
  std::fill(x->entries + kept, x->entries + x->size, nullptr);
  x->size = kept;
}

void *indexmap_datafromindex(t_indexmap *x, t_atom_long index) {
  Hold hold(x->lock);
  return index >= 0 && index < x->size ? x->entries[index]->data : nullptr;
}

t_zel_err indexmap_indexfromdata(t_indexmap *x, void *data, t_atom_long *index) {
  Hold hold(x->lock);
  IndexEntry *e = x->table ? lookup(x, data) : nullptr;
  if (!e) return -1;
  if (index) *index = e->index;
  return 0;
}

t_atom_long indexmap_getsize(t_indexmap *x) {
  Hold hold(x->lock);
  return x->size;
}

void indexmap_sort(t_indexmap *x, t_cmpfn cmp) {
  if (!cmp) return;
  const std::vector<void *> items = snapshot(x);
  if (items.size() < 2) return;
  const std::vector<void *> order = sortedCopy(items, cmp);
  Hold hold(x->lock);
  if (x->table) applyOrder(x, order);
}

}  // extern "C"
