// What a 3D object draws through its base: a geometry or a chunk list, or
// instead of drawing, its geometry as a matrix from the outlet; and its
// bounds from chunks, vertex caches or geometries.
#include <algorithm>
#include <cfloat>

#include "engine/core/gl_context_thread_internal.h"
#include "engine/core/gl_ffp_internal.h"
#include "engine/core/gl_geometry_internal.h"
#include "engine/core/gl_state_internal.h"
#include "engine/core/gl_symbols.h"
#include "engine/core/ob3d_internal.h"
#include "engine/scene/scenegraph_internal.h"

namespace {
// Carries a geometry or a chunk list from a 3D object to where it is wanted, with r->matrixoutput
// choosing the route. At 0 the geometry is drawn or recorded for the draw thread, and a chunk goes
// to the render object; otherwise matrix names are sent out, at 2 after a copy has been moved into
// world space. Geometry that needs more than a plain name is turned into a chunk and handed to
// rvx_ob3d_draw_chunk. Bounds are computed on the drawing route, before the draw, and stored in
// the record for the preamble to transform.
bool named(t_symbol *s) { return s && s->s_name[0]; }
long classFlags(const t_rvx_ob3d *r) { return r && r->class_record ? (long)r->class_record->flags : 0; }

// The box starts at the origin and grows from there, so it contains the origin as well: a single
// vertex 2, 3, 4 gives lo 0, 0, 0 and hi 2, 3, 4, and no vertices give a box of zero size.
struct Box {
  float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  void add(const float *p, int n) {
    for (int i = 0; i < 3; ++i) {
      // A missing coordinate counts as 0, so a vertex with two planes lies at z 0.
      const float v = i < n ? p[i] : 0.f;
      lo[i] = std::min(lo[i], v);
      hi[i] = std::max(hi[i], v);
    }
  }
  void store(t_rvx_ob3d *r) const {
    for (int i = 0; i < 3; ++i) {
      r->bounds[i] = lo[i];
      r->bounds[i + 3] = hi[i];
    }
  }
};

// Every cell of a float vertex matrix of one or two dimensions.
template <typename F>
void eachCell(t_object *m, F f) {
  if (!m) return;
  t_rvx_matrix_info info;
  object_method(m, _rvx_sym_getinfo, &info);
  char *data = nullptr;
  object_method(m, _rvx_sym_getdata, &data);
  if (!data || info.type != _rvx_sym_float32 || info.planecount < 1) return;
  const long w = info.dim[0], h = info.dimcount > 1 ? info.dim[1] : 1;
  // Positions are the first three planes; a matrix with 12 planes still passes 3 to the callback,
  // while the strides step over the rest.
  const int planes = (int)std::min<long>(info.planecount, 3);
  for (long y = 0; y < h; ++y)
    for (long x = 0; x < w; ++x) f(reinterpret_cast<float *>(data + y * info.dimstride[1] + x * info.dimstride[0]), planes);
}

void boundsFromChunks(t_rvx_glchunk *chunk, Box *box) {
  for (t_rvx_glchunk *c = chunk; c; c = c->next_chunk) {
    if (!c->m_vertex) continue;
    // The lock call returns the earlier lock state, which is put back after the walk, so a caller
    // that already holds the lock keeps it.
    const long locked = (long)(t_ptr_int)object_method(c->m_vertex, _rvx_sym_lock, (void *)1);
    eachCell(c->m_vertex, [&](float *p, int n) { box->add(p, n); });
    object_method(c->m_vertex, _rvx_sym_lock, (void *)locked);
  }
}

// The matrix's registered name, giving it a new unique one when it has none.
t_symbol *matrixName(t_object *m, t_symbol **stored) {
  if (!m) return vs_empty;
  // A stored name is trusted only while it still resolves to this very matrix; a name since taken
  // by another object is looked up afresh.
  if (stored && named(*stored) && rvx_object_findregistered(*stored) == m) return *stored;
  t_symbol *name = rvx_object_findregisteredbyptr(m);
  if (!named(name)) {
    name = rvx_symbol_unique();
    // Registration can hand back a different object, in which case the name would not lead to this
    // matrix and the empty symbol is returned.
    if (rvx_object_register(m, name) != m) return vs_empty;
  }
  if (stored) *stored = name;
  return name;
}

// The output atoms of a chunk: matrix names, primitive and ignore flags.
long chunkAtoms(t_rvx_glchunk *c, t_atom *out) {
  // At most 7 atoms are written: two matrix names, the primitive and four flags. The callers size
  // their arrays by this, so a further atom here means enlarging both. A chunk without vertices
  // gives 0 and is skipped.
  if (!c || !c->m_vertex) return 0;
  long n = 0;
  atom_setsym(out + n++, matrixName(c->m_vertex, &c->m_vertex_name));
  if (c->m_index) atom_setsym(out + n++, matrixName(c->m_index, &c->m_index_name));
  atom_setsym(out + n++, c->prim ? c->prim : vs_empty);
  static const char *const kIgnore[] = {"ignore_textures", "ignore_normals", "ignore_colors", "ignore_edges"};
  // Bit i selects name i: flags of 5 add ignore_textures and ignore_colors.
  for (int i = 0; i < 4; ++i)
    if (c->m_flags & (1L << i)) atom_setsym(out + n++, gensym(kIgnore[i]));
  return n;
}

void transformChunks(t_rvx_ob3d *r, t_rvx_glchunk *chunk) {
  t_object *node = vek::ob3d::nodeInUse(r);
  if (node) {
    // The node is put in matrix output mode just for this update and set back to 0 afterwards.
    object_attr_setlong(node, vs_matrixoutput, 1);
    ob3d_node_check_user(r);
    // The node is fetched again because the user check may change which one is in use.
    node = vek::ob3d::nodeInUse(r);
    object_method(node, vs_update, (void *)1);
    float m[16];
    if (object_attr_getfloat_array(node, vs_worldtransform, 16, m) == 16) std::copy(m, m + 16, r->model_matrix);
    object_attr_setlong(node, vs_matrixoutput, 0);
  }
  const float *m = r->model_matrix;
  for (t_rvx_glchunk *c = chunk; c; c = c->next_chunk) {
    if (!c->m_vertex) continue;
    const long locked = (long)(t_ptr_int)object_method(c->m_vertex, _rvx_sym_lock, (void *)1);
    eachCell(c->m_vertex, [&](float *p, int n) {
      // The position is copied first, since p is overwritten in place and each result needs all
      // the old coordinates. The matrix is column-major with the translation at 12 to 14: with no
      // rotation or scale and a translation of 5, 0, 0, vertex 1, 2, 3 becomes 6, 2, 3.
      float v[3] = {0, 0, 0};
      for (int i = 0; i < n; ++i) v[i] = p[i];
      for (int i = 0; i < n; ++i) p[i] = m[i] * v[0] + m[4 + i] * v[1] + m[8 + i] * v[2] + m[12 + i];
    });
    object_method(c->m_vertex, _rvx_sym_lock, (void *)locked);
  }
}

void outletMatrix(t_rvx_ob3d *r, long count, t_atom *atoms) {
  if (r->outlet) outlet_anything(r->outlet, vs_rvx_matrix, (short)count, atoms);
}

}  // namespace

extern "C" {

t_zel_err rvx_ob3d_calcbounds(t_rvx_ob3d *r, t_rvx_glchunk *chunk, void *cache) {
  if (!r) return kVekInvp;
  if (classFlags(r) & OB3D_SKIP_BOUNDS) return kVekNone;
  Box box;
  // A chunk takes precedence over a cache. With neither, the bounds become a box from -1 to 1 on
  // each axis.
  if (chunk) {
    boundsFromChunks(chunk, &box);
  } else if (auto *c = static_cast<t_rvx_gl_cache *>(cache)) {
    if (c->data && c->datatype == GL_FLOAT) {
      const long planes = (long)c->planecount;
      const float *v = static_cast<const float *>(c->data);
      // Vertices are taken as tightly packed, planes floats apart.
      for (long i = 0; i < c->count && planes > 0; ++i) box.add(v + i * planes, (int)std::min<long>(planes, 3));
    }
  } else {
    const float unit[6] = {-1, -1, -1, 1, 1, 1};
    std::copy(unit, unit + 6, r->bounds);
    r->bounds_valid = 1;
    return kVekNone;
  }
  box.store(r);
  r->bounds_valid = 1;
  return kVekNone;
}

t_zel_err rvx_ob3d_calcbounds_from_geometry(t_rvx_ob3d *r, t_object *geometry) {
  if (!r) return kVekInvp;
  if (classFlags(r) & OB3D_SKIP_BOUNDS) return kVekNone;
  std::fill(r->bounds, r->bounds + 6, 0.f);
  // The geometry is asked for its bounds only if it has the method; without one, or when the call
  // fails, the box from -1 to 1 is used in place of the zeros.
  const bool ok = geometry && object_getmethod(geometry, vs_get_bounds) &&
                  (t_zel_err)(t_ptr_int)object_method(geometry, vs_get_bounds, r->bounds) == kVekNone;
  if (!ok) {
    const float unit[6] = {-1, -1, -1, 1, 1, 1};
    std::copy(unit, unit + 6, r->bounds);
  }
  r->bounds_valid = 1;
  return kVekNone;
}

// While its render object draws threaded, a draw is recorded for the draw
// thread: the shader the state chooses for it and the parameter block as
// they are now, with the geometry itself.
static t_zel_err recordGeometry(t_rvx_gl_thread_frame *frame, t_rvx_gl_state *state, t_object *geometry) {
  auto *g = reinterpret_cast<t_rvx_gl_geometry *>(geometry);
  // Recording must leave the state's active shader as it found it, so the pointer is kept here and
  // put back after the unbind.
  t_object *saved = state->active_shader;
  rvx_gl_state_setparams(state);
  rvx_gl_geometry_draw_begin(g, state);
  // The shader is read after draw_begin, which may have bound one; the active shader serves when
  // none is bound.
  t_object *shader = state->bound_shader ? state->bound_shader : state->active_shader;
  const bool ok = vek::drawthread::record(frame, state->params, shader, geometry);
  if (state->active_shader) rvx_gl_state_unbind_active_shader(state, state->current_ob3d);
  state->active_shader = saved;
  return ok ? kVekNone : kVekOmem;
}

t_zel_err rvx_ob3d_draw_geometry(t_rvx_ob3d *r, t_object *geometry) {
  if (!r || !geometry) return kVekInvp;
  if (r->boundcalc && !r->matrixoutput && object_attr_getlong(geometry, vs_dirty))
    rvx_ob3d_calcbounds_from_geometry(r, geometry);
  if (!r->owner) return kVekNone;
  if (r->matrixoutput) {
    auto *m = static_cast<t_object *>(object_method(geometry, vs_tomatrix));
    auto *prim = static_cast<t_symbol *>(object_method(geometry, vs_get_primitive_sym));
    if (!m) return kVekEror;
    // Mode 1 needs no chunk: the name of the geometry's own matrix goes straight to the outlet,
    // untransformed.
    if (r->matrixoutput == 1) {
      t_atom a[2];
      atom_setsym(a, object_attr_getsym(m, vs_name));
      atom_setsym(a + 1, prim ? prim : vs_empty);
      outletMatrix(r, 2, a);
      return kVekNone;
    }
    auto *matrix = static_cast<t_object *>(object_method(m, vs_getmatrix));
    if (!matrix) return kVekEror;
    auto *chunk = static_cast<t_rvx_glchunk *>(r->chunk);
    if (!chunk) {
      chunk = rvx_glchunk_new_frommatrix(prim ? prim : vs_tri_grid, matrix, nullptr);
      if (!chunk) return kVekOmem;
      // The chunk is kept in the record, where rvx_ob3d_chunk_notify finds it, and is marked as
      // owned by the record.
      r->chunk = chunk;
      r->chunk_owned = 1;
    }
    return rvx_ob3d_draw_chunk(r, chunk);
  }
  t_rvx_gl_scenegraph *sg = ob3d_get_scenegraph(r);
  // A shadow pass is tested before the recording check, so it is drawn directly even while a frame
  // is being recorded.
  if (r->shadow_pass) return (t_zel_err)(t_ptr_int)object_method(geometry, vs_drawshadow, r->shadow_state);
  auto *state = rvx_gl_scenegraph_get_state(sg);
  if (!state) return kVekEror;
  if (t_rvx_gl_thread_frame *frame = vek::drawthread::recording()) return recordGeometry(frame, state, geometry);
  return (t_zel_err)(t_ptr_int)object_method(geometry, vs_draw, state);
}

t_zel_err rvx_ob3d_draw_chunk(t_rvx_ob3d *r, t_rvx_glchunk *chunk) {
  if (!r || !chunk) return kVekInvp;
  if (r->boundcalc && !r->matrixoutput && !(classFlags(r) & OB3D_SKIP_BOUNDS)) {
    Box box;
    boundsFromChunks(chunk, &box);
    box.store(r);
    r->bounds_valid = 1;
  }
  if (!r->matrixoutput) {
    if (!r->render_ptr) return kVekEror;
    t_atom a[2];
    atom_setlong(a, (t_atom_long)(t_ptr_int)chunk);
    atom_setobj(a + 1, r);
    object_method_typed(r->render_ptr, vs_rvx_glchunk, 2, a, nullptr);
    return kVekNone;
  }
  t_rvx_glchunk *out = chunk;
  if (r->matrixoutput == 2) {
    auto *old = static_cast<t_rvx_glchunk *>(r->transformed_chunk);
    // The names are kept past the deletion of the old chunk so that the new copies can take them
    // over, and a receiver sees the same names from pass to pass.
    t_symbol *vname = old ? old->m_vertex_name : nullptr, *iname = old ? old->m_index_name : nullptr;
    // The copies of the last pass go with their chunk, registered or not.
    if (old) rvx_glchunk_delete(old);
    r->transformed_chunk = nullptr;
    t_rvx_glchunk *copy = nullptr;
    if (rvx_glchunk_copy(&copy, chunk) != kVekNone || !copy) return kVekOmem;
    transformChunks(r, copy);
    // The copied name fields are cleared first. A name is taken over only if nothing is registered
    // under it any more; otherwise matrixName finds or makes another when the atoms are built.
    copy->m_vertex_name = vs_empty;
    copy->m_index_name = vs_empty;
    if (named(vname) && copy->m_vertex && !rvx_object_findregistered(vname) &&
        rvx_object_register(copy->m_vertex, vname) == copy->m_vertex)
      copy->m_vertex_name = vname;
    if (named(iname) && copy->m_index && !rvx_object_findregistered(iname) &&
        rvx_object_register(copy->m_index, iname) == copy->m_index)
      copy->m_index_name = iname;
    r->transformed_chunk = copy;
    out = copy;
  }
  object_notify(r->owner, vs_draw_chunk, out);
  for (t_rvx_glchunk *c = out; c; c = c->next_chunk) {
    t_atom atoms[8];
    // The output mode goes in front of the chunk's atoms, which is why this array has 8 places and
    // not 7.
    atom_setlong(atoms, (t_atom_long)r->matrixoutput);
    const long n = chunkAtoms(c, atoms + 1);
    if (!n) continue;
    t_atomarray *aa = atomarray_new(n + 1, atoms);
    if (!aa) continue;
    object_notify(r->owner, vs_typedmess, aa);
    object_free(aa);
  }
  return kVekNone;
}

// Returns null on success and an error code cast to a pointer when the object has no 3D record.
void *rvx_ob3d_chunk_notify(t_object *x) {
  t_rvx_ob3d *r = rvx_ob3d_get_ob3d(x);
  if (!r) return (void *)(t_ptr_int)kVekEror;
  for (auto *c = static_cast<t_rvx_glchunk *>(r->chunk); c; c = c->next_chunk) {
    t_atom atoms[7];
    const long n = chunkAtoms(c, atoms);
    if (n) outletMatrix(r, n, atoms);
  }
  return nullptr;
}

}  // extern "C"
