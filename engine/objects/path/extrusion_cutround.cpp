// The cut and round join driver. On the inner side of a bend a segment
// ends on the bisecting plane, as the angle join does; on the outer side it
// stops short, at the cutting plane (cut) or at the plane square to the
// segment (round). Fillet triangles fill the wedge between the two kinds of
// end and a cap polygon closes what is left open: flat on the cutting plane,
// or swept in five bands onto the bisecting plane. Each segment draws its
// own half of every join it touches.
#include <cmath>
#include <cstring>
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
// (count, points, colour, cutting normal, bisecting normal, normals, face).
using CapCallback = void (*)(int, Loop, const float *, double *, double *, Loop, int);

void set3(double out[3], double x, double y, double z) { out[0] = x, out[1] = y, out[2] = z; }

// Where the line a -> b meets the plane through o with normal n. A line
// lying along the plane has no such point: a stands for it.
void meet(double out[3], const double a[3], const double b[3], const double o[3], const double n[3]) {
  const double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double den = dot3(n, d);
  const double ao[3] = {o[0] - a[0], o[1] - a[1], o[2] - a[2]};
  // t is not limited to 0..1, so the result may lie beyond either end; frontEnd and backEnd limit
  // the depth themselves. With a = (1, 0, 0), b = (1, 0, -10), o at the origin and n = (0.6, 0,
  // 0.8), t is -0.6 / -8 = 0.075 and the point is (1, 0, -0.75).
  const double t = den != 0 ? dot3(n, ao) / den : 0;
  for (int i = 0; i < 3; ++i) out[i] = a[i] + t * d[i];
}

// The foot of the perpendicular from p onto the plane (o, n).
void foot(double out[3], const double p[3], const double o[3], const double n[3]) {
  const double po[3] = {p[0] - o[0], p[1] - o[1], p[2] - o[2]};
  // k is a true distance only while n has unit length.
  const double k = dot3(po, n);
  for (int i = 0; i < 3; ++i) out[i] = p[i] - k * n[i];
}

// Flips n in place and leaves z = 0 alone. Cutting normals pass through here more than once, first
// in the end routines and again in the cap callbacks, so no caller may count on a sign set
// earlier.
void faceZ(double n[3], bool positive) {
  if (positive ? n[2] < 0 : n[2] > 0)
    for (int i = 0; i < 3; ++i) n[i] = -n[i];
}

void tessellate(int count, Loop points, bool reversed) {
  t_libtess2_helper *h = libtess2_helper_new();
  if (!h) return;
  for (int k = 0; k < count; ++k) libtess2_helper_vertex(h, points[reversed ? count - 1 - k : k]);
  libtess2_helper_finalize(h);
  libtess2_helper_free(h);
}

// ---- cap callbacks

void null_cap_callback(int, Loop, const float *, double *, double *, Loop, int) {}

// The cap is flat, so one normal serves the whole polygon and the contour normals go unused.
// Without a cutting plane the polygon is still drawn, under whatever normal was last given.
void draw_cut_style_cap_callback(int count, Loop points, const float *color, double *cut, double *, Loop, int face) {
  if (color) gle_emit_color(color);
  if (cut) {
    faceZ(cut, face == 1);
    gle_emit_normal(cut);
  }
  tessellate(count, points, face == 0);
}

// The axis must have unit length. The matrix turns clockwise as seen with the axis pointing at the
// viewer: about z by 90 degrees, (1, 0, 0) goes to (0, -1, 0).
void rotation(double R[3][3], const double a[3], double phi) {
  const double c = std::cos(phi), s = std::sin(phi), t = 1 - c;
  const double x = a[0], y = a[1], z = a[2];
  const double rows[3][3] = {{c + x * x * t, x * y * t + z * s, x * z * t - y * s},
                             {x * y * t - z * s, c + y * y * t, y * z * t + x * s},
                             {x * z * t + y * s, y * z * t - x * s, c + z * z * t}};
  std::memcpy(R, rows, sizeof rows);
}

// Rotates about a line through the path's axis at depth pivotZ. Normals pass 0, which leaves a
// plain rotation.
void turn(double p[3], const double R[3][3], double pivotZ) {
  const double q[3] = {p[0], p[1], p[2] - pivotZ};
  for (int i = 0; i < 3; ++i) p[i] = R[i][0] * q[0] + R[i][1] * q[1] + R[i][2] * q[2];
  p[2] += pivotZ;
}

void draw_round_style_cap_callback(int count, Loop points, const float *color, double *cut, double *bi, Loop normals,
                                   int face) {
  if (color) gle_emit_color(color);
  if (!cut || count < 1) return;
  // The two signs fix the sign of the cross product below, and with it the sense of the sweep.
  // With either one flipped the bands would turn away from the bisecting plane.
  faceZ(cut, false);
  faceZ(bi, true);
  // The arc cosine is the angle between the segment's square end and the bisecting plane, half the
  // bend, shared among five bands. For a 90 degree bend the horizontal part of cut is 0.707, so
  // the whole is 45 degrees and each band 9. The limit of 1 stops rounding from giving acos an
  // argument outside its range.
  const double phi = std::acos(std::fmin(1.0, std::sqrt(cut[0] * cut[0] + cut[1] * cut[1]))) / 5;
  const double axis[3] = {cut[1] * bi[2] - cut[2] * bi[1], cut[2] * bi[0] - cut[0] * bi[2],
                          cut[0] * bi[1] - cut[1] * bi[0]};
  double R[3][3];
  rotation(R, axis, phi);
  const bool facet = _gle_gc && (_gle_gc->join_style & TUBE_NORM_FACET);
  std::unique_ptr<double[]> block(new (std::nothrow) double[12 * (size_t)count]);
  if (!block) return;
  // The block holds four arrays of count triples: current and previous points, then current and
  // previous normals.
  Loop now = reinterpret_cast<Loop>(block.get()), before = now + count, nNow = before + count, nBefore = nNow + count;
  for (int k = 0; k < count; ++k) {
    const int j = face ? k : count - 1 - k;
    std::memcpy(now[k], points[j], sizeof(double[3]));
    if (!normals) continue;
    // Facet normals stay with their edges when the order turns round.
    const int nj = face || !facet ? j : (k < count - 1 ? count - 2 - k : count - 1);
    // With count 4 and a back end, the points run 3, 2, 1, 0 and the facet normals 2, 1, 0, 3. The
    // edge from point 3 to point 2 therefore keeps normal 2, the one it had in contour order.
    std::memcpy(nNow[k], normals[nj], sizeof(double[3]));
  }
  if (!face)
    for (int i = 0; i < 3; ++i) cut[i] = -cut[i];
  std::unique_ptr<double[]> depth(new (std::nothrow) double[(size_t)count]);
  if (!depth) return;
  // The pivot depths are saved before anything moves. Each turn changes a point's z, and taking
  // the pivot from the moved point would shift the centre of the sweep from band to band.
  for (int k = 0; k < count; ++k) depth[k] = now[k][2];
  for (int step = 0; step < 5; ++step) {
    // Each band starts on the exact loop where the one before it ended, so no cracks open between
    // them.
    std::memcpy(before, now, sizeof(double[3]) * count);
    std::memcpy(nBefore, nNow, sizeof(double[3]) * count);
    for (int k = 0; k < count; ++k) {
      turn(now[k], R, depth[k]);
      if (normals) turn(nNow[k], R, 0);
    }
    if (!normals)
      draw_segment_plain(count, now, before, 0, 0);
    else if (facet)
      draw_binorm_segment_facet_n(count, now, before, nNow, nBefore, 0, 0);
    else
      draw_binorm_segment_edge_n(count, now, before, nNow, nBefore, 0, 0);
  }
}

// ---- fillets and the cap polygon of one end

struct End {
  int ncp;
  // loop is where the segment's surface really ends. capLoop holds, for trimmed points only, where
  // the outer kind of end would have put them; its other entries are not written for this segment
  // and must not be read.
  Loop loop, capLoop;
  // 1 marks a point on the inner side, ended on the bisecting plane; 0 marks one that stopped
  // short of it.
  const int *trimmed;
  double origin[3];
  double *bi;
  const float *color;
  double *cut;  // null when the end has no cutting plane
  int face;
  Loop normals;  // null without contour normals
  CapCallback callback;
  bool cutStyle;
};

// The cap polygon gathered along the end, never past its room.
struct Polygon {
  // The room is ncp + 3. An untrimmed closed contour of 20 points in cut style needs all 23: a
  // foot, point 0, one point for each of the 20 edges and a closing foot.
  int room, count = 0;
  Loop points, normals;
  const End &end;
  Polygon(int room_, Loop p, Loop n, const End &e) : room(room_), points(p), normals(n), end(e) {}
  void flush() {
    // Also empties the polygon, so the same arrays serve the next run of outer points.
    end.callback(count, points, end.color, end.cut, end.bi, end.normals ? normals : nullptr, end.face);
    count = 0;
  }
  void add(const double p[3], int normalOf) {
    if (count == room) flush();
    std::memcpy(points[count], p, sizeof(double[3]));
    if (end.normals) std::memcpy(normals[count], end.normals[normalOf], sizeof(double[3]));
    ++count;
  }
};

// Closes the wedge on an edge with one trimmed end: the triangle joins the edge's two surface
// points to X, where the outer end's line reaches the bisecting plane.
void fillet(const End &e, int i, int k, double X[3]) {
  if (e.normals)
    draw_fillet_triangle_n_norms(e.loop[i], e.loop[k], X, e.face, e.color, e.normals[i], e.normals[k]);
  else
    draw_fillet_triangle_plain(e.loop[i], e.loop[k], X, e.face, e.color);
}

// Follows the contour edge by edge. Leaving the inner side opens a polygon, edges between outer
// points extend it, and entering the inner side closes it. runs counts the closings, so the caller
// can tell whether the outline was ever split.
void walkEdges(const End &e, Polygon &poly, int start, bool closed, int *runs) {
  const bool facet = _gle_gc->join_style & TUBE_NORM_FACET;
  // A closed contour has one more edge, from the last point back to 0, which the modulo below
  // provides.
  const int last = closed ? e.ncp - 1 : e.ncp - 2;
  for (int i = start; i <= last; ++i) {
    const int k = (i + 1) % e.ncp;
    const bool ti = e.trimmed[i], tk = e.trimmed[k];
    double X[3];
    // Both ends already lie on the bisecting plane, so there is no wedge to fill and nothing to
    // cap.
    if (ti && tk) continue;
    if (ti) {
      // The line runs between the outer kind of end at both points, so it uses capLoop for the
      // trimmed one. Its loop entry is already on the bisecting plane.
      meet(X, e.capLoop[i], e.loop[k], e.origin, e.bi);
      fillet(e, i, k, X);
      poly.add(X, i);
      poly.add(e.loop[k], k);
    } else if (tk) {
      meet(X, e.loop[i], e.capLoop[k], e.origin, e.bi);
      fillet(e, i, k, X);
      // A facet normal belongs to the edge and is stored under the edge's first point; an edge
      // normal belongs to the point being reached.
      poly.add(X, facet ? i : k);
      // Two points enclose no area, so such a run is dropped by the reset below.
      if (poly.count >= 3) poly.flush();
      poly.count = 0;
      ++*runs;
    } else {
      poly.add(e.loop[k], k);
    }
  }
}

void filletsAndJoin(const End &e) {
  const int ncp = e.ncp;
  int start = 0;
  // Starts at the last point of a leading trimmed run, so the first edge walked is the one that
  // leaves it. With trims 1, 1, 0, 0, 1 the start is 1, and a closed contour yields one polygon: a
  // crossing, points 2 and 3, and another crossing.
  if (e.trimmed[0]) {
    while (start + 1 < ncp && e.trimmed[start + 1]) ++start;
    if (start + 1 >= ncp) return;  // every point on the inner side
  }
  std::unique_ptr<double[]> block(new (std::nothrow) double[6 * ((size_t)ncp + 3)]);
  if (!block) return;
  Loop points = reinterpret_cast<Loop>(block.get());
  Polygon poly(ncp + 3, points, points + ncp + 3, e);
  const int32_t saved = _gle_gc->join_style;
  const bool closed = saved & TUBE_CONTOUR_CLOSED;
  // A polygon may cover just part of the contour, and its ends must not be joined as if it were
  // the whole loop, so the closed flag is off while runs are drawn.
  _gle_gc->join_style &= ~TUBE_CONTOUR_CLOSED;
  if (!e.trimmed[0]) {
    double F[3];
    // A cut cap begins and ends on the bisecting plane, so the first point's foot on that plane
    // goes in ahead of the point itself.
    if (e.cutStyle) {
      foot(F, e.loop[0], e.origin, e.bi);
      poly.add(F, 0);
    }
    poly.add(e.loop[0], 0);
  }
  int runs = 0;
  walkEdges(e, poly, start, closed, &runs);
  // On a closed contour the walk has come back to point 0, so that is where the last polygon ends.
  const int lastPoint = closed ? 0 : ncp - 1;
  if (!e.trimmed[lastPoint] && poly.count >= 2) {
    double F[3];
    if (e.cutStyle) {
      foot(F, e.loop[lastPoint], e.origin, e.bi);
      poly.add(F, lastPoint);
    }
    // No run was split off, so this polygon holds the whole outline and may be drawn with the
    // caller's closed flag.
    if (runs == 0) _gle_gc->join_style = saved;
    poly.flush();
  }
  // The style belongs to the shared context and is read again for the next end, so it has to be
  // put back.
  _gle_gc->join_style = saved;
}

// ---- the two ends of a segment

struct Driver {
  int ncp;
  const double (*contour)[2];
  const double (*cn)[2];
  const float (*colors)[4];
  const double (*xform)[2][3];
  bool cut, facet, caps;
  // Six slices of one scratch block, ncp points each. They are overwritten for each segment, apart
  // from normals that are carried over.
  Loop front, back, frontCap, backCap, fn, bn;
  int *frontTrim, *backTrim;
};

void contourAt(double out[2], const Driver &d, int at, int j) {
  if (d.xform)
    gle_xform_point(out, d.xform[at], d.contour[j]);
  else
    out[0] = d.contour[j][0], out[1] = d.contour[j][1];
}

// Works in the segment's frame, with the front at z = 0 and the back at z = -len. P is the outer
// kind of end and Q the end on the bisecting plane; the choice between them is recorded in
// frontTrim for the fillets.
void frontEnd(const Driver &d, int j, const double g[2], const double h[2], const double f[3], double *cf,
              double len) {
  double P[3] = {g[0], g[1], 0}, dd = 1;
  if (d.cut && cf) {
    const double a[3] = {g[0], g[1], 0}, b[3] = {h[0], h[1], -len}, o[3] = {0, 0, 0};
    meet(P, a, b, o, cf);
    faceZ(cf, true);
    // The cutting normal leans to the outer side of the bend, so a result of zero or less puts the
    // point on the inner side. In round style dd stays 1 and depth alone decides.
    dd = cf[0] * g[0] + cf[1] * g[1];
  }
  const double Q[3] = {g[0], g[1], lift(f, g[0], g[1], 0)};
  // In round style P lies at z = 0. If the bisecting plane passes at -0.5 the point is trimmed to
  // it; if it passes at +0.5 the point stays at 0 and the cap covers the difference.
  if (dd <= 0 || Q[2] < P[2]) {
    std::memcpy(d.frontCap[j], P, sizeof P);
    std::memcpy(d.front[j], Q, sizeof Q);
    d.frontTrim[j] = 1;
  } else {
    std::memcpy(d.front[j], P, sizeof P);
    d.frontTrim[j] = 0;
  }
  // On a short segment with a sharp bend the plane can lie beyond the far end. The point then
  // stops at the back contour, so the surface does not run past it.
  if (d.front[j][2] < -len) set3(d.front[j], h[0], h[1], -len);
}

// Mirrors frontEnd at z = -len: the normal is turned to negative z, a deeper bite now means a
// larger z, and the limit is the front contour at z = 0.
void backEnd(const Driver &d, int j, const double g[2], const double h[2], const double b[3], double *cb,
             double len) {
  double P[3] = {h[0], h[1], -len}, dd = 1;
  if (d.cut && cb) {
    const double a[3] = {h[0], h[1], -len}, e[3] = {g[0], g[1], 0}, o[3] = {0, 0, -len};
    meet(P, a, e, o, cb);
    faceZ(cb, false);
    dd = cb[0] * h[0] + cb[1] * h[1];
  }
  const double Q[3] = {h[0], h[1], lift(b, h[0], h[1], -len)};
  if (dd <= 0 || Q[2] > P[2]) {
    std::memcpy(d.backCap[j], P, sizeof P);
    std::memcpy(d.back[j], Q, sizeof Q);
    d.backTrim[j] = 1;
  } else {
    std::memcpy(d.back[j], P, sizeof P);
    d.backTrim[j] = 0;
  }
  if (d.back[j][2] > 0) set3(d.back[j], g[0], g[1], 0);
}

void surface(const Driver &d, const float *fc, const float *bc, int e, double len) {
  // Without transforms both ends share one set of normals. With them the ends can differ, so the
  // binormal routines take fn and bn.
  if (d.cn && !d.xform) {
    if (fc && d.facet) draw_segment_c_and_facet_n(d.ncp, d.front, d.back, d.fn, fc, bc, e, len);
    else if (fc) draw_segment_c_and_edge_n(d.ncp, d.front, d.back, d.fn, fc, bc, e, len);
    else if (d.facet) draw_segment_facet_n(d.ncp, d.front, d.back, d.fn, e, len);
    else draw_segment_edge_n(d.ncp, d.front, d.back, d.fn, e, len);
  } else if (d.cn) {
    if (fc && d.facet) draw_binorm_segment_c_and_facet_n(d.ncp, d.front, d.back, d.fn, d.bn, fc, bc, e, len);
    else if (fc) draw_binorm_segment_c_and_edge_n(d.ncp, d.front, d.back, d.fn, d.bn, fc, bc, e, len);
    else if (d.facet) draw_binorm_segment_facet_n(d.ncp, d.front, d.back, d.fn, d.bn, e, len);
    else draw_binorm_segment_edge_n(d.ncp, d.front, d.back, d.fn, d.bn, e, len);
  } else if (fc) {
    draw_segment_color(d.ncp, d.front, d.back, fc, bc, e, len);
  } else {
    draw_segment_plain(d.ncp, d.front, d.back, e, len);
  }
}

void contourNormals(Loop out, const Driver &d, int at) {
  for (int j = 0; j < d.ncp; ++j) {
    if (d.xform)
      gle_xform_normal(out[j], d.xform[at], d.cn[j]);
    else
      set3(out[j], d.cn[j][0], d.cn[j][1], 0);
  }
}

}  // namespace

extern "C" {

void extrusion_round_or_cut_join(int ncp, const double (*contour)[2], const double (*cont_normal)[2],
                                 const double *up, int npoints, const double (*points)[3], const float (*colors)[4],
                                 const double (*xform)[2][3]) {
  // The outer points only give directions, so fewer than three leave no segment to draw.
  if (ncp < 1 || !contour || npoints < 3 || !points) return;
  const int32_t flags = gleGetJoinStyle();
  std::unique_ptr<double[]> block(new (std::nothrow) double[18 * (size_t)ncp]);
  std::unique_ptr<int[]> trims(new (std::nothrow) int[2 * (size_t)ncp]());
  if (!block || !trims) return;
  Loop base = reinterpret_cast<Loop>(block.get());
  Driver d{ncp, contour, cont_normal, colors, xform, (flags & 0x3) != 0, (flags & TUBE_NORM_FACET) != 0,
           (flags & TUBE_JN_CAP) != 0, base, base + ncp, base + 2 * ncp, base + 3 * ncp, base + 4 * ncp,
           base + 5 * ncp, trims.get(), trims.get() + ncp};
  double yup[3] = {0, 1, 0};
  if (up) set3(yup, up[0], up[1], up[2]);
  up_sanity_check(yup, npoints, points);
  // The first drawn segment starts at points[1]. Coincident points are stepped over, so e may be
  // more than s + 1.
  int s = 1, e = gle_segment_end(npoints, points, 2);
  double f[3], cf[3];
  bisecting_plane(f, points[0], points[1], points[e]);
  int cfValid = cutting_plane(cf, points[0], points[1], points[e]);
  // up was made perpendicular to the lead-in direction; reflecting it in the join plane carries it
  // over to the first drawn segment, as happens again at each later join.
  reflect(yup, f);
  if (cont_normal) contourNormals(d.fn, d, e - 1);
  const CapCallback style = d.cut ? draw_cut_style_cap_callback : draw_round_style_cap_callback;
  // Ends once e reaches the last point. Five distinct points give two segments, 1 to 2 and 2 to 3.
  for (bool first = true; e < npoints - 1; first = false) {
    const int next = gle_segment_end(npoints, points, e + 1);
    double b[3], cb[3], m[16], lf[3], lb[3], lcf[3], lcb[3];
    bisecting_plane(b, points[s], points[e], points[next]);
    const int cbValid = cutting_plane(cb, points[s], points[e], points[next]);
    uviewpoint_d(m, points[s], points[e], yup);
    // The end routines and caps work in the segment's frame, so the four plane normals are brought
    // into it first.
    toLocal(lf, m, f), toLocal(lb, m, b), toLocal(lcf, m, cf), toLocal(lcb, m, cb);
    const double len = distance(points[s], points[e]);
    if (cont_normal && xform) contourNormals(d.bn, d, e);
    for (int j = 0; j < ncp; ++j) {
      double g[2], h[2];
      contourAt(g, d, e - 1, j);
      contourAt(h, d, e, j);
      frontEnd(d, j, g, h, lf, cfValid ? lcf : nullptr, len);
      backEnd(d, j, g, h, lb, cbValid ? lcb : nullptr, len);
    }
    loadFrame(m);
    // The front takes index e - 1, not s. If points 1 and 2 coincide, s is 1 and e is 3, and the
    // colour comes from point 2, the last of the duplicates.
    const float *fc = colors ? colors[e - 1] : nullptr, *bc = colors ? colors[e] : nullptr;
    surface(d, fc, bc, e, len);
    if (first && d.caps) {
      if (fc) gle_emit_color(fc);
      // The cap turns its normal in place, while the fillets below still need lf, hence the copy.
      double cap[3] = {lf[0], lf[1], lf[2]};
      draw_angle_style_front_cap(ncp, cap, d.front);
    }
    End front{ncp, d.front, d.frontCap, d.frontTrim, {0, 0, 0}, lf, fc, cfValid ? lcf : nullptr, 1,
              cont_normal ? d.fn : nullptr, first ? null_cap_callback : style, d.cut};
    // A null callback suppresses only the cap polygon; the fillet triangles are drawn all the
    // same.
    filletsAndJoin(front);
    const bool last = e == npoints - 2;
    CapCallback backCallback = (last && d.caps) || (first && last) ? null_cap_callback : style;
    if (last && d.caps) {
      if (bc) gle_emit_color(bc);
      double cap[3] = {lb[0], lb[1], lb[2]};
      draw_angle_style_back_cap(ncp, cap, d.back);
    }
    End back{ncp, d.back, d.backCap, d.backTrim, {0, 0, -len}, lb, bc, cbValid ? lcb : nullptr, 0,
             cont_normal ? (xform ? d.bn : d.fn) : nullptr, backCallback, d.cut};
    filletsAndJoin(back);
    // Drops the frame loaded for this segment before the next one loads its own.
    rvx_gl_pop_matrix();
    reflect(yup, b);
    // The back join of this segment is the front join of the next, so its planes are handed on,
    // together with whether the cutting plane exists.
    std::memcpy(f, b, sizeof f);
    std::memcpy(cf, cb, sizeof cf);
    cfValid = cbValid;
    // The back normals become the next front normals, and the old front array is free to be
    // refilled. Without transforms bn is never filled, so swapping would lose the shared set.
    if (xform) std::swap(d.fn, d.bn);
    s = e, e = next;
  }
}

}  // extern "C"
