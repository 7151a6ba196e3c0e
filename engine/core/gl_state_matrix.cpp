// Matrix stacks and viewports of the emulated GL state. Every multiplying
// operation replaces the top T by T x M, so M acts on vertices first.
#include "engine/core/gl_state_internal.h"
#include "engine/core/gl_state_matrix_internal.h"
#include "engine/core/gl_symbols.h"
#include "engine/scene/scenegraph_internal.h"

namespace {

// Keeps the modelview and projection stacks, a saved lighting matrix and a stack of viewports for
// one state. The transform calls build a matrix on the C++ stack and hand it to `multiply`, which
// changes the top of whichever stack `matrix_mode` selects. Matrix calls touch memory only,
// whereas the viewport calls read and set the real GL viewport and so need a current context.
// Pushes and pops must balance: popping the last matrix is treated as an error that stops the
// owning scene graph from drawing.
constexpr float kDegrees = 0.017453292f;

t_linklist *stackOf(t_rvx_gl_state *x) {
  // Any mode other than modelview lands on the projection stack, as `rvx_gl_state_matrix_mode`
  // stores the mode without checking it.
  return x->matrix_mode == RVX_GL_MODELVIEW ? x->modelview_stack : x->projection_stack;
}

// Tests the state on behalf of the transform calls, which pass `x` on unchecked. For the order of
// effects, take translate (1, 0, 0) followed by scale 2: the vertex (1, 0, 0) is first scaled to
// 2, then moved to 3.
t_zel_err multiply(t_rvx_gl_state *x, const t_rvx_mat4 &m) {
  if (!x) return kVekInvp;
  t_rvx_mat4 *t = vek::statestack::top(stackOf(x));
  // The top is both the left operand and the destination, so `rvx_mat4_mult` has to work when its
  // output aliases an input.
  rvx_mat4_mult(t, t, &m);
  return kVekNone;
}

void push(t_linklist *stack) {
  t_rvx_mat4 identity;
  rvx_mat4_identity(&identity);
  const t_rvx_mat4 *t = vek::statestack::top(stack);
  // The new top starts as a copy of the old one, so later transforms build on it and a pop
  // restores the earlier matrix. An empty stack gets an identity.
  vek::statestack::pushCopy(stack, t ? *t : identity);
}

// An underflow leaves an identity top and stops the owner drawing until its
// scene graph is closed.
void pop(t_rvx_gl_state *x, t_linklist *stack) {
  const t_atom_long n = linklist_getsize(stack);
  if (n > 0) {
    void *v = linklist_getindex(stack, (long)n - 1);
    // The entry is taken off the list first and then freed here, since the stack owns its
    // matrices.
    linklist_chuckindex(stack, (long)n - 1);
    sysmem_freeptr(v);
  }
  // At least one matrix must remain. With two entries a pop ends here, but with one it empties the
  // stack and counts as an underflow, even though there was an entry to remove.
  if (linklist_getsize(stack) > 0) return;
  t_rvx_mat4 identity;
  rvx_mat4_identity(&identity);
  vek::statestack::pushCopy(stack, identity);
  const char *name = "";
  // The class is checked before the cast, because an owner of another kind has no
  // `drawing_disabled` field to set. Such an owner gets just the error message, with an empty
  // name.
  if (x->owner && rvx_object_classname(x->owner) == vs_rvx_gl_scenegraph) {
    auto *sg = reinterpret_cast<t_rvx_gl_scenegraph *>(x->owner);
    sg->drawing_disabled = 1;
    if (sg->context_name) name = sg->context_name->s_name;
  }
  rvx_gl_object_error(x->owner, "pop matrix underflow in %s, drawing disabled", name);
}

}  // namespace

extern "C" {

t_zel_err rvx_gl_state_matrix_mode(t_rvx_gl_state *x, long mode) {
  if (!x) return kVekInvp;
  x->matrix_mode = (int32_t)mode;
  return kVekNone;
}

t_zel_err rvx_gl_state_load_identity(t_rvx_gl_state *x) {
  if (!x) return kVekInvp;
  rvx_mat4_identity(vek::statestack::top(stackOf(x)));
  return kVekNone;
}

t_zel_err rvx_gl_state_load_matrix(t_rvx_gl_state *x, const t_rvx_mat4 *m) {
  if (!x || !m) return kVekInvp;
  *vek::statestack::top(stackOf(x)) = *m;
  return kVekNone;
}

t_zel_err rvx_gl_state_mult_matrix(t_rvx_gl_state *x, const t_rvx_mat4 *m) {
  if (!m) return kVekInvp;
  return multiply(x, *m);
}

t_zel_err rvx_gl_state_push_matrix(t_rvx_gl_state *x) {
  if (!x) return kVekInvp;
  push(stackOf(x));
  return kVekNone;
}

t_zel_err rvx_gl_state_pop_matrix(t_rvx_gl_state *x) {
  if (!x) return kVekInvp;
  pop(x, stackOf(x));
  return kVekNone;
}

t_zel_err rvx_gl_state_push_matrices(t_rvx_gl_state *x) {
  if (!x) return kVekInvp;
  push(x->projection_stack);
  push(x->modelview_stack);
  // Leaves modelview selected whatever the mode was before. The pop does the same, so a caller
  // working on the projection must select it again after either call.
  x->matrix_mode = RVX_GL_MODELVIEW;
  return kVekNone;
}

t_zel_err rvx_gl_state_pop_matrices(t_rvx_gl_state *x) {
  if (!x) return kVekInvp;
  pop(x, x->projection_stack);
  pop(x, x->modelview_stack);
  x->matrix_mode = RVX_GL_MODELVIEW;
  return kVekNone;
}

t_zel_err rvx_gl_state_push(t_rvx_gl_state *x) { return rvx_gl_state_push_matrices(x); }
t_zel_err rvx_gl_state_pop(t_rvx_gl_state *x) { return rvx_gl_state_pop_matrices(x); }

t_zel_err rvx_gl_state_translate(t_rvx_gl_state *x, const float *v) {
  if (!v) return kVekInvp;
  t_rvx_mat4 m;
  rvx_mat4_translation(&m, v[0], v[1], v[2]);
  return multiply(x, m);
}

t_zel_err rvx_gl_state_scale(t_rvx_gl_state *x, const float *v) {
  if (!v) return kVekInvp;
  t_rvx_mat4 m;
  rvx_mat4_scale(&m, v[0], v[1], v[2]);
  return multiply(x, m);
}

t_zel_err rvx_gl_state_rotate(t_rvx_gl_state *x, const float *a) {
  if (!a) return kVekInvp;
  t_rvx_vec3 axis = {a[1], a[2], a[3]};
  // The axis may have any non-zero length, as the rotation matrix needs a unit axis: (0, 0, 2)
  // turns like (0, 0, 1). The input holds the angle in degrees first, then the axis.
  rvx_vec3_normalize(&axis, &axis);
  t_rvx_mat4 m;
  rvx_mat4_axisangle(&m, a[0] * kDegrees, axis.x, axis.y, axis.z);
  return multiply(x, m);
}

t_zel_err rvx_gl_state_rotatexyz(t_rvx_gl_state *x, float rx, float ry, float rz) {
  t_rvx_quat q;
  rvx_quat_from_xyz(&q, rx * kDegrees, ry * kDegrees, rz * kDegrees);
  t_rvx_mat4 m;
  rvx_quat_to_mat4(&m, &q);
  return multiply(x, m);
}

t_zel_err rvx_gl_state_look_at(t_rvx_gl_state *x, const float *eye, const float *target, const float *up) {
  if (!eye || !target || !up) return kVekInvp;
  const t_rvx_vec3 e = {eye[0], eye[1], eye[2]}, t = {target[0], target[1], target[2]}, u = {up[0], up[1], up[2]};
  t_rvx_mat4 m;
  rvx_mat4_look_at(&m, &e, &t, &u);
  return multiply(x, m);
}

t_zel_err rvx_gl_state_perspective(t_rvx_gl_state *x, float fovy, float aspect, float near_, float far_) {
  t_rvx_mat4 m;
  rvx_mat4_perspective(&m, fovy, aspect, near_, far_);
  return multiply(x, m);
}

t_zel_err rvx_gl_state_ortho(t_rvx_gl_state *x, float left, float right, float bottom, float top, float near_,
                             float far_) {
  t_rvx_mat4 m;
  rvx_mat4_ortho(&m, left, right, bottom, top, near_, far_);
  return multiply(x, m);
}

t_zel_err rvx_gl_state_ortho2d(t_rvx_gl_state *x, float left, float right, float bottom, float top) {
  // The depth range -1 to 1 keeps geometry drawn at z = 0 inside the volume.
  return rvx_gl_state_ortho(x, left, right, bottom, top, -1, 1);
}

t_zel_err rvx_gl_state_ortho_view(t_rvx_gl_state *x, const float *v) {
  if (!v) return kVekInvp;
  return rvx_gl_state_ortho2d(x, v[0], v[1], v[2], v[3]);
}

// Hands out the live top, not a copy: writing through it changes the state, and a pop frees the
// matrix it points to. Fetch it again after a push or pop.
t_rvx_mat4 *rvx_gl_state_modelview_matrix(t_rvx_gl_state *x) {
  return x ? vek::statestack::top(x->modelview_stack) : nullptr;
}

t_rvx_mat4 *rvx_gl_state_projection_matrix(t_rvx_gl_state *x) {
  return x ? vek::statestack::top(x->projection_stack) : nullptr;
}

t_rvx_mat4 *rvx_gl_state_lighting_matrix(t_rvx_gl_state *x) { return x ? &x->lighting_matrix : nullptr; }

t_zel_err rvx_gl_state_set_lighting_matrix(t_rvx_gl_state *x) {
  if (!x) return kVekInvp;
  // Takes a copy, so later modelview changes leave the lighting matrix as it was.
  x->lighting_matrix = *vek::statestack::top(x->modelview_stack);
  return kVekNone;
}

t_zel_err rvx_gl_state_pushandset_viewport(t_rvx_gl_state *x, long vx, long vy, long width, long height) {
  if (!x) return kVekInvp;
  GLint v[4] = {};
  // The saved rectangle comes from GL itself, so a viewport set by other code is restored as well.
  glGetIntegerv(GL_VIEWPORT, v);
  auto *saved = static_cast<float *>(sysmem_newptr(4 * sizeof(float)));
  for (int i = 0; i < 4; ++i) saved[i] = (float)v[i];
  linklist_append(x->viewport_stack, saved);
  glViewport((GLint)vx, (GLint)vy, (GLsizei)width, (GLsizei)height);
  return kVekNone;
}

t_zel_err rvx_gl_state_pop_viewport(t_rvx_gl_state *x) {
  if (!x) return kVekInvp;
  const t_atom_long n = linklist_getsize(x->viewport_stack);
  // With nothing saved, the GL viewport stays unchanged and an error is returned.
  if (n < 1) return kVekEror;
  auto *v = static_cast<float *>(linklist_getindex(x->viewport_stack, (long)n - 1));
  linklist_chuckindex(x->viewport_stack, (long)n - 1);
  glViewport((GLint)v[0], (GLint)v[1], (GLsizei)v[2], (GLsizei)v[3]);
  // Freed last, because the `glViewport` call above still reads the four values from it.
  sysmem_freeptr(v);
  return kVekNone;
}

}  // extern "C"
