// The transformation of a draw: the camera (a camera object, else the
// render object's own camera attributes), transform resets, view alignment
// and the object's own model matrix.
#include <cmath>
#include <cstring>

#include "engine/core/gl_state_internal.h"
#include "engine/core/gl_symbols.h"
#include "engine/core/ob3d_internal.h"
#include "engine/scene/scenegraph_internal.h"

namespace {
// Rejects the empty symbol as well as null, so an unset texture name never reaches the registry
// look-up.
bool named(t_symbol *s) { return s && s->s_name[0]; }

void mode(t_rvx_gl_state *s, long m) { rvx_gl_state_matrix_mode(s, m); }

// A null node leaves out untouched, so callers fill it with defaults first and those stand in for
// the missing node.
void nodeFloats(t_object *node, const char *name, long n, float *out) {
  if (node) object_attr_getfloat_array(node, gensym(name), n, out);
}

// Climbs one owner at most: a scene graph owned by a render object, or one whose owner has no
// scene graph, answers itself.
t_rvx_gl_scenegraph *inheritedScene(t_rvx_gl_scenegraph *sg) {
  if (!sg || sg->owner_kind == SCENEGRAPH_OWNER_RENDER) return sg;
  t_rvx_gl_scenegraph *up = sg->owner ? rvx_gl_scenegraph_getscenegraph_fromptr(sg->owner) : nullptr;
  return up ? up : sg;
}

// The fallback state is read only when the scene graph found has no state of its own.
t_atom_long inheritedReset(t_rvx_gl_scenegraph *sg, t_rvx_gl_state *fallback) {
  auto *s = static_cast<t_rvx_gl_state *>(rvx_gl_scenegraph_get_state(inheritedScene(sg)));
  return (s ? s : fallback)->inherited_transform_reset;
}

// Replaces both matrices and leaves modelview as the current mode, which the model transform after
// it relies on.
void cameraProjection(const t_rvx_ob3d *cv, t_rvx_gl_state *s, float aspect) {
  mode(s, RVX_GL_PROJECTION);
  rvx_gl_state_load_identity(s);
  const float n = cv->near_clip, f = cv->far_clip;
  // Mode 2 has a fixed height of 2 units, whatever the lens angle or the distance.
  if (cv->ortho == 2) {
    rvx_gl_state_ortho(s, -aspect, aspect, -1, 1, n, f);
  } else if (cv->ortho == 1) {
    // Sized from the lens angle at the distance of the point looked at.
    const float dx = cv->lookat[0] - cv->camera[0], dy = cv->lookat[1] - cv->camera[1],
                dz = cv->lookat[2] - cv->camera[2];
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Dividing by 360 instead of 180 gives half the lens angle in radians. With a lens of 90
    // degrees and a distance of 2, h is tan(45°) * 2 = 2; an aspect of 1.5 then gives a view 6
    // wide and 4 high. A camera placed on its own target has d = 0 and counts as distance 1, so
    // the volume never collapses.
    const float h = std::tan(cv->lens_angle * 3.14159265f / 360.f) * (d > 0 ? d : 1);
    rvx_gl_state_ortho(s, -h * aspect, h * aspect, -h, h, n, f);
  } else {
    rvx_gl_state_perspective(s, cv->lens_angle, aspect, n, f);
  }
  mode(s, RVX_GL_MODELVIEW);
  rvx_gl_state_load_identity(s);
  rvx_gl_state_look_at(s, cv->camera, cv->lookat, cv->up);
}

}  // namespace

namespace vek::ob3d {

// An object whose class carries OB3D_ADD_CAMERA uses its own camera fields; others borrow the
// render object's. If that cannot be resolved, r itself is the answer, so the result is null only
// for a null r, which is not allowed.
const t_rvx_ob3d *cameraValues(const t_rvx_ob3d *r) {
  const bool own = r->class_record && (r->class_record->flags & OB3D_ADD_CAMERA);
  if (!own && r->render_ptr)
    if (const t_rvx_ob3d *render = rvx_ob3d_get_ob3d(r->render_ptr)) return render;
  return r;
}

}  // namespace vek::ob3d

extern "C" {

t_zel_err ob3d_setup_transformation(t_rvx_ob3d *r, long flags, t_rvx_gl_state *s, t_object *camera) {
  if (!r || !s) return kVekInvp;
  t_rvx_gl_scenegraph *sg = ob3d_get_scenegraph(r);
  float aspect = r->dest_dim[1] ? (float)r->dest_dim[0] / (float)r->dest_dim[1] : 1.f;
  // Written as a negation so that NaN fails it too. A destination of zero width gives 0 and also
  // ends as 1.
  if (!(aspect > 0) || !std::isfinite(aspect)) aspect = 1;
  ob3d_update_from_anim_node(r, sg, 0);
  if (flags & OB3D_ADD_CAMERA) {
    if (camera) {
      object_method(camera, vs_set_projection, s);
      object_method(camera, vs_set_modelview, s);
      // The camera has already set its projection, so this aspect matters only to the transform
      // resets further down.
      const float a = (float)object_attr_getfloat(camera, vs_aspect);
      if (a > 0) aspect = a;
      mode(s, RVX_GL_MODELVIEW);
    } else {
      cameraProjection(vek::ob3d::cameraValues(r), s, aspect);
    }
    // A reset handed down before this camera was set up must not reach the objects drawn under it.
    s->inherited_transform_reset = 0;
  }
  if (r->apply_transform == 0) {
    // No matrix is touched here. The object only passes on a reset, its own before the inherited
    // one, for later draws that use this state and have none themselves.
    s->inherited_transform_reset = r->transform_reset ? r->transform_reset : inheritedReset(sg, s);
    return kVekNone;
  }
  const t_atom_long reset = r->transform_reset ? r->transform_reset : s->inherited_transform_reset;
  // The short way: with no alignment and no valid reset, one multiplication does it and the node's
  // attributes need not be read.
  if (!r->viewalign && !(reset >= 1 && reset <= 5) && r->apply_transform == 1) {
    // The model matrix already holds the node's transform.
    mode(s, RVX_GL_MODELVIEW);
    t_rvx_mat4 m;
    std::memcpy(m.m, r->model_matrix, sizeof m.m);
    rvx_gl_state_mult_matrix(s, &m);
    return kVekNone;
  }
  t_object *node = vek::ob3d::nodeInUse(r);
  // These defaults amount to no movement, unit size and no turn.
  float position[3] = {0, 0, 0}, scale[3] = {1, 1, 1}, rotate[4] = {0, 0, 0, 1};
  nodeFloats(node, "position", 3, position);
  nodeFloats(node, "scale", 3, scale);
  nodeFloats(node, "rotate", 4, rotate);
  // Tested before the resets, so an aligned object keeps the camera's projection even if a reset
  // is set.
  if (r->viewalign) {
    const t_rvx_mat4 view = *rvx_gl_state_modelview_matrix(s);
    mode(s, RVX_GL_MODELVIEW);
    rvx_gl_state_translate(s, position);
    const float angle = std::atan2(view.m[8], view.m[10]);
    const float c = std::cos(angle), sn = std::sin(angle);
    t_rvx_mat4 y;
    rvx_mat4_identity(&y);
    y.m[0] = c;
    y.m[2] = -sn;
    y.m[8] = sn;
    y.m[10] = c;
    rvx_gl_state_mult_matrix(s, &y);
    rvx_gl_state_scale(s, scale);
    return kVekNone;
  }
  if (reset >= 1 && reset <= 5) {
    mode(s, RVX_GL_PROJECTION);
    // The projection is about to be overwritten. Here it is saved first, and projection_pushed
    // records that a pop is owed.
    if (r->apply_transform == 2) {
      rvx_gl_state_push_matrix(s);
      r->projection_pushed = 1;
    }
    rvx_gl_state_load_identity(s);
    float xs = 1, ys = 1;
    // Only 1 and 5 reach the default, since the range was checked above. Case 2 ignores the aspect
    // and stretches with the destination; case 4 does the same in perspective.
    switch (reset) {
      case 2: rvx_gl_state_ortho(s, -1, 1, -1, 1, -100, 100); break;
      case 3: rvx_gl_state_perspective(s, 45, aspect, 0.001f, 100); break;
      case 4: rvx_gl_state_perspective(s, 45, 1, 0.001f, 100); break;
      default: rvx_gl_state_ortho(s, -aspect, aspect, -1, 1, -100, 100); break;
    }
    if (reset == 5 && r->texture_count > 0 && named(r->texture[0]))
      if (auto *tex = static_cast<t_object *>(rvx_object_findregistered(r->texture[0]))) {
        t_atom_long dim[2] = {0, 0};
        object_attr_getlong_array(tex, vs_dim, 2, dim);
        // A texture without height has no ratio: the scales stay.
        if (dim[1] > 0) {
          // Fits the texture inside the view with its ratio kept. Aspect 1.5 with a 400 x 400
          // texture gives t = 1 and scales 1 and 1, filling the height. Aspect 1.5 with 400 x 200
          // gives t = 2 and scales 1.5 and 0.75, filling the width.
          const float t = (float)dim[0] / (float)dim[1];
          if (aspect > t) {
            xs *= t;
          } else {
            xs *= aspect;
            ys *= aspect / t;
          }
        }
      }
    mode(s, RVX_GL_MODELVIEW);
    // Drops the camera's view, so the position counts from the origin of the reset projection.
    rvx_gl_state_load_identity(s);
    // Each call multiplies onto the last, so vertices are scaled first, then turned, then moved.
    // Another order would shift or skew the object.
    rvx_gl_state_translate(s, position);
    rvx_gl_state_rotate(s, rotate);
    const float sc[3] = {scale[0] * xs, scale[1] * ys, scale[2]};
    rvx_gl_state_scale(s, sc);
    return kVekNone;
  }
  mode(s, RVX_GL_MODELVIEW);
  if (r->apply_transform == 1) {
    t_rvx_mat4 m;
    std::memcpy(m.m, r->model_matrix, sizeof m.m);
    rvx_gl_state_mult_matrix(s, &m);
  } else if (r->apply_transform == 2) {
    rvx_gl_state_translate(s, position);
    rvx_gl_state_rotate(s, rotate);
    rvx_gl_state_scale(s, scale);
  }
  return kVekNone;
}

t_zel_err ob3d_preamble_transformation(t_rvx_ob3d *r, long flags, t_rvx_gl_scenegraph *sg, t_object *camera) {
  if (!r) return kVekInvp;
  // An object that inherits its transform succeeds without changing any matrix.
  if (r->inherit[vek::ob3d::kInheritTransform]) return kVekNone;
  auto *s = rvx_gl_scenegraph_get_state(sg);
  return s ? ob3d_setup_transformation(r, flags, s, camera) : kVekEror;
}

void ob3d_do_rotatexyz(t_rvx_ob3d *r) {
  if (!r || !r->rotation_pending || !r->render_ptr) return;
  r->rotation_pending = 0;
  // The render pointer may be something other than the renderer, in which case the owner of the
  // root scene graph is used.
  t_object *renderer = object_classname(r->render_ptr) == vs_rvx_gl_render
                           ? r->render_ptr
                           : rvx_gl_scenegraph_get_root_owner(rvx_gl_scenegraph_get_root_fromptr(r->render_ptr));
  t_object *node = vek::ob3d::nodeInUse(r);
  if (!renderer || !node) return;
  // The order has to be on the node before the angles are sent, because the same three angles give
  // another orientation under another order.
  object_attr_setsym(node, vs_rotate_order, object_attr_getsym(renderer, vs_rotate_order));
  float xyz[3] = {0, 0, 0};
  object_attr_getfloat_array(node, vs_rotatexyz, 3, xyz);
  t_atom a[3];
  for (int i = 0; i < 3; ++i) atom_setfloat(a + i, xyz[i]);
  // Sends the node the angles it already holds, so that they are applied again under the order
  // just set.
  object_method_typed(node, vs_rotatexyz, 3, a, nullptr);
}

}  // extern "C"
