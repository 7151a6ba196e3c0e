// Painting a cord into its view's graphics context: the base body (a band
// filled in the cord colour and outlined in its contrasting colour), the
// built-in paint methods per cord type, the dot at a loose end and the
// selection highlight.

#include <cmath>
#include <cstdint>
#include <vector>

#include "zel/host/jgraphics.h"
#include "patcherview/jpatchline_gui_internal.h"
#include "patcherview/patcherview_neighbours_internal.h"
#include "zel/class.h"
#include "zel/host/symbols.h"
#include "zel/patcherview.h"
#include "zel/jgraphics_path.h"
#include "zel/jgraphics_pattern.h"
#include "zel/host/jpatcher.h"
#include "zel/host/patcher_access.h"
#include "zel/jpatcher.h"
#include "zel/object_method.h"
#include "zel/jpatchline.h"
#include "zel/symbol.h"
#include "zel/typedmess.h"
#include "zel/sysmem.h"

namespace zel::patcherview::cords {
namespace {

namespace nb = zel::patcherview::neighbours;
using zel::asMethod;

// Colours and sizes of the painting.
constexpr t_jrgba kLooseDot{0.7, 0.7, 0.7, 1};
constexpr double kLooseDotSize = 6;
constexpr t_jrgba kHighlight{0, 0.2, 0.8, 0.35};
constexpr double kHighlightWidth = 5;
constexpr t_jrgba kSignalOutline{180 / 255.0, 180 / 255.0, 180 / 255.0, 1};
constexpr float kTypeContrast = 0.75f;
constexpr double kMultichannelExtra = 1.5;
constexpr int kProbeDashCount = 32;

t_jgraphics *contextOf(t_object *view) { return patcherview_get_jgraphics(view); }

// The stroke leaves the path in the context, so a second stroke in another colour or dash can
// follow the same line without appending it again.
void strokeKeeping(t_jgraphics *g) { jgraphics_stroke_preserve_with_alpha(g, 1); }

// The body colour of a typed cord: its own, else the patcher's default of
// that name (or the given colour when the patcher has no such name).
t_jrgba bodyColour(t_object *x, const char *defaultName, t_jrgba fallback) {
  if (model::cordOwnColour(x)) return model::cordColourOf(x);
  if (defaultName && model::cordPatcherOf(x)) jpatcher_getdefaultcolor(model::cordPatcherOf(x), gensym(defaultName), &fallback);
  return fallback;
}

t_jrgba patcherDefault(t_object *x, model::CordKind kind) {
  t_jrgba c{0, 0, 0, 1};
  model::defaultCordColourOf(model::cordPatcherOf(x), kind, c);
  return c;
}

// The dashes of a signal cord: [4, 4], or the probe stripes while probed.
void setSignalDashes(t_object *x, t_jgraphics *g) {
  if (model::cordProbeCounter(x) == 0) {
    const double dashes[2] = {4, 4};
    jgraphics_set_dash(g, dashes, 2, 0);
    return;
  }
  auto *dashes = static_cast<double *>(sysmem_newptr((long)(sizeof(double) * kProbeDashCount)));
  if (!dashes) return;
  probeDashes(model::cordProbeCounter(x), dashes);
  jgraphics_set_dash(g, dashes, kProbeDashCount, 0);
  sysmem_freeptr(dashes);
}

// The strokes before this one kept the cord's centre line in the context; without the new path it
// would be stroked again along with the outline. The outline in turn stays in the context for the
// caller to clear.
void strokeOutline(t_jgraphics *g, t_jpath *outline, double width, const t_jrgba &colour) {
  if (!outline) return;
  jgraphics_new_path(g);
  jgraphics_append_path(g, outline);
  jgraphics_set_line_width(g, width);
  jgraphics_set_source_jrgba(g, &colour);
  strokeKeeping(g);
}

// Two strokes over one path make the stripes: the body colour unbroken, then the contrasting
// colour in dashes on top, so the body shows through the gaps. The optional outline comes last.
void paintSignalLike(t_object *x, t_jgraphics *g, const t_jrgba &body, bool multichannel) {
  const DrawParams d = paramsOf(x);
  const double cw = d.strokeWidth();
  t_jpath *path = jpatchline_getpath(x);
  if (!path) return;
  jgraphics_append_path(g, path);
  jgraphics_set_line_width(g, multichannel ? kMultichannelExtra + cw : cw);
  jgraphics_set_source_jrgba(g, &body);
  strokeKeeping(g);
  setSignalDashes(x, g);
  const t_jrgba dash = contrasting(body, kTypeContrast);
  jgraphics_set_source_jrgba(g, &dash);
  strokeKeeping(g);
  // Dashing is part of the context's state, so it has to be switched off here or the outline would
  // come out dashed.
  jgraphics_set_dash(g, nullptr, 0, 0);
  if (d.outlined) {
    if (multichannel) {
      t_jpath *wide =
          jgraphics_path_createstroked(path, kMultichannelExtra * cw, JGRAPHICS_LINE_JOIN_MITER, JGRAPHICS_LINE_CAP_BUTT);
      strokeOutline(g, wide, d.outlinewidth, kSignalOutline);
      // This outline was built for the one call and is destroyed here. The branch below borrows
      // the one cached in the cord's drawing block, which must stay alive for later paints.
      jgraphics_path_destroy(wide);
    } else {
      strokeOutline(g, jpatchline_getstrokedpath(x), d.outlinewidth, kSignalOutline);
    }
  }
  jgraphics_new_path(g);
}

// The layers lie the other way round from paintSignalLike: the contrasting colour is unbroken
// underneath and the body goes on top in dashes of 4 with gaps of 2, so it covers two thirds of
// the length.
void paintMatrixLike(t_object *x, t_jgraphics *g, const t_jrgba &body) {
  const DrawParams d = paramsOf(x);
  t_jpath *path = jpatchline_getpath(x);
  if (!path) return;
  const t_jrgba other = contrasting(body, kTypeContrast);
  jgraphics_append_path(g, path);
  jgraphics_set_line_width(g, d.strokeWidth());
  jgraphics_set_source_jrgba(g, &other);
  strokeKeeping(g);
  const double dashes[2] = {4, 2};
  jgraphics_set_dash(g, dashes, 2, 0);
  jgraphics_set_source_jrgba(g, &body);
  strokeKeeping(g);
  jgraphics_set_dash(g, nullptr, 0, 0);
  if (d.outlined) strokeOutline(g, jpatchline_getstrokedpath(x), d.outlinewidth, other);
  jgraphics_new_path(g);
}

// An outlined cord is drawn as an area: its stroked path is filled, kept, and then stroked along
// the edge. Without an outline the centre line is stroked at width 1, whatever width the cord has.
void paintBase(t_object *x, t_jgraphics *g) {
  const DrawParams d = paramsOf(x);
  t_jrgba c{0, 0, 0, 1};
  jpatchline_getcolor(x, &c);
  jgraphics_set_line_width(g, 1);
  jgraphics_set_source_jrgba(g, &c);
  if (d.outlined) {
    t_jpath *band = jpatchline_getstrokedpath(x);
    if (!band) return;
    jgraphics_append_path(g, band);
    jgraphics_fill_preserve(g);
    const t_jrgba edge = contrasting(c, (float)d.contrast);
    jgraphics_set_source_jrgba(g, &edge);
    jgraphics_set_line_width(g, d.outlinewidth);
    jgraphics_stroke(g);
  } else if (t_jpath *path = jpatchline_getpath(x)) {
    jgraphics_append_path(g, path);
    jgraphics_stroke(g);
  }
  jgraphics_new_path(g);
}

// The dot needs exactly one connected box. With the source alone the free end is the end point,
// with the destination alone the start point; with both or neither, found stays false.
void paintLooseDot(t_object *x, t_jgraphics *g) {
  double px = 0, py = 0;
  bool found = false;
  if (model::cordSourceOf(x) && !model::cordDestinationOf(x)) found = jpatchline_getendpoint(x, &px, &py) == KERR_NONE;
  if (model::cordDestinationOf(x) && !model::cordSourceOf(x)) found = jpatchline_getstartpoint(x, &px, &py) == KERR_NONE;
  if (!found) return;
  jgraphics_new_path(g);
  jgraphics_ellipse(g, px - kLooseDotSize / 2, py - kLooseDotSize / 2, kLooseDotSize, kLooseDotSize);
  jgraphics_set_source_jrgba(g, &kLooseDot);
  jgraphics_fill(g);
}

void paintHighlight(t_object *x, t_jgraphics *g) {
  t_jpath *path = jpatchline_getpath(x);
  if (!path) return;
  jgraphics_new_path(g);
  jgraphics_append_path(g, path);
  jgraphics_set_line_cap(g, JGRAPHICS_LINE_CAP_BUTT);
  jgraphics_set_line_width(g, kHighlightWidth);
  jgraphics_set_source_jrgba(g, &kHighlight);
  jgraphics_stroke(g);
}

// Whether the cached path no longer matches how the cord would be built
// now. The amount is compared with the one this cord gets (reduced for
// nearly horizontal cords), not the patcher's, so those keep their cache.
bool pathIsStale(t_object *x) {
  const CordDrawing &d = cordDrawingOf(x);
  // jpatchline_updatepath stored curveused from this same function, so the two doubles can be
  // compared exactly. While an animation runs the answer is true at each paint, which is what
  // makes the path move.
  return d.curveused != curveAmountFor(x) || d.curvedused != (curvedSetting() ? 1 : 0) || curvedAnimator().running ||
         d.animation;
}

void paint(t_object *x, t_object *view, long highlight, long shadow) {
  t_jgraphics *g = contextOf(view);
  if (!g) return;
  // Freeing has to come before the jpatchline_getpath call below, which rebuilds a path only when
  // none is cached; the other way round the outdated one would be painted.
  if (cordDrawingOf(x).paths[0] && pathIsStale(x)) jpatchline_freepath(x);
  if (!jpatchline_getpath(x)) return;
  // There is no early return from here on, so the restore matches this save and a paint method's
  // colours, widths and dashes do not carry over to what is drawn next.
  jgraphics_save(g);
  jgraphics_new_path(g);
  auto *m = static_cast<PaintMethod *>(model::cordPaintFnOf(x));
  if (m && m->fn)
    m->fn(x, view, highlight, shadow);
  else
    paintBase(x, g);
  // The dot and the highlight follow the paint method, so they lie on top of the cord, and cords
  // painted by another class's method get them as well.
  paintLooseDot(x, g);
  if (highlight && !model::cordEditActive(x)) paintHighlight(x, g);
  jgraphics_new_path(g);
  jgraphics_restore(g);
}

// ---- the built-in paint methods
void paintSignal(t_object *cord, t_object *view, long, long) {
  t_object *x = cordOf(cord);
  t_jgraphics *g = contextOf(view);
  if (!x || !g) return;
  paintSignalLike(x, g, bodyColour(x, "default_sigplcolor", patcherDefault(x, model::CordKind::signal)), false);
}

void paintMultichannel(t_object *cord, t_object *view, long, long) {
  t_object *x = cordOf(cord);
  t_jgraphics *g = contextOf(view);
  if (!x || !g) return;
  paintSignalLike(
      x, g, bodyColour(x, "default_multichannelplcolor", patcherDefault(x, model::CordKind::multichannel)),
      true);
}

void paintMatrix(t_object *cord, t_object *view, long, long) {
  t_object *x = cordOf(cord);
  t_jgraphics *g = contextOf(view);
  if (!x || !g) return;
  paintMatrixLike(x, g, bodyColour(x, "default_matrixplcolor", patcherDefault(x, model::CordKind::matrix)));
}

void paintTexture(t_object *cord, t_object *view, long, long) {
  t_object *x = cordOf(cord);
  t_jgraphics *g = contextOf(view);
  if (x && g) paintMatrixLike(x, g, bodyColour(x, nullptr, t_jrgba{142 / 255.0, 198 / 255.0, 243 / 255.0, 1}));
}

void paintGeometry(t_object *cord, t_object *view, long, long) {
  t_object *x = cordOf(cord);
  t_jgraphics *g = contextOf(view);
  if (x && g) paintMatrixLike(x, g, bodyColour(x, nullptr, t_jrgba{240 / 255.0, 74 / 255.0, 90 / 255.0, 1}));
}

// A missing record or function counts as built in because paint then falls back on paintBase,
// whose inputs are known here.
bool isBuiltIn(const PaintMethod *m) {
  return !m || !m->fn || m->fn == paintSignal || m->fn == paintMultichannel || m->fn == paintMatrix ||
         m->fn == paintTexture || m->fn == paintGeometry;
}

void addColour(std::vector<double> &key, const t_jrgba &c) { key.insert(key.end(), {c.red, c.green, c.blue, c.alpha}); }

}  // namespace

// Appends the values the painting depends on to key and ends, and hands out the cached path, which
// stays the cord's. The null returns come before the first insert, so they leave both vectors
// untouched. A built-in paint method that starts to read something new needs that value added
// here.
t_jpath *paintInputs(t_object *cord, std::vector<double> &key, std::vector<double> &ends) {
  t_object *x = cord;
  model::CordPaintFacts f;
  if (!model::cordPaintFactsOf(x, f)) return nullptr;
  auto *m = static_cast<PaintMethod *>(f.paintfn);
  // Another class's paint method may read anything; an animated path
  // changes on every frame.
  if (!isBuiltIn(m) || curvedAnimator().running || f.drawing->animation) return nullptr;
  // The same refresh the paint makes before it reads the path.
  if (f.drawing->paths[0] && pathIsStale(x)) jpatchline_freepath(x);
  t_jpath *path = jpatchline_getpath(x);
  if (!path) return nullptr;
  const DrawParams d = paramsOf(x);
  // The function's address tells the paint methods apart, with 0 for the base painting. The probe
  // counter belongs here because it shifts the stripes while the path stays the same.
  key.insert(key.end(), {(double)(m && m->fn ? (std::uintptr_t)m->fn : 0), d.outlined ? 1.0 : 0.0, d.curve, d.width,
                         d.outlinewidth, d.contrast, (double)f.probecounter, (double)f.editactive,
                         f.hasSource ? 1.0 : 0.0, f.hasDestination ? 1.0 : 0.0});
  t_jrgba c{0, 0, 0, 1};
  jpatchline_getcolor(x, &c);
  addColour(key, c);
  // A patcher default can change while the cord itself does not, so the colour is worked out
  // exactly as the paint method does it.
  if (m && m->fn == paintSignal)
    addColour(key, bodyColour(x, "default_sigplcolor", patcherDefault(x, model::CordKind::signal)));
  else if (m && m->fn == paintMultichannel)
    addColour(key,
              bodyColour(x, "default_multichannelplcolor", patcherDefault(x, model::CordKind::multichannel)));
  else if (m && m->fn == paintMatrix)
    addColour(key, bodyColour(x, "default_matrixplcolor", patcherDefault(x, model::CordKind::matrix)));
  double px = 0, py = 0;
  if (jpatchline_getstartpoint(x, &px, &py) == KERR_NONE) ends.insert(ends.end(), {px, py});
  if (jpatchline_getendpoint(x, &px, &py) == KERR_NONE) ends.insert(ends.end(), {px, py});
  return path;
}

void probeDashes(long counter, double *out) {
  // Turns the counter into a shift of half a unit per step over a period of 8. Counter 4 gives h =
  // 0.25: a first dash of 2, thirty entries of 4 and a last gap of 6. The sum stays 128, and last
  // gap and first dash together make 8, so the pattern repeats without a jump.
  double h = (double)(counter % 16) / 16;
  // Phase 0 would make the first dash zero long; a hundredth keeps it positive, giving 0.08 and
  // 7.92.
  if (h == 0) h = 0.01;
  out[0] = 8 * h;
  for (int i = 1; i <= 30; ++i) out[i] = 4;
  out[31] = 8 * (1 - h);
}

void addPaintMethods(t_class *c) {
  class_addmethod(c, asMethod(paint), "paint", atomtype_cant, 0);
  constexpr double kStored = 3.0;
  // A method registered here must also stand in isBuiltIn, or paintInputs returns null for its
  // cords, and in the colour branches there if it reads a patcher default.
  jpatchline_addpaintmethod(ps_signal, paintSignal, kStored, kStored);
  jpatchline_addpaintmethod(gensym("rvx_matrix"), paintMatrix, kStored, kStored);
  jpatchline_addpaintmethod(ps_rvx_gl_texture, paintTexture, kStored, kStored);
  jpatchline_addpaintmethod(ps_rvx_geometry, paintGeometry, kStored, kStored);
  jpatchline_addpaintmethod(ps_multichannelsignal, paintMultichannel, kStored, kStored);
}

}  // namespace zel::patcherview::cords
