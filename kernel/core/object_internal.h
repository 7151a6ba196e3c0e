// Object lifetime hooks for other kernel files and for tests.
#pragma once

#include "zel/class.h"

namespace zel::object {

// The class whose construction through a superclass is in progress on the
// calling thread (object_alloc then makes an instance of it), or null.
t_class *&inheritanceClass();

// Test hook: while on, the blocks of freed objects are kept (magic word
// cleared) instead of released, so that tests can show how message paths
// treat a freed object. releaseHeldBlocks frees the kept blocks.
void holdFreedBlocks(bool on);
void releaseHeldBlocks();

// Tells code that hands an object to a method which may free it whether the
// object was freed meanwhile on this thread, without reading it again.
// Watches live on the stack and nest.
class FreeWatch {
 public:
  explicit FreeWatch(const void *x);
  ~FreeWatch();
  FreeWatch(const FreeWatch &) = delete;
  FreeWatch &operator=(const FreeWatch &) = delete;
  bool freed() const { return freed_; }

 private:
  friend void noteFreed(const void *x);
  const void *object_;
  bool freed_ = false;
  FreeWatch *outer_;
};

// False when the object surely has no extension store: a class keeping none
// at an offset of its own keeps it behind the first inlet, so without one
// there is none, and the exported look-up need not run.
inline bool mayHaveStore(const t_object *x, const t_class *c) {
  return c->obex_offset > 0 || (!c->short_header && x->o_inlet);
}

// This thread's innermost watch, or null.
extern __thread FreeWatch *t_watches __attribute__((tls_model("initial-exec")));

// Marks this thread's watches of the object (freeobject calls it). Inline:
// every record freed asks, and almost always no watch is open.
inline void noteFreed(const void *x) {
  for (FreeWatch *w = t_watches; w; w = w->outer_)
    if (w->object_ == x) w->freed_ = true;
}

// object_new_typed_flags for a class already found (the loader has it from
// its own look-up); null for a null class or one without a constructor.
void *newTyped(t_class *c, long count, t_atom *atoms, long flags);

}  // namespace zel::object
