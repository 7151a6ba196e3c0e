// What the tests of the snapshot, bank and mapping edits share: a console
// that lets the parameter code register classes and records (as the
// application's does), a box class holding a real parameter ("edparam"),
// and a box class whose object keeps a real snapshot list and the
// attribute "autosavesnapshot" ("edsnap").
#pragma once

#include <cstddef>
#include <string>

#include "tests/support/test_console.h"
#include "zel/host/method.h"
#include "zel/parameter_object.h"
#include "zel/snapshot.h"
#include "zel/zel.h"

namespace zel::test {

class ParamForwardingConsole : public TestConsole {
 public:
  t_zel_err class_parameter_init(void *c) override { return ::class_parameter_init(static_cast<t_class *>(c)); }
  t_zel_err object_parameter_alloc(t_object *x) override { return ::object_parameter_alloc(x); }
};

struct EdParam {
  t_object ob;
  void *store;
  double value;
};

// "getvalueof" and "setvalueof" on an EdParam's value.
inline void addValueOfMethods(t_class *k) {
  class_addmethod(k, zel::asMethod(+[](EdParam *x, long *ac, t_atom **av) -> t_zel_err {
                    char made = 0;
                    if (atom_alloc(ac, av, &made) != 0) return KERR_GENERIC;
                    atom_setfloat(*av, x->value);
                    *ac = 1;
                    return KERR_NONE;
                  }),
                  "getvalueof", atomtype_cant, 0);
  class_addmethod(k, zel::asMethod(+[](EdParam *x, long ac, t_atom *av) -> t_zel_err {
                    if (ac > 0 && av) x->value = atom_getfloat(av);
                    return KERR_NONE;
                  }),
                  "setvalueof", atomtype_cant, 0);
}

// Made while a ParamForwardingConsole lives.
inline t_class *edParamClass() {
  static t_class *c = [] {
    t_class *k = class_new("edparam", zel::asMethod(+[](t_symbol *, long, t_atom *) -> void * {
                             return object_alloc(class_findbyname(gensym("box"), gensym("edparam")));
                           }),
                           nullptr, sizeof(EdParam), nullptr, atomtype_gimme, 0);
    class_obexoffset_set(k, offsetof(EdParam, store));
    addValueOfMethods(k);
    class_register(gensym("box"), k);
    // A range of its own (Int 0..127), so that it can become a parameter.
    t_parameter_mappable_info info{};
    info.flags = 4;
    class_parameter_mappable(k, &info);
    return k;
  }();
  return c;
}

// A box entry of an "edparam" box with parameter mode on and the long name.
inline std::string edParamBox(const std::string &id, const std::string &name, double x = 10, double y = 10,
                              bool enabled = true) {
  char rect[96];
  std::snprintf(rect, sizeof rect, R"("patching_rect":[%g,%g,50,20],)", x, y);
  return R"({"box":{"zelclass":"newobj","text":"edparam","id":")" + id + R"(",)" + rect +
         R"("saved_object_attributes":{"parameter_enable":)" + (enabled ? "1" : "0") +
         R"(},"saved_attribute_attributes":{"valueof":{"parameter_longname":")" + name + "\"}}}}";
}

struct EdSnap {
  t_object ob;
  void *store;
  char autosavesnapshot;
};

inline t_class *edSnapClass() {
  static t_class *c = [] {
    t_class *k = class_new("edsnap", zel::asMethod(+[](t_symbol *, long, t_atom *) -> void * {
                             auto *x = static_cast<EdSnap *>(
                                 object_alloc(class_findbyname(gensym("box"), gensym("edsnap"))));
                             if (x) snapshotlist_setup(&x->ob, nullptr, nullptr, 0, nullptr, nullptr, 0);
                             return x;
                           }),
                           nullptr, sizeof(EdSnap), nullptr, atomtype_gimme, 0);
    class_obexoffset_set(k, offsetof(EdSnap, store));
    class_addattr(k, attr_offset_new("autosavesnapshot", gensym("char"), 0, nullptr, nullptr,
                                     (long)offsetof(EdSnap, autosavesnapshot)));
    class_register(gensym("box"), k);
    return k;
  }();
  return c;
}

}  // namespace zel::test
