// The queue element record and the main queue's steps that the scheduler's
// purge and the deferred calls share. Not part of the host API.
#pragma once

#include <cstdint>

#include "zel/qelem.h"

// A short-header kernel object: the method pointer and magic word only.
struct _qelem {
  void *q_messlist;
  t_ptr_int q_magic;
  t_qelem *q_next;
  void *q_arg;
  method q_fn;
  int16_t q_pending;
  t_object *q_owner;  // freeing it drops the element from the queue
};

namespace zel::qelem {

// The kernel's event serial number, raised by every main-queue and
// system-queue run.
uint64_t serial();
void bumpSerial();

// Unlinks one pending element owned by x from the main queue (under the
// queue lock) and returns it, or null when none is left.
t_qelem *takeOneOwnedBy(t_object *x);

}  // namespace zel::qelem
