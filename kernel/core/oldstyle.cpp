// Instances of old-style classes and the small functions of the old API.
// An old-style handle's record 0 holds the class; making an instance points
// the class's method records at the handle first, as plug-ins that copy
// their class expect.

#include <atomic>

#include "kernel/core/class_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/core/oldstyle_internal.h"
#include "kernel/core/typedmess_internal.h"
#include "zel/object.h"
#include "zel/oldstyle.h"
#include "zel/sched.h"
#include "zel/systhread.h"

namespace {

// Major 8, minor 6, revision 0, one hexadecimal digit each.
constexpr short kInitialVersion = 0x860;

std::atomic<short> g_version{kInitialVersion};

t_class *handleClass(t_messlist *handle) { return reinterpret_cast<t_class *>(handle[0].selector); }

}  // namespace

namespace zel::oldstyle {
namespace {

// The audio thread reads the time of the vector it computes (the list
// owner's, so a chained scheduler gives the global one's); any other
// thread reads afresh, past the cache.
double logicalTime(t_scheduler *s) {
  double t = 0;
  if (systhread_isaudiothread())
    scheduler_gettime(s, &t);
  else
    scheduler_gettime_nocache(s, &t);
  return t;
}

}  // namespace
}  // namespace zel::oldstyle

extern "C" {

void *c_newobject(t_messlist *handle) {
  if (!handle || !handleClass(handle)) return nullptr;
  t_class *c = handleClass(handle);
  c->methods = handle;
  return object_alloc(c);
}

void *newobject(void *handle) {
  if (!handle) {
    // The empty class is the same every time: built once and kept.
    static t_messlist *const empty = [] {
      t_messlist *h = nullptr;
      c_setup(nullptr, nullptr, 0, nullptr);
      c_install(&h);
      return h;
    }();
    handle = empty;
  }
  return c_newobject(static_cast<t_messlist *>(handle));
}

void *box_obj_new(t_messlist **ident, method definefn) {
  if (!ident) return nullptr;
  if (!*ident) {
    c_setup(nullptr, nullptr, 0, nullptr);
    if (definefn) zel::invoke(definefn, 0L);
    zel::oldstyle::markCurrentAsBox();
    c_install(ident);
  }
  return *ident ? c_newobject(*ident) : nullptr;
}

void *newinstance(t_symbol *s, short count, t_atom *atoms) {
  t_object *creator = zel::dispatch::creationObject();
  if (!creator) return nullptr;
  t_messlist *m = typedmess_lookup(creator, s, 0);
  return m ? typedmess_fun(creator, m, s, count, atoms) : nullptr;
}

long zelversion(void) { return g_version.load(std::memory_order_relaxed); }

void zelversion_set(short version) { g_version.store(version, std::memory_order_relaxed); }

long getexttime(void) { return 0; }

t_atom_long gettime(void) { return (t_atom_long)zel::oldstyle::logicalTime(scheduler_get()); }

t_atom_long getschedtime(void) { return gettime(); }

double gettime_forobject(t_object *x) { return zel::oldstyle::logicalTime(scheduler_fromobject(x)); }

void evnum_incr(void) {}

}  // extern "C"
