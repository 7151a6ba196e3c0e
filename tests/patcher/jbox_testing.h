// The world of the box tests: box classes made with any set of box flags
// (an instance is its own held object, as user-interface boxes are), a
// dictionary-constructor box class, and a text field table whose layout
// answers come from a table of cases keyed by text and width.
#pragma once

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "kernel/core/attr_internal.h"
#include "kernel/core/interface_defaults.h"
#include "kernel/core/object_attr_internal.h"
#include "tests/patcher/patcher_testing.h"

namespace zel::test {

inline bool heard(const std::vector<std::string> &log, const std::string &line) {
  for (const std::string &l : log)
    if (l == line) return true;
  return false;
}

struct TestBox {
  zel::patcher::Box box;
  t_atom_long value;
};

// The class "testbox_<flags in hex>", made on first use.
inline t_class *testBoxClass(t_atom_ulong flags, bool dictionaryConstructor = false) {
  static std::map<std::pair<t_atom_ulong, bool>, t_class *> classes;
  auto &slot = classes[{flags, dictionaryConstructor}];
  if (slot) return slot;
  char name[64];
  std::snprintf(name, sizeof name, "testbox%s_%llx", dictionaryConstructor ? "d" : "", (unsigned long long)flags);
  static std::map<t_class *, t_atom_ulong> flagsOf;
  auto make = +[](t_symbol *s, long argc, t_atom *argv) -> void * {
    t_class *c = class_findbyname(gensym("box"), s);
    auto *x = static_cast<TestBox *>(object_alloc(c));
    if (jbox_new(&x->box.ob, flagsOf[c], argc, argv) != KERR_NONE) {
      freeobject(&x->box.ob);
      return nullptr;
    }
    x->box.object = &x->box.ob;
    jbox_ready(&x->box.ob);
    return x;
  };
  t_class *c = class_new(name, zel::asMethod(make), zel::asMethod(+[](TestBox *x) { jbox_free(&x->box.ob); }),
                         sizeof(TestBox), nullptr, atomtype_gimme, 0);
  if (dictionaryConstructor) c->flags |= CLASS_FLAG_NEWDICTIONARY;
  flagsOf[c] = flags;
  jbox_initclass(c, flags);
  class_register(gensym("box"), c);
  slot = c;
  return c;
}

// One answer of the text field: what the text needs at a width.
struct LayoutCase {
  std::string text;
  double width;  // the width asked; -1 matches any
  double needW, needH;
  long lines;
  double minW, minH;
};

// A text field table answering from cases; it counts its layout calls.
class CaseTextfield : public zel::DefaultTextfieldInterface {
 public:
  explicit CaseTextfield(std::vector<LayoutCase> cases) : cases_(std::move(cases)) { set_textfield_interface(this); }
  ~CaseTextfield() { set_textfield_interface(nullptr); }
  CaseTextfield(const CaseTextfield &) = delete;
  CaseTextfield &operator=(const CaseTextfield &) = delete;

  void textfield_getlayoutinfo(t_object *tf, long, double *width, double *height, long *lines, double *m1,
                               double *m2) override {
    ++calls;
    char *text = nullptr;
    object_method(tf, gensym("gettextptr"), &text, nullptr);
    const std::string t = text ? text : "";
    const LayoutCase *any = nullptr;
    for (const LayoutCase &c : cases_) {
      if (c.text != t) continue;
      if (c.width == *width) return answer(c, width, height, lines, m1, m2);
      if (c.width < 0) any = &c;
    }
    if (any) return answer(*any, width, height, lines, m1, m2);
    *lines = 0;
    *m1 = *m2 = 0;
  }

  long calls = 0;

 private:
  static void answer(const LayoutCase &c, double *width, double *height, long *lines, double *m1, double *m2) {
    *width = c.needW;
    *height = c.needH;
    *lines = c.lines;
    *m1 = c.minW;
    *m2 = c.minH;
  }
  std::vector<LayoutCase> cases_;
};

class BoxTest : public PatcherTest {
 protected:
  // A box of the test class with those flags, made from JSON attributes
  // (the inside of a box dictionary) in patcher p.
  t_object *box(t_object *p, t_atom_ulong flags, const std::string &json = "") {
    return boxOf(testBoxClass(flags)->name, p, "{" + json + "}");
  }
  // A box of the named class made with (patcher, dictionary from JSON).
  static t_object *boxOf(t_symbol *cls, t_object *p, const std::string &json) {
    t_dictionary *d = dictFrom(json);
    t_atom args[2];
    atom_setobj(args, p);
    atom_setobj(args + 1, d);
    auto *x = static_cast<t_object *>(object_new_typed(gensym("box"), cls, 2, args));
    freeobject(reinterpret_cast<t_object *>(d));
    return x;
  }
  // A placeholder box (its text names no class): it grows the inlets and
  // outlets that cords ask for.
  static t_object *placeholder(t_object *p) {
    t_dictionary *d = dictFrom(R"({"zelclass":"newobj","text":"","patching_rect":[0,0,20,20]})");
    t_atom a, rv;
    atom_setobj(&a, d);
    atom_setobj(&rv, nullptr);
    jpatcher_newobject(p, 1, &a, &rv);
    freeobject(reinterpret_cast<t_object *>(d));
    return static_cast<t_object *>(atom_getobj(&rv));
  }
  static t_dictionary *dictFrom(const std::string &json) {
    t_jsonreader *reader = jsonreader_new();
    t_atom result;
    atom_setobj(&result, nullptr);
    jsonreader_parse(reader, json.c_str(), &result);
    freeobject(reinterpret_cast<t_object *>(reader));
    auto *d = reinterpret_cast<t_dictionary *>(atom_getobj(&result));
    return d ? d : dictionary_new();
  }
  // A patcher that counts one visible view, so layout is not deferred.
  t_object *shown() {
    t_object *p = empty();
    rec(p)->visibleviews = 1;
    return p;
  }
  static std::vector<t_object *> order(t_object *p) {
    std::vector<t_object *> out;
    for (long i = 0; auto *b = static_cast<t_object *>(linklist_getindex(rec(p)->boxes, i)); ++i) out.push_back(b);
    return out;
  }
  static zel::patcher::Box *B(t_object *x) { return zel::patcher::asBox(x); }
  static std::vector<double> rect(t_object *x, const char *name) {
    double r[4] = {0, 0, 0, 0};
    jbox_getrect(x, gensym(name), r);
    return {r[0], r[1], r[2], r[3]};
  }
};

}  // namespace zel::test
