// Least forms of the canvas's neighbours; see patcherview_neighbours_internal.h.
#include "patcherview/patcherview_neighbours_internal.h"

#include <algorithm>

#include "graphics/jgraphics_internal.h"
#include "patcher/jbox_internal.h"
#include "zel/atom.h"
#include "zel/interface.h"
#include "zel/jpatcher.h"
#include "zel/jpatcher_names.h"
#include "zel/object_attr.h"
#include "zel/parameter.h"

void ParameterMappingOverlay::enableMapping(bool enabled, t_symbol *, juce::Colour) { enabled_ = enabled; }

namespace zel::patcherview::neighbours {

namespace {
bool g_insideRestore = false;
}

// least form until i35
juce::Colour theme_colour(const char *name, juce::Colour fallback) {
  juce::Colour c = fallback;
  jcolor_getjucecolor(gensym(name), c);
  return c;
}

// least form until i33
bool jbox_get_rect_for_view(t_object *box, t_object *view, t_rect *rect) {
  auto *b = zel::patcher::asBox(box);
  if (!b || !rect) return false;
  const bool presentation = view && object_attr_getlong(view, gensym("presentation")) != 0;
  const double *r = presentation ? b->presentation_rect : b->patching_rect;
  *rect = {r[0], r[1], r[2], r[3]};
  return true;
}

// least form until i33
t_object *jbox_get_nextobject(t_object *box) {
  return box ? static_cast<t_object *>(object_attr_getobj(box, gensym("nextobject"))) : nullptr;
}

// least form until i28
t_object *jpatcher_boxfromatom(t_object *patcher, t_atom *atom) {
  if (!patcher || !atom) return nullptr;
  if (atom->a_type == atomtype_sym)
    if (t_object *named = jpatcher_getnamedbox(patcher, atom_getsym(atom))) return named;
  return ::jpatcher_boxfromatom(patcher, atom);
}

// least form until the editing controller
long jpatcher_boxspan(t_object *patcher, t_object *view, long count, t_atom *boxes, t_rect *out) {
  if (!patcher || !out) return -1;
  bool any = false;
  double l = 0, t = 0, r = 0, b = 0;
  auto take = [&](t_object *box) {
    t_rect rect;
    if (!box || (view && jbox_hiddenforview(box, view)) || !jbox_get_rect_for_view(box, view, &rect)) return;
    if (!any) {
      l = rect.x, t = rect.y, r = rect.x + rect.width, b = rect.y + rect.height;
      any = true;
      return;
    }
    l = std::min(l, rect.x), t = std::min(t, rect.y);
    r = std::max(r, rect.x + rect.width), b = std::max(b, rect.y + rect.height);
  };
  if (count > 0 && boxes) {
    for (long i = 0; i < count; ++i)
      if (boxes[i].a_type == atomtype_obj) take(static_cast<t_object *>(atom_getobj(&boxes[i])));
  } else {
    for (t_object *box = jpatcher_get_firstobject(patcher); box; box = jbox_get_nextobject(box)) take(box);
  }
  *out = {l, t, r - l, b - t};
  return 0;
}

// least form until the editing controller
bool jboxview_display_containingview(t_object *) { return false; }

// least form until the tool windows
void colorpanel_notify_selection_changed(PatcherComponent *) {}
long zelworkspace_inside_restore() { return g_insideRestore ? 1 : 0; }
void set_inside_restore_for_testing(bool inside) { g_insideRestore = inside; }

// least form until the application's "buffercordstoimage"
bool buffer_cords_to_image() { return false; }

juce::Colour freeze_colour() {
  const t_jrgba c = trelo_default_color_rgba(42);
  auto byte = [](double v) { return (juce::uint8)juce::roundToInt(juce::jlimit(0.0, 1.0, v) * 255.0); };
  return juce::Colour(byte(c.red), byte(c.green), byte(c.blue), (juce::uint8)100);
}

t_object *preferences_define(const char *name, const char *type, const char *label, const char *category,
                             method get, method set) {
  return interface_preferences_define(name, type, label, "", category, 0, get, set, 0);
}

}  // namespace zel::patcherview::neighbours
