// One frame of a scene graph: the set-up a render object asks for before
// erasing and before drawing, the draw of a render's frame and of a node's
// scene one level down, each a capture pass and a normal pass through the
// scene graph's cameras or the owner's own transform, and the copy of
// camera and light values into the GL state that the shaders read.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <algorithm>
#include <cstring>

#include "engine/core/gl_internal.h"
#include "engine/core/gl_state_internal.h"
#include "engine/core/gl_symbols.h"
#include "engine/core/ob3d_internal.h"
#include "engine/scene/scenegraph_internal.h"

namespace {
bool named(t_symbol *s) { return s && s->s_name[0]; }

enum : long { kCameraFlag = 0x40000 };

struct Filter {
  long on;
  long layer;
  bool admits(t_object *o) const {
    if (!on) return true;
    t_rvx_ob3d *r = rvx_ob3d_get_ob3d(o);
    return (r ? r->layer : object_attr_getlong(o, vs_layer)) == layer;
  }
};

long classFlags(const t_rvx_ob3d *r) { return r && r->class_record ? (long)r->class_record->flags : 0; }

using vek::scene::itemsOf;

bool enabled(t_object *o) { return object_attr_getlong(o, vs_enable) != 0; }

bool anyCameraEnabled(t_rvx_gl_scenegraph *sg) {
  for (t_object *c : itemsOf(sg->cameras))
    if (enabled(c)) return true;
  return false;
}

void camerasGetSize(t_rvx_gl_scenegraph *sg) {
  for (t_object *c : itemsOf(sg->cameras))
    if (t_rvx_ob3d *r = rvx_ob3d_get_ob3d(c)) ob3d_dest_dim_set(r, (long)sg->width, (long)sg->height);
  linklist_sort(sg->cameras, scenegraph_sort_by_layer);
}

// Each client still in the list when its turn comes: a client may leave
// (and be freed) while an earlier one draws.
template <typename F>
void walk(t_rvx_gl_scenegraph *sg, t_linklist *list, F f) {
  scenegraph_clients *c = sg->clients;
  const t_atom_long was = c->iterating;
  c->iterating = 1;
  std::vector<t_object *> &left = vek::scene::leftDuringWalk();
  ++vek::scene::walkDepth();
  for (t_object *o : itemsOf(list))
    if (left.empty() || std::find(left.begin(), left.end(), o) == left.end()) f(o);
  if (--vek::scene::walkDepth() == 0) left.clear();
  c->iterating = was;
}

void makeClean(t_object *o, t_rvx_ob3d *r) {
  object_method(o, vs_dest_changed);
  ob3d_dirty_set(r, 0);
}

void destChangedStep(t_rvx_gl_scenegraph *sg) {
  walk(sg, sg->clients->draw_list, [&](t_object *o) {
    t_rvx_ob3d *r = rvx_ob3d_get_ob3d(o);
    if (!r || !ob3d_dirty_get(r)) return;
    ob3d_render_ptr_set(r, sg->owner);
    makeClean(o, r);
  });
}

void videoStep(t_rvx_gl_scenegraph *sg) {
  walk(sg, sg->clients->implicit_list, [&](t_object *p) {
    if (!object_attr_getlong(p, vs_automatic)) {
      if (!object_attr_getlong(p, vs_automatic_implicit)) return;
      if (!object_attr_getlong(sg->owner, vs_automatic_video)) {
        object_attr_setlong(p, vs_automatic_implicit, 0);
        return;
      }
      object_method(p, vs_implicit_automatic, (void *)1);
    }
    auto *box = static_cast<t_object *>(object_method(p, vs_get_zel_ob));
    if (!box) return;
    if (object_classname(box) == vs_rvx_playlist_dotted)
      object_notify(box, vs_outputmatrix, nullptr);
    else
      typedmess(box, vs_outputmatrix, 0, nullptr);
  });
}

void clientStep(t_rvx_gl_scenegraph *sg, t_object *o, const Filter &filter) {
  t_rvx_ob3d *r = rvx_ob3d_get_ob3d(o);
  if (!filter.admits(o) || !r || o == sg->owner) return;
  if (ob3d_dirty_get(r)) makeClean(o, r);
  const long flags = classFlags(r);
  if (!(flags & kCameraFlag)) {
    ob3d_dest_dim_set(r, (long)sg->width, (long)sg->height);
    ob3d_render_ptr_set(r, sg->owner);
  }
  static t_symbol *s_pass = vs_rvx_gl_pass, *s_drawimmediate = vs_drawimmediate;
  if (rvx_object_classname(o) == s_pass || !ob3d_auto_get(r) || !ob3d_enable_get(r) || (flags & kCameraFlag)) return;
  r->keep_matrices = sg->capture_mode >= 3 ? 1 : 0;
  if (sg->state) sg->state->current_ob3d = r;
  object_method(o, s_drawimmediate, sg->owner);
}

void clientsStep(t_rvx_gl_scenegraph *sg, t_linklist *list, const Filter &filter) {
  walk(sg, list, [&](t_object *o) { clientStep(sg, o, filter); });
}

// A node whose scene is on the walk already draws into itself: it is
// skipped with one error.
bool recursing(t_object *node) {
  t_rvx_ob3d *r = rvx_ob3d_get_ob3d(node);
  t_rvx_gl_scenegraph *own = r ? rvx_gl_scenegraph_getscenegraph_if_exists(r->name) : nullptr;
  if (!own || !own->drawing) return false;
  vek::scene::reportRecursion(own, node);
  return true;
}

void nodeStep(t_rvx_gl_scenegraph *sg, const Filter &filter) {
  walk(sg, sg->clients->nodes, [&](t_object *n) {
    t_rvx_ob3d *r = rvx_ob3d_get_ob3d(n);
    if (!r) return;
    if (ob3d_dirty_get(r)) makeClean(n, r);
    ob3d_dest_dim_set(r, (long)sg->width, (long)sg->height);
    ob3d_render_ptr_set(r, sg->owner);
    if (ob3d_auto_get(r) && ob3d_enable_get(r) && filter.admits(n) && !recursing(n)) rvx_gl_node_capture(n, sg->owner);
  });
}

void ownerTransform(t_rvx_gl_scenegraph *sg, t_object *camera, long extra) {
  t_rvx_ob3d *r = rvx_ob3d_get_ob3d(sg->owner);
  if (!r || !sg->state) return;
  r->apply_transform = 0;
  ob3d_setup_transformation(r, classFlags(r) | extra, sg->state, camera);
  r->apply_transform = 1;
}

void ownerLighting(t_rvx_gl_scenegraph *sg) {
  t_rvx_ob3d *r = rvx_ob3d_get_ob3d(sg->owner);
  if (sg->state) rvx_gl_state_set_lighting_matrix(sg->state);
  if (r) ob3d_preamble_lighting(r, classFlags(r), sg, nullptr, 0, nullptr);
}

void drawAxes(t_rvx_gl_scenegraph *sg) {
  t_rvx_ob3d *r = rvx_ob3d_get_ob3d(sg->owner);
  if (!r || !r->axes || !sg->state) return;
  r->apply_transform = 1;
  ob3d_preamble_transformation(r, classFlags(r), sg, sg->current_camera);
  ob3d_draw_axes(r, sg->state);
  rvx_gl_state_matrix_mode(sg->state, RVX_GL_MODELVIEW);
  rvx_gl_state_load_identity(sg->state);
  r->apply_transform = 0;
  ob3d_preamble_transformation(r, classFlags(r), sg, sg->current_camera);
}

void rootViewport(t_rvx_gl_scenegraph *sg) {
  auto *o = static_cast<t_object *>(rvx_object_findregistered(sg->context_name));
  if (!o) {
    rvx_gl_object_error(&sg->ob, "can't find context object to set viewport");
    return;
  }
  // A window is registered under the name in its context view's place.
  if (rvx_object_classname(o) != vs_rvx_gl_context_view && zgetfn(o, vs_getcontextview))
    if (auto *view = static_cast<t_object *>(object_method(o, vs_getcontextview))) o = view;
  if (rvx_object_classname(o) == vs_rvx_gl_context_view) {
    const t_rect frame = rvx_gl_context_view_get_frame(o);
    float scale = (float)object_attr_getfloat(o, vs_scalefactor);
    if (!(scale > 1)) scale = 1;
    glViewport(0, 0, (GLsizei)(frame.width * scale), (GLsizei)(frame.height * scale));
    return;
  }
  t_atom_long dim[2] = {1, 1};
  if (object_attr_getlong_array(o, vs_dim, 2, dim) < 2 || dim[0] < 1 || dim[1] < 1) dim[0] = dim[1] = 1;
  glViewport(0, 0, (GLsizei)dim[0], (GLsizei)dim[1]);
}

// Draws into the camera's capture target when its "capture" is on.
void cameraCaptureBegin(t_rvx_gl_scenegraph *sg, t_object *c) {
  const t_atom_long k = object_attr_getlong(c, vs_capture);
  if (!k || !sg->state) return;
  object_method(c, vs_try_adapt);
  object_method(c, vs_prepare_capture);
  rvx_gl_state_push(sg->state);
  t_rvx_gl_drawinfo info;
  rvx_gl_drawinfo_setup(c, &info);
  t_symbol *out = object_attr_getsym(c, vs_out_name);
  rvx_gl_begincapture(&info, k < 2 && named(out) ? &out : nullptr, (long)k);
  rvx_gl_state_capturing(sg->state, (long)k);
}

void cameraCaptureEnd(t_rvx_gl_scenegraph *sg, t_object *c) {
  if (!object_attr_getlong(c, vs_capture) || !sg->state) return;
  t_rvx_gl_drawinfo info;
  rvx_gl_drawinfo_setup(c, &info);
  t_symbol *out = object_attr_getsym(c, vs_out_name);
  rvx_gl_endcapture(&info, named(out) ? &out : nullptr, 0);
  rvx_gl_state_capturing(sg->state, 0);
  rvx_gl_state_pop(sg->state);
  rvx_object_notify(c, vs_capture, nullptr);
}

void rootCameraStep(t_rvx_gl_scenegraph *sg, t_object *c, const Filter &filter) {
  if (!filter.admits(c) || !enabled(c)) return;
  object_method(c, vs_set_viewport);
  t_atom_long vp[2] = {sg->width, sg->height};
  if (object_attr_getlong_array(c, vs_vp_dim, 2, vp) == 2) {
    sg->width = vp[0];
    sg->height = vp[1];
  }
  sg->current_camera = c;
  ownerTransform(sg, c, 0);
  ++sg->camera_draw_count;
  ownerLighting(sg);
  cameraCaptureBegin(sg, c);
  rvx_gl_scenegraph_cachestate(sg);
  object_method(c, vs_do_erase);
  clientsStep(sg, sg->clients->draw_list, filter);
  drawAxes(sg);
  cameraCaptureEnd(sg, c);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void rootCaptureStep(t_rvx_gl_scenegraph *sg, t_object *c, const Filter &filter) {
  if (!filter.admits(c) || !enabled(c)) return;
  sg->current_camera = c;
  ownerTransform(sg, c, 0);
  ownerLighting(sg);
  ++sg->camera_draw_count;
  rvx_gl_scenegraph_cachestate(sg);
  clientsStep(sg, sg->clients->capture_list, filter);
  nodeStep(sg, filter);
}

bool nodeCameraCheck(t_rvx_gl_scenegraph *sg, t_object *c, const Filter &filter, bool check_capture) {
  if (!enabled(c) || !filter.admits(c)) return false;
  sg->current_camera = c;
  t_rvx_gl_scenegraph *parent = vek::scene::parentOf(sg);
  if (parent && parent != sg && parent->camera_draw_count > 1) return false;
  if (check_capture) {
    const bool capturing = object_attr_getlong(c, vs_capture) != 0;
    if (capturing != (sg->second_camera_pass != 0)) return false;
  }
  ownerTransform(sg, c, 0x1000);
  ownerLighting(sg);
  sg->camera_draw_count = 1;
  return true;
}

void nodeCameraStep(t_rvx_gl_scenegraph *sg, t_object *c, const Filter &filter) {
  if (!sg->owner) return;
  if (nodeCameraCheck(sg, c, filter, true)) {
    cameraCaptureBegin(sg, c);
    object_method(c, vs_set_viewport);
    object_method(c, vs_do_erase);
    if (sg->owner_kind == SCENEGRAPH_OWNER_NODE && sg->state && sg->state->capturing)
      object_method(sg->owner, vs_notify_capture);
    rvx_gl_scenegraph_cachestate(sg);
    clientsStep(sg, sg->clients->draw_list, filter);
    cameraCaptureEnd(sg, c);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  }
  sg->current_camera = nullptr;
}

void nodeCaptureStep(t_rvx_gl_scenegraph *sg, t_object *c, const Filter &filter) {
  if (!nodeCameraCheck(sg, c, filter, false)) return;
  rvx_gl_scenegraph_cachestate(sg);
  clientsStep(sg, sg->clients->capture_list, filter);
  nodeStep(sg, filter);
}

void pass(t_rvx_gl_scenegraph *sg, bool capture, const Filter &filter) {
  if (!named(sg->bound_symbol) || !sg->clients) return;
  {
    vek::scene::ClientLock hold(sg);
    scenegraph_clients *c = sg->clients;
    sg->drawing = 1;
    if (c->order_dirty) {
      linklist_sort(c->draw_list, draw_client_cmpfn);
      linklist_sort(c->capture_list, draw_client_cmpfn);
      linklist_sort(c->nodes, draw_client_cmpfn);
      c->order_dirty = 0;
    }
    if (!capture)
      sg->capture_mode = sg->owner_kind == SCENEGRAPH_OWNER_NODE ? object_attr_getlong(sg->owner, vs_capture) : 0;
    sg->current_camera = nullptr;
    sg->camera_draw_count = 0;
    const bool render = sg->owner_kind == SCENEGRAPH_OWNER_RENDER;
    bool clients = false;
    if (anyCameraEnabled(sg)) {
      if (render) {
        for (t_object *cam : itemsOf(sg->cameras))
          capture ? rootCaptureStep(sg, cam, filter) : rootCameraStep(sg, cam, filter);
      } else {
        camerasGetSize(sg);
        for (t_object *cam : itemsOf(sg->cameras))
          capture ? nodeCaptureStep(sg, cam, filter) : nodeCameraStep(sg, cam, filter);
        if (capture) {
          sg->second_camera_pass = 1;
          for (t_object *cam : itemsOf(sg->cameras)) nodeCameraStep(sg, cam, filter);
          sg->second_camera_pass = 0;
        }
      }
    } else if (!(!capture && sg->second_camera_pass)) {
      clients = true;
      if (render) {
        if (!capture) rootViewport(sg);
      } else {
        sg->current_camera = nullptr;
        ownerTransform(sg, nullptr, 0);
      }
      sg->camera_draw_count = 1;
      if (!capture && sg->owner_kind == SCENEGRAPH_OWNER_NODE && sg->state && sg->state->capturing)
        object_method(sg->owner, vs_notify_capture);
    }
    if (clients) {
      ownerLighting(sg);
      rvx_gl_scenegraph_cachestate(sg);
      clientsStep(sg, capture ? c->capture_list : c->draw_list, filter);
      if (sg->state) sg->state->current_ob3d = nullptr;
      if (capture)
        nodeStep(sg, filter);
      else
        drawAxes(sg);
    }
    sg->current_camera = nullptr;
    sg->drawing = 0;
  }
  vek::scene::walkEnded(sg);
}

// Steps 4 to 7 of a frame: name, size, the video step, the cameras' size
// and the dest-changed step.
void frameStart(t_rvx_gl_scenegraph *sg, t_symbol *name, const t_atom_long *dim, bool video, bool camera_size) {
  sg->context_name = name ? name : vs_empty;
  t_symbol *bound = rvx_gl_scenegraph_getscenegraph_sym(sg->context_name);
  sg->bound_symbol = bound ? bound : vs_empty;
  if (dim) {
    sg->width = dim[0];
    sg->height = dim[1];
  }
  g_current_scenegraph = sg;
  if (!sg->clients) return;
  vek::scene::ClientLock hold(sg);
  if (video && named(sg->context_name)) videoStep(sg);
  if (camera_size) camerasGetSize(sg);
  if (sg->dest_changed_pending) {
    if (named(sg->bound_symbol)) destChangedStep(sg);
    sg->dest_changed_pending = 0;
  }
}

long kindOfClass(t_object *o) {
  t_symbol *cls = o ? rvx_object_classname(o) : nullptr;
  return cls == vs_rvx_gl_render ? SCENEGRAPH_OWNER_RENDER
         : cls == vs_rvx_gl_node ? SCENEGRAPH_OWNER_NODE
                                 : SCENEGRAPH_OWNER_OTHER;
}

// A node's scene already on the walk is its own ancestor: one error, no draw.
bool nodeSceneBusy(t_rvx_gl_scenegraph *sg, t_object *owner) {
  if (!sg->drawing) return false;
  vek::scene::reportRecursion(sg, owner);
  return true;
}

}  // namespace

extern "C" {

t_zel_err rvx_gl_scenegraph_setup(t_rvx_gl_scenegraph *sg, t_object *render, t_atom_long *dim, long erasing) {
  if (!sg) return kVekInvp;
  // The chosen camera and the lights stay in their lists while they are used.
  vek::scene::ClientLock whole(sg);
  rvx_gl_report_error("rvx_gl_scenegraph_setup begin");
  g_current_scenegraph = sg;
  t_rvx_ob3d *r = render ? rvx_ob3d_get_ob3d(render) : nullptr;
  if (r) {
    if (dim) ob3d_dest_dim_set(r, (long)dim[0], (long)dim[1]);
    ob3d_render_ptr_set(r, render);
  }
  bool attached = false;
  if (render && rvx_object_classname(render) == vs_rvx_gl_render) {
    sg->owner_kind = SCENEGRAPH_OWNER_RENDER;
    vek::scene::registerPatcher(sg, render);
    rvx_gl_scenegraph_check_animators();
    const long waiting = vek::ob3d::waitingCount();
    rvx_gl_ob3d_freelist_check();
    attached = vek::ob3d::waitingCount() < waiting;
    if (!sg->root_camera) scenegraph_init_root_objects(sg, render);
  } else {
    sg->owner_kind = kindOfClass(render);
  }
  if (!erasing && sg->owner) rvx_gl_scenegraph_update_passes(sg);
  if (attached && sg->dest_changed_pending && sg->owner && sg->clients) {
    if (named(sg->bound_symbol)) {
      vek::scene::ClientLock hold(sg);
      destChangedStep(sg);
    }
    sg->dest_changed_pending = 0;
    vek::scene::walkEnded(sg);
  }
  t_object *camera = rvx_gl_scenegraph_first_active_camera(sg);
  if (camera) {
    if (t_rvx_ob3d *cr = rvx_ob3d_get_ob3d(camera)) ob3d_dest_dim_set(cr, dim ? (long)dim[0] : 0, dim ? (long)dim[1] : 0);
    if (method m = object_method_direct_getmethod(camera, vs_calc_viewport))
      vek::invoke(m, camera, rvx_gl_get_current_scalefactor());
  }
  sg->current_camera = camera;
  rvx_gl_report_error("post cam");
  if (!erasing && sg->owner) {
    rvx_gl_scenegraph_update_camera_nodes(sg);
    std::vector<t_object *> animators;
    {
      vek::scene::ClientLock hold(sg);
      animators = itemsOf(sg->animators);
    }
    for (t_object *a : animators) object_method(a, vs_update, (void *)1);
    if (r) ob3d_update_from_anim_node(r, nullptr, 1);
    if (sg->priority_animators)
      for (t_object *a : animators) object_method(a, vs_update, (void *)2);
    rvx_gl_scenegraph_update_shadow_casters(sg);
  }
  rvx_gl_report_error("post shadows");
  if (r && sg->state) {
    t_rvx_gl_state *s = sg->state;
    r->apply_transform = 0;
    rvx_gl_state_matrix_mode(s, RVX_GL_PROJECTION);
    rvx_gl_state_push_matrix(s);
    rvx_gl_state_matrix_mode(s, RVX_GL_MODELVIEW);
    rvx_gl_state_push_matrix(s);
    ob3d_setup_transformation(r, classFlags(r), s, camera);
    rvx_gl_state_set_lighting_matrix(s);
    rvx_gl_state_matrix_mode(s, RVX_GL_PROJECTION);
    rvx_gl_state_pop_matrix(s);
    rvx_gl_state_matrix_mode(s, RVX_GL_MODELVIEW);
    rvx_gl_state_pop_matrix(s);
    rvx_gl_report_error("scenegraph ob3d_draw_preamble");
    ob3d_draw_preamble(r);
    r->apply_transform = 1;
  }
  sg->current_camera = nullptr;
  return KERR_NONE;
}

t_zel_err rvx_gl_scenegraph_draw(t_rvx_gl_scenegraph *sg, t_object *render, t_symbol *name, t_atom_long *dim,
                                 long layer_flag, long layer) {
  if (!sg) return kVekInvp;
  {
    vek::scene::ClientLock hold(sg);
    sg->owner = render;
    if (!render || sg->drawing_disabled) return kVekEror;
    sg->owner_kind = kindOfClass(render);
  }
  if (sg->owner_kind != SCENEGRAPH_OWNER_RENDER) cpost("unkown scenegraph draw operation");
  rvx_gl_ob3d_freelist_check();
  frameStart(sg, name, dim, true, true);
  const Filter filter{layer_flag, layer};
  pass(sg, true, filter);
  pass(sg, false, filter);
  g_current_scenegraph = nullptr;
  return KERR_NONE;
}

t_zel_err rvx_gl_scenegraph_draw_clients(t_rvx_gl_scenegraph *sg, t_object *owner, t_symbol *name,
                                         t_atom_long *dim) {
  if (!sg) return kVekInvp;
  if (!owner) return kVekEror;
  if (nodeSceneBusy(sg, owner)) return kVekEror;
  t_rvx_gl_scenegraph *saved = g_current_scenegraph;
  sg->owner = owner;
  if (sg->owner_kind == SCENEGRAPH_OWNER_OTHER) sg->owner_kind = kindOfClass(owner);
  frameStart(sg, name, dim, true, true);
  pass(sg, false, Filter{0, 0});
  g_current_scenegraph = saved;
  return KERR_NONE;
}

t_zel_err rvx_gl_scenegraph_capture_clients(t_rvx_gl_scenegraph *sg, t_object *owner, t_symbol *name,
                                            t_atom_long *dim) {
  if (!sg) return kVekInvp;
  if (!owner) return kVekEror;
  if (nodeSceneBusy(sg, owner)) return kVekEror;
  t_rvx_gl_scenegraph *saved = g_current_scenegraph;
  sg->owner = owner;
  if (sg->owner_kind == SCENEGRAPH_OWNER_OTHER) sg->owner_kind = kindOfClass(owner);
  frameStart(sg, name, dim, false, false);
  pass(sg, true, Filter{0, 0});
  g_current_scenegraph = saved;
  return KERR_NONE;
}

void rvx_gl_scenegraph_cachestate(t_rvx_gl_scenegraph *sg) {
  if (!sg || !sg->state) return;
  t_rvx_gl_state_parameters &p = sg->state->params;
  if (t_object *c = rvx_gl_scenegraph_first_active_camera_recurse(sg)) {
    object_attr_getfloat_array(c, vs_position, 3, p.camera_position);
    object_attr_getfloat_array(c, vs_direction, 3, p.camera_direction);
    t_atom_long vp[2] = {0, 0};
    if (object_attr_getlong_array(c, vs_vp_dim, 2, vp) == 2) {
      p.viewport[0] = vp[0];
      p.viewport[1] = vp[1];
    }
    p.near_clip = (float)object_attr_getfloat(c, vs_near_clip);
    p.far_clip = (float)object_attr_getfloat(c, vs_far_clip);
    object_attr_getfloat_array(c, vs_far_corner, 3, p.far_corner);
    object_attr_getfloat_array(c, vs_view_matrix, 16, p.view.m);
    object_attr_getfloat_array(c, vs_proj_matrix, 16, p.camera_projection.m);
  }
  // Read while its list is locked: a light freed elsewhere leaves it first.
  // The default light fills every slot; a missing one fills none.
  vek::scene::visitLights(sg, [&](t_object *light, long slot, bool fallback) {
    for (long i = fallback ? 0 : slot; i < (fallback ? 8 : std::min(slot + 1, 8L)); ++i) {
      object_attr_getfloat_array(light, vs_viewproj_matrix, 16, p.light_viewprojection[i].m);
      p.light_range[i] = (float)object_attr_getfloat(light, vs_shadowrange);
    }
  });
}

}  // extern "C"

namespace vek::scene {

std::vector<t_object *> &leftDuringWalk() {
  thread_local std::vector<t_object *> left;
  return left;
}

int &walkDepth() {
  thread_local int depth = 0;
  return depth;
}

void reportRecursion(t_rvx_gl_scenegraph *sg, t_object *node) {
  if (!sg || sg->recursion_reported) return;
  sg->recursion_reported = 1;
  t_rvx_ob3d *r = rvx_ob3d_get_ob3d(node);
  rvx_gl_object_error(node, "rvx_gl_node %s draws into its own scene: skipped", r && r->name ? r->name->s_name : "");
}

}  // namespace vek::scene
