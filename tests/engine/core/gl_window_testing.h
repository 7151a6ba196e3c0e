// What the engine window tests share: windows made through "rvx_window" in
// real patcher windows, a recorder that hears the window's hand-overs and
// input, the test box "rvx.pwindow", and the child window's pixels read
// from X.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/core/gl_window_internal.h"
#include "patcherview/PatcherComponent.h"
#include "patcherview/patcherview_internal.h"
#include "tests/engine/core/gl_testing.h"
#include "tests/support/ui_support.h"
#include "zel/zel.h"

namespace vek::test {

// Hears notifications: each as its name followed by its atoms (when the
// data is an atom array).
struct Heard {
  t_object ob;
  std::vector<std::string> *lines;
};

inline void *heardClass() {
  static void *c = [] {
    void *k = rvx_class_new(gensym("glwindow_test_heard"), nullptr, nullptr, sizeof(Heard), 0L);
    auto notify = +[](Heard *x, t_symbol *, t_symbol *msg, void *, void *data) -> t_zel_err {
      std::string line = msg->s_name;
      static t_symbol *aaClass = gensym("atomarray");
      if (data && msg->s_name[0] == 'h' && object_classname(data) == aaClass) {
        long n = 0;
        t_atom *av = nullptr;
        atomarray_getatoms(static_cast<t_atomarray *>(data), &n, &av);
        for (long i = 0; i < n; ++i) {
          line += ' ';
          if (atom_gettype(av + i) == atomtype_sym)
            line += atom_getsym(av + i)->s_name;
          else if (atom_gettype(av + i) == atomtype_float)
            line += std::to_string(atom_getfloat(av + i)).substr(0, 4);
          else
            line += std::to_string(atom_getlong(av + i));
        }
      }
      x->lines->push_back(line);
      return KERR_NONE;
    };
    rvx_class_addmethod(k, vek::glMethod(notify), "notify", RVX_METHOD_CANT, 0L);
    rvx_class_register(k);
    return k;
  }();
  return c;
}

inline Heard *newHeard(std::vector<std::string> *lines) {
  auto *h = static_cast<Heard *>(rvx_object_alloc(heardClass()));
  h->lines = lines;
  return h;
}

// The test stand-in of the software path's box: it records "size" and the
// matrix names it is sent.
struct PwindowBox {
  t_jbox box;
  t_atom_long size[2];
  std::vector<std::string> *matrices;
};

inline void pwindowBoxClass() {
  static bool made = [] {
    auto make = +[](t_symbol *s, long argc, t_atom *argv) -> void * {
      auto *x = static_cast<PwindowBox *>(object_alloc(class_findbyname(gensym("box"), s)));
      if (jbox_new(&x->box.ob, 0, argc, argv) != KERR_NONE) {
        freeobject(&x->box.ob);
        return nullptr;
      }
      x->box.object = &x->box.ob;
      x->size[0] = x->size[1] = 0;
      x->matrices = new std::vector<std::string>();
      attr_args_process(x, (short)argc, argv);
      jbox_ready(&x->box.ob);
      return x;
    };
    auto gone = +[](PwindowBox *x) {
      delete x->matrices;
      jbox_free(&x->box.ob);
    };
    auto matrix = +[](PwindowBox *x, t_symbol *, long argc, t_atom *argv) {
      if (argc > 0 && atom_gettype(argv) == atomtype_sym) x->matrices->push_back(atom_getsym(argv)->s_name);
    };
    t_class *k = class_new("rvx.pwindow", reinterpret_cast<method>(make), reinterpret_cast<method>(gone),
                           sizeof(PwindowBox), nullptr, atomtype_gimme, 0);
    jbox_initclass(k, 0);
    class_addattr(k, attr_offset_array_new("size", gensym("long"), 2, 0, nullptr, nullptr, 0,
                                           offsetof(PwindowBox, size)));
    class_addmethod(k, reinterpret_cast<method>(matrix), "rvx_matrix", atomtype_gimme, 0);
    class_register(gensym("box"), k);
    return true;
  }();
  (void)made;
}

inline t_object *glWindowOf(t_object *window) {
  return static_cast<t_object *>(object_method(window, gensym("getglwindow")));
}
inline t_rvx_gl_window *recordOf(t_object *window) { return reinterpret_cast<t_rvx_gl_window *>(glWindowOf(window)); }
inline t_object *patcherOfWindow(t_object *window) {
  return static_cast<t_object *>(object_method(glWindowOf(window), gensym("getpatcher")));
}
inline t_object *viewOfWindow(t_object *window) {
  t_object *p = patcherOfWindow(window);
  return p ? jpatcher_get_firstview(p) : nullptr;
}
inline std::array<double, 4> patcherRect(t_object *window) {
  std::array<double, 4> r = {0, 0, 0, 0};
  object_attr_getdouble_array(patcherOfWindow(window), gensym("rect"), 4, r.data());
  return r;
}
inline std::vector<t_atom_long> longs(t_object *x, const char *attr) {
  t_atom_long v[8] = {};
  const long n = rvx_attr_getlong_array(x, gensym(attr), 8, v);
  return std::vector<t_atom_long>(v, v + (n > 0 ? n : 0));
}
inline void setLongs(t_object *x, const char *attr, std::vector<t_atom_long> v) {
  std::vector<t_atom> a(v.size());
  for (size_t i = 0; i < v.size(); ++i) atom_setlong(&a[i], v[i]);
  object_attr_setvalueof(x, gensym(attr), (long)a.size(), a.data());
}

// The RGB pixel at x, y of an X window, read from the server ({-1, -1, -1}
// when it cannot be read).
std::array<int, 3> xPixel(unsigned long window, int x, int y);

using zel::patcherview::canvasOf;

// A test with the GUI, the engine and its GL classes.
class WindowTest : public testing::Test {
 protected:
  void SetUp() override {
    startEngineWithWindows();
    startGl();
    pwindowBoxClass();
  }
  void TearDown() override {
    rvx_gl_set_context(nullptr);
    for (t_object *w : windows_) object_free(w);
    windows_.clear();
    zel::test::ui::pump(20);
  }
  // A named engine window, made.
  t_object *newWindow(const char *name) {
    auto *w = static_cast<t_object *>(rvx_object_new(gensym("rvx_window"), gensym(name), 0L));
    if (!w) return nullptr;
    windows_.push_back(w);
    if ((t_zel_err)(t_ptr_int)object_method(w, gensym("make")) != KERR_NONE) return nullptr;
    zel::test::ui::pump(30);
    return w;
  }
  std::vector<t_object *> windows_;
};

}  // namespace vek::test
