// The camera object "rvx_gl_camera": a point of view on the scene graph of
// its drawing context. Its position and orientation are its animation
// node's; it keeps a projection, a viewport, an erase colour and a colour
// mask, and captures what it sees through its multiple-render-target
// interface object. It draws nothing itself; the scene graph's camera steps
// have it set the viewport, erase, load its matrices and draw the clients.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>

#include "engine/core/gl_internal.h"
#include "engine/core/gl_state_internal.h"
#include "engine/core/gl_symbols.h"
#include "engine/core/ob3d_internal.h"
#include "engine/scene/gl_camera_internal.h"
#include "engine/scene/scenegraph_internal.h"
#include "zel/external.h"

namespace {

using vek::glMethod;
namespace cam = vek::camera;

// Set as the last step of rvx_gl_camera_init, so non-null also means the class is fully set up.
// cameraNew allocates from it.
void *g_class = nullptr;
// An empty symbol counts as no name, just like a null one.
bool named(t_symbol *s) { return s && s->s_name[0]; }
t_rvx_gl_camera *camOf(t_object *x) { return reinterpret_cast<t_rvx_gl_camera *>(x); }
// Lets one setter serve several attributes: the name is read from the attribute object that the
// kernel passes in.
t_symbol *attrName(t_object *attr) { return attr ? reinterpret_cast<t_attribute *>(attr)->name : vs_empty; }

// ---- values of the record's neighbours

t_object *animNode(t_rvx_gl_camera *x) { return x->ob3d ? vek::ob3d::nodeInUse(x->ob3d) : nullptr; }

// The animation node's world position and orientation (the cached ones
// without a node).
void worldPose(t_rvx_gl_camera *x, float p[3], float q[4]) {
  // The cached pose is copied first so that both outputs hold values whatever happens next; the
  // node's values then overwrite them.
  std::memcpy(p, x->cached_position, sizeof x->cached_position);
  std::memcpy(q, x->cached_quat, sizeof x->cached_quat);
  if (t_object *node = animNode(x)) {
    object_attr_getfloat_array(node, vs_worldpos, 3, p);
    object_attr_getfloat_array(node, vs_worldquat, 4, q);
  }
}

// Zero without an interface object, which sends destination() to the record's own size.
t_atom_long captureOf(t_rvx_gl_camera *x) {
  return x->mrt_interface ? object_attr_getlong(x->mrt_interface, vs_capture) : 0;
}

// W x H: the capture size while capturing, else the record's destination
// size; divided by a scale factor above 1 while capturing.
void destination(t_rvx_gl_camera *x, double s, t_atom_long *w, t_atom_long *h) {
  *w = *h = 0;
  if (captureOf(x)) {
    t_atom_long dim[2] = {0, 0};
    object_attr_getlong_array(x->mrt_interface, vs_dim, 2, dim);
    *w = dim[0], *h = dim[1];
    // Works on the capture size in pixels and truncates: with s = 2, a capture of 1281 x 720 gives
    // 640 x 360. A factor of 1 or less changes nothing. mSetViewport multiplies the factor back in
    // before it calls OpenGL.
    if (s > 1) *w = (t_atom_long)((double)*w * (1 / s)), *h = (t_atom_long)((double)*h * (1 / s));
  } else if (x->ob3d) {
    *w = x->ob3d->dest_dim[0], *h = x->ob3d->dest_dim[1];
  }
}

// Shared by the callers that need viewport_pix up to date. The result depends on the factor passed
// in, so a caller must use the one that belongs to its own coordinates.
void calcViewport(t_rvx_gl_camera *x, double s) {
  t_atom_long w, h;
  destination(x, s, &w, &h);
  cam::calcViewport(x, w, h);
}

bool recalcProj(t_rvx_gl_camera *x) { return cam::recalcProjection(x); }

// The pose is read from the node on each call and handed over, because cam::recalcView gets
// position and orientation as arguments.
bool recalcView(t_rvx_gl_camera *x) {
  float p[3], q[4];
  worldPose(x, p, q);
  return cam::recalcView(x, p, q);
}

// The scale factor of the context view the camera draws into. A camera
// drawing into a matrix has no context view: it takes the current
// context's. False without either.
bool scaleOf(t_rvx_gl_camera *x, double *s, t_object **cv = nullptr) {
  // The view is handed out through cv even when it is null, so mSetViewport can tell a real
  // context view from the fallback to the current context.
  t_object *view = rvx_ob3d_get_contextview(&x->ob);
  if (cv) *cv = view;
  if (view) {
    *s = object_attr_getfloat(view, vs_scalefactor);
    return true;
  }
  // On false, s is left as the caller set it.
  if (!rvx_gl_get_context()) return false;
  *s = rvx_gl_get_current_scalefactor();
  return true;
}

// ---- creation and destruction

void *cameraNew(t_symbol *context) {
  auto *x = static_cast<t_rvx_gl_camera *>(rvx_object_alloc(g_class));
  if (!x) return nullptr;
  t_symbol *name = context ? context : vs_empty;
  // Both pointers are cleared before the first step that can fail: freeing a half-built camera
  // leads to cameraFree, which tests mrt_interface.
  x->ob3d = nullptr;
  x->mrt_interface = nullptr;
  cam::setDefaults(x);
  // Success needs both a good return and a filled-in record pointer, since later code reads
  // x->ob3d directly.
  if (!rvx_ob3d_new(&x->ob, name) || !x->ob3d) {
    object_free(x);
    return nullptr;
  }
  // A failure here does not stop creation. That is why the other methods test mrt_interface before
  // they use it.
  x->mrt_interface = static_cast<t_object *>(rvx_object_new(vs_rvx_gl_mrt_interface, x, name));
  const float position[3] = {0, 0, 2};
  // The start position goes through the attribute, so it takes the same path as a later change by
  // the user. The copy in cached_position is what worldPose falls back on without a node.
  object_attr_setfloat_array(x, vs_position, 3, const_cast<float *>(position));
  std::memcpy(x->cached_position, position, sizeof position);
  x->proj_dirty = x->view_dirty = 1;
  // The camera joins the scene graph after its defaults, interface object and start position are
  // in place.
  if (t_rvx_gl_scenegraph *sg = rvx_gl_scenegraph_getscenegraph_fromptr(&x->ob)) rvx_gl_scenegraph_add_camera(sg, &x->ob);
  x->ob3d->automatic = 0;
  return x;
}

void cameraFree(t_rvx_gl_camera *x) {
  // The order matters. The scene graph is looked up through the camera's own object, so the camera
  // leaves it while the record still exists; the interface object goes next and the record last.
  if (t_rvx_gl_scenegraph *sg = rvx_gl_scenegraph_getscenegraph_fromptr(&x->ob))
    rvx_gl_scenegraph_remove_camera(sg, &x->ob);
  if (x->mrt_interface) object_free(x->mrt_interface);
  x->mrt_interface = nullptr;
  rvx_ob3d_free(&x->ob);
}

// ---- attributes

t_zel_err drawtoSet(t_rvx_gl_camera *x, t_object *attr, long count, t_atom *atoms) {
  // A root camera keeps its destination: the request is dropped without an error.
  if (x->rootcam || !x->ob3d) return KERR_NONE;
  // A missing or non-symbol argument is taken as the empty name.
  t_symbol *name = count > 0 && atoms && atom_gettype(atoms) == atomtype_sym ? atom_getsym(atoms) : vs_empty;
  t_symbol *old = x->ob3d->drawto[0];
  // Symbols are unique per string, so comparing pointers compares names. Setting the same name
  // again does not take the camera out of its graph and put it back.
  if (name == old) return KERR_NONE;
  // This must come before destNameSet, which replaces drawto[0]. The old graph is only looked up
  // here; if there is none, there is nothing to leave.
  if (t_rvx_gl_scenegraph *from = named(old) ? rvx_gl_scenegraph_getscenegraph_if_exists(old) : nullptr)
    rvx_gl_scenegraph_remove_camera(from, &x->ob);
  t_atom a;
  atom_setsym(&a, name);
  const t_zel_err err = vek::ob3d::destNameSet(&x->ob, attr, 1, &a);
  // The interface object and the new scene graph follow only when the record really took the name,
  // so the three do not end up with different destinations.
  if (err == KERR_NONE && x->ob3d->drawto[0] == name) {
    if (x->mrt_interface) object_attr_setsym(x->mrt_interface, vs_drawto, name);
    if (t_rvx_gl_scenegraph *to = rvx_gl_scenegraph_getscenegraph(name)) rvx_gl_scenegraph_add_camera(to, &x->ob);
  }
  // A new destination can have another size, and with it another aspect for the projection.
  x->proj_dirty = 1;
  return err;
}

// Serves lookat, locklook and tripod. The camera's own copy is updated first through
// cam::setNodeValue; if that returns false, the node is not told. Otherwise the node gets a
// message with the attribute's name and the same atoms.
t_zel_err nodeValueSet(t_rvx_gl_camera *x, t_object *attr, long count, t_atom *atoms) {
  t_symbol *name = attrName(attr);
  if (!cam::setNodeValue(x, name, count, atoms)) return KERR_NONE;
  if (t_object *node = animNode(x)) object_method_typed(node, name, count, atoms, nullptr);
  return KERR_NONE;
}

// The direction has no field in the camera: it is read from and written to the node, and both ways
// return an error without one.
t_zel_err directionGet(t_rvx_gl_camera *x, t_object *, long *count, t_atom **atoms) {
  t_object *node = animNode(x);
  if (!node) return kVekEror;
  return object_attr_getvalueof(node, vs_direction, count, atoms);
}
t_zel_err directionSet(t_rvx_gl_camera *x, t_object *, long count, t_atom *atoms) {
  t_object *node = animNode(x);
  if (!node) return kVekEror;
  const t_zel_err err = object_attr_setvalueof(node, vs_direction, count, atoms);
  // The node turns without passing through the filters on rotate and position, so the view has to
  // be marked here.
  x->view_dirty = 1;
  return err;
}

// Serves lens_angle, near_clip, far_clip and ortho; the attribute's name tells
// cam::setProjectionValue which one is meant.
t_zel_err projValueSet(t_rvx_gl_camera *x, t_object *attr, long count, t_atom *atoms) {
  cam::setProjectionValue(x, attrName(attr), count, atoms);
  return KERR_NONE;
}
t_zel_err projectionModeSet(t_rvx_gl_camera *x, t_object *, long count, t_atom *atoms) {
  // An empty argument list is passed on as a null symbol, so cam::setProjectionMode decides what
  // that means.
  cam::setProjectionMode(x, count > 0 && atoms ? atom_getsym(atoms) : nullptr);
  return KERR_NONE;
}
t_zel_err frustumSet(t_rvx_gl_camera *x, t_object *, long count, t_atom *atoms) {
  cam::setFrustum(x, count, atoms);
  return KERR_NONE;
}
t_zel_err viewportSet(t_rvx_gl_camera *x, t_object *, long count, t_atom *atoms) {
  cam::setViewport(x, count, atoms);
  return KERR_NONE;
}
t_zel_err vpModeSet(t_rvx_gl_camera *x, t_object *, long count, t_atom *atoms) {
  cam::setViewportMode(x, count, atoms);
  return KERR_NONE;
}
t_zel_err orthoWinSet(t_rvx_gl_camera *x, t_object *, long count, t_atom *atoms) {
  // Fewer than two values leave the rest alone: a single 5 changes ortho_win[0] and keeps
  // ortho_win[1]. Values after the second are ignored.
  for (long i = 0; i < count && i < 2 && atoms; ++i) x->ortho_win[i] = (float)atom_getfloat(atoms + i);
  x->proj_dirty = 1;
  return KERR_NONE;
}

using vek::scene::answer;
// Common end of the float getters: answer() provides room for n atoms through count and atoms, and
// a null from it is reported as out of memory.
t_zel_err answerFloats(long *count, t_atom **atoms, const float *v, long n) {
  t_atom *a = answer(count, atoms, n);
  if (!a) return kVekOmem;
  for (long i = 0; i < n; ++i) atom_setfloat(a + i, v[i]);
  return KERR_NONE;
}

t_zel_err eraseColorGet(t_rvx_gl_camera *x, t_object *, long *count, t_atom **atoms) {
  // The colour is kept by the interface object; without one the answer is opaque black.
  float rgba[4] = {0, 0, 0, 1};
  if (x->mrt_interface) object_attr_getfloat_array(x->mrt_interface, vs_erase_color, 4, rgba);
  return answerFloats(count, atoms, rgba, 4);
}
t_zel_err eraseColorSet(t_rvx_gl_camera *x, t_object *, long count, t_atom *atoms) {
  float rgba[4];
  // On true, rgba holds the colour to store. It has no initial value, so it must not be read after
  // a false before something else has filled it.
  if (cam::setEraseColor(x, count, atoms, rgba)) {
    if (x->mrt_interface) object_attr_setfloat_array(x->mrt_interface, vs_erase_color, 4, rgba);
    return KERR_NONE;
  }
  // With no colour from cam::setEraseColor, the render object's erase colour is copied instead,
  // but only if it delivered all four components. Otherwise the interface object keeps the colour
  // it has.
  t_object *render = x->ob3d ? ob3d_render_ptr_get(x->ob3d) : nullptr;
  if (render && x->mrt_interface && object_attr_getfloat_array(render, vs_erase_color, 4, rgba) == 4)
    object_attr_setfloat_array(x->mrt_interface, vs_erase_color, 4, rgba);
  return KERR_NONE;
}

t_zel_err farCornerGet(t_rvx_gl_camera *x, t_object *, long *count, t_atom **atoms) {
  // The corners are a product of the projection, so it is brought up to date first. Entry 4 is the
  // same point that getfrustumcorner returns for index 4.
  recalcProj(x);
  return answerFloats(count, atoms, x->corners[4], 3);
}
t_zel_err vpDimGet(t_rvx_gl_camera *x, t_object *, long *count, t_atom **atoms) {
  t_atom *a = answer(count, atoms, 2);
  if (!a) return kVekOmem;
  // Elements 2 and 3 of viewport_pix are width and height. They are given as last calculated; this
  // getter does not recalculate the viewport.
  atom_setlong(a, x->viewport_pix[2]);
  atom_setlong(a + 1, x->viewport_pix[3]);
  return KERR_NONE;
}
t_zel_err viewprojGet(t_rvx_gl_camera *x, t_object *, long *count, t_atom **atoms) {
  recalcView(x);
  recalcProj(x);
  t_rvx_mat4 p, v, pv;
  std::memcpy(p.m, x->proj_matrix, sizeof p.m);
  std::memcpy(v.m, x->view_matrix, sizeof v.m);
  // The projection is the left operand and the view the right one. The order counts, because a
  // matrix product is not commutative.
  rvx_mat4_mult(&pv, &p, &v);
  return answerFloats(count, atoms, pv.m, 16);
}
t_zel_err ctxnameGet(t_rvx_gl_camera *x, t_object *, long *count, t_atom **atoms) {
  t_atom *a = answer(count, atoms, 1);
  if (!a) return kVekOmem;
  atom_setsym(a, x->ob3d ? x->ob3d->drawto[0] : vs_empty);
  return KERR_NONE;
}

// The capture attributes are the interface object's.
t_zel_err mrtAttrGet(t_rvx_gl_camera *x, t_object *attr, long *count, t_atom **atoms) {
  // The value lives in the interface object, so without one there is nothing to answer and an
  // error is returned rather than a default.
  if (!x->mrt_interface) return kVekEror;
  return object_attr_getvalueof(x->mrt_interface, attrName(attr), count, atoms);
}
t_zel_err mrtAttrSet(t_rvx_gl_camera *x, t_object *attr, long count, t_atom *atoms) {
  if (!x->mrt_interface) return kVekEror;
  return object_attr_setvalueof(x->mrt_interface, attrName(attr), count, atoms);
}

// Moving or turning the camera, or switching it, is seen at the next frame.
t_zel_err viewFilter(t_rvx_gl_camera *x, t_object *, long, t_atom *) {
  // The filter does not look at the new value. It marks the view, and recalcView reads the
  // resulting pose from the node later.
  x->view_dirty = 1;
  return KERR_NONE;
}
t_zel_err enableFilter(t_rvx_gl_camera *x, t_object *, long, t_atom *) {
  x->proj_dirty = x->view_dirty = 1;
  return KERR_NONE;
}

// ---- messages

void *mNothing(t_rvx_gl_camera *) { return nullptr; }
void *mDestChanged(t_rvx_gl_camera *x) {
  // Both matrices are marked, since the new destination may differ in size and the node's pose may
  // be another one.
  x->proj_dirty = x->view_dirty = 1;
  return nullptr;
}

void *mSetProjection(t_rvx_gl_camera *x, t_rvx_gl_state *s) {
  // The recalculation runs before the test of s, so a call without a state object still refreshes
  // proj_matrix although it returns an error.
  recalcProj(x);
  if (!s) return (void *)(t_ptr_int)kVekInvp;
  t_rvx_mat4 m;
  std::memcpy(m.m, x->proj_matrix, sizeof m.m);
  // A load goes into the matrix selected by the current mode, so the mode has to be chosen first.
  // The state is left in projection mode.
  rvx_gl_state_matrix_mode(s, RVX_GL_PROJECTION);
  rvx_gl_state_load_matrix(s, &m);
  return nullptr;
}
void *mSetModelview(t_rvx_gl_camera *x, t_rvx_gl_state *s) {
  // Same pattern as mSetProjection: the view matrix is refreshed even when s is null, and the
  // state is left in modelview mode.
  recalcView(x);
  if (!s) return (void *)(t_ptr_int)kVekInvp;
  t_rvx_mat4 m;
  std::memcpy(m.m, x->view_matrix, sizeof m.m);
  rvx_gl_state_matrix_mode(s, RVX_GL_MODELVIEW);
  rvx_gl_state_load_matrix(s, &m);
  return nullptr;
}

// Called directly by the scene graph's set-up, through a pointer of this
// type.
void *mCalcViewport(t_object *x, double s) {
  calcViewport(camOf(x), s);
  return nullptr;
}

void *mSetViewport(t_rvx_gl_camera *x) {
  double s = 1;
  t_object *cv = nullptr;
  // Without a scale factor the GL viewport and viewport_pix stay as they were, but the colour mask
  // below is still applied.
  if (!scaleOf(x, &s, &cv)) {
    rvx_gl_object_error(&x->ob, "error retrieving context view");
  } else {
    calcViewport(x, s);
    const t_atom_long *p = x->viewport_pix;
    // For a threaded context view viewport_pix is still calculated, but glViewport is not called.
    if (!(cv && object_attr_getlong(cv, vs_threaded))) {
      // Turns viewport_pix back into real pixels. With s = 2 and a capture of 1280 x 720, a full
      // viewport is stored as 640 x 360 and set as 1280 x 720. Factors below 1 count as 1, as in
      // destination().
      const double k = s > 1 ? s : 1;
      glViewport((GLint)((double)p[0] * k), (GLint)((double)p[1] * k), (GLsizei)((double)p[2] * k),
                 (GLsizei)((double)p[3] * k));
    }
  }
  // The mask also governs glClear, so a channel switched off here is not erased by a following
  // do_erase either. It stays in force until it is set again.
  const t_atom_long *m = x->colormask;
  glColorMask(m[0] ? GL_TRUE : GL_FALSE, m[1] ? GL_TRUE : GL_FALSE, m[2] ? GL_TRUE : GL_FALSE,
              m[3] ? GL_TRUE : GL_FALSE);
  return nullptr;
}

void *mWithinViewport(t_rvx_gl_camera *x, long px, long py) {
  // The pointer returned is just the number 1 or 0 and must not be dereferenced.
  return (void *)(t_ptr_int)(cam::withinViewport(x, px, py) ? 1 : 0);
}

void *mSetUiRay(t_rvx_gl_camera *x, void *, const t_rvx_gl_mouse_record *mouse) {
  if (!mouse) return nullptr;
  const long px = (long)atom_getlong(mouse->atoms), py = (long)atom_getlong(mouse->atoms + 1);
  // The factor comes from the mouse record, so this works without a context view or a current
  // context. The viewport is calculated before the projection, and all three results must be
  // current before unprojecting.
  calcViewport(x, mouse->scalefactor);
  recalcProj(x);
  recalcView(x);
  const long vp[4] = {(long)x->viewport_pix[0], (long)x->viewport_pix[1], (long)x->viewport_pix[2],
                      (long)x->viewport_pix[3]};
  // Mouse rows count from the top and GL rows from the bottom. In a viewport 480 high, a mouse y
  // of 100 becomes 380.
  const float y = (float)(vp[3] - py);
  // Window depth 0 is the near plane and 1 the far plane. The first three floats of ui_ray get the
  // near point, the last three the far point.
  const float a[3] = {(float)px, y, 0}, b[3] = {(float)px, y, 1};
  rvx_ob3d_unproject(a, x->ui_ray, x->view_matrix, x->proj_matrix, vp);
  rvx_ob3d_unproject(b, x->ui_ray + 3, x->view_matrix, x->proj_matrix, vp);
  return nullptr;
}

void *mDoErase(t_rvx_gl_camera *x) {
  // With erase_on at zero neither the colour nor the depth buffer is touched.
  if (!x->erase_on) return nullptr;
  const double s = rvx_gl_get_current_scalefactor();
  float rgba[4] = {0, 0, 0, 1};
  long n = 4;
  t_atom atoms[4];
  t_atom *ap = atoms;
  // Asks the camera's own attribute, and so ends in eraseColorGet. The local atoms are offered as
  // room for the answer; opaque black stays if the call fails.
  if (object_attr_getvalueof(x, vs_erase_color, &n, &ap) == KERR_NONE)
    for (long i = 0; i < n && i < 4; ++i) rgba[i] = (float)atom_getfloat(ap + i);
  // A getter may answer in memory of its own instead of the array offered, and that memory is then
  // ours to free. The stack array must never be passed to sysmem_freeptr.
  if (ap != atoms) sysmem_freeptr(ap);
  // The rectangle is the one last calculated, so set_viewport or calc_viewport has to run before
  // do_erase.
  const t_atom_long *p = x->viewport_pix;
  // glClear ignores the viewport but obeys the scissor box. Without it the whole destination would
  // be erased, including the areas of other cameras.
  glEnable(GL_SCISSOR_TEST);
  glScissor((GLint)((double)p[0] * s), (GLint)((double)p[1] * s), (GLsizei)((double)p[2] * s),
            (GLsizei)((double)p[3] * s));
  glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
  // A matrix destination cannot say whether it is valid: its context is
  // current while the camera draws.
  if (auto *o = x->ob3d ? static_cast<t_object *>(rvx_object_findregistered(x->ob3d->drawto[0])) : nullptr) {
    const method valid = object_getmethod(o, vs_is_valid);
    // The lookup can yield method_false as a placeholder instead of null. Neither counts as a real
    // is_valid method, and in both cases having a current context decides.
    const bool answers = valid && valid != vek::glMethod(method_false);
    if (answers ? object_method(o, vs_is_valid) != nullptr : rvx_gl_get_context() != nullptr)
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  rvx_gl_report_error("clearing camera context view");
  // Left on, the scissor test would clip whatever is drawn next to this camera's rectangle.
  glDisable(GL_SCISSOR_TEST);
  return nullptr;
}

// The deferred size of the capture. The kernel never runs a deferred call
// whose target was freed, so a camera freed with one queued is safe.
void setdimDeferred(t_rvx_gl_camera *x, t_symbol *, short argc, t_atom *argv) {
  if (x->mrt_interface) object_attr_setvalueof(x->mrt_interface, vs_dim, argc, argv);
  // The size is stored in the interface object, so the camera has to announce the change of its
  // own dim attribute itself.
  rvx_attr_user_touch(x, vs_dim);
  // Only now can mTryAdapt queue another size.
  x->adapt_pending = 0;
}

void *mTryAdapt(t_rvx_gl_camera *x) {
  // adapt_pending keeps at most one size request in the queue, however often this is called before
  // the deferred call runs.
  if (!x->mrt_interface || !object_attr_getlong(x->mrt_interface, vs_adapt) || x->adapt_pending) return nullptr;
  t_rvx_gl_scenegraph *root = rvx_gl_scenegraph_get_root_fromptr(&x->ob);
  if (!root) return nullptr;
  const double s = rvx_gl_get_current_scalefactor();
  // During this camera's own step its scene graph's size is its viewport's
  // (the capture's): the destination's size is the one it was given.
  t_atom_long w = root->width, h = root->height;
  if (root == rvx_gl_scenegraph_getscenegraph_fromptr(&x->ob) && x->ob3d)
    w = x->ob3d->dest_dim[0], h = x->ob3d->dest_dim[1];
  t_atom dim[2];
  // The sizes are unscaled and the capture is in pixels: 800 x 600 with a factor of 2 asks for
  // 1600 x 1200. Fractions are cut off.
  atom_setlong(dim, (t_atom_long)((double)w * s));
  atom_setlong(dim + 1, (t_atom_long)((double)h * s));
  // Set before the call is queued, so that it cannot overwrite the zero written by setdimDeferred.
  // If queueing fails it is taken back; otherwise no later request would get through.
  x->adapt_pending = 1;
  if (!defer_low(x, glMethod(setdimDeferred), vs_dim, 2, dim)) x->adapt_pending = 0;
  return nullptr;
}

void *mRegister(t_rvx_gl_camera *x, t_symbol *name) { return rvx_object_register(x, name); }

// The interface object's messages, for callers that send them to the
// camera with the kernel's calls.
void *mPrepareCapture(t_rvx_gl_camera *x) {
  return x->mrt_interface ? object_method(x->mrt_interface, vs_prepare_capture) : nullptr;
}
t_zel_err mTargetNames(t_rvx_gl_camera *x, t_symbol *s, long argc, t_atom *argv, t_atom *rv) {
  // The message name is passed on unchanged, so the interface object must know the message by the
  // name used in addMethods.
  return x->mrt_interface ? object_method_typed(x->mrt_interface, s, argc, argv, rv) : kVekEror;
}
void *mSendOutput(t_rvx_gl_camera *x, t_symbol *s, long argc, t_atom *argv) {
  if (x->mrt_interface) object_method_typed(x->mrt_interface, s, argc, argv, nullptr);
  return nullptr;
}

// The ray between the two points of the viewport's pixel, or none.
bool viewportRay(t_rvx_gl_camera *x, long px, long py, float ray[6]) {
  double s = 1;
  if (!scaleOf(x, &s)) return false;
  // Recalculated before the test below, so a changed destination or capture size counts at once.
  calcViewport(x, s);
  const t_atom_long *p = x->viewport_pix;
  // Both edges are included: a viewport at x = 0 with width 640 accepts 0 to 640 and rejects 641.
  if (px < p[0] || px > p[0] + p[2] || py < p[1] || py > p[1] + p[3]) return false;
  float pos[3], q[4];
  worldPose(x, pos, q);
  // None where the projection cannot be inverted.
  return cam::pickRay(x, px, py, pos, ray, ray + 3);
}

t_zel_err mViewportRay(t_rvx_gl_camera *x, t_symbol *, long argc, t_atom *argv, t_atom *rv) {
  if (argc < 1 || !argv || !rv) return kVekEror;
  double s = 1;
  // viewportRay makes this test too, but answers plain false. Testing here first keeps a missing
  // context, which is an error, apart from a pixel that has no ray.
  if (!scaleOf(x, &s)) return kVekEror;
  // A missing y counts as 0.
  const long px = (long)atom_getlong(argv), py = argc > 1 ? (long)atom_getlong(argv + 1) : 0;
  float ray[6];
  if (!viewportRay(x, px, py, ray)) {
    atom_setsym(rv, vs_empty);
    // The type is changed after atom_setsym, which marks the atom as a symbol. In the reverse
    // order the caller would get an empty symbol instead of "nothing".
    rv->a_type = atomtype_nothing;
    return KERR_NONE;
  }
  t_atom out[6];
  for (int i = 0; i < 6; ++i) atom_setfloat(out + i, ray[i]);
  t_atomarray *array = atomarray_new(6, out);
  if (!array) return kVekOmem;
  // The new array goes to the caller in rv; it is not freed here.
  atom_setobj(rv, array);
  return KERR_NONE;
}

t_zel_err mFrustumCorner(t_rvx_gl_camera *x, t_symbol *, long argc, t_atom *argv, t_atom *rv) {
  if (argc < 1 || !argv || !rv) return kVekEror;
  recalcProj(x);
  const t_atom_long i = atom_getlong(argv);
  // Clamps the index to the eight corners, 0 to 7: -3 gives 0, 6 stays 6, and 9 gives 7.
  const long k = i < 1 ? 0 : i > 6 ? 7 : (long)i;
  t_atom out[3];
  for (int j = 0; j < 3; ++j) atom_setfloat(out + j, x->corners[k][j]);
  t_atomarray *array = atomarray_new(3, out);
  if (!array) return kVekOmem;
  atom_setobj(rv, array);
  return KERR_NONE;
}

// Common preparation for both conversions between world and screen. The viewport comes first, then
// both matrices, and vp gets a copy in the type the project and unproject calls take. On false vp
// is not filled in.
bool prepareMapping(t_rvx_gl_camera *x, long vp[4]) {
  double s = 1;
  if (!scaleOf(x, &s)) return false;
  calcViewport(x, s);
  recalcProj(x);
  recalcView(x);
  for (int i = 0; i < 4; ++i) vp[i] = (long)x->viewport_pix[i];
  return true;
}

void *mWorldToScreen(t_rvx_gl_camera *x, const float *in, float *out) {
  long vp[4];
  // These two return an error code in the pointer; null means success.
  if (!in || !out) return (void *)(t_ptr_int)kVekInvp;
  if (!prepareMapping(x, vp)) return (void *)(t_ptr_int)kVekEror;
  const t_zel_err err = rvx_ob3d_project(in, out, x->view_matrix, x->proj_matrix, vp);
  if (err != KERR_NONE) return (void *)(t_ptr_int)err;
  // Turns the GL row back into one counted from the top: with a height of 480, 380 becomes 100.
  // mScreenToWorld applies the same flip to its input, so the two are inverses in y.
  out[1] = (float)vp[3] - out[1];
  return nullptr;
}

void *mScreenToWorld(t_rvx_gl_camera *x, const float *in, float *out) {
  long vp[4];
  if (!in || !out) return (void *)(t_ptr_int)kVekInvp;
  if (!prepareMapping(x, vp)) return (void *)(t_ptr_int)kVekEror;
  // in[2] is the window depth and is passed on unflipped: 0 lies on the near plane, 1 on the far
  // plane.
  const float p[3] = {in[0], (float)vp[3] - in[1], in[2]};
  return (void *)(t_ptr_int)rvx_ob3d_unproject(p, out, x->view_matrix, x->proj_matrix, vp);
}

// ---- class set-up

void describe(t_class *c, const char *name, const char *label) {
  // The text is wrapped in quotes because it is parsed: without them "Lens Angle" would be read as
  // two words.
  if (label) class_attr_addattr_parse(c, name, "label", vs_symbol, 0, (std::string("\"") + label + "\"").c_str());
}
void mark(t_class *c, const char *name, const char *what) { class_attr_addattr_parse(c, name, what, vs_long, 0, "1"); }

// Describes an attribute backed by a field. Where get or set is null, the kernel reads or writes
// the field at the offset itself. The result is null if either creating or adding the attribute
// fails.
t_object *offsetAttr(t_class *c, const char *name, const char *type, long flags, method get, method set, long offset) {
  auto *a = static_cast<t_object *>(rvx_object_new(vs_rvx_attr_offset, gensym(name), gensym(type), (void *)flags,
                                                   (void *)get, (void *)set, (void *)offset));
  return a && class_addattr(c, a) == KERR_NONE ? a : nullptr;
}
t_object *arrayAttr(t_class *c, const char *name, const char *type, long size, long flags, method get, method set,
                    long offset) {
  auto *a =
      static_cast<t_object *>(rvx_object_new(vs_rvx_attr_offset_array, gensym(name), gensym(type), (void *)size,
                                             (void *)flags, (void *)get, (void *)set, (void *)0L, (void *)offset));
  return a && class_addattr(c, a) == KERR_NONE ? a : nullptr;
}
// For attributes without a field in the camera: the get and set functions are the only way to the
// value.
t_object *customAttr(t_class *c, const char *name, const char *type, long flags, method get, method set) {
  t_object *a = attribute_new(name, gensym(type), flags, get, set);
  return a && class_addattr(c, a) == KERR_NONE ? a : nullptr;
}

// The kernel reaches the fields by offset and by the type name given next to it. A field whose
// type or length changes needs its attribute line changed too, or memory next to it is read or
// written.
#define OFF(f) ((long)offsetof(t_rvx_gl_camera, f))
// The kernel's flag words: a patcher may not set an attribute marked 0x200.
constexpr long kVisible = RVX_ATTR_FLAGS;
// This word and the three after it contain the 0x200 bit. For attributes with no set function,
// such as proj_matrix, that bit is what keeps a patcher from writing the field directly.
constexpr long kReadonly = 0x8040200;
constexpr long kMatrix = 0x200;
constexpr long kHiddenReadonly = 0x300;
constexpr long kHidden = 0x300;

void addAttributes(t_class *c) {
  // drawto was added by rvx_ob3d_setup; here only its setter is replaced, so that a change of
  // destination also moves the camera between scene graphs.
  if (t_object *drawto = class_attr_get(c, vs_drawto)) object_method(drawto, vs_setmethod, vs_set, glMethod(drawtoSet));
  arrayAttr(c, "lookat", "float32", 3, kVisible, nullptr, glMethod(nodeValueSet), OFF(lookat));
  describe(c, "lookat", "Lookat");
  mark(c, "lookat", "basic");
  customAttr(c, "direction", "float32", kVisible, glMethod(directionGet), glMethod(directionSet));
  describe(c, "direction", "Direction");
  for (const auto &f : {std::pair<const char *, const char *>{"locklook", "Lock Look"}, {"tripod", "Tripod"}}) {
    // The field is picked by the first letter of the name, "l" for locklook and anything else for
    // tripod. A third entry in the list would need another way to choose.
    offsetAttr(c, f.first, "long", kVisible, nullptr, glMethod(nodeValueSet),
               f.first[0] == 'l' ? OFF(locklook) : OFF(tripod));
    describe(c, f.first, f.second);
    class_attr_addattr_parse(c, f.first, "style", vs_symbol, 0, "onoff");
  }
  offsetAttr(c, "lens_angle", "float32", kVisible, nullptr, glMethod(projValueSet), OFF(lens_angle));
  describe(c, "lens_angle", "Lens Angle");
  mark(c, "lens_angle", "basic");
  offsetAttr(c, "near_clip", "float32", kVisible, nullptr, glMethod(projValueSet), OFF(near_clip));
  describe(c, "near_clip", "Near Clip");
  offsetAttr(c, "far_clip", "float32", kVisible, nullptr, glMethod(projValueSet), OFF(far_clip));
  describe(c, "far_clip", "Far Clip");
  customAttr(c, "far_corner", "float32", kReadonly, glMethod(farCornerGet), nullptr);
  describe(c, "far_corner", "Far Corner");
  offsetAttr(c, "projection_mode", "symbol", kVisible, nullptr, glMethod(projectionModeSet), OFF(projection_mode));
  describe(c, "projection_mode", "Projection Mode");
  class_attr_addattr_parse(c, "projection_mode", "style", vs_symbol, 0, "enum");
  class_attr_addattr_parse(c, "projection_mode", "enumvals", vs_atom, 0, "standard frustum");
  arrayAttr(c, "frustum", "float32", 6, kVisible, nullptr, glMethod(frustumSet), OFF(frustum));
  describe(c, "frustum", "Frustum");
  // Without a setter the four values go straight into the record. They reach OpenGL the next time
  // mSetViewport runs.
  arrayAttr(c, "colormask", "long", 4, kVisible, nullptr, nullptr, OFF(colormask));
  describe(c, "colormask", "Colormask");
  offsetAttr(c, "ortho", "long", kVisible, nullptr, glMethod(projValueSet), OFF(ortho));
  describe(c, "ortho", "Ortho");
  class_attr_addattr_parse(c, "ortho", "style", vs_symbol, 0, "enumindex");
  // With the enumindex style the stored number is the position in this list, 0 to 2, so the order
  // of the labels is part of the attribute's meaning.
  class_attr_addattr_parse(c, "ortho", "enumvals", vs_atom, 0,
                           "\"Off (Perspective)\" \"Orthographic (Lens Angle)\" \"Orthographic (No Lens Angle)\"");
  mark(c, "ortho", "basic");
  arrayAttr(c, "viewport", "float32", 4, kVisible, nullptr, glMethod(viewportSet), OFF(viewport));
  describe(c, "viewport", "Viewport");
  arrayAttr(c, "viewport_pix", "long", 4, kReadonly, nullptr, nullptr, OFF(viewport_pix));
  describe(c, "viewport_pix", "Viewport Pix");
  offsetAttr(c, "vp_mode", "symbol", kVisible, nullptr, glMethod(vpModeSet), OFF(vp_mode));
  describe(c, "vp_mode", "Viewport Mode");
  class_attr_addattr_parse(c, "vp_mode", "style", vs_symbol, 0, "enum");
  class_attr_addattr_parse(c, "vp_mode", "enumvals", vs_atom, 0, "normalized absolute");
  customAttr(c, "vp_dim", "long", kReadonly, glMethod(vpDimGet), nullptr);
  describe(c, "vp_dim", "Viewport Dim");
  offsetAttr(c, "aspect", "float32", kReadonly, nullptr, nullptr, OFF(aspect));
  describe(c, "aspect", "Aspect");
  customAttr(c, "erase_color", "float32", kVisible, glMethod(eraseColorGet), glMethod(eraseColorSet));
  describe(c, "erase_color", "Erase Color");
  class_attr_addattr_parse(c, "erase_color", "style", vs_symbol, 0, "rgba");
  mark(c, "erase_color", "basic");
  arrayAttr(c, "proj_matrix", "float32", 16, kMatrix, nullptr, nullptr, OFF(proj_matrix));
  describe(c, "proj_matrix", "Projection Matrix");
  arrayAttr(c, "view_matrix", "float32", 16, kMatrix, nullptr, nullptr, OFF(view_matrix));
  describe(c, "view_matrix", "View Matrix");
  customAttr(c, "viewproj_matrix", "float32", kMatrix, glMethod(viewprojGet), nullptr);
  describe(c, "viewproj_matrix", "View Projection Matrix");
  customAttr(c, "ctxname", "symbol", kHiddenReadonly, glMethod(ctxnameGet), nullptr);
  arrayAttr(c, "ortho_win", "float32", 2, kHidden, nullptr, glMethod(orthoWinSet), OFF(ortho_win));
  offsetAttr(c, "rootcam", "long", kHidden, nullptr, nullptr, OFF(rootcam));
  arrayAttr(c, "ui_ray", "float32", 6, kHidden, nullptr, nullptr, OFF(ui_ray));
  static const char *const forwarded[][2] = {{"capture", "long"},  {"adapt", "long"},      {"fsaa", "long"},
                                             {"dim", "long"},      {"type", "symbol"},    {"out_name", "symbol"},
                                             {"out_names", "symbol"}};
  // mrtAttrGet and mrtAttrSet pass these names on as they are, so each must also be an attribute
  // of the interface object.
  for (const auto &f : forwarded) customAttr(c, f[0], f[1], kVisible, glMethod(mrtAttrGet), glMethod(mrtAttrSet));
  for (const char *name : {"far_corner", "proj_matrix", "view_matrix", "viewproj_matrix"})
    class_attr_addattr_parse(c, name, "introduced", vs_symbol, 0, str_tr("7.0.0"));
  class_attr_addattr_parse(c, "layer", "category", vs_symbol, 0, "rvx.gl.camera");
  // These come from rvx_ob3d_setup and keep their own setters; the filter adds the marking of the
  // view. direction is not in the list because directionSet marks the view itself.
  for (const char *name : {"rotate", "rotatexyz", "position"})
    if (t_object *a = class_attr_get(c, gensym(name))) attr_addfilterset_proc(a, glMethod(viewFilter));
  if (t_object *a = class_attr_get(c, vs_enable)) attr_addfilterset_proc(a, glMethod(enableFilter));
}

void addMethods(void *c) {
  // The camera draws nothing of its own, so this message is answered by an empty function. Methods
  // marked RVX_METHOD_CANT are called from C code, which must pass exactly the arguments of the
  // function given here.
  rvx_class_addmethod(c, glMethod(mNothing), "ob3d_draw", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mNothing), "dest_closing", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mDestChanged), "dest_changed", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mSetProjection), "set_projection", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mSetModelview), "set_modelview", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mCalcViewport), "calc_viewport", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mSetViewport), "set_viewport", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mWithinViewport), "within_viewport", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mSetUiRay), "set_ui_ray", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mDoErase), "do_erase", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mTryAdapt), "try_adapt", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mRegister), "register", (long)atomtype_sym, 0L);
  rvx_class_addmethod(c, glMethod(mPrepareCapture), "prepare_capture", RVX_METHOD_CANT, 0L);
  // The flag must fit the function's signature: GIMMEBACK functions take a final rv atom for the
  // answer, GIMME functions such as mSendOutput do not.
  rvx_class_addmethod(c, glMethod(mTargetNames), "gettargetnames", RVX_METHOD_GIMMEBACK, 0L);
  rvx_class_addmethod(c, glMethod(mSendOutput), "sendoutput", RVX_METHOD_GIMME, 0L);
  rvx_class_addmethod(c, glMethod(mViewportRay), "getviewportray", RVX_METHOD_GIMMEBACK, 0L);
  auto *cls = static_cast<t_class *>(c);
  // Methods added from here until class_sticky_clear get the undocumented mark, which covers
  // getfrustumcorner alone. Without the clear, world_to_screen and screen_to_world would get it as
  // well.
  class_sticky(cls, vs_sticky_method, vs_undocumented, attribute_new_parse("undocumented", vs_long, 0, "1"));
  rvx_class_addmethod(c, glMethod(mFrustumCorner), "getfrustumcorner", RVX_METHOD_GIMMEBACK, 0L);
  class_sticky_clear(cls, vs_sticky_method, nullptr);
  rvx_class_addmethod(c, glMethod(mWorldToScreen), "world_to_screen", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mScreenToWorld), "screen_to_world", RVX_METHOD_CANT, 0L);
}

}  // namespace

extern "C" {

t_zel_err rvx_gl_camera_init(void) {
  // Comes first because the code below already uses the vs_ symbols.
  vek::symbolsInit();
  // A repeated call succeeds without registering the class twice.
  if (g_class) return kVekNone;
  // The interface class must exist before the camera class names it as its interface and before
  // cameraNew creates an object of it.
  if (rvx_gl_mrt_interface_init() != kVekNone) return kVekEror;
  void *c = rvx_class_new(vs_rvx_gl_camera, glMethod(cameraNew), glMethod(cameraFree), sizeof(t_rvx_gl_camera),
                          (long)atomtype_defsym, 0L);
  if (!c) return kVekEror;
  // Must precede addAttributes, which looks up attributes made here, such as drawto, position and
  // enable. The offset tells the set-up where the camera keeps its record pointer.
  if (!rvx_ob3d_setup(c, OFF(ob3d), 0xD47BE)) return kVekEror;
  addAttributes(static_cast<t_class *>(c));
  addMethods(c);
  rvx_class_addinterface(c, vs_rvx_gl_mrt_interface, OFF(mrt_interface), 0);
  rvx_ob3d_attr_propagate_init(c, glMethod(rvx_gl_propagate_restore_setattr_ob3d),
                               glMethod(rvx_gl_propagate_restore_setattr_array_ob3d));
  rvx_class_register(c);
  // Reached only after the steps checked above have succeeded, so after a failure g_class is still
  // null and a later call tries again.
  g_class = c;
  return kVekNone;
}

void rvx_gl_camera_calcpickray(t_object *camera, long x, long y, float *near_point, float *far_point, double scale) {
  // The class name is checked before the cast, since camera may be an object of some other class.
  // In that case, or with a null pointer, both points are left as the caller had them.
  if (!camera || !near_point || !far_point || rvx_object_classname(camera) != vs_rvx_gl_camera) return;
  t_rvx_gl_camera *c = camOf(camera);
  // The factor is the caller's, so unlike getviewportray this needs no context. It also does not
  // test whether the pixel lies inside the viewport.
  calcViewport(c, scale);
  float p[3], q[4];
  worldPose(c, p, q);
  cam::pickRay(c, x, y, p, near_point, far_point);
}

}  // extern "C"
