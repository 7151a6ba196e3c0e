// Helpers of the message-list tests: receivers bound to symbols that record
// every message they get as "<name>: <selector> <atoms>", lists made from
// text, and a list's text.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/core/binbuf_internal.h"
#include "tests/kernel/core/dispatch_testing.h"

namespace zel::test {

// The object header has to come first, so that a pointer to the receiver and one to its object are
// the same address. The name is not copied and must outlive the receiver; the tests pass literals.
struct Receiver {
  t_object ob;
  const char *name;
};

// Returning the receiver lets a test see from an evaluation's result which object answered last.
// Without atoms no space is added, as in "a: bang".
inline void *receiverAnything(Receiver *x, t_symbol *s, long count, t_atom *atoms) {
  record(std::string(x->name) + ": " + symText(s) + (count ? " " + atomsText(count, atoms) : ""));
  return x;
}

// Built on first use and then kept, so the class is registered once however many receivers are
// made. One handler can serve the six selectors because it is handed the selector with its atoms.
inline t_class *receiverClass() {
  static t_class *c = [] {
    t_class *k = class_new("binbuftest_receiver", nullptr, nullptr, sizeof(Receiver), nullptr, 0);
    for (const char *sel : {"set", "bang", "int", "float", "list", "anything"})
      class_addmethod(k, fn(receiverAnything), sel, atomtype_gimme, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// A receiver bound to its name for the life of the object.
class BoundReceiver {
 public:
  explicit BoundReceiver(const char *name) : s_(gensym(name)) {
    x_ = static_cast<Receiver *>(object_alloc(receiverClass()));
    x_->name = name;
    old_ = s_->s_thing;
    s_->s_thing = &x_->ob;
  }
  // The old binding is put back before the object is freed, so the symbol never points at freed
  // memory. Two receivers of one name must go in reverse order, as local variables do.
  ~BoundReceiver() {
    s_->s_thing = old_;
    object_free(x_);
  }
  BoundReceiver(const BoundReceiver &) = delete;
  BoundReceiver &operator=(const BoundReceiver &) = delete;
  t_object *object() { return &x_->ob; }

 private:
  t_symbol *s_;
  Receiver *x_;
  t_object *old_;
};

struct ListFree {
  void operator()(t_binbuf *x) const { object_free(x); }
};
using List = std::unique_ptr<t_binbuf, ListFree>;

// binbuf_text takes the address of a writable pointer, so it works on a copy and the caller's text
// stays as it is.
inline List listFromText(const std::string &text) {
  List x(binbuf_new());
  std::string copy = text;
  char *p = copy.data();
  EXPECT_EQ(binbuf_text(x.get(), &p, (t_atom_long)copy.size()), 0);
  return x;
}

// The size starts at 99 to show that binbuf_totext sets it even for an empty list.
inline std::string listText(t_binbuf *x) {
  t_handle h = sysmem_newhandle(0);
  t_ptr_size size = 99;
  EXPECT_EQ(binbuf_totext(x, h, &size), 0);
  std::string out(*h, (size_t)size);
  sysmem_freehandle(h);
  return out;
}

// The two positions carry the place in the list from call to call, so they start at 0 and are not
// touched in between.
inline std::vector<t_atom> listAtoms(t_binbuf *x) {
  std::vector<t_atom> out;
  t_atom_long type = 0, value = 0;
  t_atom a;
  while (binbuf_getatom(x, &type, &value, &a) == 0) out.push_back(a);
  return out;
}

// Atoms as text for comparisons: tags for separators and placeholders.
inline std::string atomsShown(const std::vector<t_atom> &atoms) {
  // Three things that look alike stay apart: placeholder 1 is shown as $1, a symbol with a
  // placeholder as $'1-a, and a plain symbol spelled $1 as '$1.
  std::string out;
  for (const t_atom &a : atoms) {
    if (!out.empty()) out += ' ';
    switch (a.a_type) {
      case atomtype_semi:
        out += ";";
        break;
      case atomtype_comma:
        out += ",";
        break;
      case atomtype_dollar:
        out += "$" + std::to_string(a.a_w.w_long);
        break;
      case atomtype_dollsym:
        out += "$'" + symText(a.a_w.w_sym);
        break;
      default:
        out += atomText(a);
    }
  }
  return out;
}

}  // namespace zel::test
