// The list and element records and the list's lock guard, which the
// patcher library's box list walks by element (never included by plug-ins
// or by zel/zel.h).
#pragma once

#include <atomic>
#include <cstdint>

#include "zel/class.h"
#include "zel/linklist.h"

struct _llelem {
  void *value;  // null once emptied
  t_llelem *next;
  t_llelem *prev;
  t_atom_long flags;
  t_atom_long deferred;  // removed during a walk: unlinked when the last walk ends
};

namespace zel::linklist {
struct WalkRecord;
}

struct _linklist {
  t_object ob;
  std::atomic<t_atom_long> count;
  t_llelem *first;
  t_llelem *last;
  std::atomic<t_atom_long> readonly;
  void *lock;
  std::atomic<t_llelem *> cache;
  t_atom_long flags;
  std::atomic<t_llelem *> visiting;
  std::atomic<int32_t> walkcount;
  t_atom_long pending;
  t_atom_long locktype;
  // Beyond the fields above: the walks in progress (each knows the element
  // it visits and the one it goes on with), and the emptied elements that a
  // clear during a walk took off the list but that a walk may still step on.
  zel::linklist::WalkRecord *walks;
  t_llelem *graveyard_first;
  t_llelem *graveyard_last;
  // Elements a list made for a known number of values takes in turn
  // (reserve): the two inside the list serve a table's slot lists, which
  // mostly hold one or two, and a block the longer ones. They are never
  // freed one by one; the block goes with the list. Null for most lists.
  t_llelem *pool;
  std::atomic<t_atom_long> pool_used;
  t_atom_long pool_room;
  t_llelem inside[2];
};

namespace zel::linklist {

// Holds the list's lock for reading (shared) or changing (exclusive) while
// alive; takes nothing for lists without a lock or read-only mutex lists.
class Guard {
 public:
  Guard(t_linklist *x, bool exclusive) : x_(x), exclusive_(exclusive) { lock(); }
  ~Guard() { unlock(); }
  Guard(const Guard &) = delete;
  Guard &operator=(const Guard &) = delete;
  void lock();
  void unlock();

 private:
  t_linklist *x_;
  bool exclusive_;
  bool held_ = false;
};

}  // namespace zel::linklist
