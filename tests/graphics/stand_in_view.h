// A patcher view without a window, for paint tests of box classes: it hands
// out a drawing context over an image surface through its "jgraphics"
// attribute, answers "locked", "zoomfactor", "nextview" and the screen scale,
// and keeps box layers per box and name as a real view does.
#pragma once

#include <map>
#include <utility>

#include "graphics/boxlayer_internal.h"
#include "zel/zel.h"

namespace zel::test {

struct StandInView {
  t_object ob;
  char locked;
  char presentation;
  double zoomfactor;
  t_object *nextview;
  t_object *jgraphics;
  double scale;
  std::map<std::pair<t_object *, t_symbol *>, t_object *> *layers;
};

inline t_class *standInViewClass() {
  static t_class *c = [] {
    zel::graphics::boxlayer_initclass();
    t_class *k = class_new(
        "standinview", reinterpret_cast<method>(+[]() -> void * { return nullptr; }),
        reinterpret_cast<method>(+[](StandInView *x) {
          if (!x->layers) return;
          for (auto &l : *x->layers) object_free(l.second);
          delete x->layers;
          x->layers = nullptr;
        }),
        sizeof(StandInView), nullptr, 0);
    class_addattr(k, attr_offset_new("locked", gensym("char"), 0, nullptr, nullptr, offsetof(StandInView, locked)));
    class_addattr(k, attr_offset_new("presentation", gensym("char"), 0, nullptr, nullptr,
                                     offsetof(StandInView, presentation)));
    class_addattr(k, attr_offset_new("zoomfactor", gensym("float64"), 0, nullptr, nullptr,
                                     offsetof(StandInView, zoomfactor)));
    class_addattr(k, attr_offset_new("nextview", gensym("object"), 0, nullptr, nullptr,
                                     offsetof(StandInView, nextview)));
    class_addattr(k, attr_offset_new("jgraphics", gensym("object"), 0, nullptr, nullptr,
                                     offsetof(StandInView, jgraphics)));
    class_addmethod(k, reinterpret_cast<method>(+[](StandInView *x, t_object *box, t_symbol *name) -> t_object * {
                      auto &slot = (*x->layers)[{box, name}];
                      if (!slot) slot = zel::graphics::boxlayer_new(name);
                      return slot;
                    }),
                    "getboxlayer", atomtype_cant, 0);
    class_addmethod(k, reinterpret_cast<method>(+[](StandInView *x, t_object *box, t_symbol *name) -> t_atom_long {
                      auto it = x->layers->find({box, name});
                      if (it == x->layers->end()) return -1;
                      object_method(it->second, gensym("invalidate"));
                      return 0;
                    }),
                    "invalidateboxlayer", atomtype_cant, 0);
    class_addmethod(k, reinterpret_cast<method>(+[](StandInView *x, t_object *box) -> t_atom_long {
                      for (auto &l : *x->layers)
                        if (l.first.first == box) object_method(l.second, gensym("invalidate"));
                      return 0;
                    }),
                    "invalidateallboxlayers", atomtype_cant, 0);
    class_addmethod(k, reinterpret_cast<method>(+[](StandInView *x, t_object *box, t_symbol *name) -> t_atom_long {
                      auto it = x->layers->find({box, name});
                      if (it == x->layers->end()) return -1;
                      object_free(it->second);
                      x->layers->erase(it);
                      return 0;
                    }),
                    "removeboxlayer", atomtype_cant, 0);
    class_addmethod(k, reinterpret_cast<method>(+[](StandInView *x, double *out) {
                      if (out) *out = x->scale;
                    }),
                    "getdevicescalefactor", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// A view of zoom `zoom` whose context draws into a surface of w x h box
// units (w * zoom by h * zoom pixels), cleared to transparent.
struct StandInScreen {
  StandInView *view = nullptr;
  t_jsurface *surface = nullptr;
  t_jgraphics *g = nullptr;

  StandInScreen(double w, double h, double zoom = 1, double scale = 1) {
    view = static_cast<StandInView *>(object_alloc(standInViewClass()));
    view->locked = 0;
    view->presentation = 0;
    view->zoomfactor = zoom;
    view->nextview = nullptr;
    view->scale = scale;
    view->layers = new std::map<std::pair<t_object *, t_symbol *>, t_object *>();
    surface = jgraphics_image_surface_create(0, (int)(w * zoom), (int)(h * zoom));
    g = jgraphics_create_zoomed(surface, zoom);
    view->jgraphics = reinterpret_cast<t_object *>(g);
  }
  ~StandInScreen() {
    if (g) jgraphics_destroy(g);
    if (surface) jgraphics_surface_destroy(surface);
    object_free(view);
  }
  StandInScreen(const StandInScreen &) = delete;
  StandInScreen &operator=(const StandInScreen &) = delete;

  t_object *object() { return &view->ob; }
  // A fresh context after a paint, so that what was drawn is in the surface.
  void flush(double zoom) {
    if (g) jgraphics_destroy(g);
    g = jgraphics_create_zoomed(surface, zoom);
    view->jgraphics = reinterpret_cast<t_object *>(g);
  }
  // The pixel at box coordinates (x, y), as 0..255 components.
  void pixel(double x, double y, int rgb[3]) {
    t_jrgba c{};
    jgraphics_image_surface_get_pixel(surface, (int)(x * view->zoomfactor), (int)(y * view->zoomfactor), &c);
    rgb[0] = (int)(c.red * 255 + 0.5);
    rgb[1] = (int)(c.green * 255 + 0.5);
    rgb[2] = (int)(c.blue * 255 + 0.5);
  }
};

}  // namespace zel::test
