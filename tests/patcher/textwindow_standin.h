// A stand-in for the text editor, which the patcher library makes by class
// name ("jed" in "nobox"): it records its title, the text inserted and
// whether it was marked clean. Registered on first use; the windows made are
// the test's to free (freeTextWindows), as a real editor frees itself when
// its window closes.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "zel/zel.h"
#include "zel/host/method.h"

namespace zel::test {

struct TextWindow {
  std::string title;
  std::string text;
  bool clean = false;
};

inline std::vector<TextWindow> &textwindows() {
  static std::vector<TextWindow> windows;
  return windows;
}

inline std::vector<t_object *> &textwindowObjects() {
  static std::vector<t_object *> objects;
  return objects;
}

inline void freeTextWindows() {
  for (t_object *x : textwindowObjects()) freeobject(x);
  textwindowObjects().clear();
}

struct TextWindowStandIn {
  t_object ob;
  t_symbol *title;
  char dirty;
  size_t index;
};

inline void registerTextWindowStandIn() {
  static bool done = [] {
    if (class_findbyname(gensym("nobox"), gensym("jed"))) return true;
    t_class *c = class_new("jed", zel::asMethod(+[](t_object *, long) -> void * {
                             t_class *k = class_findbyname(gensym("nobox"), gensym("jed"));
                             auto *x = static_cast<TextWindowStandIn *>(object_alloc(k));
                             textwindows().push_back(TextWindow{});
                             x->index = textwindows().size() - 1;
                             x->dirty = 1;
                             textwindowObjects().push_back(&x->ob);
                             return x;
                           }),
                           nullptr, sizeof(TextWindowStandIn), nullptr, atomtype_cant, 0);
    class_addattr(c, attr_offset_new("title", gensym("symbol"), 0, nullptr,
                                     zel::asMethod(+[](TextWindowStandIn *x, t_object *, long ac, t_atom *av) {
                                       if (ac > 0) textwindows()[x->index].title = atom_getsym(av)->s_name;
                                       return KERR_NONE;
                                     }),
                                     offsetof(TextWindowStandIn, title)));
    class_addattr(c, attr_offset_new("dirty", gensym("char"), 0, nullptr,
                                     zel::asMethod(+[](TextWindowStandIn *x, t_object *, long ac, t_atom *av) {
                                       if (ac > 0) textwindows()[x->index].clean = atom_getlong(av) == 0;
                                       return KERR_NONE;
                                     }),
                                     offsetof(TextWindowStandIn, dirty)));
    class_addmethod(c, zel::asMethod(+[](TextWindowStandIn *x, const char *text, t_symbol *) {
                      if (text) textwindows()[x->index].text += text;
                    }),
                    "inserttext", atomtype_cant, 0);
    class_register(gensym("nobox"), c);
    return true;
  }();
  (void)done;
}

}  // namespace zel::test
