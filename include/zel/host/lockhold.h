// Scoped holds over the kernel's lock primitives: MutexHold for a
// systhread mutex, RwHold for a read/write lock. Every kernel body that takes
// one of these locks for a scope does it through these, so that no early
// return or call-out can leave a lock taken. A null lock holds nothing, which
// is how objects whose locking is off are served. Shared with the host's
// upper layers (never included by plug-ins or by zel/zel.h).
#pragma once

#include "zel/systhread.h"

namespace zel::sys {

// Holds a mutex for the scope; with take false it holds nothing until lock()
// (callers that lock only on request). unlock() and lock() open a stretch
// that calls out; what is held at the end is released.
class MutexHold {
 public:
  explicit MutexHold(t_systhread_mutex mutex, bool take = true) : mutex_(mutex) {
    if (take) lock();
  }
  // The mutex in *slot, made on first use (systhread_mutex_newlock).
  explicit MutexHold(t_systhread_mutex *slot) : mutex_(nullptr) {
    if (slot && systhread_mutex_newlock(slot, SYSTHREAD_MUTEX_NORMAL) == 0) {
      mutex_ = *slot;
      held_ = true;
    }
  }
  ~MutexHold() { unlock(); }
  MutexHold(const MutexHold &) = delete;
  MutexHold &operator=(const MutexHold &) = delete;

  void lock() {
    if (!mutex_ || held_) return;
    systhread_mutex_lock(mutex_);
    held_ = true;
  }
  void unlock() {
    if (!held_) return;
    held_ = false;
    systhread_mutex_unlock(mutex_);
  }
  // The mutex, for a condition wait while held.
  t_systhread_mutex mutex() const { return mutex_; }

 private:
  t_systhread_mutex mutex_;
  bool held_ = false;
};

// Holds a read/write lock shared (Read) or exclusive (Write) for the scope;
// unlock() and lock() as for MutexHold.
class RwHold {
 public:
  enum Kind { Read, Write };
  RwHold(t_systhread_rwlock lock, Kind kind) : lock_(lock), kind_(kind) { this->lock(); }
  ~RwHold() { unlock(); }
  RwHold(const RwHold &) = delete;
  RwHold &operator=(const RwHold &) = delete;

  void lock() {
    if (!lock_ || held_) return;
    if (kind_ == Read)
      systhread_rwlock_rdlock(lock_);
    else
      systhread_rwlock_wrlock(lock_);
    held_ = true;
  }
  void unlock() {
    if (!held_) return;
    held_ = false;
    if (kind_ == Read)
      systhread_rwlock_rdunlock(lock_);
    else
      systhread_rwlock_wrunlock(lock_);
  }

 private:
  t_systhread_rwlock lock_;
  Kind kind_;
  bool held_ = false;
};

}  // namespace zel::sys
