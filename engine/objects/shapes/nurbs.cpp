// The NURBS surface object "rvx_gl_nurbs". Setters only store values and
// mark the object dirty; the surface is evaluated at the next draw, rows
// shared among the framework's workers, which read only what the draw
// handed them (knots, control matrix and the colour read before the run).
#include <cmath>
#include <cstring>
#include <string>

#include "engine/core/gl_internal.h"
#include "engine/core/gl_mesh_internal.h"
#include "engine/core/gl_state_internal.h"
#include "engine/core/gl_symbols.h"
#include "engine/objects/shapes/nurbs_internal.h"
#include "rvx/rvx_global.h"
#include "rvx/rvx_math.h"

namespace {

using vek::glMethod;

// Assigned as the last step of init, so it is non-null only for a fully registered class.
void *g_class = nullptr;

// The largest "order"; the orders themselves run one higher.
constexpr long kMaxOrder = 64;
// Past this the reciprocal knot table (it grows with the square of the
// control grid's width) is refused rather than allocated.
constexpr int64_t kMaxTableBytes = int64_t{1} << 28;

// Position, texture coordinate and normal; the colour planes are skipped.
const int32_t kSurfaceTags[] = {2, 22, 3, 21, 4, 22, 1, 23, 0};

// Owns both arrays until rebuildKnots hands them to the object. For 2k + n entries, recip is a
// square table with that many rows and columns.
struct Knots {
  double *knots = nullptr;
  double *recip = nullptr;
};

// Works on a pair that was never filled, which rebuildKnots relies on when the first dimension
// fails before the second is tried.
void freeKnots(Knots &k) {
  if (k.knots) sysmem_freeptr(k.knots);
  if (k.recip) sysmem_freeptr(k.recip);
  k = Knots{};
}

// The knots of one dimension of order k over n control points.
bool makeKnots(t_atom_long k, t_atom_long n, bool closed, Knots *out) {
  // Order 4 over 4 points gives 12 entries and a table of 12 * 12 * 8 = 1152 bytes. The limit
  // admits up to 5792 entries. The multiplications are checked, so an overflow is refused like a
  // table that is too large.
  const int64_t entries = 2 * (int64_t)k + (int64_t)n;
  int64_t table = 0;
  if (entries < 1 || __builtin_mul_overflow(entries, entries, &table) ||
      __builtin_mul_overflow(table, (int64_t)sizeof(double), &table) || table > kMaxTableBytes)
    return false;
  Knots r;
  r.knots = static_cast<double *>(sysmem_newptrclear((t_ptr_size)(entries * (int64_t)sizeof(double))));
  r.recip = static_cast<double *>(sysmem_newptrclear((t_ptr_size)table));
  if (!r.knots || !r.recip) {
    freeKnots(r);
    return false;
  }
  // The last knot in use is one short of the array's end: index 10 of 12 entries for k = 4 and n =
  // 4. The spare entry stays zero.
  const int64_t last = n + 2 * k - 2;
  for (int64_t i = 0; i <= last; ++i) {
    if (closed) {
      // A closed dimension uses evenly spaced knots, so every span has the same shape and the
      // surface can run on round the seam.
      r.knots[i] = (double)i;
    } else {
      // An open dimension repeats its end knots, which pins the surface to its border points. The
      // knot counts how many of k to n lie at or below i: k = 4 and n = 6 give 0 0 0 0 1 2 3, then
      // 3 to the end.
      int64_t count = 0;
      for (int64_t j = 0; j <= i; ++j)
        if (j >= k && j <= n) ++count;
      r.knots[i] = (double)count;
    }
  }
  for (int64_t i = 0; i <= last; ++i)
    for (int64_t j = 0; j <= last; ++j) {
      const double d = r.knots[i] - r.knots[j];
      // Repeated knots would divide by zero. Storing 0 makes such a term vanish, which is the
      // convention the basis recursion needs.
      r.recip[i * entries + j] = d != 0.0 ? 1.0 / d : 0.0;
    }
  *out = r;
  return true;
}

// Both dimensions' knots for the given orders and grid, or nothing.
bool rebuildKnots(t_rvx_gl_nurbs *x, t_atom_long ku, t_atom_long kv, t_atom_long nu, t_atom_long nv) {
  Knots u, v;
  // Reads the closed flags from the object but the orders and sizes from its arguments, so callers
  // can store those after success, whereas setClosed has to store its flags first.
  if (!makeKnots(ku, nu, x->closed[0] != 0, &u) || !makeKnots(kv, nv, x->closed[1] != 0, &v)) {
    freeKnots(u);
    freeKnots(v);
    rvx_gl_object_error(&x->ob, "rvx.gl.nurbs: couldn't make the knots of a %lld x %lld control grid",
                        (long long)nu, (long long)nv);
    return false;
  }
  // The old arrays are freed only when both new pairs exist. After a failure the object still has
  // knots that match its current orders and grid.
  for (int d = 0; d < 2; ++d) {
    if (x->knots[d]) sysmem_freeptr(x->knots[d]);
    if (x->recip[d]) sysmem_freeptr(x->recip[d]);
  }
  x->knots[0] = u.knots;
  x->recip[0] = u.recip;
  x->knots[1] = v.knots;
  x->recip[1] = v.recip;
  return true;
}

// One dimension as the workers read it.
struct Dim {
  // Both pointers are borrowed from the object, which keeps ownership.
  const double *knots;
  const double *recip;
  // Length of knots and row width of recip. It must be the same 2k + n that makeKnots used, or r()
  // reads the wrong cells.
  int64_t entries;
  int64_t k, n;
  bool closed;
  // The parameter range that the surface covers; endIndex is the knot index of its end.
  double start, end;
  int64_t endIndex;

  // One over knots[i] - knots[j], or 0 when the two are equal.
  double r(int64_t i, int64_t j) const { return recip[i * entries + j]; }

  // Finds s so that knots[s] <= u < knots[s + 1]. The result is at least k - 1 for any u in the
  // range, so the k control points ending at s all exist.
  int64_t span(double u) const {
    // No span starts at the end value itself, so the last row and column take the last span of
    // non-zero width. With k = 4 and n = 4, endIndex is 4 and the span is 3.
    if (u >= end) {
      int64_t s = endIndex - 1;
      while (s > k - 1 && knots[s] >= knots[s + 1]) --s;
      return s;
    }
    // Searches down from above the range. With open knots 0 0 0 0 1 1 1 1 and u = 0.5, j falls
    // from 8 to 4 and the span is 3.
    int64_t j = k + endIndex;
    if (j > entries - 1) j = entries - 1;
    while (j > 0 && u < knots[j - 1]) --j;
    return j - 1;
  }

  // The k basis values at u in span s, and their derivatives scaled by the
  // span's width.
  void basis(double u, int64_t s, double *N, double *dN) const {
    // Builds the values degree by degree (the Cox-de Boor recursion). N[m] belongs to control
    // point s - p + m. The table has room for the largest k, kMaxOrder + 1.
    const int64_t p = k - 1;
    double tmp[kMaxOrder + 2][kMaxOrder + 2];
    // tmp[d][m]: basis of degree d for knot index s - d + m.
    tmp[0][0] = 1.0;
    for (int64_t d = 1; d <= p; ++d) {
      for (int64_t m = 0; m <= d; ++m) {
        const int64_t i = s - d + m;
        double value = 0.0;
        // Each value blends two of the degree below. The tests on m leave out the neighbours that
        // are zero throughout span s and have no cell in the table.
        if (m >= 1) value += (u - knots[i]) * r(i + d, i) * tmp[d - 1][m - 1];
        if (m <= d - 1) value += (knots[i + d + 1] - u) * r(i + d + 1, i + 1) * tmp[d - 1][m];
        tmp[d][m] = value;
      }
    }
    // Scaling by the width measures the derivative per span instead of per parameter unit. It
    // changes the length of the tangents but not their direction.
    const double width = knots[s + 1] - knots[s];
    for (int64_t m = 0; m <= p; ++m) {
      N[m] = tmp[p][m];
      if (p == 0) {
        dN[m] = 0.0;
        continue;
      }
      const int64_t i = s - p + m;
      double left = m >= 1 ? tmp[p - 1][m - 1] * r(i + p, i) : 0.0;
      double right = m <= p - 1 ? tmp[p - 1][m] * r(i + p + 1, i + 1) : 0.0;
      // For degree 1 the two derivatives come out as -1 and 1, whatever the width of the span.
      dN[m] = (double)p * (left - right) * width;
    }
  }

  // Wraps an index past the last control point of a closed dimension: with n = 4, index 4 is point
  // 0 and 6 is point 2. One subtraction is enough because evaluate refuses n < k - 1, which keeps
  // i below 2n.
  int64_t point(int64_t i) const { return closed && i >= n ? i - n : i; }
};

struct Job {
  Dim u, v;
  const char *ctl;
  // Byte steps in the control matrix: [0] to the next column, [1] to the next row.
  long ctlstride[2];
  long ctlplanes;
  float color[4];
  // The size of the whole surface, not of one worker's share, since s and t are fractions of it.
  long width, height;
};

// Evaluates one worker's block of rows. The output pointer starts at the block's own first row,
// while the parameter needs the row's place in the whole surface, hence first + row.
void rowFn(void *data, long, const long *dim, long, const t_rvx_matrix_info *info, char *bp, long first) {
  const Job &j = *static_cast<const Job *>(data);
  const long rows = dim[1];
  double Nu[kMaxOrder + 2], dNu[kMaxOrder + 2], Nv[kMaxOrder + 2], dNv[kMaxOrder + 2];
  for (long row = 0; row < rows; ++row) {
    const long r = first + row;
    // Runs from 0 to exactly 1: of 20 rows, row 19 gives 19 / 19, so the border is reached. A
    // single row stays at 0 and avoids the division by zero.
    const double t = j.height > 1 ? (double)r / (double)(j.height - 1) : 0.0;
    const double v = j.v.start + t * (j.v.end - j.v.start);
    const int64_t sv = j.v.span(v);
    // v is constant along a row, so its span and basis are computed once here and only those of u
    // are computed per column.
    j.v.basis(v, sv, Nv, dNv);
    float *cell = reinterpret_cast<float *>(bp + row * info->dimstride[1]);
    for (long c = 0; c < j.width; ++c, cell = reinterpret_cast<float *>(reinterpret_cast<char *>(cell) + info->dimstride[0])) {
      const double s = j.width > 1 ? (double)c / (double)(j.width - 1) : 0.0;
      const double u = j.u.start + s * (j.u.end - j.u.start);
      const int64_t su = j.u.span(u);
      j.u.basis(u, su, Nu, dNu);
      double A[3] = {0, 0, 0}, Au[3] = {0, 0, 0}, Av[3] = {0, 0, 0}, W = 0, Wu = 0, Wv = 0;
      for (int64_t b = 0; b < j.v.k; ++b) {
        // The k points that influence a span end at index s, so the first one is s - (k - 1).
        const int64_t pv = j.v.point(sv - (j.v.k - 1) + b);
        for (int64_t a = 0; a < j.u.k; ++a) {
          const int64_t pu = j.u.point(su - (j.u.k - 1) + a);
          const float *P = reinterpret_cast<const float *>(j.ctl + pv * j.ctlstride[1] + pu * j.ctlstride[0]);
          // Plane 3 is the weight; a missing or zero weight counts as 1. Positions are not
          // multiplied by it here, so the matrix holds them already weighted: (2, 4, 6, 2) stands
          // for the point (1, 2, 3).
          double w = j.ctlplanes >= 4 ? (double)P[3] : 1.0;
          if (w == 0.0) w = 1.0;
          const double nn = Nu[a] * Nv[b], nun = dNu[a] * Nv[b], nvn = Nu[a] * dNv[b];
          for (int k = 0; k < 3; ++k) {
            A[k] += nn * P[k];
            Au[k] += nun * P[k];
            Av[k] += nvn * P[k];
          }
          W += nn * w;
          Wu += nun * w;
          Wv += nvn * w;
        }
      }
      double Su[3], Sv[3];
      for (int k = 0; k < 3; ++k) {
        cell[k] = (float)(A[k] / W);
        // The quotient rule for A / W. Differentiating A alone would tilt the normals wherever the
        // weights differ.
        Su[k] = (Au[k] * W - A[k] * Wu) / (W * W);
        Sv[k] = (Av[k] * W - A[k] * Wv) / (W * W);
      }
      cell[3] = (float)s;
      cell[4] = (float)t;
      // The negated cross product of the two tangents, not scaled to unit length. A flat grid with
      // x growing along u and y along v gets a normal towards -z.
      cell[5] = (float)-(Su[1] * Sv[2] - Su[2] * Sv[1]);
      cell[6] = (float)-(Su[2] * Sv[0] - Su[0] * Sv[2]);
      cell[7] = (float)-(Su[0] * Sv[1] - Su[1] * Sv[0]);
      // The same colour goes into planes 8 to 11 of every vertex; the matrix output path in draw
      // relies on that.
      std::memcpy(cell + 8, j.color, sizeof j.color);
    }
  }
}

// Starts from the base's colour and lets the object's "color" attribute replace it if that gives
// four values. It works through object calls, so it runs before the workers start.
void getColor(t_rvx_gl_nurbs *x, float *rgba) {
  ob3d_get_color(x->ob3d, rgba);
  long count = 0;
  t_atom *atoms = nullptr;
  if (object_attr_getvalueof(x, vs_color, &count, &atoms) == KERR_NONE && count == 4 && atoms)
    for (int i = 0; i < 4; ++i) rgba[i] = (float)atom_getfloat(atoms + i);
  if (atoms) sysmem_freeptr(atoms);
}

// Gathers one dimension for the workers. It returns false without knots, or when the range has no
// width and no span could be found in it.
bool makeDim(t_rvx_gl_nurbs *x, int d, Dim *out) {
  Dim &m = *out;
  m.knots = x->knots[d];
  m.recip = x->recip[d];
  m.k = d == 0 ? x->ku : x->kv;
  m.n = d == 0 ? x->nu : x->nv;
  m.entries = 2 * m.k + m.n;
  m.closed = x->closed[d] != 0;
  if (!m.knots || !m.recip) return false;
  // Closing adds k - 1 spans that reuse the first points. For k = 4 and n = 4 the open range is
  // knots 3 to 4 (0 to 1), the closed one knots 3 to 7: four spans, one for each point.
  m.endIndex = m.n + (m.closed ? m.k - 1 : 0);
  m.start = m.knots[m.k - 1];
  m.end = m.knots[m.endIndex];
  return m.end > m.start;
}

// Rewrites the points in place. The grid keeps its size, so the knots still fit and only dirty has
// to be raised.
void randSurface(t_rvx_gl_nurbs *x) {
  t_object *m = x->ctlmatrix;
  if (!m) return;
  t_rvx_matrix_info info;
  object_method(m, _rvx_sym_getinfo, &info);
  char *data = nullptr;
  object_method(m, _rvx_sym_getdata, &data);
  if (!data) return;
  const long nu = info.dim[0], nv = info.dimcount > 1 ? info.dim[1] : 1;
  for (long i = 0; i < nv; ++i)
    for (long j = 0; j < nu; ++j) {
      float *p = reinterpret_cast<float *>(data + i * info.dimstride[1] + j * info.dimstride[0]);
      // The cast to unsigned keeps the remainder from being negative, so each number lies between
      // 0 and 65534.
      const double r1 = (double)((unsigned long)rvx_rand() % 65535), r2 = (double)((unsigned long)rvx_rand() % 65535),
                   r3 = (double)((unsigned long)rvx_rand() % 65535);
      // Over nu - 0.5 rather than nu - 1: the last column's offset stays
      // inside 0.5, and one column divides by something.
      p[0] = (float)((r1 / 131071.0 + (double)j) / ((double)nu - 0.5) - 0.5);
      // The random part stays below half a step, so neighbouring rows never swap places. With four
      // rows, row 0 starts at -0.5 and row 3 at 3 / 3.5 - 0.5, about 0.36.
      p[1] = (float)((r2 / 131071.0 + (double)i) / ((double)nv - 0.5) - 0.5);
      p[2] = (float)(r3 / 65535.0 - 0.5);
      // A weight of 1 leaves the position as written above.
      if (info.planecount >= 4) p[3] = 1.f;
    }
  x->dirty = 1;
}

void freeGeometries(t_rvx_gl_nurbs *x, bool contextGone) {
  for (t_rvx_gl_geometry **g : {&x->geometry, &x->net}) {
    if (!*g) continue;
    // Without the right context current the GL names cannot be deleted, so the geometry has to
    // forget them before it is freed.
    if (contextGone) rvx_gl_geometry_forget_names(*g);
    rvx_gl_geometry_free(*g);
    *g = nullptr;
  }
}

// Makes a quad-grid geometry over a matrix: the vertex matrix with its tag list, or the control
// matrix with null tags, where the layout follows from the matrix itself. The caller keeps the
// result in geometry or net, and freeGeometries releases it. Null means no data or no object.
t_rvx_gl_geometry *geometryOver(t_object *m, const int32_t *tags) {
  t_rvx_matrix_info info;
  object_method(m, _rvx_sym_getinfo, &info);
  char *data = nullptr;
  object_method(m, _rvx_sym_getdata, &data);
  if (!data) return nullptr;
  auto *g = static_cast<t_rvx_gl_geometry *>(rvx_object_new(vs_rvx_gl_geometry));
  if (!g) return nullptr;
  t_rvx_gl_buffer_data record{};
  // A matrix with one dimension counts as a single row.
  const long w = info.dim[0], h = info.dimcount > 1 ? info.dim[1] : 1;
  if (tags)
    rvx_gl_buffer_data_create_tagged(&record, tags, (int64_t)w * h * info.planecount * (int64_t)sizeof(float), data);
  else
    rvx_gl_buffer_data_create_from_matrix_data(&record, &info, data);
  t_rvx_gl_buffer_data *records[1] = {&record};
  object_method(g, vs_setdata, (void *)1, records);
  object_method(g, vs_rvx_matrix, m, (void *)0);
  // The grid is indexed last, once the geometry has the vertices that the indices refer to.
  object_method(g, vs_make_quad_grid, (void *)(t_ptr_int)w, (void *)(t_ptr_int)h);
  rvx_gl_buffer_data_destroy_tagged(&record);
  return g;
}

// ---- attributes

t_zel_err setDim(t_rvx_gl_nurbs *x, t_object *, long count, t_atom *atoms) {
  if (!x || count < 1 || !atoms || !x->chunk) return kVekNone;
  t_atom wanted[2];
  // A missing second value keeps the present one, and values below 2 become 2, the least that
  // makes a quad. "30" on a 20 x 20 surface gives 30 x 20, and "1 50" gives 2 x 50.
  for (int d = 0; d < 2; ++d) {
    t_atom_long v = atom_getlong(atoms + (d < count ? d : 0));
    if (d >= count) v = x->dim[1];
    atom_setlong(wanted + d, v < 2 ? 2 : v);
  }
  object_attr_setvalueof(x->chunk->m_vertex, _rvx_sym_dim, 2, wanted);
  // The size is read back from the matrix, so dim reports what the matrix really has rather than
  // what was asked.
  t_rvx_matrix_info info;
  object_method(x->chunk->m_vertex, _rvx_sym_getinfo, &info);
  x->dim[0] = info.dim[0];
  x->dim[1] = info.dimcount > 1 ? info.dim[1] : 1;
  x->dirty = 1;
  return kVekNone;
}

t_zel_err setOrder(t_rvx_gl_nurbs *x, t_object *, long count, t_atom *atoms) {
  if (!x || count < 1 || !atoms) return kVekNone;
  t_atom_long o[2];
  // Unlike dim, a single value sets both directions. Values are held between 1 and kMaxOrder,
  // which keeps k within the fixed arrays of basis and rowFn.
  for (int d = 0; d < 2; ++d) {
    t_atom_long v = atom_getlong(atoms + (d < count ? d : 0));
    o[d] = v < 1 ? 1 : v > kMaxOrder ? kMaxOrder : v;
  }
  // k is the order plus one: order 3 gives k = 4. The new k is stored only once its knots exist.
  // An order too high for the control grid is accepted here and reported by evaluate.
  if (!rebuildKnots(x, o[0] + 1, o[1] + 1, x->nu, x->nv)) return kVekEror;
  x->ku = o[0] + 1;
  x->kv = o[1] + 1;
  x->dirty = 1;
  return kVekNone;
}

t_zel_err getOrder(t_rvx_gl_nurbs *x, t_object *, long *count, t_atom **atoms) {
  if (!x || !count || !atoms) return kVekInvp;
  // The caller's array is used when it has room for two values; otherwise a new one is handed
  // back.
  if (!*atoms || *count < 2) {
    *atoms = static_cast<t_atom *>(sysmem_newptr(2 * sizeof(t_atom)));
    if (!*atoms) {
      *count = 0;
      return kVekOmem;
    }
  }
  *count = 2;
  // Takes off the one that setOrder added.
  atom_setlong(*atoms, x->ku - 1);
  atom_setlong(*atoms + 1, x->kv - 1);
  return kVekNone;
}

t_zel_err setClosed(t_rvx_gl_nurbs *x, t_object *, long count, t_atom *atoms) {
  if (!x) return kVekNone;
  // rebuildKnots reads the flags from the object, so they are stored first and put back if it
  // fails. A missing value means open: "1" closes u and opens v.
  const t_atom_long before[2] = {x->closed[0], x->closed[1]};
  x->closed[0] = count > 0 && atoms ? atom_getlong(atoms) : 0;
  x->closed[1] = count > 1 && atoms ? atom_getlong(atoms + 1) : 0;
  if (!rebuildKnots(x, x->ku, x->kv, x->nu, x->nv)) {
    x->closed[0] = before[0];
    x->closed[1] = before[1];
    return kVekEror;
  }
  x->dirty = 1;
  return kVekNone;
}

// ---- messages

void mCtlmatrix(t_rvx_gl_nurbs *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 1 || !argv) return;
  long at = 0;
  // The name may come alone or after the word "rvx_matrix", as matrix outputs send it.
  if (atom_gettype(argv) == atomtype_sym && atom_getsym(argv) == vs_rvx_matrix) at = 1;
  if (at >= argc || atom_gettype(argv + at) != atomtype_sym) return;
  auto *src = static_cast<t_object *>(rvx_object_findregistered(atom_getsym(argv + at)));
  if (!src || !object_method(src, vs_class_rvx_matrix)) return;
  t_rvx_matrix_info info;
  object_method(src, _rvx_sym_getinfo, &info);
  info.type = _rvx_sym_float32;
  // Four planes keep their weights; any other count becomes three and gets weight 1 in rowFn.
  info.planecount = info.planecount == 4 ? 4 : 3;
  info.dimcount = 2;
  // A source with a single dimension becomes a grid of one row.
  if (info.dim[1] < 1) info.dim[1] = 1;
  auto *m = static_cast<t_object *>(rvx_object_new(vs_rvx_matrix, &info));
  if (!m) {
    rvx_gl_object_error(&x->ob, "rvx.gl.nurbs: couldn't make a %ld x %ld control matrix", info.dim[0], info.dim[1]);
    return;
  }
  // The points are copied, so later changes to the source need a new message to be seen.
  object_method(m, _rvx_sym_frommatrix, src, nullptr);
  object_method(m, _rvx_sym_getinfo, &info);
  // The knots are tried while the old matrix is still in place. If they fail, the new matrix is
  // dropped, and the old points, sizes and knots still match.
  if (!rebuildKnots(x, x->ku, x->kv, info.dim[0], info.dim[1])) {
    object_free(m);
    return;
  }
  if (x->ctlmatrix) object_free(x->ctlmatrix);
  x->ctlmatrix = m;
  // These must equal the matrix's real size, since rowFn turns them into addresses inside it.
  x->nu = info.dim[0];
  x->nv = info.dim[1];
  x->dirty = 1;
}

void *mRand(t_rvx_gl_nurbs *x) {
  randSurface(x);
  return nullptr;
}
void *mDraw(t_rvx_gl_nurbs *x) { return (void *)(t_ptr_int)rvx_gl_nurbs_draw(x); }
// Null before the first draw, and also in matrix output, where draw frees the geometries.
void *mGetGeometry(t_rvx_gl_nurbs *x) { return x->geometry; }
// Only marks the object; the present geometries live on until the next draw replaces them.
void *mDirty(t_rvx_gl_nurbs *x) {
  x->dirty = 1;
  return nullptr;
}
// Frees at once instead of waiting for a draw, as the context is about to go.
void *mDestClosing(t_rvx_gl_nurbs *x) {
  freeGeometries(x, false);
  x->dirty = 1;
  return nullptr;
}
void *mRegister(t_rvx_gl_nurbs *x, t_symbol *name) { return rvx_object_register(x, name); }

// ---- class

void *rvx_gl_nurbs_new(t_symbol *context) {
  auto *x = static_cast<t_rvx_gl_nurbs *>(rvx_object_alloc(g_class));
  if (!x) return nullptr;
  x->dirty = 1;
  x->dim[0] = x->dim[1] = 20;
  x->ku = x->kv = 4;
  x->nu = x->nv = 4;
  x->auto_tangents = 1;
  // The 20 x 20 here has to match dim above; setDim later changes both together.
  x->chunk = rvx_glchunk_grid_new(vs_gl_quad_grid, kNurbsPlanes, 20, 20);
  t_rvx_matrix_info info;
  rvx_matrix_info_default(&info);
  info.type = _rvx_sym_float32;
  info.planecount = 3;
  info.dimcount = 2;
  info.dim[0] = info.dim[1] = 4;
  x->ctlmatrix = static_cast<t_object *>(rvx_object_new(vs_rvx_matrix, &info));
  // A failure in this chain frees an object that may have no ob3d or no knots, so the free method
  // tests those pointers.
  if (!x->chunk || !x->ctlmatrix || !rebuildKnots(x, 4, 4, 4, 4) ||
      !rvx_ob3d_new(&x->ob, context ? context : vs_empty)) {
    object_free(x);
    return nullptr;
  }
  // Gives the new control matrix a jittered sheet of points, so the first draw has a surface to
  // evaluate.
  randSurface(x);
  return x;
}

void rvx_gl_nurbs_free(t_rvx_gl_nurbs *x) {
  if (x->geometry || x->net) {
    // The caller's context is remembered and made current again after the geometries have been
    // freed in their own.
    t_rvx_gl_context *previous = rvx_gl_get_context();
    const bool current = x->ob3d && rvx_ob3d_set_context(&x->ob) == kVekNone;
    freeGeometries(x, !current);
    if (current) rvx_gl_set_context(previous);
  }
  rvx_glchunk_delete(x->chunk);
  x->chunk = nullptr;
  if (x->ctlmatrix) object_free(x->ctlmatrix);
  x->ctlmatrix = nullptr;
  for (int d = 0; d < 2; ++d) {
    if (x->knots[d]) sysmem_freeptr(x->knots[d]);
    if (x->recip[d]) sysmem_freeptr(x->recip[d]);
    x->knots[d] = x->recip[d] = nullptr;
  }
  // The ob3d is needed above to reach its context, so it is freed last.
  if (x->ob3d) rvx_ob3d_free(&x->ob);
}

// The added quotes keep a text with a space, such as "Auto Tangents", together as one value.
void label(t_class *c, const char *name, const char *text) {
  class_attr_addattr_parse(c, name, "label", vs_symbol, 0, (std::string("\"") + text + "\"").c_str());
}

void addAttributes(t_class *c) {
  class_addattr(c, attr_offset_array_new("dim", vs_long, 2, RVX_ATTR_FLAGS, nullptr, glMethod(setDim), 0,
                                         offsetof(t_rvx_gl_nurbs, dim)));
  label(c, "dim", "Dim");
  class_attr_addattr_parse(c, "dim", "basic", vs_long, 0, "1");
  class_addattr(c, attribute_new("order", vs_long, RVX_ATTR_FLAGS, glMethod(getOrder), glMethod(setOrder)));
  label(c, "order", "Order");
  class_addattr(c, attr_offset_array_new("closed", vs_long, 2, RVX_ATTR_FLAGS, nullptr, glMethod(setClosed), 0,
                                         offsetof(t_rvx_gl_nurbs, closed)));
  label(c, "closed", "Closed");
  class_addattr(
      c, attr_offset_new("ctlshow", vs_long, RVX_ATTR_FLAGS, nullptr, nullptr, offsetof(t_rvx_gl_nurbs, ctlshow)));
  label(c, "ctlshow", "Ctlshow");
  class_attr_addattr_parse(c, "ctlshow", "style", vs_symbol, 0, "onoff");
  // Like ctlshow this has no setter, so a change does not raise dirty. It takes effect at the next
  // rebuild, while draw notices ctlshow by the missing net.
  class_addattr(c, attr_offset_new("auto_tangents", vs_long, RVX_ATTR_FLAGS, nullptr, nullptr,
                                   offsetof(t_rvx_gl_nurbs, auto_tangents)));
  label(c, "auto_tangents", "Auto Tangents");
  class_attr_addattr_parse(c, "auto_tangents", "style", vs_symbol, 0, "onoff");
  rvx_class_addattr(c, attribute_new("displaylist", vs_long, RVX_ATTR_FLAGS, glMethod(object_attr_obsolete_getter),
                                     glMethod(rvx_gl_unsupported)));
  if (!class_attr_get(c, vs_displaylist))
    class_addattr(c, attribute_new("displaylist", vs_long, RVX_ATTR_FLAGS, glMethod(object_attr_obsolete_getter),
                                   glMethod(object_attr_obsolete_setter)));
  class_attr_addattr_parse(c, "displaylist", "obsolete", vs_long, 0, "1");
  class_attr_addattr_parse(c, "displaylist", "invisible", vs_long, 0, "1");
}

// The control net over the drawn surface: red lines, then blue points,
// unlit and in front; the record's own settings come back afterwards.
void drawNet(t_rvx_gl_nurbs *x) {
  t_rvx_ob3d *r = x->ob3d;
  // Every field changed below is saved first, because the record also drives the next draw of the
  // surface.
  const t_atom_long poly[2] = {r->poly_mode[0], r->poly_mode[1]};
  float color[4];
  std::memcpy(color, r->color, sizeof color);
  const t_atom_long depth = r->depth_enable, lighting = r->lighting_enable;
  const float point = r->point_size;
  r->depth_enable = 0;
  r->lighting_enable = 0;
  r->poly_mode[0] = r->poly_mode[1] = 1;
  const float red[4] = {1, 0, 0, 1}, blue[4] = {0, 0, 1, 1};
  std::memcpy(r->color, red, sizeof red);
  // The base applied the record before this draw: apply it again as changed.
  if (vek::ob3d::preamble(r, 0) == kVekNone) rvx_ob3d_draw_geometry(r, &x->net->ob);
  r->poly_mode[0] = r->poly_mode[1] = 2;
  std::memcpy(r->color, blue, sizeof blue);
  r->point_size = 4.f;
  // The preamble runs again, since the mode, colour and point size changed after the lines were
  // drawn.
  if (vek::ob3d::preamble(r, 0) == kVekNone) rvx_ob3d_draw_geometry(r, &x->net->ob);
  // Reached whether or not a preamble failed, so the record is restored in either case.
  r->poly_mode[0] = poly[0];
  r->poly_mode[1] = poly[1];
  std::memcpy(r->color, color, sizeof color);
  r->depth_enable = depth;
  r->lighting_enable = lighting;
  r->point_size = point;
}

}  // namespace

extern "C" {

t_zel_err rvx_gl_nurbs_init(void) {
  vek::symbolsInit();
  if (g_class) return kVekNone;
  if (rvx_gl_geometry_init() != kVekNone) return kVekEror;
  void *c = rvx_class_new(vs_rvx_gl_nurbs, glMethod(rvx_gl_nurbs_new), glMethod(rvx_gl_nurbs_free),
                          sizeof(t_rvx_gl_nurbs), (long)atomtype_defsym, 0L);
  if (!c) return kVekEror;
  if (!rvx_ob3d_setup(c, offsetof(t_rvx_gl_nurbs, ob3d), 0)) return kVekEror;
  addAttributes(static_cast<t_class *>(c));
  rvx_class_addmethod(c, glMethod(mCtlmatrix), "ctlmatrix", (long)atomtype_gimme, 0L);
  rvx_class_addmethod(c, glMethod(mRand), "rand", 0L);
  rvx_class_addmethod(c, glMethod(mDraw), "ob3d_draw", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mGetGeometry), "get_geometry", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mDirty), "rebuild_geometry", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mDirty), "dest_changed", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mDestClosing), "dest_closing", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mRegister), "register", (long)atomtype_sym, 0L);
  rvx_class_register(c);
  g_class = c;
  return kVekNone;
}

bool rvx_gl_nurbs_evaluate(t_rvx_gl_nurbs *x) {
  if (!x->chunk || !x->ctlmatrix) return false;
  // With order 3, ku is 4 and at least 3 columns are needed. Dim::point depends on this limit for
  // its single wrap.
  if (x->nu < x->ku - 1 || x->nv < x->kv - 1) {
    rvx_gl_object_error(&x->ob, "rvx.gl.nurbs: requires order <= number of control points");
    return false;
  }
  Job job{};
  // An empty parameter range (as many open control points as the order)
  // has nothing to evaluate: the surface stays as it was.
  if (!makeDim(x, 0, &job.u) || !makeDim(x, 1, &job.v)) return false;
  t_rvx_matrix_info cinfo;
  object_method(x->ctlmatrix, _rvx_sym_getinfo, &cinfo);
  char *ctl = nullptr;
  object_method(x->ctlmatrix, _rvx_sym_getdata, &ctl);
  t_rvx_matrix_info info;
  object_method(x->chunk->m_vertex, _rvx_sym_getinfo, &info);
  char *out = nullptr;
  object_method(x->chunk->m_vertex, _rvx_sym_getdata, &out);
  if (!ctl || !out) return false;
  job.ctl = ctl;
  job.ctlstride[0] = cinfo.dimstride[0];
  job.ctlstride[1] = cinfo.dimstride[1];
  job.ctlplanes = cinfo.planecount;
  job.width = info.dim[0];
  job.height = info.dimcount > 1 ? info.dim[1] : 1;
  // Read here, before the rows are shared out, so the workers only copy it.
  getColor(x, job.color);
  // Counts runs that really start; the early returns above do not add to it.
  ++x->evaluations;
  const long dim[2] = {job.width, job.height};
  // The job lives on this function's stack, so its pointers are valid for this run only.
  rvx_parallel_ndim_simplecalc1(rowFn, &job, 2, dim, kNurbsPlanes, &info, out, x->parallel_flags);
  return true;
}

t_zel_err rvx_gl_nurbs_draw(t_rvx_gl_nurbs *x) {
  if (!x) return kVekInvp;
  if (!x->chunk || !x->chunk->m_vertex) return kVekEror;
  const bool output = x->ob3d && x->ob3d->matrixoutput;
  // Matrix output needs no geometry, so there only a change asks for evaluation. Otherwise a
  // missing geometry does too, for example after the destination closed.
  bool rebuild = output ? x->dirty != 0 : (x->dirty || !x->geometry);
  if (x->ctlshow && !x->net) rebuild = true;
  if (rebuild) {
    // The result is not tested: when evaluation refuses, the geometry is rebuilt over the vertices
    // of the last successful run.
    rvx_gl_nurbs_evaluate(x);
    freeGeometries(x, false);
    if (!output) {
      x->geometry = geometryOver(x->chunk->m_vertex, kSurfaceTags);
      if (x->geometry && x->auto_tangents) object_method(x->geometry, vs_calc_tangents, (void *)0);
    }
    if (x->ctlshow && x->ctlmatrix) x->net = geometryOver(x->ctlmatrix, nullptr);
    // Cleared after a refusal as well, so the error is not posted again for an unchanged object
    // that has its geometries.
    x->dirty = 0;
  }
  if (output) {
    freeGeometries(x, false);
    t_rvx_matrix_info info;
    object_method(x->chunk->m_vertex, _rvx_sym_getinfo, &info);
    char *data = nullptr;
    object_method(x->chunk->m_vertex, _rvx_sym_getdata, &data);
    if (data) {
      float color[4];
      getColor(x, color);
      // A colour change does not raise dirty, so it is caught here. All vertices share one colour,
      // so comparing the first, at byte 32, is enough, and the matrix is rewritten only when it
      // differs.
      if (std::memcmp(data + 8 * sizeof(float), color, sizeof color) != 0) {
        const long h = info.dimcount > 1 ? info.dim[1] : 1;
        for (long r = 0; r < h; ++r)
          for (long c = 0; c < info.dim[0]; ++c)
            std::memcpy(data + r * info.dimstride[1] + c * info.dimstride[0] + 8 * sizeof(float), color, sizeof color);
      }
    }
    return rvx_ob3d_draw_chunk(x->ob3d, x->chunk);
  }
  if (x->geometry) rvx_ob3d_draw_geometry(x->ob3d, &x->geometry->ob);
  // Comes after the surface, because the net is drawn without depth testing and has to end up on
  // top.
  if (x->ctlshow && x->net) drawNet(x);
  rvx_gl_report_error("rvx.gl.nurbs: draw");
  return kVekNone;
}

}  // extern "C"
