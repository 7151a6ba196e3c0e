// The client lists of a scene graph: drawable objects enter and leave them
// (capturing ones in capture_list, the others in draw_list, nodes also in
// nodes, mouse clients also in ui_list), and a layer change marks the
// order for the next sort.
#include "engine/core/gl_internal.h"
#include "engine/core/gl_symbols.h"
#include "engine/core/ob3d_internal.h"
#include "engine/scene/scenegraph_internal.h"

namespace {
bool named(t_symbol *s) { return s && s->s_name[0]; }

bool contains(t_linklist *l, void *o) { return linklist_objptr2index(l, o) >= 0; }

// Removes the object when it is there; true when it was.
bool chuck(t_linklist *l, void *o) { return contains(l, o) && linklist_chuckobject(l, o) == 0; }

t_atom_long layerOf(void *o) {
  if (!o) return 0;
  if (t_rvx_ob3d *r = rvx_ob3d_get_ob3d(static_cast<t_object *>(o))) return r->layer;
  return object_attr_getlong(o, vs_layer);
}

}  // namespace

extern "C" {

long draw_client_cmpfn(void *a, void *b) { return layerOf(a) < layerOf(b) ? 1 : 0; }

t_zel_err ob3d_enter_client_list(t_rvx_ob3d *r, scenegraph_clients *c) {
  if (!r || !c) return kVekInvp;
  t_object *o = ob3d_rvxob_get(r);
  if (!o) return kVekInvp;
  systhread_mutex_lock(c->mutex);
  t_linklist *target = c->draw_list;
  if (ob3d_is_capturing(r)) {
    chuck(c->draw_list, o);
    target = c->capture_list;
  } else {
    chuck(c->capture_list, o);
  }
  if (!contains(target, o)) {
    linklist_append(target, o);
    c->order_dirty = 1;
  }
  t_symbol *cls = rvx_object_classname(o);
  if (cls == vs_rvx_gl_node) {
    if (!contains(c->nodes, o)) {
      linklist_append(c->nodes, o);
      c->order_dirty = 1;
    }
  } else if (cls == vs_rvx_gl_fbo_texture) {
    if (auto *parent = static_cast<t_object *>(object_method(o, vs_getparentrvxob))) {
      if (!contains(c->implicit_list, parent)) linklist_append(c->implicit_list, parent);
      object_attr_setlong(parent, vs_automatic_implicit, 1);
    }
  }
  if (ob3d_ui_get(r) && !contains(c->ui_list, o)) {
    linklist_append(c->ui_list, o);
    c->ui_order_dirty = 1;
  }
  systhread_mutex_unlock(c->mutex);
  return KERR_NONE;
}

long ob3d_leave_client_list(t_rvx_ob3d *r, scenegraph_clients *c) {
  if (!c) {
    error("rvx_ob3d_leave_client_list: client remove from empty list!");
    return -1;
  }
  t_object *o = r ? ob3d_rvxob_get(r) : nullptr;
  systhread_mutex_lock(c->mutex);
  if (o) {
    if (chuck(c->draw_list, o)) c->order_dirty = 1;
    if (chuck(c->capture_list, o)) c->order_dirty = 1;
    const bool wasNode = chuck(c->nodes, o);
    if (wasNode) c->order_dirty = 1;
    if (!wasNode && rvx_object_classname(o) == vs_rvx_gl_fbo_texture)
      if (auto *parent = static_cast<t_object *>(object_method(o, vs_getparentrvxob)))
        if (chuck(c->implicit_list, parent)) object_method(parent, vs_implicit_automatic, nullptr);
    if (ob3d_ui_get(r) && chuck(c->ui_list, o)) c->ui_order_dirty = 1;
  }
  const long left = (long)(linklist_getsize(c->draw_list) + linklist_getsize(c->capture_list));
  const bool iterating = c->iterating != 0;
  // A walk of this thread holds the lock: it must not reach the client.
  if (iterating && o && vek::scene::walkDepth() > 0) vek::scene::leftDuringWalk().push_back(o);
  systhread_mutex_unlock(c->mutex);
  return left == 0 && iterating ? 1 : left;
}

t_zel_err rvx_gl_scenegraph_enter(t_rvx_ob3d *r, t_rvx_gl_scenegraph **slot) {
  if (!r || !slot) return kVekInvp;
  if (!*slot) {
    t_rvx_gl_scenegraph *sg = rvx_gl_scenegraph_new();
    if (!sg) return kVekEror;
    sg->context_name = named(r->drawto[0]) ? r->drawto[0] : vs_empty;
    t_symbol *bound = rvx_gl_scenegraph_getscenegraph_sym(sg->context_name);
    sg->bound_symbol = bound ? bound : vs_empty;
    *slot = sg;
  }
  return ob3d_enter_client_list(r, (*slot)->clients);
}

t_zel_err rvx_gl_scenegraph_leave(t_rvx_ob3d *r, t_rvx_gl_scenegraph **slot) {
  if (!slot || !*slot) {
    error("rvx_gl_scenegraph: client remove from empty list!");
    return kVekEror;
  }
  t_rvx_gl_scenegraph *sg = *slot;
  long left = 0;
  {
    // Whether a walk runs is read under the lock that walk holds.
    vek::scene::ClientLock hold(sg);
    const bool walking = sg->clients && sg->clients->iterating;
    left = ob3d_leave_client_list(r, sg->clients);
    if (walking) {
      // The walk's end runs the check.
      if (left <= 1) sg->left_while_iterating = 1;
      return KERR_NONE;
    }
  }
  if (left == 0 && named(sg->bound_symbol) && sg->bound_symbol->s_thing == &sg->ob &&
      vek::scene::emptyCheck(sg->bound_symbol) && *slot == sg)
    *slot = nullptr;
  return KERR_NONE;
}

t_zel_err rvx_gl_scenegraph_dirty(t_rvx_gl_scenegraph **slot) {
  if (!slot || !*slot || !(*slot)->clients) return KERR_NONE;
  vek::scene::ClientLock hold(*slot);
  (*slot)->clients->order_dirty = 1;
  (*slot)->clients->ui_order_dirty = 1;
  return KERR_NONE;
}

}  // extern "C"
