// The list and element records, for the kernel files that build on lists
// (hash tables take a slot list's lock to read and replace entry values).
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

// The class record, made on first use so that lists can exist before the
// class registers; linklist_initclass adds the methods.
t_class *listClass();
void initclass();

// Makes a list in memory the caller provides (sizeof(t_linklist) bytes),
// as linklist_new_readonly would, for the owner of a block of lists; the
// list is ended with linklist_free and the caller keeps the memory.
t_linklist *placeReadonly(void *at, t_atom_long readonly);

// Takes every element off a list that no walk is using, in one step under
// its lock: the list is empty afterwards and the caller owns the chain
// (linked by next, emptied elements included), whose values it disposes of
// after the lock is released and whose elements it frees with freeChain.
// *flags receives the list's free flags. False, and nothing taken, while a
// walk runs: the caller then removes element by element.
bool detachAll(t_linklist *x, t_llelem **chain, t_atom_long *flags);
void freeChain(t_linklist *x, t_llelem *chain);
// Lets go of an element that is off the list (or detached with it).
void releaseElement(t_linklist *x, t_llelem *e);
// Gives a list that has no elements yet room for `count` of them (inside
// the list for two or fewer, else in one block); without memory it goes on
// with single blocks. Only for lists whose elements never leave them
// (linklist_removenode hands its element to the caller).
void reserve(t_linklist *x, t_atom_long count);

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
