// The handle ("rvx_gl_handle"): its record, shared by the mouse and frame
// code (gl_handle.cpp) and the gizmo (gl_handle_draw.cpp).
#pragma once

#include <vector>

#include "engine/core/gl_internal.h"
#include "engine/core/ob3d_internal.h"
#include "engine/scene/scenegraph_internal.h"

struct t_rvx_gl_geometry;

constexpr int kHandlePieces = 9;

struct t_rvx_gl_handle {
  t_object ob;
  t_rvx_ob3d *ob3d;
  t_object *animator;
  // Rings about x, y, z; axes x, y, z; cones x, y, z.
  t_rvx_gl_geometry *pieces[kHandlePieces];
  float ray[6], prev_ray[6];
  float quat[4], delta[4];
  float point[3], prev_point[3];
  float position[3];
  char position_changed, rotation_changed;
  // Points from the scene towards the camera.
  float view_dir[3];
  t_atom_long auto_handle, visible, hover, rgb_axes;
  float radius, tracking;
  t_atom_long auto_rotate, auto_time;
  t_symbol *select_mode;
  float hilite_color[4];
  t_symbol *filters[vek::scene::kClassFilters];
  char auto_handle_user;
  float current_radius;
  t_atom_long mx, my, button, command, shift, option, prev_mx, prev_my, prev_button;
  char hit, grabbed, reset_anchor, spinning, in_gesture;
  long axis_lock;
  t_rvx_gl_scenegraph *scenegraph;
  t_symbol *picked;
  t_object *ref_node;
  t_symbol *ref_name;
  // The select mode applied to the pick, undone with it.
  t_symbol *applied_mode;
  float saved_color[4];
  t_atom_long saved_poly[2], saved_depth, saved_layer, saved_drawbounds;
};

namespace vek::handle {

// Piece indices.
enum : int { kRingX = 0, kRingY, kRingZ, kAxisX, kAxisY, kAxisZ, kConeX, kConeY, kConeZ };

// The vertices (3 floats each) and GL primitive of a piece.
std::vector<float> pieceVertices(int piece);
long piecePrimitive(int piece);

void createGeometry(t_rvx_gl_handle *x);
void destroyGeometry(t_rvx_gl_handle *x);
void *draw(t_rvx_gl_handle *x);
void *destClosing(t_rvx_gl_handle *x);

// The reference node when it is still registered under its name, else null.
t_object *liveRefNode(t_rvx_gl_handle *x);
// The ray meets the handle's sphere around the centre.
bool raySphere(const float *ray, const float *centre, float radius, float *hit);

}  // namespace vek::handle
