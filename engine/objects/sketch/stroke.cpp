// The sketch's strokes: "rvx_gl_stroke_line", "rvx_gl_stroke_basic2d" and
// "rvx_gl_stroke_basic3d" collect points of several channels, sample them
// as spline curves at "endstroke" and emit a line strip, a flat ribbon
// with an outline, or a ribbon in space, through the sketch's operations.
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/gl_internal.h"
#include "engine/core/gl_symbols.h"
#include "engine/objects/sketch/stroke_internal.h"

namespace {

using vek::glMethod;

// Collects stroke points as multi-channel spline data and turns the sampled curve into sketch
// vertices. strokeparam and strokepoint write into one array of current values, and each point
// hands the whole array to the curve, so parameters have to be set before the point they apply to.
// A channel with order below 1 is constant for the stroke, and one with a higher order varies
// along it. endstroke evaluates the curve, wraps the result in Samples and passes it to the
// emitter of the stroke's style. The style table gives the channel layout, with -1 for a channel
// that a style lacks, and rvx_gl_stroke_init has to run before strokes can be made.
struct Style {
  const char *name;
  int64_t channels;
  bool z;
  int color, outcolor, width, texture;
  int64_t flags;
};

const Style kStyles[3] = {
    {"rvx_gl_stroke_line", 7, true, 3, -1, -1, -1, 0},
    {"rvx_gl_stroke_basic2d", 13, false, 2, 6, 10, 11, STROKE_OUTLINE},
    {"rvx_gl_stroke_basic3d", 14, true, 3, 7, 11, 12, 0},
};

void *g_classes[3] = {nullptr, nullptr, nullptr};

// Builds a stroke whose colour, width and texture are constant until a parameter changes them
// after a point.
void *strokeNew(int style, t_rvx_gl_cmd_state *owner) {
  const Style &st = kStyles[style];
  auto *x = static_cast<t_rvx_gl_stroke *>(rvx_object_alloc(g_classes[style]));
  if (!x) return nullptr;
  x->flags = st.flags;
  x->count = 0;
  x->segments = 20;
  x->owner = owner;
  x->style = style;
  x->channels = st.channels;
  x->curve = spline_curve_new((long)st.channels, 0);
  x->current = static_cast<double *>(sysmem_newptrclear((t_ptr_size)(st.channels * sizeof(double))));
  // Both allocations are stored before this test, so freeing the object releases whichever one
  // succeeded.
  if (!x->curve || !x->current) {
    object_free(x);
    return nullptr;
  }
  // Position channels keep the order the curve was created with; the rest get -1, which Samples
  // reads as constant.
  const int first = st.z ? 3 : 2;
  for (int64_t i = first; i < st.channels; ++i) x->curve->orders[i] = -1;
  // The cleared array leaves colours black, so alpha is set to 1 to make them opaque.
  x->current[st.color + 3] = 1;
  if (st.outcolor >= 0) x->current[st.outcolor + 3] = 1;
  if (st.width >= 0) x->current[st.width] = 0.001;
  return x;
}

// The class constructor receives only the owner, so each style has its own entry point.
void *lineNew(t_rvx_gl_cmd_state *owner) { return strokeNew(0, owner); }
void *basic2dNew(t_rvx_gl_cmd_state *owner) { return strokeNew(1, owner); }
void *basic3dNew(t_rvx_gl_cmd_state *owner) { return strokeNew(2, owner); }

void strokeFree(t_rvx_gl_stroke *x) {
  spline_curve_free(x->curve);
  x->curve = nullptr;
  if (x->current) sysmem_freeptr(x->current);
  x->current = nullptr;
}

bool number(const t_atom *a) { return atom_gettype(a) == atomtype_long || atom_gettype(a) == atomtype_float; }

// An absent or non-numeric coordinate keeps its previous value, so a point given as x alone reuses
// the last y. The count grows only when the curve accepted the point, since vary relies on it.
void *strokepoint(t_rvx_gl_stroke *x, long argc, t_atom *argv) {
  const int n = kStyles[x->style].z ? 3 : 2;
  for (int i = 0; i < n; ++i)
    if (i < argc && argv && number(argv + i)) x->current[i] = (double)(float)atom_getfloat(argv + i);
  if (spline_curve_add_point(x->curve, x->current)) x->count += 1;
  return nullptr;
}

// The channels [first, first + n) follow the stroke from now on when a
// point was added, so the value varies between the points around it.
void vary(t_rvx_gl_stroke *x, int first, int n) {
  if (x->count < 1 || first < 0) return;
  for (int i = 0; i < n; ++i) x->curve->orders[first + i] = x->curve->orders[0];
}

void setValues(t_rvx_gl_stroke *x, int first, int n, long argc, const t_atom *argv) {
  for (int i = 0; i < n && i < argc; ++i)
    if (number(argv + i)) x->current[first + i] = atom_getfloat(argv + i);
}

void *strokeparam(t_rvx_gl_stroke *x, long argc, t_atom *argv) {
  if (argc < 1 || !argv || atom_gettype(argv) != atomtype_sym) return nullptr;
  const Style &st = kStyles[x->style];
  t_symbol *w = atom_getsym(argv);
  const long n = argc - 1;
  const t_atom *v = argv + 1;
  if (w == vs_segments || w == vs_slices) {
    if (n > 0) {
      const t_atom_long k = atom_getlong(v);
      x->segments = k < 1 ? 1 : k;
    }
  } else if (w == vs_order) {
    // Without an argument the current order is used. The result lies between 1 and
    // kStrokeMaxOrder, so 0 or -3 becomes 1 and a varying channel cannot turn constant. Constant
    // channels are left out for the same reason.
    int64_t k = n > 0 ? (int64_t)atom_getlong(v) : x->curve->orders[0];
    if (k > kStrokeMaxOrder) k = kStrokeMaxOrder;
    if (k < 2) k = 1;
    for (int64_t i = 0; i < x->curve->channels; ++i)
      if (x->curve->orders[i] >= 1) x->curve->orders[i] = k;
  } else if (w == vs_color || w == vs_alpha) {
    if (w == vs_color)
      setValues(x, st.color, 4, n, v);
    else if (n > 0)
      setValues(x, st.color + 3, 1, n, v);
    if (n > 0 || w == vs_color) {
      // Alpha alone also switches all four channels, because the emitters test only the first
      // colour channel to decide whether colour varies.
      if (n > 0) vary(x, st.color, 4);
      // Until an outline colour is given, its channels copy the fill colour. A later outcolor with
      // fewer than four values therefore starts from the fill. A change of alpha alone is not
      // copied.
      if (st.outcolor >= 0 && !(x->flags & STROKE_OUTCOLOR) && w == vs_color) {
        std::memcpy(x->current + st.outcolor, x->current + st.color, 4 * sizeof(double));
        if (n > 0) vary(x, st.outcolor, 4);
      }
    }
  } else if (w == vs_outcolor && st.outcolor >= 0) {
    // Set even without values: from here on the outline reads its own channels and no longer
    // follows the fill.
    x->flags |= STROKE_OUTCOLOR;
    setValues(x, st.outcolor, 4, n, v);
    if (n > 0) vary(x, st.outcolor, 4);
  } else if (w == vs_scale && st.width >= 0) {
    if (n > 0) {
      setValues(x, st.width, 1, n, v);
      vary(x, st.width, 1);
    }
  } else if (w == vs_texture && st.texture >= 0) {
    if (n > 0) {
      setValues(x, st.texture, 1, n, v);
      vary(x, st.texture, 1);
    }
  } else if (w == vs_closed && x->style != 0) {
    // Both flags are set: one on the stroke, one on the curve that is evaluated at endstroke. The
    // line style ignores the word.
    x->flags |= STROKE_CLOSED;
    x->curve->flags |= SPLINE_CLOSED;
  } else if (w == vs_outline && x->style == 1) {
    if (n > 0) {
      if (atom_getfloat(v) != 0)
        x->flags |= STROKE_OUTLINE;
      else
        x->flags &= ~STROKE_OUTLINE;
    }
  }
  return nullptr;
}

// The samples of one evaluation, read by channel and sample.
struct Samples {
  t_spline_samples *s = nullptr;
  t_spline_curve *curve = nullptr;
  int64_t n = 0;
  // Constant channels answer with their first value for any sample, and an index past the end
  // gives the last one. An empty channel reads as 0, so emitters need no checks of their own.
  double at(int c, int64_t i) const {
    const t_spline_channel &ch = s->channel[c];
    if (ch.count < 1) return 0;
    return curve->orders[c] < 1 ? ch.values[0] : ch.values[i < ch.count ? i : ch.count - 1];
  }
  // Accepts -1, so a channel the style lacks counts as not varying.
  bool varies(int c) const { return c >= 0 && curve->orders[c] >= 1; }
};

void colorOf(t_rvx_gl_cmd_state *c, const Samples &s, int first, int64_t i) {
  rvx_gl_cmd_color4f(c, (float)s.at(first, i), (float)s.at(first + 1, i), (float)s.at(first + 2, i),
                     (float)s.at(first + 3, i));
}

// Texture coordinates are emitted only when the sketch's state has textures.
bool textured(t_rvx_gl_cmd_state *c) { return c->state && c->state->texture_count != 0; }

void lineEnd(t_rvx_gl_stroke *x, const Samples &s) {
  t_rvx_gl_cmd_state *c = x->owner;
  const Style &st = kStyles[x->style];
  rvx_gl_cmd_state_begin(c, 3);
  colorOf(c, s, st.color, 0);
  for (int64_t i = 0; i < s.n; ++i) {
    // A constant colour was already set before the loop and holds for the strip.
    if (s.varies(st.color)) colorOf(c, s, st.color, i);
    rvx_gl_cmd_vertexf(c, (float)s.at(0, i), (float)s.at(1, i), (float)s.at(2, i));
  }
  rvx_gl_cmd_state_end(c);
}

// Offsets scaled at the last sample by the last width over the one before.
void scaleLast(const Samples &s, int width, double *a, double *b, double *c, int64_t N) {
  if (!s.varies(width)) return;
  const double before = s.at(width, N - 2);
  const double k = before == 0 ? 0 : s.at(width, N - 1) / before;
  a[N - 1] *= k;
  b[N - 1] *= k;
  if (c) c[N - 1] *= k;
}

void basic2dEnd(t_rvx_gl_stroke *x, const Samples &s) {
  t_rvx_gl_cmd_state *c = x->owner;
  const Style &st = kStyles[x->style];
  const int64_t N = s.n;
  if (N < 2) return;
  std::vector<double> ox((size_t)N), oy((size_t)N);
  // Offsets use half the width, as the ribbon extends to both sides. The starting direction stands
  // for a segment going right and is used while segments have no length.
  double h = s.at(st.width, 0) / 2, nx = 0, ny = 1;
  for (int64_t j = 0; j + 1 < N; ++j) {
    if (s.varies(st.width)) h = s.at(st.width, j) / 2;
    const double dx = s.at(0, j + 1) - s.at(0, j), dy = s.at(1, j + 1) - s.at(1, j);
    const double L = std::sqrt(dx * dx + dy * dy);
    // The vector (-ny, nx) reversed in sign conventions is avoided by storing plain magnitudes:
    // the ribbon subtracts nx from x and adds ny to y, which is the left side. A segment going
    // right has nx = 0 and ny = 1, so the first vertex lies h above it. Repeated points keep the
    // last direction.
    if (L != 0) nx = dy / L, ny = dx / L;
    ox[(size_t)j] = h * nx;
    oy[(size_t)j] = h * ny;
  }
  ox[(size_t)N - 1] = ox[(size_t)N - 2];
  oy[(size_t)N - 1] = oy[(size_t)N - 2];
  scaleLast(s, st.width, ox.data(), oy.data(), nullptr, N);
  // Inner samples take the mean of the offsets of the segments on both sides, which joins the
  // pieces at a bend; the two ends have only one segment.
  auto offset = [&](int64_t j, double *a, double *b) {
    if (j == 0 || j == N - 1) {
      *a = ox[(size_t)j], *b = oy[(size_t)j];
    } else {
      *a = (ox[(size_t)j] + ox[(size_t)j - 1]) / 2, *b = (oy[(size_t)j] + oy[(size_t)j - 1]) / 2;
    }
  };
  const bool tex = textured(c);
  auto vertex = [&](int64_t j, double px, double py, float side) {
    if (s.varies(st.color)) colorOf(c, s, st.color, j);
    if (tex) rvx_gl_cmd_texcoord2f(c, (float)s.at(st.texture, s.varies(st.texture) ? j : 0), side);
    rvx_gl_cmd_vertexf(c, (float)px, (float)py, 0);
  };
  // GL primitive 5 is a triangle strip, fed with one vertex from each side per sample.
  rvx_gl_cmd_state_begin(c, 5);
  colorOf(c, s, st.color, 0);
  for (int64_t j = 0; j < N; ++j) {
    double a, b;
    offset(j, &a, &b);
    vertex(j, s.at(0, j) - a, s.at(1, j) + b, 0);
    vertex(j, s.at(0, j) + a, s.at(1, j) - b, 1);
  }
  rvx_gl_cmd_state_end(c);
  if (!(x->flags & STROKE_OUTLINE)) return;
  // Without an outline colour of its own the outline uses the fill channels.
  const int out = (x->flags & STROKE_OUTCOLOR) ? st.outcolor : st.color;
  const bool outVaries = s.varies(out);
  // GL primitive 2 is a line loop: forward along the second side of the ribbon, back along the
  // first, and the loop itself joins the end to the start.
  rvx_gl_cmd_state_begin(c, 2);
  colorOf(c, s, out, 0);
  rvx_gl_cmd_vertexf(c, (float)(s.at(0, 0) + ox[0]), (float)(s.at(1, 0) - oy[0]), 0);
  for (int64_t j = 1; j < N; ++j) {
    colorOf(c, s, out, outVaries ? j : 0);
    const double a = (ox[(size_t)j] + ox[(size_t)j - 1]) / 2, b = (oy[(size_t)j] + oy[(size_t)j - 1]) / 2;
    rvx_gl_cmd_vertexf(c, (float)(s.at(0, j) + a), (float)(s.at(1, j) - b), 0);
  }
  for (int64_t j = N - 1; j >= 0; --j) {
    colorOf(c, s, out, outVaries ? j : 0);
    double a = ox[0], b = oy[0];
    if (j > 0) a = (ox[(size_t)j] + ox[(size_t)j - 1]) / 2, b = (oy[(size_t)j] + oy[(size_t)j - 1]) / 2;
    rvx_gl_cmd_vertexf(c, (float)(s.at(0, j) - a), (float)(s.at(1, j) + b), 0);
  }
  rvx_gl_cmd_state_end(c);
}

void basic3dEnd(t_rvx_gl_stroke *x, const Samples &s) {
  t_rvx_gl_cmd_state *c = x->owner;
  const Style &st = kStyles[x->style];
  const int64_t N = s.n;
  if (N < 2) return;
  std::vector<double> E((size_t)N), F((size_t)N), G((size_t)N);
  std::vector<std::array<float, 3>> normal((size_t)N);
  double h = s.at(st.width, 0) / 2, ux = 1, uy = 0, uz = 0;
  // Picks the sign of a component that lies nearer to the previous sample's, so the ribbon's sides
  // do not swap at a turn: -0.5 after 0.4 becomes 0.5.
  auto closer = [](double v, double prev) { return std::fabs(-v - prev) < std::fabs(v - prev) ? -v : v; };
  for (int64_t j = 0; j + 1 < N; ++j) {
    if (s.varies(st.width)) h = s.at(st.width, j) / 2;
    const double dx = s.at(0, j + 1) - s.at(0, j), dy = s.at(1, j + 1) - s.at(1, j), dz = s.at(2, j + 1) - s.at(2, j);
    const double L = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (L != 0) ux = dx / L, uy = dy / L, uz = dz / L;
    // Applied as (+E, -F, +G), this matches the flat ribbon for a stroke in the xy plane:
    // direction (1, 0, 0) gives the offset (0, -h, 0).
    E[(size_t)j] = h * uy, F[(size_t)j] = h * ux, G[(size_t)j] = h * uz;
    if (j > 0) {
      E[(size_t)j] = closer(E[(size_t)j], E[(size_t)j - 1]);
      F[(size_t)j] = closer(F[(size_t)j], F[(size_t)j - 1]);
      G[(size_t)j] = closer(G[(size_t)j], G[(size_t)j - 1]);
      // Too short a segment gives no usable normal, so the previous one is repeated.
      if (std::fabs(L) < 0.00001) {
        normal[(size_t)j] = normal[(size_t)j - 1];
        continue;
      }
    }
    const float P[3] = {(float)s.at(0, j), (float)s.at(1, j), (float)s.at(2, j)};
    const float Q[3] = {(float)s.at(0, j + 1), (float)s.at(1, j + 1), (float)s.at(2, j + 1)};
    const float S[3] = {P[0] + (float)E[(size_t)j], P[1] - (float)F[(size_t)j], P[2] + (float)G[(size_t)j]};
    const float e2[3] = {S[0] - P[0], S[1] - P[1], S[2] - P[2]};
    const float e1[3] = {Q[0] - S[0], Q[1] - S[1], Q[2] - S[2]};
    // Cross product of the offset and the line from the offset point to the next sample. For P =
    // (0, 0, 0), Q = (1, 0, 0) and h = 0.5, S is (0, -0.5, 0) and n is (0, 0, 0.5), which
    // normalizes to +z.
    float n[3] = {e2[1] * e1[2] - e2[2] * e1[1], e2[2] * e1[0] - e2[0] * e1[2], e2[0] * e1[1] - e2[1] * e1[0]};
    const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // The offsets' sign flips can lay them along the stroke, leaving no
    // normal: that sample keeps the one before.
    if (len == 0 && j > 0) {
      normal[(size_t)j] = normal[(size_t)j - 1];
      continue;
    }
    // Only the first sample can arrive here with zero length; it stores the zero vector rather
    // than dividing by it.
    if (len != 0)
      for (float &v : n) v /= len;
    normal[(size_t)j] = {n[0], n[1], n[2]};
  }
  E[(size_t)N - 1] = E[(size_t)N - 2], F[(size_t)N - 1] = F[(size_t)N - 2], G[(size_t)N - 1] = G[(size_t)N - 2];
  normal[(size_t)N - 1] = normal[(size_t)N - 2];
  scaleLast(s, st.width, E.data(), F.data(), G.data(), N);
  const bool tex = textured(c);
  rvx_gl_cmd_state_begin(c, 5);
  // A constant colour is set once here; a varying one is set again for each vertex below.
  if (!s.varies(st.color)) colorOf(c, s, st.color, 0);
  for (int64_t j = 0; j < N; ++j) {
    double a = E[0], b = F[0], g = G[0];
    if (j > 0)
      a = (E[(size_t)j] + E[(size_t)j - 1]) / 2, b = (F[(size_t)j] + F[(size_t)j - 1]) / 2,
      g = (G[(size_t)j] + G[(size_t)j - 1]) / 2;
    rvx_gl_cmd_normal3fv(c, normal[(size_t)j].data());
    // Side 0 subtracts the offset and side 1 adds it; the side is also the texture coordinate
    // across the ribbon.
    for (int side = 0; side < 2; ++side) {
      const double k = side ? 1 : -1;
      if (s.varies(st.color)) colorOf(c, s, st.color, j);
      if (tex) rvx_gl_cmd_texcoord2f(c, (float)s.at(st.texture, s.varies(st.texture) ? j : 0), (float)side);
      rvx_gl_cmd_vertexf(c, (float)(s.at(0, j) + k * a), (float)(s.at(1, j) - k * b), (float)(s.at(2, j) + k * g));
    }
  }
  rvx_gl_cmd_state_end(c);
}

void *endstroke(t_rvx_gl_stroke *x) {
  t_spline_samples *samples = nullptr;
  spline_curve_evaluate(x->curve, (long)x->segments, &samples);
  if (!samples) return nullptr;
  Samples s;
  s.s = samples;
  s.curve = x->curve;
  s.n = samples->channel[0].count;
  // Ends a primitive the sketch may still have open before the stroke begins its own. This happens
  // after the evaluation, so a curve that yields no samples leaves the sketch untouched.
  rvx_gl_cmd_glend(x->owner, nullptr, 0, nullptr);
  switch (x->style) {
    case 0: lineEnd(x, s); break;
    case 1: basic2dEnd(x, s); break;
    default: basic3dEnd(x, s); break;
  }
  spline_samples_free(samples);
  return nullptr;
}

}  // namespace

extern "C" {

t_zel_err rvx_gl_stroke_init(void) {
  // A repeated call does nothing once the classes exist.
  if (g_classes[0]) return kVekNone;
  const method constructors[3] = {glMethod(lineNew), glMethod(basic2dNew), glMethod(basic3dNew)};
  void *made[3] = {nullptr, nullptr, nullptr};
  for (int k = 0; k < 3; ++k) {
    void *c = rvx_class_new(gensym(kStyles[k].name), constructors[k], glMethod(strokeFree), sizeof(t_rvx_gl_stroke),
                            (long)RVX_METHOD_CANT, 0L);
    if (!c) return kVekEror;
    rvx_class_addmethod(c, glMethod(strokepoint), "strokepoint", RVX_METHOD_CANT, 0L);
    rvx_class_addmethod(c, glMethod(strokeparam), "strokeparam", RVX_METHOD_CANT, 0L);
    rvx_class_addmethod(c, glMethod(endstroke), "endstroke", RVX_METHOD_CANT, 0L);
    rvx_class_register(c);
    made[k] = c;
  }
  for (const char *w : {"segments", "slices", "closed", "order", "outline", "outcolor", "alpha", "scale", "rotate",
                        "color", "texture"})
    gensym(w);
  // The classes are published only when all three were made, so after a failure the first entry is
  // still null and a later call tries again.
  for (int k = 0; k < 3; ++k) g_classes[k] = made[k];
  return kVekNone;
}

}  // extern "C"
