// The platonic-solid object "rvx_gl_plato": one of the five regular solids,
// copied from a fixed triangle table into the vertex matrix of a chunk,
// flat-shaded with one normal per triangle, and drawn as a geometry.
#include <cmath>
#include <cstring>

#include "engine/core/gl_geometry_internal.h"
#include "engine/core/gl_internal.h"
#include "engine/core/gl_state_internal.h"
#include "engine/core/ob3d_internal.h"
#include "engine/objects/shapes/plato_internal.h"
#include "rvx/rvx_global.h"

namespace {

using vek::glMethod;

// Turns a shape number from 1 to 5 into a drawable geometry. The constructor, a changed shape and
// a draw that finds no geometry go through rvx_gl_plato_resubmit, which copies the solid's table
// into a new chunk, adds normals and hands the buffer and its matrix to a new geometry. A null
// geometry pointer is the signal that a rebuild is due: dest_closing clears it and the next draw
// tries to fill it again.
void *g_class = nullptr;

constexpr float kG = 0.618034f;
constexpr float kGG = 1.618034f;
constexpr float kA = 0.707107f;

// Triangles of every solid, three records of x, y, z, s, t each. The square
// faces (Q1..Q4) are (Q1, Q2, Q3) and (Q4, Q3, Q2); the pentagons (Q1..Q5)
// add (Q4, Q2, Q5).
#include "engine/core/gl_symbols.h"
#include "engine/objects/shapes/plato_tables.inc"

// A table record has five floats but a matrix vertex has eight, so a solid is copied vertex by
// vertex, not as one block. A table of 60 floats gives 60 / 5 = 12 vertices, which is four
// triangles.
constexpr long kRecordFloats = 5;

// What a rebuild answers when the chunk or the geometry cannot be made.
constexpr t_zel_err kMemo = vekCode("MEMO");

struct Solid {
  const float *vertex_data;
  long num_vertices;
};

// Ordered by shape number minus one, so the order must follow the numbers in the setter's name
// list. The counts rest on sizeof, which needs the tables to be real arrays, not pointers.
const Solid kSolids[5] = {
    {tetra_v, (long)(sizeof tetra_v / sizeof(float) / kRecordFloats)},
    {cube_v, (long)(sizeof cube_v / sizeof(float) / kRecordFloats)},
    {octa_v, (long)(sizeof octa_v / sizeof(float) / kRecordFloats)},
    {dodec_v, (long)(sizeof dodec_v / sizeof(float) / kRecordFloats)},
    {icosa_v, (long)(sizeof icosa_v / sizeof(float) / kRecordFloats)},
};

// Position, texture coordinate, normal: 32 bytes a vertex.
const int32_t rvx_gl_plato_buffer_tags[] = {2, 22, 3, 21, 4, 22, 0};

// Names are forgotten before the free when the object's context could not be made current.
// Clearing the pointer makes a second call do nothing and lets the next draw rebuild.
void freeGeometry(t_rvx_gl_plato *x, bool contextGone) {
  if (!x->geometry) return;
  if (contextGone) rvx_gl_geometry_forget_names(x->geometry);
  rvx_gl_geometry_free(x->geometry);
  x->geometry = nullptr;
}

// ---- attribute

t_zel_err rvx_gl_plato_shape_set(t_rvx_gl_plato *x, t_object *, long count, t_atom *atoms) {
  if (count < 1 || !atoms) return kVekNone;
  const t_atom_long before = x->shape;
  const long type = atom_gettype(atoms);
  if (type == atomtype_long || type == atomtype_float) {
    const t_atom_long k = atom_getlong(atoms);
    // Out-of-range numbers are clamped, not refused: 0 and -3 give 1, 9 gives 5.
    x->shape = k < 2 ? 1 : k > 4 ? 5 : k;
  } else if (type == atomtype_sym) {
    struct Name {
      const char *name;
      t_atom_long shape;
    };
    static const Name names[] = {{"tetrahedron", 1}, {"tetra", 1},        {"hexahedron", 2}, {"hexa", 2},
                                 {"cube", 2},        {"octahedron", 3},   {"octa", 3},       {"dodecahedron", 4},
                                 {"dodeca", 4},      {"icosahedron", 5},  {"icosa", 5}};
    t_symbol *s = atom_getsym(atoms);
    // Symbols are unique per name, so comparing pointers compares names. An unlisted name matches
    // no entry, leaves shape as it was and so causes no rebuild.
    for (const Name &n : names)
      if (s == gensym(n.name)) x->shape = n.shape;
  } else {
    rvx_gl_object_error(&x->ob, "rvx.gl.plato: shape argument must be the platonic solid's name or number (1-5).");
    return kVekNone;
  }
  // A failed rebuild leaves no geometry: nothing is drawn until one succeeds.
  if (x->shape != before) rvx_gl_plato_resubmit(x);
  return kVekNone;
}

// ---- messages

void *mDraw(t_rvx_gl_plato *x) { return (void *)(t_ptr_int)rvx_gl_plato_draw(x); }
void *mDestChanged(t_rvx_gl_plato *) { return nullptr; }
void *mDestClosing(t_rvx_gl_plato *x) {
  freeGeometry(x, false);
  return nullptr;
}
void *mGetGeometry(t_rvx_gl_plato *x) { return x->geometry; }
void *mRegister(t_rvx_gl_plato *x, t_symbol *name) { return rvx_object_register(x, name); }

// ---- class

void *rvx_gl_plato_new(t_symbol *context) {
  auto *x = static_cast<t_rvx_gl_plato *>(rvx_object_alloc(g_class));
  if (!x) return nullptr;
  if (!rvx_ob3d_new(&x->ob, context ? context : vs_empty)) {
    object_free(x);
    return nullptr;
  }
  x->chunk = nullptr;
  x->shape = 1;
  x->geometry = nullptr;
  if (rvx_gl_plato_resubmit(x) != kVekNone) rvx_gl_object_error(&x->ob, "rvx.gl.plato: couldn't make primitive!");
  return x;
}

// The geometry goes first, while ob3d can still make its context current, and the caller's context
// is put back afterwards.
void rvx_gl_plato_free(t_rvx_gl_plato *x) {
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

}  // namespace

extern "C" {

t_zel_err rvx_gl_plato_init(void) {
  vek::symbolsInit();
  if (g_class) return kVekNone;
  if (rvx_gl_geometry_init() != kVekNone) return kVekEror;
  void *c = rvx_class_new(vs_rvx_gl_plato, glMethod(rvx_gl_plato_new), glMethod(rvx_gl_plato_free),
                          sizeof(t_rvx_gl_plato), (long)atomtype_defsym, 0L);
  if (!c) return kVekEror;
  if (!rvx_ob3d_setup(c, offsetof(t_rvx_gl_plato, ob3d), 0)) return kVekEror;
  auto *cls = static_cast<t_class *>(c);
  t_object *a = attr_offset_new("shape", vs_long, RVX_ATTR_FLAGS, nullptr, glMethod(rvx_gl_plato_shape_set),
                                offsetof(t_rvx_gl_plato, shape));
  class_addattr(cls, a);
  class_attr_addattr_parse(cls, "shape", "style", vs_symbol, 0, "enumindex");
  // The position in the list is the value: none fills place 0, so tetra falls on 1 and icosa on 5.
  // A value of 0 is clamped to 1 by the setter.
  class_attr_addattr_parse(cls, "shape", "enumvals", vs_atom, 0, "none tetra hexa octa dodeca icosa");
  class_attr_addattr_parse(cls, "shape", "basic", vs_long, 0, "1");
  class_attr_addattr_parse(cls, "shape", "label", vs_symbol, 0, "\"Shape\"");
  rvx_class_addmethod(c, glMethod(mDraw), "ob3d_draw", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mDestChanged), "dest_changed", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mDestClosing), "dest_closing", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mGetGeometry), "get_geometry", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mRegister), "register", (long)atomtype_sym, 0L);
  rvx_class_register(c);
  g_class = c;
  return kVekNone;
}

// The normal is (w - v) x (u - v), which points towards a viewer who sees u, v, w run
// counter-clockwise: (0,0,0), (1,0,0), (0,1,0) give (0,0,1). Vertices past the last full triple
// are left alone, and stride_floats must be at least 8 because floats 5 to 7 are written.
void rvx_gl_plato_gennormals(float *data, long stride_floats, long count) {
  for (long k = 0; k + 2 < count; k += 3) {
    float *u = data + k * stride_floats, *v = u + stride_floats, *w = v + stride_floats;
    const float a[3] = {w[0] - v[0], w[1] - v[1], w[2] - v[2]};
    const float b[3] = {u[0] - v[0], u[1] - v[1], u[2] - v[2]};
    float n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // A triangle with no area has length 0; skipping the division keeps its normal at zero instead
    // of NaN.
    if (len > 0.f)
      for (float &c : n) c /= len;
    for (float *p : {u, v, w}) std::memcpy(p + 5, n, sizeof n);
  }
}

t_zel_err rvx_gl_plato_resubmit(t_rvx_gl_plato *x) {
  // Clamped here too, as this function can be called without passing through the setter: shape 4
  // gives index 3, the dodecahedron.
  const long index = x->shape < 1 ? 0 : x->shape > 5 ? 4 : (long)x->shape - 1;
  const Solid &solid = kSolids[index];
  rvx_glchunk_delete(x->chunk);
  x->chunk = rvx_glchunk_new(vs_triangles, kPlatoPlanes, solid.num_vertices, 0);
  if (!x->chunk) return kMemo;
  t_object *m = x->chunk->m_vertex;
  char *data = nullptr;
  object_method(m, _rvx_sym_getdata, &data);
  t_rvx_matrix_info info;
  object_method(m, _rvx_sym_getinfo, &info);
  const long stride = info.dimstride[0];
  if (!data || stride < kPlatoPlanes * (long)sizeof(float) || info.size < solid.num_vertices * stride)
    return kMemo;
  // Fills the first 20 bytes of each vertex. The normals pass writes the other three floats from
  // these positions, so it must come after.
  for (long k = 0; k < solid.num_vertices; ++k)
    std::memcpy(data + k * stride, solid.vertex_data + k * kRecordFloats, kRecordFloats * sizeof(float));
  rvx_gl_plato_gennormals(reinterpret_cast<float *>(data), stride / (long)sizeof(float), solid.num_vertices);

  t_rvx_gl_buffer_data record{};
  rvx_gl_buffer_data_create_tagged(&record, rvx_gl_plato_buffer_tags, (int64_t)solid.num_vertices * stride, data);
  freeGeometry(x, false);
  x->geometry = static_cast<t_rvx_gl_geometry *>(rvx_object_new(vs_rvx_gl_geometry));
  if (x->geometry) {
    t_rvx_gl_buffer_data *records[1] = {&record};
    object_method(x->geometry, vs_setdata, (void *)1, records);
    object_method(x->geometry, vs_rvx_matrix, m, (void *)0);
    object_method(x->geometry, vs_calc_tangents, (void *)0);
  }
  rvx_gl_buffer_data_destroy_tagged(&record);
  return x->geometry ? kVekNone : kMemo;
}

t_zel_err rvx_gl_plato_draw(t_rvx_gl_plato *x) {
  if (!x) return kVekInvp;
  // The result can be ignored: after a failed rebuild the pointer is still null, this frame draws
  // nothing and the next draw tries again.
  if (!x->geometry) rvx_gl_plato_resubmit(x);
  if (x->geometry) rvx_ob3d_draw_geometry(x->ob3d, &x->geometry->ob);
  return kVekNone;
}

}  // extern "C"
