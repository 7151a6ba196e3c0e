// Helpers of the outlet, inlet and proxy tests: receivers that record what
// reaches them, a stand-in for the patcher's service table that keeps each
// test patcher's outlets-disabled flag and the errors put up in it, and a
// fixture that installs both.
#pragma once

#include <initializer_list>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "kernel/core/interface_defaults.h"
#include "kernel/core/interfaces.h"
#include "kernel/core/outlet_internal.h"
#include "tests/kernel/core/dispatch_testing.h"

namespace zel::test {

// A receiver: records each call as "<tag> <selector> <args>"; its outlet
// (made on request) lets methods send on.
struct Recv {
  t_object ob;
  const char *tag;
  void *out;
  t_atom_long calls;
  t_atom_long limit;  // bang: send on while calls < limit (0: always)
};

inline std::string tagOf(Recv *x) { return x->tag ? x->tag : "?"; }
inline void *recvBang(Recv *x) {
  ++x->calls;
  record(tagOf(x) + " bang");
  if (x->out && (!x->limit || x->calls < x->limit)) outlet_bang(x->out);
  return nullptr;
}
inline void *recvInt(Recv *x, t_atom_long v) {
  recordf("%s int %lld", tagOf(x).c_str(), (long long)v);
  return nullptr;
}
inline void *recvFloat(Recv *x, double v) {
  recordf("%s float %g", tagOf(x).c_str(), v);
  return nullptr;
}
inline void *recvGimme(Recv *x, t_symbol *s, long count, t_atom *atoms) {
  record(tagOf(x) + " " + symText(s) + (count ? " " + atomsText(count, atoms) : ""));
  return nullptr;
}
inline void *recvSet(Recv *x, t_atom_long v) {
  recordf("%s set %lld", tagOf(x).c_str(), (long long)v);
  return nullptr;
}
inline void *recvIn1(Recv *x, t_atom_long v) {
  recordf("%s in1 %lld", tagOf(x).c_str(), (long long)v);
  return nullptr;
}
inline void *recvFt9(Recv *x, double v) {
  recordf("%s ft9 %g", tagOf(x).c_str(), v);
  return nullptr;
}

// Classes by the methods they have: "full" has all, the others only those
// named.
inline t_class *recvClass(const std::string &kind) {
  static std::mutex lock;
  static std::map<std::string, t_class *> made;
  std::lock_guard<std::mutex> hold(lock);
  if (t_class *c = made[kind]) return c;
  std::string name = "outlettest_" + kind;
  t_class *c = class_new(name.c_str(), nullptr, nullptr, sizeof(Recv), nullptr, 0);
  auto has = [&](const char *m) { return kind == "full" || kind.find(m) != std::string::npos; };
  if (has("bang")) class_addmethod(c, fn(recvBang), "bang", 0);
  if (has("int")) class_addmethod(c, fn(recvInt), "int", atomtype_long, 0);
  if (has("float")) class_addmethod(c, fn(recvFloat), "float", atomtype_float, 0);
  if (has("list")) class_addmethod(c, fn(recvGimme), "list", atomtype_gimme, 0);
  if (has("anything")) class_addmethod(c, fn(recvGimme), "anything", atomtype_gimme, 0);
  if (has("set")) class_addmethod(c, fn(recvSet), "set", atomtype_long, 0);
  if (has("in1")) class_addmethod(c, fn(recvIn1), "in1", atomtype_long, 0);
  if (has("ft9")) class_addmethod(c, fn(recvFt9), "ft9", atomtype_float, 0);
  class_register(gensym("nobox"), c);
  made[kind] = c;
  return c;
}

// A class of objects of the given size, registered in "nobox", with one
// method per entry (selector, function, type of its one argument or 0).
struct TestMethod {
  const char *selector;
  method fn;
  int type;
};
inline t_class *testClass(const char *name, long size, std::initializer_list<TestMethod> methods) {
  t_class *c = class_new(name, nullptr, nullptr, size, nullptr, 0);
  for (const TestMethod &m : methods) class_addmethod(c, m.fn, m.selector, m.type, 0);
  class_register(gensym("nobox"), c);
  return c;
}

// A monitor object: records "monitor <selector> <atoms>".
struct Monitor {
  t_object ob;
};
inline void *monitorSees(Monitor *, t_symbol *s, long count, t_atom *atoms) {
  record("monitor " + symText(s) + (count ? " " + atomsText(count, atoms) : ""));
  return nullptr;
}

inline Recv *newRecv(const char *tag, const std::string &kind = "full") {
  auto *x = static_cast<Recv *>(object_alloc(recvClass(kind)));
  x->tag = tag;
  return x;
}

// Test patchers: any object; each is its own top-level patcher.
class TestPatchers : public zel::DefaultJpatcherInterface {
 public:
  TestPatchers() { set_jpatcher_interface(this); }
  ~TestPatchers() { set_jpatcher_interface(nullptr); }
  TestPatchers(const TestPatchers &) = delete;
  TestPatchers &operator=(const TestPatchers &) = delete;

  void jpatcher_error_obtrusive_owner(t_object *patcher, t_object *owner, const char *text, t_object *client,
                                      long, const char *, const char *, t_symbol *) override {
    std::lock_guard<std::mutex> hold(lock_);
    errors_.push_back({patcher, owner, text ? text : "", client});
  }
  char jpatcher_get_outletsdisabled(t_object *patcher) override {
    std::lock_guard<std::mutex> hold(lock_);
    return disabled_[patcher];
  }
  void jpatcher_set_outletsdisabled(t_object *patcher, char flag) override {
    std::lock_guard<std::mutex> hold(lock_);
    disabled_[patcher] = flag;
  }
  t_object *jpatcher_get_toppatcher(t_object *patcher) override { return patcher; }

  struct Error {
    t_object *patcher;
    t_object *owner;
    std::string text;
    t_object *client;
  };
  std::vector<Error> errors() {
    std::lock_guard<std::mutex> hold(lock_);
    return errors_;
  }
  bool disabled(t_object *patcher) { return jpatcher_get_outletsdisabled(patcher) != 0; }

 private:
  std::mutex lock_;
  std::map<t_object *, char> disabled_;
  std::vector<Error> errors_;
};

// Puts the object into the patcher (its "#P" entry).
inline void placeIn(void *x, void *patcher) {
  object_obex_storeflags(x, gensym("#P"), static_cast<t_object *>(patcher), 2);
}

// Catches console lines and records calls; leaves the dispatch hooks of
// the attribute family alone.
class OutletTest : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    events().clear();
  }
  std::vector<ConsoleLine> lines() { return console_.take(); }
  std::vector<std::string> calls() {
    std::vector<std::string> out;
    out.swap(events());
    return out;
  }

  void TearDown() override {
    // Cords first, so that no outlet keeps a link to a freed inlet.
    for (t_object *x : owned_)
      for (t_atom_long i = 0; void *o = outlet_nth(x, i); ++i)
        while (void *r = outlet_get(o)) outlet_rm(o, r);
    for (t_object *x : owned_) freeobject(x);
    owned_.clear();
    zel::outlet::reclaim();
  }
  Recv *recv(const char *tag, const std::string &kind = "full") {
    Recv *x = newRecv(tag, kind);
    owned_.push_back(&x->ob);
    return x;
  }
  template <typename T>
  T *own(T *x) {
    owned_.insert(owned_.begin(), reinterpret_cast<t_object *>(x));
    return x;
  }
  std::vector<t_object *> owned_;
  TestConsole console_;
};

}  // namespace zel::test
