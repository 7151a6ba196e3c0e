// The animation node "rvx_anim_node". Its world transform is worked out
// when read: parent's world (modes parent and explicit) times its own
// local transform, T(position) T(anchor) R(quat) S(scale) T(-anchor).
// Parents are found by name in "nobox"; a chain deeper than
// RVX_ANIM_MAX_DEPTH (a loop) stops there.
#include <cmath>
#include <cstring>

#include "rvx_internal.h"
#include "zel/atom.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_register.h"
#include "zel/post.h"
#include "zel/symbol.h"

namespace {

constexpr float kDegrees = 3.14159265358979323846f / 180.f;

struct t_anim {
  t_rvx_anim_node_public pub;
  t_symbol *name;
  t_symbol *target;
  t_symbol *type;
  t_symbol *rotate_order;
  float rotatexyz[3];
  float quat[4];
  float position[3];
  float anchor[3];
  float rotate[4];  // angle in degrees, axis
  float scale[3];
  float world[16];
  t_atom_long matrixoutput;
  t_atom_long dirty;
};

t_class *g_class = nullptr;

const char *const kModeNames[] = {"parent", "local", "world", "explicit", "detached"};

bool isNode(void *x) { return x && object_class(x) == g_class; }

t_rvx_quat quatOf(const t_anim *x) { return {x->quat[0], x->quat[1], x->quat[2], x->quat[3]}; }

void setQuat(t_anim *x, const t_rvx_quat &q) {
  float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  t_rvx_quat n = len > 1e-12f ? t_rvx_quat{q.x / len, q.y / len, q.z / len, q.w / len} : t_rvx_quat{0, 0, 0, 1};
  x->quat[0] = n.x, x->quat[1] = n.y, x->quat[2] = n.z, x->quat[3] = n.w;
  float angle, ax, ay, az;
  rvx_quat_to_axisangle(&n, &angle, &ax, &ay, &az);
  x->rotate[0] = angle / kDegrees, x->rotate[1] = ax, x->rotate[2] = ay, x->rotate[3] = az;
}

void localTransform(const t_anim *x, t_rvx_mat4 *m) {
  t_rvx_mat4 t, a, r, s, back;
  rvx_mat4_translation(&t, x->position[0], x->position[1], x->position[2]);
  rvx_mat4_translation(&a, x->anchor[0], x->anchor[1], x->anchor[2]);
  t_rvx_quat q = quatOf(x);
  rvx_quat_to_mat4(&r, &q);
  rvx_mat4_scale(&s, x->scale[0], x->scale[1], x->scale[2]);
  rvx_mat4_translation(&back, -x->anchor[0], -x->anchor[1], -x->anchor[2]);
  rvx_mat4_mult(m, &t, &a);
  rvx_mat4_mult(m, m, &r);
  rvx_mat4_mult(m, m, &s);
  rvx_mat4_mult(m, m, &back);
}

bool followsParent(const t_anim *x) {
  return (x->pub.mode == RVX_ANIM_MODE_PARENT || x->pub.mode == RVX_ANIM_MODE_EXPLICIT) && x->pub.parentname &&
         x->pub.parentname->s_name[0];
}

void compute(t_anim *x, int depth) {
  t_rvx_mat4 local;
  localTransform(x, &local);
  t_anim *parent = nullptr;
  if (followsParent(x) && depth < RVX_ANIM_MAX_DEPTH) {
    void *found = object_findregistered(rvx::spaceNobox(), x->pub.parentname);
    if (isNode(found) && found != x) parent = static_cast<t_anim *>(found);
  }
  if (parent) {
    compute(parent, depth + 1);
    t_rvx_mat4 pw;
    std::memcpy(pw.m, parent->world, sizeof pw.m);
    rvx_mat4_mult(&local, &pw, &local);
  }
  std::memcpy(x->world, local.m, sizeof x->world);
}

void resetTransform(t_anim *x) {
  for (int i = 0; i < 3; ++i) x->position[i] = x->anchor[i] = x->rotatexyz[i] = 0.f, x->scale[i] = 1.f;
  setQuat(x, {0, 0, 0, 1});
}

// Accessor helpers: the kernel's getter convention (fill or allocate).
t_zel_err answerFloats(const float *v, long n, long *count, t_atom **atoms) {
  char alloc = 0;
  if (atom_alloc_array(n, count, atoms, &alloc) != KERR_NONE) return KERR_OUTOFMEM;
  for (long i = 0; i < n; ++i) atom_setfloat(*atoms + i, v[i]);
  *count = n;
  return KERR_NONE;
}

t_zel_err answerSym(t_symbol *s, long *count, t_atom **atoms) {
  char alloc = 0;
  if (atom_alloc(count, atoms, &alloc) != KERR_NONE) return KERR_OUTOFMEM;
  atom_setsym(*atoms, s ? s : _rvx_sym_nothing);
  *count = 1;
  return KERR_NONE;
}

bool readFloats(long count, const t_atom *atoms, long n, float *out) {
  if (count < n || !atoms) return false;
  for (long i = 0; i < n; ++i) out[i] = (float)atom_getfloat(atoms + i);
  return true;
}

t_zel_err nameSet(t_anim *x, void *, long count, t_atom *atoms) {
  t_symbol *name = count > 0 ? atom_getsym(atoms) : nullptr;
  if (!name || !name->s_name[0] || name == x->name) return name == x->name ? KERR_NONE : KERR_GENERIC;
  if (object_findregistered(rvx::spaceNobox(), name)) {
    error("rvx_anim_node: the name %s is taken", name->s_name);
    return KERR_GENERIC;
  }
  if (x->name) object_unregister(x);
  object_register(rvx::spaceNobox(), name, x);
  x->name = name;
  return KERR_NONE;
}

t_zel_err targetSet(t_anim *x, void *, long count, t_atom *atoms) {
  t_symbol *t = count > 0 ? atom_getsym(atoms) : _rvx_sym_nothing;
  if (!t) t = _rvx_sym_nothing;
  bool held = x->target && x->target->s_name[0];
  if (held && t->s_name[0] && t != x->target) return KERR_GENERIC;
  x->target = t;
  return KERR_NONE;
}

t_zel_err modeGet(t_anim *x, void *, long *count, t_atom **atoms) {
  long m = x->pub.mode >= 0 && x->pub.mode <= 4 ? x->pub.mode : 0;
  return answerSym(gensym(kModeNames[m]), count, atoms);
}

t_zel_err modeSet(t_anim *x, void *, long count, t_atom *atoms) {
  if (count < 1 || !atoms) return KERR_GENERIC;
  long mode = -1;
  if (atom_gettype(atoms) == atomtype_sym) {
    for (long i = 0; i < 5; ++i)
      if (atom_getsym(atoms) == gensym(kModeNames[i])) mode = i;
  } else {
    mode = (long)atom_getlong(atoms);
  }
  if (mode < 0 || mode > 4) return KERR_GENERIC;
  if (mode != x->pub.mode) x->pub.flags |= RVX_ANIM_PARENT_CHANGED;
  x->pub.mode = mode;
  x->pub.explicitparent = mode == RVX_ANIM_MODE_EXPLICIT;
  return KERR_NONE;
}

t_zel_err animGet(t_anim *x, void *, long *count, t_atom **atoms) { return answerSym(x->pub.parentname, count, atoms); }

t_zel_err animSet(t_anim *x, void *, long count, t_atom *atoms) {
  t_symbol *p = count > 0 ? atom_getsym(atoms) : _rvx_sym_nothing;
  x->pub.parentname = p ? p : _rvx_sym_nothing;
  x->pub.flags |= RVX_ANIM_PARENT_CHANGED;
  return KERR_NONE;
}

t_zel_err rotatexyzSet(t_anim *x, void *, long count, t_atom *atoms) {
  float v[3];
  if (!readFloats(count, atoms, 3, v)) return KERR_GENERIC;
  std::memcpy(x->rotatexyz, v, sizeof v);
  t_rvx_quat q;
  rvx_quat_interface_from_rotatexyz(&q, v, x->rotate_order);
  setQuat(x, q);
  return KERR_NONE;
}

t_zel_err quatSet(t_anim *x, void *, long count, t_atom *atoms) {
  float v[4];
  if (!readFloats(count, atoms, 4, v)) return KERR_GENERIC;
  setQuat(x, {v[0], v[1], v[2], v[3]});
  return KERR_NONE;
}

t_zel_err rotateSet(t_anim *x, void *, long count, t_atom *atoms) {
  float v[4];
  if (!readFloats(count, atoms, 4, v)) return KERR_GENERIC;
  t_rvx_quat q;
  rvx_quat_from_axisangle(&q, v[0] * kDegrees, v[1], v[2], v[3]);
  setQuat(x, q);
  return KERR_NONE;
}

t_zel_err worldGet(t_anim *x, void *, long *count, t_atom **atoms) {
  compute(x, 0);
  return answerFloats(x->world, 16, count, atoms);
}

t_zel_err refuseSet(t_anim *, void *, long, t_atom *) { return KERR_GENERIC; }

void *update(t_anim *x, long force) {
  (void)force;
  compute(x, 0);
  x->pub.flags &= ~(long)RVX_ANIM_PARENT_CHANGED;
  x->dirty = 0;
  return nullptr;
}

void *cloneInto(t_anim *x, t_anim *other) {
  if (!isNode(other) || other == x) return reinterpret_cast<void *>((t_ptr_int)KERR_GENERIC);
  std::memcpy(other->position, x->position, sizeof x->position);
  std::memcpy(other->anchor, x->anchor, sizeof x->anchor);
  std::memcpy(other->scale, x->scale, sizeof x->scale);
  std::memcpy(other->rotatexyz, x->rotatexyz, sizeof x->rotatexyz);
  std::memcpy(other->quat, x->quat, sizeof x->quat);
  std::memcpy(other->rotate, x->rotate, sizeof x->rotate);
  other->rotate_order = x->rotate_order;
  other->dirty = 1;
  return nullptr;
}

void setType(t_anim *x, t_symbol *s) { x->type = s ? s : _rvx_sym_nothing; }
void markDirty(t_anim *x) { x->dirty = 1; }

void animMove(t_anim *x, t_symbol *, long count, t_atom *atoms) {
  float v[3];
  if (!readFloats(count, atoms, 3, v)) return;
  for (int i = 0; i < 3; ++i) x->position[i] += v[i];
  x->dirty = 1;
}

void animTurn(t_anim *x, t_symbol *, long count, t_atom *atoms) {
  float v[3];
  if (!readFloats(count, atoms, 3, v)) return;
  t_rvx_quat turn, q = quatOf(x);
  rvx_quat_interface_from_rotatexyz(&turn, v, x->rotate_order);
  rvx_quat_mult(&q, &turn, &q);
  setQuat(x, q);
  x->dirty = 1;
}

void animGrow(t_anim *x, t_symbol *, long count, t_atom *atoms) {
  float v[3];
  if (!readFloats(count, atoms, 3, v)) return;
  for (int i = 0; i < 3; ++i) x->scale[i] *= v[i];
  x->dirty = 1;
}

void animReset(t_anim *x, t_symbol *, long, t_atom *) {
  resetTransform(x);
  x->dirty = 1;
}

void updateNode(t_anim *x, t_symbol *, long, t_atom *) { update(x, 1); }

void *animNew(void) {
  auto *x = static_cast<t_anim *>(object_alloc(g_class));
  if (!x) return nullptr;
  x->pub.explicitparent = 0;
  x->pub.mode = RVX_ANIM_MODE_PARENT;
  x->pub.parentname = _rvx_sym_nothing;
  x->pub.flags = 0;
  x->name = nullptr;
  x->target = x->type = _rvx_sym_nothing;
  x->rotate_order = gensym("xyz");
  x->rotate[0] = 0, x->rotate[1] = 0, x->rotate[2] = 0, x->rotate[3] = 1;
  resetTransform(x);
  x->matrixoutput = 0;
  x->dirty = 1;
  t_atom name;
  atom_setsym(&name, symbol_unique());
  nameSet(x, nullptr, 1, &name);
  compute(x, 0);
  return x;
}

void offsetAttr(t_class *c, const char *name, const char *type, long flags, method get, method set, long off) {
  if (t_object *a = attr_offset_new(name, gensym(type), rvx::kernelAttrFlags(flags), get, set, off)) class_addattr(c, a);
}

void arrayAttr(t_class *c, const char *name, long size, method get, method set, long off) {
  if (t_object *a = attr_offset_array_new(name, gensym("float32"), size, rvx::kernelAttrFlags(RVX_ATTR_FLAGS), get, set,
                                          0, off))
    class_addattr(c, a);
}

}  // namespace

namespace rvx {

void animInit() {
  t_class *c = class_new("rvx_anim_node", asMethod(animNew), nullptr, sizeof(t_anim), nullptr, 0L);
  if (!c) return;
  g_class = c;
  const long f = RVX_ATTR_FLAGS;
  offsetAttr(c, "name", "symbol", f, nullptr, asMethod(nameSet), offsetof(t_anim, name));
  offsetAttr(c, "target", "symbol", f, nullptr, asMethod(targetSet), offsetof(t_anim, target));
  offsetAttr(c, "animmode", "symbol", f, asMethod(modeGet), asMethod(modeSet), offsetof(t_anim, pub.mode));
  offsetAttr(c, "rotate_order", "symbol", f, nullptr, nullptr, offsetof(t_anim, rotate_order));
  offsetAttr(c, "anim", "symbol", f, asMethod(animGet), asMethod(animSet), offsetof(t_anim, pub.parentname));
  offsetAttr(c, "matrixoutput", "long", f, nullptr, nullptr, offsetof(t_anim, matrixoutput));
  arrayAttr(c, "rotatexyz", 3, nullptr, asMethod(rotatexyzSet), offsetof(t_anim, rotatexyz));
  arrayAttr(c, "quat", 4, nullptr, asMethod(quatSet), offsetof(t_anim, quat));
  arrayAttr(c, "position", 3, nullptr, nullptr, offsetof(t_anim, position));
  arrayAttr(c, "anchor", 3, nullptr, nullptr, offsetof(t_anim, anchor));
  arrayAttr(c, "rotate", 4, nullptr, asMethod(rotateSet), offsetof(t_anim, rotate));
  arrayAttr(c, "scale", 3, nullptr, nullptr, offsetof(t_anim, scale));
  if (t_object *a = attr_offset_array_new("worldtransform", gensym("float32"), 16,
                                          kernelAttrFlags(RVX_ATTR_READONLY), asMethod(worldGet),
                                          asMethod(refuseSet), 0, offsetof(t_anim, world)))
    class_addattr(c, a);
  class_addmethod(c, asMethod(update), "update", atomtype_deflong, 0L);
  class_addmethod(c, asMethod(cloneInto), "clone", atomtype_cant, 0L);
  class_addmethod(c, asMethod(setType), "set_type", atomtype_sym, 0L);
  class_addmethod(c, asMethod(markDirty), "dirty", 0L);
  class_addmethod(c, asMethod(animMove), "anim_move", atomtype_gimme, 0L);
  class_addmethod(c, asMethod(animTurn), "anim_turn", atomtype_gimme, 0L);
  class_addmethod(c, asMethod(animGrow), "anim_grow", atomtype_gimme, 0L);
  class_addmethod(c, asMethod(animReset), "anim_reset", atomtype_gimme, 0L);
  class_addmethod(c, asMethod(updateNode), "update_node", atomtype_gimme, 0L);
  class_register(spaceRuvex(), c);
}

}  // namespace rvx
