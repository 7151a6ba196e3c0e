// The kernel's linked list. Invariant: every element reachable from first
// is linked both ways and counted in count; an emptied element (value null,
// deferred set) stays linked until no walk can step on it any more. A walk
// keeps a record of the element it visits and the one it goes on with, and
// no removal frees an element that a record names as the next step, so a
// callback may remove anything, on any thread, without breaking a walk.
// Values are freed after the lock is released, so a value's destructor may
// use the list.

#include "kernel/data/linklist_internal.h"
#include "kernel/data/records_internal.h"

#include <cstdarg>
#include <cstddef>
#include <memory>
#include <mutex>
#include <new>
#include <shared_mutex>

#include "kernel/core/class_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/sys/quickmutex_internal.h"
#include "zel/random.h"
#include "zel/hashtab.h"
#include "zel/object.h"
#include "zel/object_method.h"
#include "zel/sysmem.h"

namespace zel::linklist {

struct WalkRecord {
  WalkRecord *next;
  t_llelem *current;
  t_llelem *successor;
  bool keepsCurrent;  // the walk still uses current after its callback (prune)
  // Emptied elements a clear took off the list while walks ran, linked by
  // next; the last walk to end frees them.
  t_llelem *graveFirst;
  t_llelem *graveLast;
};

static_assert(offsetof(t_linklist, pending) == offsetof(t_linklist, walkcount) + 8,
              "room lives in the padding after walkcount");
static_assert(offsetof(t_linklist, walks) == 120, "the record's own fields take 120 bytes");
static_assert(sizeof(t_linklist) == 168, "a list and its sysmem header fit a 192-byte chunk");

namespace {

// The one place that knows the lock primitives behind the lock types.
struct MutexLock {
  zel::sys::QuickMutex m;
};
static_assert(sizeof(t_linklist) % alignof(MutexLock) == 0, "a mutex right after a list is aligned");
struct RwLock {
  std::shared_mutex rw;
  std::mutex walks;  // walk records, changed by walks that hold rw shared
};

void *makeLock(t_atom_long locktype) {
  if (locktype == 0) return new (std::nothrow) MutexLock;
  if (locktype == 1) return new (std::nothrow) RwLock;
  return nullptr;
}

static_assert(sizeof(MutexLock) == kLockBytes && alignof(MutexLock) <= alignof(int), "an owner's lock room fits");

// A mutex list made on its own keeps its mutex right after it, in its block.
void *lockAfter(t_linklist *x) { return x + 1; }

// A mutex in memory the list's owner keeps is marked by the low bit of the
// list's lock pointer, so that ending the list does not free it.
constexpr uintptr_t kKeptMark = 1;

bool kept(const void *lock) { return (reinterpret_cast<uintptr_t>(lock) & kKeptMark) != 0; }

MutexLock *mutexAt(void *lock) {
  return reinterpret_cast<MutexLock *>(reinterpret_cast<uintptr_t>(lock) & ~kKeptMark);
}

void destroyLock(t_linklist *x) {
  void *lock = x->lock;
  x->lock = nullptr;
  if (lock && (kept(lock) || lock == lockAfter(x)))
    mutexAt(lock)->~MutexLock();
  else if (x->locktype == 0)
    delete static_cast<MutexLock *>(lock);
  else if (x->locktype == 1)
    delete static_cast<RwLock *>(lock);
}

}  // namespace

void Guard::lockHeld() {
  void *l = x_->lock;
  if (x_->locktype == 0) {
    if (x_->readonly.load(std::memory_order_relaxed)) return;
    mutexAt(l)->m.lock();
  } else if (x_->locktype == 1) {
    if (exclusive_)
      static_cast<RwLock *>(l)->rw.lock();
    else
      static_cast<RwLock *>(l)->rw.lock_shared();
  } else {
    return;
  }
  held_ = true;
}

void Guard::unlockHeld() {
  held_ = false;
  if (x_->locktype == 0) {
    mutexAt(x_->lock)->m.unlock();
  } else if (exclusive_) {
    static_cast<RwLock *>(x_->lock)->rw.unlock();
  } else {
    static_cast<RwLock *>(x_->lock)->rw.unlock_shared();
  }
}

namespace {

using zel::invoke;

// How a removed value goes.
enum class Dispose { Keep, Object, Memory };

// A value leaving the list, freed once the lock is released.
struct Removal {
  void *value = nullptr;
  Dispose how = Dispose::Keep;
  t_linklist *list = nullptr;
  t_llelem *element = nullptr;  // unlinked now, let go before the value
  bool deferred = false;

  // The element goes first: the value's destructor may free the list.
  void finish() {
    if (element) releaseElement(list, element);
    if (value && how == Dispose::Memory) sysmem_freeptr(value);
    if (value && how == Dispose::Object) freeobject(static_cast<t_object *>(value));
  }
};

Dispose disposal(t_atom_long listflags, t_atom_long elementflags) {
  if ((listflags | elementflags) & (ownflag_reference | ownflag_data)) return Dispose::Keep;
  return (listflags & ownflag_memory) ? Dispose::Memory : Dispose::Object;
}

Dispose disposal(const t_linklist *x, const t_llelem *e) { return disposal(x->flags, e->flags); }

std::mutex *walkRecordLock(t_linklist *x) {
  if (x->locktype == 1 && x->lock) return &static_cast<RwLock *>(x->lock)->walks;
  return nullptr;
}

void pushRecord(t_linklist *x, WalkRecord *rec) {
  std::mutex *m = walkRecordLock(x);
  if (m) m->lock();
  rec->next = x->walks;
  x->walks = rec;
  if (m) m->unlock();
}

void addToGrave(WalkRecord *rec, t_llelem *first, t_llelem *last) {
  if (rec->graveLast)
    rec->graveLast->next = first;
  else
    rec->graveFirst = first;
  rec->graveLast = last;
}

// Takes the walk's record off the list; the elements it kept go to another
// walk still running, or, with none left, to the caller (null when none).
t_llelem *popRecord(t_linklist *x, WalkRecord *rec) {
  std::mutex *m = walkRecordLock(x);
  if (m) m->lock();
  for (WalkRecord **p = &x->walks; *p; p = &(*p)->next) {
    if (*p == rec) {
      *p = rec->next;
      break;
    }
  }
  t_llelem *grave = rec->graveFirst;
  if (grave && x->walks) {
    addToGrave(x->walks, grave, rec->graveLast);
    grave = nullptr;
  }
  if (m) m->unlock();
  return grave;
}

// Whether an element must stay linked for a running walk. Called with the
// list locked exclusively, so no walk changes its record meanwhile. `self`
// is the walk removing the element it visits (prune), else null.
bool mustDefer(const t_linklist *x, const t_llelem *e, const WalkRecord *self) {
  if (x->walkcount.load(std::memory_order_acquire) == 0) return false;
  if (!self && e != x->visiting.load(std::memory_order_relaxed)) return true;
  for (const WalkRecord *w = x->walks; w; w = w->next)
    if (w->successor == e || (w != self && w->keepsCurrent && w->current == e)) return true;
  return false;
}

void unlink(t_linklist *x, t_llelem *e) {
  if (e->prev)
    e->prev->next = e->next;
  else
    x->first = e->next;
  if (e->next)
    e->next->prev = e->prev;
  else
    x->last = e->prev;
  x->count.fetch_sub(1, std::memory_order_relaxed);
  t_llelem *cached = e;
  x->cache.compare_exchange_strong(cached, nullptr, std::memory_order_relaxed);
}

// Takes an element out under the exclusive lock: at once, or emptied and
// left linked for a running walk. With `freeing`, the value is handed to
// the Removal to be freed by the flags; otherwise it is only dropped.
Removal takeOut(t_linklist *x, t_llelem *e, bool freeing, const WalkRecord *self) {
  Removal r;
  r.value = e->value;
  r.how = freeing ? disposal(x, e) : Dispose::Keep;
  if (mustDefer(x, e, self)) {
    e->value = nullptr;
    e->deferred |= kDeferred;
    x->pending = 1;
    r.deferred = true;
    return r;
  }
  unlink(x, e);
  r.list = x;
  r.element = e;
  return r;
}

void linkBefore(t_linklist *x, t_llelem *e, t_llelem *anchor) {
  linkAfter(x, e, anchor ? anchor->prev : x->last);
}

t_llelem *elementAt(const t_linklist *x, long index) {
  if (index < 0) return nullptr;
  t_llelem *e = x->first;
  for (; e && index > 0; --index) e = e->next;
  return e;
}

t_llelem *findValue(t_linklist *x, void *value) {
  t_llelem *cached = x->cache.load(std::memory_order_relaxed);
  if (cached && cached->value == value) return cached;
  for (t_llelem *e = x->first; e; e = e->next) {
    if (e->value == value) {
      x->cache.store(e, std::memory_order_relaxed);
      return e;
    }
  }
  return nullptr;
}

// Step 5 of every walk: once the last walk has ended, unlink and free the
// elements that were emptied while it ran.
void purgeDeferred(t_linklist *x) {
  t_llelem *doomed = nullptr;
  {
    Guard g(x, true);
    if (!x->pending || x->walkcount.load(std::memory_order_acquire) != 0) return;
    x->pending = 0;
    for (t_llelem *e = x->first, *next; e; e = next) {
      next = e->next;
      if (!(e->deferred & kDeferred)) continue;
      unlink(x, e);
      e->next = doomed;
      doomed = e;
    }
  }
  for (t_llelem *e = doomed, *next; e; e = next) {
    next = e->next;
    releaseElement(x, e);
  }
}

enum class Step { Continue, Stop, Remove };

// The walk behind funall, methodall and prune: `visit` runs with the lock
// released and answers whether to go on, stop, or remove the value visited.
template <typename Visit>
long walk(t_linklist *x, bool exclusive, bool keepsCurrent, bool freeRemoved, Visit visit) {
  WalkRecord rec{nullptr, nullptr, nullptr, keepsCurrent, nullptr, nullptr};
  long stopped = 0;
  Guard g(x, exclusive);
  t_llelem *saved = x->visiting.load(std::memory_order_relaxed);
  x->walkcount.fetch_add(1, std::memory_order_acq_rel);
  pushRecord(x, &rec);
  for (t_llelem *e = x->first; e;) {
    void *value = e->value;
    rec.successor = e->next;
    x->visiting.store(e, std::memory_order_relaxed);
    if (!value) {
      e = rec.successor;
      continue;
    }
    rec.current = e;
    g.unlock();
    Step step = visit(value);
    g.lock();
    if (step == Step::Remove) {
      Removal r = takeOut(x, e, freeRemoved, &rec);
      rec.current = nullptr;
      g.unlock();
      r.finish();
      g.lock();
    }
    rec.current = nullptr;
    e = rec.successor;
    if (step == Step::Stop) {
      stopped = 1;
      break;
    }
  }
  rec.successor = nullptr;
  t_llelem *grave = popRecord(x, &rec);
  x->visiting.store(saved, std::memory_order_relaxed);
  g.unlock();
  // No walk is left that could step on them.
  freeChain(x, grave);
  x->walkcount.fetch_sub(1, std::memory_order_acq_rel);
  purgeDeferred(x);
  return stopped;
}

// Removal of one element found under the exclusive lock; -1 when deferred.
template <typename Find>
t_atom_long removeOne(t_linklist *x, bool freeing, bool chucking, Find find, t_atom_long done) {
  Removal r;
  {
    Guard g(x, true);
    t_llelem *e = find();
    if (!e) return -1;
    if (chucking) e->flags |= ownflag_reference;
    r = takeOut(x, e, freeing, nullptr);
    if (!r.deferred && done < 0) done = x->count.load(std::memory_order_relaxed);
  }
  r.finish();
  return r.deferred ? -1 : done;
}

// Bottom-up merge sort of the links (run length doubling until a pass makes
// at most one merge); the left run's element goes first when cmp(left,
// right) is non-zero. Relinks in place, allocates nothing.
void sortLinks(t_linklist *x, t_cmpfn cmp) {
  t_llelem *list = x->first;
  if (!list) return;
  for (long run = 1;; run *= 2) {
    t_llelem *p = list, *tail = nullptr;
    list = nullptr;
    long merges = 0;
    while (p) {
      ++merges;
      t_llelem *q = p;
      long psize = 0;
      while (psize < run && q) {
        ++psize;
        q = q->next;
      }
      long qsize = run;
      while (psize > 0 || (qsize > 0 && q)) {
        t_llelem *e;
        if (psize == 0 || (qsize > 0 && q && !invoke<long>(cmp, p->value, q->value))) {
          e = q;
          q = q->next;
          --qsize;
        } else {
          e = p;
          p = p->next;
          --psize;
        }
        if (tail)
          tail->next = e;
        else
          list = e;
        e->prev = tail;
        tail = e;
      }
      p = q;
    }
    tail->next = nullptr;
    if (merges <= 1) {
      x->first = list;
      x->last = tail;
      return;
    }
  }
}

template <bool After>
t_llelem *moveNextTo(t_linklist *x, void *value, void *anchor) {
  if (!x) return nullptr;
  Guard g(x, true);
  t_llelem *e = findValue(x, value);
  t_llelem *at = findValue(x, anchor);
  if (!e || !at) return nullptr;
  if (e == at) return e;
  unlink(x, e);
  if (After)
    linkAfter(x, e, at);
  else
    linkBefore(x, e, at);
  return e;
}

// Fills in a list whose object header is made; false when its lock
// cannot be made.
bool initList(t_linklist *x, t_atom_long locktype, t_atom_long readonly, bool withLock) {
  void *lock = withLock ? makeLock(locktype) : nullptr;
  if (withLock && !lock && (locktype == 0 || locktype == 1)) return false;
  initFields(x, locktype, readonly, lock);
  return true;
}

t_linklist *makeList(t_atom_long locktype, t_atom_long readonly, bool withLock) {
  if (withLock && locktype == 0 && !zel::records::subclassPending(listClass())) {
    // One block for the list and its mutex.
    auto *x = zel::records::newWithRoom<t_linklist>(listClass(), sizeof(MutexLock));
    if (!x) return nullptr;
    initList(x, 0, readonly, false);
    x->lock = new (lockAfter(x)) MutexLock;
    return x;
  }
  auto *x = static_cast<t_linklist *>(object_alloc(listClass()));
  if (!x) return nullptr;
  if (!initList(x, locktype, readonly, withLock)) {
    sysmem_freeptr(x);
    return nullptr;
  }
  return x;
}

}  // namespace

bool detachAll(t_linklist *x, t_llelem **chain, t_atom_long *flags) {
  Guard g(x, true);
  if (x->walkcount.load(std::memory_order_acquire) != 0) return false;
  *chain = x->first;
  *flags = x->flags;
  x->pending = 0;
  x->count.store(0, std::memory_order_relaxed);
  x->first = x->last = nullptr;
  x->cache.store(nullptr, std::memory_order_relaxed);
  x->visiting.store(nullptr, std::memory_order_relaxed);
  return true;
}

t_linklist *placeReadonly(void *at, t_atom_long readonly, void *lockAt) {
  static t_class *const c = listClass();
  auto *x = static_cast<t_linklist *>(at);
  zel::records::placeHeader(&x->ob, c);
  if (readonly || lockAt) {
    void *lock = readonly ? nullptr : reinterpret_cast<void *>(reinterpret_cast<uintptr_t>(new (lockAt) MutexLock) | kKeptMark);
    initFields(x, 0, readonly, lock);
    return x;
  }
  return initList(x, 0, readonly, true) ? x : nullptr;
}

void appendKeptLocked(t_linklist *x, t_llelem *e) {
  Guard g(x, true);
  linkAfter(x, e, x->last);
}

bool lockKept(const t_linklist *x) { return !x->lock || kept(x->lock); }

void freeChain(t_linklist *x, t_llelem *chain) {
  for (t_llelem *e = chain, *next; e; e = next) {
    next = e->next;
    releaseElement(x, e);
  }
}

namespace {

Block *startBlock(void *at, t_atom_long count) {
  auto *b = static_cast<Block *>(at);
  b->room = count;
  new (&b->used) std::atomic<t_atom_long>(0);
  return b;
}

void useBlock(t_linklist *x, Block *b) {
  x->block = b;
  x->room.store(kBlock, std::memory_order_relaxed);
}

}  // namespace

t_linklist *placeWithRoom(void *at, t_atom_long readonly, t_atom_long count, void *lockAt) {
  t_linklist *x = placeReadonly(at, readonly, lockAt);
  if (x && count > 1)
    useBlock(x, startBlock(x + 1, count));
  else if (x && count == 1)
    x->room.store(kInsideFree, std::memory_order_relaxed);  // as reserve gives a new list
  return x;
}

t_linklist *newReadonlyWithRoom(t_atom_long readonly, t_atom_long count) {
  if (count <= 1) {
    t_linklist *x = makeList(0, readonly, readonly == 0);
    reserve(x, count);
    return x;
  }
  auto *at = sysmem_newptr((t_ptr_size)roomBytes(count));
  if (!at) return nullptr;
  t_linklist *x = placeWithRoom(at, readonly, count);
  if (!x) sysmem_freeptr(at);
  return x;
}

void reserve(t_linklist *x, t_atom_long count) {
  if (!x || x->room.load(std::memory_order_relaxed) != kNoRoom || x->first || count <= 0) return;
  if (count == 1) {
    x->room.store(kInsideFree, std::memory_order_relaxed);
    return;
  }
  void *at = sysmem_newptr((t_ptr_size)(sizeof(Block) + (size_t)count * sizeof(t_llelem)));
  if (at) useBlock(x, startBlock(at, count));
}

void reserveElements(t_linklist *x, t_atom_long count) { reserve(x, count); }

t_class *listClass() {
  static t_class *c = [] {
    t_class *k = class_new("linklist", asMethod(linklist_new), asMethod(linklist_free),
                           sizeof(t_linklist), nullptr, atomtype_cant, 0);
    if (k) k->flags |= CLASS_FLAG_NOZERO;
    return k;
  }();
  return c;
}

}  // namespace zel::linklist

using namespace zel::linklist;
using zel::invoke;

extern "C" {

t_linklist *linklist_new(void) { return makeList(0, 0, true); }

t_linklist *linklist_new_locktype(long locktype) { return makeList(locktype, 0, true); }

t_linklist *linklist_new_readonly(long readonly) { return makeList(0, readonly, readonly == 0); }

void linklist_free(t_linklist *x) {
  if (!x) return;
  // No one else may use a list being freed: one already emptied (a table's
  // slot lists are) has nothing to clear.
  if (x->first || x->walkcount.load(std::memory_order_acquire) != 0) linklist_clear(x);
  destroyLock(x);
  // A block right after the list in its own block goes with it.
  if (x->room.load(std::memory_order_relaxed) == kBlock && x->block != reinterpret_cast<Block *>(x + 1))
    sysmem_freeptr(x->block);
  x->room.store(kNoRoom, std::memory_order_relaxed);
}

void linklist_chuck(t_linklist *x) {
  if (!x) return;
  {
    Guard g(x, true);
    for (t_llelem *e = x->first; e; e = e->next) e->value = nullptr;
  }
  freeobject(&x->ob);
}

void linklist_clear(t_linklist *x) {
  if (!x) return;
  t_llelem *chain = nullptr;
  t_atom_long flags = 0;
  if (detachAll(x, &chain, &flags)) {
    for (t_llelem *e = chain, *next; e; e = next) {
      next = e->next;
      Removal r;
      r.value = e->value;
      if (e->value) r.how = disposal(flags, e->flags);
      r.list = x;
      r.element = e;
      r.finish();
    }
    return;
  }
  // A walk runs: elements it may step on stay linked, emptied, until it ends.
  // Room for the values to free once the lock is released; a value that
  // finds no room (memory short, or the list grew meanwhile) is freed at once.
  t_atom_long room = x->count.load(std::memory_order_relaxed) + 8;
  std::unique_ptr<Removal[]> values(new (std::nothrow) Removal[room]);
  if (!values) room = 0;
  t_atom_long held = 0;
  t_llelem *doomed = nullptr;
  {
    Guard g(x, true);
    for (t_llelem *e = x->first, *next; e; e = next) {
      next = e->next;
      Removal r = takeOut(x, e, true, nullptr);
      r.element = nullptr;
      if (!r.deferred) {
        e->next = doomed;
        doomed = e;
      }
      if (held < room)
        values[held++] = r;
      else
        r.finish();
    }
    // Emptied elements kept for a walk go with the walks; when none has a
    // record any more (one ending), none can step on them.
    if (x->first && x->walks) {
      addToGrave(x->walks, x->first, x->last);
    } else if (x->first) {
      x->last->next = doomed;
      doomed = x->first;
    }
    x->count.store(0, std::memory_order_relaxed);
    x->first = x->last = nullptr;
    x->cache.store(nullptr, std::memory_order_relaxed);
    x->visiting.store(nullptr, std::memory_order_relaxed);
  }
  for (t_llelem *e = doomed, *next; e; e = next) {
    next = e->next;
    releaseElement(x, e);
  }
  for (t_atom_long i = 0; i < held; ++i) values[i].finish();
}

void linklist_flags(t_linklist *x, long flags) {
  if (!x) return;
  Guard g(x, true);
  x->flags = flags;
}

t_atom_long linklist_getflags(t_linklist *x) {
  if (!x) return 0;
  Guard g(x, false);
  return x->flags;
}

long linklist_objptrflags(t_linklist *x, void *value, long flags) {
  if (!x) return 0;
  Guard g(x, true);
  if (t_llelem *e = findValue(x, value)) e->flags = flags;
  return 0;
}

long linklist_getobjptrflags(t_linklist *x, void *value) {
  if (!x) return 0;
  Guard g(x, false);
  t_llelem *e = findValue(x, value);
  return e ? (long)e->flags : 0;
}

void linklist_readonly(t_linklist *x, long readonly) {
  if (!x) return;
  if (x->locktype == 0) {
    // The switch waits for operations under way; while read-only no
    // operation locks. It never holds the mutex between calls, so it may be
    // turned on and off from different threads.
    if (!x->lock && !readonly) x->lock = makeLock(0);
    if (x->lock && !x->readonly.load(std::memory_order_relaxed)) {
      std::lock_guard<zel::sys::QuickMutex> hold(mutexAt(x->lock)->m);
      x->readonly.store(readonly, std::memory_order_relaxed);
    } else {
      x->readonly.store(readonly, std::memory_order_relaxed);
    }
    return;
  }
  if (x->locktype == 1 && !x->lock && !readonly) x->lock = makeLock(1);
  Guard g(x, true);
  x->readonly.store(readonly, std::memory_order_relaxed);
}

long linklist_isiterating(t_linklist *x) {
  return x ? x->walkcount.load(std::memory_order_relaxed) : 0;
}

t_atom_long linklist_getsize(t_linklist *x) {
  return x ? x->count.load(std::memory_order_relaxed) : 0;
}

t_atom_long linklist_append(t_linklist *x, void *value) {
  if (!x) return -1;
  t_llelem *e = newElement(x, value);
  if (!e) return -1;
  Guard g(x, true);
  linkAfter(x, e, x->last);
  return x->count.load(std::memory_order_relaxed);
}

void linklist_append_unique(t_linklist *x, void *value) {
  if (!x) return;
  t_llelem *e = newElement(x, value);
  if (!e) return;
  {
    Guard g(x, true);
    if (!findValue(x, value)) {
      linkAfter(x, e, x->last);
      return;
    }
  }
  releaseElement(x, e);
}

t_atom_long linklist_insertindex(t_linklist *x, void *value, long index) {
  if (!x) return -1;
  t_llelem *e = newElement(x, value);
  if (!e) return -1;
  Guard g(x, true);
  if (index <= 0 || !x->first) {
    linkAfter(x, e, nullptr);
    return 0;
  }
  t_llelem *at = x->first;
  long pos = 0;
  while (pos < index && at->next) {
    at = at->next;
    ++pos;
  }
  if (pos == index) {
    linkBefore(x, e, at);
    return index;
  }
  linkAfter(x, e, at);
  return pos;
}

t_atom_long linklist_insert_sorted(t_linklist *x, void *value, t_cmpfn cmp) {
  if (!x) return -1;
  t_llelem *e = newElement(x, value);
  if (!e) return -1;
  Guard g(x, true);
  t_atom_long index = 0;
  t_llelem *at = x->first;
  for (; at; at = at->next, ++index)
    if (at->value && invoke<long>(cmp, value, at->value)) break;
  linkBefore(x, e, at);
  return index;
}

t_llelem *linklist_insertafterobjptr(t_linklist *x, void *value, void *anchor) {
  if (!x || !anchor) return nullptr;
  t_llelem *e = newElement(x, value);
  if (!e) return nullptr;
  {
    Guard g(x, true);
    if (t_llelem *at = findValue(x, anchor)) {
      linkAfter(x, e, at);
      return e;
    }
  }
  releaseElement(x, e);
  return nullptr;
}

t_llelem *linklist_insertbeforeobjptr(t_linklist *x, void *value, void *anchor) {
  if (!x || !anchor) return nullptr;
  t_llelem *e = newElement(x, value);
  if (!e) return nullptr;
  {
    Guard g(x, true);
    if (t_llelem *at = findValue(x, anchor)) {
      linkBefore(x, e, at);
      return e;
    }
  }
  releaseElement(x, e);
  return nullptr;
}

void *linklist_getindex(t_linklist *x, long index) {
  if (!x) return nullptr;
  Guard g(x, false);
  t_llelem *e = elementAt(x, index);
  return e ? e->value : nullptr;
}

t_atom_long linklist_objptr2index(t_linklist *x, void *value) {
  if (!x) return -1;
  Guard g(x, false);
  t_atom_long index = 0;
  for (t_llelem *e = x->first; e; e = e->next, ++index)
    if (e->value == value) return index;
  return -1;
}

t_llelem *linklist_objptr2nodeptr(t_linklist *x, void *value) {
  if (!x) return nullptr;
  Guard g(x, false);
  return findValue(x, value);
}

t_atom_long linklist_findfirst(t_linklist *x, void **out, t_cmpfn test, void *arg) {
  if (out) *out = nullptr;
  if (!x) return -1;
  Guard g(x, false);
  t_atom_long index = 0;
  for (t_llelem *e = x->first; e; e = e->next, ++index) {
    if (e->value && invoke<long>(test, e->value, arg)) {
      if (out) *out = e->value;
      return index;
    }
  }
  return -1;
}

void linklist_findall(t_linklist *x, t_linklist **out, t_cmpfn test, void *arg) {
  if (!x || !out) return;
  Guard g(x, false);
  for (t_llelem *e = x->first; e; e = e->next) {
    if (!e->value || !invoke<long>(test, e->value, arg)) continue;
    if (!*out && !(*out = linklist_new())) return;
    linklist_append(*out, e->value);
  }
}

long linklist_match(void *a, void *b) { return a == b; }

t_atom_long linklist_findfirst_hashkey(t_linklist *x, void **out, t_symbol *key) {
  if (out) *out = nullptr;
  if (!x) return -1;
  Guard g(x, false);
  t_atom_long index = 0;
  for (t_llelem *e = x->first; e; e = e->next, ++index) {
    auto *entry = static_cast<t_hashtab_entry *>(e->value);
    if (entry && entry->key == key) {
      if (out) *out = entry;
      return index;
    }
  }
  return -1;
}

long linklist_prev(t_linklist *x, void *value, void **out) {
  if (out) *out = nullptr;
  if (!x) return 0;
  Guard g(x, false);
  t_llelem *e = findValue(x, value);
  if (e && e->prev) {
    if (out) *out = e->prev->value;
    x->cache.store(e->prev, std::memory_order_relaxed);
  }
  return 0;
}

long linklist_next(t_linklist *x, void *value, void **out) {
  if (out) *out = nullptr;
  if (!x) return 0;
  Guard g(x, false);
  t_llelem *e = findValue(x, value);
  if (e && e->next) {
    if (out) *out = e->next->value;
    x->cache.store(e->next, std::memory_order_relaxed);
  }
  return 0;
}

long linklist_last(t_linklist *x, void **out) {
  if (out) *out = nullptr;
  if (!x) return 0;
  Guard g(x, false);
  if (x->last) {
    if (out) *out = x->last->value;
    x->cache.store(x->last, std::memory_order_relaxed);
  }
  return 0;
}

t_atom_long linklist_makearray(t_linklist *x, void **array, long limit) {
  if (!x || !array) return -1;
  Guard g(x, false);
  if (!x->first) return -1;
  t_atom_long n = 0;
  for (t_llelem *e = x->first; e && n < limit; e = e->next) array[n++] = e->value;
  return n;
}

t_atom_long linklist_makeatomarray(t_linklist *x, long limit, t_atom *atoms) {
  if (!x || !atoms) return -1;
  Guard g(x, false);
  if (!x->first) return -1;
  t_atom_long n = 0;
  for (t_llelem *e = x->first; e && n < limit; e = e->next, ++n) {
    atoms[n].a_type = atomtype_obj;
    atoms[n].a_w.w_obj = static_cast<t_object *>(e->value);
  }
  return n;
}

t_atom_long linklist_chuckindex(t_linklist *x, long index) {
  if (!x) return -1;
  return removeOne(x, false, true, [&] { return elementAt(x, index); }, index);
}

long linklist_chuckobject(t_linklist *x, void *value) {
  if (!x) return -1;
  Removal r;
  {
    Guard g(x, true);
    t_llelem *e = findValue(x, value);
    if (!e) return -1;
    r = takeOut(x, e, false, nullptr);
  }
  r.finish();
  return 0;
}

t_atom_long linklist_chuckptr(t_linklist *x, t_llelem *element) {
  if (!x || !element) return -1;
  return removeOne(x, false, false, [&] { return element; }, -1);
}

t_atom_long linklist_removenode(t_linklist *x, t_llelem *element) {
  if (!x || !element) return -1;
  Guard g(x, true);
  if (!x->first) return -1;
  unlink(x, element);
  return x->count.load(std::memory_order_relaxed);
}

t_atom_long linklist_deleteindex(t_linklist *x, long index) {
  if (!x) return -1;
  return removeOne(x, true, false, [&] { return elementAt(x, index); }, index);
}

long linklist_deleteobject(t_linklist *x, void *value) {
  if (!x) return -1;
  Removal r;
  {
    Guard g(x, true);
    t_llelem *e = findValue(x, value);
    if (!e) return -1;
    r = takeOut(x, e, true, nullptr);
  }
  r.finish();
  return 0;
}

void linklist_prune(t_linklist *x, t_cmpfn test, void *arg, long flags) {
  if (!x) return;
  walk(x, true, true, !(flags & 1), [&](void *value) {
    return invoke<long>(test, value, arg) ? Step::Remove : Step::Continue;
  });
}

long linklist_substitute(t_linklist *x, void *value, void *newvalue) {
  if (!x) return 0;
  Guard g(x, true);
  if (t_llelem *e = findValue(x, value)) e->value = newvalue;
  return 0;
}

t_llelem *linklist_moveafterobjptr(t_linklist *x, void *value, void *anchor) {
  return moveNextTo<true>(x, value, anchor);
}

t_llelem *linklist_movebeforeobjptr(t_linklist *x, void *value, void *anchor) {
  return moveNextTo<false>(x, value, anchor);
}

void linklist_swap(t_linklist *x, long a, long b) {
  if (!x) return;
  Guard g(x, true);
  t_llelem *ea = elementAt(x, a), *eb = elementAt(x, b);
  if (!ea || !eb) return;
  void *v = ea->value;
  ea->value = eb->value;
  eb->value = v;
}

void linklist_reverse(t_linklist *x) {
  if (!x) return;
  Guard g(x, true);
  for (t_llelem *e = x->first, *next; e; e = next) {
    next = e->next;
    e->next = e->prev;
    e->prev = next;
  }
  t_llelem *first = x->first;
  x->first = x->last;
  x->last = first;
}

void linklist_rotate(t_linklist *x, long n) {
  if (!x) return;
  Guard g(x, true);
  if (x->count.load(std::memory_order_relaxed) < 2) return;
  for (; n > 0; --n) {
    t_llelem *e = x->last;
    unlink(x, e);
    linkAfter(x, e, nullptr);
  }
  for (; n < 0; ++n) {
    t_llelem *e = x->first;
    unlink(x, e);
    linkAfter(x, e, x->last);
  }
}

void linklist_shuffle(t_linklist *x) {
  if (!x) return;
  t_atom_long count = linklist_getsize(x);
  for (t_atom_long i = 0; i < count; ++i) {
    t_atom_long r = (t_atom_long)rerand() % count;
    linklist_swap(x, (long)i, (long)r);
  }
}

void linklist_sort(t_linklist *x, t_cmpfn cmp) {
  if (!x) return;
  Guard g(x, true);
  sortLinks(x, cmp);
}

long linklist_issorted(t_linklist *x, t_cmpfn cmp) {
  if (!x) return 1;
  Guard g(x, false);
  for (t_llelem *e = x->first; e && e->next; e = e->next)
    if (!invoke<long>(cmp, e->value, e->next->value)) return 0;
  return 1;
}

t_zel_err linklist_funall(t_linklist *x, method fn, void *arg) {
  linklist_funall_imp(x, fn, arg, 0);
  return 0;
}

long linklist_funall_break(t_linklist *x, method fn, void *arg) {
  return linklist_funall_imp(x, fn, arg, 1);
}

long linklist_funall_imp(t_linklist *x, method fn, void *arg, long stop) {
  if (!x) return 0;
  return walk(x, false, false, false, [&](void *value) {
    long r = invoke<long>(fn, value, arg);
    return (stop && r) ? Step::Stop : Step::Continue;
  });
}

void *linklist_funindex(t_linklist *x, long index, method fn, void *arg) {
  if (!x) return nullptr;
  void *value;
  {
    Guard g(x, false);
    t_llelem *e = elementAt(x, index);
    value = e ? e->value : nullptr;
  }
  return value ? invoke(fn, value, arg) : nullptr;
}

void linklist_methodall_imp(t_linklist *x, t_symbol *s, void *a1, void *a2, void *a3, void *a4,
                            void *a5, void *a6, void *a7, void *a8) {
  if (!x || (linklist_getflags(x) & (ownflag_data | ownflag_memory))) return;
  walk(x, false, false, false, [&](void *value) {
    object_method_imp(value, s, a1, a2, a3, a4, a5, a6, a7, a8);
    return Step::Continue;
  });
}

void linklist_methodall(t_linklist *x, t_symbol *s, ...) {
  void *a[8];
  va_list ap;
  va_start(ap, s);
  zel::readPointerArgs(ap, a, 8);
  va_end(ap);
  linklist_methodall_imp(x, s, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
}

void *linklist_methodindex(t_linklist *x, t_atom_long index, t_symbol *s, ...) {
  void *a[7];
  va_list ap;
  va_start(ap, s);
  zel::readPointerArgs(ap, a, 7);
  va_end(ap);
  return linklist_methodindex_imp(x, index, s, a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
}

void *linklist_methodindex_imp(t_linklist *x, t_atom_long index, t_symbol *s, void *a1, void *a2,
                               void *a3, void *a4, void *a5, void *a6, void *a7) {
  if (!x || (linklist_getflags(x) & (ownflag_data | ownflag_memory))) return nullptr;
  void *value = linklist_getindex(x, (long)index);
  return value ? object_method_imp(value, s, a1, a2, a3, a4, a5, a6, a7, nullptr) : nullptr;
}

}  // extern "C"

namespace zel::linklist {

void initclass() {
  zel::classes::addCantMethods(listClass(), {
      {"append", asMethod(linklist_append)},
      {"insert", asMethod(linklist_insertindex)},
      {"delete", asMethod(linklist_deleteindex)},
      {"chuck", asMethod(linklist_chuck)},
      {"chuckindex", asMethod(linklist_chuckindex)},
      {"clear", asMethod(linklist_clear)},
      {"getsize", asMethod(linklist_getsize)},
      {"getindex", asMethod(linklist_getindex)},
      {"objptr2index", asMethod(linklist_objptr2index)},
      {"makearray", asMethod(linklist_makearray)},
      {"reverse", asMethod(linklist_reverse)},
      {"rotate", asMethod(linklist_rotate)},
      {"shuffle", asMethod(linklist_shuffle)},
      {"swap", asMethod(linklist_swap)},
      {"findfirst", asMethod(linklist_findfirst)},
      {"findall", asMethod(linklist_findall)},
      {"methodall", asMethod(linklist_methodall)},
      {"methodindex", asMethod(linklist_methodindex)},
      {"sort", asMethod(linklist_sort)},
      {"funall", asMethod(linklist_funall)},
      {"funallsafe", asMethod(linklist_funall)},
      {"funall_break", asMethod(linklist_funall_break)},
      {"funindex", asMethod(linklist_funindex)},
      {"substitute", asMethod(linklist_substitute)},
      {"prev", asMethod(linklist_prev)},
      {"next", asMethod(linklist_next)},
      {"last", asMethod(linklist_last)},
      {"readonly", asMethod(linklist_readonly)},
      {"flags", asMethod(linklist_flags)},
      {"getflags", asMethod(linklist_getflags)},
      {"objptrflags", asMethod(linklist_objptrflags)},
      {"getobjptrflags", asMethod(linklist_getobjptrflags)},
      {"isiterating", asMethod(linklist_isiterating)},
  });
}

}  // namespace zel::linklist
