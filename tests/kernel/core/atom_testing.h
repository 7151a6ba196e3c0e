// Helpers of the atom tests: short atom makers, and stand-in objects (living
// object headers of a named class, string objects with a text) with the atom
// object hooks that read them. A FakeObjects scope installs the hooks and
// clears them when it ends.
#pragma once

#include <cstring>
#include <deque>
#include <string>

#include "kernel/core/atom_internal.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace zel::test {

inline t_atom L(t_atom_long v) {
  t_atom a;
  atom_setlong(&a, v);
  return a;
}
inline t_atom F(double v) {
  t_atom a;
  atom_setfloat(&a, v);
  return a;
}
inline t_atom S(const std::string &s) {
  t_atom a;
  atom_setsym(&a, gensym(s.c_str()));
  return a;
}
// An atom of any tag, with an integer value word.
inline t_atom T(short type, t_atom_long v = 0) {
  t_atom a{};
  a.a_type = type;
  a.a_w.w_long = v;
  return a;
}
inline t_atom D(t_atom_long n) { return T(atomtype_dollar, n); }
inline t_atom DS(const char *s) {
  t_atom a = T(atomtype_dollsym);
  a.a_w.w_sym = gensym(s);
  return a;
}

struct FakeObject {
  t_object ob{};  // first: atoms hold &ob
  t_symbol *cls = nullptr;
  std::string text;       // a string object's text
  std::string valueText;  // what "getvaluetext" gives; empty gives nothing
  int frees = 0;
  int reads = 0;
};

class FakeObjects {
 public:
  FakeObjects() {
    current() = this;
    t_atom_objecthooks hooks{};
    hooks.classname = [](t_object *x) { return x ? asFake(x)->cls : gensym("<null>"); };
    hooks.string_withtext = [](t_object *x, void (*use)(const char *, void *), void *ctx) {
      ++asFake(x)->reads;
      use(asFake(x)->text.c_str(), ctx);
    };
    hooks.string_new = [](const char *text) {
      if (current()->refuseStrings) return static_cast<t_object *>(nullptr);
      return &current()->make("string", text)->ob;
    };
    hooks.object_free = [](t_object *x) { ++asFake(x)->frees; };
    hooks.getvaluetext = [](t_object *x, long *count, char **text) {
      const std::string &v = asFake(x)->valueText;
      if (v.empty()) return;
      *text = static_cast<char *>(sysmem_newptr((t_ptr_size)v.size() + 1));
      std::memcpy(*text, v.c_str(), v.size() + 1);
      *count = (long)v.size() + 1;
    };
    atom_setobjecthooks(&hooks);
  }
  ~FakeObjects() {
    atom_setobjecthooks(nullptr);
    current() = nullptr;
  }
  FakeObjects(const FakeObjects &) = delete;
  FakeObjects &operator=(const FakeObjects &) = delete;

  FakeObject *make(const char *cls, const char *text = "") {
    FakeObject &o = objects_.emplace_back();
    o.ob.o_magic = OBJECT_MAGIC;
    o.cls = gensym(cls);
    o.text = text;
    return &o;
  }
  t_atom atom(FakeObject *o) {
    t_atom a;
    atom_setobj(&a, &o->ob);
    return a;
  }
  static FakeObject *asFake(t_object *x) { return reinterpret_cast<FakeObject *>(x); }

  bool refuseStrings = false;

 private:
  static FakeObjects *&current() {
    static FakeObjects *now = nullptr;
    return now;
  }
  std::deque<FakeObject> objects_;  // stable addresses
};

}  // namespace zel::test
