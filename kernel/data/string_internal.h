// The text object's record, for kernel files that read strings in bulk
// (dictionaries, the JSON layer) and for tests of its growth rule.
#pragma once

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

// Holds a string's lock for one operation when locking is on, and releases
// what it took.
class Guard {
 public:
  enum Kind { Read, Write };
  Guard(t_string *x, Kind kind) : kind_(kind) {
    if (!x || !lockingOn(x)) return;
    taken_ = x->lock;
    if (kind_ == Read)
      systhread_rwlock_rdlock(taken_);
    else
      systhread_rwlock_wrlock(taken_);
  }
  ~Guard() {
    if (!taken_) return;
    if (kind_ == Read)
      systhread_rwlock_rdunlock(taken_);
    else
      systhread_rwlock_wrunlock(taken_);
  }
  Guard(const Guard &) = delete;
  Guard &operator=(const Guard &) = delete;

 private:
  Kind kind_;
  t_systhread_rwlock taken_ = nullptr;
};

}  // namespace zel::string
