// The iso-surface object "rvx_gl_isosurf". Setters only store values and
// raise the dirty flag (and the set-up flag when the sampling grid must be
// built again); the surface is polygonised at the next draw.
#include <cstring>
#include <string>

#include "engine/core/gl_internal.h"
#include "engine/core/gl_mesh_internal.h"
#include "engine/core/gl_state_internal.h"
#include "engine/core/gl_symbols.h"
#include "engine/objects/shapes/isosurf_internal.h"
#include "rvx/rvx_global.h"

namespace {

using vek::glMethod;

// Init sets this only after the class is registered, so a second init returns at once while one
// that failed half way can be run again.
void *g_class = nullptr;

// Each list ends with 0. The second leaves out the pair 4, 22, which describes the normal, and so
// fits the shorter rows that drawTriangles packs when autonormals is off.
const int32_t rvx_gl_isosurf_tags[] = {2, 22, 3, 21, 4, 22, 5, 23, 0};
const int32_t rvx_gl_isosurf_nonormal_tags[] = {2, 22, 3, 21, 5, 23, 0};

struct Symbols {
  t_symbol *cubes, *tetra, *none, *normal, *sample;
};
// Filled by init before an object can be created. The code compares these by pointer, so they have
// to be the interned symbols.
Symbols g_sym;

// The geometry reads the buffer in place: it goes first.
void releaseGeometry(t_rvx_gl_isosurf *x) {
  if (x->geometry) rvx_gl_geometry_free(x->geometry);
  if (x->buffer) sysmem_freeptr(x->buffer);
  // Draw calls this function whenever new_field is set, so clearing it here makes that release
  // happen once per received matrix.
  x->new_field = 0;
  x->geometry = nullptr;
  x->buffer = nullptr;
  // A zero size with a null buffer makes the next drawTriangles allocate afresh.
  x->buffer_size = 0;
}

// A chunk of `rows` rows, or null when the matrix cannot hold them.
t_rvx_glchunk *newChunk(int64_t rows) {
  // The tests run left to right: a capacity of -1 stops at the first, and the byte product is only
  // formed once rows is within the matrix limit. One row takes 12 * 4 = 48 bytes.
  if (rows < 1 || rows > RVX_MATRIX_MAX_DIM || rows * kIsosurfPlanes * (int64_t)sizeof(float) > RVX_MATRIX_MAX_BYTES)
    return nullptr;
  t_rvx_glchunk *c = rvx_glchunk_grid_new(vs_quad_grid, kIsosurfPlanes, 1, (long)rows);
  if (!c) return nullptr;
  // The size is read back because capacity is taken from the number asked for. A matrix that came
  // out smaller would be written past its end.
  t_rvx_matrix_info info;
  object_method(c->m_vertex, _rvx_sym_getinfo, &info);
  if (info.dimcount < 2 || info.dim[1] != rows) {
    rvx_glchunk_delete(c);
    return nullptr;
  }
  return c;
}

// Makes the chunk for a mode and dim; false, with the old chunk kept, when
// it cannot be made. An unknown mode keeps the chunk as it is.
bool remakeChunk(t_rvx_gl_isosurf *x, t_symbol *mode, const t_atom_long dim[3]) {
  const int64_t rows = rvx_gl_isosurf_capacity(mode, dim);
  if (rows == 0) return true;
  // A capacity of -1 ends up here as null, the same as a chunk that could not be made.
  t_rvx_glchunk *c = rows > 0 ? newChunk(rows) : nullptr;
  if (!c) return false;
  // The old chunk goes only once its replacement exists, so a failed change leaves chunk and
  // capacity as a matching pair.
  rvx_glchunk_delete(x->chunk);
  x->chunk = c;
  x->capacity = rows;
  return true;
}

// The base's colour is the fallback. The object's own "color" attribute replaces it only when it
// yields exactly four values. The atoms come from the attribute call and are freed here even if
// their count was wrong.
void getColor(t_rvx_gl_isosurf *x, float *rgba) {
  ob3d_get_color(x->ob3d, rgba);
  long count = 0;
  t_atom *atoms = nullptr;
  if (object_attr_getvalueof(x, vs_color, &count, &atoms) == KERR_NONE && count == 4 && atoms)
    for (int i = 0; i < 4; ++i) rgba[i] = (float)atom_getfloat(atoms + i);
  if (atoms) sysmem_freeptr(atoms);
}

// Repacks the first n rows of the chunk's matrix, one vertex per row, into the tight buffer that
// the geometry reads. Any early return leaves the chunk itself untouched, so matrix output does
// not depend on this step.
void drawTriangles(t_rvx_gl_isosurf *x, t_object *m, int64_t n) {
  t_rvx_matrix_info info;
  object_method(m, _rvx_sym_getinfo, &info);
  char *data = nullptr;
  object_method(m, _rvx_sym_getdata, &data);
  if (!data) return;
  float color[4];
  getColor(x, color);
  // Three position, two texture, three normal and four colour floats make 12, or 9 without the
  // normal. Three rows therefore need 144 or 108 bytes.
  const int64_t floats = x->autonormals ? 12 : 9;
  const int64_t need = n * floats * (int64_t)sizeof(float);
  // The buffer only grows. Growing it has to drop the geometry as well, since that still points
  // into the old memory. An empty surface allocates one byte, so a null pointer still means
  // failure.
  if (need > x->buffer_size || !x->buffer) {
    releaseGeometry(x);
    x->buffer = static_cast<float *>(sysmem_newptr((t_ptr_size)(need > 0 ? need : 1)));
    if (!x->buffer) return;
    x->buffer_size = need;
  }
  float *out = x->buffer;
  const long rowstride = info.dimstride[1];
  for (int64_t r = 0; r < n; ++r) {
    // Positions are moved by half a unit on each axis, so a stored 0.5 lands on the origin and a
    // stored 0 on -0.5.
    const float *row = reinterpret_cast<const float *>(data + r * rowstride);
    *out++ = row[0] - 0.5f;
    *out++ = row[1] - 0.5f;
    *out++ = row[2] - 0.5f;
    *out++ = row[3];
    *out++ = row[4];
    if (x->autonormals)
      for (int c = 5; c < 8; ++c) *out++ = row[c];
    // With "none" all vertices share the colour read above; any other symbol takes planes 8 to 11
    // of the row.
    const float *rgba = x->autocolor == g_sym.none ? color : row + 8;
    for (int c = 0; c < 4; ++c) *out++ = rgba[c];
  }
  // A buffer kept from a larger surface has stale vertices after the new ones. If it holds 288
  // bytes and 144 are written, the other 144 are zeroed.
  const int64_t written = (int64_t)((char *)out - (char *)x->buffer);
  if (written < x->buffer_size) std::memset((char *)x->buffer + written, 0, (size_t)(x->buffer_size - written));
  if (!x->geometry) x->geometry = static_cast<t_rvx_gl_geometry *>(rvx_object_new(vs_rvx_gl_geometry));
  if (!x->geometry) return;
  t_rvx_gl_buffer_data record{};
  rvx_gl_buffer_data_create_tagged(&record, x->autonormals ? rvx_gl_isosurf_tags : rvx_gl_isosurf_nonormal_tags,
                                   need, x->buffer);
  // The buffer stays with this object, which frees it in releaseGeometry, so destroying the record
  // below must not free it too.
  record.flags |= RVX_GL_BUFFER_DATA_NOT_OWNED;
  t_rvx_gl_buffer_data *records[1] = {&record};
  object_method(x->geometry, vs_setdata, (void *)1, records);
  rvx_gl_buffer_data_destroy_tagged(&record);
}

// ---- setters

t_zel_err setMode(t_rvx_gl_isosurf *x, t_object *, long count, t_atom *atoms) {
  if (!x) return kVekInvp;
  if (count < 1 || !atoms) return kVekNone;
  t_symbol *mode = atom_getsym(atoms);
  // Setting the current mode again costs nothing: no new chunk and no new march.
  if (mode == x->mode) return kVekNone;
  // The chunk is remade before the mode is stored, so on failure the old mode, chunk and capacity
  // still belong together and the message can name both modes.
  if (!remakeChunk(x, mode, x->dim)) {
    rvx_gl_object_error(&x->ob, "rvx.gl.isosurf: dim %lld %lld %lld is too large for mode %s; keeping mode %s",
                        (long long)x->dim[0], (long long)x->dim[1], (long long)x->dim[2], mode->s_name,
                        x->mode->s_name);
    return kVekEror;
  }
  // An unknown symbol also gets here, because remakeChunk accepts it and keeps the old chunk.
  x->mode = mode;
  x->setup = 1;
  x->dirty = 1;
  return kVekNone;
}

// Missing, zero and negative entries keep their present value: "30 0" on a 20 20 20 grid gives 30
// 20 20. Entries after the third are ignored.
t_zel_err setDim(t_rvx_gl_isosurf *x, t_object *, long count, t_atom *atoms) {
  if (!x) return kVekInvp;
  if (count < 1 || !atoms) return kVekNone;
  t_atom_long dim[3] = {x->dim[0], x->dim[1], x->dim[2]};
  bool changed = false;
  for (long a = 0; a < count && a < 3; ++a) {
    const t_atom_long v = atom_getlong(atoms + a);
    if (v > 0 && v != dim[a]) {
      dim[a] = v;
      changed = true;
    }
  }
  if (!changed) return kVekNone;
  // The new dim is tried on a local copy, so a refused size changes neither the fields nor the
  // chunk.
  if (!remakeChunk(x, x->mode, dim)) {
    rvx_gl_object_error(&x->ob, "rvx.gl.isosurf: dim %lld %lld %lld is more than a surface can hold; keeping %lld %lld %lld",
                        (long long)dim[0], (long long)dim[1], (long long)dim[2], (long long)x->dim[0],
                        (long long)x->dim[1], (long long)x->dim[2]);
    return kVekEror;
  }
  for (int a = 0; a < 3; ++a) {
    x->dim[a] = dim[a];
    // One cube's edge in a unit-wide volume: dim 20 gives 0.05. It has to be updated together with
    // dim.
    x->cube_size[a] = (float)(1.0 / (double)dim[a]);
  }
  x->setup = 1;
  x->dirty = 1;
  return kVekNone;
}

// Colour does not affect the sampling grid, so only dirty is raised. The symbol is stored
// unchecked, and drawTriangles treats anything but "none" as colour by row.
t_zel_err setAutocolor(t_rvx_gl_isosurf *x, t_object *, long count, t_atom *atoms) {
  if (!x) return kVekInvp;
  if (count < 1 || !atoms) return kVekNone;
  t_symbol *s = atom_getsym(atoms);
  if (s != x->autocolor) {
    x->autocolor = s;
    x->dirty = 1;
  }
  return kVekNone;
}

// The comparison uses the value before it is cut to an integer, so 0.5 against a stored 1 is a
// change and stores 0.
t_zel_err setAutonormals(t_rvx_gl_isosurf *x, t_object *, long count, t_atom *atoms) {
  if (!x) return kVekInvp;
  if (count < 1 || !atoms) return kVekNone;
  const double v = atom_getfloat(atoms);
  if (v != (double)x->autonormals) {
    x->autonormals = (t_atom_long)v;
    x->setup = 1;
    x->dirty = 1;
  }
  return kVekNone;
}

// A new level raises dirty alone and keeps the sampling grid, unlike epsilon, mode and dim.
t_zel_err setIsolevel(t_rvx_gl_isosurf *x, t_object *, long count, t_atom *atoms) {
  if (!x) return kVekInvp;
  if (count < 1 || !atoms) return kVekNone;
  const float v = (float)atom_getfloat(atoms);
  if (v != x->isolevel) {
    x->isolevel = v;
    x->dirty = 1;
  }
  return kVekNone;
}

// Raises the set-up flag as well as dirty, so the sampling grid is built again before the next
// march.
t_zel_err setEpsilon(t_rvx_gl_isosurf *x, t_object *, long count, t_atom *atoms) {
  if (!x) return kVekInvp;
  if (count < 1 || !atoms) return kVekNone;
  const float v = (float)atom_getfloat(atoms);
  if (v != x->epsilon) {
    x->epsilon = v;
    x->setup = 1;
    x->dirty = 1;
  }
  return kVekNone;
}

t_zel_err refuseSet(t_rvx_gl_isosurf *, t_object *, long, t_atom *) { return kVekEror; }

// ---- messages

void *mDraw(t_rvx_gl_isosurf *x) { return (void *)(t_ptr_int)rvx_gl_isosurf_draw(x); }
// Serves both "dest_changed" and "dest_closing". Dirty must be raised with the release, because
// draw makes a geometry only on its dirty path and would otherwise show nothing.
void *mDestChanged(t_rvx_gl_isosurf *x) {
  releaseGeometry(x);
  x->dirty = 1;
  return nullptr;
}
void *mGetGeometry(t_rvx_gl_isosurf *x) { return x->geometry; }
void *mRegister(t_rvx_gl_isosurf *x, t_symbol *name) { return rvx_object_register(x, name); }

void mMatrix(t_rvx_gl_isosurf *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 1 || !argv) return;
  t_symbol *name = atom_getsym(argv);
  auto *m = static_cast<t_object *>(rvx_object_findregistered(name));
  if (!m || rvx_object_classname(m) != vs_rvx_matrix) {
    rvx_gl_object_error(&x->ob, "rvx.gl.isosurf: couldn't get matrix object!");
    return;
  }
  // The source stays locked from reading its info to the end of the copy, then gets back the lock
  // state it had before.
  const long locked = (long)(t_ptr_int)object_method(m, _rvx_sym_lock, (void *)1);
  t_rvx_matrix_info info;
  object_method(m, _rvx_sym_getinfo, &info);
  // The field takes the source's size and planes but is always float32. It is a copy, so later
  // changes to the source are seen only after another message.
  info.type = _rvx_sym_float32;
  // The old field goes first; if the new one cannot be made, field stays null and evaluation
  // returns an error.
  if (x->field) object_free(x->field);
  x->field = static_cast<t_object *>(rvx_object_new(vs_rvx_matrix, &info));
  if (x->field) object_method(x->field, _rvx_sym_frommatrix, m, nullptr);
  object_method(m, _rvx_sym_lock, (void *)(t_ptr_int)locked);
  x->new_field = 1;
  x->setup = 1;
  x->dirty = 1;
}

// ---- class

void *rvx_gl_isosurf_new(t_symbol *context) {
  auto *x = static_cast<t_rvx_gl_isosurf *>(rvx_object_alloc(g_class));
  if (!x) return nullptr;
  x->mode = g_sym.cubes;
  x->autocolor = g_sym.none;
  x->autonormals = 1;
  x->trianglecount = 0;
  x->isolevel = 1.0f;
  x->epsilon = 0.12f;
  for (int a = 0; a < 3; ++a) {
    x->dim[a] = 20;
    // This is 1 / 20 and must agree with the dim above, since setDim computes it only when a dim
    // changes.
    x->cube_size[a] = 0.05f;
    x->origin[a] = 0.f;
  }
  x->setup = 1;
  x->dirty = 1;
  x->chunk = newChunk(rvx_gl_isosurf_capacity(x->mode, x->dim));
  x->capacity = x->chunk ? rvx_gl_isosurf_capacity(x->mode, x->dim) : 0;
  if (!x->chunk || !rvx_ob3d_new(&x->ob, context ? context : vs_empty)) {
    // The free method runs on a half-built object here, possibly without its ob3d, which is why it
    // tests that pointer before use.
    object_free(x);
    return nullptr;
  }
  return x;
}

void rvx_gl_isosurf_free(t_rvx_gl_isosurf *x) {
  // GL names can only be deleted in the context that owns them. If it cannot be made current, the
  // geometry forgets its names first, so that freeing it deletes nothing in another context.
  if (x->geometry) {
    t_rvx_gl_context *previous = rvx_gl_get_context();
    const bool current = x->ob3d && rvx_ob3d_set_context(&x->ob) == kVekNone;
    if (!current) rvx_gl_geometry_forget_names(x->geometry);
    x->dirty = 1;
    releaseGeometry(x);
    if (current) rvx_gl_set_context(previous);
  }
  // Covers a buffer whose geometry could not be made; after the branch above it is already null.
  if (x->buffer) sysmem_freeptr(x->buffer);
  x->buffer = nullptr;
  rvx_glchunk_delete(x->chunk);
  x->chunk = nullptr;
  if (x->cubes) sysmem_freeptr(x->cubes);
  if (x->points) sysmem_freeptr(x->points);
  x->cubes = nullptr;
  x->points = nullptr;
  if (x->field) object_free(x->field);
  x->field = nullptr;
  // Goes last, because switching to the object's context above needs the ob3d.
  if (x->ob3d) rvx_ob3d_free(&x->ob);
}

void label(t_class *c, const char *name, const char *text) {
  class_attr_addattr_parse(c, name, "label", vs_symbol, 0, (std::string("\"") + text + "\"").c_str());
}

void addAttributes(t_class *c) {
  struct A {
    const char *name, *type;
    method setter;
    long offset;
    const char *label;
  };
  const A attrs[] = {
      {"mode", "symbol", glMethod(setMode), (long)offsetof(t_rvx_gl_isosurf, mode), "Mode"},
      {"autocolor", "symbol", glMethod(setAutocolor), (long)offsetof(t_rvx_gl_isosurf, autocolor), "Autocolor"},
      {"autonormals", "long", glMethod(setAutonormals), (long)offsetof(t_rvx_gl_isosurf, autonormals), "Autonormals"},
      {"isolevel", "float32", glMethod(setIsolevel), (long)offsetof(t_rvx_gl_isosurf, isolevel), "Isolevel"},
      {"epsilon", "float32", glMethod(setEpsilon), (long)offsetof(t_rvx_gl_isosurf, epsilon), "Epsilon"},
  };
  // The null getter leaves reading to the offset, while each setter decides which flags a change
  // raises.
  for (const A &a : attrs) {
    class_addattr(c, attr_offset_new(a.name, gensym(a.type), RVX_ATTR_FLAGS, nullptr, a.setter, a.offset));
    label(c, a.name, a.label);
  }
  class_addattr(c, attr_offset_array_new("dim", vs_long, 3, RVX_ATTR_FLAGS, nullptr, glMethod(setDim), 0,
                                         offsetof(t_rvx_gl_isosurf, dim)));
  label(c, "dim", "Dim");
  class_attr_addattr_parse(c, "mode", "style", vs_symbol, 0, "enum");
  class_attr_addattr_parse(c, "mode", "enumvals", vs_atom, 0, "cubes tetra");
  class_attr_addattr_parse(c, "autocolor", "style", vs_symbol, 0, "enum");
  class_attr_addattr_parse(c, "autocolor", "enumvals", vs_atom, 0, "none normal sample");
  class_attr_addattr_parse(c, "autonormals", "style", vs_symbol, 0, "onoff");
  for (const char *name : {"mode", "isolevel", "epsilon"}) class_attr_addattr_parse(c, name, "basic", vs_long, 0, "1");

  rvx_class_addattr(c, attribute_new("displaylist", vs_long, RVX_ATTR_FLAGS, glMethod(object_attr_obsolete_getter),
                                     glMethod(rvx_gl_unsupported)));
  // Adds the attribute if the call above left the class without one, so the two settings below
  // have something to apply to.
  if (!class_attr_get(c, vs_displaylist))
    class_addattr(c, attribute_new("displaylist", vs_long, RVX_ATTR_FLAGS, glMethod(object_attr_obsolete_getter),
                                   glMethod(object_attr_obsolete_setter)));
  class_attr_addattr_parse(c, "displaylist", "obsolete", vs_long, 0, "1");
  class_attr_addattr_parse(c, "displaylist", "invisible", vs_long, 0, "1");

  // Written by the polygonisation alone: a set from outside is refused.
  class_addattr(
      c, attr_offset_new("trianglecount", vs_long, RVX_ATTR_FLAGS | RVX_ATTR_SET_OPAQUE_USER | RVX_ATTR_SET_OPAQUE,
                         nullptr, glMethod(refuseSet), offsetof(t_rvx_gl_isosurf, trianglecount)));
}

}  // namespace

extern "C" {

t_zel_err rvx_gl_isosurf_init(void) {
  // Comes before the guard and everything else, since the class name and g_sym are read from these
  // symbols.
  vek::symbolsInit();
  if (g_class) return kVekNone;
  if (rvx_gl_geometry_init() != kVekNone) return kVekEror;
  g_sym = {vs_cubes, vs_tetra, vs_none, vs_normal, vs_sample};
  void *c = rvx_class_new(vs_rvx_gl_isosurf, glMethod(rvx_gl_isosurf_new), glMethod(rvx_gl_isosurf_free),
                          sizeof(t_rvx_gl_isosurf), (long)atomtype_defsym, 0L);
  if (!c) return kVekEror;
  if (!rvx_ob3d_setup(c, offsetof(t_rvx_gl_isosurf, ob3d), 0)) return kVekEror;
  addAttributes(static_cast<t_class *>(c));
  rvx_class_addmethod(c, glMethod(mDraw), "ob3d_draw", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mDestChanged), "dest_changed", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mDestChanged), "dest_closing", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mMatrix), "rvx_matrix", (long)atomtype_gimme, 0L);
  rvx_class_addmethod(c, glMethod(mGetGeometry), "get_geometry", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mRegister), "register", (long)atomtype_sym, 0L);
  rvx_class_register(c);
  g_class = c;
  return kVekNone;
}

t_zel_err rvx_gl_isosurf_draw(t_rvx_gl_isosurf *x) {
  if (!x) return kVekInvp;
  // Must come before the evaluation: a new field drops the old surface, so if evaluating it fails
  // nothing stale is drawn.
  if (x->new_field) releaseGeometry(x);
  if (x->dirty) {
    if (rvx_gl_isosurf_evaluate(x) == kVekNone && x->chunk) drawTriangles(x, x->chunk->m_vertex, x->trianglecount);
    // Cleared even after a failed evaluation, so the march is not repeated on every draw; it waits
    // for the next change.
    x->dirty = 0;
  }
  if (!x->chunk || !x->chunk->m_vertex) return kVekNone;
  // Matrix output sends the chunk itself and bypasses the geometry.
  if (x->ob3d && x->ob3d->matrixoutput) return rvx_ob3d_draw_chunk(x->ob3d, x->chunk);
  if (x->geometry) rvx_ob3d_draw_geometry(x->ob3d, &x->geometry->ob);
  return kVekNone;
}

}  // extern "C"
