// The path evaluator "rvx_path": a list of points of ten values (x, y, z,
// red, green, blue, alpha, x-scale, y-scale, orientation) with one handle
// offset each, and the curve through them. "linear" runs straight from
// point to point; "spline" runs each segment as a cubic Bezier with the
// control points point + handle and next - next's handle, the other seven
// values following the same parameter. Automatic handles are
// (next - previous) / 6, so neighbouring segments share their tangent.
#include <cmath>
#include <cstring>

#include "rvx_internal.h"
#include "zel/atom.h"
#include "zel/atomarray.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace {

// Stride of the flat points array: value k of point i sits at i * 10 + k, so x, y and z are the
// first three of each row.
constexpr long kValues = 10;
// The point's index, then its ten values.
constexpr long kAnswerAtoms = 11;
// A new point "5 6" becomes x 5, y 6, z 0, opaque white, both scales 1 and orientation 0.
constexpr double kDefaults[kValues] = {0, 0, 0, 1, 1, 1, 1, 1, 1, 0};
// Samples per segment when the bounds are sought over the curve.
constexpr long kBoundsSteps = 32;

// Both arrays share pointcount (slots in use) and capacity (slots allocated), so code that moves a
// point must move its handle the same way.
struct t_path {
  t_object ob;
  t_atom_long pointcount;
  // When set, one more segment runs from the last point back to the first.
  t_atom_long closed;
  // While set, changed() overwrites the handles after an edit, so values set by hand last only
  // while this is 0.
  t_atom_long autohandles;
  // Holds s_linear or s_spline and is compared by pointer, which works because gensym answers one
  // symbol per name.
  t_symbol *interpmode;
  long capacity;
  double *points;   // kValues per point
  double *handles;  // 3 per point
};

// Set at the end of pathInit; pathNew allocates from it.
t_class *g_class = nullptr;
t_symbol *s_linear = nullptr;
t_symbol *s_spline = nullptr;

using rvx::asMethod;

bool inRange(const t_path *x, t_atom_long i) { return i >= 0 && i < x->pointcount; }

// Makes room for count points in both arrays by doubling from 8, so a ninth point brings 16 slots.
// Callers must stop on false, because the arrays may still have their old size.
bool reserve(t_path *x, long count) {
  if (count <= x->capacity) return true;
  long next = x->capacity < 8 ? 8 : x->capacity;
  while (next < count) {
    // Giving up here keeps next at or below 2^41, so the byte count next * 80 stays far inside 64
    // bits.
    if (next > (1L << 40)) return false;
    next *= 2;
  }
  auto *p = static_cast<double *>(sysmem_resizeptr(x->points, (t_ptr_uint)(next * kValues * sizeof(double))));
  if (!p) return false;
  // Stored at once because the resize may have released the old block. If the handles then fail to
  // grow, capacity keeps its old value, which both arrays still cover.
  x->points = p;
  auto *h = static_cast<double *>(sysmem_resizeptr(x->handles, (t_ptr_uint)(next * 3 * sizeof(double))));
  if (!h) return false;
  x->handles = h;
  x->capacity = next;
  return true;
}

// Overwrites all handles from the points. With x values 0, 6, 12 the middle handle is (12 - 0) / 6
// = 2, and the cubic leaves that point with slope 3 * 2 = 6, half the distance between its
// neighbours.
void computeHandles(t_path *x) {
  const long n = (long)x->pointcount;
  for (long i = 0; i < n; ++i) {
    long prev = i - 1, next = i + 1;
    // A closed path takes neighbours across the seam: with 4 points, point 0 has previous 3 and
    // next 1. Two points are left out, since previous and next would be the same point and the
    // handles zero.
    if (x->closed && n > 2) {
      prev = (prev + n) % n;
      next = next % n;
    } else {
      // An end point stands in for its missing neighbour, so the first handle is (second - first)
      // / 6. A single point gets zero.
      if (prev < 0) prev = i;
      if (next >= n) next = i;
    }
    const double *a = x->points + prev * kValues, *b = x->points + next * kValues;
    for (int c = 0; c < 3; ++c) x->handles[i * 3 + c] = (b[c] - a[c]) / 6.0;
  }
}

// To be called after points, pointcount or closed change, because a handle depends on both
// neighbours and on whether the ends meet. Without automatic handles it does nothing.
void changed(t_path *x) {
  if (x->autohandles) computeHandles(x);
}

// The ten values from the atoms, missing ones from the defaults.
void readValues(double *out, long count, const t_atom *atoms) {
  // Atoms beyond the tenth are ignored.
  for (long k = 0; k < kValues; ++k) out[k] = k < count ? atom_getfloat(atoms + k) : kDefaults[k];
}

// Opens a gap at index at, which callers keep within 0 .. pointcount, and fills it. At pointcount
// the two moves cover zero bytes, which is how append works.
t_zel_err insertAt(t_path *x, long at, long count, const t_atom *atoms) {
  // Must come before any pointer into the arrays is formed, since growing can move them. On
  // failure the existing points are untouched.
  if (!reserve(x, (long)x->pointcount + 1)) return KERR_OUTOFMEM;
  const long n = (long)x->pointcount;
  std::memmove(x->points + (at + 1) * kValues, x->points + at * kValues, (size_t)(n - at) * kValues * sizeof(double));
  std::memmove(x->handles + (at + 1) * 3, x->handles + at * 3, (size_t)(n - at) * 3 * sizeof(double));
  readValues(x->points + at * kValues, count, atoms);
  // Clears what the shift left in the slot. With manual handles the new point keeps this zero
  // offset.
  std::memset(x->handles + at * 3, 0, 3 * sizeof(double));
  // Counted before changed(), which computes handles for pointcount points.
  ++x->pointcount;
  changed(x);
  return KERR_NONE;
}

// ---- messages (typed, answering an error code)

t_zel_err pathAppend(t_path *x, t_symbol *, long count, t_atom *atoms, t_atom *) {
  if (count < 1 || !atoms) return RVX_ERR_EROR;
  return insertAt(x, (long)x->pointcount, count, atoms);
}

t_zel_err pathInsert(t_path *x, t_symbol *, long count, t_atom *atoms, t_atom *) {
  if (count < 1 || !atoms) return RVX_ERR_EROR;
  t_atom_long at = atom_getlong(atoms);
  // A negative index is the front, never a place before the array.
  if (at < 0) at = 0;
  // An index equal to pointcount is allowed and appends.
  if (at > x->pointcount) return RVX_ERR_EROR;
  // The first atom was the index, so "insert 2" alone inserts a point made of defaults.
  return insertAt(x, (long)at, count - 1, atoms + 1);
}

t_zel_err pathDelete(t_path *x, t_symbol *, long count, t_atom *atoms, t_atom *) {
  if (count < 1 || !atoms) return RVX_ERR_EROR;
  const t_atom_long at = atom_getlong(atoms);
  if (!inRange(x, at)) return RVX_ERR_EROR;
  const long n = (long)x->pointcount;
  // Closes the gap: deleting index 1 of 5 moves points 2, 3 and 4 down one slot. For the last
  // point nothing moves. The memory is kept for later points.
  std::memmove(x->points + at * kValues, x->points + (at + 1) * kValues, (size_t)(n - at - 1) * kValues * sizeof(double));
  std::memmove(x->handles + at * 3, x->handles + (at + 1) * 3, (size_t)(n - at - 1) * 3 * sizeof(double));
  --x->pointcount;
  changed(x);
  return KERR_NONE;
}

// index, then the values to replace, in order; the others are kept.
t_zel_err pathEdit(t_path *x, t_symbol *, long count, t_atom *atoms, t_atom *) {
  if (count < 1 || !atoms) return RVX_ERR_EROR;
  const t_atom_long at = atom_getlong(atoms);
  if (!inRange(x, at)) return RVX_ERR_EROR;
  double *p = x->points + at * kValues;
  // Atom 0 is the index, hence the offset of one: "edit 3 7 8" sets x and y of point 3 and leaves
  // its other eight values.
  for (long k = 0; k < kValues && k + 1 < count; ++k) p[k] = atom_getfloat(atoms + 1 + k);
  changed(x);
  return KERR_NONE;
}

t_zel_err pathEdithandle(t_path *x, t_symbol *, long count, t_atom *atoms, t_atom *) {
  if (count < 1 || !atoms) return RVX_ERR_EROR;
  const t_atom_long at = atom_getlong(atoms);
  if (!inRange(x, at)) return RVX_ERR_EROR;
  for (long c = 0; c < 3 && c + 1 < count; ++c) x->handles[at * 3 + c] = atom_getfloat(atoms + 1 + c);
  // Turned off so that the next changed() does not overwrite the handle just set. The other points
  // keep the handles they had.
  x->autohandles = 0;
  return KERR_NONE;
}

// Computes the handles once even while autohandles is 0, and leaves that setting alone.
t_zel_err pathCalchandles(t_path *x, t_symbol *, long, t_atom *, t_atom *) {
  computeHandles(x);
  return KERR_NONE;
}

t_zel_err pathClosepath(t_path *x, t_symbol *, long count, t_atom *atoms, t_atom *) {
  // No argument closes the path, 0 opens it again. The end handles depend on this, hence the call
  // to changed().
  x->closed = count > 0 && atoms ? (atom_getlong(atoms) != 0) : 1;
  changed(x);
  return KERR_NONE;
}

// Keeps the arrays and their capacity, as well as interpmode and autohandles.
t_zel_err pathClear(t_path *x, t_symbol *, long, t_atom *, t_atom *) {
  x->pointcount = 0;
  x->closed = 0;
  return KERR_NONE;
}

// The points from a float32 matrix, one per cell of its first dimension;
// planes it lacks take the defaults.
t_zel_err pathMatrix(t_path *x, t_symbol *, long count, t_atom *atoms, t_atom *) {
  if (count < 1 || !atoms || atom_gettype(atoms) != atomtype_sym) return RVX_ERR_EROR;
  auto *m = static_cast<t_object *>(rvx_object_findregistered(atom_getsym(atoms)));
  // Checks that the registered object answers as a matrix before its info and data are asked for.
  if (!m || !object_method(m, gensym("class_rvx_matrix"))) return RVX_ERR_EROR;
  t_rvx_matrix_info info;
  object_method(m, _rvx_sym_getinfo, &info);
  if (info.type != _rvx_sym_float32 || info.dimcount < 1 || info.dim[0] < 0) return RVX_ERR_EROR;
  char *data = nullptr;
  object_method(m, _rvx_sym_getdata, &data);
  if (!data && info.dim[0] > 0) return RVX_ERR_EROR;
  const long n = info.dim[0];
  // All refusals come before this point or here, so a failed message leaves the old points in
  // place.
  if (!reserve(x, n)) return KERR_OUTOFMEM;
  const long planes = info.planecount < kValues ? info.planecount : kValues;
  for (long i = 0; i < n; ++i) {
    // Cells are found by the byte stride, since it may exceed the size of the planes.
    const auto *cell = reinterpret_cast<const float *>(data + i * info.dimstride[0]);
    double *p = x->points + i * kValues;
    for (long k = 0; k < kValues; ++k) p[k] = k < planes ? cell[k] : kDefaults[k];
    std::memset(x->handles + i * 3, 0, 3 * sizeof(double));
  }
  // The matrix replaces the whole list; a first dimension of 0 leaves the path empty. The closed
  // flag is kept.
  x->pointcount = n;
  changed(x);
  return KERR_NONE;
}

// Shared by getpoint and gethandle so both give eleven atoms. A handle has three values, so its
// remaining seven places read 0.
t_zel_err answer(t_path *x, long count, t_atom *atoms, t_atom *result, bool handle) {
  if (!result || count < 1 || !atoms) return RVX_ERR_EROR;
  const t_atom_long at = atom_getlong(atoms);
  if (!inRange(x, at)) return RVX_ERR_EROR;
  t_atom out[kAnswerAtoms];
  atom_setlong(out, at);
  for (long k = 0; k < kValues; ++k) {
    double v = handle ? (k < 3 ? x->handles[at * 3 + k] : 0.0) : x->points[at * kValues + k];
    atom_setfloat(out + 1 + k, v);
  }
  t_atomarray *array = atomarray_new(kAnswerAtoms, out);
  if (!array) return KERR_OUTOFMEM;
  atom_setobj(result, array);
  return KERR_NONE;
}

t_zel_err pathGetpoint(t_path *x, t_symbol *, long count, t_atom *atoms, t_atom *result) {
  return answer(x, count, atoms, result, false);
}

t_zel_err pathGethandle(t_path *x, t_symbol *, long count, t_atom *atoms, t_atom *result) {
  return answer(x, count, atoms, result, true);
}

// ---- evaluation

long spansOf(const t_path *x) {
  // Three points make 2 segments when open and 3 when closed. An empty path gives -1, so callers
  // test for points first.
  const long n = (long)x->pointcount;
  return x->closed && n > 1 ? n : n - 1;
}

// The ten values at curve parameter t (0 .. spans).
void valueAt(const t_path *x, double t, double *out) {
  const long n = (long)x->pointcount;
  const long spans = spansOf(x);
  // A lone point has no segment to run along and answers itself. At least one point must exist.
  if (spans <= 0) {
    std::memcpy(out, x->points, kValues * sizeof(double));
    return;
  }
  long i = (long)std::floor(t);
  if (i < 0) i = 0;
  // At t = spans the floor would name a segment past the end; the last one is used with u = 1,
  // which lands on its end point.
  if (i >= spans) i = spans - 1;
  double u = t - (double)i;
  if (u < 0) u = 0;
  if (u > 1) u = 1;
  // The modulo matters on a closed path: with 3 points and t = 2.5, i is 2 and j is 0.
  const long j = (i + 1) % n;
  const double *a = x->points + i * kValues, *b = x->points + j * kValues;
  for (long k = 0; k < kValues; ++k) out[k] = a[k] + (b[k] - a[k]) * u;
  // The loop above has already set all ten values linearly; a spline replaces x, y and z alone.
  if (x->interpmode == s_spline) {
    const double *ha = x->handles + i * 3, *hb = x->handles + j * 3;
    const double v = 1 - u;
    const double w0 = v * v * v, w1 = 3 * v * v * u, w2 = 3 * v * u * u, w3 = u * u * u;
    // With a = 0, b = 6 and both handles 2, u = 0.5 weighs 0, 2, 4, 6 by 1/8, 3/8, 3/8, 1/8 and
    // gives 3.
    for (int c = 0; c < 3; ++c) out[c] = w0 * a[c] + w1 * (a[c] + ha[c]) + w2 * (b[c] - hb[c]) + w3 * b[c];
  }
}

// The sample bound (pointcount - 1) x (segments - 1) + pointcount, or -1
// when it does not fit a long.
long sampleBound(long n, long segments) {
  long product = 0, bound = 0;
  if (n < 1) return 0;
  if (__builtin_mul_overflow(n - 1, segments - 1, &product) || __builtin_add_overflow(product, n, &bound)) return -1;
  return bound;
}

// Writes samples of ten doubles from in to out, both fractions of the whole path, and sets count
// to the number of doubles. The buffer must hold sampleBound(pointcount, segments) samples.
t_zel_err pathEvaltoarray(t_path *x, long segments, double *buffer, long *count, double in, double out) {
  if (!count) return KERR_BADPTR;
  *count = 0;
  if (!buffer) return KERR_BADPTR;
  const long n = (long)x->pointcount;
  if (n < 1) return KERR_NONE;
  if (segments < 1) segments = 1;
  const long bound = sampleBound(n, segments);
  // Keeps m * kValues, the doubles reported in count, within a long.
  if (bound < 1 || bound > (long)(__LONG_MAX__ / kValues)) return RVX_ERR_EROR;
  // Written as a negated test so that NaN also falls back to 0; out does the same towards 1.
  if (!(in >= 0)) in = 0;
  if (in > 1) in = 1;
  if (!(out <= 1)) out = 1;
  if (out < in) out = in;
  const long spans = spansOf(x);
  // Enough samples to give each segment its subdivisions over the range,
  // never more than the caller's buffer holds.
  const double wanted = (out - in) * (double)spans * (double)segments;
  // Three open points with 4 segments want 2 * 4 = 8 steps, so 9 samples, exactly the bound. The
  // small subtraction stops rounding just above a whole number from adding a sample.
  long m = 1 + (long)std::ceil(wanted - 1e-9);
  if (!(wanted < (double)bound) || m > bound) m = bound;
  if (m < 1) m = 1;
  for (long k = 0; k < m; ++k) {
    // Dividing by m - 1 makes the first sample fall on in and the last on out. A single sample
    // sits at in.
    const double f = m > 1 ? in + (out - in) * (double)k / (double)(m - 1) : in;
    valueAt(x, f * (double)spans, buffer + k * kValues);
  }
  *count = m * kValues;
  return KERR_NONE;
}

// An empty path leaves both results as the caller had them.
void pathCalcbounds(t_path *x, float *minimum, float *maximum) {
  if (!minimum || !maximum) return;
  const long n = (long)x->pointcount;
  if (n < 1) return;
  const long spans = spansOf(x);
  // A straight segment has its extremes at its ends, so one step is enough. A spline can bulge
  // beyond its points and is sampled in between.
  const long steps = x->interpmode == s_spline ? kBoundsSteps : 1;
  const long total = spans > 0 ? spans * steps : 0;
  double v[kValues];
  for (long k = 0; k <= total; ++k) {
    // Four open spline points give 3 * 32 = 96 steps; k = 48 is t = 1.5, halfway along the second
    // segment.
    valueAt(x, spans > 0 ? (double)k / (double)steps : 0.0, v);
    for (int c = 0; c < 3; ++c) {
      if (k == 0 || v[c] < minimum[c]) minimum[c] = (float)v[c];
      if (k == 0 || v[c] > maximum[c]) maximum[c] = (float)v[c];
    }
  }
}

// ---- attributes

t_zel_err interpSet(t_path *x, void *, long count, t_atom *atoms) {
  if (count < 1 || !atoms) return KERR_NONE;
  t_symbol *s = atom_getsym(atoms);
  // Another symbol is ignored without an error and the current mode stays.
  if (s == s_linear || s == s_spline) x->interpmode = s;
  return KERR_NONE;
}

t_zel_err autohandlesSet(t_path *x, void *, long count, t_atom *atoms) {
  if (count < 1 || !atoms) return KERR_NONE;
  x->autohandles = atom_getlong(atoms) != 0;
  // Turning this on replaces manual handles at once; turning it off keeps the last computed ones
  // as a start for editing.
  changed(x);
  return KERR_NONE;
}

// Blocks writes to pointcount and closed. inRange relies on pointcount matching the arrays, so it
// may change only through the messages.
t_zel_err refuseSet(t_path *, void *, long, t_atom *) { return KERR_GENERIC; }

void *pathNew() {
  auto *x = static_cast<t_path *>(object_alloc(g_class));
  if (!x) return nullptr;
  x->pointcount = 0;
  x->closed = 0;
  x->autohandles = 1;
  x->interpmode = s_linear;
  x->capacity = 0;
  x->points = nullptr;
  x->handles = nullptr;
  return x;
}

void pathFree(t_path *x) {
  if (x->points) sysmem_freeptr(x->points);
  if (x->handles) sysmem_freeptr(x->handles);
  x->points = x->handles = nullptr;
}

void attr(t_class *c, const char *name, const char *type, long flags, method set, long offset) {
  if (t_object *a = attr_offset_new(name, gensym(type), rvx::kernelAttrFlags(flags), nullptr, set, offset))
    class_addattr(c, a);
}

}  // namespace

namespace rvx {

void pathInit() {
  // Needed before any object exists, since pathNew starts with s_linear.
  s_linear = gensym("linear");
  s_spline = gensym("spline");
  t_class *c = class_new("rvx_path", asMethod(pathNew), asMethod(pathFree), sizeof(t_path), nullptr, 0L);
  if (!c) return;
  attr(c, "interpmode", "symbol", RVX_ATTR_FLAGS, asMethod(interpSet), offsetof(t_path, interpmode));
  attr(c, "autohandles", "long", RVX_ATTR_FLAGS, asMethod(autohandlesSet), offsetof(t_path, autohandles));
  attr(c, "pointcount", "long", RVX_ATTR_READONLY, asMethod(refuseSet), offsetof(t_path, pointcount));
  attr(c, "closed", "long", RVX_ATTR_READONLY, asMethod(refuseSet), offsetof(t_path, closed));
  struct M {
    const char *name;
    method fn;
  };
  const M typed[] = {{"append", asMethod(pathAppend)},       {"insert", asMethod(pathInsert)},
                     {"delete", asMethod(pathDelete)},       {"edit", asMethod(pathEdit)},
                     {"edithandle", asMethod(pathEdithandle)}, {"calchandles", asMethod(pathCalchandles)},
                     {"closepath", asMethod(pathClosepath)}, {"clear", asMethod(pathClear)},
                     {"rvx_matrix", asMethod(pathMatrix)},   {"getpoint", asMethod(pathGetpoint)},
                     {"gethandle", asMethod(pathGethandle)}};
  // These share the atom-list signature with a result atom, whereas the two below take plain
  // numbers and pointers.
  for (const M &m : typed) class_addmethod(c, m.fn, m.name, atomtype_gimmeback, 0L);
  class_addmethod(c, asMethod(pathEvaltoarray), "evaltoarray", atomtype_cant, 0L);
  class_addmethod(c, asMethod(pathCalcbounds), "calcbounds", atomtype_cant, 0L);
  class_register(spaceRuvex(), c);
  g_class = c;
}

}  // namespace rvx
