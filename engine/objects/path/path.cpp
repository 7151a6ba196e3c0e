// The path object "rvx_gl_path": its attributes, the messages it hands to
// its evaluator, auxiliary values and contours, matrix input, bounds and
// the draw that builds the cached geometry once per change.
#include <cmath>
#include <cstring>
#include <string>

#include "engine/core/gl_ffp_internal.h"
#include "engine/core/gl_geometry_internal.h"
#include "engine/core/gl_internal.h"
#include "engine/core/gl_state_internal.h"
#include "engine/core/gl_symbols.h"
#include "engine/core/ob3d_internal.h"
#include "engine/objects/path/extrusion_internal.h"
#include "engine/objects/path/path_internal.h"
#include "engine/objects/path/path_links_internal.h"
#include "rvx/rvx_global.h"

namespace {

using vek::glMethod;

// Message and attribute handlers alter the object or forward the change to its evaluator, then
// raise dirty. The next mDraw drops the cached geometry, has path_draw sample the evaluator and
// turn the samples into a line or an indexed strip, and draws the result; dirty falls only if the
// build did not fail. The fields pointcount and closed are copies of the evaluator's values, so
// readBack must follow a change before other handlers test them. rvx_gl_path_init has to run
// before the first object is made, since it fills the class pointer and the symbols the
// constructor uses.
void *g_class = nullptr;
// The class each new object's evaluator is made from. A name set before rvx_gl_path_init is kept;
// otherwise init falls back to vs_rvx_path.
t_symbol *g_evaluator_class = nullptr;
// Set only after a box was really made, so a failed attempt is repeated by the next constructor
// call.
bool g_box_class_made = false;

// Null until rvx_gl_path_init fills them. Styles and selectors are compared by pointer, so these
// must hold the interned symbols.
t_symbol *s_linear, *s_spline, *s_line, *s_ribbon, *s_tube, *s_contour, *s_pointcount, *s_closed, *s_getpoint,
    *s_gethandle, *s_edit, *s_none, *s_angle;

bool hasValues(long count, const t_atom *atoms) { return count > 0 && atoms; }

// With contextGone the names must be forgotten before the free, because afterwards there is no
// geometry left to ask. The null pointer makes a second call do nothing.
void freeGeometry(t_rvx_gl_path *x, bool contextGone) {
  if (!x->geometry) return;
  if (contextGone) rvx_gl_geometry_forget_names(x->geometry);
  rvx_gl_geometry_free(x->geometry);
  x->geometry = nullptr;
}

// Leaves contour_points, contour_edges and contour_closed alone; a caller that keeps the object in
// use must zero them as well.
void freeContour(t_rvx_gl_path *x) {
  if (x->contour) sysmem_freeptr(x->contour);
  if (x->contour_normals) sysmem_freeptr(x->contour_normals);
  x->contour = x->contour_normals = nullptr;
}

void freeMatrix(t_rvx_gl_path *x) {
  if (x->matrix) object_free(x->matrix);
  x->matrix = nullptr;
}

// pointcount and closed as the evaluator has them now.
void readBack(t_rvx_gl_path *x) {
  if (!x->evaluator) return;
  x->pointcount = object_attr_getlong(x->evaluator, s_pointcount);
  x->closed = object_attr_getlong(x->evaluator, s_closed);
}

// Drops the evaluator's answer and passes on only its error code; fetch is the way to get an
// answer.
t_zel_err toEvaluator(t_rvx_gl_path *x, t_symbol *s, long count, t_atom *atoms) {
  if (!x->evaluator) return kVekEror;
  t_atom result;
  atom_setlong(&result, 0);
  return object_method_typed(x->evaluator, s, count, atoms, &result);
}

// The result of a point-changing message: an error is passed on, success
// marks the geometry for rebuilding.
t_zel_err afterChange(t_rvx_gl_path *x, t_zel_err err) {
  // On an error dirty and the copied counts stay as they were, so the cached geometry goes on
  // being drawn.
  if (err != kVekNone) return err;
  x->dirty = 1;
  readBack(x);
  return kVekNone;
}

// The answer of "getpoint" or "gethandle" for one index: its atoms (to be
// freed by the caller) or an error; a missing answer gives no atoms.
t_zel_err fetch(t_rvx_gl_path *x, t_symbol *s, t_atom_long index, long *count, t_atom **atoms) {
  *count = 0;
  *atoms = nullptr;
  if (!x->evaluator) return kVekEror;
  t_atom in, result;
  atom_setlong(&in, index);
  // A long is preset so that a method which writes no answer is recognised below by the atom's
  // type.
  atom_setlong(&result, 0);
  const t_zel_err err = object_method_typed(x->evaluator, s, 1, &in, &result);
  if (err != kVekNone) {
    // Even a failed call may have left an answer object; no caller would see it, so it is freed
    // here.
    if (atom_gettype(&result) == atomtype_obj && atom_getobj(&result)) object_free(atom_getobj(&result));
    return err;
  }
  // Success without atoms is possible, so callers must test the atoms as well as the error.
  if (atom_gettype(&result) != atomtype_obj || !atom_getobj(&result)) return kVekNone;
  auto *answer = static_cast<t_object *>(atom_getobj(&result));
  object_getvalueof(answer, count, atoms);
  object_free(answer);
  // A short answer counts as none, since pathAddaux writes up to atom 10 and path_draw_handles
  // reads atoms 1 to 3 without looking at the count.
  if (*count < kPathAnswerAtoms) {
    if (*atoms) sysmem_freeptr(*atoms);
    *atoms = nullptr;
    *count = 0;
  }
  return kVekNone;
}

// ---- attribute setters and filters

t_zel_err segmentsSet(t_rvx_gl_path *x, t_object *, long count, t_atom *atoms) {
  if (!hasValues(count, atoms)) return kVekNone;
  const t_atom_long v = atom_getlong(atoms);
  // At least 1: both 0 and -5 are stored as 1. With 1 segment rvx_gl_path_sample_bound allows one
  // sample per point.
  x->segments = v < 1 ? 1 : v;
  x->dirty = 1;
  return kVekNone;
}

t_zel_err evalinSet(t_rvx_gl_path *x, t_object *, long count, t_atom *atoms) {
  if (!hasValues(count, atoms)) return kVekNone;
  const float v = (float)atom_getfloat(atoms);
  // Held within 0 to 1: -0.2 becomes 0 and 1.7 becomes 1.
  x->evalin = v < 0.f ? 0.f : v > 1.f ? 1.f : v;
  x->dirty = 1;
  return kVekNone;
}

t_zel_err evaloutSet(t_rvx_gl_path *x, t_object *, long count, t_atom *atoms) {
  if (!hasValues(count, atoms)) return kVekNone;
  const float v = (float)atom_getfloat(atoms);
  // Never stored below the evalin of this moment: with evalin 0.4, a value of 0.2 becomes 0.4 and
  // 3 becomes 1. To set a range, evalin therefore goes first.
  x->evalout = v > x->evalin ? (v > 1.f ? 1.f : v) : x->evalin;
  x->dirty = 1;
  return kVekNone;
}

// "autohandles" and "interpmode" also go to the evaluator.
t_zel_err forwardAttr(t_rvx_gl_path *x, t_symbol *name, long count, t_atom *atoms) {
  if (!hasValues(count, atoms)) return kVekNone;
  // The evaluator gets the raw atoms and keeps its own setting. It is null until the last step of
  // the constructor, hence the test.
  if (x->evaluator) object_attr_setvalueof(x->evaluator, name, count, atoms);
  x->dirty = 1;
  return kVekNone;
}
t_zel_err autohandlesFilter(t_rvx_gl_path *x, t_object *, long count, t_atom *atoms) {
  return forwardAttr(x, vs_autohandles, count, atoms);
}
t_zel_err interpmodeFilter(t_rvx_gl_path *x, t_object *, long count, t_atom *atoms) {
  return forwardAttr(x, vs_interpmode, count, atoms);
}

// For attributes that only change how samples become geometry; the evaluator need not hear of
// them.
t_zel_err recalcFilter(t_rvx_gl_path *x, t_object *, long count, t_atom *atoms) {
  if (hasValues(count, atoms)) x->dirty = 1;
  return kVekNone;
}

// Turning boundcalc on asks the next draw for bounds even if the path itself has not changed;
// turning it off withdraws such a request.
t_zel_err boundcalcFilter(t_rvx_gl_path *x, t_object *, long count, t_atom *atoms) {
  if (hasValues(count, atoms)) x->bounds_pending = atom_getlong(atoms);
  return kVekNone;
}

// Setter of pointcount and closed, which change only through direct writes to the fields, as in
// readBack.
t_zel_err refuseSet(t_rvx_gl_path *, t_object *, long, t_atom *) { return kVekEror; }

// ---- messages

t_zel_err pathMatrix(t_rvx_gl_path *x, t_symbol *s, long argc, t_atom *argv) {
  // A missing or non-symbol name becomes vs_empty, so the error message below still has a symbol
  // to print.
  t_symbol *name = argc > 0 && argv && atom_gettype(argv) == atomtype_sym ? atom_getsym(argv) : vs_empty;
  auto *src = name != vs_empty ? static_cast<t_object *>(rvx_object_findregistered(name)) : nullptr;
  if (!src || !object_method(src, vs_class_rvx_matrix)) {
    object_post(nullptr, "rvx.gl.path: couldn't get matrix object %s.", name->s_name);
    return kVekEror;
  }
  // A non-zero second argument uses the first three planes only, however many the source has.
  const bool xyzOnly = argc > 1 && atom_getlong(argv + 1) != 0;
  object_method(src, _rvx_sym_getinfo, &x->matrix_info);
  if (x->matrix_info.type != _rvx_sym_float32) {
    rvx_gl_object_error(&x->ob, "rvx.gl.path: please give me matrices of type float32.");
    return kVekEror;
  }
  // From here matrix_info no longer describes the source but the object's own copy: the first
  // dimension is kept and the second is forced to 2.
  x->matrix_info.dimcount = 2;
  x->matrix_info.dim[1] = 2;
  const long planes = xyzOnly ? 3 : x->matrix_info.planecount;
  // The plane count tells which values the source brings: 8 planes raise colour and scale but not
  // orient. Flags are only added here; pathClear is what lowers them.
  if (planes > 3) x->aux |= PATH_AUX_COLOR;
  if (planes > 7) x->aux |= PATH_AUX_SCALE;
  if (planes > 9) x->aux |= PATH_AUX_ORIENT;
  // The copy has the full set of planes whatever the source holds. This must come after planes was
  // taken from the same field.
  x->matrix_info.planecount = kPathValues;
  // The copy is made once and reused; later messages only adapt it through setinfo below.
  if (!x->matrix) {
    x->matrix = static_cast<t_object *>(rvx_object_new(vs_rvx_matrix, &x->matrix_info));
    if (!x->matrix) {
      rvx_gl_object_error(&x->ob, "rvx.gl.path: could not allocate matrix.");
      return kVekEror;
    }
    x->matrix_name = rvx_symbol_unique();
    // Registration may hand back another pointer, so its result replaces the one that went in.
    x->matrix = static_cast<t_object *>(rvx_object_register(x->matrix, x->matrix_name));
  }
  if ((t_zel_err)(t_ptr_int)object_method(x->matrix, _rvx_sym_setinfo, &x->matrix_info) != kVekNone) {
    rvx_gl_object_error(&x->ob, "rvx.gl.path: could not set matrix info.");
    return kVekEror;
  }
  long planemap[kPathValues];
  // Marks planes without a source by -1; with 5 planes, 0 to 4 are copied and the rest are left
  // for the fill below.
  for (long k = 0; k < kPathValues; ++k) planemap[k] = k < planes ? k : -1;
  object_method(x->matrix, _rvx_sym_frommatrix, src, planemap);
  static const double kPlaneDefaults[kPathValues] = {0, 0, 0, 1, 1, 1, 1, 1, 1, 0};
  // Gives the planes the source lacks the values a plain point has: with 3 planes, 3 to 8 become 1
  // and 9 becomes 0.
  for (long k = planes < 1 ? 1 : planes; k < kPathValues; ++k) {
    t_atom a[2], rv;
    atom_setlong(a, k);
    atom_setfloat(a + 1, kPlaneDefaults[k]);
    object_method_typed(x->matrix, vs_fillplane, 2, a, &rv);
  }
  t_atom m;
  // The evaluator is told the name of the copy, not the sender's, so it meets one layout only.
  atom_setsym(&m, x->matrix_name);
  const t_zel_err err = toEvaluator(x, s, 1, &m);
  // Unlike afterChange this runs on an error too, because the aux flags may have risen by now.
  readBack(x);
  x->dirty = 1;
  return err;
}

// Serves append and insert. The message is completed from defaults, so the evaluator gets a full
// point: append 1 2 is sent as 1 2 0 1 1 1 1 1 1 0.
t_zel_err pathPoint(t_rvx_gl_path *x, t_symbol *s, long argc, t_atom *argv) {
  if (!hasValues(argc, argv)) return kVekEror;
  const bool insert = s == vs_insert;
  long at = 0;
  if (insert) {
    // An index equal to pointcount is still accepted: with 4 points, 4 goes on and 5 is refused.
    if (atom_getlong(argv) > x->pointcount) {
      rvx_gl_object_error(&x->ob, "rvx.gl.path: index out of bounds");
      return kVekEror;
    }
    atom_setlong(x->scratch, atom_getlong(argv));
    at = 1;
  }
  // The index is not counted as a value; an insert with nothing but an index sends a point made of
  // defaults.
  const long given = argc - at;
  for (long k = 0; k < kPathValues; ++k) x->scratch[at + k] = k < given ? argv[at + k] : x->defaults[k];
  return afterChange(x, toEvaluator(x, s, at + kPathValues, x->scratch));
}

// Reads the whole point back, overwrites the few atoms concerned and sends it on as an edit, so
// the point's other values survive.
t_zel_err pathAddaux(t_rvx_gl_path *x, t_symbol *s, long argc, t_atom *argv) {
  if (!hasValues(argc, argv)) return kVekNone;
  if (x->pointcount < 1) {
    rvx_gl_object_error(&x->ob, "rvx.gl.path: adding or setting values requires a valid path");
    return kVekEror;
  }
  const std::string name = s->s_name;
  // The selector decides: "set" names take the index as first atom, "add" names work on the last
  // point.
  const bool set = name.compare(0, 3, "set") == 0;
  t_atom_long index = x->pointcount - 1;
  long from = 0;
  if (set) {
    index = atom_getlong(argv);
    // A negative index means the first point; one that is too high is left to the evaluator's
    // answer in fetch.
    if (index < 0) index = 0;
    from = 1;
  }
  long first, most;
  t_atom_long bit;
  // Positions in the answer, whose values start at atom 1: the four colour values sit in atoms 4
  // to 7, scale in 8 and 9, orient in 10. A name with neither word counts as orient.
  if (name.find("color") != std::string::npos) {
    first = 4, most = 4, bit = PATH_AUX_COLOR;
  } else if (name.find("scale") != std::string::npos) {
    first = 8, most = 2, bit = PATH_AUX_SCALE;
  } else {
    first = 10, most = 1, bit = PATH_AUX_ORIENT;
  }
  long count = 0;
  t_atom *atoms = nullptr;
  const t_zel_err err = fetch(x, s_getpoint, index, &count, &atoms);
  if (err != kVekNone) return err;
  // No answer means nothing to edit: the flags and dirty stay unchanged.
  if (!atoms) return kVekNone;
  // Fewer values than the kind holds leave the rest of the point as it was: setcolor 2 0.5 changes
  // atom 4 alone.
  for (long k = 0; k < most && from + k < argc; ++k) atoms[first + k] = argv[from + k];
  x->aux |= bit;
  toEvaluator(x, s_edit, kPathAnswerAtoms, atoms);
  sysmem_freeptr(atoms);
  x->dirty = 1;
  return kVekNone;
}

// The normal of each edge, right of its direction; an edge of length 0
// takes the one before it, the first such edge (0, 1).
void edgeNormals(const double *points, long edges, double *normals) {
  double last[2] = {0, 1};
  for (long i = 0; i < edges; ++i) {
    const double dx = points[2 * (i + 1)] - points[2 * i];
    const double dy = points[2 * (i + 1) + 1] - points[2 * i + 1];
    const double length = std::sqrt(dx * dx + dy * dy);
    // An infinite or NaN length also repeats the earlier normal, so none reaches the array. The
    // edge from (0, 0) to (2, 0) gives (0, -1).
    if (length > 0 && std::isfinite(length)) {
      last[0] = dy / length;
      last[1] = -dx / length;
    }
    normals[2 * i] = last[0];
    normals[2 * i + 1] = last[1];
  }
}

t_zel_err pathAddcontour(t_rvx_gl_path *x, t_symbol *, long argc, t_atom *argv) {
  if (!hasValues(argc, argv)) return kVekNone;
  if (argc < 4) {
    rvx_gl_object_error(&x->ob, "rvx.gl.path: need at least two points to define a contour");
    return kVekEror;
  }
  // The old contour goes and its counts fall to 0 before the new blocks are requested, so a failed
  // allocation leaves no counts without arrays.
  freeContour(x);
  x->contour_points = x->contour_edges = x->contour_closed = 0;
  auto *points = static_cast<double *>(sysmem_newptrclear((t_ptr_size)argc * sizeof(double)));
  auto *normals = static_cast<double *>(sysmem_newptrclear((t_ptr_size)argc * sizeof(double)));
  if (!points || !normals) {
    if (points) sysmem_freeptr(points);
    if (normals) sysmem_freeptr(normals);
    return kVekOmem;
  }
  for (long i = 0; i < argc; ++i) points[i] = atom_getfloat(argv + i);
  // An odd last number is ignored: 7 atoms make 3 points.
  const long d = argc / 2;
  // Closed only if the first and last point are exactly equal. The repeated point is then not
  // counted: five points with equal ends give 4 points and 4 edges, five open ones 5 points and 4
  // edges.
  x->contour_closed = points[0] == points[2 * (d - 1)] && points[1] == points[2 * (d - 1) + 1];
  x->contour_points = x->contour_closed ? d - 1 : d;
  x->contour_edges = d - 1;
  // d - 1 pairs fit the n doubles of the block.
  edgeNormals(points, d - 1, normals);
  x->contour = points;
  x->contour_normals = normals;
  // Written straight to the field, so the attribute's filter does not run and dirty must be raised
  // here.
  x->pathstyle = s_contour;
  x->dirty = 1;
  return kVekNone;
}

// On an empty path the message succeeds without reaching the evaluator.
t_zel_err pathSend(t_rvx_gl_path *x, t_symbol *s, long argc, t_atom *argv) {
  if (x->pointcount < 1) return kVekNone;
  return afterChange(x, toEvaluator(x, s, argc, argv));
}

t_zel_err pathClear(t_rvx_gl_path *x, t_symbol *s, long argc, t_atom *argv) {
  toEvaluator(x, s, argc, argv);
  freeContour(x);
  freeMatrix(x);
  // Freed now, not at the next draw: mDraw returns early without points, and get_geometry would go
  // on handing out the old shape.
  freeGeometry(x, false);
  x->pointcount = 0;
  x->contour_points = x->contour_edges = x->contour_closed = 0;
  // Comes after the zeroing: without an evaluator 0 stands, with one its own count does.
  readBack(x);
  x->dirty = 1;
  x->aux = 0;
  return kVekNone;
}

// With no points it reports success and leaves rv untouched, so the caller must have given rv a
// value beforehand.
t_zel_err pathGetpoint(t_rvx_gl_path *x, t_symbol *s, long argc, t_atom *argv, t_atom *rv) {
  if (x->pointcount < 1 || !x->evaluator) return kVekNone;
  return object_method_typed(x->evaluator, s, argc, argv, rv);
}

void *mDraw(t_rvx_gl_path *x);
// Only marks the cache; mDraw frees it and builds anew. With no geometry there is nothing to mark,
// as the next draw builds anyway.
void *mDestChanged(t_rvx_gl_path *x) {
  if (x->geometry) x->dirty = 1;
  return nullptr;
}
// The geometry is freed at once here, without waiting for another draw as mDestChanged does.
void *mDestClosing(t_rvx_gl_path *x) {
  if (x->geometry) {
    freeGeometry(x, false);
    x->dirty = 1;
  }
  return nullptr;
}
// Null before the first build and after a clear. The pointer is not to be kept, since a draw with
// dirty set frees the geometry.
void *mGetGeometry(t_rvx_gl_path *x) { return x->geometry; }
void *mRegister(t_rvx_gl_path *x, t_symbol *name) { return rvx_object_register(x, name); }

// ---- drawing

void colorMaterial(t_rvx_gl_path *x) {
  if (!x->ob3d->lighting_enable) return;
  rvx_gl_color_material(18, 25);
  rvx_gl_enable(119);
}

void *mDraw(t_rvx_gl_path *x) {
  if (!x->evaluator || x->pointcount < 1) return nullptr;
  rvx_ob3d_state_begin(&x->ob);
  t_rvx_gl_state *state = rvx_ob3d_state_get(&x->ob);
  // Nothing is built without a state to build in; the next draw tries.
  if (!state) return nullptr;
  // Dirty stays raised after this: the bounds test below still reads it, and a failed build needs
  // it for the next draw.
  if (x->dirty) freeGeometry(x, false);
  if (x->bounds_pending || (x->dirty && x->ob3d->boundcalc)) rvx_gl_path_doboundcalc(x);
  colorMaterial(x);
  if (x->aux & PATH_AUX_COLOR) rvx_gl_enable(135);
  long mode = 0;
  if (x->texturemode) {
    // Applied on each draw and not built into the geometry, which is why texscale can change
    // without a rebuild.
    rvx_gl_scale_texture_matrix(0, x->texscale[0], x->texscale[1], x->texscale[2]);
    // Mode 1 is passed as 0x10001; texturemode 0 leaves the whole value 0.
    mode = (long)x->texturemode | 0x10000;
  }
  // Called with 0 as well, so a mode set for an earlier draw does not stay in force; it must
  // precede the build.
  gleTextureMode(mode);
  bool built = true;
  // True does not promise a geometry: a path giving a single sample builds nothing and is sampled
  // again at each draw.
  if (!x->geometry) built = path_draw(x);
  if (x->geometry) rvx_gl_geometry_draw(x->geometry, state);
  // Both are switched off whether or not they were switched on, so nothing carries over to what is
  // drawn next.
  rvx_gl_disable(135);
  rvx_gl_disable(119);
  if (x->drawhandles) path_draw_handles(x);
  // A buffer that could not be had leaves the change pending.
  if (built) x->dirty = 0;
  return nullptr;
}

// ---- class

void *rvx_gl_path_new(t_symbol *context) {
  if (!g_box_class_made) {
    if (t_object *box = static_cast<t_object *>(newinstance(vs_rvx_path_dotted, 0, nullptr))) {
      object_free(box);
      g_box_class_made = true;
    } else {
      // A failure is only reported; the object is still constructed and tries again next time.
      error("rvx.gl.path: unable to instantiate rvx.path class");
    }
  }
  auto *x = static_cast<t_rvx_gl_path *>(rvx_object_alloc(g_class));
  if (!x) return nullptr;
  if (!rvx_ob3d_new(&x->ob, context ? context : vs_empty)) {
    object_free(x);
    return nullptr;
  }
  x->autohandles = 1;
  x->displaylist = 1;
  x->segments = 20;
  x->pointcount = 0;
  x->interpmode = s_linear;
  x->pathstyle = s_line;
  x->drawhandles = 0;
  x->extrudescale[0] = x->extrudescale[1] = 1.f;
  x->texturemode = 1;
  x->evalin = 0.f;
  x->evalout = 1.f;
  x->texscale[0] = x->texscale[1] = x->texscale[2] = 1.f;
  x->contour_closed = x->contour_points = x->contour_edges = 0;
  x->normgen = s_none;
  x->joinstyle = s_angle;
  x->endcap = 1;
  x->closed = 0;
  x->evaluator = nullptr;
  x->contour = x->contour_normals = nullptr;
  x->dirty = 1;
  x->aux = 0;
  x->bounds_pending = 0;
  // The same values pathMatrix uses for absent planes; pathPoint completes short messages from
  // them.
  static const float kDefaults[kPathValues] = {0, 0, 0, 1, 1, 1, 1, 1, 1, 0};
  for (long k = 0; k < kPathValues; ++k) atom_setfloat(x->defaults + k, kDefaults[k]);
  for (t_atom &a : x->scratch) atom_setlong(&a, 0);
  x->matrix_name = nullptr;
  x->matrix = nullptr;
  std::memset(&x->matrix_info, 0, sizeof x->matrix_info);
  x->geometry = nullptr;
  const double ribbon[4] = {0, 1, 0, -1}, normals[4] = {-1, 0, 1, 0};
  std::memcpy(x->ribbon, ribbon, sizeof ribbon);
  std::memcpy(x->ribbon_normals, normals, sizeof normals);
  x->up[0] = 0, x->up[1] = 1, x->up[2] = 0;
  const double transform[2][3] = {{1, 0, 0}, {0, 1, 0}};
  std::memcpy(x->transform, transform, sizeof transform);
  x->builds = 0;
  x->told_no_room = 0;
  // Made last, when the pointers rvx_gl_path_free tests are all set, so object_free can take down
  // the unfinished object on failure.
  x->evaluator = static_cast<t_object *>(rvx_object_new(g_evaluator_class));
  if (!x->evaluator) {
    rvx_gl_object_error(&x->ob, "could not allocate internal rvx.path!");
    object_free(x);
    return nullptr;
  }
  return x;
}

void rvx_gl_path_free(t_rvx_gl_path *x) {
  if (x->geometry) {
    // The object's own context must be current while its geometry is freed, and the caller's is
    // put back afterwards. If it cannot be made current, freeGeometry forgets the names first.
    t_rvx_gl_context *previous = rvx_gl_get_context();
    const bool current = x->ob3d && rvx_ob3d_set_context(&x->ob) == kVekNone;
    freeGeometry(x, !current);
    if (current) rvx_gl_set_context(previous);
  }
  if (x->evaluator) object_free(x->evaluator);
  x->evaluator = nullptr;
  freeContour(x);
  freeMatrix(x);
  // Last, because the context switch above goes through the ob3d.
  if (x->ob3d) rvx_ob3d_free(&x->ob);
}

// The added quotes keep a label with a space, such as Draw Handles, together as one symbol.
void label(t_class *c, const char *name, const char *text) {
  class_attr_addattr_parse(c, name, "label", vs_symbol, 0, (std::string("\"") + text + "\"").c_str());
}

void style(t_class *c, const char *name, const char *kind) {
  class_attr_addattr_parse(c, name, "style", vs_symbol, 0, kind);
}

// Passed without quotes, so each word of values is a choice of its own.
void enumvals(t_class *c, const char *name, const char *values) {
  class_attr_addattr_parse(c, name, "enumvals", vs_atom, 0, values);
}

void addAttributes(t_class *c) {
  // One row per attribute. A setter replaces the default storing and must write the field itself;
  // a filter accompanies it. A size above 1 makes an array attribute.
  struct A {
    const char *name, *type;
    long size;
    method setter, filter;
    long offset;
    const char *label;
  };
  const method recalc = glMethod(recalcFilter);
  const A attrs[] = {
      {"autohandles", "long", 1, nullptr, glMethod(autohandlesFilter), (long)offsetof(t_rvx_gl_path, autohandles), "Autohandles"},
      {"drawhandles", "long", 1, nullptr, nullptr, (long)offsetof(t_rvx_gl_path, drawhandles), "Draw Handles"},
      {"segments", "long", 1, glMethod(segmentsSet), nullptr, (long)offsetof(t_rvx_gl_path, segments), "Segments"},
      {"interpmode", "symbol", 1, nullptr, glMethod(interpmodeFilter), (long)offsetof(t_rvx_gl_path, interpmode), "Interp Mode"},
      {"pathstyle", "symbol", 1, nullptr, recalc, (long)offsetof(t_rvx_gl_path, pathstyle), "Path Style"},
      {"extrudescale", "float32", 2, nullptr, recalc, (long)offsetof(t_rvx_gl_path, extrudescale), "Extrude Scale"},
      {"evalin", "float32", 1, glMethod(evalinSet), nullptr, (long)offsetof(t_rvx_gl_path, evalin), "Eval In"},
      {"evalout", "float32", 1, glMethod(evaloutSet), nullptr, (long)offsetof(t_rvx_gl_path, evalout), "Eval Out"},
      {"texturemode", "long", 1, nullptr, recalc, (long)offsetof(t_rvx_gl_path, texturemode), "Texture Mode"},
      {"texscale", "float32", 3, nullptr, nullptr, (long)offsetof(t_rvx_gl_path, texscale), "Tex Scale"},
      {"normgen", "symbol", 1, nullptr, recalc, (long)offsetof(t_rvx_gl_path, normgen), "Norm Gen"},
      {"joinstyle", "symbol", 1, nullptr, recalc, (long)offsetof(t_rvx_gl_path, joinstyle), "Joint Style"},
      {"endcap", "long", 1, nullptr, recalc, (long)offsetof(t_rvx_gl_path, endcap), "End Cap"},
  };
  for (const A &a : attrs) {
    t_object *attr = a.size > 1 ? attr_offset_array_new(a.name, gensym(a.type), a.size, RVX_ATTR_FLAGS, nullptr,
                                                        a.setter, 0, a.offset)
                                : attr_offset_new(a.name, gensym(a.type), RVX_ATTR_FLAGS, nullptr, a.setter, a.offset);
    if (!attr) continue;
    class_addattr(c, attr);
    if (a.filter) rvx_attr_addfilterset_proc(attr, a.filter);
    label(c, a.name, a.label);
  }
  for (const char *name : {"pointcount", "closed"}) {
    // The first letter picks the field, so a further name in this list would need its own offset.
    class_addattr(
        c, attr_offset_new(name, vs_long, RVX_ATTR_FLAGS | RVX_ATTR_SET_OPAQUE_USER | RVX_ATTR_SET_OPAQUE, nullptr,
                           glMethod(refuseSet),
                           name[0] == 'p' ? offsetof(t_rvx_gl_path, pointcount) : offsetof(t_rvx_gl_path, closed)));
  }
  label(c, "pointcount", "Point Count");
  label(c, "closed", "Closed");
  for (const char *name : {"autohandles", "drawhandles", "endcap"}) style(c, name, "onoff");
  style(c, "interpmode", "enum");
  enumvals(c, "interpmode", "linear spline");
  style(c, "pathstyle", "enum");
  enumvals(c, "pathstyle", "line ribbon tube contour");
  style(c, "texturemode", "enumindex");
  // The position in this list is the stored number: none is 0 and vertex_flat, the constructor's
  // choice, is 1. Reordering would change the meaning of stored values.
  enumvals(c, "texturemode",
           "none vertex_flat normal_flat vertex_cylinder normal_cylinder vertex_sphere normal_sphere vertex_model_flat "
           "normal_model_flat vertex_model_cylinder normal_model_cylinder vertex_model_sphere normal_model_sphere");
  style(c, "normgen", "enum");
  enumvals(c, "normgen", "none facet edge pathedge");
  style(c, "joinstyle", "enum");
  enumvals(c, "joinstyle", "\"\t\" raw angle cut round");

  rvx_class_addattr(c, attr_offset_new("displaylist", vs_long, RVX_ATTR_FLAGS, nullptr, nullptr,
                                       offsetof(t_rvx_gl_path, displaylist)));
  if (!class_attr_get(c, vs_displaylist))
    class_addattr(c, attribute_new("displaylist", vs_long, RVX_ATTR_FLAGS, glMethod(object_attr_obsolete_getter),
                                   glMethod(object_attr_obsolete_setter)));
  class_attr_addattr_parse(c, "displaylist", "obsolete", vs_long, 0, "1");
  class_attr_addattr_parse(c, "displaylist", "invisible", vs_long, 0, "1");

  // Not declared here, so rvx_ob3d_setup has to come before addAttributes; without the attribute
  // the filter is left out.
  if (t_object *a = class_attr_get(c, vs_boundcalc)) rvx_attr_addfilterset_proc(a, glMethod(boundcalcFilter));
}

void addMethods(void *c) {
  rvx_class_addmethod(c, glMethod(pathMatrix), "rvx_matrix", RVX_METHOD_GIMME, 0L);
  rvx_class_addmethod(c, glMethod(mDraw), "ob3d_draw", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mDestChanged), "dest_changed", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mDestClosing), "dest_closing", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mGetGeometry), "get_geometry", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(pathClear), "clear", RVX_METHOD_GIMME, 0L);
  rvx_class_addmethod(c, glMethod(pathPoint), "append", RVX_METHOD_GIMME, 0L);
  rvx_class_addmethod(c, glMethod(pathPoint), "insert", RVX_METHOD_GIMME, 0L);
  // pathAddaux tells these six apart by their spelling, so a new name must start with set or add
  // and contain its kind.
  for (const char *name : {"addcolor", "setcolor", "addscale", "setscale", "addorient", "setorient"})
    rvx_class_addmethod(c, glMethod(pathAddaux), name, RVX_METHOD_GIMME, 0L);
  rvx_class_addmethod(c, glMethod(pathAddcontour), "addcontour", RVX_METHOD_GIMME, 0L);
  for (const char *name : {"delete", "edit", "edithandle", "calchandles", "closepath"})
    rvx_class_addmethod(c, glMethod(pathSend), name, RVX_METHOD_GIMME, 0L);
  // Code calls them with the selector, the atoms and the answer atom;
  // patchers reach the typed wrapper, whose answer leaves the dump outlet.
  for (const char *name : {"getpoint", "gethandle"}) {
    rvx_class_addmethod(c, glMethod(pathGetpoint), name, RVX_METHOD_CANT, 0L);
    rvx_class_addtypedwrapper(c, glMethod(pathGetpoint), name, RVX_METHOD_GIMMEBACK, 0L);
  }
  rvx_class_addmethod(c, glMethod(mRegister), "register", (long)atomtype_sym, 0L);
}

}  // namespace

extern "C" {

// Also affects an initialised class, for objects made from then on, since the constructor reads
// the name each time.
void rvx_gl_path_set_evaluator_class(t_symbol *name) { g_evaluator_class = name; }

t_zel_err rvx_gl_path_init(void) {
  vek::symbolsInit();
  // Later calls end here with success and register nothing twice.
  if (g_class) return kVekNone;
  if (rvx_gl_geometry_init() != kVekNone) return kVekEror;
  if (!g_evaluator_class) g_evaluator_class = vs_rvx_path;
  void *c = rvx_class_new(vs_rvx_gl_path, glMethod(rvx_gl_path_new), glMethod(rvx_gl_path_free), sizeof(t_rvx_gl_path),
                          (long)atomtype_defsym, 0L);
  if (!c) return kVekEror;
  if (!rvx_ob3d_setup(c, offsetof(t_rvx_gl_path, ob3d), OB3D_SKIP_MATRIXOUTPUT)) return kVekEror;
  addAttributes(static_cast<t_class *>(c));
  addMethods(c);
  rvx_class_register(c);
  s_linear = vs_linear, s_spline = vs_spline, s_line = vs_line, s_ribbon = vs_ribbon;
  s_tube = vs_tube, s_contour = vs_contour, s_pointcount = vs_pointcount, s_closed = vs_closed;
  s_getpoint = vs_getpoint, s_gethandle = vs_gethandle, s_edit = vs_edit, s_none = vs_none;
  s_angle = vs_angle;
  // Only makes sure the symbols exist; the returned pointers are not needed.
  for (const char *name : {"fillplane", "addcolor", "setcolor", "addscale", "setscale", "addorient", "setorient",
                           "facet", "edge", "pathedge", "raw", "cut", "round"})
    gensym(name);
  // Set as the last step, so an init that failed earlier can be run again.
  g_class = c;
  return kVekNone;
}

// Upper limit in samples: each gap between points adds segments - 1 to the points themselves. 4
// points with 20 segments give 3 * 19 + 4 = 61. Returns 0 for an empty path and -1 if the count or
// its size in bytes overflows.
long rvx_gl_path_sample_bound(long pointcount, long segments) {
  if (pointcount < 1) return 0;
  if (segments < 1) segments = 1;
  long product = 0, bound = 0, doubles = 0;
  if (__builtin_mul_overflow(pointcount - 1, segments - 1, &product) || __builtin_add_overflow(product, pointcount, &bound) ||
      __builtin_mul_overflow(bound, kPathValues, &doubles) ||
      __builtin_mul_overflow(doubles, (long)sizeof(double), &doubles))
    return -1;
  return bound;
}

}  // extern "C"

namespace {

// False means the build failed. An unknown style returns true and adds nothing to the strip; lines
// are handled by path_draw and do not come here.
bool extrude(t_rvx_gl_path *x, long count, const double *samples) {
  if (x->pathstyle == s_contour) return path_draw_contour(x, count, samples);
  if (x->pathstyle == s_tube) return path_draw_tube(x, count, samples);
  if (x->pathstyle == s_ribbon) return path_draw_ribbon(x, count, samples);
  return true;
}

}  // namespace

extern "C" {

bool path_draw(t_rvx_gl_path *x) {
  const long bound = rvx_gl_path_sample_bound((long)x->pointcount, (long)x->segments);
  // Nothing to sample counts as done, while an overflow counts as failure and keeps dirty raised.
  if (bound == 0) return true;
  if (bound < 0) return false;
  auto *samples = static_cast<double *>(sysmem_newptr((t_ptr_size)bound * kPathValues * sizeof(double)));
  if (!samples) return false;
  long count = 0;
  // Calls the evaluator's function directly, with typed arguments and no atoms, so the argument
  // types here must match its signature exactly. Without it count stays 0 and no geometry results.
  method eval = object_method_direct_getmethod(x->evaluator, vs_evaltoarray);
  auto *target = static_cast<t_object *>(object_method_direct_getobject(x->evaluator, vs_evaltoarray));
  if (eval && target)
    vek::invoke<t_zel_err>(eval, target, (long)x->segments, samples, &count, (double)x->evalin, (double)x->evalout);
  // count is in doubles, not samples: 61 samples are 61 * kPathValues. Holding it to the buffer's
  // size keeps the reads below inside the block.
  if (count > bound * kPathValues) count = bound * kPathValues;
  if (count < 0) count = 0;
  // More than one sample is needed, since a single one has no direction to extrude along.
  if (count > kPathValues) {
    t_rvx_gl_geometry *g = nullptr;
    if (x->pathstyle == s_line) {
      rvx_gl_immediate_begin(5);
      const bool colored = (x->aux & PATH_AUX_COLOR) != 0;
      for (long k = 0; k + kPathValues <= count; k += kPathValues) {
        const double *p = samples + k;
        if (colored) rvx_gl_immediate_color4f(p[3], p[4], p[5], p[6]);
        rvx_gl_immediate_vertex3f(p[0], p[1], p[2]);
      }
      g = rvx_gl_immediate_getgeometry();
    } else {
      // A fresh strip: an unknown style takes it empty.
      rvx_gl_indexed_tristrip_begin();
      // On failure x->geometry stays null and mDraw keeps dirty, so the next draw tries again.
      if (!extrude(x, count, samples)) {
        sysmem_freeptr(samples);
        return false;
      }
      g = rvx_gl_indexed_tristrip_getgeometry();
    }
    x->geometry = g;
    // Counts only builds that yielded a geometry.
    if (g) ++x->builds;
  }
  sysmem_freeptr(samples);
  return true;
}

void path_draw_handles(t_rvx_gl_path *x) {
  // mDraw has switched 119 off before calling, so it is set up again here and switched off at the
  // end.
  colorMaterial(x);
  constexpr float kRadius = 0.1f;
  const double pi = 3.14159265358979323846;
  for (t_atom_long i = 0; i < x->pointcount; ++i) {
    long pc = 0, hc = 0;
    t_atom *pa = nullptr, *ha = nullptr;
    // The first point without an answer ends the loop but not the function, so the final disable
    // still runs.
    if (fetch(x, s_getpoint, i, &pc, &pa) != kVekNone || !pa) break;
    if (fetch(x, s_gethandle, i, &hc, &ha) != kVekNone || !ha) {
      sysmem_freeptr(pa);
      break;
    }
    double p[3], h[3];
    for (int c = 0; c < 3; ++c) {
      p[c] = atom_getfloat(pa + 1 + c);
      // Handles are relative to their point: point (1, 0, 0) with handle (0, 0.5, 0) ends at (1,
      // 0.5, 0). Atom 0 of both answers is skipped.
      h[c] = p[c] + atom_getfloat(ha + 1 + c);
    }
    sysmem_freeptr(pa);
    sysmem_freeptr(ha);
    rvx_gl_immediate_begin(3);
    rvx_gl_immediate_color4f(4, 4, 4, 1);
    rvx_gl_immediate_vertex3f(p[0], p[1], p[2]);
    rvx_gl_immediate_vertex3f(h[0], h[1], h[2]);
    rvx_gl_immediate_end();
    rvx_gl_immediate_begin(8);
    rvx_gl_immediate_color4f(4, 0, 0, 1);
    for (int j = 0; j <= 10; ++j)
      for (int k = 0; k <= 10; ++k) {
        // Steps over a sphere around the handle's end, theta from 0 to pi and phi once round, 11
        // by 11 vertices in one run. With j = 5 and k = 0 the vertex lies 0.1 along x from the
        // end.
        const double theta = j * pi / 10, phi = k * 2 * pi / 10;
        rvx_gl_immediate_vertex3f(h[0] + kRadius * std::sin(theta) * std::cos(phi),
                                  h[1] + kRadius * std::sin(theta) * std::sin(phi), h[2] + kRadius * std::cos(theta));
      }
    rvx_gl_immediate_end();
  }
  rvx_gl_disable(119);
}

t_zel_err rvx_gl_path_doboundcalc(t_rvx_gl_path *x) {
  // These zeros stand if there is no evaluator; each axis then takes the flat case below.
  float minimum[3] = {0, 0, 0}, maximum[3] = {0, 0, 0};
  if (x->evaluator) object_method(x->evaluator, vs_calcbounds, minimum, maximum);
  // The absolute value keeps the minimum below the maximum for a negative scale. An axis no wider
  // than 1e-5 takes -e to e, so a path lying in z = 0 with scale 1 gets -1 to 1 there.
  const float e = std::fabs(x->extrudescale[0]);
  for (int c = 0; c < 3; ++c)
    if (maximum[c] - minimum[c] <= 1e-5f) {
      minimum[c] = -e;
      maximum[c] = e;
    }
  const float bounds[6] = {minimum[0], minimum[1], minimum[2], maximum[0], maximum[1], maximum[2]};
  object_attr_setfloat_array(x, vs_bounds, 6, bounds);
  // The request is met once; after this only a new one, or a change with boundcalc on, brings
  // mDraw back here.
  x->bounds_pending = 0;
  return kVekNone;
}

}  // extern "C"
