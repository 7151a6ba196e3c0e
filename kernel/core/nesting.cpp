// Deferred frees and the depth count of walks over nested containers.

#include "kernel/core/nesting_internal.h"

#include <cstdlib>
#include <cstring>

namespace zel::nesting {

__thread bool t_freeing __attribute__((tls_model("initial-exec"))) = false;
__thread t_object *t_first[kFirstRoom] __attribute__((tls_model("initial-exec")));
__thread t_object **t_waiting __attribute__((tls_model("initial-exec"))) = nullptr;
__thread size_t t_count __attribute__((tls_model("initial-exec"))) = 0;
__thread size_t t_room __attribute__((tls_model("initial-exec"))) = kFirstRoom;

namespace {

thread_local long t_depth = 0;
thread_local bool t_refused = false;

// Doubles the room for waiting containers; false when it cannot be had.
bool grow() {
  t_object **stack = waiting();
  auto *grown = static_cast<t_object **>(std::malloc(2 * t_room * sizeof(t_object *)));
  if (!grown) return false;
  std::memcpy(grown, stack, t_count * sizeof(t_object *));
  if (t_waiting) std::free(t_waiting);
  t_waiting = grown;
  t_room *= 2;
  return true;
}

}  // namespace

void freeContainerNow(t_object *o) {
  if (!o) return;
  if (t_freeing) {
    if (t_count < t_room || grow()) {
      waiting()[t_count++] = o;
    } else {
      freeobject(o);  // no room to wait: now, one frame deeper
    }
    return;
  }
  t_freeing = true;
  freeobject(o);
  // A container freed here may put more on the stack, and so move it.
  // The one after it is asked for while it goes: the containers of a large
  // array lie far apart.
  while (t_count > 0) {
    t_object *next = waiting()[--t_count];
    if (t_count > 0) __builtin_prefetch(waiting()[t_count - 1]);
    freeobject(next);
  }
  t_freeing = false;
  if (t_waiting) {
    std::free(t_waiting);
    t_waiting = nullptr;
    t_room = kFirstRoom;
  }
}

Level::Level() : ok_(t_depth < kMaxDepth), outermost_(t_depth == 0) {
  if (outermost_) t_refused = false;
  ++t_depth;
  if (!ok_) t_refused = true;
}

Level::~Level() { --t_depth; }

bool Level::refused() const { return t_refused; }

}  // namespace zel::nesting
