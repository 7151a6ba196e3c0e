// Binding and drawing a geometry with a GL state: the shader choice, the
// two-pass modes for culling and two-sided lighting, and the draw call
// itself (indexed, instanced, patches, row by row or plain).
#include <algorithm>

#include "engine/core/gl_geometry_internal.h"
#include "engine/core/drawcalls_testing.h"
#include "engine/core/glversion_testing.h"

#include "engine/core/gl_symbols.h"
#include "engine/shading/shading_neighbours_internal.h"
#include "rvx/rvx_global.h"

namespace {

// Turns a geometry and a GL state into one or two draw passes. rvx_gl_geometry_draw splits the
// work by face and runs do_draw for each pass, which sets up the state, lets draw_begin settle the
// shader, binds through bindWith, issues the call in draw_buffers and then undoes the setup.
// drawshadow and thread_draw are shorter ways to the same bindWith and draw_buffers. dirty and
// clear_attribs tell the next bind that data or the program changed, and last_shader is what a new
// shader is compared with. Version answers are cached, and tests can set the version.
long g_test_major = 0, g_test_minor = 0;
int g_instancing = -1;  // -1 not tested yet
bool g_instancing_posted = false;
GLint g_max_patch = 0;

// Materials bind and unbind their own textures, so the draw paths treat them apart. Class names
// are symbols and compare by address.
bool isMaterial(t_object *shader) {
  if (!shader) return false;
  t_symbol *c = rvx_object_classname(shader);
  return c == vs_rvx_gl_material || c == vs_rvx_gl_pbr;
}

long askLong(t_object *x, const char *message) { return (long)(t_ptr_int)object_method(x, gensym(message)); }

// A shader without an "enable" attribute counts as enabled.
bool enabled(t_object *shader) {
  return !object_attr_get(shader, vs_enable) || object_attr_getlong(shader, vs_enable) != 0;
}

// Notes the call even when skip_gl keeps it from GL, so the choice of draw calls can still be
// checked. cull_face is noted as -1 when no state is drawing.
void record(GLenum mode, GLint first, GLsizei count, GLsizei instances, bool indexed) {
  if (!vek::geometry::draw_calls) return;
  t_rvx_gl_state *s = rvx_gl_state_get_drawing();
  vek::geometry::draw_calls->push_back({mode, first, count, instances, indexed, s ? (long)s->cull_face : -1});
}

void drawArrays(GLenum mode, GLint first, GLsizei count) {
  record(mode, first, count, 0, false);
  if (!vek::geometry::skip_gl) glDrawArrays(mode, first, count);
}

// The answer is kept until forgetVersionAnswers, and the message is posted once per answer, not on
// each frame.
bool instancingSupported(t_rvx_gl_geometry *x) {
  if (g_instancing < 0) g_instancing = vek::geometry::versionAtLeast(3, 3) ? 1 : 0;
  if (g_instancing == 1) return true;
  if (!g_instancing_posted) {
    g_instancing_posted = true;
    rvx_gl_object_error(&x->ob, "instanced rendering requires a minimum OpenGL Version of 3.3");
  }
  return false;
}

// These modes join neighbouring vertices, so a matrix drawn in one call would link the end of one
// row to the start of the next.
bool stripKind(long mode) {
  switch (mode) {
    case GL_LINE_LOOP:
    case GL_LINE_STRIP:
    case GL_TRIANGLE_STRIP:
    case GL_TRIANGLE_FAN:
    case GL_LINE_STRIP_ADJACENCY:
    case GL_TRIANGLE_STRIP_ADJACENCY: return true;
    default: return false;
  }
}

int64_t vertexCount(t_rvx_gl_geometry *x) {
  t_rvx_gl_buffer *b = rvx_gl_buffer_from_view(rvx_gl_buffer_list_get_view(x->list, 0));
  return b ? b->element_count : x->count;
}

// Index data is outside input: an index past the vertices would make the
// GPU read outside the buffers.
bool indicesFit(t_rvx_gl_geometry *x) {
  t_rvx_gl_state *s = rvx_gl_state_get_drawing();
  // The maximum to compare depends on whether restart is on, since GL reads a restart value as an
  // ordinary index when it is off. With 10 vertices, 9 passes and 10 does not.
  const int64_t max = s && s->primitive_restart ? x->max_index : x->max_index_restart;
  const int64_t vertices = vertexCount(x);
  if (max < vertices) return true;
  if (!x->index_error_posted) {
    x->index_error_posted = 1;
    rvx_gl_object_error(&x->ob, "rvx_gl_geometry: index %lld is past the %lld vertices; drawing without indices",
                        (long long)max, (long long)vertices);
  }
  return false;
}

// Leaves the vertex array bound, for the caller to unbind. Clearing comes before the new pointers,
// or arrays set for the last program would stay in place.
void bindWith(t_rvx_gl_geometry *x, t_object *shader, long skipColor) {
  rvx_gl_vao_bind(x->vao);
  if (!x->dirty) return;
  if (x->clear_attribs) {
    rvx_gl_vao_clear_attribs(x->vao);
    x->clear_attribs = 0;
  }
  rvx_gl_buffer_list_bind(x->list);
  // The vertex array keeps the pointers: they are given again only when
  // data or the program changed.
  if (shader) rvx_gl_buffer_list_set_attributes(x->list, shader, skipColor);
  x->dirty = 0;
}

void rememberShader(t_rvx_gl_geometry *x, t_object *shader) {
  t_symbol *name = shader && object_attr_get(shader, vs_name) ? object_attr_getsym(shader, vs_name) : nullptr;
  // A generated shader has no name: it is found again through a unique
  // registration, which its freeing undoes, so a freed one is never answered.
  if (shader && (!name || name == vs_empty)) {
    // The same shader as in the last draw, under a name that still finds it, needs no update. The
    // registry is asked because a new shader can have the address of a freed one.
    if (shader == x->last_shader && x->last_shader_name != vs_empty &&
        rvx_object_findregistered(x->last_shader_name) == shader)
      return;
    name = rvx_object_findregisteredbyptr(shader);
    if (!name) {
      t_symbol *unique = rvx_symbol_unique();
      name = rvx_object_register(shader, unique) == shader ? unique : nullptr;
    }
  }
  x->last_shader = shader;
  x->last_shader_name = name ? name : vs_empty;
}

// Buffers that still hold their data go to their (new) names again. One
// whose lent data was dropped keeps its GL copy: marking it would leave a
// pending allocation that no upload can clear.
void markForUpload(t_rvx_gl_buffer_list *list) {
  auto mark = [](t_rvx_gl_buffer *b) {
    if (b->attached_views > 0 && b->data.data) b->needs_allocation = 1, b->needs_upload = 1;
  };
  for (int64_t i = 0; i < list->own_count; ++i) mark(list->own[i]);
  for (int64_t i = 0; i < list->ext_count; ++i) mark(list->ext[i]);
}

void mapExternal(t_rvx_gl_geometry *x) {
  for (int64_t i = 0; i < x->list->ext_count; ++i) {
    t_rvx_gl_buffer *b = x->list->ext[i];
    if (b->map && b->data.view_count > 0 && b->owner) object_method(b->owner, vs_mapbuf);
  }
}

}  // namespace

namespace vek::geometry {

// A major version of 0 brings back the answer of the real context. Cached answers are dropped, as
// they were given for the old version.
void setVersionForTests(long major, long minor) {
  g_test_major = major;
  g_test_minor = minor;
  forgetVersionAnswers();
  forgetTfVersionAnswer();
}

bool versionAtLeast(long major, long minor) {
  // For a wanted 3.3, a set 4.1 passes on the major number alone, while 3.2 fails on the minor.
  if (g_test_major > 0) return g_test_major > major || (g_test_major == major && g_test_minor >= minor);
  return rvx_gl_is_min_version(major, minor, 0) != 0;
}

void forgetVersionAnswers() {
  g_instancing = -1;
  g_instancing_posted = false;
}

void drawArraysInstanced(GLenum mode, GLint first, GLsizei count, GLsizei instances) {
  record(mode, first, count, instances, false);
  if (!skip_gl) glDrawArraysInstanced(mode, first, count, instances);
}

}  // namespace vek::geometry

extern "C" {

t_zel_err rvx_gl_geometry_bind(t_rvx_gl_geometry *x, t_rvx_gl_state *s) {
  if (!x) return kVekInvp;
  bindWith(x, s ? s->active_shader : nullptr, s ? s->raw_draw : 0);
  return kVekNone;
}

t_zel_err rvx_gl_geometry_unbind(t_rvx_gl_geometry *x) {
  if (!x) return kVekInvp;
  rvx_gl_vao_unbind(x->vao);
  return kVekNone;
}

t_zel_err rvx_gl_geometry_draw(t_rvx_gl_geometry *x, t_rvx_gl_state *s) {
  if (!x) return kVekInvp;
  if (!s) return kVekInvp;
  t_object *saved = s->active_shader;
  t_zel_err err = kVekNone;
  // An error in the first pass is kept even if the second succeeds.
  auto one = [&] {
    const t_zel_err e = rvx_gl_geometry_do_draw(x, s);
    if (e != kVekNone) err = e;
  };
  // RVX_GL_CULL_BOTH does not hide everything here: back faces are drawn first with the front
  // culled, then front faces with the back culled, and the value is put back.
  if (s->cull_face_enabled && s->cull_face == RVX_GL_CULL_BOTH) {
    rvx_gl_state_use_polygon_mode(s, RVX_GL_BACK);
    s->cull_face = RVX_GL_FRONT;
    one();
    // The first pass may have replaced the active shader with a transformed or default one, so the
    // second starts again from the caller's.
    s->active_shader = saved;
    rvx_gl_state_use_polygon_mode(s, RVX_GL_FRONT);
    s->cull_face = RVX_GL_BACK;
    one();
    s->cull_face = RVX_GL_CULL_BOTH;
  } else if (s->cull_face_enabled && (s->cull_face == RVX_GL_FRONT || s->cull_face == RVX_GL_BACK)) {
    // The polygon mode used is that of the side left visible.
    rvx_gl_state_use_polygon_mode(s, s->cull_face == RVX_GL_FRONT ? RVX_GL_BACK : RVX_GL_FRONT);
    one();
  } else if (!s->cull_face_enabled && ((s->lighting && s->two_side) || s->polygon_mode[0] != s->polygon_mode[1])) {
    // A pass can have only one polygon mode and one side's material, so two-sided lighting or
    // differing modes need a pass per side. Culling is turned on just for these passes, front
    // faces first.
    s->cull_face_enabled = 1;
    rvx_gl_state_use_polygon_mode(s, RVX_GL_FRONT);
    s->cull_face = RVX_GL_BACK;
    one();
    s->active_shader = saved;
    rvx_gl_state_use_polygon_mode(s, RVX_GL_BACK);
    s->cull_face = RVX_GL_FRONT;
    one();
    rvx_gl_state_use_polygon_mode(s, RVX_GL_FRONT);
    s->cull_face_enabled = 0;
  } else {
    rvx_gl_state_use_polygon_mode(s, RVX_GL_FRONT);
    one();
  }
  // Waits for the last pass, since a second pass draws from the external buffers too.
  rvx_gl_buffer_list_clear_ext_buffers(x->list);
  s->active_shader = saved;
  return err;
}

t_zel_err rvx_gl_geometry_do_draw(t_rvx_gl_geometry *x, t_rvx_gl_state *s) {
  if (!x || !s) return kVekInvp;
  if (s->bound_shader) s->active_shader = s->bound_shader;
  const bool material = isMaterial(s->active_shader);
  // Saved because point mode switches the geometry to GL_POINTS for this pass, which also steers
  // the shader choice in draw_begin.
  const t_atom_long primitive = x->primitive, mode = x->draw_mode;
  const long polygon = rvx_gl_state_get_active_polygon_mode(s);
  if (polygon == RVX_GL_POINT) x->primitive = x->draw_mode = GL_POINTS;
  const bool lines = polygon == RVX_GL_LINE || x->draw_mode == GL_LINES || x->draw_mode == GL_LINE_LOOP ||
                     x->draw_mode == GL_LINE_STRIP;
  s->linewidth = lines && (s->params.line_width != 1.0f || s->linewidth_va);
  // The pass flags are set before draw_begin picks a shader from the state. poly_cull needs
  // culling, line or point output and view 2: culling the front without lighting gives 2, other
  // culling 1.
  s->poly_cull = 0;
  if (s->cull_face_enabled && (lines || polygon == RVX_GL_POINT) && rvx_gl_buffer_list_get_view(x->list, 2))
    s->poly_cull = s->cull_face == RVX_GL_FRONT && !s->lighting ? 2 : 1;
  s->back_material = s->two_side && s->cull_face_enabled && s->cull_face == RVX_GL_FRONT;
  rvx_gl_state_setparams(s);
  rvx_gl_state_enter(s);
  if (!material) rvx_gl_state_bind_texture_objects(s);
  // Texture buffers take the units after the state's own textures: with a texture_count of 2, the
  // first one gets unit 2.
  rvx_gl_geometry_bind_texture_buffers(x, (long)s->texture_count);
  rvx_gl_geometry_draw_begin(x, s);
  // No shader (its generator failed and said so once): nothing is drawn
  // rather than drawing with no program every frame.
  t_zel_err err = kVekEror;
  if (s->active_shader) {
    bindWith(x, s->active_shader, s->raw_draw);
    err = rvx_gl_geometry_draw_buffers(x, 0);
    mapExternal(x);
  }
  rvx_gl_vao_unbind(x->vao);
  rvx_gl_geometry_unbind_texture_buffers(x, (long)s->texture_count);
  if (material) {
    object_method(s->active_shader, vs_unbind_textures);
  } else {
    const long mipmaps = s->active_shader && object_attr_get(s->active_shader, vs_image_mipmaps)
                             ? (long)object_attr_getlong(s->active_shader, vs_image_mipmaps)
                             : 0;
    rvx_gl_state_unbind_texture_objects(s, mipmaps);
  }
  rememberShader(x, s->active_shader);
  if (s->active_shader) rvx_gl_state_unbind_active_shader(s, s->current_ob3d);
  rvx_gl_state_leave(s);
  x->primitive = primitive;
  x->draw_mode = mode;
  s->poly_cull = s->linewidth = s->linewidth_va = 0;
  s->color_material_face = 0;
  return err;
}

// Settles the shader of the pass and binds it. A loaded, enabled shader that needs no transform is
// used as it is. A material, or a shader that needs one, is asked for a version for this
// primitive. In the remaining cases, a null answer included, the state's default shader for the
// primitive serves.
t_zel_err rvx_gl_geometry_draw_begin(t_rvx_gl_geometry *x, t_rvx_gl_state *s) {
  if (!x || !s) return kVekInvp;
  const long primitive = rvx_gl_state_enum_for_gl_primitive((long)x->primitive);
  t_object *a = s->active_shader;
  bool fallback = true;
  if (a && askLong(a, "rxs_loaded") && enabled(a)) {
    const bool material = isMaterial(a);
    if (material || askLong(a, "needs_transform")) {
      auto *t = static_cast<t_object *>(object_method(a, vs_transform, (void *)primitive, s->owner));
      if (t) {
        if (material) object_method(a, vs_vsmparamstoshader, t);
        rvx_gl_state_set_active_shader(s, t);
        fallback = false;
      }
    } else {
      fallback = false;
    }
  }
  if (fallback) rvx_gl_state_set_active_shader(s, rvx_gl_state_get_default_shader(s, primitive));
  rvx_gl_state_bind_active_shader(s, s->current_ob3d);
  // Attribute locations can differ between programs, so another shader needs the old arrays
  // cleared and its pointers set anew.
  if (s->active_shader != x->last_shader) {
    x->dirty = 1;
    x->clear_attribs = 1;
  }
  return kVekNone;
}

// The first case that fits wins: indices, patches, instances, an override count, strip rows, plain
// arrays. With a count of 0 nothing is drawn, even if there are indices.
t_zel_err rvx_gl_geometry_draw_buffers(t_rvx_gl_geometry *x, long tessellate) {
  if (!x) return kVekInvp;
  if (x->draw_count_override < 0) return kVekEror;
  const GLsizei instances = (GLsizei)x->list->instance_count;
  if (instances && !instancingSupported(x)) return kVekEror;
  if (x->count == 0) return kVekNone;
  const GLenum mode = (GLenum)x->draw_mode;
  t_rvx_gl_buffer_view *index = rvx_gl_buffer_list_get_view(x->list, 17);
  if (index && index->attached && !indicesFit(x)) index = nullptr;
  if (index && index->attached) {
    t_rvx_gl_buffer *b = rvx_gl_buffer_from_view(index);
    const GLsizei n = b ? (GLsizei)b->element_count : 0;
    record(mode, 0, n, instances, true);
    if (!vek::geometry::skip_gl) {
      // The null pointer means offset 0 in the index buffer that the bound vertex array refers to.
      if (instances) glDrawElementsInstanced(mode, n, (GLenum)index->type, nullptr, instances);
      else glDrawElements(mode, n, (GLenum)index->type, nullptr);
    }
  } else if (tessellate) {
    if (!g_max_patch) glGetIntegerv(GL_MAX_PATCH_VERTICES, &g_max_patch);
    // Patches have 2 vertices and overlap by one: a count of 4 gives patches that start at 0, 1
    // and 2, one for each link of a connected line.
    const GLint p = std::max<GLint>(1, std::min<GLint>(g_max_patch > 0 ? g_max_patch : 2, 2));
    glPatchParameteri(GL_PATCH_VERTICES, p);
    const GLint step = std::max<GLint>(1, p - 1);
    for (GLint start = 0; start + p <= (GLint)x->count; start += step) drawArrays(GL_PATCHES, start, p);
  } else if (instances) {
    vek::geometry::drawArraysInstanced(mode, (GLint)x->first, (GLsizei)x->count, instances);
  } else if (x->draw_count_override > 0) {
    drawArrays(mode, (GLint)x->first, (GLsizei)x->draw_count_override);
  } else if (x->has_minfo && stripKind((long)mode)) {
    // One call per row: a width of 10 and a height of 3 start at 0, 10 and 20.
    const long width = x->minfo.dim[0], height = x->minfo.dimcount > 1 ? x->minfo.dim[1] : 1;
    for (long row = 0; row < height; ++row) drawArrays(mode, (GLint)(row * width), (GLsizei)width);
  } else {
    drawArrays(mode, (GLint)x->first, (GLsizei)x->count);
  }
  // After a reported error, later ones stay silent until glGetError comes back clean once, so a
  // lasting fault does not post on each frame.
  if (x->no_error_pending) {
    if (rvx_gl_object_report_error(&x->ob, "rvx_gl_geometry_draw_buffers")) x->no_error_pending = 0;
  } else if (glGetError() == GL_NO_ERROR) {
    x->no_error_pending = 1;
  }
  return kVekNone;
}

// A single pass with no split by face and no texture binding, but with the same shader choice and
// buffer binding as do_draw.
t_zel_err rvx_gl_geometry_drawshadow(t_rvx_gl_geometry *x, t_rvx_gl_state *s) {
  if (!x) return kVekInvp;
  if (!s) return kVekInvp;
  rvx_gl_state_setparams(s);
  rvx_gl_shader_set_current_state(s);
  rvx_gl_geometry_draw_begin(x, s);
  bindWith(x, s->active_shader, s->raw_draw);
  const t_zel_err err = rvx_gl_geometry_draw_buffers(x, 0);
  rvx_gl_vao_unbind(x->vao);
  rememberShader(x, s->active_shader);
  if (s->active_shader) rvx_gl_state_unbind_active_shader(s, s->current_ob3d);
  rvx_gl_state_leave(s);
  return err;
}

// Draws without a GL state and with exactly the shader given, which may be null. Only this path
// can ask draw_buffers for patches; the others here pass 0.
t_zel_err rvx_gl_geometry_thread_draw(t_rvx_gl_geometry *x, void *, t_object *shader) {
  if (!x) return kVekInvp;
  const bool material = isMaterial(shader);
  if (shader) {
    object_method(shader, vs_bind, nullptr);
    if (material) object_method(shader, vs_bind_textures);
  }
  if (shader != x->last_shader) {
    x->dirty = 1;
    x->clear_attribs = 1;
  }
  bindWith(x, shader, 0);
  const t_zel_err err = rvx_gl_geometry_draw_buffers(x, shader ? askLong(shader, "hastessprogram") : 0);
  rvx_gl_vao_unbind(x->vao);
  rememberShader(x, shader);
  if (shader) {
    if (material) object_method(shader, vs_unbind_textures);
    object_method(shader, vs_unbind, nullptr);
  }
  return err;
}

// The component count, held to 1 to 4, picks the column: 3 bytes give GL_RGB8, and a float view
// with 0 components counts as one, GL_R32F. A missing view or another type gives GL_RGBA32F.
long rvx_gl_geometry_texbuf_format(const t_rvx_gl_buffer_view *v) {
  const int c = v ? std::clamp(v->components, 1, 4) - 1 : 3;
  static const GLenum u8[] = {GL_R8, GL_RG8, GL_RGB8, GL_RGBA8};
  static const GLenum i32[] = {GL_R32I, GL_RG32I, GL_RGB32I, GL_RGBA32I};
  static const GLenum f32[] = {GL_R32F, GL_RG32F, GL_RGB32F, GL_RGBA32F};
  switch (v ? v->type : 0) {
    case GL_UNSIGNED_BYTE: return u8[c];
    case GL_INT: return i32[c];
    case GL_FLOAT: return f32[c];
    default: return GL_RGBA32F;
  }
}

// Returns the next free unit. A buffer that is skipped, such as one without a GL name yet, uses
// none up.
long rvx_gl_geometry_bind_texture_buffers(t_rvx_gl_geometry *x, long unit) {
  if (!x) return unit;
  for (int64_t i = 0; i < x->list->ext_count; ++i) {
    t_rvx_gl_buffer *b = x->list->ext[i];
    if (!b->texture_buffer || b->data.view_count < 1 || !b->owner) continue;
    t_rvx_gl_buffer_view *v = rvx_gl_buffer_list_find_view(x->list, b->data.views[0]->name, nullptr);
    t_rvx_gl_buffer *vb = rvx_gl_buffer_from_view(v);
    if (!vb || !vb->names[0]) continue;
    object_method(b->owner, vs_bind_texbuf, (void *)rvx_gl_geometry_texbuf_format(v), (void *)unit);
    unit += 1;
  }
  return unit;
}

long rvx_gl_geometry_unbind_texture_buffers(t_rvx_gl_geometry *x, long unit) {
  if (!x) return unit;
  for (int64_t i = 0; i < x->list->ext_count; ++i) {
    t_rvx_gl_buffer *b = x->list->ext[i];
    if (!b->texture_buffer || !b->owner) continue;
    object_method(b->owner, vs_unbind_texbuf, (void *)unit);
    unit += 1;
  }
  return unit;
}

// Makes the names anew for one or two copies of each buffer and vertex array, so it needs a
// current context. Nothing happens if the setting is already the one asked for.
t_zel_err rvx_gl_geometry_enable_doublebuffer(t_rvx_gl_geometry *x, long flag) {
  if (!x) return kVekInvp;
  flag = flag ? 1 : 0;
  if (x->vao->double_buffered == flag) return kVekNone;
  rvx_gl_vao_destroy(x->vao);
  rvx_gl_buffer_list_destroy(x->list);
  x->names_epoch += 1;
  x->vao->double_buffered = (char)flag;
  x->vao->current_index = 0;
  rvx_gl_buffer_list_doublebuffer(x->list, flag);
  markForUpload(x->list);
  x->dirty = 1;
  rvx_gl_vao_bind(x->vao);
  rvx_gl_buffer_list_bind_active(x->list, 0);
  if (flag) {
    // Marked again because the second copy needs an upload of its own; the first marks served copy
    // 0.
    markForUpload(x->list);
    x->vao->current_index = 1;
    rvx_gl_vao_bind(x->vao);
    rvx_gl_buffer_list_bind_active(x->list, 1);
    // Vertex array and buffers go back to copy 0 together, or the array of one copy would be used
    // with the buffers of the other.
    x->vao->current_index = 0;
    for (int64_t i = 0; i < x->list->own_count; ++i) x->list->own[i]->current_index = 0;
    for (int64_t i = 0; i < x->list->ext_count; ++i) x->list->ext[i]->current_index = 0;
  }
  rvx_gl_vao_unbind(x->vao);
  return kVekNone;
}

}  // extern "C"
