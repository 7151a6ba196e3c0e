// The text object's record, for kernel files that read strings in bulk
// (dictionaries, the JSON layer), for the string objects of the patcher
// library and for tests of its growth rule (never included by plug-ins or
// by zel/zel.h).
#pragma once

#include <cassert>

#include "zel/host/lockhold.h"
#include "zel/class.h"
#include "zel/zelstring.h"

// Invariant: with text non-null, text[length] is the nul and
// length + 1 <= capacity; without text, length and capacity are 0.
struct _string {
  t_object ob;
  char *text;
  t_atom_long capacity;
  t_atom_long length;
  char flags;  // bit 0: locking on
  t_systhread_rwlock lock;
};

namespace zel::string {

constexpr char kLocking = 0x1;

// The class record, made on first use so that strings can exist before
// string_initclass registers it.
t_class *stringClass();

// Whether x is a living object of this class (not the box class of the
// same name).
bool isKernelString(const t_object *x);

inline bool lockingOn(const t_string *x) { return (x->flags & kLocking) && x->lock; }

// The write lock is not recursive: a locking reader or writer on a string
// whose write lock this thread holds would never return. Debug builds keep
// the strings each thread holds for writing and assert the rule.
#ifndef NDEBUG
void noteWriteLock(const t_string *x, bool held);
bool writeLockedHere(const t_string *x);
#define ZEL_STRING_ASSERT_NOT_WRITE_LOCKED(x)                                                     \
  assert(!zel::string::writeLockedHere(x) &&                                                      \
         "locking string call while this thread holds its write lock: use the _nolock forms")
#else
inline void noteWriteLock(const t_string *, bool) {}
#define ZEL_STRING_ASSERT_NOT_WRITE_LOCKED(x) ((void)0)
#endif

// The string's lock while locking is on, else null: what RwHold holds for
// one operation. Asserts this thread does not hold its write lock.
inline t_systhread_rwlock lockOf(t_string *x) {
  if (!x || !lockingOn(x)) return nullptr;
  ZEL_STRING_ASSERT_NOT_WRITE_LOCKED(x);
  return x->lock;
}
using zel::sys::RwHold;

// The write hold of one operation: RwHold, noted for the debug check while
// held.
class WriteHold {
 public:
  explicit WriteHold(t_string *x)
      : hold_(lockOf(x), RwHold::Write), noted_(x && lockingOn(x) ? x : nullptr) {
    if (noted_) noteWriteLock(noted_, true);
  }
  ~WriteHold() {
    if (noted_) noteWriteLock(noted_, false);
  }
  WriteHold(const WriteHold &) = delete;
  WriteHold &operator=(const WriteHold &) = delete;

 private:
  RwHold hold_;
  const t_string *noted_;
};

}  // namespace zel::string
