// The camera object's record and the computations of its viewport in
// pixels, projection and view matrices, the corners of its view volume and
// the pick ray under a pixel. The computations take the destination size
// and the animation node's world position and orientation as arguments, so
// they run without a context or a node.
#pragma once

#include "engine/core/gl_internal.h"
#include "rvx/rvx.h"
#include "zel/zel.h"

struct t_rvx_ob3d;

struct t_rvx_gl_camera {
  t_object ob;
  t_rvx_ob3d *ob3d;
  t_atom_long tripod, locklook;
  float lookat[3];
  t_atom_long erase_on;
  t_atom_long ortho;
  float lens_angle, near_clip, far_clip;
  float aspect;
  float ortho_win[2];
  float frustum[6];
  t_symbol *projection_mode;
  t_atom_long colormask[4];
  t_atom_long viewport_pix[4];
  float viewport[4];
  t_symbol *vp_mode;
  t_atom_long vp_changed;
  t_atom_long rootcam;
  float proj_matrix[16], view_matrix[16];
  float cached_position[3], cached_quat[4];
  t_atom_long proj_dirty, view_dirty;
  float corners[8][3];
  float ui_ray[6];
  t_atom_long adapt_pending;
  t_object *mrt_interface;
};

extern "C" {

t_zel_err rvx_gl_camera_init(void);
// The ray under the pixel x, y of the camera's viewport computed with the
// scale factor, from its matrices as they stand.
void rvx_gl_camera_calcpickray(t_object *camera, long x, long y, float *near_point, float *far_point,
                               double scale);

}  // extern "C"

namespace vek::camera {

// The defaults of a new camera's projection and viewport fields.
void setDefaults(t_rvx_gl_camera *c);

// The viewport in pixels on a destination of width x height (already
// divided by the scale factor where that applies): converts "viewport"
// when its units changed, and sets proj_dirty when the pixels changed.
// On a destination without a size nothing is converted and vp_changed
// stays for the next computation.
void calcViewport(t_rvx_gl_camera *c, t_atom_long width, t_atom_long height);

// Rebuilds proj_matrix, frustum (in "standard" mode), aspect and corners
// when proj_dirty is set or the aspect of the pixel viewport changed; true
// when it did.
bool recalcProjection(t_rvx_gl_camera *c);

// Rebuilds corners from frustum.
void recalcCorners(t_rvx_gl_camera *c);

// Rebuilds view_matrix from the world position and orientation when
// view_dirty is set or either differs from the cached ones; true when it
// did.
bool recalcView(t_rvx_gl_camera *c, const float position[3], const float quat[4]);

// True when the point lies in viewport_pix (right and top edges outside).
bool withinViewport(const t_rvx_gl_camera *c, long x, long y);

// The ray under the pixel x, y of the viewport as it stands, from the
// matrices as they stand. Where projection times view cannot be inverted
// (a perspective from a near plane at 0 among them) there is no ray: both
// points are the given position, and the answer is false.
bool pickRay(const t_rvx_gl_camera *c, long x, long y, const float position[3], float near_point[3],
             float far_point[3]);

// The setters' rules on the record, without the object around it (the
// class forwards to the animation node and the interface object).

// "ortho", "lens_angle", "near_clip" or "far_clip": the first value kept in
// range. proj_dirty is set even without a value.
void setProjectionValue(t_rvx_gl_camera *c, t_symbol *name, long argc, const t_atom *argv);

// "standard" or "frustum"; anything else is "standard". proj_dirty only on
// a change.
void setProjectionMode(t_rvx_gl_camera *c, t_symbol *mode);

// Up to six values from the front of "frustum".
void setFrustum(t_rvx_gl_camera *c, long argc, const t_atom *argv);

// One value sets x only; the third and fourth (width, height) are at
// least 0. The values are in the current mode's units.
void setViewport(t_rvx_gl_camera *c, long argc, const t_atom *argv);

// "normalized" or "absolute"; a new value toggles vp_changed, so two
// switches before the next computation convert nothing.
void setViewportMode(t_rvx_gl_camera *c, long argc, const t_atom *argv);

// "tripod", "locklook" (0 or 1) or "lookat" (missing values 0); sets
// view_dirty. False without values: nothing is stored and nothing is to be
// passed on to the animation node.
bool setNodeValue(t_rvx_gl_camera *c, t_symbol *name, long argc, const t_atom *argv);

// "erase_color" with values: they fill 0 0 0 1 from the front into rgba
// and erasing is on; true. Without values erasing is off and rgba is left
// alone (the caller takes the render's colour); false.
bool setEraseColor(t_rvx_gl_camera *c, long argc, const t_atom *argv, float rgba[4]);

}  // namespace vek::camera
