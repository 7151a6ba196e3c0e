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
struct Block;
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
  // Beyond the fields of the record: what `inside` holds (zel::linklist::Room),
  // in the room that pending's alignment leaves after walkcount.
  std::atomic<uint32_t> room;
  t_atom_long pending;
  t_atom_long locktype;
  // The walks in progress: each knows the element it visits and the one it
  // goes on with, and keeps the emptied elements that a clear during a walk
  // took off the list but that a walk may still step on.
  zel::linklist::WalkRecord *walks;
  // Elements a list made for a known number of values takes (reserve): the
  // one kept here serves a table's slot list, which mostly holds one value,
  // and is taken again once let go; longer lists get a block, named here,
  // whose elements are never freed one by one. Unused by most lists.
  union {
    t_llelem inside;
    zel::linklist::Block *block;
  };
};

namespace zel::linklist {

// Gives a list that has no elements yet one block for the elements of its
// first `count` values (else it goes on with single blocks): for a list
// filled at once, such as a patcher's boxes as it loads. The block's
// elements go with the list, not one by one, so it is only for lists whose
// elements never leave them (linklist_removenode hands its element to the
// caller).
void reserveElements(t_linklist *x, t_atom_long count);

// Holds the list's lock for reading (shared) or changing (exclusive) while
// alive; takes nothing for lists without a lock or read-only mutex lists.
class Guard {
 public:
  Guard(t_linklist *x, bool exclusive) : x_(x), exclusive_(exclusive) { lock(); }
  ~Guard() { unlock(); }
  Guard(const Guard &) = delete;
  Guard &operator=(const Guard &) = delete;
  // Inline for the lists with nothing to take (read documents, unlocked
  // lists): a walk asks once per element.
  void lock() {
    if (x_->lock && !held_) lockHeld();
  }
  void unlock() {
    if (held_) unlockHeld();
  }

 private:
  void lockHeld();
  void unlockHeld();
  t_linklist *x_;
  bool exclusive_;
  bool held_ = false;
};

}  // namespace zel::linklist
