// Mouse events over a render context: the camera under the mouse computes
// its pick ray, the cameras one node down compute theirs, and each mouse
// client (a drawable that handles "ob3d_ui", or an animator) gets the
// event with the ray of the camera over its own scene, in UI order. One
// object may hold the focus for a drag. Ray tests find the nearest drawn
// object by bounding box.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "engine/core/gl_internal.h"
#include "engine/core/gl_symbols.h"
#include "engine/core/ob3d_internal.h"
#include "engine/scene/scenegraph_internal.h"

namespace {

using vek::scene::ClientLock;
using vek::scene::itemsOf;
using vek::scene::NodeWalk;

// Before the first frame has given a size, every point is the origin.
long clampTo(long v, t_atom_long size) {
  if (size <= 0 || v < 0) return 0;
  return v >= size ? (long)size - 1 : v;
}

long pointOf(const t_rvx_gl_mouse_record *mouse, int i) {
  return mouse && mouse->count > i ? (long)atom_getlong(mouse->atoms + i) : 0;
}

t_object *cameraUnder(t_rvx_gl_scenegraph *sg, long x, long y) {
  return rvx_gl_scenegraph_get_camera_with_coord(sg, clampTo(x, sg->width), clampTo(y, sg->height));
}

t_atom_long priorityOf(void *o) { return o ? object_attr_getlong(o, vs_ui_priority) : 0; }

t_atom_long layerOf(void *o) {
  if (!o) return 0;
  if (t_rvx_ob3d *r = rvx_ob3d_get_ob3d(static_cast<t_object *>(o))) return r->layer;
  return object_attr_getlong(o, vs_layer);
}

// True when a goes first: lower "ui_priority", then higher "layer".
long ui_client_cmpfn(void *a, void *b) {
  const t_atom_long pa = priorityOf(a), pb = priorityOf(b);
  if (pa != pb) return pa < pb ? 1 : 0;
  return layerOf(a) > layerOf(b) ? 1 : 0;
}

t_rvx_gl_scenegraph *drawtoScene(t_object *o) {
  t_rvx_ob3d *r = rvx_ob3d_get_ob3d(o);
  t_symbol *name = r ? r->drawto[0] : object_attr_getsym(o, vs_drawto);
  return name && name->s_name[0] ? rvx_gl_scenegraph_getscenegraph_if_exists(name) : nullptr;
}

// The camera whose ray a client in s receives: the one under the point in
// s, else up the parents; a render's root camera ends the search.
t_object *clientCamera(t_rvx_gl_scenegraph *s, long x, long y) {
  NodeWalk walk;
  while (s && walk.enter(s)) {
    if (t_object *c = cameraUnder(s, x, y)) return c;
    if (vek::scene::ownerOf(s).second == SCENEGRAPH_OWNER_RENDER) {
      t_object *root = s->root_camera;
      if (t_rvx_ob3d *r = root ? rvx_ob3d_get_ob3d(root) : nullptr) r->drawto[0] = s->context_name;
      return root;
    }
    t_rvx_gl_scenegraph *up = vek::scene::parentOf(s);
    if (!up || !up->owner) return nullptr;
    s = up;
  }
  return nullptr;
}

void dispatchTo(t_rvx_gl_scenegraph *d, t_object *o, t_rvx_gl_mouse_record *mouse) {
  static t_symbol *s_ui_ray = vs_ui_ray, *s_do_ob3d_ui = vs_do_ob3d_ui;
  t_rvx_gl_scenegraph *s = drawtoScene(o);
  if (!s || !s->owner) return;
  t_object *camera = clientCamera(s, pointOf(mouse, 0), pointOf(mouse, 1));
  if (!camera) return;
  d->ui_camera = camera;
  float ray[6] = {0, 0, 0, 0, 0, 0};
  object_attr_getfloat_array(camera, s_ui_ray, 6, ray);
  object_method(o, s_do_ob3d_ui, ray, mouse);
  d->ui_camera = nullptr;
}

// The UI clients of s, sorted when their order changed, each offered the
// event in turn. A client that leaves while an earlier one handles the
// event is skipped; a scene graph emptied meanwhile is freed at the end.
void dispatchClients(t_rvx_gl_scenegraph *d, t_rvx_gl_scenegraph *s, t_rvx_gl_mouse_record *mouse) {
  scenegraph_clients *c = s->clients;
  if (!c) return;
  {
    // A client's camera may be its parent's: the parent is locked first.
    ClientLock parent(d != s ? d : nullptr);
    ClientLock hold(s);
    if (!linklist_getsize(c->ui_list)) return;
    if (c->ui_order_dirty && linklist_getsize(c->ui_list) > 1) linklist_sort(c->ui_list, ui_client_cmpfn);
    c->ui_order_dirty = 0;
    const t_atom_long was = c->iterating;
    c->iterating = 1;
    std::vector<t_object *> &left = vek::scene::leftDuringWalk();
    ++vek::scene::walkDepth();
    for (t_object *o : itemsOf(c->ui_list))
      if (left.empty() || std::find(left.begin(), left.end(), o) == left.end()) dispatchTo(d, o, mouse);
    if (--vek::scene::walkDepth() == 0) left.clear();
    c->iterating = was;
  }
  vek::scene::walkEnded(s);
}

// Whether the object takes part in ray tests.
bool raytestEnabled(t_object *o, t_rvx_ob3d *r) {
  static t_symbol *s_mesh = vs_rvx_gl_mesh, *s_ignore = vs_ob3d_filterclass_ignore;
  if (!r) return false;
  if (r->class_record && (r->class_record->flags & OB3D_SKIP_BOUNDS)) return false;
  if (!r->enable || r->transform_reset) return false;
  if (r->matrixoutput && rvx_object_classname(o) != s_mesh) return false;
  return r->filterclass != s_ignore;
}

struct RayTest {
  t_rvx_vec3 origin, dir;
  float nearest;
  t_object *hit;
};

void testClients(RayTest &t, t_rvx_gl_scenegraph *sg, NodeWalk &walk) {
  if (!sg || !sg->clients || !walk.enter(sg)) return;
  ClientLock hold(sg);
  for (t_object *o : itemsOf(sg->clients->draw_list)) {
    t_rvx_ob3d *r = rvx_ob3d_get_ob3d(o);
    if (!raytestEnabled(o, r)) continue;
    const t_rvx_vec3 lo = {r->aabb[0], r->aabb[1], r->aabb[2]}, hi = {r->aabb[3], r->aabb[4], r->aabb[5]};
    float d = 0;
    if (rvx_ray_intersects_box(&t.origin, &t.dir, &lo, &hi, &d) && d < t.nearest) {
      t.nearest = d;
      t.hit = o;
    }
  }
  for (t_object *node : itemsOf(sg->clients->nodes)) testClients(t, vek::scene::nodeScene(node), walk);
}

}  // namespace

extern "C" {

t_zel_err rvx_gl_scenegraph_do_ui(t_rvx_gl_scenegraph *sg, t_rvx_gl_mouse_record *mouse, void *) {
  if (!sg || !mouse) return kVekEror;
  const long x = pointOf(mouse, 0), y = pointOf(mouse, 1);
  t_object *camera = cameraUnder(sg, x, y);
  if (!camera) camera = sg->root_camera;
  if (!camera) return kVekEror;
  object_method(camera, vs_set_ui_ray, sg, mouse);
  std::vector<t_object *> nodes;
  if (sg->clients) {
    ClientLock hold(sg);
    nodes = itemsOf(sg->clients->nodes);
  }
  for (t_object *node : nodes) {
    t_rvx_gl_scenegraph *s = vek::scene::nodeScene(node);
    if (!s || s == sg) continue;
    if (t_object *c = cameraUnder(s, x, y)) object_method(c, vs_set_ui_ray, s, mouse);
    std::vector<t_object *> deeper;
    if (s->clients) {
      ClientLock hold(s);
      deeper = itemsOf(s->clients->nodes);
    }
    for (t_object *n : deeper)
      if (t_rvx_gl_scenegraph *q = vek::scene::nodeScene(n)) rvx_gl_scenegraph_update_camera_nodes(q);
  }
  dispatchClients(sg, sg, mouse);
  for (t_object *node : nodes) {
    t_rvx_gl_scenegraph *s = vek::scene::nodeScene(node);
    if (s && s != sg && s->owner) dispatchClients(sg, s, mouse);
  }
  return KERR_NONE;
}

t_object *rvx_gl_scenegraph_get_uicam(t_rvx_gl_scenegraph *sg) {
  t_rvx_gl_scenegraph *root = rvx_gl_scenegraph_get_root(sg);
  return root ? root->ui_camera : nullptr;
}

t_object *rvx_gl_scenegraph_grab_uifocus(t_rvx_gl_scenegraph *sg, t_object *o) {
  if (!sg) return nullptr;
  if (sg->ui_focus && sg->ui_focus != o) return sg->ui_focus;
  sg->ui_focus = o;
  return o;
}

t_zel_err rvx_gl_scenegraph_release_uifocus(t_rvx_gl_scenegraph *sg, t_object *o) {
  if (!sg || !o || sg->ui_focus != o) return kVekEror;
  sg->ui_focus = nullptr;
  return KERR_NONE;
}

t_zel_err rvx_gl_scenegraph_dirty_ui(t_rvx_gl_scenegraph *sg) {
  if (!sg || !sg->clients) return KERR_NONE;
  ClientLock hold(sg);
  sg->clients->ui_order_dirty = 1;
  return KERR_NONE;
}

t_object *rvx_gl_scenegraph_raytest_closest(t_rvx_gl_scenegraph *sg, const float *ray) {
  if (!sg || !ray) return nullptr;
  RayTest t;
  t.origin = {ray[0], ray[1], ray[2]};
  const float dx = ray[3] - ray[0], dy = ray[4] - ray[1], dz = ray[5] - ray[2];
  const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
  // Two equal points give no direction: nothing lies along them.
  if (!(length > 0) || !std::isfinite(length)) return nullptr;
  t.dir = {dx / length, dy / length, dz / length};
  t.nearest = FLT_MAX;
  t.hit = nullptr;
  NodeWalk walk;
  testClients(t, sg, walk);
  return t.hit;
}

}  // extern "C"
