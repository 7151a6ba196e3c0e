// Deferred frees and the depth count of walks over nested containers.

#include "kernel/core/nesting_internal.h"

#include <cstdlib>
#include <cstring>

namespace zel::nesting {
namespace {

__thread bool t_freeing __attribute__((tls_model("initial-exec"))) = false;
// The containers waiting on this thread, a stack: its first room in the
// thread's own record, more from the heap while a free needs it.
constexpr size_t kFirstRoom = 16;
__thread t_object *t_first[kFirstRoom] __attribute__((tls_model("initial-exec")));
__thread t_object **t_waiting __attribute__((tls_model("initial-exec"))) = nullptr;  // null: t_first
__thread size_t t_count __attribute__((tls_model("initial-exec"))) = 0;
__thread size_t t_room __attribute__((tls_model("initial-exec"))) = kFirstRoom;
thread_local long t_depth = 0;
thread_local bool t_refused = false;

// Puts the container on the stack; false when it has no room left and none
// can be had.
bool wait(t_object *o) {
  t_object **stack = t_waiting ? t_waiting : t_first;
  if (t_count == t_room) {
    auto *grown = static_cast<t_object **>(std::malloc(2 * t_room * sizeof(t_object *)));
    if (!grown) return false;
    std::memcpy(grown, stack, t_count * sizeof(t_object *));
    if (t_waiting) std::free(t_waiting);
    t_waiting = stack = grown;
    t_room *= 2;
  }
  stack[t_count++] = o;
  return true;
}

}  // namespace

void freeContainer(t_object *o) {
  if (!o) return;
  if (t_freeing) {
    // No room to wait: free it now, one frame deeper.
    if (!wait(o)) freeobject(o);
    return;
  }
  t_freeing = true;
  freeobject(o);
  // A container freed here may put more on the stack, and so move it.
  while (t_count > 0) freeobject((t_waiting ? t_waiting : t_first)[--t_count]);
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
