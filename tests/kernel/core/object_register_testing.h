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

// Probes of another class, "probe_other", with the same methods.
inline t_class *otherProbeClass() {
  static t_class *c = [] {
    t_class *k = class_new("probe_other", nullptr, fn(probeFree), sizeof(Probe), nullptr, 0);
    class_addmethod(k, fn(probeNotify), "notify", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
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
