// Least forms the box views need of parts not built yet; see
// patcherview_neighbours_internal.h.
#include <algorithm>
#include <unordered_map>

#include "graphics/jgraphics_internal.h"
#include "patcher/jbox_internal.h"
#include "patcher/jpatcher_internal.h"
#include "patcherview/PatcherComponent.h"
#include "patcherview/patcherview_neighbours_internal.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/patcherview.h"
#include "zel/atom.h"
#include "zel/object_attr.h"
#include "zel/class.h"
#include "zel/object_register.h"
#include "uikit/keycodes.h"
#include "zel/jbox.h"
#include "zel/jpatcher.h"
#include "zel/object_attr.h"
#include "zel/linklist.h"
#include "zel/object.h"
#include "zel/object_method.h"
#include "zel/symbol.h"
#include "zel/typedmess.h"

namespace zel::patcherview::neighbours {
namespace {

PatcherComponent *canvasFor(t_object *view) {
  PatcherComponent *c = nullptr;
  if (view && zgetfn(view, ps_patchercomponent)) object_method(view, ps_patchercomponent, &c);
  return c;
}

BoxComponent *boxViewFor(t_object *box, t_object *view) {
  PatcherComponent *c = canvasFor(view);
  return c ? c->boxComponentFromBox(box) : nullptr;
}

t_class *boxlayerClass() {
  static t_class *c = [] {
    t_class *k = class_new(
        "boxlayer", zel::asMethod(+[](t_symbol *name) -> void * {
          static t_class *self = class_findbyname(ps_nobox, ps_boxlayer);
          auto *x = static_cast<BoxLayer *>(object_alloc(self));
          if (!x) return nullptr;
          x->name = name;
          x->open = nullptr;
          x->invalid = 1;
          x->invalidations = 0;
          x->starts = 0;
          return x;
        }),
        zel::asMethod(+[](BoxLayer *x) {
          if (x->open) jgraphics_destroy(x->open);
          x->open = nullptr;
        }),
        sizeof(BoxLayer), nullptr, atomtype_sym, 0);
    class_addmethod(k, zel::asMethod(+[](BoxLayer *x) {
                      x->invalid = 1;
                      ++x->invalidations;
                    }),
                    "invalidate", 0);
    class_register(ps_nobox, k);
    return k;
  }();
  return c;
}

thread_local long t_gestureKind = 0;

}  // namespace

BoxLayer *boxlayer_cast(t_object *layer) {
  return layer && object_classname(layer) == ps_boxlayer ? reinterpret_cast<BoxLayer *>(layer) : nullptr;
}

t_object *boxlayer_new(t_symbol *name) {
  boxlayerClass();
  t_atom a;
  atom_setsym(&a, name);
  return static_cast<t_object *>(object_new_typed(ps_nobox, ps_boxlayer, 1, &a));
}

t_jgraphics *jbox_start_layer(t_object *box, t_object *view, t_symbol *name, double width, double height) {
  BoxComponent *v = box && name ? boxViewFor(box, view) : nullptr;
  t_jgraphics *current = patcherview_get_jgraphics(view);
  BoxLayer *layer = v ? boxlayer_cast(v->getLayer(name, true)) : nullptr;
  if (!layer || !current || width <= 0 || height <= 0) return nullptr;
  if (layer->open) jgraphics_destroy(layer->open);
  layer->invalid = 0;
  ++layer->starts;
  const auto shifted = juce::AffineTransform::translation(-(float)BoxComponent::kMargin, -(float)BoxComponent::kMargin)
                           .followedBy(zel::graphics::fullTransform(current->state));
  layer->open = jgraphics_create_internal(*zel::graphics::graphicsOf(current), shifted, width, height);
  return layer->open;
}

long jbox_end_layer(t_object *box, t_object *view, t_symbol *name) {
  BoxComponent *v = box && name ? boxViewFor(box, view) : nullptr;
  BoxLayer *layer = v ? boxlayer_cast(v->getLayer(name, false)) : nullptr;
  if (!layer || !layer->open) return -1;
  jgraphics_destroy(layer->open);
  layer->open = nullptr;
  return 0;
}

long jbox_paint_layer(t_object *box, t_object *view, t_symbol *name, double, double) {
  BoxComponent *v = box && name ? boxViewFor(box, view) : nullptr;
  if (!v || !v->getLayer(name, false) || !patcherview_get_jgraphics(view)) return -1;
  return 0;
}

long jbox_invalidate_layer(t_object *box, t_object *view, t_symbol *name) {
  if (!box) return -1;
  auto invalidateIn = [&](t_object *w) {
    if (BoxComponent *v = boxViewFor(box, w)) {
      if (name)
        v->invalidateLayer(name);
      else
        v->invalidateAllLayers();
    }
  };
  if (view) {
    invalidateIn(view);
    return 0;
  }
  t_object *p = jbox_get_patcher(box);
  for (t_object *w = p ? jpatcher_get_firstview(p) : nullptr; w;) {
    invalidateIn(w);
    w = zgetfn(w, ps_getnextview) ? static_cast<t_object *>(object_method(w, ps_getnextview)) : nullptr;
  }
  return 0;
}

void usergesture_begin(long kind) {
  t_gestureKind = kind;
  usergesture_log().push_back(kind);
}

bool usergesture_isopen(long kind) { return t_gestureKind != 0 && t_gestureKind == kind; }

void usergesture_end() {
  t_gestureKind = 0;
  usergesture_log().push_back(0);
}

std::vector<long> &usergesture_log() {
  static std::vector<long> log;
  return log;
}



bool canvas_mouse_operated(PatcherComponent &canvas, BoxComponent *box) {
  t_object *view = canvas.getView();
  return canvas.getLocked() || (box && canvas.getCurrentUseBox() == box) ||
         (view && object_attr_getchar(view, ps_unlockedinteraction));
}


bool canvas_send_key(PatcherComponent &canvas, t_object *object, const juce::KeyPress &key, t_symbol *selector) {
  t_object *self = nullptr;
  auto fn = zel::patcherview::box_direct_fn<t_atom_long (*)(t_object *, t_object *, long, long, long)>(object, selector, &self);
  if (!fn) return false;
  t_object *view = canvas.getView();
  if (view) object_notify(view, ps_keymessage_begin, object);
  const long code = zel_keycode_from_juce_keycode(key.getKeyCode());
  const long mods = zel::uikit::zel_modifiers_from_keypress(key);
  const long character = zel::uikit::zel_character_from_juce_keypress(key);
  const bool handled = fn(self, view, code, mods, character) != 0;
  if (view) object_notify(view, ps_keymessage_end, object);
  return handled;
}

bool canvas_hover_on_frame(PatcherComponent &canvas, BoxComponent *box, const juce::MouseEvent &e) {
  if (!box) return false;
  const auto p = box->boxCoordinates(e);
  const t_rect r = box->getBoxRect();
  (void)canvas;
  const double zone = 3;
  const bool inside = p.x >= 0 && p.y >= 0 && p.x < r.width && p.y < r.height;
  return inside && (p.x < zone || p.y < zone || p.x >= r.width - zone || p.y >= r.height - zone);
}


}  // namespace zel::patcherview::neighbours
