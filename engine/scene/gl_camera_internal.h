// The camera object's record and the computations of its viewport in
// pixels, projection and view matrices, the corners of its view volume and
// the pick ray under a pixel. The computations take the destination size
// and the animation node's world position and orientation as arguments, so
// they run without a context or a node.
#pragma once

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
// points are the given position.
void pickRay(const t_rvx_gl_camera *c, long x, long y, const float position[3], float near_point[3],
             float far_point[3]);

}  // namespace vek::camera
