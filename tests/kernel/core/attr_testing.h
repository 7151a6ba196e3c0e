// Helpers of the attribute tests: an object atom maker (the others come
// from the atom tests' helpers), reading whole values, a
// client that records what an object tells it, and "attrtester", a class
// with a field of every value type and offset attributes over them.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kernel/core/atom_internal.h"
#include "kernel/core/attr_internal.h"
#include "kernel/core/object_attr_internal.h"
#include "tests/kernel/core/atom_testing.h"
#include "tests/kernel/core/objcore_testing.h"
#include "tests/support/test_console.h"
#include "zel/zel.h"
#include "zel/zelstring.h"

namespace zel::test {

inline t_atom O(void *x) {
  t_atom a;
  atom_setobj(&a, x);
  return a;
}

// Text of atoms as the console would show them, for compact comparisons.
inline std::string textOf(const std::vector<t_atom> &atoms) {
  if (atoms.empty()) return "";
  long size = 0;
  char *text = nullptr;
  atom_gettext((long)atoms.size(), atoms.data(), &size, &text, 0);
  std::string out = text ? text : "";
  sysmem_freeptr(text);
  return out;
}

inline std::vector<t_atom> takeBlock(long n, t_atom *atoms) {
  std::vector<t_atom> out;
  if (atoms)
    for (long i = 0; i < n; ++i) out.push_back(atoms[i]);
  sysmem_freeptr(atoms);
  return out;
}

// The whole value of an object's attribute (the getter allocating).
inline std::vector<t_atom> valueOf(void *x, const char *name) {
  long n = 0;
  t_atom *atoms = nullptr;
  object_attr_getvalueof(x, gensym(name), &n, &atoms);
  return takeBlock(n, atoms);
}

// Reading and writing an attribute object directly through its methods.
inline std::vector<t_atom> attrGet(t_object *attr, void *owner = nullptr) {
  long n = 0;
  t_atom *atoms = nullptr;
  object_method(attr, gensym("get"), owner, &n, &atoms);
  return takeBlock(n, atoms);
}
inline void attrSet(t_object *attr, std::vector<t_atom> atoms, void *owner = nullptr) {
  object_method(attr, gensym("set"), owner, (void *)(t_ptr_int)atoms.size(), atoms.data());
}

inline t_atom_long flagsOf(t_object *attr) { return reinterpret_cast<t_attribute *>(attr)->flags; }

// A client that records each notification as "<message> <attribute name>".
struct Watcher {
  t_object ob;
  std::vector<std::string> *heard;
};

inline t_zel_err watcherNotify(Watcher *x, t_symbol *, t_symbol *message, void *, void *data) {
  std::string line = message->s_name;
  auto *attr = static_cast<t_object *>(data);
  if (attr && zel::attr::isAttribute(attr))
    line += std::string(" ") + reinterpret_cast<t_attribute *>(attr)->name->s_name;
  x->heard->push_back(line);
  return 0;
}

inline t_class *watcherClass() {
  static t_class *c = [] {
    t_class *k = class_new("attrwatcher", nullptr, nullptr, sizeof(Watcher), nullptr, 0);
    class_addmethod(k, fn(watcherNotify), "notify", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// Attaches a new watcher to x (registering x under a fresh name).
class Listening {
 public:
  explicit Listening(void *x) {
    w_ = static_cast<Watcher *>(object_alloc(watcherClass()));
    w_->heard = &heard;
    EXPECT_EQ(object_attach_byptr_register(w_, x, gensym("nobox")), 0);
  }
  // Freeing the watcher detaches it, whether or not x is still alive.
  ~Listening() { freeobject(&w_->ob); }
  Listening(const Listening &) = delete;
  Listening &operator=(const Listening &) = delete;
  int count(const std::string &line) const {
    int n = 0;
    for (const auto &l : heard) n += l == line;
    return n;
  }
  std::vector<std::string> heard;

 private:
  Watcher *w_;
};

// "attrtester": a field of every type, with offset attributes named after
// the types, an array with a count field and one without.
struct Tester {
  t_object ob;
  t_hashtab *store;
  t_atom_long long_;
  double float64;
  float float32;
  int32_t int32;
  t_atom_long atom_long;
  unsigned char char_;
  int16_t filepath;
  t_symbol *symbol;
  t_object *object;
  t_atom atom;
  t_atom_long counted[4];
  t_atom_long counted_n;
  t_atom_long fixed[4];
  std::vector<std::string> *dumped;
};

inline void *testerDumpout(Tester *x, t_symbol *name, long count, t_atom *atoms) {
  if (x->dumped) {
    std::vector<t_atom> v(atoms, atoms + (count > 0 ? count : 0));
    x->dumped->push_back(std::string(name->s_name) + ": " + textOf(v));
  }
  return nullptr;
}

inline t_class *testerClass() {
  static t_class *c = [] {
    t_class *k = class_new("attrtester", nullptr, nullptr, sizeof(Tester), nullptr, 0);
    class_obexoffset_set(k, offsetof(Tester, store));
    class_addmethod(k, fn(testerDumpout), "dumpout", atomtype_cant, 0);
    struct Field {
      const char *name, *type;
      size_t offset;
    };
    const Field fields[] = {
        {"long", "long", offsetof(Tester, long_)},
        {"float64", "float64", offsetof(Tester, float64)},
        {"float32", "float32", offsetof(Tester, float32)},
        {"int32", "int32", offsetof(Tester, int32)},
        {"atom_long", "atom_long", offsetof(Tester, atom_long)},
        {"char", "char", offsetof(Tester, char_)},
        {"filepath", "filepath", offsetof(Tester, filepath)},
        {"symbol", "symbol", offsetof(Tester, symbol)},
        {"object", "object", offsetof(Tester, object)},
        {"atom", "atom", offsetof(Tester, atom)},
    };
    for (const Field &f : fields)
      class_addattr(k, attr_offset_new(f.name, gensym(f.type), 0, nullptr, nullptr, (long)f.offset));
    class_addattr(k, attr_offset_array_new("counted", gensym("long"), 4, 0, nullptr, nullptr,
                                           (long)offsetof(Tester, counted_n), (long)offsetof(Tester, counted)));
    class_addattr(
        k, attr_offset_array_new("fixed", gensym("long"), 4, 0, nullptr, nullptr, 0, (long)offsetof(Tester, fixed)));
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

inline Tester *newTester() { return static_cast<Tester *>(object_alloc(testerClass())); }

// The atom layer's object hooks as the string class installs them. Tests of
// the atom layer that run earlier in the same program clear them when they
// end, so attribute tests put equivalent ones back.
inline void restoreObjectHooks() {
  if (atom_objecthooks().classname) return;
  t_atom_objecthooks hooks{};
  hooks.classname = [](t_object *x) { return object_classname(x); };
  hooks.string_withtext = [](t_object *x, void (*use)(const char *, void *), void *ctx) {
    const char *text = string_getptr(reinterpret_cast<t_string *>(x));
    use(text ? text : "", ctx);
  };
  hooks.string_new = [](const char *text) { return reinterpret_cast<t_object *>(string_new_fromcstring(text, 0)); };
  hooks.object_free = [](t_object *x) { freeobject(x); };
  atom_setobjecthooks(&hooks);
}

class AttrTest : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    restoreObjectHooks();
    events().clear();
  }
};

// An attribute test with a fresh attrtester t.
class TesterTest : public AttrTest {
 protected:
  void SetUp() override {
    AttrTest::SetUp();
    t = newTester();
  }
  void TearDown() override { freeobject(&t->ob); }
  Tester *t = nullptr;
};

}  // namespace zel::test
