// Projection between object space and window coordinates, through the
// matrices of the object's scene or through the scene's cameras.
#include <cmath>
#include <cstring>

#include "engine/core/gl_state_internal.h"
#include "engine/core/ob3d_internal.h"
#include "engine/scene/scenegraph_internal.h"

namespace {

// Matrices are column-major: element m[4 + r] is row r of the second column, and the translation
// sits in m[12] to m[14]. v is still read after the first store, so out must be a different array.
void mul(const float *m, const float *v, float *out) {
  for (int r = 0; r < 4; ++r) out[r] = m[r] * v[0] + m[4 + r] * v[1] + m[8 + r] * v[2] + m[12 + r] * v[3];
}

// Computes a times b, so b acts first on a vector. Passing projection and then modelview therefore
// gives the step from object to clip space in one matrix. out must not be a or b.
void mulMat(const float *a, const float *b, float *out) {
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a[k * 4 + r] * b[c * 4 + k];
      out[c * 4 + r] = s;
    }
}

// The current scene graph, else the one of the object's "drawto".
t_rvx_gl_scenegraph *sceneOf(t_object *x) {
  if (t_rvx_gl_scenegraph *sg = rvx_gl_scenegraph_getscenegraph(nullptr)) return sg;
  t_rvx_ob3d *r = rvx_ob3d_get_ob3d(x);
  return r ? rvx_gl_scenegraph_getscenegraph_if_exists(r->drawto[0]) : nullptr;
}

struct View {
  float modelview[16], projection[16];
  long viewport[4];
};

// The matrices are copied out of the state, and the viewport is the whole scene with its origin at
// 0, 0. On false, v is left unfilled.
bool viewOf(t_rvx_gl_scenegraph *sg, View *v) {
  auto *s = rvx_gl_scenegraph_get_state(sg);
  if (!s) return false;
  std::memcpy(v->modelview, rvx_gl_state_modelview_matrix(s)->m, sizeof v->modelview);
  std::memcpy(v->projection, rvx_gl_state_projection_matrix(s)->m, sizeof v->projection);
  v->viewport[0] = v->viewport[1] = 0;
  v->viewport[2] = sg->width;
  v->viewport[3] = sg->height;
  return true;
}

// The camera does the work and writes out itself. Its error code comes back as the pointer-sized
// result of the message, hence the double cast.
t_zel_err askCamera(t_object *camera, const char *message, const float *in, float *out) {
  if (!camera) return kVekEror;
  return (t_zel_err)(t_ptr_int)object_method(camera, gensym(message), in, out);
}

}  // namespace

extern "C" {

t_zel_err rvx_ob3d_project(const float *p, float *out, const float *modelview, const float *projection,
                           const long *viewport) {
  if (!p || !out || !modelview || !projection || !viewport) return kVekInvp;
  const float v[4] = {p[0], p[1], p[2], 1};
  float eye[4], clip[4];
  mul(modelview, v, eye);
  mul(projection, eye, clip);
  // The division below needs a w other than zero. The point is reported as an error and out is
  // given defined values.
  if (clip[3] == 0) {
    out[0] = out[1] = out[2] = 0;
    return kVekEror;
  }
  // Clip coordinates run from -1 to 1 after the division. With x at 0.5 and a viewport 640 wide
  // from 0, this gives 640 * (0.25 + 0.5) = 480. Depth is mapped to 0 to 1 in the same way.
  out[0] = (float)viewport[0] + (float)viewport[2] * (clip[0] / clip[3] * 0.5f + 0.5f);
  out[1] = (float)viewport[1] + (float)viewport[3] * (clip[1] / clip[3] * 0.5f + 0.5f);
  out[2] = clip[2] / clip[3] * 0.5f + 0.5f;
  return kVekNone;
}

t_zel_err rvx_ob3d_unproject(const float *p, float *out, const float *modelview, const float *projection,
                             const long *viewport) {
  if (!p || !out || !modelview || !projection || !viewport) return kVekInvp;
  // out is cleared before p is read, so the two must not overlap here. Every error after this
  // point leaves zeros in out.
  out[0] = out[1] = out[2] = 0;
  float pm[16];
  mulMat(projection, modelview, pm);
  t_rvx_mat4 m, inv;
  std::memcpy(m.m, pm, sizeof pm);
  // A zero width or height would divide by zero below, so it is refused before the matrix is
  // inverted.
  if (!viewport[2] || !viewport[3] || rvx_mat4_invert(&inv, &m) != KERR_NONE) return kVekEror;
  // The reverse of the mapping in rvx_ob3d_project: x = 480 in a viewport 640 wide gives 480 / 640
  // * 2 - 1 = 0.5.
  const float v[4] = {(p[0] - (float)viewport[0]) / (float)viewport[2] * 2 - 1,
                      (p[1] - (float)viewport[1]) / (float)viewport[3] * 2 - 1, p[2] * 2 - 1, 1};
  float w[4];
  mul(inv.m, v, w);
  if (std::fabs(w[3]) < 0.00001f) return kVekEror;
  for (int i = 0; i < 3; ++i) out[i] = w[i] / w[3];
  return kVekNone;
}

t_zel_err rvx_ob3d_world_to_screen(t_object *x, const float *in, float *out) {
  if (!in || !out) return kVekInvp;
  t_rvx_gl_scenegraph *sg = sceneOf(x);
  View v;
  if (!sg || !viewOf(sg, &v)) return kVekEror;
  // An error from this function means there was no scene or no state. A point that cannot be
  // projected gives zeros in out with kVekNone.
  rvx_ob3d_project(in, out, v.modelview, v.projection, v.viewport);
  return kVekNone;
}

t_zel_err rvx_ob3d_screen_to_world(t_object *x, const float *in, float *out) {
  if (!in || !out) return kVekInvp;
  t_rvx_gl_scenegraph *sg = sceneOf(x);
  View v;
  if (!sg || !viewOf(sg, &v)) return kVekEror;
  rvx_ob3d_unproject(in, out, v.modelview, v.projection, v.viewport);
  return kVekNone;
}

t_zel_err rvx_gl_worldtoscreen(t_object *x, const float *in, float *out) {
  if (!x || !rvx_ob3d_get_ob3d(x)) return kVekEror;
  t_rvx_gl_scenegraph *sg = sceneOf(x);
  if (!sg) return kVekEror;
  return askCamera(rvx_gl_scenegraph_first_active_camera_recurse(sg), "world_to_screen", in, out);
}

t_zel_err rvx_gl_screentoworld(t_object *x, const float *in, float *out) {
  if (!x || !rvx_ob3d_get_ob3d(x) || !in) return kVekEror;
  t_rvx_gl_scenegraph *sg = sceneOf(x);
  if (!sg) return kVekEror;
  t_object *camera = nullptr;
  // One negative coordinate is enough to ask the first active camera: (10, 20, -1) does, while
  // (10, 20, 0.5) selects a camera by the position 10, 20 if the scene has an active one.
  // Otherwise the root camera is used, and lastly the cameras found from the parent scene.
  if (in[0] < 0 || in[1] < 0 || in[2] < 0)
    camera = rvx_gl_scenegraph_first_active_camera(sg);
  else if (rvx_gl_scenegraph_has_active_camera(sg))
    camera = rvx_gl_scenegraph_get_camera_with_coord(sg, in[0], in[1]);
  else if (sg->root_camera)
    camera = sg->root_camera;
  else
    camera = rvx_gl_scenegraph_first_active_camera_recurse(vek::scene::parentOf(sg));
  return askCamera(camera, "screen_to_world", in, out);
}

}  // extern "C"
