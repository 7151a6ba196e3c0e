/* Vector, quaternion and matrix maths on 32-bit floats. Matrices are
   column-major (element [col * n + row]); a product a x b applies b first.
   Destinations may be one of the sources. Angles are radians unless a name
   says degrees. */
#ifndef RVX_MATH_H
#define RVX_MATH_H

#include "rvx/rvx_core.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct rvx_vec3 {
  float x, y, z;
} t_rvx_vec3;
typedef struct rvx_quat {
  float x, y, z, w;
} t_rvx_quat;
typedef struct rvx_mat3 {
  float m[9];
} t_rvx_mat3;
typedef struct rvx_mat4 {
  float m[16];
} t_rvx_mat4;

RVX_API float rvx_sin(float a);
RVX_API float rvx_cos(float a);
RVX_API float rvx_sqrt(float a);
RVX_API float rvx_pow(float a, float b);
RVX_API float rvx_atan2(float y, float x);
enum { RVX_RAND_MAX = 0x7fffffff };
/* A uniform integer in [0, RVX_RAND_MAX] from the process-wide generator,
   safe from any thread; rvx_rand_seed restarts its sequence. */
RVX_API long rvx_rand(void);
RVX_API void rvx_rand_seed(unsigned long seed);

RVX_API void rvx_vec3_cross(t_rvx_vec3 *d, const t_rvx_vec3 *a, const t_rvx_vec3 *b);
/* A zero vector stays zero. */
RVX_API void rvx_vec3_normalize(t_rvx_vec3 *d, const t_rvx_vec3 *a);
/* Makes b orthogonal to a and both unit length (Gram-Schmidt). */
RVX_API void rvx_vec3_orthonormalize(t_rvx_vec3 *a, t_rvx_vec3 *b);
RVX_API void rvx_vec3_accum_add(t_rvx_vec3 *d, const t_rvx_vec3 *a);
/* The unit normal of the quad a b c d (counter-clockwise). */
RVX_API void rvx_vec3_quad_normal(t_rvx_vec3 *n, const t_rvx_vec3 *a, const t_rvx_vec3 *b, const t_rvx_vec3 *c,
                                  const t_rvx_vec3 *d);

RVX_API void rvx_quat_identity(t_rvx_quat *q);
/* From the rotation that carries the unit axes to x, y, z (orthonormal). */
RVX_API void rvx_quat_from_axes(t_rvx_quat *q, const t_rvx_vec3 *x, const t_rvx_vec3 *y, const t_rvx_vec3 *z);
RVX_API void rvx_quat_from_axisangle(t_rvx_quat *q, float angle, float x, float y, float z);
/* Back to an angle in [0, 2 pi) about a unit axis (x axis for no turn). */
RVX_API void rvx_quat_to_axisangle(const t_rvx_quat *q, float *angle, float *x, float *y, float *z);
/* Euler angles in radians, x applied first, then y, then z. */
RVX_API void rvx_quat_from_xyz(t_rvx_quat *q, float x, float y, float z);
/* d = a x b: b's turn first. */
RVX_API void rvx_quat_mult(t_rvx_quat *d, const t_rvx_quat *a, const t_rvx_quat *b);
RVX_API void rvx_quat_to_mat4(t_rvx_mat4 *d, const t_rvx_quat *q);
/* Radians about x, y, z, turned in the given order ("xyz": x first, so
   q = qz qy qx; "xzy", "yxz", "yzx", "zxy", "zyx" alike). Null or any other
   order ("auto") is rvx_quat_from_xyz. */
RVX_API void rvx_quat_interface_from_rotatexyz(t_rvx_quat *q, const float *xyz_degrees, t_symbol *order);

RVX_API void rvx_mat3_identity(t_rvx_mat3 *d);
RVX_API void rvx_mat3_mult(t_rvx_mat3 *d, const t_rvx_mat3 *a, const t_rvx_mat3 *b);
RVX_API void rvx_mat3_from_mat4(t_rvx_mat3 *d, const t_rvx_mat4 *a);
RVX_API void rvx_mat3_mult_vec3(t_rvx_vec3 *d, const t_rvx_mat3 *m, const t_rvx_vec3 *v);

RVX_API void rvx_mat4_identity(t_rvx_mat4 *d);
RVX_API void rvx_mat4_mult(t_rvx_mat4 *d, const t_rvx_mat4 *a, const t_rvx_mat4 *b);
/* Direction (w 0) and position (w 1, divided by the result's w unless it
   is 0). */
RVX_API void rvx_mat4_mult_vec3(t_rvx_vec3 *d, const t_rvx_mat4 *m, const t_rvx_vec3 *v);
RVX_API void rvx_mat4_mult_vec3_pos(t_rvx_vec3 *d, const t_rvx_mat4 *m, const t_rvx_vec3 *v);
/* The rotation by angle about the axis (normalized; a zero axis gives the
   identity). */
RVX_API void rvx_mat4_from_axisangle(t_rvx_mat4 *d, float angle, float x, float y, float z);
/* The same rotation under the name the GL state calls. */
RVX_API void rvx_mat4_axisangle(t_rvx_mat4 *d, float angle, float x, float y, float z);
/* Make a whole scale or translation matrix (the set_ calls change one part
   of a given matrix). */
RVX_API void rvx_mat4_scale(t_rvx_mat4 *d, float x, float y, float z);
RVX_API void rvx_mat4_translation(t_rvx_mat4 *d, float x, float y, float z);
/* Rescales d's three basis columns to the lengths x, y, z, keeping their
   directions (on an identity: the scale matrix). */
RVX_API void rvx_mat4_set_scale(t_rvx_mat4 *d, float x, float y, float z);
/* Writes d's translation, keeping the rest. */
RVX_API void rvx_mat4_set_translation(t_rvx_mat4 *d, float x, float y, float z);
RVX_API void rvx_mat4_ortho(t_rvx_mat4 *d, float left, float right, float bottom, float top, float near_,
                            float far_);
RVX_API void rvx_mat4_frustum(t_rvx_mat4 *d, float left, float right, float bottom, float top, float near_,
                              float far_);
/* fovy in degrees. */
RVX_API void rvx_mat4_perspective(t_rvx_mat4 *d, float fovy, float aspect, float near_, float far_);
RVX_API void rvx_mat4_look_at(t_rvx_mat4 *d, const t_rvx_vec3 *eye, const t_rvx_vec3 *target,
                              const t_rvx_vec3 *up);
/* d = the inverse of a; a singular or non-finite a answers KERR_GENERIC
   and makes d the identity, never NaN. */
RVX_API t_zel_err rvx_mat4_invert(t_rvx_mat4 *d, const t_rvx_mat4 *a);

/* 1 and the distance along dir to the first hit when the ray meets the box. */
RVX_API long rvx_ray_intersects_box(const t_rvx_vec3 *origin, const t_rvx_vec3 *dir, const t_rvx_vec3 *boxmin,
                                    const t_rvx_vec3 *boxmax, float *distance);
/* 1 when the segment a-b meets the sphere. */
RVX_API long rvx_line_intersects_sphere(const t_rvx_vec3 *a, const t_rvx_vec3 *b, const t_rvx_vec3 *center,
                                        float radius);
/* The point of the segment a-b closest to the sphere's centre, and its
   distance from the sphere's surface (negative inside). */
RVX_API float rvx_line_closest_sphere(const t_rvx_vec3 *a, const t_rvx_vec3 *b, const t_rvx_vec3 *center,
                                      float radius, t_rvx_vec3 *closest);

#ifdef __cplusplus
}
#endif

#endif
