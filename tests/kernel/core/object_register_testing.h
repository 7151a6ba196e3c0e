// Shared pieces of the registration tests: a fixture, a second class of
// probes, console searching and white-box views of a registration.
#pragma once

#include <string>

#include "kernel/core/object_register_internal.h"
#include "kernel/core/symbol_internal.h"
#include "tests/kernel/core/objcore_testing.h"
#include "tests/support/test_console.h"

namespace zel::test {

class Registry : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    events().clear();
  }
  void TearDown() override { g_zel_debug.store(0); }
};

inline t_symbol *nobox() { return gensym("nobox"); }

// A registered "nobox" class of instances `size` bytes long whose "notify"
// method is `notify`.
inline t_class *notifyClass(const char *name, long size, method notify, method destructor = nullptr) {
  t_class *c = class_new(name, nullptr, destructor, size, nullptr, 0);
  class_addmethod(c, notify, "notify", atomtype_cant, 0);
  class_register(gensym("nobox"), c);
  return c;
}

// Probes of another class, "probe_other", with the same methods.
inline t_class *otherProbeClass() {
  static t_class *c = notifyClass("probe_other", sizeof(Probe), fn(probeNotify), fn(probeFree));
  return c;
}

inline Probe *newOtherProbe(const char *tag) {
  auto *x = static_cast<Probe *>(object_alloc(otherProbeClass()));
  x->tag = tag;
  return x;
}

inline bool hasLine(const TestConsole &console, const std::string &needle) {
  for (const ConsoleLine &line : console.lines())
    if (line.text.find(needle) != std::string::npos) return true;
  return false;
}

// The registration's reference count and the object's retain count.
inline t_atom_long refcountOf(void *x) {
  std::lock_guard<std::recursive_mutex> hold(zel::registration::lock());
  t_reg_object *rec = zel::registration::recordOf(x);
  return rec ? rec->refcount : 0;
}
inline int retainOf(void *x) {
  t_mobex *m = zel::obex::status(x);
  return m ? m->retain.load() : 0;
}

}  // namespace zel::test
