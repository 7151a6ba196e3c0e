// Painting a box view: the background layer and the object's "paint"
// under the children; over them the object's "paintoverchildren", the
// selection outline, the frame layer (border, inlets, outlets, presentation
// frame), the drop-target highlight, the use-box mark and the annotation
// marker.
#include <cmath>

#include "zel/host/jbox.h"
#include "uikit/theme.h"
#include "zel/host/jgraphics.h"
#include "patcheredit/jbox_assist.h"
#include "patcherview/BoxComponent.h"
#include "patcherview/PatcherComponent.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/patcherview.h"
#include "zel/jcolor.h"
#include "zel/jpatcher.h"
#include "zel/jgraphics.h"
#include "zel/jgraphics_path.h"
#include "zel/jgraphics_pattern.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/symbol.h"
#include "zel/typedmess.h"
#include "patcherview/patcherview_links_internal.h"

using zel::uikit::themeRgba;
using zel::uikit::themeRgbaPair;

namespace pvlinks = zel::patcherview::links;

namespace nb = zel::patcherview::neighbours;

namespace {

t_jbox *rec(t_object *box) { return reinterpret_cast<t_jbox *>(box); }

// Exact comparison, meant for values kept from an earlier paint: the slightest change in a channel
// counts as a new colour and makes the caller drop its cached layer.
bool sameColour(const t_jrgba &a, const t_jrgba &b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

t_jrgba fromJuce(juce::Colour c) { return t_jrgba{c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue(), c.getFloatAlpha()}; }

// The same choice as the progress bar's: the box's "bgcolor", the
// patcher's, else a fixed light grey.
juce::Colour backgroundFor(t_object *box) {
  double c[4];
  // The patcher may be null, hence the test on o. Exactly four values must come back; with any
  // other count the box's colour is passed over and the patcher's is tried.
  for (t_object *o : {box, jbox_get_patcher(box)}) {
    if (o && object_attr_getdouble_array(o, ps_bgcolor, 4, c) == 4)
      return juce::Colour::fromFloatRGBA((float)c[0], (float)c[1], (float)c[2], (float)c[3]);
  }
  return juce::Colour(0xffe5e5e5);
}

// A filled circle, or the half of it inside the box (lower half for an
// inlet, upper for an outlet).
void disc(t_jgraphics *g, double x, double y, double d, bool half, bool outlet, const t_jrgba &colour) {
  jgraphics_set_source_jrgba(g, &colour);
  if (!half) {
    jgraphics_ellipse(g, x, y, d, d);
  } else {
    // Angles grow clockwise because y points down, so 0 to pi sweeps the lower half. With x 10, y
    // 0.5 and d 7 the centre is (13.5, 4). Closing the path adds the flat side.
    const double r = d / 2, cx = x + r, cy = y + r;
    if (outlet)
      jgraphics_arc(g, cx, cy, r, M_PI, 2 * M_PI);
    else
      jgraphics_arc(g, cx, cy, r, 0, M_PI);
    jgraphics_close_path(g);
  }
  jgraphics_fill(g);
}

// Holds a drawing context for one paint pass and lends it to the view, which is where
// callPaintMethod picks it up. The destructor takes it back from the view before destroying it, so
// the view never keeps a dangling pointer. ctx can be null, so users must test it.
struct ContextScope {
  ContextScope(juce::Graphics &g, const juce::AffineTransform &t, int m, const t_rect &r, t_object *view)
      : view_(view) {
    // The margin is added after t and so is in screen pixels, unaffected by the zoom. Box
    // coordinate (0, 0) then lands at (m, m) in the component.
    ctx = jgraphics_create_internal(g, t.translated((float)m, (float)m), r.width + 14, r.height + 14);
    patcherview_set_jgraphics(view_, ctx);
  }
  ~ContextScope() {
    patcherview_set_jgraphics(view_, nullptr);
    if (ctx) jgraphics_destroy(ctx);
  }
  t_jgraphics *ctx;
  t_object *view_;
};

// As the object's "inletinfo" reports it through the inlet's hint.
bool inletIsCold(t_object *box, long inlet) {
  // The hint text itself is thrown away; only the flag matters. It starts at 0, so an inlet whose
  // hint leaves it alone counts as hot.
  char text[ASSIST_STRING_MAX + 1];
  char cold = 0;
  assist_getstring(box, 1, inlet, text, &cold);
  return cold != 0;
}

}  // namespace

// Only asks whether a method exists, which is why no receiver is requested. A null result makes
// callPaintMethod do nothing.
t_object *BoxComponent::paintTarget(t_symbol *name) {
  // An object box's held object answers first, then the box itself.
  t_object *held = jbox_get_object(box_);
  if (held && zel::patcherview::box_direct_method(held, name, nullptr)) return held;
  if (zel::patcherview::box_direct_method(box_, name, nullptr)) return box_;
  return nullptr;
}

// Needs a live ContextScope in the caller, since the context is read from the view and not passed
// in.
void BoxComponent::callPaintMethod(juce::Graphics &g, t_symbol *name) {
  t_object *target = paintTarget(name);
  t_jgraphics *ctx = patcherview_get_jgraphics(getCanvas().getView());
  if (!target || !ctx) return;
  const int m = getMarginForScreen();
  // Both the jgraphics state and the JUCE state are saved, so colours, transforms or clips the
  // object changes don't leak into the drawing that follows.
  jgraphics_save(ctx);
  g.saveState();
  // Keeps the object out of the margin, with one spare pixel at the right and bottom. A component
  // 114 wide with a margin of 7 gets a clip starting at 7 and 101 wide.
  g.reduceClipRegion(m, m, getWidth() - 2 * m + 1, getHeight() - 2 * m + 1);
  // The path is cleared on both sides of the call: segments left from earlier drawing must not
  // join the object's first shape, nor an unfinished path of the object the next thing drawn here.
  jgraphics_new_path(ctx);
  // The lookup fills in self, the receiver that belongs to the method found. The call must use it
  // rather than target.
  t_object *self = nullptr;
  // Each class declares its paint method with its own struct type: the call
  // goes through zel::invoke, which the function-type sanitizer leaves alone.
  if (method paint = zel::patcherview::box_direct_method(target, name, &self))
    zel::invoke<void>(paint, self, getCanvas().getView());
  jgraphics_new_path(ctx);
  g.restoreState();
  jgraphics_restore(ctx);
}

void BoxComponent::paint(juce::Graphics &g, const juce::AffineTransform &t) {
  const t_rect r = getBoxRect();
  t_jboxdrawparams p{};
  jbox_getdrawparams(box_, getCanvas().getView(), &p);
  ContextScope scope(g, t, getMarginForScreen(), r, getCanvas().getView());
  if (!scope.ctx) return;
  t_object *view = getCanvas().getView();

  if (rec(box_)->drawbackground && p.d_boxfillcolor.alpha > 0) {
    // The fill layer is rebuilt only when its colour or corner changes. Its inset also depends on
    // the border thickness, which paintOverChildren watches, dropping this layer together with the
    // frame's.
    if (!sameColour(p.d_boxfillcolor, bgFill_) || p.d_cornersize != bgCorner_) {
      invalidateLayer(ps_pound_bglayer);
      bgFill_ = p.d_boxfillcolor;
      bgCorner_ = p.d_cornersize;
    }
    // Recording is skipped when no layer context is returned, but jbox_paint_layer runs either
    // way, so a layer recorded earlier is simply shown again.
    if (t_jgraphics *layer = ::jbox_start_layer(box_, view, ps_pound_bglayer, r.width + 14, r.height + 14)) {
      const double th = p.d_borderthickness, c = p.d_cornersize;
      // The drawing is shifted by kMargin here and the layer is painted back at -kMargin. The two
      // cancel, leaving room in the layer for parts that stick out of the box.
      jgraphics_translate(layer, kMargin, kMargin);
      jgraphics_set_source_jrgba(layer, &p.d_boxfillcolor);
      // Inset by half the border so the fill ends under the middle of the border stroke. With a
      // thickness of 2 and a width of 100 it runs from 1 to 99, the same line paintFrame strokes.
      jgraphics_rectangle_rounded(layer, th / 2, th / 2, r.width - th, r.height - th, c, c);
      jgraphics_fill(layer);
      ::jbox_end_layer(box_, view, ps_pound_bglayer);
    }
    ::jbox_paint_layer(box_, view, ps_pound_bglayer, -kMargin, -kMargin);
  }
  callPaintMethod(g, ps_paint);
}

// The stroke is centred on the given rectangle, so half of width falls outside it. Callers that
// want to stay within the box inset the rectangle by that half.
void BoxComponent::strokeRounded(t_jgraphics *g, double x, double y, double w, double h, double r, double width,
                                 const t_jrgba &colour) {
  jgraphics_set_source_jrgba(g, &colour);
  jgraphics_set_line_width(g, width);
  jgraphics_rectangle_rounded(g, x, y, w, h, r, r);
  jgraphics_stroke(g);
}

void BoxComponent::paintOverChildren(juce::Graphics &g, const juce::AffineTransform &t) {
  PatcherComponent &canvas = getCanvas();
  t_object *view = canvas.getView();
  const bool locked = canvas.getLocked();
  t_jboxdrawparams p{};
  jbox_getdrawparams(box_, view, &p);
  // The selection outline and both highlights take their corner from the attribute, while the
  // frame uses the one in the draw parameters.
  const double cs = object_attr_getfloat(box_, ps_cornersize);
  const t_rect r = getBoxRect();
  const int m = getMarginForScreen();
  ContextScope scope(g, t, m, r, view);
  if (!scope.ctx) return;
  t_jgraphics *ctx = scope.ctx;

  if (rec(box_)->paintoverchildren) callPaintMethod(g, ps_paintoverchildren);

  // Selection outline.
  bool suppressed = pvlinks::canvas_moving_or_sizing(canvas);
  t_object *o = jbox_get_object(box_);
  // The held object can ask to have the outline left out by answering nonzero. That is overruled
  // when the view says this box is the format palette's target. Each method is looked up before it
  // is called.
  if (o && zgetfn(o, ps_selection_aware) && object_method(o, ps_selection_aware)) {
    const bool targeted = view && zgetfn(view, ps_formatpalette_istarget) &&
                          object_method(view, ps_formatpalette_istarget, box_);
    if (!targeted) suppressed = true;
  }
  const bool autoLock = canvas.getAutoLockUnselected(nullptr);
  const bool editing = textField_ && textField_->isEditing();
  // Besides a selected box, an unselected one gets an outline under auto-lock while it is hovered
  // or its inspector button shows. Editing the text hides it in every case.
  if (!suppressed && !editing && (isSelected() || (autoLock && (frameHover_ || inspectorButtonShown_)))) {
    // Hover without selection gives the wide, pale version: 4 at 0.4 opacity. A selected box, or
    // one showing just its inspector button, gets 2 at 0.8.
    const bool faint = autoLock && frameHover_ && !isSelected();
    const double W = faint ? 4 : 2, alpha = faint ? 0.4 : 0.8;
    // The path is kept between paints and rebuilt when one of its measures changes. The colour is
    // no part of it and is read afresh below.
    if (!selectionPath_ || selWidth_ != W || selCorner_ != cs || selBoxWidth_ != r.width || selBoxHeight_ != r.height) {
      selectionPath_ = std::make_unique<juce::Path>();
      // The path runs half a line width outside the box, so at zoom 1 the stroke touches the edge
      // without covering the content. For W 2 and a box 100 wide it starts at -1 and is 102 wide.
      const juce::Rectangle<float> area((float)(-W / 2), (float)(-W / 2), (float)(r.width + W), (float)(r.height + W));
      if (cs != 0)
        selectionPath_->addRoundedRectangle(area, (float)(cs + 3));
      else
        selectionPath_->addRectangle(area);
      selWidth_ = W;
      selCorner_ = cs;
      selBoxWidth_ = r.width;
      selBoxHeight_ = r.height;
    }
    const t_jrgba sel = themeRgba(ps_patcher_box_selection, fromJuce(PatcherComponent::s_box_selectioncolor));
    g.setColour(juce::Colour::fromFloatRGBA((float)sel.red, (float)sel.green, (float)sel.blue, (float)alpha));
    g.strokePath(*selectionPath_, juce::PathStrokeType((float)W), t.translated((float)m, (float)m));
  }

  // Frame.
  std::vector<double> key = frameKey(locked, canvas.getPresentation());
  // Border parameters are compared on their own and the remaining inputs through the key. A
  // difference drops both layers, the background too because its inset follows the border
  // thickness.
  if (!sameColour(p.d_bordercolor, frameColour_) || p.d_borderthickness != frameThickness_ ||
      p.d_cornersize != frameCorner_ || key != frameKey_) {
    frameKey_ = std::move(key);
    invalidateLayer(ps_pound_framelayer);
    invalidateLayer(ps_pound_bglayer);
    frameColour_ = p.d_bordercolor;
    frameThickness_ = p.d_borderthickness;
    frameCorner_ = p.d_cornersize;
  }
  // Only a visible border makes the frame worth a layer. Otherwise paintFrame draws straight into
  // the context at each paint, where the origin is already the box corner and needs no kMargin
  // shift.
  if (p.d_borderthickness > 0 && p.d_bordercolor.alpha > 0) {
    if (t_jgraphics *layer = ::jbox_start_layer(box_, view, ps_pound_framelayer, r.width + 14, r.height + 14)) {
      jgraphics_translate(layer, kMargin, kMargin);
      paintFrame(layer, &p);
      ::jbox_end_layer(box_, view, ps_pound_framelayer);
    }
    ::jbox_paint_layer(box_, view, ps_pound_framelayer, -kMargin, -kMargin);
  } else {
    paintFrame(ctx, &p);
  }

  // A stroke 6 wide, inset by 3, covers the band from 0 to 6 inside the edge and nothing outside.
  if (rec(box_)->dragover)
    strokeRounded(ctx, 3, 3, r.width - 6, r.height - 6, cs, 6, t_jrgba{0, 0, 205 / 255.0, 0.25});
  if (!locked) {
    if (canvas.getCurrentUseBox() == this)
      strokeRounded(ctx, 0, 0, r.width, r.height, cs, 7, t_jrgba{0.03, 0.86, 0.24, 0.15});
    // A null or empty annotation gives no marker. In a box 100 wide the square spans 91 to 97,
    // three units from the right edge.
    if (rec(box_)->annotation && rec(box_)->annotation[0]) {
      const t_jrgba gold{0xEE / 255.0, 0xE8 / 255.0, 0xAA / 255.0, 0.7};
      jgraphics_set_source_jrgba(ctx, &gold);
      jgraphics_rectangle(ctx, r.width - 9, 3, 6, 6);
      jgraphics_fill(ctx);
    }
  }
}

// Flattens the state and colours the frame drawing depends on into one list, so a single
// comparison tells whether the recorded layer is stale. An input newly read by paintFrame or
// drawInletsAndOutlets must be added here too, or the old picture stays.
std::vector<double> BoxComponent::frameKey(bool locked, bool presentation) {
  std::vector<double> key = {(double)locked,
                             (double)presentation,
                             (double)isSelected(),
                             (double)frameHover_,
                             (double)inspectorButtonShown_,
                             (double)hilitedInlet_,
                             (double)hilitedOutlet_,
                             (double)getCanvas().getAutoLockUnselected(this),
                             getZoomController().getZoomFactor(),
                             (double)rec(box_)->drawiolocked,
                             (double)object_attr_getlong(box_, ps_presentation)};
  const t_jrgba contrast = fromJuce(backgroundFor(box_).contrasting(0.21f));
  key.insert(key.end(), {contrast.red, contrast.green, contrast.blue, contrast.alpha});
  for (int outlet = 0; outlet < 2; ++outlet) {
    const long n = outlet ? jbox_numoutlets(box_) : jbox_numinlets(box_);
    key.push_back((double)n);
    for (long i = 0; i < n; ++i) {
      // The result of jbox_ioplacement isn't checked here, so the zeros matter: a failed placement
      // adds the same values each time instead of stack garbage that would make every key differ.
      double io[4] = {0, 0, 0, 0};
      jbox_ioplacement(box_, getCanvas().getView(), i, io, nullptr, outlet);
      key.insert(key.end(), {io[0], io[1], (double)jbox_io_isconnected(box_, i, outlet),
                             (double)(!outlet && inletIsCold(box_, i))});
    }
  }
  for (t_symbol *name : {ps_patcher_io_unconnected, ps_patcher_io_connected_inside,
                         ps_patcher_hot_inlet, ps_patcher_cool_inlet, ps_patcher_outlet}) {
    // Fallbacks differ from those used for drawing, which is harmless: the values are only
    // compared with those of an earlier key.
    const auto [c, c2] = themeRgbaPair(name, t_jrgba{0, 0, 0, 0});
    key.insert(key.end(), {c.red, c.green, c.blue, c.alpha, c2.red, c2.green, c2.blue, c2.alpha});
  }
  return key;
}

// Expects the origin of g at the box corner, whether g is the layer's context or the view's.
void BoxComponent::paintFrame(t_jgraphics *g, t_jboxdrawparams *p) {
  PatcherComponent &canvas = getCanvas();
  const bool locked = canvas.getLocked(), presentation = canvas.getPresentation();
  const bool drawWhenLocked = rec(box_)->drawiolocked != 0;
  const t_rect r = getBoxRect();

  bool showUnconnected = !(locked && !drawWhenLocked);
  // Under auto-lock an idle box hides its unconnected inlets and outlets. Selection, hover, the
  // inspector button or a highlighted inlet or outlet brings them back.
  if (showUnconnected && canvas.getAutoLockUnselected(this) && !isSelected() && !frameHover_ &&
      !inspectorButtonShown_ && hilitedInlet_ < 0)
    showUnconnected = hilitedOutlet_ >= 0;

  const double th = p->d_borderthickness;
  if (th > 0 && p->d_bordercolor.alpha > 0)
    strokeRounded(g, th / 2, th / 2, r.width - th, r.height - th, p->d_cornersize, std::fabs(th), p->d_bordercolor);

  // In presentation just the border is drawn. When patching, the presentation frame also gives way
  // to the selection outline and to the lock.
  if (presentation) return;
  drawInletsAndOutlets(g, *p, showUnconnected);
  if (!locked && !isSelected()) paintPresentationFrame(g, p, r);
}

void BoxComponent::drawInletsAndOutlets(t_jgraphics *g, const t_jboxdrawparams &, bool showUnconnected) {
  // -1 means none is highlighted. One highlight affects the whole box: the other discs are then
  // drawn as full circles instead of halves.
  const bool hovered = hilitedInlet_ != -1 || hilitedOutlet_ != -1;
  // Despite its name the flag also governs connected ones: without it and without a highlight
  // nothing is drawn. With a highlight, the highlighted and connected ones appear and the
  // unconnected stay hidden.
  if (!showUnconnected && !hovered) return;
  const t_jrgba un = themeRgba(ps_patcher_io_unconnected, t_jrgba{0.6, 0.6, 0.6, 1});
  const t_jrgba in = themeRgba(ps_patcher_io_connected_inside, t_jrgba{0.9, 0.9, 0.9, 1});
  const auto [hot, hot2] = themeRgbaPair(ps_patcher_hot_inlet, t_jrgba{0.7, 0.35, 0.3, 1});
  const auto [cool, cool2] = themeRgbaPair(ps_patcher_cool_inlet, t_jrgba{0.5, 0.35, 0.6, 1});
  const auto [out, out2] = themeRgbaPair(ps_patcher_outlet, t_jrgba{0.5, 0.45, 0.3, 1});
  const t_jrgba contrast = fromJuce(backgroundFor(box_).contrasting(0.21f));
  const bool drawWhenLocked = rec(box_)->drawiolocked != 0;
  // At rest, unconnected ones take a shade close to the box's background. The theme's colour is
  // used during a highlight or when the box draws them while locked.
  const t_jrgba &unconnected = drawWhenLocked || hovered ? un : contrast;
  const double z = getZoomController().getZoomFactor();

  for (int outlet = 0; outlet < 2; ++outlet) {
    const long n = outlet ? jbox_numoutlets(box_) : jbox_numinlets(box_);
    const int hilited = outlet ? hilitedOutlet_ : hilitedInlet_;
    for (long i = 0; i < n; ++i) {
      double io[4];
      if (jbox_ioplacement(box_, getCanvas().getView(), i, io, nullptr, outlet) != KERR_NONE) continue;
      const double x = io[0], y = io[1];
      const bool cold = !outlet && inletIsCold(box_, i);
      const t_jrgba &first = outlet ? out : cold ? cool : hot;
      const t_jrgba &second = outlet ? out2 : cold ? cool2 : hot2;
      // The highlight comes before the connection test, so a highlighted inlet looks the same
      // connected or not.
      if (i == hilited) {
        // Up to zoom 1.5 the highlight grows to 11 so it can still be seen; above that it keeps
        // the normal 7. All these discs share the centre (x + 3.5, y + 4), leaving a ring 2 or 1
        // wide.
        if (z <= 1.5) {
          disc(g, x - 2, y - 1.5, 11, false, outlet, second);
          disc(g, x, y + 0.5, 7, false, outlet, in);
        } else {
          disc(g, x, y + 0.5, 7, false, outlet, second);
          disc(g, x + 1, y + 1.5, 5, false, outlet, in);
        }
      } else if (jbox_io_isconnected(box_, i, outlet)) {
        disc(g, x, y + 0.5, 7, !hovered, outlet, first);
        disc(g, x + 1, y + 1.5, 5, !hovered, outlet, in);
      } else if (showUnconnected) {
        disc(g, x, y + 0.5, 7, !hovered, outlet, unconnected);
      }
    }
  }
}

// The 5-wide stroke is centred on the box edge, so 2.5 units lie outside it.
void BoxComponent::paintPresentationFrame(t_jgraphics *g, t_jboxdrawparams *p, t_rect r) {
  if (!object_attr_getlong(box_, ps_presentation)) return;
  const t_jrgba c = themeRgba(ps_presentation_frame, t_jrgba{0.4, 0.35, 0.8, 0.5});
  strokeRounded(g, 0, 0, r.width, r.height, p->d_cornersize, 5, c);
}
