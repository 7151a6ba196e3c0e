// A box class that holds a patcher of its own and shows its view, as a
// patcher-in-a-box does. The held patcher has one test box at (20, 20),
// 60 by 30. Classes of other names behave the same (a device host's name,
// for example).
#pragma once

#include "patcheredit/jbox_contextmenu.h"
#include "patcheredit/jboxview.h"
#include "patcherview/patcherview_internal.h"
#include "tests/support/json_fixture.h"
#include "zel/jbox.h"
#include "zel/zel.h"

namespace zel::test::canvas {

struct Holder {
  t_jbox box;
  t_object *inner;
};

inline void *holderNew(const char *cls, long argc, t_atom *argv) {
  auto *x = static_cast<Holder *>(object_alloc(class_findbyname(gensym("box"), gensym(cls))));
  if (jbox_new(&x->box.ob, boxflag_nodrawbox, argc, argv) != KERR_NONE) {
    freeobject(&x->box.ob);
    return nullptr;
  }
  x->box.object = &x->box.ob;
  gensym("#P")->s_thing = nullptr;
  x->inner = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
  zel::test::newObjectFromJson(x->inner, R"({"box":{"zelclass":"cvbox","patching_rect":[20,20,60,30]}})");
  jbox_ready(&x->box.ob);
  return x;
}

inline t_class *holderClassOf(const char *name, method make) {
  t_class *k = class_new(name, make, zel::asMethod(+[](Holder *x) {
                           jbox_free(&x->box.ob);
                           if (x->inner) freeobject(x->inner);
                         }),
                         sizeof(Holder), nullptr, atomtype_gimme, 0);
  // Drawn by its contained view only, as a patcher-in-a-box is.
  jbox_initclass(k, boxflag_containedview);
  jbox_register_gui(k);
  class_addmethod(k, zel::asMethod(+[](Holder *) -> long { return 1; }), "candisplayview", atomtype_cant, 0);
  class_addmethod(k, zel::asMethod(+[](Holder *) -> long { return 1; }), "defaultvisibility", atomtype_cant, 0);
  class_addmethod(k, zel::asMethod(+[](Holder *x, t_object *) -> t_object * {
                    return &zel::patcherview::patcherview_new(x->inner)->ob;
                  }),
                  "getboxview", atomtype_cant, 0);
  class_addmethod(k, zel::asMethod(+[](Holder *, double *patching, double *presentation) {
                    patching[0] = 200, patching[1] = 150, presentation[0] = 200, presentation[1] = 150;
                  }),
                  "boxview_getdefaultsize", atomtype_cant, 0);
  class_register(gensym("box"), k);
  return k;
}

// "zqholderbox".
inline t_class *holderClass() {
  static t_class *c = holderClassOf("zqholderbox", zel::asMethod(+[](t_symbol *, long argc, t_atom *argv) {
                                      return holderNew("zqholderbox", argc, argv);
                                    }));
  return c;
}

// A holder named as the second device host, "tzdv~".
inline t_class *hostHolderClass() {
  static t_class *c = holderClassOf("tzdv~", zel::asMethod(+[](t_symbol *, long argc, t_atom *argv) {
                                      return holderNew("tzdv~", argc, argv);
                                    }));
  return c;
}

// A holder named as the first device host, "zel~".
inline t_class *zelHostHolderClass() {
  static t_class *c = holderClassOf("zel~", zel::asMethod(+[](t_symbol *, long argc, t_atom *argv) {
                                      return holderNew("zel~", argc, argv);
                                    }));
  return c;
}

}  // namespace zel::test::canvas
