// Box layers: a box draws an expensive picture once into an image surface
// per view and name, and pastes it in later paints until the layer is
// invalidated or the view's zoom (up to 4) or screen scale changes.

#include <algorithm>
#include <cmath>

#include "graphics/boxlayer_internal.h"
#include "zel/host/graphics_links.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/class.h"
#include "zel/jgraphics_surface.h"
#include "zel/object.h"
#include "zel/object_method.h"
#include "zel/symbol.h"
#include "zel/typedmess.h"

namespace zel::graphics {
namespace {

t_class *g_class = nullptr;

// Pixel sizes beyond this give no surface: a box's layer never needs more,
// and the multiplication must not reach the integer limits.
constexpr double kMaxPixels = 32768;

void *layerNew(t_symbol *name) {
  auto *x = static_cast<t_boxlayer *>(object_alloc(g_class));
  if (!x) return nullptr;
  x->name = name;
  x->width = x->height = 0;
  x->zoom = x->drawzoom = 1;
  x->surface = nullptr;
  x->context = nullptr;
  // Starts invalid, so the first jbox_start_layer asks for a drawing.
  x->invalid = 1;
  return x;
}

void layerFree(t_boxlayer *x) {
  // The context draws into the surface, so it goes first.
  if (x->context) jgraphics_destroy(x->context);
  x->context = nullptr;
  if (x->surface) jgraphics_surface_destroy(x->surface);
  x->surface = nullptr;
}

// Only marks the layer: the old surface stays and can still be pasted until the next
// jbox_start_layer replaces it.
void layerInvalidate(t_boxlayer *x) { x->invalid = 1; }
t_jsurface *layerSurface(t_boxlayer *x) { return x->surface; }

// Asks the view for the box's layer of that name. A view without the method gives null, and
// boxlayer_cast checks that the answer really is a layer.
t_boxlayer *layerOf(t_object *box, t_object *view, t_symbol *name) {
  if (!box || !view || !name || !zgetfn(view, ps_getboxlayer)) return nullptr;
  return boxlayer_cast(static_cast<t_object *>(object_method(view, ps_getboxlayer, box, name)));
}

// The view writes its scale through the pointer; zero, negative or non-finite results fall back to
// 1.
double scaleOf(t_object *view) {
  double scale = 1;
  if (zgetfn(view, ps_getdevicescalefactor)) object_method(view, ps_getdevicescalefactor, &scale);
  return scale > 0 && std::isfinite(scale) ? scale : 1;
}

// Truncates to whole pixels: 100.7 units at factor 1.5 are 151. A size over the limit gives 0,
// meaning no surface, rather than a reduced one.
int pixels(double units, double factor) {
  const double p = units * factor;
  return std::isfinite(p) && p > 0 && p <= kMaxPixels ? (int)p : 0;
}

// With a view, only that view gets the message; without one, each view of the box does. Views
// lacking the method are skipped, and withName decides whether the name is passed as an argument.
void sendToViews(t_object *box, t_object *view, t_symbol *selector, t_symbol *name, bool withName) {
  auto send = [&](t_object *w) {
    if (!w || !zgetfn(w, selector)) return;
    if (withName)
      object_method(w, selector, box, name);
    else
      object_method(w, selector, box);
  };
  if (view) {
    send(view);
    return;
  }
  for (t_object *w = links::box_firstview(box); w; w = links::view_nextview(w)) send(w);
}

}  // namespace

void boxlayer_initclass() {
  // Later calls return here. g_class is set only after registration, so a failed class_new can be
  // tried again.
  if (g_class) return;
  t_class *c = class_new("boxlayer", zel::asMethod(layerNew), zel::asMethod(layerFree), sizeof(t_boxlayer), nullptr,
                         atomtype_sym, 0);
  if (!c) return;
  class_addmethod(c, zel::asMethod(layerInvalidate), "invalidate", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(layerSurface), "getsurface", atomtype_cant, 0);
  class_register(ps_nobox, c);
  for (const char *s : {"invalidateboxlayer", "invalidateallboxlayers", "removeboxlayer", "getboxlayer"}) gensym(s);
  g_class = c;
}

t_object *boxlayer_new(t_symbol *name) {
  boxlayer_initclass();
  return static_cast<t_object *>(layerNew(name));
}

t_boxlayer *boxlayer_cast(t_object *layer) {
  // The magic number is tested before the object is asked for its class, so a pointer to something
  // else is turned down first.
  return layer && g_class && layer->o_magic == OBJECT_MAGIC && object_class(layer) == g_class
             ? reinterpret_cast<t_boxlayer *>(layer)
             : nullptr;
}

}  // namespace zel::graphics

using zel::graphics::t_boxlayer;

extern "C" {

// A returned context means the caller must draw and then call jbox_end_layer. Null means there is
// nothing to draw: the stored picture is current, or no layer or surface could be had. The context
// belongs to the layer.
t_jgraphics *jbox_start_layer(t_object *box, t_object *view, t_symbol *name, double width, double height) {
  t_boxlayer *x = zel::graphics::layerOf(box, view, name);
  if (!x) return nullptr;
  const double scale = zel::graphics::scaleOf(view);
  // A zero width or height stands for the box's own size in this view.
  if (width == 0 || height == 0) {
    t_rect r{};
    zel::graphics::links::box_rect_for_view(box, view, &r);
    if (width == 0) width = r.width;
    if (height == 0) height = r.height;
  }
  const double zoom = zel::graphics::links::view_zoomfactor(view);
  x->zoom = zoom;
  // Above a zoom of 4 the surface stops growing and pasting enlarges it. At zoom 6 and screen
  // scale 2, factor is 8, so 100 units take 800 pixels.
  x->drawzoom = std::min(zoom, 4.0);
  const double factor = x->drawzoom * scale;
  const int pw = zel::graphics::pixels(width, factor), ph = zel::graphics::pixels(height, factor);
  // Pixel sizes are compared, not zooms, so going from zoom 5 to 6 reuses the picture if width,
  // height and screen scale are unchanged.
  if (!x->invalid && x->surface && jgraphics_image_surface_get_width(x->surface) == pw &&
      jgraphics_image_surface_get_height(x->surface) == ph)
    return nullptr;
  // A context remains here if an earlier start was never ended; it must go before its surface.
  if (x->context) jgraphics_destroy(x->context);
  x->context = nullptr;
  if (x->surface) jgraphics_surface_destroy(x->surface);
  x->surface = nullptr;
  if (pw <= 0 || ph <= 0) return nullptr;
  x->surface = jgraphics_image_surface_create(0, pw, ph);
  if (!x->surface) return nullptr;
  x->width = width;
  x->height = height;
  // Cleared before the caller draws, so an invalidation arriving during the drawing is kept for
  // the next paint.
  x->invalid = 0;
  // Scaled by factor, so the caller draws in box units whatever the zoom.
  x->context = jgraphics_create_zoomed(x->surface, (float)factor);
  return x->context;
}

t_zel_err jbox_end_layer(t_object *box, t_object *view, t_symbol *name) {
  t_boxlayer *x = zel::graphics::layerOf(box, view, name);
  // Without a context no drawing was started, as when jbox_start_layer returned null for a current
  // picture.
  if (!x || !x->context) return -1;
  jgraphics_destroy(x->context);
  x->context = nullptr;
  return 0;
}

t_zel_err jbox_paint_layer(t_object *box, t_object *view, t_symbol *name, double x, double y) {
  t_boxlayer *l = zel::graphics::layerOf(box, view, name);
  t_jgraphics *g = view ? zel::graphics::links::view_jgraphics(view) : nullptr;
  if (!l || !l->surface || !g) return -1;
  const double factor = l->drawzoom * zel::graphics::scaleOf(view);
  // The source rectangle is in surface pixels and the destination in box units; the view's own
  // context applies the zoom. With factor 8, a source 800 wide lands on 100 units.
  t_rect src{0, 0, l->width * factor, l->height * factor};
  t_rect dst{x, y, l->width, l->height};
  jgraphics_image_surface_draw(g, l->surface, src, dst);
  return 0;
}

// A null name invalidates every layer of the box, in the given view or, without one, in each of
// its views.
t_zel_err jbox_invalidate_layer(t_object *box, t_object *view, t_symbol *name) {
  if (!box) return -1;
  if (name)
    zel::graphics::sendToViews(box, view, ps_invalidateboxlayer, name, true);
  else
    zel::graphics::sendToViews(box, view, ps_invalidateallboxlayers, nullptr, false);
  return 0;
}

t_zel_err jbox_remove_layer(t_object *box, t_object *view, t_symbol *name) {
  // Unlike invalidating, removal needs a name. The result is 0 even when no view handles the
  // message.
  if (!box || !name) return -1;
  zel::graphics::sendToViews(box, view, ps_removeboxlayer, name, true);
  return 0;
}

}  // extern "C"
