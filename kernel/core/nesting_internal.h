// Containers inside containers (dictionaries and atom arrays holding each
// other) nest as deep as code builds them. Freeing them must not use a stack
// frame per level, and the recursive walks (copy, compare, print) stop at
// the depth the JSON reader and writer keep, refusing deeper with an error.
#pragma once

#include "kernel/core/class_internal.h"
#include "kernel/core/common_symbols_internal.h"
#include "zel/jsonreader.h"
#include "zel/object.h"

namespace zel::nesting {

constexpr long kMaxDepth = JSON_MAX_DEPTH;

// Whether the object is a dictionary or an atom array. Inline: every
// value a container frees asks.
inline bool isContainer(const t_object *o) {
  if (!o || !o->o_messlist) return false;
  const t_symbol *name = zel::classes::fromObject(o)->name;
  return name == ps_dictionary || name == ps_atomarray;
}

// This thread's containers waiting to be freed, a stack: its first room in
// the thread's own record (t_waiting null), more from the heap while a free
// needs it; t_freeing while the outermost free runs.
constexpr size_t kFirstRoom = 16;
extern __thread bool t_freeing __attribute__((tls_model("initial-exec")));
extern __thread t_object *t_first[kFirstRoom] __attribute__((tls_model("initial-exec")));
extern __thread t_object **t_waiting __attribute__((tls_model("initial-exec")));
extern __thread size_t t_count __attribute__((tls_model("initial-exec")));
extern __thread size_t t_room __attribute__((tls_model("initial-exec")));
inline t_object **waiting() { return t_waiting ? t_waiting : t_first; }

// freeContainer for the outermost free, or when the stack is full.
void freeContainerNow(t_object *o);

// Frees the object. Met inside another such free on this thread, it waits
// on the thread's stack, which the outermost free empties before it
// returns; nested containers are thus freed one after another, not one
// inside the other. Inline: most containers freed wait.
inline void freeContainer(t_object *o) {
  if (o && t_freeing && t_count < t_room) {
    waiting()[t_count++] = o;
    return;
  }
  freeContainerNow(o);
}

// One level of a recursive walk on this thread. ok() is false past
// kMaxDepth; the outermost level then reports through refused() that a
// level below it was turned away, so the walk as a whole can fail.
class Level {
 public:
  Level();
  ~Level();
  Level(const Level &) = delete;
  Level &operator=(const Level &) = delete;

  bool ok() const { return ok_; }
  bool outermost() const { return outermost_; }
  // Whether this level or one below it was refused; marks it.
  bool refused() const;

 private:
  bool ok_;
  bool outermost_;
};

}  // namespace zel::nesting
