// The grid-shape object "rvx_gl_gridshape". Invariant: setters only store
// values and raise the rebuild or grid-mode flag; vertices are computed
// only while the rebuild flag is raised, inside the draw or
// "multiple_draw_begin" on the drawing thread, and a grid-mode change only
// re-indexes the geometry it already has.
#include <algorithm>
#include <string>

#include "engine/core/gl_mesh_internal.h"
#include "engine/core/gl_symbols.h"
#include "engine/objects/shapes/gridshape_internal.h"
#include "rvx/rvx_global.h"

namespace {

using vek::glMethod;
namespace gs = vek::gridshape;

// Set as the last step of a successful init, so it also tells whether the class is ready.
void *g_class = nullptr;

// The vertex layout handed to the geometry: 60 bytes a vertex.
const int32_t rvx_gl_gridshape_buffer_tags[] = {2, 22, 3, 21, 4, 22, 5, 23, 9, 22, 0};
// Has to agree with the tags above and with what the generators write: 3 floats of position, 2 of
// texture coordinate, 3 of normal, 4 of colour and 3 of tangent make 15, or 60 bytes.
constexpr long kVertexBytes = kGridshapePlanes * (long)sizeof(float);

struct Shapes {
  t_symbol *plane, *cube, *opencube, *circle, *opencylinder, *torus, *cylinder, *capsule, *cone, *sphere;
};
// Filled once by init. Shapes are told apart by comparing symbol pointers, which works because
// equal names share one symbol.
Shapes g_shapes;

t_object *vertexMatrix(t_rvx_gl_gridshape *x) { return x->chunk ? x->chunk->m_vertex : nullptr; }

// The object's colour as its "color" attribute answers; the record's when
// the answer is not four values.
void rvx_gl_gridshape_get_color(t_rvx_gl_gridshape *x, float *rgba) {
  ob3d_get_color(x->ob3d, rgba);
  long count = 0;
  t_atom *atoms = nullptr;
  if (object_attr_getvalueof(x, vs_color, &count, &atoms) == KERR_NONE && count == 4 && atoms)
    for (int i = 0; i < 4; ++i) rgba[i] = (float)atom_getfloat(atoms + i);
  // The attribute call allocated these atoms, so they are released here even when their count was
  // not four.
  if (atoms) sysmem_freeptr(atoms);
}

// Sphere is the fall-through, so a symbol that names none of the shapes draws a sphere. A
// generator may also answer "nothing" and leave the matrix as it was, as the cube does with fewer
// than three rows.
gs::Result runGenerator(t_rvx_gl_gridshape *x, const gs::Grid &g) {
  t_symbol *s = x->shape;
  const Shapes &k = g_shapes;
  if (s == k.plane) return gs::calc_plane(g);
  if (s == k.cube) return gs::calc_cube(g);
  if (s == k.opencube) return gs::calc_opencube(g);
  if (s == k.circle) return gs::calc_circle(g);
  if (s == k.opencylinder) return gs::calc_opencylinder(g);
  if (s == k.torus) return gs::calc_torus(g);
  if (s == k.cylinder) return gs::calc_cylinder(g);
  if (s == k.capsule) return gs::calc_capsule(g);
  if (s == k.cone) return gs::calc_cone(g);
  return gs::calc_sphere(g);
}

// Mode 0 makes quads and each other value triangles. Only indices are made here; the vertices
// already handed over stay.
void indexGrid(t_rvx_gl_gridshape *x) {
  const char *how = x->gridmode == 0 ? "make_quad_grid" : "make_triangle_grid";
  object_method(x->geometry, gensym(how), (void *)(t_ptr_int)x->dim[0], (void *)(t_ptr_int)x->dim[1]);
}

// The geometry goes with its context: freed with it current, or, when it
// is already gone, without any GL call.
void freeGeometry(t_rvx_gl_gridshape *x, bool contextGone) {
  if (!x->geometry) return;
  if (contextGone) rvx_gl_geometry_forget_names(x->geometry);
  rvx_gl_geometry_free(x->geometry);
  x->geometry = nullptr;
}

// The order matters: resubmit uploads the matrix that recalc has just filled and reads the tangent
// flag it has set.
void rebuildNow(t_rvx_gl_gridshape *x) {
  rvx_gl_gridshape_recalc(x);
  rvx_gl_gridshape_resubmit(x);
  x->rebuild = 0;
}

// ---- setters

t_zel_err rvx_gl_gridshape_shape(t_rvx_gl_gridshape *x, t_object *, long count, t_atom *atoms) {
  if (count < 1 || !atoms || atom_gettype(atoms) != atomtype_sym) return kVekInvp;
  // The name is not checked here; runGenerator decides what an unknown one draws.
  x->shape = atom_getsym(atoms);
  x->rebuild = 1;
  return kVekNone;
}

// The matrix refuses dimensions it cannot hold and keeps its own; the
// object then keeps its dim too and says so on its box.
t_zel_err rvx_gl_gridshape_dim(t_rvx_gl_gridshape *x, t_object *, long count, t_atom *atoms) {
  t_object *m = vertexMatrix(x);
  if (!m || count < 1 || !atoms) return kVekNone;
  t_atom wanted[2];
  atom_setlong(wanted, atom_getlong(atoms));
  // With a single value the rows stay: "dim 40" on a 20 by 20 grid asks for 40 by 20.
  atom_setlong(wanted + 1, count > 1 ? atom_getlong(atoms + 1) : x->dim[1]);
  // Set first and read back after, because the matrix has the last word on its size. The object's
  // dim is changed only once both agree, so the generators never get a grid larger than the
  // matrix.
  object_attr_setvalueof(m, _rvx_sym_dim, 2, wanted);
  t_rvx_matrix_info info;
  object_method(m, _rvx_sym_getinfo, &info);
  const t_atom_long columns = info.dim[0], rows = info.dimcount > 1 ? info.dim[1] : 1;
  if (columns != atom_getlong(wanted) || rows != atom_getlong(wanted + 1)) {
    rvx_gl_object_error(&x->ob, "rvx_gl_gridshape: dim %lld %lld is more than a grid can hold; keeping %lld %lld",
                        (long long)atom_getlong(wanted), (long long)atom_getlong(wanted + 1), (long long)x->dim[0],
                        (long long)x->dim[1]);
    return kVekEror;
  }
  x->dim[0] = columns;
  x->dim[1] = rows;
  x->rebuild = 1;
  return kVekNone;
}

t_zel_err rvx_gl_gridshape_rad_minor(t_rvx_gl_gridshape *x, t_object *, long count, t_atom *atoms) {
  if (count < 1 || !atoms) return kVekInvp;
  x->rad_minor = (float)atom_getfloat(atoms);
  // Only the torus uses this radius. Other shapes just store it, and a later switch to torus
  // raises the rebuild flag itself.
  if (x->shape == g_shapes.torus) x->rebuild = 1;
  return kVekNone;
}

t_zel_err rvx_gl_gridshape_gridmode(t_rvx_gl_gridshape *x, t_object *, long count, t_atom *atoms) {
  if (count < 1 || !atoms) return kVekInvp;
  // Only the low byte is kept, so 256 is stored as 0 and selects quads, while -1 is stored as 255
  // and selects triangles.
  x->gridmode = (unsigned char)(atom_getlong(atoms) & 0xff);
  x->gridmode_changed = 1;
  return kVekNone;
}

t_zel_err rvx_gl_gridshape_drawto_filter(t_rvx_gl_gridshape *, t_object *, long, t_atom *) { return kVekNone; }

// Only the given components change: "color 1 0 0" keeps the alpha. The
// base's setter takes all four, since it sets missing ones to 0.
t_zel_err rvx_gl_gridshape_color_set(t_rvx_gl_gridshape *x, t_object *attr, long count, t_atom *atoms) {
  if (count < 1 || !atoms || !x->ob3d) return rvx_ob3d_attr_color_set(&x->ob, attr, count, atoms);
  float c[4];
  ob3d_get_color(x->ob3d, c);
  t_atom merged[4];
  // With a current colour of 0 0 0 0.5, "color 1 0 0" passes on 1 0 0 0.5. Values past the fourth
  // are ignored.
  for (long i = 0; i < 4; ++i) atom_setfloat(merged + i, i < count ? atom_getfloat(atoms + i) : c[i]);
  return rvx_ob3d_attr_color_set(&x->ob, attr, 4, merged);
}

// ---- messages

void *mDraw(t_rvx_gl_gridshape *x) { return (void *)(t_ptr_int)rvx_gl_gridshape_draw(x); }
// The context is still current here, so the geometry is freed the normal way. Draws then skip the
// missing geometry until dest_changed raises the rebuild flag.
void *rvx_gl_gridshape_dest_closing(t_rvx_gl_gridshape *x) {
  freeGeometry(x, false);
  return nullptr;
}
void *mRebuild(t_rvx_gl_gridshape *x) {
  x->rebuild = 1;
  return nullptr;
}
// A context is attached again: the next draw makes a new geometry.
void *rvx_gl_gridshape_dest_changed(t_rvx_gl_gridshape *x) { return mRebuild(x); }
// Null until the first rebuild and again after the destination has closed, so callers have to test
// it.
void *mGetGeometry(t_rvx_gl_gridshape *x) { return x->geometry; }
void *mRegister(t_rvx_gl_gridshape *x, t_symbol *name) { return rvx_object_register(x, name); }
void *mGetCache(t_rvx_gl_gridshape *) { return nullptr; }
// Does the rebuild ahead of a series of draws; with the flag lowered, those draws reuse the one
// geometry.
void *mMultipleBegin(t_rvx_gl_gridshape *x) {
  if (x->rebuild) rebuildNow(x);
  return nullptr;
}
void *mMultipleEnd(t_rvx_gl_gridshape *) { return nullptr; }

// ---- class

void *rvx_gl_gridshape_new(t_symbol *context) {
  auto *x = static_cast<t_rvx_gl_gridshape *>(rvx_object_alloc(g_class));
  if (!x) return nullptr;
  x->shape = g_shapes.sphere;
  x->dim[0] = x->dim[1] = 20;
  x->rad_minor = 0.5f;
  x->gridmode = 1;
  x->rebuild = 1;
  // Created at the same 20 by 20 as dim above, so the object and its matrix agree from the start.
  x->chunk = rvx_glchunk_grid_new(vs_quad_grid, kGridshapePlanes, 20, 20);
  if (!x->chunk || !rvx_ob3d_new(&x->ob, context ? context : vs_empty)) {
    // May run on a half-built object, which is why the free method tests both geometry and ob3d
    // before using them.
    object_free(x);
    return nullptr;
  }
  return x;
}

// Makes the object's own context current to free the geometry, then restores the caller's. If that
// fails the context counts as gone. The 3D part is freed last, since the context switch goes
// through it.
void rvx_gl_gridshape_free(t_rvx_gl_gridshape *x) {
  if (x->geometry) {
    t_rvx_gl_context *previous = rvx_gl_get_context();
    const bool current = x->ob3d && rvx_ob3d_set_context(&x->ob) == kVekNone;
    freeGeometry(x, !current);
    if (current) rvx_gl_set_context(previous);
  }
  rvx_glchunk_delete(x->chunk);
  x->chunk = nullptr;
  if (x->ob3d) rvx_ob3d_free(&x->ob);
}

// The label is wrapped in quotes because the value is parsed as text: "Grid Mode" would otherwise
// split into two words.
void declare(t_class *c, const char *name, const char *label) {
  class_attr_addattr_parse(c, name, "label", vs_symbol, 0, (std::string("\"") + label + "\"").c_str());
}
void mark(t_class *c, const char *name, const char *what) { class_attr_addattr_parse(c, name, what, vs_long, 0, "1"); }

// Gives back the attribute, or null when the class did not take it.
t_object *addOffset(t_class *c, const char *name, const char *type, method setter, long offset) {
  t_object *a = attr_offset_new(name, gensym(type), RVX_ATTR_FLAGS, nullptr, setter, offset);
  return class_addattr(c, a) == KERR_NONE ? a : nullptr;
}

void addAttributes(t_class *c) {
  addOffset(c, "shape", "symbol", glMethod(rvx_gl_gridshape_shape), offsetof(t_rvx_gl_gridshape, shape));
  class_attr_addattr_parse(c, "shape", "style", vs_symbol, 0, "enum");
  class_attr_addattr_parse(c, "shape", "enumvals", vs_atom, 0,
                           "sphere torus cylinder opencylinder cube opencube plane circle cone capsule");
  mark(c, "shape", "basic");
  declare(c, "shape", "Shape");

  t_object *dim = attr_offset_array_new("dim", vs_long, 2, RVX_ATTR_FLAGS, nullptr, glMethod(rvx_gl_gridshape_dim), 0,
                                        offsetof(t_rvx_gl_gridshape, dim));
  // Clips both dimensions to at least 2, with no upper limit. The generators divide by columns - 1
  // and rows - 1, which would be 0 for a single column or row.
  if (class_addattr(c, dim) == KERR_NONE) attr_addfilterset_clip(dim, 2, 0, 1, 0);
  mark(c, "dim", "basic");
  declare(c, "dim", "Dim");

  addOffset(c, "rad_minor", "float32", glMethod(rvx_gl_gridshape_rad_minor), offsetof(t_rvx_gl_gridshape, rad_minor));
  declare(c, "rad_minor", "Radius Minor");

  addOffset(c, "gridmode", "char", glMethod(rvx_gl_gridshape_gridmode), offsetof(t_rvx_gl_gridshape, gridmode));
  class_attr_addattr_parse(c, "gridmode", "style", vs_symbol, 0, "enumindex");
  // The menu position is the stored value, so the order of the two names has to match indexGrid:
  // quads at 0, triangles at 1.
  const std::string modes = std::string(gensym_tr("quadgrid")->s_name) + " " + gensym_tr("trigrid")->s_name;
  class_attr_addattr_parse(c, "gridmode", "enumvals", vs_atom, 0, modes.c_str());
  declare(c, "gridmode", "Grid Mode");

  for (const char *name : {"displaylist", "cache_mode"}) {
    rvx_class_addattr(c, attribute_new(name, vs_long, RVX_ATTR_FLAGS, glMethod(object_attr_obsolete_getter),
                                       glMethod(rvx_gl_unsupported)));
    // The second attempt runs only when the class still lacks the attribute, so each name is
    // accepted either way.
    if (!class_attr_get(c, gensym(name)))
      class_addattr(c, attribute_new(name, vs_long, RVX_ATTR_FLAGS, glMethod(object_attr_obsolete_getter),
                                     glMethod(object_attr_obsolete_setter)));
    mark(c, name, "obsolete");
    mark(c, name, "invisible");
  }

  // The drawto and colour attributes are not added here but looked up on the class, so the 3D
  // setup has to come before this function.
  if (t_object *drawto = class_attr_get(c, vs_drawto))
    rvx_attr_addfilterset_proc(drawto, glMethod(rvx_gl_gridshape_drawto_filter));
  for (const char *name : {"color", "gl_color"})
    if (t_object *a = class_attr_get(c, gensym(name)))
      object_method(a, vs_setmethod, vs_set, glMethod(rvx_gl_gridshape_color_set));
}

void addMethods(void *c) {
  rvx_class_addmethod(c, glMethod(mDraw), "ob3d_draw", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(rvx_gl_gridshape_dest_closing), "dest_closing", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(rvx_gl_gridshape_dest_changed), "dest_changed", RVX_METHOD_CANT, 0L);
  auto *cls = static_cast<t_class *>(c);
  // The sticky attribute applies to each method added until it is cleared, so "rebuild" alone is
  // marked undocumented. A method inserted between the two calls would be marked too.
  class_sticky(cls, vs_sticky_method, vs_undocumented, attribute_new_parse("undocumented", vs_long, 0, "1"));
  rvx_class_addmethod(c, glMethod(mRebuild), "rebuild", RVX_METHOD_PUBLIC, 0L);
  class_sticky_clear(cls, vs_sticky_method, nullptr);
  rvx_class_addmethod(c, glMethod(mRebuild), "rebuild_geometry", RVX_METHOD_PUBLIC, 0L);
  rvx_class_addmethod(c, glMethod(mGetGeometry), "get_geometry", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mRegister), "register", (long)atomtype_sym, 0L);
  rvx_class_addmethod(c, glMethod(mGetCache), "get_cache", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mMultipleBegin), "multiple_draw_begin", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mMultipleEnd), "multiple_draw_end", RVX_METHOD_CANT, 0L);
}

}  // namespace

extern "C" {

t_zel_err rvx_gl_gridshape_init(void) {
  vek::symbolsInit();
  if (g_class) return kVekNone;
  // Needed first, as resubmit creates its geometry by class name.
  if (rvx_gl_geometry_init() != kVekNone) return kVekEror;
  void *c = rvx_class_new(vs_rvx_gl_gridshape, glMethod(rvx_gl_gridshape_new), glMethod(rvx_gl_gridshape_free),
                          sizeof(t_rvx_gl_gridshape), (long)atomtype_defsym, 0L);
  if (!c) return kVekEror;
  if (!rvx_ob3d_setup(c, offsetof(t_rvx_gl_gridshape, ob3d), 0)) return kVekEror;
  addAttributes(static_cast<t_class *>(c));
  addMethods(c);
  rvx_class_register(c);
  // Assigned by position, so this list has to follow the field order of Shapes.
  g_shapes = {vs_plane, vs_cube,     vs_opencube, vs_circle, vs_opencylinder,
              vs_torus, vs_cylinder, vs_capsule,  vs_cone,   vs_sphere};
  // Set only now, so an init that failed earlier can be tried again, while later calls return at
  // once.
  g_class = c;
  return kVekNone;
}

t_zel_err rvx_gl_gridshape_draw(t_rvx_gl_gridshape *x) {
  if (!x) return kVekInvp;
  if (x->rebuild) rebuildNow(x);
  // Checked after the rebuild, which already indexes with the current mode and lowers this flag,
  // so the work is not done twice. Without a geometry the flag stays up.
  if (x->gridmode_changed && x->geometry) {
    indexGrid(x);
    x->gridmode_changed = 0;
  }
  if (x->geometry) rvx_ob3d_draw_geometry(x->ob3d, &x->geometry->ob);
  return kVekNone;
}

void rvx_gl_gridshape_recalc(t_rvx_gl_gridshape *x) {
  t_object *m = vertexMatrix(x);
  if (!m) return;
  t_rvx_matrix_info info;
  object_method(m, _rvx_sym_getinfo, &info);
  gs::Grid g{};
  object_method(m, _rvx_sym_getdata, &g.data);
  g.columns = x->dim[0];
  g.rows = x->dim[1];
  // The step between rows comes from the matrix, not from columns * 60, since a matrix may pad its
  // rows.
  g.rowstride = info.dimstride[1];
  g.rad_minor = x->rad_minor;
  // The colour is written into each vertex, so it is fetched before the generator runs.
  rvx_gl_gridshape_get_color(x, g.color);
  ++x->vertex_passes;
  const gs::Result done = runGenerator(x, g);
  // "Nothing" means the matrix still holds the previous surface, so the flag that goes with that
  // surface is kept.
  if (done != gs::Result::nothing) x->tangents_by_geometry = done == gs::Result::geometryTangents ? 1 : 0;
}

// Makes a new geometry from the matrix instead of refilling the old one. The old one is freed with
// GL calls, so the context has to be current.
void rvx_gl_gridshape_resubmit(t_rvx_gl_gridshape *x) {
  t_object *m = vertexMatrix(x);
  if (!m) return;
  t_rvx_matrix_info info;
  object_method(m, _rvx_sym_getinfo, &info);
  char *data = nullptr;
  object_method(m, _rvx_sym_getdata, &data);
  t_rvx_gl_buffer_data record{};
  // A 20 by 20 grid gives 20 * 20 * 60 = 24000 bytes.
  rvx_gl_buffer_data_create_tagged(&record, rvx_gl_gridshape_buffer_tags, (int64_t)x->dim[0] * x->dim[1] * kVertexBytes,
                                   data);
  freeGeometry(x, false);
  x->geometry = static_cast<t_rvx_gl_geometry *>(rvx_object_new(vs_rvx_gl_geometry));
  if (x->geometry) {
    t_rvx_gl_buffer_data *records[1] = {&record};
    object_method(x->geometry, vs_setdata, (void *)1, records);
    indexGrid(x);
    // Last, once the geometry has both its vertices and its indices. Surfaces that wrote their own
    // tangents skip it, so theirs are not replaced.
    if (x->tangents_by_geometry) object_method(x->geometry, vs_calc_tangents, (void *)0);
  }
  // Outside the branch above, so the record is released even when no geometry could be made.
  rvx_gl_buffer_data_destroy_tagged(&record);
  x->gridmode_changed = 0;
}

}  // extern "C"
