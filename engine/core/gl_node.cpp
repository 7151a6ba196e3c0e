// The node "rvx_gl_node": a 3D object that owns a sub-scene (the scene
// graph of its own name) and draws it into its parent context with its own
// transform and state. Its capture attributes live in the object of the
// multiple-render-target interface it holds.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <cstddef>
#include <vector>

#include "engine/core/gl_state_internal.h"
#include "engine/core/gl_symbols.h"
#include "engine/core/ob3d_internal.h"
#include "engine/scene/scenegraph_internal.h"

using vek::glMethod;

namespace {
// A null symbol and the empty symbol both count as no name, so callers can test either with one
// call.
bool named(t_symbol *s) { return s && s->s_name[0]; }

// ---- the multiple-render-target interface (until the texture subsystem
// brings its own): capture count, output names, size, adapt, fsaa, drawto.

struct t_mrt {
  // The object header has to stay the first member, because the code casts freely between a
  // t_object pointer and this record.
  t_object ob;
  // The object that holds this interface. It is borrowed: mrtFree leaves it alone, since the
  // holder frees the interface and not the reverse.
  t_object *node;
  // Zero means no capture, and doDraw then draws the node in the normal pass. Any other value
  // moves the drawing to rvx_gl_node_capture. The raw value may lie outside the array sizes, so
  // loops over targets go through targetCount.
  t_atom_long capture;
  t_symbol *out_name[kOb3dMaxNames];
  // Length of the "out_name" attribute, bound to it by offset. It is separate from capture, so
  // more or fewer names can be set than there are targets.
  t_atom_long out_count;
  t_atom_long dim[2];
  // While nonzero, rvx_gl_node_capture keeps dim in step with the parent scene's scaled size; zero
  // leaves dim as it was set.
  t_atom_long adapt;
  t_atom_long fsaa;
  t_symbol *drawto;
  t_symbol *type;
  float erase_color[4];
  // The capture textures the interface made, one a target; owned.
  t_object *texture[kOb3dMaxNames];
};

void *g_mrt_class = nullptr;

// Every field gets a value here, including all texture slots, since mrtFree and mrtPrepareCapture
// tell a made texture from an empty slot by null. The defaults are no capture, 256 by 256 and
// opaque black.
void *mrtNew(t_object *node, t_symbol *context) {
  auto *x = static_cast<t_mrt *>(rvx_object_alloc(g_mrt_class));
  if (!x) return nullptr;
  x->node = node;
  x->capture = 0;
  for (auto &s : x->out_name) s = vs_empty;
  x->out_count = 0;
  x->dim[0] = x->dim[1] = 256;
  x->adapt = 1;
  x->fsaa = 0;
  x->drawto = context ? context : vs_empty;
  x->type = vs_char;
  x->erase_color[0] = x->erase_color[1] = x->erase_color[2] = 0;
  x->erase_color[3] = 1;
  for (auto &t : x->texture) t = nullptr;
  return x;
}

// Walks all slots rather than targetCount, because capture may have been lowered after more
// textures were made.
void mrtFree(t_mrt *x) {
  for (auto &t : x->texture) {
    if (t) object_free(t);
    t = nullptr;
  }
}

// Clamps capture to the range 0 to kOb3dMaxNames so the name and texture arrays can be indexed
// without overrun: -1 gives 0, 2 gives 2, and anything above kOb3dMaxNames gives kOb3dMaxNames.
long targetCount(const t_mrt *x) {
  return x->capture < 1 ? 0 : x->capture > kOb3dMaxNames ? kOb3dMaxNames : (long)x->capture;
}

// A camera's interface makes its capture textures: one a target, named by
// "out_name" (a unique name where that is empty), of the interface's size,
// type and erase colour. A node's capture draws into the textures its
// names already give.
void *mrtPrepareCapture(t_mrt *x) {
  // For a node's interface this returns at once, so its texture slots stay null.
  if (!x->node || object_classname(x->node) != vs_rvx_gl_camera) return nullptr;
  const long n = targetCount(x);
  for (long i = 0; i < n; ++i) {
    // A reference to the slot, so a texture made here is kept and reused on later passes; only the
    // first pass that needs the slot creates one.
    t_object *&t = x->texture[i];
    if (!t) {
      t = static_cast<t_object *>(rvx_object_new(vs_rvx_gl_texture, x->drawto));
      // The error code travels in the pointer result, and null means success. Textures made for
      // earlier targets stay in their slots and are still freed by mrtFree.
      if (!t) return (void *)(t_ptr_int)kVekOmem;
    }
    // The name set by the user wins, then the name the texture already has, and last a new unique
    // one. The choice is written back to out_name below, so the next pass finds it there and the
    // name stays stable.
    t_symbol *name = named(x->out_name[i]) ? x->out_name[i] : object_attr_getsym(t, vs_name);
    if (!named(name)) name = rvx_symbol_unique();
    if (object_attr_getsym(t, vs_name) != name) object_attr_setsym(t, vs_name, name);
    x->out_name[i] = name;
    // Raises the attribute's length to cover the name just stored: with out_count 1 and three
    // targets it ends at 3. It never shrinks here, so extra names the user gave remain.
    if (x->out_count < i + 1) x->out_count = i + 1;
    object_attr_setsym(t, vs_drawto, x->drawto);
    object_attr_setsym(t, vs_type, x->type);
    object_attr_setlong(t, vs_adapt, x->adapt);
    object_attr_setfloat_array(t, vs_erase_color, 4, x->erase_color);
    t_atom_long have[2] = {0, 0};
    object_attr_getlong_array(t, vs_dim, 2, have);
    // The size is set only when it differs, so an unchanged size does not touch the texture on
    // each pass.
    if (have[0] != x->dim[0] || have[1] != x->dim[1]) object_attr_setlong_array(t, vs_dim, 2, x->dim);
  }
  return nullptr;
}

// The names of the targets, as an atom array in the result.
t_zel_err mrtTargetNames(t_mrt *x, t_symbol *, long, t_atom *, t_atom *rv) {
  // The names are the answer, so a call without a place for the result is refused.
  if (!rv) return kVekInvp;
  t_atom names[kOb3dMaxNames];
  const long n = targetCount(x);
  for (long i = 0; i < n; ++i) atom_setsym(names + i, x->out_name[i] ? x->out_name[i] : vs_empty);
  t_atomarray *array = atomarray_new(n, names);
  if (!array) return kVekOmem;
  atom_setobj(rv, array);
  return KERR_NONE;
}

// "sendoutput" selector values...: the message goes to every capture
// texture.
void *mrtSendOutput(t_mrt *x, t_symbol *, long argc, t_atom *argv) {
  // The first atom must be a symbol, as it becomes the selector; the remaining atoms are its
  // arguments. Results from the textures are dropped.
  if (argc < 1 || !argv || atom_gettype(argv) != atomtype_sym) return nullptr;
  for (t_object *t : x->texture)
    if (t) object_method_typed(t, atom_getsym(argv), argc - 1, argv + 1, nullptr);
  return nullptr;
}

// Fills the caller's buffer when it has room for all the targets and otherwise allocates one,
// handing its address back through atoms. For example, a caller with room for 1 atom and a capture
// of 3 gets a new buffer and a count of 3.
t_zel_err outNamesGet(t_mrt *x, t_object *, long *count, t_atom **atoms) {
  if (!count || !atoms) return kVekInvp;
  const long n = targetCount(x);
  if (!(*count >= n && *atoms)) {
    *atoms = static_cast<t_atom *>(sysmem_newptr((long)sizeof(t_atom) * (n > 0 ? n : 1)));
    // With no targets, room for one atom is still requested, so a null here means failed memory
    // and not an empty list.
    if (!*atoms) {
      *count = 0;
      return kVekOmem;
    }
  }
  for (long i = 0; i < n; ++i) atom_setsym(*atoms + i, x->out_name[i] ? x->out_name[i] : vs_empty);
  *count = n;
  return kVekNone;
}

// ---- the node

struct t_rvx_gl_node {
  // Must stay first: enclosingNode, nodeTextureSource and nodeHandedShader cast an object pointer
  // straight to this record.
  t_object ob;
  // Null until rvx_ob3d_new has run, so methods that can be reached early test it first. Its name
  // is the node's own scene and its first drawto is the parent scene.
  t_rvx_ob3d *ob3d;
  // Set from the moment a new capture size is queued until deferredDim runs, so that passes in
  // between do not queue it again.
  char size_pending;
  char rvx_world;
  char automatic_video;
  // Shader or material name that applies to the node's clients. It holds a value only during a
  // draw or capture pass and is empty otherwise.
  t_symbol *handed_shader;
  // The record whose textures apply to the clients, either this node's or an enclosing node's. It
  // is borrowed and valid only during a pass, which is why handDownClear resets it.
  t_rvx_ob3d *texture_source;
  t_object *mrt;
  // Owned by the node and handed by address to answerSceneDict; nodeFree releases it.
  t_dictionary *scene_dict;
  // Set while its scene draws: a node reached again through its own
  // clients draws nothing the second time.
  char drawing;
};

void *g_node_class = nullptr;

t_mrt *mrtOf(t_rvx_gl_node *x) { return reinterpret_cast<t_mrt *>(x->mrt); }

// Only the first drawto name counts as the parent. The scene is looked up and not created, so
// callers must cope with null.
t_rvx_gl_scenegraph *parentScene(t_rvx_gl_node *x) {
  return x->ob3d ? rvx_gl_scenegraph_getscenegraph_if_exists(x->ob3d->drawto[0]) : nullptr;
}
t_rvx_gl_scenegraph *ownScene(t_rvx_gl_node *x) {
  t_rvx_gl_scenegraph *sg = x->ob3d ? rvx_gl_scenegraph_getscenegraph_if_exists(x->ob3d->name) : nullptr;
  if (sg) {
    // The owner is marked on each lookup, because the scene may have come into being after the
    // node did. enclosingNode relies on this mark to climb from a scene to its node.
    sg->owner_kind = SCENEGRAPH_OWNER_NODE;
    sg->owner = &x->ob;
  }
  return sg;
}

// The node itself, or the enclosing node of the scene it draws in.
t_rvx_gl_node *enclosingNode(t_rvx_gl_scenegraph *sg) {
  // A scene can belong to something other than a node, so both the owner kind and the class are
  // checked before the cast.
  if (!sg || sg->owner_kind != SCENEGRAPH_OWNER_NODE || !sg->owner || object_classname(sg->owner) != vs_rvx_gl_node)
    return nullptr;
  return reinterpret_cast<t_rvx_gl_node *>(sg->owner);
}

// Works out what the clients inherit: the node's own shader first, then its material, then what
// the enclosing node hands down. With node A holding shader "s" and node B inside it holding
// neither, B also hands down "s". This works because A's values stay set while A draws its scene,
// and B is reached within that draw.
void handDown(t_rvx_gl_node *x, t_rvx_gl_scenegraph *p) {
  t_rvx_ob3d *r = x->ob3d;
  t_rvx_gl_node *up = enclosingNode(p);
  if (named(r->shader))
    x->handed_shader = r->shader;
  else if (named(r->material))
    x->handed_shader = r->material;
  else
    x->handed_shader = up && named(up->handed_shader) ? up->handed_shader : vs_empty;
  if (r->texture_count > 0 && named(r->texture[0]))
    x->texture_source = r;
  else
    x->texture_source = up ? up->texture_source : nullptr;
}

void handDownClear(t_rvx_gl_node *x) {
  x->handed_shader = vs_empty;
  x->texture_source = nullptr;
}

t_rvx_gl_state *stateOf(t_rvx_gl_scenegraph *sg) { return sg ? sg->state : nullptr; }

// Clients that joined since the last draw take the node's overridden
// values. The list is copied under its lock and the copy walked, as the
// client pass does: a node client passes the values on to its own scene,
// which may lead back here.
void overwriteDirty(t_rvx_gl_node *x, t_rvx_gl_scenegraph *q) {
  // Without an overridden attribute there is nothing to pass on, which spares copying the client
  // list.
  if (!x->ob3d || !x->ob3d->override_mask) return;
  for (t_object *c : vek::scene::clientsOf(q)) attr_overwrite_client_callback(c, &x->ob);
}

// Draws the sub-scene in the normal pass. A node that captures leaves before the "draw"
// notification, while one whose scenes or states are missing still sends it.
t_zel_err doDraw(t_rvx_gl_node *x) {
  if (!x->ob3d) return kVekEror;
  t_rvx_gl_drawinfo info;
  if (rvx_gl_drawinfo_setup(&x->ob, &info) != kVekNone || !info.context) return kVekEror;
  // A capturing node draws in the capture pass.
  if (x->mrt && mrtOf(x)->capture != 0) return kVekNone;
  t_rvx_gl_scenegraph *p = parentScene(x);
  t_rvx_gl_scenegraph *q = ownScene(x);
  t_rvx_gl_state *ps = stateOf(p);
  t_rvx_gl_state *qs = stateOf(q);
  // The flag is still set when the node is reached through its own clients. That is reported, and
  // the block below is skipped, which ends the recursion.
  if (x->drawing) vek::scene::reportRecursion(q, &x->ob);
  if (p && q && ps && qs && !x->drawing) {
    x->drawing = 1;
    handDown(x, p);
    overwriteDirty(x, q);
    // The sub-scene takes over the parent's capture count, so nested nodes and their clients see
    // that they draw into a capture. It goes back to zero after the draw.
    qs->capturing = ps->capturing;
    rvx_gl_state_push(qs);
    // The order matters: push saves the scene's state, parent then links it to the parent's state,
    // and the pop after the clients have drawn undoes both for the next pass.
    rvx_gl_state_parent(qs, ps);
    rvx_gl_scenegraph_draw_clients(q, &x->ob, x->ob3d->name, x->ob3d->dest_dim);
    rvx_gl_state_pop(qs);
    qs->capturing = 0;
    handDownClear(x);
    x->drawing = 0;
  }
  object_notify(x, vs_draw, nullptr);
  return kVekNone;
}

// The fields get their values before rvx_ob3d_new, because its failure path frees the object and
// nodeFree then reads mrt and scene_dict.
void *nodeNew(t_symbol *context) {
  auto *x = static_cast<t_rvx_gl_node *>(rvx_object_alloc(g_node_class));
  if (!x) return nullptr;
  x->ob3d = nullptr;
  x->size_pending = 0;
  x->rvx_world = 0;
  x->automatic_video = 0;
  x->handed_shader = vs_empty;
  x->texture_source = nullptr;
  x->mrt = nullptr;
  x->scene_dict = nullptr;
  x->drawing = 0;
  if (!rvx_ob3d_new(&x->ob, context ? context : vs_empty)) {
    object_free(x);
    return nullptr;
  }
  // Made after the 3D part, so attributes set before this point find mrt null. The context is
  // therefore passed in directly instead of relying on drawtoFilter.
  x->mrt = static_cast<t_object *>(rvx_object_new(vs_rvx_gl_mrt_interface, x, context ? context : vs_empty));
  rvx_gl_context_dirty();
  return x;
}

// The interface goes first and its pointer is cleared, so attribute calls made while the 3D part
// is torn down find null instead of a freed object.
void nodeFree(t_rvx_gl_node *x) {
  if (x->mrt) object_free(x->mrt);
  x->mrt = nullptr;
  rvx_ob3d_free(&x->ob);
  if (x->scene_dict) object_free(x->scene_dict);
}

void *nodeDraw(t_rvx_gl_node *x) { return (void *)(t_ptr_int)doDraw(x); }
void *nodeDestChanged(t_rvx_gl_node *) { return nullptr; }
// Closes the scene the node owns, not the one it draws into; nothing happens when no scene of that
// name exists.
void *nodeDestClosing(t_rvx_gl_node *x) {
  if (t_rvx_gl_scenegraph *q = x->ob3d ? rvx_gl_scenegraph_getscenegraph_if_exists(x->ob3d->name) : nullptr)
    rvx_gl_scenegraph_close(q);
  return nullptr;
}
void *nodeSetup(t_rvx_gl_node *x) {
  t_rvx_gl_scenegraph *p = parentScene(x);
  t_object *root = rvx_gl_scenegraph_get_root_owner(p);
  // A node drawing into itself is its own root: it has no context to set up.
  if (!root || root == &x->ob) return (void *)(t_ptr_int)kVekInvp;
  return object_method(root, vs_setup);
}
// The context comes from the object registered under the parent scene's context name, so a nested
// node answers with the same context as its parent.
void *nodeGetcontext(t_rvx_gl_node *x) {
  t_rvx_gl_scenegraph *p = parentScene(x);
  auto *o = p ? static_cast<t_object *>(rvx_object_findregistered(p->context_name)) : nullptr;
  return o ? object_method(o, vs_getcontext) : nullptr;
}
void *nodeChunk(t_rvx_gl_node *x, t_symbol *s, long count, t_atom *atoms) {
  if (!x->ob3d || !x->ob3d->render_ptr) return nullptr;
  object_method_typed(x->ob3d->render_ptr, s, count, atoms, nullptr);
  return nullptr;
}
// Only ever raises the capture count, and to 3 at most. With capture 1, a call with 5 gives 3 and
// a later call with 1 leaves it at 3; zero or a negative number changes nothing.
void *nodeEnablemrt(t_rvx_gl_node *x, long n) {
  if (!x->mrt) return nullptr;
  t_mrt *mrt = mrtOf(x);
  const t_atom_long wanted = n > 2 ? 3 : n == 2 ? 2 : n == 1 ? 1 : mrt->capture;
  if (wanted > mrt->capture) mrt->capture = wanted;
  return nullptr;
}
// Targets are numbered from 1 here, so 1 reads out_name[0]. An index out of range gives the empty
// symbol, never null.
void *nodeGettarget(t_rvx_gl_node *x, long i) {
  if (!x->mrt || i < 1 || i > kOb3dMaxNames) return vs_empty;
  t_symbol *s = mrtOf(x)->out_name[i - 1];
  return s ? s : vs_empty;
}
void *nodeFinalPass(t_rvx_gl_node *) { return vs_empty; }
// Valid when the object it draws to says so. Failing that, it is still valid while its own scene
// is being captured, as capturing is nonzero only during a pass.
void *nodeIsValid(t_rvx_gl_node *x) {
  if (x->ob3d)
    if (auto *o = static_cast<t_object *>(rvx_object_findregistered(x->ob3d->drawto[0])))
      if (object_method(o, vs_is_valid)) return (void *)1;
  t_rvx_gl_state *qs = stateOf(x->ob3d ? rvx_gl_scenegraph_getscenegraph_if_exists(x->ob3d->name) : nullptr);
  return (void *)(t_ptr_int)(qs && qs->capturing ? 1 : 0);
}
void *nodeNotifyCapture(t_rvx_gl_node *x) {
  object_notify(x, vs_begin_capture, nullptr);
  return nullptr;
}
// Draws outside the regular pass, so it must set up the renderer itself and stops with that error
// if it fails. The call still goes through doDraw, so a capturing node draws nothing here.
void *nodeForceDraw(t_rvx_gl_node *x) {
  if (!x->ob3d || !x->ob3d->render_ptr) return (void *)(t_ptr_int)kVekEror;
  auto err = (t_zel_err)(t_ptr_int)object_method(x->ob3d->render_ptr, vs_setup);
  if (err != kVekNone) return (void *)(t_ptr_int)err;
  if (t_object *n = vek::ob3d::nodeInUse(x->ob3d)) object_method(n, vs_update, (void *)1);
  return (void *)(t_ptr_int)doDraw(x);
}
void *nodeSceneDict(t_rvx_gl_node *x, long count, t_atom *atoms, t_atom *result) {
  t_rvx_gl_scenegraph *q = x->ob3d ? rvx_gl_scenegraph_getscenegraph_if_exists(x->ob3d->name) : nullptr;
  return vek::scene::answerSceneDict(&x->scene_dict, q, count, atoms, result);
}
// The typed form for messages: where the untyped call answers null, the result becomes 0, so the
// caller does not read an unset atom.
t_zel_err nodeSceneDictTyped(t_rvx_gl_node *x, t_symbol *, long count, t_atom *atoms, t_atom *result) {
  if (!nodeSceneDict(x, count, atoms, result)) {
    if (result) atom_setlong(result, 0);
  }
  return KERR_NONE;
}
void *nodeRegister(t_rvx_gl_node *x, t_symbol *name) { return rvx_object_register(x, name); }

// Reports the name of the node's own scene, using the caller's buffer if it holds at least one
// atom and allocating one otherwise.
t_zel_err ctxnameGet(t_rvx_gl_node *x, t_object *, long *count, t_atom **atoms) {
  if (!count || !atoms) return kVekInvp;
  if (!(*count > 0 && *atoms)) {
    *atoms = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom)));
    if (!*atoms) {
      *count = 0;
      return kVekOmem;
    }
  }
  atom_setsym(*atoms, x->ob3d ? x->ob3d->name : vs_empty);
  *count = 1;
  return kVekNone;
}

// The node's capture attributes are its interface object's.
t_zel_err mrtAttrGet(t_rvx_gl_node *x, t_object *attr, long *count, t_atom **atoms) {
  if (!x->mrt) return kVekEror;
  return object_attr_getvalueof(x->mrt, reinterpret_cast<t_attribute *>(attr)->name, count, atoms);
}
t_zel_err mrtAttrSet(t_rvx_gl_node *x, t_object *attr, long count, t_atom *atoms) {
  if (!x->mrt) return kVekEror;
  return object_attr_setvalueof(x->mrt, reinterpret_cast<t_attribute *>(attr)->name, count, atoms);
}

// The interface object draws where the node draws.
t_zel_err drawtoFilter(t_rvx_gl_node *x, t_object *, long count, t_atom *atoms) {
  if (x->mrt && count > 0 && atoms && atom_gettype(atoms) == atomtype_sym)
    object_attr_setsym(x->mrt, vs_drawto, atom_getsym(atoms));
  return KERR_NONE;
}

// A node's name names a context its clients draw into.
t_zel_err nameFilter(t_rvx_gl_node *, t_object *, long, t_atom *) {
  rvx_gl_context_dirty();
  return KERR_NONE;
}

// Runs later from the queue. Clearing the flag first lets the next capture pass compare sizes
// again, so a parent that was resized in the meantime is picked up then.
void deferredDim(t_rvx_gl_node *x, t_symbol *, short argc, t_atom *argv) {
  x->size_pending = 0;
  if (x->mrt) object_attr_setvalueof(x->mrt, vs_dim, argc, argv);
}

}  // namespace

namespace vek::ob3d {

// Gives null for a null object, for another class, and for a node outside its draw or capture
// pass.
const t_rvx_ob3d *nodeTextureSource(t_object *node) {
  return node && object_classname(node) == vs_rvx_gl_node ? reinterpret_cast<t_rvx_gl_node *>(node)->texture_source
                                                          : nullptr;
}

t_symbol *nodeHandedShader(t_object *node) {
  t_symbol *s = node && object_classname(node) == vs_rvx_gl_node
                    ? reinterpret_cast<t_rvx_gl_node *>(node)->handed_shader
                    : nullptr;
  return s ? s : vs_empty;
}

}  // namespace vek::ob3d

extern "C" {

t_zel_err rvx_gl_mrt_interface_init(void) {
  vek::symbolsInit();
  // The class pointer is stored only after registration, so repeated calls return early and a
  // failed attempt can be tried again.
  if (g_mrt_class) return kVekNone;
  void *c = rvx_class_new(vs_rvx_gl_mrt_interface, glMethod(mrtNew), glMethod(mrtFree), sizeof(t_mrt),
                          (long)atomtype_cant, 0L);
  if (!c) return kVekEror;
  auto *cls = static_cast<t_class *>(c);
  rvx_class_addmethod(c, glMethod(mrtPrepareCapture), "prepare_capture", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mrtTargetNames), "gettargetnames", RVX_METHOD_GIMMEBACK, 0L);
  rvx_class_addmethod(c, glMethod(mrtSendOutput), "sendoutput", RVX_METHOD_GIMME, 0L);
  class_addattr(cls, attr_offset_new("type", vs_symbol, 0, nullptr, nullptr, offsetof(t_mrt, type)));
  class_attr_addattr_parse(cls, "type", "enumvals", vs_atom, 0, "auto char long half float float16 float32");
  class_addattr(
      cls, attr_offset_array_new("erase_color", vs_float32, 4, 0, nullptr, nullptr, 0, offsetof(t_mrt, erase_color)));
  // Read-only view of the names, limited to the current targets. "out_name" below is the settable
  // list, with its own length in out_count.
  class_addattr(cls, attribute_new("out_names", vs_symbol, 0x200, glMethod(outNamesGet), nullptr));
  class_addattr(cls, attr_offset_new("capture", vs_long, 0, nullptr, nullptr, offsetof(t_mrt, capture)));
  class_addattr(cls, attr_offset_array_new("out_name", vs_symbol, kOb3dMaxNames, 0, nullptr, nullptr,
                                           offsetof(t_mrt, out_count), offsetof(t_mrt, out_name)));
  class_addattr(cls, attr_offset_array_new("dim", vs_long, 2, 0, nullptr, nullptr, 0, offsetof(t_mrt, dim)));
  class_addattr(cls, attr_offset_new("adapt", vs_long, 0, nullptr, nullptr, offsetof(t_mrt, adapt)));
  class_addattr(cls, attr_offset_new("fsaa", vs_long, 0, nullptr, nullptr, offsetof(t_mrt, fsaa)));
  class_addattr(cls, attr_offset_new("drawto", vs_symbol, 0, nullptr, nullptr, offsetof(t_mrt, drawto)));
  rvx_class_register(c);
  g_mrt_class = c;
  return kVekNone;
}

t_zel_err rvx_gl_node_init(void) {
  vek::symbolsInit();
  if (g_node_class) return kVekNone;
  if (rvx_gl_scenegraph_init() != kVekNone) return kVekEror;
  // nodeNew creates an interface object, so that class has to be registered before any node can
  // exist.
  if (rvx_gl_mrt_interface_init() != kVekNone) return kVekEror;
  void *c = rvx_class_new(vs_rvx_gl_node, glMethod(nodeNew), glMethod(nodeFree), sizeof(t_rvx_gl_node),
                          (long)atomtype_defsym, 0L);
  if (!c) return kVekEror;
  auto *cls = static_cast<t_class *>(c);
  // Tells the 3D object code where the node keeps its ob3d pointer.
  rvx_ob3d_setup(c, offsetof(t_rvx_gl_node, ob3d),
                 OB3D_SKIP_TEXTURE | OB3D_SKIP_MATRIXOUTPUT | OB3D_NODE | OB3D_SKIP_BOUNDS);
  rvx_ob3d_attr_propagate_init(c, glMethod(rvx_gl_propagate_setattr_ob3d),
                               glMethod(rvx_gl_propagate_setattr_array_ob3d));
  attr_addfilterset_proc(class_attr_get(cls, vs_drawto), glMethod(drawtoFilter));
  attr_addfilterset_proc(class_attr_get(cls, vs_name), glMethod(nameFilter));
  rvx_class_addmethod(c, glMethod(nodeRegister), "register", atomtype_sym, 0L);
  rvx_class_addmethod(c, glMethod(nodeDraw), "ob3d_draw", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(nodeDestChanged), "dest_changed", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(nodeDestClosing), "dest_closing", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(nodeSetup), "setup", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(nodeForceDraw), "force_draw", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(nodeGetcontext), "getcontext", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(nodeChunk), "rvx_glchunk", RVX_METHOD_GIMME, 0L);
  rvx_class_addmethod(c, glMethod(nodeEnablemrt), "enablemrt", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(nodeGettarget), "gettarget", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(nodeFinalPass), "getfinalpassoutname", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(nodeIsValid), "is_valid", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(nodeNotifyCapture), "notify_capture", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(nodeSceneDict), "getscene_dict", RVX_METHOD_CANT, 0L);
  // The same name is registered twice: the plain form serves direct calls from C code and returns
  // a pointer, and this one serves typed messages and fills an atom.
  rvx_class_addtypedwrapper(c, glMethod(nodeSceneDictTyped), "getscene_dict", RVX_METHOD_GIMMEBACK, 0L);
  class_addattr(cls, attribute_new("ctxname", vs_symbol, 0x8040300, glMethod(ctxnameGet), nullptr));
  class_addattr(cls, attr_offset_new("automatic_video", vs_char, 0x8040300, nullptr, nullptr,
                                     offsetof(t_rvx_gl_node, automatic_video)));
  class_addattr(cls,
                attr_offset_new("rvx_world", vs_char, 0x8040300, nullptr, nullptr, offsetof(t_rvx_gl_node, rvx_world)));
  static const char *const forwarded[][2] = {{"capture", "long"}, {"out_name", "symbol"}, {"dim", "long"},
                                             {"adapt", "long"},   {"fsaa", "long"}};
  // These attributes have no storage in the node. Get and set both go to the interface object, so
  // the node and its interface cannot disagree.
  for (const auto &f : forwarded)
    class_addattr(cls, attribute_new(f[0], gensym(f[1]), RVX_ATTR_FLAGS, glMethod(mrtAttrGet), glMethod(mrtAttrSet)));
  class_attr_addattr_parse(cls, "fsaa", "introduced", vs_symbol, 0, "7.0.0");
  rvx_class_addinterface(c, vs_rvx_gl_mrt_interface, offsetof(t_rvx_gl_node, mrt), 0);
  rvx_class_register(c);
  g_node_class = c;
  return kVekNone;
}

// The capture pass of a node, in two stages: first the captures inside its own scene, then the
// scene itself drawn into the node's targets. The inner ones come first so that their results are
// ready when the scene that may use them is drawn.
t_zel_err rvx_gl_node_capture(t_object *node, t_object *) {
  auto *x = reinterpret_cast<t_rvx_gl_node *>(node);
  if (!x || !x->ob3d || !x->mrt) return kVekInvp;
  t_mrt *mrt = mrtOf(x);
  const double scale = rvx_gl_get_current_scalefactor();
  t_rvx_gl_drawinfo info;
  if (rvx_gl_drawinfo_setup(node, &info) != kVekNone || !info.context) return kVekEror;
  t_rvx_gl_scenegraph *p = parentScene(x);
  // A parent of 640 by 480 at scale 0.5 asks for 320 by 240. If dim differs, the change is queued
  // and this pass captures nothing. While the change is pending the test is skipped, and passes go
  // on at the old size.
  if (mrt->adapt && !x->size_pending && p) {
    const long w = (long)(p->width * scale), h = (long)(p->height * scale);
    if (w != mrt->dim[0] || h != mrt->dim[1]) {
      x->size_pending = 1;
      t_atom dim[2];
      atom_setlong(dim, w);
      atom_setlong(dim + 1, h);
      defer_low(x, glMethod(deferredDim), vs_dim, 2, dim);
      return kVekNone;
    }
  }
  // A width of -1 turns off the whole pass, nested captures included.
  if (mrt->dim[0] == -1) return kVekNone;
  t_rvx_gl_scenegraph *q = ownScene(x);
  t_rvx_gl_state *ps = stateOf(p);
  t_rvx_gl_state *qs = stateOf(q);
  if (!p || !q || !ps || !qs) return kVekNone;
  handDown(x, p);
  overwriteDirty(x, q);
  rvx_gl_state_push(qs);
  rvx_gl_state_parent(qs, ps);
  // The capture pass of its own scene: its capture clients, its nodes, and
  // the cameras there that capture.
  rvx_gl_state_matrix_mode(qs, RVX_GL_PROJECTION);
  // Both matrices are saved around the nested captures and restored after them, so the node's own
  // draw below starts from the matrices it had before.
  rvx_gl_state_push_matrix(qs);
  rvx_gl_state_matrix_mode(qs, RVX_GL_MODELVIEW);
  rvx_gl_state_push_matrix(qs);
  rvx_gl_scenegraph_capture_clients(q, node, x->ob3d->name, x->ob3d->dest_dim);
  rvx_gl_state_matrix_mode(qs, RVX_GL_PROJECTION);
  rvx_gl_state_pop_matrix(qs);
  rvx_gl_state_matrix_mode(qs, RVX_GL_MODELVIEW);
  rvx_gl_state_pop_matrix(qs);
  // Skipped while the parent scene is itself being captured, so one capture does not begin inside
  // another.
  if (mrt->capture != 0 && !ps->capturing) {
    object_method(x->mrt, vs_prepare_capture);
    const long count = (long)mrt->capture;
    // With capture 1 the output names are passed, and with 2 or more null is passed instead. The
    // end call must be given the same arguments as this one.
    rvx_gl_begincapture(&info, mrt->capture < 2 ? mrt->out_name : nullptr, count);
    qs->capturing = count;
    rvx_gl_scenegraph_draw_clients(q, node, x->ob3d->name, x->ob3d->dest_dim);
    // A client may have left depth writing off. It is turned on again here, because the mask also
    // blocks depth clears, not just depth writes from drawing.
    glDepthMask(GL_TRUE);
    qs->capturing = 0;
    rvx_gl_endcapture(&info, mrt->capture < 2 ? mrt->out_name : nullptr, count);
    object_notify(x, vs_capture, nullptr);
  }
  rvx_gl_state_pop(qs);
  // Every path that reached handDown ends here, so no client sees this node's shader or textures
  // after the pass.
  handDownClear(x);
  return kVekNone;
}

}  // extern "C"
