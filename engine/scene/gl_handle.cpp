// The handle ("rvx_gl_handle"): a mouse manipulator around a sphere. A
// plain drag turns it like a trackball, command drags it in the screen
// plane, option along the line of sight, shift locks the gesture to one
// axis. The result leaves the outlet as "position" and "rotate"; in
// auto-handle mode the handle picks the object under the mouse and moves
// that object's node itself. Its animator brings it the scene graph's mouse
// events ("anim_mouse") and one "update_anim" a frame.
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>

#include "engine/core/gl_geometry_internal.h"
#include "engine/core/gl_symbols.h"
#include "engine/scene/gl_handle_internal.h"
#include "rvx/rvx_math.h"

namespace {
// A null symbol and an empty one both count as no name.
bool named(t_symbol *s) { return s && s->s_name[0]; }

// Set as the last step of rvx_gl_handle_init, so a non-null value means the class is complete.
// handleNew allocates from it.
void *g_class = nullptr;
t_symbol *s_empty;

constexpr long kVisible = RVX_ATTR_FLAGS;

// ---- small vector and quaternion helpers

void sub3(const float *a, const float *b, float *d) {
  for (int i = 0; i < 3; ++i) d[i] = a[i] - b[i];
}
float len3(const float *a) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); }
// A zero vector stays zero instead of being divided by its length.
void norm3(float *a) {
  const float l = len3(a);
  if (l > 0)
    for (int i = 0; i < 3; ++i) a[i] /= l;
}
t_rvx_quat q4(const float *q) { return {q[0], q[1], q[2], q[3]}; }
void store4(float *d, const t_rvx_quat &q) { d[0] = q.x, d[1] = q.y, d[2] = q.z, d[3] = q.w; }
void identity4(float *q) { q[0] = q[1] = q[2] = 0, q[3] = 1; }
// Products drift from unit length over many steps.
void normalizeQuat(float *q) {
  const float l = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  // Written as a negated comparison so that NaN fails it too. A quaternion with no usable length
  // becomes no rotation rather than spreading NaN into later products.
  if (!(l > 1e-12f) || !std::isfinite(l)) {
    identity4(q);
    return;
  }
  for (int i = 0; i < 4; ++i) q[i] /= l;
}
// q = d x q, normalised.
void turnBy(float *q, const t_rvx_quat &d) {
  // The step stands on the left, so it turns about the fixed axes of the space and not about the
  // axes the handle has already been turned to.
  t_rvx_quat a = q4(q), r;
  rvx_quat_mult(&r, &d, &a);
  store4(q, r);
  normalizeQuat(q);
}

// The rotation of a matrix's upper 3 x 3, its columns' scale taken out.
t_rvx_quat rotationOf(const float *m) {
  float c[3][3];
  for (int j = 0; j < 3; ++j) {
    float col[3] = {m[j * 4], m[j * 4 + 1], m[j * 4 + 2]};
    norm3(col);
    for (int i = 0; i < 3; ++i) c[j][i] = col[i];
  }
  // r(i, j) = c[j][i]
  const float tr = c[0][0] + c[1][1] + c[2][2];
  t_rvx_quat q;
  // Each branch divides by four times the component it expects to be large, which keeps s away
  // from 0. Identity has a trace of 3, so s = 4 and w = 1. A half turn about x has the diagonal 1
  // -1 -1 and a trace of -1, so the next branch takes it, with s = 4 and x = 1.
  if (tr > 0) {
    const float s = std::sqrt(tr + 1.0f) * 2;
    q = {(c[1][2] - c[2][1]) / s, (c[2][0] - c[0][2]) / s, (c[0][1] - c[1][0]) / s, 0.25f * s};
  } else if (c[0][0] > c[1][1] && c[0][0] > c[2][2]) {
    const float s = std::sqrt(1.0f + c[0][0] - c[1][1] - c[2][2]) * 2;
    q = {0.25f * s, (c[1][0] + c[0][1]) / s, (c[2][0] + c[0][2]) / s, (c[1][2] - c[2][1]) / s};
  } else if (c[1][1] > c[2][2]) {
    const float s = std::sqrt(1.0f + c[1][1] - c[0][0] - c[2][2]) * 2;
    q = {(c[1][0] + c[0][1]) / s, 0.25f * s, (c[2][1] + c[1][2]) / s, (c[2][0] - c[0][2]) / s};
  } else {
    const float s = std::sqrt(1.0f + c[2][2] - c[0][0] - c[1][1]) * 2;
    q = {(c[2][0] + c[0][2]) / s, (c[2][1] + c[1][2]) / s, 0.25f * s, (c[0][1] - c[1][0]) / s};
  }
  return q;
}

// ---- attributes of other objects

long floats(t_object *o, const char *name, long n, float *out) {
  // With a null object nothing is written to out, so callers fill in their defaults first, as
  // autoPick does with its identity quaternion.
  return o ? object_attr_getfloat_array(o, gensym(name), n, out) : 0;
}
// Unlike floats, this does not test for a null object; callers check before they call.
void setFloats(t_object *o, const char *name, long n, const float *v) {
  object_attr_setfloat_array(o, gensym(name), n, const_cast<float *>(v));
}

// Null for an object that has no ob3d part, and for null itself.
t_object *nodeOf(t_object *o) {
  t_rvx_ob3d *r = o ? rvx_ob3d_get_ob3d(o) : nullptr;
  return r ? vek::ob3d::nodeInUse(r) : nullptr;
}

// The handle remembers other objects by name and looks them up on each use, because a picked
// object can be freed between two events.
t_object *findNamed(t_symbol *name) {
  return named(name) ? static_cast<t_object *>(rvx_object_findregistered(name)) : nullptr;
}

// ---- the outlet

void sendPosition(t_rvx_gl_handle *x, const float *p) {
  void *out = x->ob3d ? ob3d_outlet_get(x->ob3d) : nullptr;
  if (!out) return;
  t_atom a[3];
  for (int i = 0; i < 3; ++i) atom_setfloat(a + i, p[i]);
  outlet_anything(out, vs_position, 3, a);
}
void sendRotate(t_rvx_gl_handle *x, float degrees, float ax, float ay, float az) {
  void *out = x->ob3d ? ob3d_outlet_get(x->ob3d) : nullptr;
  if (!out) return;
  t_atom a[4];
  atom_setfloat(a, degrees);
  atom_setfloat(a + 1, ax);
  atom_setfloat(a + 2, ay);
  atom_setfloat(a + 3, az);
  outlet_anything(out, vs_rotate, 4, a);
}

// Writes the handle's own "quat" while its filters stand aside.
void setOwnQuat(t_rvx_gl_handle *x) {
  // The old value is kept rather than assuming 0, since autoPick calls this inside a gesture,
  // where the flag is already up and has to stay up.
  const char was = x->in_gesture;
  x->in_gesture = 1;
  setFloats(&x->ob, "quat", 4, x->quat);
  x->in_gesture = was;
  rvx_attr_user_touch(&x->ob, vs_rotate);
  rvx_attr_user_touch(&x->ob, vs_rotatexyz);
}
void setOwnPosition(t_rvx_gl_handle *x, const float *p) {
  // With the flag down, positionFilter would take this write for a position set from outside and
  // raise position_changed, so the handle would report its own write as a move.
  const char was = x->in_gesture;
  x->in_gesture = 1;
  setFloats(&x->ob, "position", 3, p);
  x->in_gesture = was;
}

// ---- select mode of a picked object

// The mode applied at the pick is undone, whatever "select_mode" became
// since.
void undoSelect(t_rvx_gl_handle *x) {
  t_object *o = findNamed(x->picked);
  t_symbol *mode = x->applied_mode;
  // Cleared before the early return, so the mode cannot be undone a second time, even if the
  // object has gone.
  x->applied_mode = vs_none;
  if (!o || !mode || mode == vs_none) return;
  // The five attributes are restored together whatever the mode was, which works because
  // applySelect saves them all at each pick.
  setFloats(o, "color", 4, x->saved_color);
  object_attr_setlong_array(o, vs_poly_mode, 2, x->saved_poly);
  object_attr_setlong(o, vs_depth_enable, x->saved_depth);
  object_attr_setlong(o, vs_layer, x->saved_layer);
  object_attr_setlong(o, vs_drawbounds, x->saved_drawbounds);
}

void applySelect(t_rvx_gl_handle *x, t_object *o) {
  // All the reading comes before the writing below; otherwise undoSelect would restore the marked
  // look instead of the object's own.
  floats(o, "color", 4, x->saved_color);
  x->saved_poly[0] = x->saved_poly[1] = 0;
  object_attr_getlong_array(o, vs_poly_mode, 2, x->saved_poly);
  x->saved_depth = object_attr_getlong(o, vs_depth_enable);
  x->saved_layer = object_attr_getlong(o, vs_layer);
  x->saved_drawbounds = object_attr_getlong(o, vs_drawbounds);
  t_symbol *mode = x->select_mode;
  // The mode is recorded at the pick because "select_mode" can change while the object stays
  // picked.
  x->applied_mode = mode;
  if (mode == vs_wireframe) {
    const t_atom_long p[2] = {1, 1};
    object_attr_setlong_array(o, vs_poly_mode, 2, const_cast<t_atom_long *>(p));
  } else if (mode == vs_hilite) {
    setFloats(o, "color", 4, x->hilite_color);
  } else if (mode == vs_depth) {
    // Drawn without the depth test and in layer 1000, the layer handleNew gives the handle itself.
    object_attr_setlong(o, vs_depth_enable, 0);
    object_attr_setlong(o, vs_layer, 1000);
  } else if (mode == vs_bounds) {
    object_attr_setlong(o, vs_drawbounds, 1);
  }
}

// Gives up the pick without touching the object. mUpdateAnim uses it directly when the object no
// longer exists; while it does, dropPick is the one to call.
void forgetPick(t_rvx_gl_handle *x) {
  x->picked = s_empty;
  x->applied_mode = vs_none;
  x->ref_node = nullptr;
  x->ref_name = s_empty;
}

// A pick let go of on purpose gives the object its marked attributes back.
void dropPick(t_rvx_gl_handle *x) {
  // Has to run before forgetPick, which clears the name and the mode that undoSelect works from.
  if (named(x->picked)) undoSelect(x);
  forgetPick(x);
}

// ---- the gesture

struct CameraView {
  t_object *camera;
  float position[3];
  // Left, bottom or top origin aside, the order is x, y, width, height, copied from the camera's
  // "viewport_pix".
  long viewport[4];
};

bool insideViewport(const CameraView &c, double px, double py, bool edges) {
  const long *v = c.viewport;
  // With edges the border counts as inside: for 0 0 320 240, x = 320 passes here and fails the
  // strict test below.
  if (edges) return px >= v[0] && px <= v[0] + v[2] && py >= v[1] && py <= v[1] + v[3];
  return px > v[0] && px < v[0] + v[2] && py > v[1] && py < v[1] + v[3];
}

// The radius of a picked object: its bounds scaled to the world, each
// axis' farther corner; the handle's own "radius" for an object whose
// bounds were never computed (all 0), whose sphere could never be met.
float pickedRadius(t_rvx_gl_handle *x, t_object *o, t_object *node) {
  t_rvx_ob3d *r = rvx_ob3d_get_ob3d(o);
  float b[6] = {0, 0, 0, 0, 0, 0};
  if (r)
    std::memcpy(b, r->bounds, sizeof b);
  else
    floats(o, "bounds", 6, b);
  float scale[3] = {1, 1, 1};
  floats(node, "worldscale", 3, scale);
  float e[3];
  // The first three bounds are one corner and the last three the opposite one. Bounds of -1 -1 -1
  // and 2 1 1 at scale 1 give 2 1 1, a radius of about 2.45 around the node's origin.
  for (int i = 0; i < 3; ++i) e[i] = std::fmax(std::fabs(b[i] * scale[i]), std::fabs(b[i + 3] * scale[i]));
  const float radius = len3(e);
  return radius > 0 && std::isfinite(radius) ? radius : x->radius;
}

bool autoPick(t_rvx_gl_handle *x, const CameraView &cam) {
  if (!insideViewport(cam, (double)x->mx, (double)x->my, true)) return false;
  t_object *o = rvx_gl_scenegraph_raytest_closest(x->scenegraph, x->ray);
  // One object is considered, the one the ray test answers. If the filters reject it the pick
  // fails; nothing behind it is tried.
  if (!o || !vek::scene::passesClassFilter(x->filters, o)) return false;
  t_object *node = nodeOf(o);
  float p[3] = {0, 0, 0}, q[4] = {0, 0, 0, 1};
  // The handle takes on the object's world place and orientation, so that the drag continues from
  // there without a jump. updateClients later converts back to the parent's space.
  floats(node, "worldpos", 3, p);
  floats(node, "worldquat", 4, q);
  std::memcpy(x->position, p, sizeof p);
  setOwnPosition(x, p);
  std::memcpy(x->quat, q, sizeof q);
  normalizeQuat(x->quat);
  setOwnQuat(x);
  // The last turn belonged to something else; left in place, it could be replayed on this object
  // by auto rotation.
  identity4(x->delta);
  x->current_radius = pickedRadius(x, o, node);
  t_rvx_ob3d *r = rvx_ob3d_get_ob3d(o);
  t_symbol *name = r && named(r->name) ? r->name : object_attr_getsym(o, vs_name);
  x->picked = name ? name : s_empty;
  applySelect(x, o);
  return true;
}

void closestOnSphere(const float *ray, const float *centre, float radius, float *out) {
  t_rvx_vec3 a = {ray[0], ray[1], ray[2]}, b = {ray[3], ray[4], ray[5]}, c = {centre[0], centre[1], centre[2]};
  t_rvx_vec3 near{};
  rvx_line_closest_sphere(&a, &b, &c, radius, &near);
  // Only the direction from the centre is kept and then stretched to the radius, so the result
  // lies on the sphere even when the ray passes well outside it.
  float d[3] = {near.x - c.x, near.y - c.y, near.z - c.z};
  if (len3(d) <= 0) {
    // The ray runs through the centre: the point facing the ray's start.
    d[0] = a.x - c.x, d[1] = a.y - c.y, d[2] = a.z - c.z;
  }
  norm3(d);
  for (int i = 0; i < 3; ++i) out[i] = centre[i] + d[i] * radius;
}

float rotationStep(t_rvx_gl_handle *x, bool first, float camdistance) {
  float pos[3] = {0, 0, 0};
  floats(&x->ob, "position", 3, pos);
  float a[3], b[3];
  // The two points become unit directions from the handle's centre, which makes the turn
  // independent of the sphere's radius.
  sub3(x->prev_point, pos, a);
  sub3(x->point, pos, b);
  norm3(a);
  norm3(b);
  // The cross product is perpendicular to both directions, the axis that carries the previous
  // point towards the current one.
  float axis[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  // The dominant axis is stored at the first step even without shift, so pressing shift later in
  // the drag locks to the axis the drag began with. An axis of 0.1 -0.6 0.3 gives 1.
  if (first) {
    long k = 0;
    if (std::fabs(axis[1]) > std::fabs(axis[0])) k = 1;
    if (std::fabs(axis[2]) > std::fabs(axis[k])) k = 2;
    x->axis_lock = k;
  }
  if (x->shift) {
    // The locked axis keeps its sign so that the turn still follows the mouse's direction; a
    // component of 0 counts as positive.
    const float v = axis[x->axis_lock];
    axis[0] = axis[1] = axis[2] = 0;
    axis[x->axis_lock] = v < 0 ? -1.0f : 1.0f;
  }
  float scale[3] = {1, 1, 1};
  floats(&x->ob, "scale", 3, scale);
  float d[3];
  // The distance between two unit directions is twice the sine of half their angle. At 60 degrees
  // it is 1, so with scale and tracking 1 s is 0.5, and 2 * asin(0.5) gives back 60 degrees.
  sub3(b, a, d);
  // A flattened handle turns by nothing rather than by an infinite step.
  float s = scale[0] != 0 ? len3(d) / (2 * scale[0]) * x->tracking : 0;
  // Closer than 4 units the turn is made larger: at a distance of 2 it is divided by 0.5. The
  // lower limit of 0.2 caps the gain at five times.
  if (camdistance < 4) s /= std::fmax(camdistance * 0.25f, 0.2f);
  if (!std::isfinite(s)) s = 0;
  // asin is defined for -1 to 1, and a large tracking value or the gain above can push s beyond
  // that.
  s = std::fmax(-1.0f, std::fmin(1.0f, s));
  t_rvx_quat q;
  rvx_quat_from_axisangle(&q, 2 * std::asin(s), axis[0], axis[1], axis[2]);
  store4(x->delta, q);
  return s;
}

void moveInDepth(t_rvx_gl_handle *x, const CameraView &cam, float camdistance) {
  // One pixel of vertical movement is one percent of the camera's distance, so far objects move
  // faster: 10 pixels at a distance of 5 give 0.5 units along view_dir.
  const float k = (float)(x->my - x->prev_my) * 0.01f * camdistance;
  float candidate[3], screen[3];
  for (int i = 0; i < 3; ++i) candidate[i] = x->position[i] + x->view_dir[i] * k;
  // A non-null answer is treated as a failure, and the position stays where it was.
  if (object_method(cam.camera, vs_world_to_screen, candidate, screen) != nullptr) return;
  // The move is tried on a copy and refused as a whole if it would leave the viewport or come too
  // near either end of the depth range. The negated comparison also refuses a depth of NaN.
  if (!insideViewport(cam, screen[0], screen[1], true) || !(screen[2] >= 1e-5f && screen[2] <= 0.9999f)) return;
  std::memcpy(x->position, candidate, sizeof candidate);
}

void moveInPlane(t_rvx_gl_handle *x, const CameraView &cam, bool first) {
  double dx = (double)(x->mx - x->prev_mx), dy = (double)(x->my - x->prev_my);
  // Here axis_lock means 0 for horizontal and 1 for vertical, though the field is shared with
  // rotationStep, where it names one of three axes. Equal movement on both counts as horizontal.
  if (first) x->axis_lock = std::fabs(dx) < std::fabs(dy) ? 1 : 0;
  if (x->shift) {
    if (x->axis_lock == 1)
      dx = 0;
    else
      dy = 0;
  }
  // The position is projected, shifted by the mouse's pixels and projected back at its own screen
  // depth, which keeps the move in the plane of the screen.
  float screen[3], world[3];
  if (object_method(cam.camera, vs_world_to_screen, x->position, screen) != nullptr) return;
  const long *v = cam.viewport;
  // Clamped rather than refused, so the object slides along the viewport's border while the mouse
  // is outside.
  screen[0] = (float)std::fmin(std::fmax(screen[0] + dx, (double)v[0]), (double)(v[0] + v[2]));
  screen[1] = (float)std::fmin(std::fmax(screen[1] + dy, (double)v[1]), (double)(v[1] + v[3]));
  screen[2] = std::fmin(std::fmax(screen[2], 1e-5f), 1.0f);
  if (object_method(cam.camera, vs_screen_to_world, screen, world) != nullptr) return;
  std::memcpy(x->position, world, sizeof world);
}

void setAnimLong(t_rvx_gl_handle *x, const char *name, t_atom_long v) {
  if (x->animator) object_attr_setlong(x->animator, gensym(name), v);
}

void readMouse(t_rvx_gl_handle *x, const t_rvx_gl_mouse_record *mouse) {
  // The previous values must be saved before the new ones are read. Calling this twice for one
  // event would make each movement look like zero.
  x->prev_button = x->button;
  x->prev_mx = x->mx;
  x->prev_my = x->my;
  // A missing record or a short one reads as 0, which for the button means released.
  auto at = [&](int i) { return mouse && mouse->count > i ? atom_getlong(mouse->atoms + i) : 0; };
  x->mx = at(0);
  x->my = at(1);
  x->button = at(2);
  x->command = at(3);
  x->shift = at(4);
  x->option = at(6);
}

// The mouse camera, its place and viewport; the view direction is taken
// only while the mouse lies inside the viewport.
bool cameraView(t_rvx_gl_handle *x, CameraView &cam) {
  cam.camera = rvx_gl_scenegraph_get_uicam(x->scenegraph);
  if (!cam.camera) {
    rvx_object_error(&x->ob, "ui camera is null!");
    return false;
  }
  floats(cam.camera, "position", 3, cam.position);
  float dir[3] = {0, 0, 0};
  floats(nodeOf(cam.camera), "direction", 3, dir);
  t_atom_long vp[4] = {0, 0, 0, 0};
  object_attr_getlong_array(cam.camera, vs_viewport_pix, 4, vp);
  for (int i = 0; i < 4; ++i) cam.viewport[i] = (long)vp[i];
  // Outside the viewport the last good direction stays, so a drag in depth that leaves the view
  // keeps its line. handleNew supplies 0 0 -1 until a first one is taken.
  if (insideViewport(cam, (double)x->mx, (double)x->my, false) && len3(dir) > 0)
    for (int i = 0; i < 3; ++i) x->view_dir[i] = -dir[i];
  return true;
}

// Whether the ray meets the sphere (picking first in auto-handle mode);
// ref becomes the picked place.
bool hitTest(t_rvx_gl_handle *x, const CameraView &cam, float *ref, float *hit_point) {
  // Once something is picked, it is tested like the handle's own sphere; no other object can take
  // its place until the pick is dropped.
  if (!x->auto_handle || named(x->picked)) return vek::handle::raySphere(x->ray, ref, x->current_radius, hit_point);
  // A drag in progress must not pick up an object that happens to pass under the mouse.
  if (x->grabbed || !autoPick(x, cam)) return false;
  // autoPick has just written the picked object's place to this attribute.
  floats(&x->ob, "position", 3, ref);
  vek::handle::raySphere(x->ray, ref, x->current_radius, hit_point);
  return true;
}

// The focus and the drag state; false when the focus was refused.
bool takeFocus(t_rvx_gl_handle *x) {
  // With the button down on the sphere, the animator must win the focus before anything moves.
  // Merely hovering ends a grab. Off the sphere, a grab lasts while the button stays down from one
  // event to the next; otherwise the focus is given back.
  if (x->hit && x->button) {
    if (!x->animator || !object_method(x->animator, vs_grabifcloser, x->scenegraph)) {
      x->hit = x->grabbed = 0;
      setAnimLong(x, "firstclick", 0);
      return false;
    }
    // The press only anchors; the next event moves.
    x->grabbed = x->prev_button ? 1 : 0;
  } else if (x->hit) {
    x->grabbed = 0;
  } else if (!(x->grabbed && x->button && x->prev_button)) {
    x->grabbed = 0;
    rvx_gl_scenegraph_release_uifocus(x->scenegraph, &x->ob);
  }
  return true;
}

// The previous and current points on the sphere; false when there is
// nothing to move.
bool movePoints(t_rvx_gl_handle *x, const float *ref, const float *hit_point) {
  if (x->hit) {
    // After creation or a reset there is no earlier point to turn from. Both points become the
    // same, so this event gives a turn of zero.
    if (x->reset_anchor) {
      std::memcpy(x->prev_point, hit_point, sizeof x->prev_point);
      x->reset_anchor = 0;
    } else {
      std::memcpy(x->prev_point, x->point, sizeof x->point);
    }
    std::memcpy(x->point, hit_point, sizeof x->point);
    return true;
  }
  // Neither on the sphere nor dragging, so the points stay as they are.
  if (!x->grabbed) return false;
  std::memcpy(x->prev_point, x->point, sizeof x->point);
  // A drag that has left the sphere goes on from the point nearest to the ray, so the turn
  // continues instead of stopping at the outline.
  closestOnSphere(x->ray, ref, x->current_radius, x->point);
  return true;
}

// A drag step: a move with option or command, else a turn; the turn's size.
float dragStep(t_rvx_gl_handle *x, const CameraView &cam, bool first, bool same_place, float camdistance) {
  // Option is tested first and wins when command is held too. Both moves answer 0, so that a move
  // does not start auto rotation.
  if (x->option) {
    moveInDepth(x, cam, camdistance);
    x->position_changed = 1;
    return 0;
  }
  if (x->command) {
    moveInPlane(x, cam, first);
    x->position_changed = 1;
    return 0;
  }
  // delta keeps the last real turn, which auto rotation needs when the mouse rests.
  if (same_place) return 0;
  const float s = rotationStep(x, first, camdistance);
  turnBy(x->quat, q4(x->delta));
  x->rotation_changed = 1;
  return s;
}

t_zel_err gesture(t_rvx_gl_handle *x, const float *ray, const t_rvx_gl_mouse_record *mouse) {
  readMouse(x, mouse);
  const bool same_place = x->mx == x->prev_mx && x->my == x->prev_my;
  // The button was already down at the last event and this handle has no grab or hit, so the drag
  // is not its own. It returns before any ray test or focus request.
  if (!x->hit && !x->grabbed && x->button && x->prev_button) {
    // A drag that began elsewhere.
    setAnimLong(x, "firstclick", 0);
    return kVekNone;
  }
  const bool was_grabbed = x->grabbed != 0;
  // The sphere is tested when hovering is wanted, when the button is down, or when the last event
  // had the button down without a grab, as after a click that has not moved. A plain mouse move
  // with hover off therefore tests nothing.
  const bool interest = x->hover || x->button || was_grabbed != (x->prev_button != 0);
  std::memcpy(x->prev_ray, x->ray, sizeof x->ray);
  if (ray) std::memcpy(x->ray, ray, sizeof x->ray);
  float ref[3] = {0, 0, 0};
  // x->position can be newer than the "position" attribute, which mUpdateAnim writes once a frame
  // while several mouse events may arrive in between.
  if (x->position_changed)
    std::memcpy(ref, x->position, sizeof ref);
  else
    floats(&x->ob, "position", 3, ref);
  CameraView cam{};
  if (!cameraView(x, cam)) return kVekEror;
  float hit_point[3] = {0, 0, 0};
  x->hit = interest && hitTest(x, cam, ref, hit_point);
  // Pressing and then staying in the same place stops a spinning handle.
  if (x->hit && was_grabbed != (x->prev_button != 0) && same_place) x->spinning = 0;
  float to_camera[3];
  sub3(ref, cam.position, to_camera);
  const float camdistance = len3(to_camera);
  // Set before takeFocus, so the animator has this event's distance when it is asked to grab the
  // focus.
  if (x->animator) object_attr_setfloat(x->animator, vs_camdistance, camdistance);
  setAnimLong(x, "firstclick", x->button && !x->prev_button ? 1 : 0);
  if (!takeFocus(x)) return kVekNone;
  // The pick ends when the mouse is off the object with the button up. With hover off, the release
  // that ends a drag already does this, because no hit is tested then.
  if (x->auto_handle && named(x->picked) && !x->hit && !x->button) dropPick(x);
  if (!movePoints(x, ref, hit_point)) return kVekNone;
  // was_grabbed is the state before takeFocus, so the first event that moves is the one where it
  // is still 0.
  const float s = x->grabbed ? dragStep(x, cam, !was_grabbed, same_place, camdistance) : 0;
  // A real turn starts the spin and a resting mouse keeps it. Moving over the sphere without
  // dragging gives s = 0 in a new place, which ends it.
  x->spinning = x->auto_rotate && (std::fabs(s) > 1e-7f || (x->spinning && same_place)) ? 1 : 0;
  return kVekNone;
}

void *mAnimMouse(t_rvx_gl_handle *x, const float *ray, const t_rvx_gl_mouse_record *mouse) {
  // The scene graph is looked up by mUpdateAnim, so mouse events before the first frame, or
  // between a change of destination and the next frame, are ignored.
  if (!x->ob3d || !x->ob3d->enable || !x->scenegraph) return nullptr;
  // Restored on every way out, the failures included.
  const char was = x->in_gesture;
  x->in_gesture = 1;
  const t_zel_err err = gesture(x, ray, mouse);
  x->in_gesture = was;
  return (void *)(t_ptr_int)err;
}

// ---- the frame

void updateClients(t_rvx_gl_handle *x) {
  // The flags gather whatever happened since the last frame, so several mouse events lead to one
  // message per frame.
  if (!x->position_changed && !x->rotation_changed) return;
  t_object *ref = vek::handle::liveRefNode(x);
  t_rvx_mat4 m, inv;
  rvx_mat4_identity(&m);
  // With either of these set the reference node is left out and the values go on in world terms.
  const bool world = x->ob3d && (x->ob3d->inherit[6] || x->ob3d->inherit[7]);
  if (!world && ref) floats(ref, "worldtransform", 16, m.m);
  // The inverse takes world values into the reference node's space. With that node at 1 0 0 and no
  // rotation, a world position of 3 0 0 becomes 2 0 0.
  rvx_mat4_invert(&inv, &m);
  const t_rvx_vec3 p = {x->position[0], x->position[1], x->position[2]};
  t_rvx_vec3 lp;
  rvx_mat4_mult_vec3_pos(&lp, &inv, &p);
  const t_rvx_quat ri = rotationOf(inv.m), q = q4(x->quat);
  t_rvx_quat lq;
  // The inverse's rotation stands on the left, undoing the reference's turn after the handle's
  // own.
  rvx_quat_mult(&lq, &ri, &q);
  float local_q[4];
  store4(local_q, lq);
  normalizeQuat(local_q);
  const float local_p[3] = {lp.x, lp.y, lp.z};
  if (x->auto_handle && named(x->picked))
    if (t_object *o = findNamed(x->picked)) {
      if (x->position_changed) setFloats(o, "position", 3, local_p);
      if (x->rotation_changed) setFloats(o, "quat", 4, local_q);
    }
  if (x->position_changed) sendPosition(x, local_p);
  if (x->rotation_changed) {
    // The library's angle is in radians; the outlet's message is in degrees, followed by the axis.
    const t_rvx_quat lqn = q4(local_q);
    float angle, ax, ay, az;
    rvx_quat_to_axisangle(&lqn, &angle, &ax, &ay, &az);
    sendRotate(x, angle * 57.295776f, ax, ay, az);
  }
  x->position_changed = x->rotation_changed = 0;
}

// Typed with a result, so that the animator hears a failure.
t_zel_err mUpdateAnim(t_rvx_gl_handle *x, t_symbol *, long argc, t_atom *argv, t_atom *) {
  if (!x->ob3d || !x->ob3d->enable) return kVekNone;
  // Looked up when needed, since mDestChanged clears it whenever the destination changes.
  if (!x->scenegraph) {
    t_symbol *d = named(x->ob3d->drawto[0]) ? x->ob3d->drawto[0] : s_empty;
    x->scenegraph = rvx_gl_getscenegraph(d);
    if (!x->scenegraph) return kVekEror;
  }
  if (x->auto_handle) rvx_gl_scenegraph_setboundcalc(x->scenegraph);
  const double elapsed = argc > 0 && argv ? atom_getfloat(argv) : 0;
  if (x->auto_rotate && x->spinning && x->auto_time > 0 && elapsed > 0) {
    // The share of the last drag's turn to apply in this frame: an elapsed time of 0.016 and an
    // auto_time of 20 give 0.8 of its angle. The cap at 100 bounds the step after a long pause.
    const double k = std::fmin(elapsed * 1000.0 / (double)x->auto_time, 100.0);
    if (k > 0.0001) {
      const t_rvx_quat d = q4(x->delta);
      float angle, ax, ay, az;
      // A quaternion cannot be scaled directly, so the angle is taken out, multiplied by k and put
      // back on the same axis.
      rvx_quat_to_axisangle(&d, &angle, &ax, &ay, &az);
      t_rvx_quat step;
      rvx_quat_from_axisangle(&step, (float)(k * angle), ax, ay, az);
      turnBy(x->quat, step);
      setOwnQuat(x);
      x->rotation_changed = 1;
    }
  }
  if (x->auto_handle && named(x->picked)) {
    t_object *o = findNamed(x->picked);
    // The picked object has gone. There is nothing to restore, and the pending changes are
    // discarded so that they do not go out for an object that no longer exists.
    if (!o) {
      x->grabbed = x->hit = 0;
      x->position_changed = x->rotation_changed = 0;
      forgetPick(x);
      return kVekNone;
    }
    // The reference is whatever the picked object's node hangs from, looked up each frame because
    // the object can be given another parent during a drag.
    t_symbol *parent = object_attr_getsym(nodeOf(o), vs_anim);
    x->ref_node = findNamed(parent);
    x->ref_name = x->ref_node ? parent : s_empty;
  } else if (t_object *owner = x->scenegraph->owner) {
    t_object *node = nodeOf(owner);
    t_symbol *name = node ? object_attr_getsym(node, vs_name) : nullptr;
    x->ref_node = node;
    x->ref_name = name ? name : s_empty;
  }
  // Comes after the reference node is chosen, since the local values depend on it.
  updateClients(x);
  setOwnPosition(x, x->position);
  x->position_changed = 0;
  return kVekNone;
}

// ---- messages

void *mReset(t_rvx_gl_handle *x, t_symbol *, long, t_atom *) {
  // Done first, while the pick's name and saved attributes are still there to undo.
  dropPick(x);
  x->current_radius = x->radius;
  for (float &v : x->ray) v = 0;
  for (float &v : x->prev_ray) v = 0;
  for (int i = 0; i < 3; ++i) x->point[i] = x->prev_point[i] = x->position[i] = 0;
  identity4(x->quat);
  identity4(x->delta);
  x->hit = x->grabbed = x->spinning = 0;
  x->button = 0;
  // The stored points are now zero and no use as a start, so the next hit sets a new anchor.
  x->reset_anchor = 1;
  x->position_changed = x->rotation_changed = 0;
  setOwnPosition(x, x->position);
  setOwnQuat(x);
  // Sent directly and not through updateClients, with the change flags down, so the zeros go out
  // at once and unconverted. No rotation is sent as 0 degrees about z.
  sendPosition(x, x->position);
  sendRotate(x, 0, 0, 0, 1);
  return nullptr;
}

// n is the number of cords leaving the box's left outlet. A handle with
// none picks and moves objects itself; one with cords drives what they
// reach.
void *mPatchlineUpdateAh(t_rvx_gl_handle *x, t_symbol *, long argc, t_atom *argv) {
  // Once "auto_handle" has been set explicitly, the number of cords no longer decides.
  if (x->auto_handle_user || argc < 1 || !argv) return nullptr;
  x->auto_handle = atom_getlong(argv) < 1 ? 1 : 0;
  if (!x->auto_handle) {
    x->current_radius = x->radius;
    dropPick(x);
  }
  return nullptr;
}

void *mDestChanged(t_rvx_gl_handle *x) {
  // The old scene graph may not outlive its destination. The next mUpdateAnim finds the new one by
  // name.
  x->scenegraph = nullptr;
  if (x->animator)
    object_attr_setsym(x->animator, vs_drawto, x->ob3d && named(x->ob3d->drawto[0]) ? x->ob3d->drawto[0] : s_empty);
  return nullptr;
}

void *mRegister(t_rvx_gl_handle *x, t_symbol *name) { return rvx_object_register(x, name); }

void *mSetMaxobj(t_rvx_gl_handle *x, t_object *box) {
  if (x->animator) object_method(x->animator, vs_setmaxobj, box);
  return nullptr;
}

// ---- attribute setters

t_atom_long onOff(long argc, t_atom *argv) { return argc > 0 && argv && atom_getfloat(argv) >= 1 ? 1 : 0; }

t_zel_err autoHandleSet(t_rvx_gl_handle *x, t_object *, long argc, t_atom *argv) {
  x->auto_handle = onOff(argc, argv);
  // Set for off as well as on, so either choice stands against later patchline updates.
  x->auto_handle_user = 1;
  if (!x->auto_handle) {
    x->current_radius = x->radius;
    dropPick(x);
  }
  return kVekNone;
}
t_zel_err rgbAxesSet(t_rvx_gl_handle *x, t_object *, long argc, t_atom *argv) {
  x->rgb_axes = onOff(argc, argv);
  return kVekNone;
}
t_zel_err radiusSet(t_rvx_gl_handle *x, t_object *, long argc, t_atom *argv) {
  if (argc < 1 || !argv) return kVekNone;
  x->radius = (float)atom_getfloat(argv);
  // In auto-handle mode current_radius belongs to the picked object and is left alone here.
  if (!x->auto_handle) x->current_radius = x->radius;
  return kVekNone;
}
t_zel_err filtersSet(t_rvx_gl_handle *x, t_object *, long argc, t_atom *argv) {
  vek::scene::setClassFilters(x->filters, argc, argv);
  return kVekNone;
}
t_zel_err filtersGet(t_rvx_gl_handle *x, t_object *, long *argc, t_atom **argv) {
  return vek::scene::getClassFilters(x->filters, argc, argv);
}

// ---- set filters of the inherited transform

t_zel_err positionFilter(t_rvx_gl_handle *x, t_object *, long argc, t_atom *argv) {
  // The handle's own writes during a gesture pass through here too; they are already in
  // x->position.
  if (x->in_gesture) return kVekNone;
  for (int i = 0; i < 3; ++i) x->position[i] = i < argc && argv ? (float)atom_getfloat(argv + i) : 0;
  // A position from outside counts like a drag: the next mUpdateAnim passes it on to the outlet or
  // the picked object.
  x->position_changed = 1;
  return kVekNone;
}
t_zel_err rotateFilter(t_rvx_gl_handle *x, t_object *, long argc, t_atom *argv) {
  if (x->in_gesture) return kVekNone;
  // Missing values default to an axis of 0 0 1, so a single 90 is a quarter turn about z.
  auto v = [&](int i, float dflt) { return i < argc && argv ? (float)atom_getfloat(argv + i) : dflt; };
  const float a = v(0, 0);
  t_rvx_quat q;
  rvx_quat_from_axisangle(&q, a * (float)(M_PI / 180.0), v(1, 0), v(2, 0), v(3, 1));
  store4(x->quat, q);
  x->rotation_changed = 1;
  return kVekNone;
}
t_zel_err rotatexyzFilter(t_rvx_gl_handle *x, t_object *, long argc, t_atom *argv) {
  if (x->in_gesture) return kVekNone;
  float r[3];
  for (int i = 0; i < 3; ++i) r[i] = (i < argc && argv ? (float)atom_getfloat(argv + i) : 0) * (float)(M_PI / 180.0);
  // The node takes its order from the renderer as this value lands: the
  // same order, read before it does.
  t_symbol *order = object_attr_getsym(nodeOf(&x->ob), vs_rotate_order);
  // The renderer's order wins over the node's when it has one. render_ptr can be something other
  // than the renderer itself, in which case the owner of the scene graph's root is asked.
  if (t_object *render = x->ob3d ? x->ob3d->render_ptr : nullptr) {
    if (object_classname(render) != vs_rvx_gl_render)
      render = rvx_gl_scenegraph_get_root_owner(rvx_gl_scenegraph_get_root_fromptr(render));
    if (t_symbol *o = render ? object_attr_getsym(render, vs_rotate_order) : nullptr) order = o;
  }
  t_rvx_quat q;
  // No order and "auto" both mean the plain x, y, z composition.
  if (!order || order == vs_auto)
    rvx_quat_from_xyz(&q, r[0], r[1], r[2]);
  else
    rvx_quat_interface_from_rotatexyz(&q, r, order);
  store4(x->quat, q);
  x->rotation_changed = 1;
  return kVekNone;
}
t_zel_err drawtoFilter(t_rvx_gl_handle *x, t_object *, long argc, t_atom *argv) {
  // A value that is not a symbol counts as no name. The animator follows the handle's destination,
  // or its events would come from another context.
  t_symbol *name = argc > 0 && argv && atom_gettype(argv) == atomtype_sym ? atom_getsym(argv) : s_empty;
  if (x->animator) object_attr_setsym(x->animator, vs_drawto, name);
  return kVekNone;
}

// ---- life cycle

void *handleNew(t_symbol *context) {
  auto *x = static_cast<t_rvx_gl_handle *>(rvx_object_alloc(g_class));
  if (!x) return nullptr;
  // Cleared before rvx_ob3d_new, so that a filter called while the base is set up finds null and
  // not leftover memory.
  x->ob3d = nullptr;
  x->animator = nullptr;
  for (auto &p : x->pieces) p = nullptr;
  t_symbol *ctx = context ? context : s_empty;
  rvx_ob3d_new(&x->ob, ctx);
  for (int i = 0; i < 6; ++i) x->ray[i] = x->prev_ray[i] = 0;
  identity4(x->quat);
  identity4(x->delta);
  for (int i = 0; i < 3; ++i) x->point[i] = x->prev_point[i] = x->position[i] = 0;
  x->position_changed = x->rotation_changed = 0;
  x->view_dir[0] = x->view_dir[1] = 0, x->view_dir[2] = -1;
  x->auto_handle = 0;
  x->visible = 1;
  x->hover = 0;
  x->rgb_axes = 1;
  x->radius = x->current_radius = 1;
  x->tracking = 1;
  x->auto_rotate = 0;
  x->auto_time = 20;
  x->select_mode = vs_none;
  x->hilite_color[0] = x->hilite_color[1] = 1, x->hilite_color[2] = 0, x->hilite_color[3] = 1;
  vek::scene::resetClassFilters(x->filters);
  x->auto_handle_user = 0;
  x->mx = x->my = x->button = x->command = x->shift = x->option = 0;
  x->prev_mx = x->prev_my = x->prev_button = 0;
  x->hit = x->grabbed = x->spinning = x->in_gesture = 0;
  x->reset_anchor = 1;
  x->axis_lock = 0;
  x->scenegraph = nullptr;
  x->picked = x->ref_name = s_empty;
  x->applied_mode = vs_none;
  x->ref_node = nullptr;
  for (float &c : x->saved_color) c = 1;
  x->saved_poly[0] = x->saved_poly[1] = 0;
  x->saved_depth = 1;
  x->saved_layer = x->saved_drawbounds = 0;
  // The handle keeps its own place in world terms, so its node must take no transform from a
  // parent; it would be applied on top.
  if (t_object *node = nodeOf(&x->ob))
    for (const char *name : {"inherit_position", "inherit_rotate", "inherit_scale"})
      object_attr_setlong(node, gensym(name), 0);
  object_attr_setlong(&x->ob, vs_layer, 1000);
  // Needs the handle's name, which is why it comes after rvx_ob3d_new.
  x->animator =
      static_cast<t_object *>(rvx_object_new(vs_rvx_anim_animator, &x->ob, object_attr_getsym(&x->ob, vs_name)));
  if (x->animator) {
    object_attr_setsym(x->animator, vs_drawto, ctx);
    object_attr_setlong(x->animator, vs_sendmouse, 1);
    object_attr_setlong(x->animator, vs_overridefocus, 1);
    object_attr_setlong(x->animator, vs_ui_priority, -700);
  }
  vek::handle::createGeometry(x);
  return x;
}

void handleFree(t_rvx_gl_handle *x) {
  // The animator calls into the handle, so it goes first, while the geometry and the base that
  // those calls use still exist.
  if (x->animator) object_free(x->animator);
  x->animator = nullptr;
  vek::handle::destroyGeometry(x);
  rvx_ob3d_free(&x->ob);
}

#define OFF(f) ((long)offsetof(t_rvx_gl_handle, f))

void label(t_class *c, const char *name, const char *text, const char *style = nullptr, bool basic = false) {
  // The quotes keep a label with a space, such as Auto Handle, together as one value.
  class_attr_addattr_parse(c, name, "label", vs_symbol, 0, (std::string("\"") + text + "\"").c_str());
  if (style) class_attr_addattr_parse(c, name, "style", vs_symbol, 0, style);
  if (basic) class_attr_addattr_parse(c, name, "basic", vs_long, 0, "1");
}
// The type name must match the field at the offset: nothing checks it, as only a number is passed.
// A null setter leaves storing the value to the attribute itself.
void offsetAttr(t_class *c, const char *name, const char *type, method set, long offset) {
  if (auto *a = static_cast<t_object *>(rvx_object_new(vs_rvx_attr_offset, gensym(name), gensym(type), (void *)kVisible,
                                                       nullptr, (void *)set, (void *)offset)))
    class_addattr(c, a);
}

void addAttributes(t_class *c) {
  using vek::glMethod;
  offsetAttr(c, "auto_handle", "long", glMethod(autoHandleSet), OFF(auto_handle));
  label(c, "auto_handle", "Auto Handle", "onoff");
  offsetAttr(c, "visible", "long", nullptr, OFF(visible));
  label(c, "visible", "Visible", "onoff", true);
  offsetAttr(c, "hover", "long", nullptr, OFF(hover));
  label(c, "hover", "Hover", "onoff", true);
  offsetAttr(c, "rgb_axes", "long", glMethod(rgbAxesSet), OFF(rgb_axes));
  label(c, "rgb_axes", "RGB Axes", "onoff");
  offsetAttr(c, "radius", "float32", glMethod(radiusSet), OFF(radius));
  label(c, "radius", "Radius", nullptr, true);
  offsetAttr(c, "tracking", "float32", nullptr, OFF(tracking));
  label(c, "tracking", "Tracking");
  offsetAttr(c, "auto_rotate", "long", nullptr, OFF(auto_rotate));
  label(c, "auto_rotate", "Auto Rotate", "onoff");
  offsetAttr(c, "auto_time", "long", nullptr, OFF(auto_time));
  label(c, "auto_time", "Auto Time", "onoff");
  offsetAttr(c, "select_mode", "symbol", nullptr, OFF(select_mode));
  label(c, "select_mode", "Select Mode", "enum");
  class_attr_addattr_parse(c, "select_mode", "enumvals", vs_atom, 0, "none bounds wireframe hilite depth");
  if (auto *a = static_cast<t_object *>(rvx_object_new(vs_rvx_attr_offset_array, vs_hilite_color, vs_float32,
                                                       (void *)4L, (void *)kVisible, nullptr, nullptr, (void *)0L,
                                                       (void *)OFF(hilite_color))))
    class_addattr(c, a);
  label(c, "hilite_color", "Hilite Color", "rgba");
  // The filter list is stored as symbols in an array and goes through its own getter and setter,
  // so it has no offset. It is labelled only if the class accepted it.
  if (t_object *a = attribute_new("filters", vs_symbol, kVisible, glMethod(filtersGet), glMethod(filtersSet)))
    if (class_addattr(c, a) == KERR_NONE) label(c, "filters", "Filter");
}

}  // namespace

extern "C" t_zel_err rvx_gl_handle_init(void) {
  vek::symbolsInit();
  // Repeated calls do nothing. After a failure g_class is still null, so a later call starts
  // again.
  if (g_class) return kVekNone;
  // Has to follow symbolsInit, and precede the first handle, because handleNew stores this symbol
  // in its fields.
  s_empty = vs_empty;
  using vek::glMethod;
  void *c = rvx_class_new(vs_rvx_gl_handle, glMethod(handleNew), glMethod(handleFree), sizeof(t_rvx_gl_handle),
                          (long)atomtype_defsym, 0L);
  if (!c) return kVekEror;
  if (!rvx_ob3d_setup(c, OFF(ob3d), 0x9067C)) return kVekEror;
  auto *cls = static_cast<t_class *>(c);
  addAttributes(cls);
  rvx_class_addmethod(c, glMethod(mReset), "reset", RVX_METHOD_GIMME, 0L);
  rvx_class_addmethod(c, glMethod(mAnimMouse), "anim_mouse", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mUpdateAnim), "update_anim", RVX_METHOD_GIMMEBACK, 0L);
  rvx_class_addmethod(c, glMethod(mPatchlineUpdateAh), "patchlineupdate_ah", RVX_METHOD_GIMME, 0L);
  rvx_class_addmethod(c, glMethod(vek::handle::draw), "ob3d_draw", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(vek::handle::destClosing), "dest_closing", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mDestChanged), "dest_changed", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mRegister), "register", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mSetMaxobj), "setmaxobj", RVX_METHOD_CANT, 0L);
  if (rvx_class_addinterface(c, vs_rvx_anim_animator, OFF(animator), 0) != KERR_NONE) return kVekEror;
  vek::scene::hideBorrowedAttributes(cls);
  // These four attributes are not added by addAttributes; they are looked up on the finished
  // class, and one that is not found is skipped.
  const struct {
    const char *name;
    method filter;
  } filters[] = {{"position", glMethod(positionFilter)},
                 {"rotate", glMethod(rotateFilter)},
                 {"rotatexyz", glMethod(rotatexyzFilter)},
                 {"drawto", glMethod(drawtoFilter)}};
  for (const auto &f : filters)
    if (t_object *a = class_attr_get(cls, gensym(f.name))) attr_addfilterset_proc(a, f.filter);
  rvx_class_register(c);
  g_class = c;
  return kVekNone;
}

namespace vek::handle {

t_object *liveRefNode(t_rvx_gl_handle *x) {
  if (!x->ref_node) return nullptr;
  // ref_node may have been freed since it was stored. It is compared with what its name finds now
  // and is not followed before that, so a stale pointer gives null. An unnamed node gives null as
  // well, and updateClients then uses the identity.
  return findNamed(x->ref_name) == x->ref_node ? x->ref_node : nullptr;
}

bool raySphere(const float *ray, const float *centre, float radius, float *hit) {
  const t_rvx_vec3 a = {ray[0], ray[1], ray[2]}, b = {ray[3], ray[4], ray[5]};
  const t_rvx_vec3 c = {centre[0], centre[1], centre[2]};
  // The comparison is negated so that a radius of NaN is refused along with 0 and negative ones.
  // On a miss hit is not written.
  if (!(radius > 0) || !rvx_line_intersects_sphere(&a, &b, &c, radius)) return false;
  // The nearer of the crossings along the ray from its start.
  const float d[3] = {b.x - a.x, b.y - a.y, b.z - a.z}, f[3] = {a.x - c.x, a.y - c.y, a.z - c.z};
  // The ray is start + t * d, put into the sphere's equation. From 0 0 5 to 0 0 -5 with radius 1
  // at the origin, qa = 100, qb = -100 and qc = 24; the root is 20, t = 0.4 and the hit is 0 0 1.
  const float qa = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  const float qb = 2 * (f[0] * d[0] + f[1] * d[1] + f[2] * d[2]);
  const float qc = f[0] * f[0] + f[1] * f[1] + f[2] * f[2] - radius * radius;
  const float disc = qb * qb - 4 * qa * qc;
  // Stays 0 for a ray without length or when rounding makes the discriminant negative; the hit is
  // then the ray's start.
  float t = 0;
  if (qa > 0 && disc >= 0) {
    const float root = std::sqrt(disc);
    t = (-qb - root) / (2 * qa);
    // A negative first crossing lies behind the start, as when the ray begins inside the sphere,
    // so the way out is taken.
    if (t < 0) t = (-qb + root) / (2 * qa);
    t = std::fmax(0.0f, std::fmin(1.0f, t));
  }
  if (hit) {
    hit[0] = a.x + d[0] * t, hit[1] = a.y + d[1] * t, hit[2] = a.z + d[2] * t;
  }
  return true;
}

}  // namespace vek::handle
