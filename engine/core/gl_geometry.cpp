// The geometry object: its record, attributes and messages. Filling is in
// gl_geometry_fill.cpp, binding and drawing in gl_geometry_draw.cpp.
#include <cstddef>

#include "engine/core/gl_ffp_internal.h"
#include "engine/core/gl_geometry_internal.h"
#include "engine/core/gl_symbols.h"
#include "rvx/rvx_global.h"

namespace {

// Registers the geometry class, creates and frees its objects, and drops their GL names when a
// context goes. The init call prepares the symbols and vertex arrays, then this class, then the
// builder's; a set g_class marks the class as made. Messages arrive through small wrappers that
// pass them to the C functions. After names are lost, flags on the buffers and the geometry tell
// the next bind what to make again.
void *g_class = nullptr;

void *geometryNew() {
  auto *x = static_cast<t_rvx_gl_geometry *>(rvx_object_alloc(g_class));
  if (!x) return nullptr;
  // Triangles need no translation, so the two fields agree without a call to
  // rvx_gl_geometry_set_primitive.
  x->primitive = x->draw_mode = GL_TRIANGLES;
  x->first = x->count = 0;
  x->vao = rvx_gl_vao_new();
  x->list = rvx_gl_buffer_list_new();
  x->dirty = 0;
  x->clear_attribs = 0;
  x->last_shader = nullptr;
  x->last_shader_name = vs_empty;
  x->repack = static_cast<t_object *>(rvx_object_new(vs_rvx_matrix, nullptr));
  x->output = static_cast<t_object *>(rvx_object_new(vs_rvx_matrix_wrapper, nullptr));
  x->grid_kind = RVX_GL_GRID_NONE;
  x->grid_width = x->grid_height = 1;
  rvx_matrix_info_default(&x->minfo);
  x->has_minfo = 0;
  x->no_error_pending = 1;
  x->draw_count_override = 0;
  x->chunk_block = nullptr;
  // -1 is below even a vertex count of 0, so a geometry without indices passes the range test when
  // drawn.
  x->max_index = x->max_index_restart = -1;
  x->index_error_posted = 0;
  x->names_epoch = 0;
  return x;
}

// Without GL names the data it still holds is uploaded into new ones at
// the next bind.
void namesGone(t_rvx_gl_geometry *x) {
  // Each buffer of the own list needs storage under a new name, but only one that still has its
  // data can be sent again.
  for (int64_t i = 0; i < x->list->own_count; ++i) {
    t_rvx_gl_buffer *b = x->list->own[i];
    b->needs_allocation = 1;
    if (b->data.data) b->needs_upload = 1;
  }
  x->dirty = 1;
  // The old attribute arrays refer to names that are gone, so the next bindWith clears them before
  // it sets new ones.
  x->clear_attribs = 1;
  x->names_epoch += 1;
}

// Runs from object_free and releases what the object owns. last_shader is only borrowed and stays
// untouched.
void geometryFree(t_rvx_gl_geometry *x) {
  if (x->vao) rvx_gl_vao_free(x->vao);
  rvx_gl_buffer_list_free(x->list);
  if (x->repack) object_free(x->repack);
  if (x->output) object_free(x->output);
}

// This and the wrappers below give the C functions the pointer-sized return of a framework method:
// the error code is widened through t_ptr_int and can be read back as an integer.
void *mMatrix(t_rvx_gl_geometry *x, t_object *m, long share) {
  return (void *)(t_ptr_int)rvx_gl_geometry_rvx_matrix(x, m, share);
}
void *mMatrixTyped(t_rvx_gl_geometry *x, t_object *m, long share, const int32_t *tags) {
  return (void *)(t_ptr_int)rvx_gl_geometry_rvx_matrix_typed(x, m, share, tags);
}
void *mSetdata(t_rvx_gl_geometry *x, long count, t_rvx_gl_buffer_data **records) {
  return (void *)(t_ptr_int)rvx_gl_geometry_setdata(x, count, records);
}
void *mSetminfo(t_rvx_gl_geometry *x, const t_rvx_matrix_info *info) {
  return (void *)(t_ptr_int)rvx_gl_geometry_setminfo(x, info);
}
void *mBuild(t_rvx_gl_geometry *x, long n, float *p, float *t, float *nm) {
  return (void *)(t_ptr_int)rvx_gl_geometry_build_from_data(x, n, p, t, nm);
}
void *mIndex(t_rvx_gl_geometry *x, t_object *m) { return (void *)(t_ptr_int)rvx_gl_geometry_index_matrix(x, m); }
void *mTriGrid(t_rvx_gl_geometry *x, long w, long h) {
  return (void *)(t_ptr_int)rvx_gl_geometry_make_triangle_grid(x, w, h);
}
void *mQuadGrid(t_rvx_gl_geometry *x, long w, long h) {
  return (void *)(t_ptr_int)rvx_gl_geometry_make_quad_grid(x, w, h);
}
void *mUseIndex(t_rvx_gl_geometry *x, long flag) { return (void *)(t_ptr_int)rvx_gl_geometry_set_use_index(x, flag); }
void *mClearAttribute(t_rvx_gl_geometry *x, long tag) {
  return (void *)(t_ptr_int)rvx_gl_geometry_clear_attribute(x, tag);
}
void *mBind(t_rvx_gl_geometry *x, t_rvx_gl_state *s) { return (void *)(t_ptr_int)rvx_gl_geometry_bind(x, s); }
void *mUnbind(t_rvx_gl_geometry *x) { return (void *)(t_ptr_int)rvx_gl_geometry_unbind(x); }
void *mDraw(t_rvx_gl_geometry *x, t_rvx_gl_state *s) { return (void *)(t_ptr_int)rvx_gl_geometry_draw(x, s); }
void *mDrawshadow(t_rvx_gl_geometry *x, t_rvx_gl_state *s) {
  return (void *)(t_ptr_int)rvx_gl_geometry_drawshadow(x, s);
}
void *mDestroy(t_rvx_gl_geometry *x) { return (void *)(t_ptr_int)rvx_gl_geometry_destroy(x); }
void *mCalcNormals(t_rvx_gl_geometry *x) { return (void *)(t_ptr_int)rvx_gl_geometry_calc_normals(x); }
void *mCalcFaceNormals(t_rvx_gl_geometry *x) { return (void *)(t_ptr_int)rvx_gl_geometry_calc_face_normals(x); }
void *mCalcTangents(t_rvx_gl_geometry *x, long smooth) {
  return (void *)(t_ptr_int)rvx_gl_geometry_calc_tangents(x, smooth);
}
void *mGetBounds(t_rvx_gl_geometry *x, float *bounds) {
  return (void *)(t_ptr_int)rvx_gl_geometry_get_bounds(x, bounds);
}

}  // namespace

extern "C" {

// Can be called repeatedly: once g_class is set, only the symbols call runs again. A failure
// before that leaves g_class null, so a later call starts over.
t_zel_err rvx_gl_geometry_init(void) {
  vek::symbolsInit();
  if (g_class) return kVekNone;
  // The names every buffer view and shader query compares by identity.
  const char *const names[] = {"POSITION", "TEXCOORD", "NORMAL", "COLOR", "TANGENT", "IDATA1", "IDATA2", "IDATA3",
                               "IDATA4", "IDATA5", "IDATA6", "IDATA7", "IDATA8", "VERTEX_ATTR0", "VERTEX_ATTR1",
                               "VERTEX_ATTR2", "VERTEX_ATTR3", "INDEX", "VERTEX_ATTR", "hastessprogram"};
  for (const char *n : names) gensym(n);
  if (rvx_gl_vao_init() != kVekNone) return kVekEror;
  using vek::glMethod;
  void *c =
      rvx_class_new(vs_rvx_gl_geometry, glMethod(geometryNew), glMethod(geometryFree), sizeof(t_rvx_gl_geometry), 0L);
  if (!c) return kVekEror;
  struct M {
    method m;
    const char *name;
  };
  const M methods[] = {
      {glMethod(mMatrix), "rvx_matrix"},
      {glMethod(mMatrixTyped), "rvx_matrix_typed"},
      {glMethod(mSetdata), "setdata"},
      {glMethod(mSetminfo), "setminfo"},
      {glMethod(rvx_gl_geometry_set_chunk), "set_chunk"},
      {glMethod(mBuild), "build_from_data"},
      {glMethod(mIndex), "index_matrix"},
      {glMethod(mTriGrid), "make_triangle_grid"},
      {glMethod(mQuadGrid), "make_quad_grid"},
      {glMethod(mUseIndex), "set_use_index"},
      {glMethod(mClearAttribute), "clear_attribute"},
      {glMethod(mBind), "bind"},
      {glMethod(mUnbind), "unbind"},
      {glMethod(mDraw), "draw"},
      {glMethod(mDrawshadow), "drawshadow"},
      {glMethod(mDestroy), "destroy"},
      {glMethod(rvx_gl_geometry_get_last_shader), "get_last_shader"},
      {glMethod(rvx_gl_geometry_get_primitive_sym), "get_primitive_sym"},
      {glMethod(mCalcNormals), "calc_normals"},
      {glMethod(mCalcFaceNormals), "calc_face_normals"},
      {glMethod(mCalcTangents), "calc_tangents"},
      {glMethod(mGetBounds), "get_bounds"},
      {glMethod(rvx_gl_geometry_tomatrix), "tomatrix"},
  };
  // No argument types are listed with the methods, so a sender has to match the C signature
  // itself.
  for (const M &m : methods) rvx_class_addmethod(c, m.m, m.name, RVX_METHOD_CANT, 0L);
  // primitive has its own setter because draw_mode must follow it; a plain write at the offset
  // would leave the old mode in use.
  rvx_class_addattr(
      c, static_cast<t_object *>(rvx_object_new(vs_rvx_attr_offset, vs_primitive, vs_long, (void *)(long)RVX_ATTR_FLAGS,
                                                nullptr, (void *)glMethod(rvx_gl_geometry_setattr_primitive),
                                                (void *)(long)offsetof(t_rvx_gl_geometry, primitive))));
  rvx_class_addattr(c, vek::offsetAttr("first", "long", RVX_ATTR_FLAGS, nullptr, offsetof(t_rvx_gl_geometry, first)));
  rvx_class_addattr(c, vek::offsetAttr("count", "long", RVX_ATTR_FLAGS, nullptr, offsetof(t_rvx_gl_geometry, count)));
  rvx_class_addattr(c,
                    vek::offsetAttr("dirty", "long", RVX_ATTR_READONLY, nullptr, offsetof(t_rvx_gl_geometry, dirty)));
  rvx_class_register(c);
  // Set only after registration, since the test at the top takes a set g_class for a finished
  // class.
  g_class = c;
  // The builder makes geometries; the state makes a builder.
  return rvx_gl_geometry_builder_init();
}

// Makes the class on first use, so callers need not run init themselves. Null means that init or
// the creation failed.
t_rvx_gl_geometry *rvx_gl_geometry_new(void) {
  if (!g_class && rvx_gl_geometry_init() != kVekNone) return nullptr;
  return static_cast<t_rvx_gl_geometry *>(rvx_object_new(vs_rvx_gl_geometry));
}

void rvx_gl_geometry_free(t_rvx_gl_geometry *x) {
  if (x) object_free(x);
}

// Core GL has no quads, quad strips or polygons. Quads become lines with adjacency because both
// take four vertices each: 8 vertices are 2 quads and also 2 such lines, which a geometry shader
// can turn into faces. A polygon of 5 vertices becomes a fan of 3 triangles. Other values pass
// through unchanged.
long rvx_gl_geometry_draw_mode_for(long primitive) {
  switch (primitive) {
    case GL_QUADS: return GL_LINES_ADJACENCY;
    case GL_QUAD_STRIP: return GL_LINE_STRIP_ADJACENCY;
    case GL_POLYGON: return GL_TRIANGLE_FAN;
    default: return primitive;
  }
}

// primitive keeps what was asked for and steers the shader choice, while draw_mode goes to the GL
// call, so the two must change together.
void rvx_gl_geometry_set_primitive(t_rvx_gl_geometry *x, long primitive) {
  if (!x) return;
  x->primitive = primitive;
  x->draw_mode = rvx_gl_geometry_draw_mode_for(primitive);
}

// Only the first atom is read; without one the geometry stays as it was.
t_zel_err rvx_gl_geometry_setattr_primitive(t_rvx_gl_geometry *x, void *, long argc, t_atom *argv) {
  if (!x || argc < 1 || !argv) return kVekInvp;
  rvx_gl_geometry_set_primitive(x, (long)atom_getlong(argv));
  return kVekNone;
}

// Context gone: names go, data and views stay. Data the geometry still
// holds is uploaded into the new names at the next bind.
t_zel_err rvx_gl_geometry_destroy(t_rvx_gl_geometry *x) {
  if (!x) return kVekInvp;
  // This deletes GL names, so the context that made them must be current. When it is not,
  // rvx_gl_geometry_forget_names is the call to use.
  rvx_gl_vao_destroy(x->vao);
  rvx_gl_buffer_list_destroy(x->list);
  namesGone(x);
  return kVekNone;
}

// Context already gone: its GL names went with it, and another context may
// now be current, where deleting the same numbers would delete someone
// else's objects. The names are dropped without a GL call.
t_zel_err rvx_gl_geometry_forget_names(t_rvx_gl_geometry *x) {
  if (!x) return kVekInvp;
  // Both slots are zeroed, since a double buffered object has a second name in names[1].
  if (x->vao) x->vao->names[0] = x->vao->names[1] = 0;
  for (int64_t i = 0; i < x->list->own_count; ++i) x->list->own[i]->names[0] = x->list->own[i]->names[1] = 0;
  namesGone(x);
  return kVekNone;
}

// Looks the shader up by its registered name instead of returning last_shader, which may point at
// a freed object. Null when nothing was drawn yet, when the shader got no name, or when the name
// is no longer registered.
t_object *rvx_gl_geometry_get_last_shader(t_rvx_gl_geometry *x) {
  if (!x || !x->last_shader_name || x->last_shader_name == vs_empty) return nullptr;
  return static_cast<t_object *>(rvx_object_findregistered(x->last_shader_name));
}

}  // extern "C"
