// The strips of an extrusion's segments and fillets. A segment is one strip
// walked point by point (front, back, front, back ...) or, with facet
// normals, edge by edge: each facet repeats its two shared points so the
// facets meet in zero-area triangles and keep normals of their own.
#include "engine/objects/path/extrusion_strips_internal.h"

#include "engine/core/gl_ffp_internal.h"
#include "engine/objects/path/extrusion_caps_internal.h"
#include "engine/objects/path/extrusion_internal.h"

namespace {

// Without a context the contour counts as open, and capsOn likewise reports no caps.
bool closedContour() { return _gle_gc && (_gle_gc->join_style & TUBE_CONTOUR_CLOSED); }
bool capsOn() { return _gle_gc && (_gle_gc->join_style & TUBE_JN_CAP); }

// The callback runs before the vertex goes in, because a texture coordinate it sets has to be
// current when the vertex takes it. It receives the local, untransformed point, the contour index
// j and the end code.
void emitVertex(double p[3], int j, int end) {
  if (_gle_gc && _gle_gc->vertex) _gle_gc->vertex(p, j, end);
  rvx_gl_indexed_tristrip_vertex3_transform(p[0], p[1], p[2]);
}

// The begin callback comes first so that the path length kept by the texture code is up to date
// when the vertex callbacks read it.
void beginStrip(int e, double len) {
  if (_gle_gc && _gle_gc->begin) _gle_gc->begin(e, len);
  rvx_gl_indexed_tristrip_begin();
}

// What goes before each vertex: the colour of its end and, unless facetOnce,
// its end's normal (facetOnce: the facet's normal before its first vertex).
struct Emission {
  // A null colour emits nothing for that end, leaving the current colour in force.
  const float *fcolor = nullptr;
  const float *bcolor = nullptr;
  bool facetOnce = false;
};

// Loops and normals held in the caller's arrays (handed out as they are).
struct Arrays {
  // Either normal array may be null; the loops may not, which arraysSegment checks.
  double (*F)[3], (*B)[3], (*fn)[3], (*bn)[3];
  double *point(int j, int end) const { return end == kGleFront ? F[j] : B[j]; }
  // A null result tells emitAt to emit no normal, so the vertex keeps the one emitted last.
  double *normal(int j, int end) const {
    double (*n)[3] = end == kGleFront ? fn : bn;
    return n ? n[j] : nullptr;
  }
};

// The raw family's loops made from the contour, one temporary at a time.
struct Raw {
  const double (*contour)[2];
  const double (*cn)[2];
  double len;
  // Whether a normal is handed out at that end; a false flag makes the end reuse the current
  // normal.
  bool frontNormals, backNormals;
  // Separate buffers for point and normal, so that making one does not overwrite the other. A
  // returned pointer holds its value until the next call of the same method.
  double tp[3], tn[3];
  double *point(int j, int end) {
    tp[0] = contour[j][0], tp[1] = contour[j][1], tp[2] = end == kGleFront ? 0 : -len;
    return tp;
  }
  double *normal(int j, int end) {
    if (!cn || !(end == kGleFront ? frontNormals : backNormals)) return nullptr;
    tn[0] = cn[j][0], tn[1] = cn[j][1], tn[2] = 0;
    return tn;
  }
};

// Colour and normal go ahead of the vertex, which takes whatever is current when it is emitted.
template <class Src>
void emitAt(Src &src, const Emission &how, int j, int end, double *normal) {
  if (const float *c = end == kGleFront ? how.fcolor : how.bcolor) gle_emit_color(c);
  if (normal) gle_emit_normal(normal);
  emitVertex(src.point(j, end), j, end);
}

// A closed contour takes one more step, and the modulo brings it back to point 0. With ncp = 4 the
// closed walk visits 0, 1, 2, 3, 0 and emits 10 vertices for 8 triangles; the open one emits 8
// vertices for 6.
template <class Src>
void perPoint(Src &src, const Emission &how, int ncp) {
  const int steps = closedContour() ? ncp + 1 : ncp;
  for (int k = 0; k < steps; ++k) {
    const int j = k % ncp;
    emitAt(src, how, j, kGleFront, src.normal(j, kGleFront));
    emitAt(src, how, j, kGleBack, src.normal(j, kGleBack));
  }
}

// Four vertices per edge, an even number, so the winding is the same at the start of each facet.
// With ncp = 4 a closed contour has edges 0-1, 1-2, 2-3 and 3-0, giving 16 vertices; an open one
// stops after 2-3. A single open point has no edge and yields an empty strip.
template <class Src>
void perEdge(Src &src, const Emission &how, int ncp) {
  const int last = closedContour() ? ncp - 1 : ncp - 2;
  for (int j = 0; j <= last; ++j) {
    const int k = (j + 1) % ncp;
    if (how.facetOnce) {
      emitAt(src, how, j, kGleFront, src.normal(j, kGleFront));
      emitAt(src, how, j, kGleBack, nullptr);
      emitAt(src, how, k, kGleFront, nullptr);
      emitAt(src, how, k, kGleBack, nullptr);
      continue;
    }
    emitAt(src, how, j, kGleFront, src.normal(j, kGleFront));
    emitAt(src, how, j, kGleBack, src.normal(j, kGleBack));
    // The normal is still taken at j, not k: it belongs to the facet, which is numbered by its
    // first point.
    emitAt(src, how, k, kGleFront, src.normal(j, kGleFront));
    emitAt(src, how, k, kGleBack, src.normal(j, kGleBack));
  }
}

template <class Src>
void segment(Src &src, const Emission &how, int ncp, bool facet, int e, double len) {
  // Checked before the strip begins, so an empty contour triggers no begin callback either, and k
  // % ncp cannot divide by zero.
  if (ncp < 1) return;
  beginStrip(e, len);
  if (facet)
    perEdge(src, how, ncp);
  else
    perPoint(src, how, ncp);
  rvx_gl_indexed_tristrip_end();
}

void arraysSegment(int ncp, double (*F)[3], double (*B)[3], double (*fn)[3], double (*bn)[3], const float *fc,
                   const float *bc, bool facet, bool facetOnce, int e, double len) {
  // A missing loop draws nothing and leaves the begin callback uncalled.
  if (!F || !B) return;
  Arrays a{F, B, fn, bn};
  Emission how;
  how.fcolor = fc, how.bcolor = bc, how.facetOnce = facetOnce;
  segment(a, how, ncp, facet, e, len);
}

// The raw prism's caps: ends at z = 0 and z = -len, the back one reversed.
void rawCaps(int ncp, const double (*contour)[2], const float *fc, const float *bc, bool normals, double len) {
  // Runs after the side strip has ended. Each cap takes the colour of its own end, and its normal
  // is emitted only when the sides have normals too.
  if (!capsOn()) return;
  if (fc) gle_emit_color(fc);
  if (normals) {
    double n[3] = {0, 0, 1};
    gle_emit_normal(n);
  }
  draw_raw_style_end_cap(ncp, contour, 1, 0);
  if (bc) gle_emit_color(bc);
  if (normals) {
    double n[3] = {0, 0, -1};
    gle_emit_normal(n);
  }
  draw_raw_style_end_cap(ncp, contour, 0, -len);
}

void rawSegment(int ncp, const double (*contour)[2], const float (*colors)[4], const double (*cn)[2], bool facet,
                int e, double len) {
  if (!contour || ncp < 1) return;
  // Colours are read at e - 1, so e must be at least 1 when they are given.
  const float *fc = colors ? colors[e - 1] : nullptr, *bc = colors ? colors[e] : nullptr;
  // Edge normals go once before the front point unless colours are given.
  Raw raw{contour, cn, len, true, colors != nullptr, {}, {}};
  Emission how;
  // With colours, facet normals are repeated before all four vertices; without them, one per facet
  // is enough.
  how.fcolor = fc, how.bcolor = bc, how.facetOnce = facet && !colors;
  segment(raw, how, ncp, facet, e, len);
  rawCaps(ncp, contour, fc, bc, cn != nullptr, len);
}

// Swapping the first two points for the back face reverses the winding, and their normals move
// with them. The colour is emitted once and holds for all three vertices.
void fillet(double a[3], double b[3], double c[3], int face, const float color[4], double *na, double *nb) {
  if (color) gle_emit_color(color);
  // The begin callback gets -5 and length 0 in place of a point index and a segment length. The
  // vertices carry j = -1 and kGleFillet, for which the path-length texture modes set no
  // coordinate.
  beginStrip(-5, 0);
  const bool facet = _gle_gc && (_gle_gc->join_style & TUBE_NORM_FACET);
  double *first = face ? a : b, *second = face ? b : a;
  double *nFirst = face ? na : nb, *nSecond = face ? nb : na;
  // With facet normals na covers the whole triangle whichever face is drawn, and nb is not read.
  if (na && facet) nFirst = na, nSecond = nullptr;
  if (nFirst) gle_emit_normal(nFirst);
  emitVertex(first, -1, kGleFillet);
  if (nSecond) gle_emit_normal(nSecond);
  emitVertex(second, -1, kGleFillet);
  // The back face's third point takes nb again.
  if (na && !facet && !face) gle_emit_normal(nb);
  // With edge normals c takes nb on both faces: on the front it is still current from the second
  // point, on the back it has just been emitted again.
  emitVertex(c, -1, kGleFillet);
  rvx_gl_indexed_tristrip_end();
}

}  // namespace

extern "C" {

// The callback sees the normal in local coordinates, before the strip transforms it; the texture
// modes that read the last normal depend on that.
void gle_emit_normal(double n[3]) {
  if (_gle_gc && _gle_gc->normal) _gle_gc->normal(n);
  rvx_gl_indexed_tristrip_normal3_transform(n[0], n[1], n[2]);
}

// Has no callback and reads c at once, so callers test for null first.
void gle_emit_color(const float c[4]) { rvx_gl_indexed_tristrip_color4f(c[0], c[1], c[2], c[3]); }

// Emits neither normals nor colours, so the strip takes whatever is current.
void draw_segment_plain(int ncp, double (*front)[3], double (*back)[3], int e, double len) {
  arraysSegment(ncp, front, back, nullptr, nullptr, nullptr, nullptr, false, false, e, len);
}

void draw_segment_color(int ncp, double (*front)[3], double (*back)[3], const float fcolor[4], const float bcolor[4],
                        int e, double len) {
  arraysSegment(ncp, front, back, nullptr, nullptr, fcolor, bcolor, false, false, e, len);
}

// The normals go in as front normals alone: the back vertex follows its front vertex directly and
// reuses the same one.
void draw_segment_edge_n(int ncp, double (*front)[3], double (*back)[3], double (*norm)[3], int e, double len) {
  arraysSegment(ncp, front, back, norm, nullptr, nullptr, nullptr, false, false, e, len);
}

// Facets with facetOnce set, so norm[j] is emitted once for the four vertices of edge j.
void draw_segment_facet_n(int ncp, double (*front)[3], double (*back)[3], double (*norm)[3], int e, double len) {
  arraysSegment(ncp, front, back, norm, nullptr, nullptr, nullptr, true, true, e, len);
}

// Passing norm for both ends emits it before the back vertex as well, after that end's colour.
void draw_segment_c_and_edge_n(int ncp, double (*front)[3], double (*back)[3], double (*norm)[3],
                               const float fcolor[4], const float bcolor[4], int e, double len) {
  arraysSegment(ncp, front, back, norm, norm, fcolor, bcolor, false, false, e, len);
}

void draw_segment_c_and_facet_n(int ncp, double (*front)[3], double (*back)[3], double (*norm)[3],
                                const float fcolor[4], const float bcolor[4], int e, double len) {
  arraysSegment(ncp, front, back, norm, norm, fcolor, bcolor, true, false, e, len);
}

void draw_binorm_segment_edge_n(int ncp, double (*front)[3], double (*back)[3], double (*fnorm)[3],
                                double (*bnorm)[3], int e, double len) {
  arraysSegment(ncp, front, back, fnorm, bnorm, nullptr, nullptr, false, false, e, len);
}

// facetOnce stays false because the two ends have different normals, so they alternate within a
// facet.
void draw_binorm_segment_facet_n(int ncp, double (*front)[3], double (*back)[3], double (*fnorm)[3],
                                 double (*bnorm)[3], int e, double len) {
  arraysSegment(ncp, front, back, fnorm, bnorm, nullptr, nullptr, true, false, e, len);
}

void draw_binorm_segment_c_and_edge_n(int ncp, double (*front)[3], double (*back)[3], double (*fnorm)[3],
                                      double (*bnorm)[3], const float fcolor[4], const float bcolor[4], int e,
                                      double len) {
  arraysSegment(ncp, front, back, fnorm, bnorm, fcolor, bcolor, false, false, e, len);
}

void draw_binorm_segment_c_and_facet_n(int ncp, double (*front)[3], double (*back)[3], double (*fnorm)[3],
                                       double (*bnorm)[3], const float fcolor[4], const float bcolor[4], int e,
                                       double len) {
  arraysSegment(ncp, front, back, fnorm, bnorm, fcolor, bcolor, true, false, e, len);
}

void draw_raw_segment_plain(int ncp, const double (*contour)[2], int e, double len) {
  rawSegment(ncp, contour, nullptr, nullptr, false, e, len);
}

void draw_raw_segment_color(int ncp, const double (*contour)[2], const float (*colors)[4], int e, double len) {
  rawSegment(ncp, contour, colors, nullptr, false, e, len);
}

void draw_raw_segment_edge_n(int ncp, const double (*contour)[2], const double (*cont_normal)[2], int e, double len) {
  rawSegment(ncp, contour, nullptr, cont_normal, false, e, len);
}

// Having no colours makes rawSegment emit one normal per facet.
void draw_raw_segment_facet_n(int ncp, const double (*contour)[2], const double (*cont_normal)[2], int e,
                              double len) {
  rawSegment(ncp, contour, nullptr, cont_normal, true, e, len);
}

void draw_raw_segment_c_and_edge_n(int ncp, const double (*contour)[2], const float (*colors)[4],
                                   const double (*cont_normal)[2], int e, double len) {
  rawSegment(ncp, contour, colors, cont_normal, false, e, len);
}

void draw_raw_segment_c_and_facet_n(int ncp, const double (*contour)[2], const float (*colors)[4],
                                    const double (*cont_normal)[2], int e, double len) {
  rawSegment(ncp, contour, colors, cont_normal, true, e, len);
}

// With null normals the facet flag has no effect, and the triangle keeps the current normal.
void draw_fillet_triangle_plain(double a[3], double b[3], double c[3], int face, const float color[4]) {
  fillet(a, b, c, face, color, nullptr, nullptr);
}

// nb must be valid unless facet normals are on, since the back face emits it for the third point
// without a check.
void draw_fillet_triangle_n_norms(double a[3], double b[3], double c[3], int face, const float color[4], double na[3],
                                  double nb[3]) {
  fillet(a, b, c, face, color, na, nb);
}

}  // extern "C"
