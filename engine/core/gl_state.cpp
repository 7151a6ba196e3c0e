// The emulated GL state's life cycle, entering and leaving a draw, the
// parameter block, capability flags and enumerations.
#include <cstring>

#include "engine/core/gl_ffp_internal.h"
#include "engine/core/gl_state_internal.h"
#include "engine/core/gl_state_matrix_internal.h"
#include "engine/core/gl_symbols.h"
#include "rvx/rvx_global.h"

namespace {

// These three pointers are plain globals with no locking, and none owns its target. Begin and end
// choose the state the legacy calls act on, enter and leave the one being drawn, and setparams or
// useparams the parameter block. They move independently: ending the current state leaves the
// other two as they were.
t_rvx_gl_state *g_current = nullptr;
t_rvx_gl_state *g_drawing = nullptr;
t_rvx_gl_state_parameters *g_params = nullptr;

t_object *newGeometryBuilder() { return reinterpret_cast<t_object *>(rvx_gl_geometry_builder_new()); }

// Seeds the stack with one entry, because the clone, parent and setparams code dereferences the
// top without a null check.
t_linklist *stackWith(const t_rvx_mat4 &top) {
  t_linklist *l = linklist_new_readonly(1);
  vek::statestack::pushCopy(l, top);
  return l;
}

}  // namespace

namespace vek::statestack {

// The last list entry is the top, so a size of 3 gives index 2. The pointer leads to the stored
// matrix itself, and writing through it changes the stack.
t_rvx_mat4 *top(t_linklist *stack) {
  const t_atom_long n = linklist_getsize(stack);
  return n > 0 ? static_cast<t_rvx_mat4 *>(linklist_getindex(stack, (long)n - 1)) : nullptr;
}

// The stack owns the heap copy, so the caller may pass a local.
void pushCopy(t_linklist *stack, const t_rvx_mat4 &m) {
  auto *copy = static_cast<t_rvx_mat4 *>(sysmem_newptr(sizeof(t_rvx_mat4)));
  *copy = m;
  linklist_append(stack, copy);
}

// Entries go back through sysmem_freeptr, so whatever is put on the viewport stack must come from
// sysmem as well.
void freeAll(t_linklist *stack) {
  if (!stack) return;
  while (linklist_getsize(stack) > 0) {
    // The pointer is fetched before the entry is unlinked, since index 0 names the next entry
    // afterwards.
    void *v = linklist_getindex(stack, 0);
    linklist_chuckindex(stack, 0);
    sysmem_freeptr(v);
  }
  linklist_chuck(stack);
}

}  // namespace vek::statestack

extern "C" {

t_rvx_gl_state *rvx_gl_state_create(t_object *owner) {
  // The zeroed memory is part of the setup: flags, light switches and texture slots not assigned
  // below start off or null. A new field with another default has to be set here.
  auto *x = static_cast<t_rvx_gl_state *>(sysmem_newptrclear(sizeof(t_rvx_gl_state)));
  if (!x) return nullptr;
  t_rvx_mat4 identity;
  rvx_mat4_identity(&identity);
  x->owner = owner;
  x->modelview_stack = stackWith(identity);
  x->projection_stack = stackWith(identity);
  // Unlike the matrix stacks this one starts empty, so its top is null until a viewport is pushed.
  x->viewport_stack = linklist_new_readonly(1);
  x->lighting_matrix = identity;
  x->matrix_mode = RVX_GL_MODELVIEW;
  x->shader_cache = static_cast<t_rvx_gl_shader_cache *>(sysmem_newptrclear(sizeof(t_rvx_gl_shader_cache)));
  x->shader_cache->dictionary = dictionary_new();
  x->shader_cache->refcount = 1;
  x->geometry_builder = newGeometryBuilder();
  // These modes match OpenGL's own initial values.
  x->color_material_face = RVX_GL_FRONT_AND_BACK;
  x->color_material_mode = RVX_GL_AMBIENT_AND_DIFFUSE;
  x->polygon_mode[0] = x->polygon_mode[1] = RVX_GL_FILL;
  x->cull_face = RVX_GL_BACK;
  x->shade_model = RVX_GL_SMOOTH;
  x->fog_mode = RVX_GL_EXP;

  t_rvx_gl_state_parameters &p = x->params;
  p.point_mode = vs_circle;
  for (float &c : p.color) c = 1;
  rvx_gl_state_set_default_material(&p.front_material);
  rvx_gl_state_set_default_material(&p.back_material);
  const float ambient[4] = {0.2f, 0.2f, 0.2f, 1};
  std::memcpy(p.lighting.light_model_ambient, ambient, sizeof ambient);
  for (long i = 0; i < 8; ++i) rvx_gl_state_set_default_light_source_parameters(&p.lighting.lights[i], i);
  // The scale agrees with 1 / (end - start), here 1 / (1 - 0) = 1.
  p.fog.density = 1;
  p.fog.start = 0;
  p.fog.end = 1;
  p.fog.scale = 1;
  for (t_rvx_mat4 &m : p.texture_matrix) m = identity;
  return x;
}

// Copies the whole record, then replaces what two states must not share. The source needs a
// non-empty matrix stack of each kind and a shader cache, as all three are dereferenced unchecked.
// Texture and shader pointers are copied as they are, with no reference taken here.
t_rvx_gl_state *rvx_gl_state_clone(t_rvx_gl_state *source) {
  if (!source) return nullptr;
  auto *x = static_cast<t_rvx_gl_state *>(sysmem_newptr(sizeof(t_rvx_gl_state)));
  if (!x) return nullptr;
  std::memcpy(x, source, sizeof *x);
  // Only the top is carried over: a source three levels deep gives a clone one level deep. Keeping
  // the copied list pointer would make both states free the same stack.
  x->modelview_stack = stackWith(*vek::statestack::top(source->modelview_stack));
  x->projection_stack = stackWith(*vek::statestack::top(source->projection_stack));
  x->viewport_stack = linklist_new_readonly(1);
  // The cache stays shared. With one clone the count is 2, and the second destroy brings it to 0
  // and frees it.
  x->shader_cache->refcount += 1;
  x->geometry_builder = newGeometryBuilder();
  // The axes belong to the state they were built in.
  for (t_object *&axis : x->axis_geometry) axis = nullptr;
  x->matrix_mode = RVX_GL_MODELVIEW;
  return x;
}

// Releases what the state owns. The textures, the active shader and the owner are left alone.
t_zel_err rvx_gl_state_destroy(t_rvx_gl_state *x) {
  if (!x) return kVekInvp;
  vek::statestack::freeAll(x->modelview_stack);
  vek::statestack::freeAll(x->projection_stack);
  vek::statestack::freeAll(x->viewport_stack);
  if (x->shader_cache && --x->shader_cache->refcount <= 0) {
    // The cached shaders go with the dictionary; each deletes its GL
    // program now when a context is current, else at the next bind.
    if (x->shader_cache->dictionary) object_free(x->shader_cache->dictionary);
    sysmem_freeptr(x->shader_cache);
  }
  if (x->geometry_builder) object_free(x->geometry_builder);
  for (t_object *axis : x->axis_geometry)
    if (axis) object_free(axis);
  // The globals are cleared before the memory goes, so later calls find null instead of a dangling
  // pointer. The block test compares addresses, so a block set from elsewhere stays current.
  if (g_current == x) g_current = nullptr;
  if (g_drawing == x) g_drawing = nullptr;
  if (g_params == &x->params) g_params = nullptr;
  sysmem_freeptr(x);
  return kVekNone;
}

// Overwrites the tops in place, leaving the stack depths of both states unchanged. Flags outside
// the parameter block, such as the light switches, are not inherited.
t_zel_err rvx_gl_state_parent(t_rvx_gl_state *x, t_rvx_gl_state *parent) {
  if (!x || !parent) return kVekInvp;
  *vek::statestack::top(x->projection_stack) = *vek::statestack::top(parent->projection_stack);
  *vek::statestack::top(x->modelview_stack) = *vek::statestack::top(parent->modelview_stack);
  x->lighting_matrix = parent->lighting_matrix;
  // Copying starts at color, so the point and line settings before it stay the child's own. With
  // color at 28 and a block of 4824 bytes, 4796 bytes are copied.
  constexpr size_t from = offsetof(t_rvx_gl_state_parameters, color);
  std::memcpy(reinterpret_cast<char *>(&x->params) + from, reinterpret_cast<const char *>(&parent->params) + from,
              sizeof(t_rvx_gl_state_parameters) - from);
  x->matrix_mode = RVX_GL_MODELVIEW;
  return kVekNone;
}

void rvx_gl_state_begin(t_rvx_gl_state *x) { g_current = x; }
void rvx_gl_state_end(void) { g_current = nullptr; }
t_rvx_gl_state *rvx_gl_state_get_current(void) { return g_current; }
t_rvx_gl_state *rvx_gl_state_get_drawing(void) { return g_drawing; }

// Turns the stored culling and restart settings into real GL state, so it needs a current GL
// context. Changes to those fields during a draw reach GL at the next enter.
t_zel_err rvx_gl_state_enter(t_rvx_gl_state *x) {
  if (!x) return kVekInvp;
  // poly_cull switches GL's culling off even when the culling flag is set.
  if (!x->cull_face_enabled || x->poly_cull) {
    glDisable(GL_CULL_FACE);
  } else {
    glEnable(GL_CULL_FACE);
    glCullFace(rvx_gl_state_get_gl_enum(x->cull_face));
  }
  if (x->primitive_restart) {
    glEnable(GL_PRIMITIVE_RESTART);
    // The largest 32-bit index marks a primitive break, so no vertex may use it.
    glPrimitiveRestartIndex(0xFFFFFFFFu);
  }
  g_drawing = x;
  return kVekNone;
}

// Restart is undone only if the flag is still set, so it must not be cleared between enter and
// leave. The culling setup stays in GL.
t_zel_err rvx_gl_state_leave(t_rvx_gl_state *x) {
  if (!x) return kVekInvp;
  if (x->primitive_restart) glDisable(GL_PRIMITIVE_RESTART);
  g_drawing = nullptr;
  return kVekNone;
}

// The block holds copies of the matrices. After a matrix change this has to run again before
// readers of the block see it.
t_zel_err rvx_gl_state_setparams(t_rvx_gl_state *x) {
  if (!x) return kVekInvp;
  x->params.modelview = *vek::statestack::top(x->modelview_stack);
  x->params.projection = *vek::statestack::top(x->projection_stack);
  // The 3D-object base keeps the previous frame's matrices; until its
  // record exists there is nothing to point at.
  if (!x->current_ob3d) x->params.prev_mvp[0] = x->params.prev_mvp[1] = nullptr;
  g_params = &x->params;
  return kVekNone;
}

// Null until a block has been set, and again once the state that owns the current block is
// destroyed.
t_rvx_gl_state_parameters *rvx_gl_state_getparams(void) { return g_params; }

// Only the pointer is kept, so a recorded block must outlive its use or be replaced first.
void rvx_gl_state_useparams(t_rvx_gl_state_parameters *params) { g_params = params; }

// Refreshes the PBR copy inside the same block and returns a pointer into it, which the caller
// must not free. Light position and direction are not written here.
t_rvx_gl_pbr *rvx_gl_state_parameters_get_pbr(t_rvx_gl_state_parameters *p) {
  if (!p) return nullptr;
  t_rvx_gl_pbr &pbr = p->pbr;
  std::memcpy(pbr.front_diffuse, p->front_material.diffuse, sizeof pbr.front_diffuse);
  std::memcpy(pbr.front_emission, p->front_material.emission, sizeof pbr.front_emission);
  for (int i = 0; i < 8; ++i) {
    const t_rvx_gl_light &l = p->lighting.lights[i];
    t_rvx_gl_pbr_light &d = pbr.lights[i];
    // The two light records order their fields differently, so they are copied one by one.
    std::memcpy(d.diffuse, l.diffuse, sizeof d.diffuse);
    std::memcpy(d.ambient, l.ambient, sizeof d.ambient);
    d.spot_exponent = l.spot_exponent;
    d.spot_cos_cutoff = l.spot_cos_cutoff;
    d.constant_attenuation = l.constant_attenuation;
    d.linear_attenuation = l.linear_attenuation;
    d.quadratic_attenuation = l.quadratic_attenuation;
  }
  return &pbr;
}

t_zel_err rvx_gl_state_draw_begin(t_rvx_gl_state *x) {
  if (!x) return kVekInvp;
  x->draw_depth += 1;
  return kVekNone;
}

t_zel_err rvx_gl_state_draw_end(t_rvx_gl_state *x) {
  if (!x) return kVekInvp;
  // Depth 3 becomes 2, while 1 and 0 both give 0, so a surplus end cannot drive the count
  // negative.
  x->draw_depth = x->draw_depth < 2 ? 0 : x->draw_depth - 1;
  return kVekNone;
}

static void setFlag(t_rvx_gl_state *x, long value, t_atom_long on) {
  // Light values are consecutive, so 103 selects slot 3.
  if (value >= RVX_GL_LIGHT0 && value <= RVX_GL_LIGHT7) {
    x->light_enabled[value - RVX_GL_LIGHT0] = on;
    return;
  }
  switch (value) {
    case RVX_GL_CULL_FACE: x->cull_face_enabled = on; break;
    case RVX_GL_LIGHTING: x->lighting = on; break;
    case RVX_GL_COLOR_MATERIAL: x->color_material = on; break;
    case RVX_GL_FOG: x->fog = on; break;
    case RVX_GL_INSTANCING: x->instancing = on; break;
    case RVX_GL_COLOR_VAO: x->color_vao = (char)on; break;
    default: break;
  }
}

// A value that setFlag doesn't know is ignored, and the call still reports success.
t_zel_err rvx_gl_state_enable(t_rvx_gl_state *x, long value) {
  if (!x) return kVekInvp;
  setFlag(x, value, 1);
  return kVekNone;
}

t_zel_err rvx_gl_state_disable(t_rvx_gl_state *x, long value) {
  if (!x) return kVekInvp;
  setFlag(x, value, 0);
  return kVekNone;
}

t_zel_err rvx_gl_state_cull_face(t_rvx_gl_state *x, long face) {
  if (!x) return kVekInvp;
  x->cull_face = face;
  return kVekNone;
}

// Slot 0 holds the front mode and slot 1 the back mode; FRONT_AND_BACK writes both.
t_zel_err rvx_gl_state_polygon_mode(t_rvx_gl_state *x, long face, long mode) {
  if (!x) return kVekInvp;
  if (face == RVX_GL_FRONT || face == RVX_GL_FRONT_AND_BACK) x->polygon_mode[0] = mode;
  if (face == RVX_GL_BACK || face == RVX_GL_FRONT_AND_BACK) x->polygon_mode[1] = mode;
  return kVekNone;
}

// Picks which slot get_active_polygon_mode reads. Other faces, FRONT_AND_BACK included, leave the
// choice unchanged.
t_zel_err rvx_gl_state_use_polygon_mode(t_rvx_gl_state *x, long face) {
  if (!x) return kVekInvp;
  if (face == RVX_GL_FRONT) x->active_face = 0;
  if (face == RVX_GL_BACK) x->active_face = 1;
  return kVekNone;
}

long rvx_gl_state_get_active_polygon_mode(t_rvx_gl_state *x) {
  // A null state gives 0, which is none of the polygon modes.
  return x ? (long)x->polygon_mode[x->active_face ? 1 : 0] : 0;
}

t_zel_err rvx_gl_state_shade_model(t_rvx_gl_state *x, long value) {
  if (!x) return kVekInvp;
  x->shade_model = value;
  return kVekNone;
}

t_zel_err rvx_gl_state_capturing(t_rvx_gl_state *x, long flag) {
  if (!x) return kVekInvp;
  x->capturing = flag;
  return kVekNone;
}

// The table is ordered so that each index equals the GL primitive's own value, which lets
// enum_for_gl_primitive invert it by adding 2.
GLenum rvx_gl_state_get_gl_enum(long value) {
  static const GLenum kPrimitives[] = {GL_POINTS,
                                       GL_LINES,
                                       GL_LINE_LOOP,
                                       GL_LINE_STRIP,
                                       GL_TRIANGLES,
                                       GL_TRIANGLE_STRIP,
                                       GL_TRIANGLE_FAN,
                                       7 /* quads */,
                                       8 /* quad strip */,
                                       9 /* polygon */,
                                       GL_LINES_ADJACENCY,
                                       GL_LINE_STRIP_ADJACENCY,
                                       GL_TRIANGLES_ADJACENCY,
                                       GL_TRIANGLE_STRIP_ADJACENCY};
  if (value == 1) return GL_LINES;
  // For example, 6 reads index 4, GL_TRIANGLES.
  if (value >= 2 && value <= 15) return kPrimitives[value - 2];
  switch (value) {
    case 18: return GL_FRONT_AND_BACK;
    case 19: return GL_FRONT;
    case 20: return GL_BACK;
    case 21: return GL_FRONT;
    case 22: return GL_CULL_FACE;
    default: return 0;  // 16 and 17 (matrix modes) and anything else
  }
}

// GL values outside 0 to 13 fall back to 6, the engine's value for triangles.
long rvx_gl_state_enum_for_gl_primitive(long gl) { return gl >= 0 && gl <= 13 ? gl + 2 : 6; }

// No reference is taken here, so the shader must stay alive while it is set. Null clears it.
t_zel_err rvx_gl_state_set_active_shader(t_rvx_gl_state *x, t_object *shader) {
  if (!x) return kVekInvp;
  x->active_shader = shader;
  return kVekNone;
}

t_zel_err rvx_gl_state_clear_active_shader(t_rvx_gl_state *x) { return rvx_gl_state_set_active_shader(x, nullptr); }

// The 3D-object record's engine object comes with the 3D-object base; until
// then the shader hears a null object.
void *rvx_gl_state_bind_active_shader(t_rvx_gl_state *x, void *) {
  if (!x || !x->active_shader) return nullptr;
  return object_method(x->active_shader, vs_bind, nullptr);
}

void *rvx_gl_state_unbind_active_shader(t_rvx_gl_state *x, void *) {
  // Unbind goes to whichever shader is active now, so the active shader should not change between
  // bind and unbind.
  if (!x || !x->active_shader) return nullptr;
  return object_method(x->active_shader, vs_unbind, nullptr);
}

}  // extern "C"
