// The animation node of a 3D object: its own internal node, or a node the
// user names with "anim", attached at the next transform update. Every
// failure falls back to the internal node, so a node is always in use.
#include "engine/core/gl_symbols.h"
#include "engine/core/ob3d_internal.h"
#include "engine/scene/scenegraph_internal.h"

namespace {
// A null symbol and the empty one both count as no name.
bool named(t_symbol *s) { return s && s->s_name[0]; }

bool isAnimNode(t_object *o) { return o && object_classname(o) == vs_rvx_anim_node; }

// Plain cast to the node's public fields; callers pass a node checked with isAnimNode or the
// internal one.
t_rvx_anim_node_public *pub(t_object *o) { return reinterpret_cast<t_rvx_anim_node_public *>(o); }

// Clearing the request keeps ob3d_node_check_user from trying the same bad name, and reporting it,
// at each update. Without an internal node nothing changes.
void useInternal(t_rvx_ob3d *r) {
  if (!r->anim_internal) return;
  r->anim = object_attr_getsym(r->anim_internal, vs_name);
  object_attr_setsym(r->anim_internal, vs_target, r->name);
  r->anim_request = vs_empty;
  object_method(r->anim_internal, vs_dirty);
}

t_object *registered(t_symbol *name) {
  return named(name) ? static_cast<t_object *>(rvx_object_findregistered(name)) : nullptr;
}

}  // namespace

namespace vek::ob3d {

// The node in use; the internal one whenever the named one is gone.
t_object *nodeInUse(t_rvx_ob3d *r) {
  // The node is looked up by name on each call and no pointer to a user's node is kept, so a freed
  // node is not reached through a stale pointer. Null comes back only for a null record or when
  // there is no internal node to fall back on.
  if (!r) return nullptr;
  t_object *o = registered(r->anim);
  return isAnimNode(o) ? o : r->anim_internal;
}

t_zel_err animGet(t_object *x, t_object *, long *count, t_atom **atoms) {
  if (!count || !atoms) return kVekInvp;
  t_rvx_ob3d *r = rvx_ob3d_get_ob3d(x);
  if (!r) return kVekEror;
  // Without an array from the caller one atom is allocated here, and it is the caller's to free.
  if (!(*count > 0 && *atoms)) {
    *atoms = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom)));
    if (!*atoms) {
      *count = 0;
      return kVekOmem;
    }
  }
  // A request not yet attached is what the user asked for.
  atom_setsym(*atoms, named(r->anim_request) ? r->anim_request : r->anim);
  *count = 1;
  return kVekNone;
}

// A name is only noted here; ob3d_node_check_user looks it up later, so it may be set before the
// node exists. An empty value detaches at once, but only if the requested node is the one in use;
// a request still waiting is dropped and the node in use stays.
t_zel_err animSet(t_object *x, t_object *, long count, t_atom *atoms) {
  t_rvx_ob3d *r = rvx_ob3d_get_ob3d(x);
  if (!r) return kVekEror;
  t_symbol *s = count > 0 && atoms ? atom_getsym(atoms) : nullptr;
  if (named(s)) {
    r->anim_request = s;
    return kVekNone;
  }
  t_object *user = registered(r->anim_request);
  if (named(r->anim_request) && r->anim_request == r->anim && isAnimNode(user)) {
    // The user's node lets go of this object before the internal node is given it as target. The
    // clone message goes from the user's node to the internal one here, the other way round than
    // on attaching.
    object_attr_setsym(user, vs_target, vs_empty);
    if (r->anim_internal) {
      object_method(user, vs_clone, r->anim_internal);
      r->anim = object_attr_getsym(r->anim_internal, vs_name);
      object_attr_setsym(r->anim_internal, vs_target, r->name);
    }
  }
  r->anim_request = vs_empty;
  return kVekNone;
}

// The transform attributes are the node's own.
t_zel_err nodeAttrGet(t_object *x, t_object *attr, long *count, t_atom **atoms) {
  // A missing record needs no test of its own, as nodeInUse answers null for it. The request is
  // passed on under the attribute's own name, so the node must have an attribute of the same name.
  t_rvx_ob3d *r = rvx_ob3d_get_ob3d(x);
  t_object *node = nodeInUse(r);
  if (!node) return kVekEror;
  return object_attr_getvalueof(node, reinterpret_cast<t_attribute *>(attr)->name, count, atoms);
}

t_zel_err nodeAttrSet(t_object *x, t_object *attr, long count, t_atom *atoms) {
  t_rvx_ob3d *r = rvx_ob3d_get_ob3d(x);
  t_object *node = nodeInUse(r);
  if (!node) return kVekEror;
  return object_attr_setvalueof(node, reinterpret_cast<t_attribute *>(attr)->name, count, atoms);
}

// Passes the message on under the name it came with. The object's animmode is written to the node
// first, so that the node works in the mode of the object that sends it.
void *animate(t_object *x, t_symbol *s, long count, t_atom *atoms) {
  t_rvx_ob3d *r = rvx_ob3d_get_ob3d(x);
  t_object *node = nodeInUse(r);
  if (!node) return nullptr;
  object_attr_setsym(node, vs_animmode, r->animmode);
  object_method_typed(node, s, count, atoms, nullptr);
  return nullptr;
}

// Detaches for now but remembers the wish. With "a" attached, animSet returns to the internal node
// and clears "a"; putting the name back makes the next update attach "a" again.
void *animResetToInternal(t_object *x) {
  t_rvx_ob3d *r = rvx_ob3d_get_ob3d(x);
  if (!r || !named(r->anim_request)) return nullptr;
  t_symbol *kept = r->anim_request;
  animSet(x, nullptr, 0, nullptr);
  r->anim_request = kept;
  return nullptr;
}

}  // namespace vek::ob3d

extern "C" {

// Returns 1 when the node in use was changed, which makes the caller update the transform, and 0
// when there is nothing new.
long ob3d_node_check_user(t_rvx_ob3d *r) {
  if (!r || !named(r->anim_request)) return 0;
  t_object *x = r->owner;
  t_object *o = registered(r->anim_request);
  // The request is kept, so a node created later under this name is still attached at a following
  // update.
  if (!o) {
    rvx_gl_object_error(x, "rvx.anim.node %s not found", r->anim_request->s_name);
    return 0;
  }
  if (isAnimNode(o)) {
    // The node already serves this object, so recording its name is enough and no update is
    // forced.
    if (object_attr_getsym(o, vs_target) == r->name) {
      r->anim = r->anim_request;
      return 0;
    }
    // The target is read back because a node that serves another object may keep its old target
    // although the call reported no error.
    if (object_attr_setsym(o, vs_target, r->name) == KERR_NONE && object_attr_getsym(o, vs_target) == r->name) {
      // The node used until now gives up its target before r->anim moves on; afterwards its name
      // would be lost here.
      t_object *previous = registered(r->anim);
      if (isAnimNode(previous)) object_attr_setsym(previous, vs_target, vs_empty);
      r->anim = r->anim_request;
      if (r->anim_internal) object_method(r->anim_internal, vs_clone, o);
      pub(o)->flags |= RVX_ANIM_PARENT_CHANGED;
      object_method(o, vs_dirty);
      return 1;
    }
    rvx_gl_object_error(x, "rvx.anim.node does not allow multiple ob3d attachments");
  } else {
    rvx_gl_object_error(x, "%s exists and is not an rvx.anim.node", r->anim_request->s_name);
  }
  // Reached when the node refused the target or the name belongs to another kind of object. The
  // result is 1, because the object now follows a different node.
  useInternal(r);
  return 1;
}

// Hangs the object's node below the node of the object that owns the enclosing scene, unless the
// user or a mode has settled the parent. 1 asks the caller for an update, and a node with an
// explicit parent gives 1 each time.
long ob3d_node_check_parent(t_rvx_ob3d *r, t_rvx_gl_scenegraph *sg) {
  t_object *node = vek::ob3d::nodeInUse(r);
  if (!node) return 0;
  if (pub(node)->explicitparent) return 1;
  const long mode = pub(node)->mode;
  if (mode == RVX_ANIM_MODE_LOCAL || mode == RVX_ANIM_MODE_EXPLICIT || mode == RVX_ANIM_MODE_DETACHED) return 0;
  // Only a node's own scene has an enclosing node to hang below.
  if (!sg || !sg->owner || sg->owner_kind != SCENEGRAPH_OWNER_NODE) return 0;
  t_rvx_ob3d *enclosing = rvx_ob3d_get_ob3d(sg->owner);
  t_object *tnode = vek::ob3d::nodeInUse(enclosing);
  if (!tnode) return 0;
  t_symbol *t = object_attr_getsym(tnode, vs_name);
  // Does the chain from the node's parent already lead to the enclosing node?
  t_symbol *p = pub(node)->parentname;
  // The depth limit ends the walk if the parent names form a ring.
  for (int depth = 0; named(p) && depth < RVX_ANIM_MAX_DEPTH; ++depth) {
    if (p == t) return 0;
    t_object *up = registered(p);
    if (!isAnimNode(up)) {
      rvx_gl_object_error(r->owner, "ob3d_draw_preamble: invalid node pointer");
      return 0;
    }
    const long m = pub(up)->mode;
    // A local, world or detached node higher up ends the chain on purpose, so nothing is hung
    // above it.
    if (m == RVX_ANIM_MODE_LOCAL || m == RVX_ANIM_MODE_WORLD || m == RVX_ANIM_MODE_DETACHED) return 0;
    p = pub(up)->parentname;
  }
  // Parent the top of the chain (below any local or world node) to the enclosing node.
  t_object *top = node;
  // With node A below B, B without a parent and the enclosing node T, top becomes B and B is hung
  // below T. Once B's parentname reads T, the walk above meets T and returns 0, so this is not
  // repeated.
  for (int depth = 0; depth < RVX_ANIM_MAX_DEPTH; ++depth) {
    t_object *up = registered(pub(top)->parentname);
    if (!isAnimNode(up) || pub(up)->mode == RVX_ANIM_MODE_LOCAL || pub(up)->mode == RVX_ANIM_MODE_WORLD) break;
    top = up;
  }
  // A node must not become its own parent.
  if (top == tnode) return 0;
  object_attr_setsym(top, vs_anim, t);
  return 1;
}

t_zel_err ob3d_update_from_anim_node(t_rvx_ob3d *r, t_rvx_gl_scenegraph *sg, long force) {
  if (!r) return kVekInvp;
  // The user's node is settled first because the parent check works on whichever node is then in
  // use. Both results are stored before the test below, so one being true does not skip the other
  // check.
  const long attached = ob3d_node_check_user(r);
  const long parented = ob3d_node_check_parent(r, sg);
  t_object *node = vek::ob3d::nodeInUse(r);
  if (!node) return kVekEror;
  if (force || attached || parented) object_method(node, vs_update, (void *)(t_ptr_int)force);
  float m[16];
  // Fewer than 16 values leave the former model matrix whole instead of half replaced.
  if (object_attr_getfloat_array(node, vs_worldtransform, 16, m) == 16)
    for (int i = 0; i < 16; ++i) r->model_matrix[i] = m[i];
  return kVekNone;
}

}  // extern "C"
