// Helpers of the dispatch tests: a fixture that catches console lines and
// records method calls as text, atom makers, the expected console lines,
// stand-in attribute objects, per-object methods and inlet-shaped objects.
#pragma once

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "kernel/core/class_internal.h"
#include "kernel/core/typedmess_internal.h"
#include "tests/kernel/core/atom_testing.h"
#include "tests/kernel/core/objcore_testing.h"
#include "tests/support/test_console.h"

namespace zel::test {

constexpr long kPostFlags = 7;

inline ConsoleLine errorLine(t_object *source, const std::string &text) {
  return {postkind_error, kPostFlags, source, text};
}
inline ConsoleLine warnLine(t_object *source, const std::string &text) {
  return {postkind_warning, kPostFlags, source, text};
}
inline ConsoleLine bugLine(const std::string &text) { return {postkind_bug, kPostFlags, nullptr, text}; }

inline std::string atomText(const t_atom &a) {
  char text[64];
  switch (a.a_type) {
    case atomtype_long:
      std::snprintf(text, sizeof text, "%lld", (long long)a.a_w.w_long);
      return text;
    case atomtype_float:
      std::snprintf(text, sizeof text, "%g", a.a_w.w_float);
      return text;
    case atomtype_sym:
      return a.a_w.w_sym ? std::string("'") + a.a_w.w_sym->s_name : "'?";
    case atomtype_obj:
      return std::string("<") + object_classname(a.a_w.w_obj)->s_name + ">";
    default:
      return "#" + std::to_string(a.a_type);
  }
}

inline std::string atomsText(long count, const t_atom *atoms) {
  std::string out;
  for (long i = 0; i < count; ++i) out += (i ? " " : "") + atomText(atoms[i]);
  return out;
}

inline std::string symText(const t_symbol *s) { return s ? s->s_name : "(null)"; }

inline void record(const std::string &line) { events().push_back(line); }

// record() of a formatted line.
__attribute__((format(printf, 1, 2))) inline void recordf(const char *fmt, ...) {
  char text[256];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(text, sizeof text, fmt, ap);
  va_end(ap);
  record(text);
}

// Attribute objects as the dispatcher sees them: they answer "getmethod"
// with their setter or getter and say whether messages may use them.
struct TestAttr {
  t_object ob;
  t_atom_long canGet;
  t_atom_long canSet;
  const char *name;
};

inline void *testAttrSetter(t_object *x, TestAttr *attr, long count, t_atom *atoms) {
  record(std::string("setter ") + attr->name + " " + atomsText(count, atoms) + (x ? "" : " (no object)"));
  return (void *)7;
}
inline void *testAttrGetter(t_object *, TestAttr *attr, long *count, t_atom **atoms) {
  record(std::string("getter ") + attr->name + (count && atoms ? "" : " (no out)"));
  return (void *)8;
}
inline method testAttrGetmethod(TestAttr *, t_symbol *accessor) {
  return accessor == gensym("get") ? fn(testAttrGetter) : fn(testAttrSetter);
}
inline t_atom_long testAttrUsercanget(TestAttr *a) { return a->canGet; }
inline t_atom_long testAttrUsercanset(TestAttr *a) { return a->canSet; }

inline t_class *testAttrClass() {
  static t_class *c = [] {
    t_class *k = class_new("dispatchtest_attr", nullptr, nullptr, sizeof(TestAttr), nullptr, 0);
    class_addmethod(k, fn(testAttrGetmethod), "getmethod", atomtype_cant, 0);
    class_addmethod(k, fn(testAttrUsercanget), "usercanget", atomtype_cant, 0);
    class_addmethod(k, fn(testAttrUsercanset), "usercanset", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

inline TestAttr *newTestAttr(const char *name, bool canGet = true, bool canSet = true) {
  auto *a = static_cast<TestAttr *>(object_alloc(testAttrClass()));
  a->name = name;
  a->canGet = canGet;
  a->canSet = canSet;
  return a;
}

// Enters an attribute in a class's attribute table (before it registers).
inline TestAttr *addClassAttr(t_class *c, const char *name, bool canGet = true, bool canSet = true) {
  if (!c->attributes) c->attributes = hashtab_new(0);
  TestAttr *a = newTestAttr(name, canGet, canSet);
  hashtab_store(c->attributes, gensym(name), &a->ob);
  return a;
}

// What the attribute family's message functions do here: record the call.
inline void *recordGetdump(t_object *, t_symbol *s, long count, t_atom *atoms) {
  record("getdump " + symText(s) + (count ? " " + atomsText(count, atoms) : ""));
  return (void *)1;
}
inline void *recordSetvalueof(t_object *, t_symbol *s, long count, t_atom *atoms) {
  record("setvalueof " + symText(s) + (count ? " " + atomsText(count, atoms) : ""));
  return (void *)2;
}

// A method on one instance only, as the extension store keeps them.
inline void addOwnMethod(t_object *x, method f, const char *name, int type = 0, int type2 = 0) {
  zel::classes::fromObject(x)->flags |= CLASS_FLAG_OBJECT_METHOD;
  t_object *table = nullptr;
  object_obex_lookup(x, gensym("methods"), &table);
  if (!table) {
    table = reinterpret_cast<t_object *>(hashtab_new(7));
    object_obex_store(x, gensym("methods"), table);
  }
  hashtab_store(reinterpret_cast<t_hashtab *>(table), gensym(name), method_object_new(f, name, type, type2, 0));
}

// Catches console lines and records calls; attribute names reach the
// recording functions above.
class DispatchTest : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    events().clear();
    zel::dispatch::setAttributeMessageFunctions(fn(recordGetdump), fn(recordSetvalueof));
  }
  // The kernel's own functions come back, so later tests in the same
  // process reach attributes by message again.
  void TearDown() override {
    zel::dispatch::setAttributeMessageFunctions(fn(object_attr_getdump), fn(object_attr_setvalueof));
  }

  std::vector<ConsoleLine> lines() { return console_.take(); }
  std::vector<std::string> calls() {
    std::vector<std::string> out;
    out.swap(events());
    return out;
  }

  TestConsole console_;
};

}  // namespace zel::test
