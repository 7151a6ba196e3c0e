// Object lifetime hooks for other kernel files (what tests hold and release
// is in objectlife_testing.h).
#pragma once

#include "kernel/core/class_internal.h"
#include "kernel/core/eventcontext_internal.h"
#include "kernel/sys/threadcount_internal.h"
#include "zel/class.h"
#include "zel/object.h"

namespace zel::object {

// The class whose construction through a superclass is in progress on the
// calling thread (object_alloc then makes an instance of it), or null.
t_class *&inheritanceClass();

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

// The objects freeobject is ending on this thread, innermost first: a
// destructor or "willfree" client that frees the object again must not run
// its destructors a second time.
struct Ending {
  const void *object;
  Ending *outer;
};
extern __thread Ending *g_ending __attribute__((tls_model("initial-exec")));

inline bool endingHere(const void *x) {
  for (Ending *e = g_ending; e; e = e->outer)
    if (e->object == x) return true;
  return false;
}

// Whether freeobject has nothing to do before the object's destructor: a
// full header, no inlet or outlet, and a class keeping no store at an
// offset and without superclass, so no store (no retains, clients or
// registrations) and one destructor. Most records freed are such.
inline bool plain(const t_object *x, const t_class *c) {
  return !c->short_header && c->obex_offset <= 0 && !c->superclass && !x->o_inlet && !x->o_outlet;
}

// freeobject's steps after the destructors of an object with a full header
// (its store, the freeing count, outlets, inlets, this thread's contexts),
// and its last steps for every object ("#X", the magic word, this thread's
// watches, the block).
void endAfterDestructors(t_object *x, t_class *c);
void release(t_object *x);

// freeobject on a plain object, with its destructor given. The caller keeps
// the object from being freed again meanwhile: freeobject by its record of
// the objects it is ending, freeKnown by a destructor that runs no code of
// others.
template <typename Destructor>
inline void endPlain(t_object *x, Destructor destructor) {
  zel::threadcount::add(zel::threadcount::kFreeing, 1);
  destructor();
  if (x->o_inlet || x->o_outlet) {
    endAfterDestructors(x, zel::classes::fromObject(x));  // the destructor gave it a store or inlets
  } else {
    zel::threadcount::add(zel::threadcount::kFreeing, -1);
    zel::eventcontext::forgetObject(x);
  }
  release(x);
}

// freeobject on an object a container owns, for the kernel's own records:
// one of class c with nothing before its destructor ends inline, with the
// destructor given (c's own, which runs no code of others); any other, or
// one being ended already, goes to freeobject.
template <typename Destructor>
inline void freeKnown(t_object *x, t_class *c, Destructor destructor) {
  if (x && x->o_messlist && x->o_magic == OBJECT_MAGIC && zel::classes::fromObject(x) == c && plain(x, c) &&
      !endingHere(x))
    endPlain(x, destructor);
  else
    freeobject(x);
}

// object_new_typed_flags for a class already found (the loader has it from
// its own look-up); null for a null class or one without a constructor.
void *newTyped(t_class *c, long count, t_atom *atoms, long flags);

}  // namespace zel::object
