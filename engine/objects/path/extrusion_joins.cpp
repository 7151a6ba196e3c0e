// The raw and angle join drivers. Both walk the polyline's segments, carry
// the up vector through the join planes so consecutive frames mirror each
// other, load each segment's frame as the current matrix (saved before and
// restored after, so the state's stacks end as they began) and emit local
// loops. Raw: every segment a straight prism of its own. Angle: each
// segment's loops lifted onto its two join planes, so neighbours meet.
#include <cmath>
#include <memory>
#include <new>
#include <utility>

#include "engine/core/gl_ffp_internal.h"
#include "engine/objects/path/extrusion_caps_internal.h"
#include "engine/objects/path/extrusion_internal.h"
#include "engine/objects/path/extrusion_strips_internal.h"
#include "engine/objects/path/extrusion_walk_internal.h"

namespace {

using namespace vek::extrusion;
using Loop = double (*)[3];

// N bent into the plane with normal n, unit length (zero stays zero).
void bend(double N[3], const double n[3]) {
  // k is the length of N along n, which relies on n being a unit vector. With N = (0, 1, 0) and n
  // = (0, 0.6, 0.8), k is 0.6, the subtraction leaves (0, 0.64, -0.48) of length 0.8, and the
  // division gives (0, 0.8, -0.6).
  const double k = dot3(N, n);
  for (int i = 0; i < 3; ++i) N[i] -= k * n[i];
  const double l = std::sqrt(dot3(N, N));
  if (l > 0)
    for (int i = 0; i < 3; ++i) N[i] /= l;
}

// Writes x and y alone, so a caller that passes a three-component row must set its z itself. With
// a null xform the index is not used.
void contourPoint(double out[2], const double (*xform)[2][3], int at, const double p[2]) {
  if (xform) {
    gle_xform_point(out, xform[at], p);
    return;
  }
  out[0] = p[0], out[1] = p[1];
}

// Without a transform the normal lies flat in the contour's plane (z = 0) and the index is not
// read, so a caller may pass any.
void contourNormal(double out[3], const double (*xform)[2][3], int at, const double n[2]) {
  if (xform) {
    gle_xform_normal(out, xform[at], n);
    return;
  }
  out[0] = n[0], out[1] = n[1], out[2] = 0;
}

// The four loop arrays of one extrusion, in one block.
struct Arrays {
  // Owns the memory the four loop pointers point into; swapping those pointers moves no data and
  // leaves ownership alone.
  std::unique_ptr<double[]> block;
  Loop front = nullptr, back = nullptr, fn = nullptr, bn = nullptr;
  bool make(int ncp) {
    // Four loops of ncp rows of three doubles, zeroed. For ncp = 4 that is 48 doubles, with front
    // at 0, back at 12, fn at 24 and bn at 36. A failed allocation returns false, and the drivers
    // then draw nothing.
    block.reset(new (std::nothrow) double[12 * (size_t)ncp]());
    if (!block) return false;
    front = reinterpret_cast<Loop>(block.get());
    back = front + ncp, fn = back + ncp, bn = fn + ncp;
    return true;
  }
};

// A flat cap over a loop, in its order or reversed.
void capLoop(int ncp, Loop loop, bool reversed) {
  t_libtess2_helper *h = libtess2_helper_new();
  if (!h) return;
  // Reversing turns the winding round, so the far cap faces away from the near one.
  for (int k = 0; k < ncp; ++k) libtess2_helper_vertex(h, loop[reversed ? ncp - 1 - k : k]);
  libtess2_helper_finalize(h);
  libtess2_helper_free(h);
}

void emitNormal(double x, double y, double z) {
  double n[3] = {x, y, z};
  gle_emit_normal(n);
}

// ---- raw join

struct RawArgs {
  int ncp;
  const double (*contour)[2];
  const double (*cn)[2];
  const float (*colors)[4];
  // Null selects rawUntransformed; otherwise there is one 2x3 transform per path point, indexed
  // like the colours.
  const double (*xform)[2][3];
  bool facet, caps;
};

// Hands over the whole colour array, since the raw family picks entries e - 1 and e itself. That
// family also draws its own caps from the context's flags, so a.caps is not consulted here.
void rawUntransformed(const RawArgs &a, int e, double len) {
  if (a.cn && a.colors) {
    if (a.facet)
      draw_raw_segment_c_and_facet_n(a.ncp, a.contour, a.colors, a.cn, e, len);
    else
      draw_raw_segment_c_and_edge_n(a.ncp, a.contour, a.colors, a.cn, e, len);
  } else if (a.colors) {
    draw_raw_segment_color(a.ncp, a.contour, a.colors, e, len);
  } else if (a.cn) {
    if (a.facet)
      draw_raw_segment_facet_n(a.ncp, a.contour, a.cn, e, len);
    else
      draw_raw_segment_edge_n(a.ncp, a.contour, a.cn, e, len);
  } else {
    draw_raw_segment_plain(a.ncp, a.contour, e, len);
  }
}

// Needs the near loop's x and y, and its normals if there are any, already in w.front and w.fn; it
// computes the far end alone. The driver fills them for the first segment, and its swap supplies
// them from then on.
void rawTransformed(const RawArgs &a, Arrays &w, int e, double len) {
  for (int j = 0; j < a.ncp; ++j) {
    // After a swap this row still holds z = -len of the previous segment, while in the new frame
    // the near end is at 0.
    w.front[j][2] = 0;
    contourPoint(w.back[j], a.xform, e, a.contour[j]);
    w.back[j][2] = -len;
    if (a.cn) contourNormal(w.bn[j], a.xform, e, a.cn[j]);
  }
  // Both pointers come from the same array, so testing fc also answers for bc.
  const float *fc = a.colors ? a.colors[e - 1] : nullptr, *bc = a.colors ? a.colors[e] : nullptr;
  if (a.cn && fc) {
    if (a.facet)
      draw_binorm_segment_c_and_facet_n(a.ncp, w.front, w.back, w.fn, w.bn, fc, bc, e, len);
    else
      draw_binorm_segment_c_and_edge_n(a.ncp, w.front, w.back, w.fn, w.bn, fc, bc, e, len);
  } else if (a.cn) {
    if (a.facet)
      draw_binorm_segment_facet_n(a.ncp, w.front, w.back, w.fn, w.bn, e, len);
    else
      draw_binorm_segment_edge_n(a.ncp, w.front, w.back, w.fn, w.bn, e, len);
  } else if (fc) {
    draw_segment_color(a.ncp, w.front, w.back, fc, bc, e, len);
  } else {
    draw_segment_plain(a.ncp, w.front, w.back, e, len);
  }
  // The array-based strips draw no caps, so this path closes the prism itself, near end first.
  if (!a.caps) return;
  if (fc) gle_emit_color(fc);
  emitNormal(0, 0, 1);
  capLoop(a.ncp, w.front, false);
  if (bc) gle_emit_color(bc);
  emitNormal(0, 0, -1);
  capLoop(a.ncp, w.back, true);
}

// ---- angle join

struct AngleArgs {
  int ncp;
  const double (*contour)[2];
  const double (*cn)[2];
  const float (*colors)[4];
  const double (*xform)[2][3];
  // pathEdge asks for normals bent into the join planes, which makes them differ between the two
  // ends.
  bool facet, caps, pathEdge;
  Loop plainNormals;  // the contour normals with z = 0, when they serve as they are
};

// The loops (and, where they differ by end, the normals) of one segment
// between its local join planes lf and lb.
void angleLoops(const AngleArgs &a, Arrays &w, const double lf[3], const double lb[3], int e, double len) {
  for (int j = 0; j < a.ncp; ++j) {
    if (a.cn) {
      if (a.xform)
        contourNormal(w.bn[j], a.xform, e, a.cn[j]);
      else if (a.pathEdge)
        contourNormal(w.bn[j], nullptr, e, a.cn[j]);
      // Both ends start from a normal with its z cleared or freshly made, then lose their part
      // along the local plane normal. w.fn is the previous segment's w.bn after the driver's swap.
      if (a.pathEdge) {
        w.fn[j][2] = 0;
        bend(w.fn[j], lf);
        bend(w.bn[j], lb);
      }
    }
    double g[2], h[2];
    contourPoint(g, a.xform, e - 1, a.contour[j]);
    contourPoint(h, a.xform, e, a.contour[j]);
    // x and y stay as the contour gives them and z alone moves onto the plane, measured from 0 at
    // the near end and from -len at the far end. Without a transform the walls therefore run
    // parallel to the segment.
    w.front[j][0] = g[0], w.front[j][1] = g[1], w.front[j][2] = lift(lf, g[0], g[1], 0);
    w.back[j][0] = h[0], w.back[j][1] = h[1], w.back[j][2] = lift(lb, h[0], h[1], -len);
  }
}

void angleSurface(const AngleArgs &a, Arrays &w, const float *fc, const float *bc, int e, double len) {
  // The ends need separate normals when a transform or the bending can make them differ; otherwise
  // plainNormals serves both, and the driver has filled it in exactly that case.
  const bool binorm = a.cn && (a.xform || a.pathEdge);
  if (binorm) {
    if (fc && a.facet)
      draw_binorm_segment_c_and_facet_n(a.ncp, w.front, w.back, w.fn, w.bn, fc, bc, e, len);
    else if (fc)
      draw_binorm_segment_c_and_edge_n(a.ncp, w.front, w.back, w.fn, w.bn, fc, bc, e, len);
    else if (a.facet)
      draw_binorm_segment_facet_n(a.ncp, w.front, w.back, w.fn, w.bn, e, len);
    else
      draw_binorm_segment_edge_n(a.ncp, w.front, w.back, w.fn, w.bn, e, len);
  } else if (a.cn) {
    if (fc && a.facet)
      draw_segment_c_and_facet_n(a.ncp, w.front, w.back, a.plainNormals, fc, bc, e, len);
    else if (fc)
      draw_segment_c_and_edge_n(a.ncp, w.front, w.back, a.plainNormals, fc, bc, e, len);
    else if (a.facet)
      draw_segment_facet_n(a.ncp, w.front, w.back, a.plainNormals, e, len);
    else
      draw_segment_edge_n(a.ncp, w.front, w.back, a.plainNormals, e, len);
  } else if (fc) {
    draw_segment_color(a.ncp, w.front, w.back, fc, bc, e, len);
  } else {
    draw_segment_plain(a.ncp, w.front, w.back, e, len);
  }
}

}  // namespace

extern "C" {

void extrusion_raw_join(int ncp, const double (*contour)[2], const double (*cont_normal)[2], const double *up,
                        int npoints, const double (*points)[3], const float (*colors)[4],
                        const double (*xform)[2][3]) {
  // The first and last points only give directions for the end planes, so at least three are
  // required. With four points and none skipped, the segment from 1 to 2 is drawn and e = 3 then
  // ends the loop.
  if (ncp < 1 || !contour || npoints < 3 || !points) return;
  const int32_t flags = gleGetJoinStyle();
  const RawArgs a{ncp, contour, cont_normal, colors, xform, (flags & TUBE_NORM_FACET) != 0, (flags & TUBE_JN_CAP) != 0};
  Arrays w;
  if (xform && !w.make(ncp)) return;
  // A local copy, because the sanity check and the reflections change it.
  double yup[3] = {0, 1, 0};
  if (up) yup[0] = up[0], yup[1] = up[1], yup[2] = up[2];
  up_sanity_check(yup, npoints, points);
  int s = 1, e = gle_segment_end(npoints, points, 2);
  if (xform)
    for (int j = 0; j < ncp; ++j) {
      contourPoint(w.front[j], xform, e - 1, contour[j]);
      if (cont_normal) contourNormal(w.fn[j], xform, e - 1, cont_normal[j]);
    }
  while (e < npoints - 1) {
    const int next = gle_segment_end(npoints, points, e + 1);
    double bi[3], m[16];
    // The up vector is mirrored in the plane at the segment's start before the frame is built from
    // it; building the frame first would leave it one join behind.
    bisecting_plane(bi, points[s - 1], points[s], points[e]);
    reflect(yup, bi);
    uviewpoint_d(m, points[s], points[e], yup);
    const double len = distance(points[s], points[e]);
    loadFrame(m);
    if (xform)
      rawTransformed(a, w, e, len);
    else
      rawUntransformed(a, e, len);
    // Matches the save in loadFrame. An exit between the two would leave the matrix stack one
    // level deeper.
    rvx_gl_pop_matrix();
    // The far loop and normals become the next segment's near ones. Without xform the pointers are
    // all null and the swap changes nothing.
    std::swap(w.front, w.back);
    std::swap(w.fn, w.bn);
    s = e, e = next;
  }
}

void extrusion_angle_join(int ncp, const double (*contour)[2], const double (*cont_normal)[2], const double *up,
                          int npoints, const double (*points)[3], const float (*colors)[4],
                          const double (*xform)[2][3]) {
  if (ncp < 1 || !contour || npoints < 3 || !points) return;
  const int32_t flags = gleGetJoinStyle();
  Arrays w, plain;
  if (!w.make(ncp)) return;
  AngleArgs a{ncp, contour, cont_normal, colors, xform, (flags & TUBE_NORM_FACET) != 0, (flags & TUBE_JN_CAP) != 0,
              (flags & TUBE_NORM_PATH_EDGE) != 0, nullptr};
  // Flat normals are the same for the whole path, so they are made once. plain has to outlive the
  // loop, since a.plainNormals points into it.
  if (cont_normal && !xform && !a.pathEdge) {
    if (!plain.make(ncp)) return;
    a.plainNormals = plain.front;
    for (int j = 0; j < ncp; ++j) contourNormal(a.plainNormals[j], nullptr, 0, cont_normal[j]);
  }
  double yup[3] = {0, 1, 0};
  if (up) yup[0] = up[0], yup[1] = up[1], yup[2] = up[2];
  up_sanity_check(yup, npoints, points);
  int s = 1, e = gle_segment_end(npoints, points, 2);
  double f[3];
  // The plane at point 1 has to exist before the loop: it mirrors the up vector for the first
  // frame and is the first segment's front plane.
  bisecting_plane(f, points[0], points[1], points[e]);
  reflect(yup, f);
  if (cont_normal)
    for (int j = 0; j < ncp; ++j) contourNormal(w.fn[j], xform, e - 1, cont_normal[j]);
  for (bool first = true; e < npoints - 1; first = false) {
    const int next = gle_segment_end(npoints, points, e + 1);
    double b[3], m[16], lf[3], lb[3];
    bisecting_plane(b, points[s], points[e], points[next]);
    uviewpoint_d(m, points[s], points[e], yup);
    // The planes are found in path space, but the loops are built in the segment's frame, so both
    // normals are converted first.
    toLocal(lf, m, f);
    toLocal(lb, m, b);
    const double len = distance(points[s], points[e]);
    angleLoops(a, w, lf, lb, e, len);
    loadFrame(m);
    const float *fc = colors ? colors[e - 1] : nullptr, *bc = colors ? colors[e] : nullptr;
    // Unlike the raw join, caps close the ends of the path alone: the first segment's front here,
    // and below the back of a segment ending at the second to last point.
    if (a.caps && first) {
      if (fc) gle_emit_color(fc);
      draw_angle_style_front_cap(ncp, lf, w.front);
    }
    if (a.caps && e == npoints - 2) {
      if (bc) gle_emit_color(bc);
      draw_angle_style_back_cap(ncp, lb, w.back);
    }
    angleSurface(a, w, fc, bc, e, len);
    rvx_gl_pop_matrix();
    // The same plane ends this segment and starts the next, which is what makes their edges
    // coincide. The up vector is mirrored in it after this frame has been used.
    for (int i = 0; i < 3; ++i) f[i] = b[i];
    reflect(yup, b);
    // The loops are not swapped, because angleLoops rebuilds both for each segment; only the
    // normals carry over.
    std::swap(w.fn, w.bn);
    s = e, e = next;
  }
}

}  // extern "C"
