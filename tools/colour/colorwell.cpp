// The colour well box and its component (see colorwell.h). The pop-up's
// close time is read from the monotonic clock, so a change of the wall
// clock never blocks the next click or lets one through too early.
#include "tools/colour/colorwell.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "zel/host/jgraphics_fill.h"
#include "zel/host/jgraphics.h"
#include "zel/host/jsvg.h"
#include "tools/colour/colorpanel.h"
#include "tools/colour/colourconvert.h"
#include "zel/atom.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/dictionary.h"
#include "zel/dictionary_access.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jcolor.h"
#include "zel/jdialog.h"
#include "zel/jdrag.h"
#include "zel/jgraphics_color.h"
#include "zel/jpatcher.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/patcherview.h"
#include "zel/symbol.h"

namespace {

using zel::colour::t_colorproxy;

// Least gap between the pop-up going and the click that opens it again, so that a click which
// dismissed the pop-up doesn't bring it straight back. With a close at 10000 ms, a release at
// 10400 does nothing and one at 10501 opens it.
constexpr double kReopenMs = 500;

t_class *g_class = nullptr;

double nowMs() { return juce::Time::getMillisecondCounterHiRes(); }

// The field is cleared before the free, so a call that comes back in meanwhile finds nothing left
// to free.
void freeRetired(t_colorwell *x) {
  if (t_colorproxy *old = x->retired) {
    x->retired = nullptr;
    freeobject(&old->ob);
  }
}

// Frees both proxies, the retired one and the current one.
void releaseProxy(t_colorwell *x) {
  freeRetired(x);
  t_colorproxy *proxy = x->proxy;
  if (!proxy) return;
  // Cleared before the panel is told to let go: a detach callback arriving during those calls then
  // finds no proxy to retire, and the one freed below can't be freed a second time.
  x->proxy = nullptr;
  // wellPicker doesn't enable the panel while dialogs are suppressed, and the panel is left alone
  // here under the same condition.
  if (!jdialog_getsuppress()) {
    zel::colour::colorpanel_stoptracking(zel::colour::colorpanel_get());
    zel::colour::colorpanel_enable(proxy, nullptr, 0);
  }
  freeobject(&proxy->ob);
}

// Does nothing while the well has no component, so callers needn't check for a view.
void setActive(t_colorwell *x, bool on, bool repaint = true) {
  if (x->component) x->component->setActive(on, repaint);
}

// Only forgets the pop-up and doesn't free it: a caller that wants it freed does so first. The
// close time noted here is what showColorPopup measures from.
void popupGone(t_colorwell *x) {
  x->popup = nullptr;
  x->popupclosetime = nowMs();
  releaseProxy(x);
}

// ---- the change callback of the proxy ----

void proxyChanged(t_object *client, t_atom_long type, const t_jrgba *colour) {
  // The client pointer is the box given to colorproxy_new in wellPicker. The box is the first
  // member of t_colorwell, so the cast leads back to the well.
  auto *x = reinterpret_cast<t_colorwell *>(client);
  if (!x) return;
  if (type == zel::colour::kProxyBegin) object_notify(x, ps_colorwell_begintransaction, nullptr);
  if (type == zel::colour::kProxyEnd) object_notify(x, ps_colorwell_endtransaction, nullptr);
  if (type == zel::colour::kProxyDetached) {
    object_notify(x, ps_colorwell_stop, nullptr);
    setActive(x, false);
    // The panel is still letting go of the proxy: it is freed later.
    if (x->proxy) {
      // There is one slot for a retired proxy, so an older one is freed before the current one
      // takes its place.
      freeRetired(x);
      x->retired = x->proxy;
      x->proxy = nullptr;
    }
    return;
  }
  // Begin and end messages may carry a colour as well as those between them; a message without one
  // changes nothing here.
  if (colour && type >= zel::colour::kProxyBegin && type <= zel::colour::kProxyEnd) {
    t_atom a[4];
    jrgba_to_atoms(colour, a);
    // Writes "pickercolor", not the fill: the well's own colour stays as it is until a client sets
    // it.
    object_attr_setvalueof(x, ps_pickercolor, 4, a);
  }
}

// ---- methods ----

void wellPicker(t_colorwell *x, t_atom_long mode, const t_jrgba *colour) {
  // A proxy retired by an earlier detach callback is freed here, at the next use of the picker.
  freeRetired(x);
  // Made on first use and kept for later calls, until the pop-up goes, the panel detaches it or
  // the well is freed.
  if (!x->proxy) x->proxy = zel::colour::colorproxy_new(proxyChanged, &x->box.ob);
  t_jrgba c = x->fill.color;
  // A colour passed in wins over the fill's own colour, which serves callers that pass null.
  if (colour) c = *colour;
  if (x->proxy && !jdialog_getsuppress()) zel::colour::colorpanel_enable(x->proxy, &c, mode);
  setActive(x, true);
}

// Writes x, y, width and height to out, which must have room for four doubles. Only the corner is
// converted to screen coordinates, to whole numbers; the size stays as the view gives it.
void screenRect(t_colorwell *x, t_object *view, double *out) {
  t_rect r = {0, 0, 0, 0};
  jbox_get_rect_for_view(&x->box.ob, view, &r);
  long sx = 0, sy = 0;
  patcherview_canvas_to_screen(view, r.x, r.y, &sx, &sy);
  out[0] = (double)sx;
  out[1] = (double)sy;
  out[2] = r.width;
  out[3] = r.height;
}

// Works as a toggle: with a pop-up open it closes that one and returns, otherwise it makes and
// shows a new one.
void wellShowpopup(t_colorwell *x) {
  if (t_object *p = x->popup) {
    // Cleared before the free, so that a free notice from the pop-up no longer matches x->popup in
    // wellNotify and popupGone runs once, from here.
    x->popup = nullptr;
    freeobject(p);
    popupGone(x);
    return;
  }
  // Each option adds its own bit to the base of 3. A fill well with dynamic colours enabled passes
  // 3 + 8 + 16 = 27; with the gradient option as well it is 59.
  const long flags = 3 + (x->isfillattr ? 8 : 0) + (x->dynamiccolor_enable ? 16 : 0) + (x->dynamiccolor_fillgradient ? 32 : 0);
  auto *p =
      static_cast<t_object *>(object_new(ps_nobox, ps_colorpopup, &x->box.ob, reinterpret_cast<void *>(x->popupoffset),
                                         reinterpret_cast<void *>((t_atom_long)flags)));
  if (!p) return;
  t_object *patcher = jbox_get_patcher(&x->box.ob);
  t_object *view = patcher ? jpatcher_get_firstview(patcher) : nullptr;
  double r[4] = {0, 0, 0, 0};
  if (view) {
    t_rect inView = {0, 0, 0, 0};
    jbox_get_rect_for_view(&x->box.ob, view, &inView);
    // Remembered in view coordinates, so that wellNotify can tell whether the well has moved under
    // an open pop-up.
    x->popuprect[0] = inView.x;
    x->popuprect[1] = inView.y;
    x->popuprect[2] = inView.width;
    x->popuprect[3] = inView.height;
    screenRect(x, view, r);
  }
  // Stored before the pop-up is shown, because wellNotify recognises a pop-up that hides or is
  // freed during that call by this field.
  x->popup = p;
  t_atom a[6];
  // The pop-up receives the view, the view for captions and the screen rectangle. Without a
  // patcher view the first atom holds null and the rectangle is all zeros.
  atom_setobj(a, view);
  atom_setobj(a + 1, x->captionview ? x->captionview : view);
  for (int i = 0; i < 4; ++i) atom_setfloat(a + 2 + i, r[i]);
  object_method_typed(p, ps_show, 6, a, nullptr);
  // A changed field means that p may already be freed, so it isn't touched again and the well
  // isn't marked active.
  if (x->popup != p) return;  // the pop-up went while it was being shown
  object_notify(x, ps_popupshowing, nullptr);
  setActive(x, true);
}

// Writes the fill directly instead of through the "color" attribute, so it has to refresh the
// component's copy and tell the clients itself. Clients receive the whole fill, not just the
// colour.
void wellUpdatecolor(t_colorwell *x, const t_jrgba *colour) {
  if (!colour) return;
  x->fill.color = *colour;
  // A fixed colour replaces the link to a theme colour; the name is kept, only the flag goes off.
  x->dynamiccolor_on = 0;
  if (x->component) {
    x->component->fillcopy = x->fill;
    x->component->repaint();
  }
  object_notify(x, ps_colorchange, &x->fill);
  // Hands the same colour to the system panel, creating the proxy if there is none.
  wellPicker(x, 0, colour);
}

void wellUpdatecolorDynamic(t_colorwell *x, t_symbol *name) {
  if (!name) return;
  // Choosing the name already in force sends no second notice. The same name with the flag off
  // does go through, which turns the link on again.
  if (name == x->dynamiccolor && x->dynamiccolor_on) return;
  x->dynamiccolor = name;
  x->dynamiccolor_on = 1;
  object_notify(x, ps_colorchange_dynamic, name);
}

// With store zero only the component's copy changes, and x->fill keeps its value for wellGet and
// the colour attributes. With notify zero the clients aren't told. Unlike wellUpdatecolor, this
// leaves the system panel alone.
void wellSet(t_colorwell *x, const t_fillspec *fill, t_atom_long store, t_atom_long notify) {
  if (!fill) return;
  x->dynamiccolor_on = 0;
  if (x->component) {
    x->component->fillcopy = *fill;
    x->component->repaint();
  }
  if (store) x->fill = *fill;
  if (notify) object_notify(x, ps_colorchanged, nullptr);
}

void wellGet(t_colorwell *x, t_fillspec *out) {
  if (out) *out = x->fill;
}

void wellColornotify(t_colorwell *x, t_symbol *message) {
  if (message) object_notify(x, message, nullptr);
}

void wellShowcaption(t_colorwell *x) {
  // No caption object, or no text to show, means nothing to do.
  if (!x->caption || !x->captiontext || !x->captiontext->s_name[0]) return;
  t_rect r = {0, 0, 0, 0};
  jbox_get_patching_rect(&x->box.ob, &r);
  double v[4] = {0, 0, 0, 0};
  if (x->view) object_attr_getdouble_array(x->view, ps_rect, 4, v);
  // The box's corner is moved by the view's corner, and the height runs from the top of the box to
  // the bottom of the view. A box at y 30 in a view at y 200 with height 480 gives y 230 and
  // height 450.
  t_rect at = {r.x + v[0], r.y + v[1], r.width, v[3] - r.y};
  t_jrgba back = {0, 0, 0, 1};
  jcolor_getcolor(ps_formatpalette_background, &back, nullptr);
  object_method(x->caption, ps_show, x->captionview, &at, x->captiontext, nullptr, &back,
                reinterpret_cast<void *>((t_atom_long)1), reinterpret_cast<void *>((t_atom_long)1));
}

void wellHidecaption(t_colorwell *x) {
  if (x->caption) object_method(x->caption, ps_hide, nullptr, nullptr, nullptr, nullptr);
}

// Six atoms: red, green, blue, alpha, the theme colour's name, the on flag.
// Fewer change nothing.
void wellDynamiccolor(t_colorwell *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 6 || !argv) return;
  // The colour goes through the attribute, so it is set like any other change of "color"; the name
  // and flag below are written straight to their fields.
  object_attr_setvalueof(x, ps_color, 4, argv);
  // An atom that isn't a symbol counts as the empty name instead of being converted.
  t_symbol *name = atom_gettype(argv + 4) == atomtype_sym ? atom_getsym(argv + 4) : ps_;
  x->dynamiccolor = name ? name : ps_;
  x->dynamiccolor_on = atom_getlong(argv + 5) ? 1 : 0;
  // An open pop-up is told last, when colour, name and flag already agree.
  if (x->popup) object_method(x->popup, ps_update_dynamic, nullptr, nullptr, nullptr, nullptr);
}

// Sets all three values through attributes. The flag comes last, so the name is in place before
// the link is switched on.
void wellEnabledynamiccolor(t_colorwell *x, t_symbol *name, t_atom_long on) {
  object_attr_setlong(x, ps_dynamiccolor_enable, 1);
  object_attr_setsym(x, ps_dynamiccolor, name ? name : ps_);
  object_attr_setlong(x, ps_dynamiccolor_on, on);
}

void wellVis(t_colorwell *x, t_object *view) {
  if (!view) return;
  // Attaching to the view is what brings its rectangle changes and its free notice to wellNotify.
  object_attach_byptr_register(x, view, ps_nobox);
  x->view = view;
}

void wellInvis(t_colorwell *x, t_object *view) {
  if (!view) return;
  object_detach_byptr(x, view);
  // Another view may have become the current one since, and then it must stay.
  if (x->view == view) x->view = nullptr;
}

void wellNewpatcherview(t_colorwell *x, t_object *view) {
  auto *c = new ColorWellComponent(x);
  // The component paints gradients from its own copy, so it needs the fill before it is first
  // shown.
  c->fillcopy = x->fill;
  x->component = c;
  c->setVisible(true);
  object_method(view, ps_setcontainedcomponent, &x->box.ob, c, nullptr, nullptr);
}

// Only drops the pointer, because the view owns the component and deletes it.
void wellFreepatcherview(t_colorwell *x, t_object *) { x->component = nullptr; }

t_symbol *attrName(void *data) {
  auto *attr = static_cast<t_object *>(data);
  // Null for missing data or a bad object, so a caller's comparison with an attribute name simply
  // fails.
  return attr && !object_isnogood(attr) ? static_cast<t_symbol *>(object_method(attr, ps_getname)) : nullptr;
}

// Handles notices from the pop-up, the views and the well itself. All but the pop-up's own free
// notice are passed on to jbox_notify.
t_zel_err wellNotify(t_colorwell *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
  if (msg == ps_free) {
    setActive(x, false, false);
    // The pop-up is already being freed by someone else, so it is only forgotten here.
    if (sender && sender == x->popup) {
      popupGone(x);
      return KERR_NONE;
    }
    if (sender && sender == x->view) x->view = nullptr;
    return jbox_notify(&x->box.ob, s, msg, sender, data);
  }
  if (msg == ps_popuphiding) {
    // wellShowpopup clears the field before it frees the pop-up, so a hiding notice sent during
    // that free doesn't release the proxy or stamp the time twice.
    if (x->popup) popupGone(x);
    setActive(x, false, false);
    jbox_redraw(&x->box.ob);
    return jbox_notify(&x->box.ob, s, msg, sender, data);
  }
  if (msg == ps_attr_modified && x->popup) {
    t_symbol *name = attrName(data);
    auto *from = static_cast<t_object *>(sender);
    // Accepts only a patcher view as sender, since the sender is used as a view just below;
    // changes to the well's own rectangle are left out.
    if ((name == ps_rect || name == ps_visiblecanvasrect) && from && from != &x->box.ob &&
        object_classname(from) == ps_patcherview) {
      t_rect r = {0, 0, 0, 0};
      jbox_get_rect_for_view(&x->box.ob, from, &r);
      if (r.x != x->popuprect[0]) {
        x->popuprect[0] = r.x;
        x->popuprect[1] = r.y;
        x->popuprect[2] = r.width;
        x->popuprect[3] = r.height;
        double sr[4];
        screenRect(x, from, sr);
        t_atom a[4];
        for (int i = 0; i < 4; ++i) atom_setfloat(a + i, sr[i]);
        // The pop-up works in screen coordinates, so it receives the converted rectangle and not
        // the one remembered in popuprect.
        object_method_typed(x->popup, ps_updateviewrect, 4, a, nullptr);
      }
    }
    // x->popup is tested again because the call above may have made the pop-up go.
    if (x->popup && name == ps_color && sender == &x->box.ob) object_notify(x, ps_colorchanged, nullptr);
  }
  return jbox_notify(&x->box.ob, s, msg, sender, data);
}

// ---- creation ----

void *wellNew(t_symbol *, long argc, t_atom *argv) {
  auto *d = reinterpret_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
  if (!d) return nullptr;
  auto *x = static_cast<t_colorwell *>(object_alloc(g_class));
  if (!x) return nullptr;
  if (jbox_new(&x->box.ob, 67, argc, argv) != KERR_NONE) {
    freeobject(&x->box.ob);
    return nullptr;
  }
  x->box.object = &x->box.ob;
  // Defaults are set before attr_dictionary_process, so that values stored in the dictionary
  // replace them. The symbol fields start as the empty symbol, so that code such as getPreview can
  // read the name.
  x->colorattrname = ps_color;
  x->popupoffset = 4;
  x->preview = ps_;
  x->dragrole = ps_;
  x->captiontext = ps_;
  x->dynamiccolor = ps_;
  x->enable = 1;
  // The caption is optional: without a registered class the field stays null, and showing or
  // hiding captions does nothing.
  x->caption = class_findbyname(ps_nobox, ps_caption)
                   ? static_cast<t_object *>(object_new(ps_nobox, ps_caption, nullptr, nullptr, nullptr))
                   : nullptr;
  attr_dictionary_process(x, d);
  jbox_ready(&x->box.ob);
  return x;
}

void wellFree(t_colorwell *x) {
  // The proxy goes first, while the well is still whole, because its callback uses the well as
  // client.
  releaseProxy(x);
  if (x->view) object_detach_byptr(x, x->view);
  x->view = nullptr;
  if (t_object *p = x->popup) {
    x->popup = nullptr;
    // Detached before it is freed, so that its free notice doesn't come back to a well that is
    // itself being taken down.
    object_detach_byptr(x, p);
    freeobject(p);
  }
  if (x->caption) freeobject(x->caption);
  x->caption = nullptr;
  jbox_free(&x->box.ob);
}

// No accessors are given, so the attribute reads and writes the field at that offset directly. The
// type name must match the field's C type, or neighbouring memory is read or written.
void addAttr(t_class *c, const char *name, const char *type, size_t offset) {
  class_addattr(c, attr_offset_new(name, gensym(type), 0, nullptr, nullptr, (long)offset));
}

// The offset must be that of a t_jrgba, which is handled as an array of four doubles.
void addColour(t_class *c, const char *name, size_t offset) {
  class_addattr(c, attr_offset_array_new(name, ps_float64, 4, 0, nullptr, zel::asMethod(jgraphics_attr_setrgba), 0,
                                         (long)offset));
  class_attr_addattr_parse(c, name, "paint", ps_long, 0, "1");
}

}  // namespace

// ---- the component ----

ColorWellComponent::ColorWellComponent(t_colorwell *o) : owner(o) {
  setMouseClickGrabsKeyboardFocus(false);
  // The picture is looked up once for each component, here.
  getPreview();
  t_jrgba bg = {0, 0, 0, 1};
  // The colour is put back to opaque black on failure, in case the failed read has changed it.
  if (!owner || object_attr_getjrgba(owner, ps_bgcolor, &bg) != KERR_NONE) bg = {0, 0, 0, 1};
  background = zel::colour::toJuce(bg);
}

ColorWellComponent::~ColorWellComponent() {
  // A newer component may have taken this one's place in the well, and its pointer must not be
  // cleared.
  if (owner && owner->component == this) owner->component = nullptr;
}

void ColorWellComponent::setActive(bool on, bool repaintIfChanged) {
  if ((active != 0) == on) return;
  active = on ? 1 : 0;
  if (repaintIfChanged) repaint();
}

// Builds the file name from the preview name: "ring" looks for cp_ring.svg. If there is no name or
// no picture, both pointers stay null and paint draws a disc.
void ColorWellComponent::getPreview() {
  t_symbol *p = owner ? owner->preview : nullptr;
  if (p && p->s_name[0]) {
    juce::Drawable *found = nullptr;
    jsvg_load_drawable(gensym(juce::String::formatted("cp_%s.svg", p->s_name).toRawUTF8()), &found);
    if (found) previewDrawable = found;
  }
  if (previewDrawable) remapper = std::make_unique<DrawableRemapper>(previewDrawable);
}

// Draws the sample in a square as wide as the component is high, at its left edge. Without a
// picture it is a disc; otherwise the picture's black parts take the well's colour and its white
// parts a contrast to the background.
void ColorWellComponent::paint(juce::Graphics &g) {
  if (!owner) return;
  const float s = (float)getHeight();
  t_jrgba c = {0, 0, 0, 1};
  // A disabled well shows the theme's inactive colour instead of its own.
  if (owner->enable)
    object_attr_getjrgba(owner, ps_color, &c);
  else
    jcolor_getcolor(ps_toolbar_disabled_inactive, &c, nullptr);
  juce::Colour k = zel::colour::toJuce(c);
  // Darkens the sample while a press that began in the left two thirds is held. In a well 30 wide
  // the limit is 20.1, so a press at x 20 darkens it and one at 21 doesn't.
  if (isMouseButtonDown() && mouseDownX <= 0.67 * getWidth()) k = k.darker(0.5f);
  // A margin of 3 on each side: height 20 gives a 14 by 14 square at 3, 3. Heights below 6 give an
  // empty square rather than a negative size.
  const juce::Rectangle<float> inner(3.0f, 3.0f, std::max(0.0f, s - 6), std::max(0.0f, s - 6));
  if (!previewDrawable || !remapper) {
    if (owner->isfillattr) {
      juce::FillType fill;
      jgraphics_filltype_from_fillspec(&fillcopy, 3, 3, s - 6, s - 6, fill);
      g.setFillType(fill);
    } else {
      g.setColour(k);
    }
    g.fillEllipse(inner);
    return;
  }
  if (active) {
    g.setColour(background.darker(0.4f));
    g.fillRect(0.0f, 0.0f, s, s);
  }
  remapper->setDrawable(previewDrawable);
  remapper->setMapColor(juce::Colours::white, background.contrasting(0.6f));
  auto drawMapped = [&](t_dictionary *black) {
    remapper->setMapFill(juce::Colours::black, black);
    // The picture belongs to the cache, so the recolouring works on a copy and leaves the original
    // as it was loaded.
    std::unique_ptr<juce::Drawable> copy = previewDrawable->createCopy();
    remapper->remapInternal(copy.get());
    copy->drawWithin(g, inner, juce::RectanglePlacement::centred, 1.0f);
  };
  // Wraps a single colour in the dictionary form that setMapFill takes for gradients too, so both
  // kinds go through drawMapped.
  auto solid = [](juce::Colour k) {
    const t_jrgba kc = zel::colour::fromJuce(k);
    t_dictionary *d = dictionary_new();
    dictionary_appendjrgba(d, ps_color, &kc);
    dictionary_appendsym(d, ps_type, ps_color);
    return d;
  };
  if (c.alpha != 1.0) {
    // The colour over black above the middle and over white below it: a
    // hard split at any size (a gradient between points less than a pixel
    // apart draws only one of its colours).
    const juce::Colour own = zel::colour::toJuce(c);
    const float middle = inner.getCentreY();
    {
      // The block ends the saved state before the lower half is clipped. Clip regions only shrink,
      // so without this the lower half would be cut down to almost nothing.
      juce::Graphics::ScopedSaveState state(g);
      g.reduceClipRegion(juce::Rectangle<float>(0, 0, s, middle).getSmallestIntegerContainer());
      // Half-transparent red comes out as a dark red here and as a light pink in the lower half,
      // which makes the transparency visible.
      drawMapped(solid(juce::Colours::black.overlaidWith(own)));
    }
    juce::Graphics::ScopedSaveState state(g);
    // Both clips are rounded outwards to whole pixels. At height 21 the middle is 10.5: the upper
    // half covers rows 0 to 10 and the lower starts at row 10, so that row is drawn twice and the
    // lower half ends on top.
    g.reduceClipRegion(juce::Rectangle<float>(0, middle, s, s - middle).getSmallestIntegerContainer());
    drawMapped(solid(juce::Colours::white.overlaidWith(own)));
    return;
  }
  if (!owner->isfillattr) {
    drawMapped(solid(k));
    return;
  }
  t_dictionary *d = dictionary_new();
  // Takes the component's copy, so a fill shown by wellSet without storing is the one painted.
  fillspec_setdictionary(&fillcopy, d);
  drawMapped(d);
}

void ColorWellComponent::mouseEnter(const juce::MouseEvent &) {
  if (owner) wellShowcaption(owner);
  repaint();
}

void ColorWellComponent::mouseExit(const juce::MouseEvent &) {
  if (owner) wellHidecaption(owner);
  repaint();
}

void ColorWellComponent::mouseDown(const juce::MouseEvent &e) {
  // Kept for paint, which needs to know where the press began, not where the mouse is now.
  mouseDownX = e.x;
  if (owner) wellHidecaption(owner);
  repaint();
}

void ColorWellComponent::mouseDrag(const juce::MouseEvent &e) {
  if (!e.mouseWasDraggedSinceMouseDown()) return;
  const juce::var description = getDragSourceDescription();
  auto *container = juce::DragAndDropContainer::findParentDragContainerFor(this);
  // An empty description means that the well can't be dragged. A description already held by the
  // container means that a drag is running, and later drag events must not start another.
  if (description.toString().isEmpty() || !container || container->getCurrentDragDescription().toString().isNotEmpty())
    return;
  if (isMouseOver()) repaint();
  // At least 1, because an image without size can't be drawn into.
  const int s = std::max(1, getHeight());
  juce::Image image(juce::Image::ARGB, s, s, true);
  {
    juce::Graphics g(image);
    g.fillAll(juce::Colour(83, 88, 95));
    paintEntireComponent(g, false);
  }
  image.multiplyAllAlphas(0.9f);
  // An explicit zero offset, since JUCE centres the image on the mouse when none is given.
  const juce::Point<int> offset(0, 0);
  container->startDragging(description, this, juce::ScaledImage(image, 1.0), true, &offset);
}

void ColorWellComponent::mouseUp(const juce::MouseEvent &e) {
  repaint();
  // A release that ends a drag must not open the pop-up as well.
  if (!e.mouseWasDraggedSinceMouseDown()) showColorPopup();
}

// Returns an empty string for a well that can't be dragged, which mouseDrag takes as its sign to
// stop. Otherwise the box is written as the text of a drag record.
juce::var ColorWellComponent::getDragSourceDescription() {
  if (!owner || !owner->draggable) return juce::var(juce::String());
  _jdrag *drag = jdrag_new();
  jdrag_addsource(drag, &owner->box.ob, 0);
  return juce::var(juce::String::fromUTF8(jdrag_tostring(drag)));
}

void ColorWellComponent::showColorPopup() {
  if (!owner) return;
  wellHidecaption(owner);
  // If a pop-up is still open, the last close lies further back and wellShowpopup closes it; if
  // this click has just dismissed it, the gap is too short and nothing opens.
  if (nowMs() - owner->popupclosetime > kReopenMs) wellShowpopup(owner);
}

// ---- registration ----

extern "C" void colorwell_initclass(void) {
  if (g_class) return;
  t_class *c = class_new("colorwell", zel::asMethod(wellNew), zel::asMethod(wellFree), sizeof(t_colorwell), nullptr,
                         atomtype_gimme, 0);
  // g_class stays null on failure, so a later call tries again.
  if (!c) return;
  c->flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(c, 0);
  class_attr_addattr_parse(c, "patching_rect", "default", ps_float64, 0, "0. 0. 200. 200.");
  auto cant = [c](auto f, const char *name) { class_addmethod(c, zel::asMethod(f), name, atomtype_cant, 0); };
  cant(wellNotify, "notify");
  cant(wellVis, "patcherview_vis");
  cant(wellInvis, "patcherview_invis");
  cant(wellNewpatcherview, "newpatcherview");
  cant(wellFreepatcherview, "freepatcherview");
  cant(wellShowpopup, "showpopup");
  cant(wellPicker, "picker");
  cant(wellUpdatecolor, "updatecolor");
  cant(wellUpdatecolorDynamic, "updatecolor_dynamic");
  cant(wellSet, "set");
  cant(wellGet, "get");
  cant(wellColornotify, "colornotify");
  cant(wellShowcaption, "showcaption");
  cant(wellHidecaption, "hidecaption");
  class_addmethod(c, zel::asMethod(wellDynamiccolor), "dynamiccolor", atomtype_gimme, 0);
  cant(wellEnabledynamiccolor, "enabledynamiccolor");
  addAttr(c, "colorattrname", "symbol", offsetof(t_colorwell, colorattrname));
  addAttr(c, "popupoffset", "long", offsetof(t_colorwell, popupoffset));
  addAttr(c, "popupclosetime", "float64", offsetof(t_colorwell, popupclosetime));
  addAttr(c, "preview", "symbol", offsetof(t_colorwell, preview));
  addColour(c, "bgcolor", offsetof(t_colorwell, bgcolor));
  addAttr(c, "draggable", "char", offsetof(t_colorwell, draggable));
  addAttr(c, "dragrole", "symbol", offsetof(t_colorwell, dragrole));
  // The offset of the fill and the offset inside it are added, so the attribute reaches straight
  // into the nested fill.
  addAttr(c, "filltype", "long", offsetof(t_colorwell, fill) + offsetof(t_fillspec, type));
  addAttr(c, "isfillattr", "char", offsetof(t_colorwell, isfillattr));
  addColour(c, "pickercolor", offsetof(t_colorwell, pickercolor));
  // The same memory as x->fill.color, so what wellUpdatecolor or wellSet stores there is what this
  // attribute returns.
  addColour(c, "color", offsetof(t_colorwell, fill) + offsetof(t_fillspec, color));
  addColour(c, "color1", offsetof(t_colorwell, fill) + offsetof(t_fillspec, color1));
  addColour(c, "color2", offsetof(t_colorwell, fill) + offsetof(t_fillspec, color2));
  addAttr(c, "proportion", "float64", offsetof(t_colorwell, fill) + offsetof(t_fillspec, proportion));
  addAttr(c, "angle", "float64", offsetof(t_colorwell, fill) + offsetof(t_fillspec, angle));
  addAttr(c, "captiontext", "symbol", offsetof(t_colorwell, captiontext));
  addAttr(c, "captionview", "object", offsetof(t_colorwell, captionview));
  // A second name for the field behind "colorattrname": setting either one changes both.
  addAttr(c, "label", "symbol", offsetof(t_colorwell, colorattrname));
  addAttr(c, "popup", "object", offsetof(t_colorwell, popup));
  addAttr(c, "stylemapname", "symbol", offsetof(t_colorwell, stylemapname));
  addAttr(c, "enable", "char", offsetof(t_colorwell, enable));
  addAttr(c, "dynamiccolor_enable", "char", offsetof(t_colorwell, dynamiccolor_enable));
  addAttr(c, "dynamiccolor", "symbol", offsetof(t_colorwell, dynamiccolor));
  addAttr(c, "dynamiccolor_on", "char", offsetof(t_colorwell, dynamiccolor_on));
  addAttr(c, "dynamiccolor_fillgradient", "char", offsetof(t_colorwell, dynamiccolor_fillgradient));
  class_register(ps_box, c);
  g_class = c;
}
