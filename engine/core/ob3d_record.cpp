// The 3D-object record: finding it, making it with its defaults, freeing
// it, and the record accessors of the engine's function table.
#include <new>

#include "engine/core/gl_geometry_internal.h"
#include "engine/core/gl_symbols.h"
#include "engine/core/ob3d_internal.h"
#include "engine/scene/scenegraph_internal.h"

namespace {

// slot is a byte offset into the object. The result is a reference, so assigning to it replaces
// the pointer kept inside the object. Callers check x and a nonzero slot first.
t_rvx_ob3d *&slotOf(t_object *x, long slot) { return *reinterpret_cast<t_rvx_ob3d **>(reinterpret_cast<char *>(x) + slot); }

void identity(float *m) {
  // The diagonal of a 4 by 4 matrix lies at 0, 5, 10 and 15, the indices that divide by 5.
  for (int i = 0; i < 16; ++i) m[i] = (i % 5) ? 0.f : 1.f;
}

void set4(float *v, float a, float b, float c, float d) {
  v[0] = a;
  v[1] = b;
  v[2] = c;
  v[3] = d;
}

// Expects a record that is already zeroed and writes mostly the fields that start at something
// else. The camera, for instance, ends at (0, 0, 2) because only its third value is set. It leaves
// owner and class_record alone.
void fillDefaults(t_rvx_ob3d *r) {
  t_symbol *empty = vs_empty;
  r->enable = 1;
  r->dest_dim[0] = r->dest_dim[1] = 1;
  identity(r->model_matrix);
  set4(r->color, 0.5f, 0.5f, 0.5f, 1);
  set4(r->aux_color, 1, 1, 1, 1);
  r->point_size = 1;
  r->point_mode = vs_circle;
  r->line_width = 1;
  r->blend_mode[0] = 6;
  r->blend_mode[1] = 7;
  r->blend = vs_alphablend;
  r->shadow_caster = 1;
  r->two_sided = 1;
  set4(r->tex_plane_s, 1, 0, 0, 0);
  set4(r->tex_plane_t, 0, 1, 0, 0);
  r->texzoom[0] = r->texzoom[1] = 0.5f;
  r->auto_material = 1;
  r->shininess = 10;
  set4(r->mat_ambient, 0.5f, 0.5f, 0.5f, 1);
  set4(r->mat_diffuse, 0.5f, 0.5f, 0.5f, 1);
  set4(r->mat_specular, 0.5f, 0.5f, 0.5f, 1);
  set4(r->mat_emission, 0, 0, 0, 1);
  r->depth_enable = 1;
  r->depth_write = 1;
  const float fog[7] = {0.5f, 0.5f, 0.5f, 0, 1, 1, 100};
  for (int i = 0; i < 7; ++i) r->fog_params[i] = fog[i];
  r->camera[2] = 2;
  r->up[1] = 1;
  r->lens_angle = 45;
  r->near_clip = 0.1f;
  r->far_clip = 100;
  set4(r->light_global_ambient, 0, 0, 0, 1);
  set4(r->light_ambient, 0, 0, 0, 1);
  set4(r->light_diffuse, 1, 1, 1, 1);
  set4(r->light_specular, 1, 1, 1, 1);
  set4(r->light_position, 1, 1, 1, 0);
  r->automatic = 1;
  r->shader = r->material = empty;
  // Unused slots hold the empty symbol instead of null, which lets the drawto code compare and
  // replace them like any other name.
  for (int i = 0; i < kOb3dMaxNames; ++i) r->capture[i] = r->texture[i] = r->drawto[i] = empty;
  const float bounds[6] = {-1, -1, -1, 1, 1, 1};
  for (int i = 0; i < 6; ++i) r->bounds[i] = bounds[i];
  // The first slot counts even while it is empty. destNameSet keeps this up by never storing a
  // count below 1.
  r->drawto_count = 1;
  r->name = empty;
  r->binding = empty;
  r->anim = r->anim_request = empty;
  r->animmode = vs_parent;
  r->rotate_order = vs_auto;
  r->apply_transform = 1;
  r->matfile = empty;
  r->shader_source = 1;
  r->filterclass = vs_default;
  identity(r->saved_modelview);
  identity(r->saved_projection);
}

}  // namespace

extern "C" {

// The slot belongs to the class, so it is the same for all its objects. 0 stands for no slot, and
// callers test for it before using the offset.
long rvx_ob3d_get_offset(t_object *x) {
  t_rvx_ob3d_class *c = vek::ob3d::classRecord(x);
  return c ? (long)c->slot : 0;
}

// Asks the object itself for the offset by message, where rvx_ob3d_get_ob3d reads it from the
// class record.
t_rvx_ob3d *rvx_ob3d_get(t_object *x) {
  if (!x) return nullptr;
  const long slot = (long)(t_ptr_int)object_method(x, vs_ob3d_get_offset);
  return slot ? slotOf(x, slot) : nullptr;
}

t_rvx_ob3d *rvx_ob3d_get_ob3d(t_object *x) {
  t_rvx_ob3d_class *c = vek::ob3d::classRecord(x);
  return c && c->slot ? slotOf(x, (long)c->slot) : nullptr;
}

t_zel_err rvx_ob3d_set(t_object *x, t_rvx_ob3d *r) {
  if (!r) return kVekEror;
  t_rvx_ob3d_class *c = vek::ob3d::classRecord(x);
  // The class record is noted even when it has no slot. The owner is set only together with the
  // slot, so a record with an owner can be reached from it.
  r->class_record = c;
  if (c && c->slot) {
    slotOf(x, (long)c->slot) = r;
    r->owner = x;
  }
  return kVekEror;
}

// Takes whatever patcher is bound to the symbol at the moment of the call, so the result depends
// on when it is called.
void rvx_ob3d_init_jpatcher(t_rvx_ob3d *r) {
  if (r) r->patcher = static_cast<t_object *>(vs_hash_P->s_thing);
}

t_object *rvx_ob3d_new(t_object *x, t_symbol *context) {
  auto *r = new (std::nothrow) t_rvx_ob3d{};
  if (!r) return nullptr;
  t_rvx_ob3d_class *c = vek::ob3d::classRecord(x);
  r->class_record = c;
  // The record is linked before any attribute is set, because setters such as destNameSet find it
  // through this slot.
  if (x && c && c->slot) {
    slotOf(x, (long)c->slot) = r;
    r->owner = x;
  }
  fillDefaults(r);
  r->anim_internal = static_cast<t_object *>(rvx_object_new(vs_rvx_anim_node));
  if (r->anim_internal) r->anim = object_attr_getsym(r->anim_internal, vs_name);
  rvx_ob3d_init_jpatcher(r);
  if (x) {
    method ui = object_getmethod(x, vs_ob3d_ui);
    // method_false is a stub that stands for no method, so it does not count as a user interface.
    r->has_ui = ui && ui != vek::glMethod(method_false) ? 1 : 0;
  }
  if (!x || !r->owner) return x;
  // Without a context name the object joins the waiting list and counts as implicit, except for a
  // render object. With one, drawto is set through the attribute so that its setter joins the
  // scene graph.
  if (!context || !context->s_name[0]) {
    if (object_classname(x) != vs_rvx_gl_render) {
      r->implicit_context = 1;
      rvx_gl_ob3d_freelist_append(x);
    }
  } else {
    t_atom a;
    atom_setsym(&a, context);
    object_attr_setvalueof(x, vs_drawto, 1, &a);
    r->implicit_context = 0;
  }
  t_atom n;
  atom_setsym(&n, rvx_symbol_unique());
  // The unique name has to be set before the internal animation node is given r->name as its
  // target below.
  object_attr_setvalueof(x, vs_name, 1, &n);
  for (int i = 0; i < 16; ++i) r->saved_modelview[i] = r->saved_projection[i] = r->model_matrix[i];
  r->animmode = vs_parent;
  if (r->anim_internal) {
    object_attr_setsym(r->anim_internal, vs_target, r->name);
    object_method(r->anim_internal, vs_set_type, object_classname(x));
  }
  if (object_classname(x) == vs_rvx_gl_camera) r->animmode = vs_local;
  return x;
}

void rvx_ob3d_free(t_object *x) {
  t_rvx_ob3d *r = rvx_ob3d_get_ob3d(x);
  // This happens even without a record, so the waiting list does not keep a pointer to an object
  // that is going away.
  if (x) rvx_gl_ob3d_freelist_remove(x);
  if (!r) return;
  // A node's scene is found by the node's name, so it is released while the record still holds
  // that name.
  if (object_classname(x) == vs_rvx_gl_node)
    if (t_rvx_gl_scenegraph *own = rvx_gl_scenegraph_getscenegraph_if_exists(r->name))
      rvx_gl_scenegraph_node_release(own);
  t_object *inUse = vek::ob3d::nodeInUse(r);
  // An animation node from outside outlives this object and must stop naming it as its target. The
  // internal one is freed further down instead.
  if (inUse && inUse != r->anim_internal) object_attr_setsym(inUse, vs_target, vs_empty);
  // Out of its scene graphs first: a frame drawn on another thread may be
  // walking them, and leaving waits for that walk.
  vek::ob3d::leaveAll(r);
  if (r->anim_internal) object_free(r->anim_internal);
  r->anim_internal = nullptr;
  if (r->transformed_chunk) rvx_glchunk_delete(static_cast<t_rvx_glchunk *>(r->transformed_chunk));
  // The chunk made from a geometry's matrix owns copies of its matrices.
  if (r->chunk_owned && r->chunk) rvx_glchunk_delete(static_cast<t_rvx_glchunk *>(r->chunk));
  if (r->shader_editor) object_free(r->shader_editor);
  // Nothing else holds the material a material import made.
  if (r->internal_material) object_free(r->internal_material);
  // The name is unregistered only if it still leads to this object, since another one may be
  // registered under it by now.
  if (r->name && r->name->s_name[0] && rvx_object_findregistered(r->name) == x) rvx_object_unregister(x);
  t_rvx_ob3d_class *c = r->class_record;
  // Clearing the slot before the delete makes later lookups on the object return null instead of a
  // dead record.
  if (c && c->slot && r->owner == x) slotOf(x, (long)c->slot) = nullptr;
  delete r;
}

t_zel_err rvx_ob3d_set_context(t_object *x) {
  t_rvx_ob3d *r = rvx_ob3d_get(x);
  if (!r || !r->render_ptr) return kVekEror;
  return (t_zel_err)(t_ptr_int)object_method(r->render_ptr, vs_setup);
}

// Only a context given by default is dropped; one the user named stays. Clearing drawto goes
// through its setter, which puts an enabled object back on the waiting list.
void rvx_ob3d_release_implicit(t_object *x) {
  t_rvx_ob3d *r = rvx_ob3d_get(x);
  if (!r || !r->implicit_context) return;
  t_atom a;
  atom_setsym(&a, vs_empty);
  object_attr_setvalueof(x, vs_drawto, 1, &a);
}

t_object *ob3d_zelob_get(t_rvx_ob3d *r) { return r ? r->box : nullptr; }
t_object *ob3d_rvxob_get(t_rvx_ob3d *r) { return r ? r->owner : nullptr; }
t_object *ob3d_patcher_get(t_rvx_ob3d *r) { return r ? r->patcher : nullptr; }
long ob3d_auto_get(t_rvx_ob3d *r) { return r ? (long)r->automatic : 0; }
long ob3d_enable_get(t_rvx_ob3d *r) { return r ? (long)r->enable : 0; }
long ob3d_ui_get(t_rvx_ob3d *r) { return r ? (long)r->has_ui : 0; }
void *ob3d_outlet_get(t_rvx_ob3d *r) { return r ? r->outlet : nullptr; }
long ob3d_dirty_get(t_rvx_ob3d *r) { return r ? (long)r->dirty : 0; }
void ob3d_dirty_set(t_rvx_ob3d *r, long value) {
  if (!r) return;
  r->dirty = value;
  // Setting the flag also forgets that the object was drawn. Clearing it leaves drawn_once as it
  // was.
  if (value) r->drawn_once = 0;
}
void ob3d_dest_dim_get(t_rvx_ob3d *r, long *width, long *height) {
  // Either pointer may be null when the caller wants one value, and a missing record reads as 0 by
  // 0.
  if (width) *width = r ? (long)r->dest_dim[0] : 0;
  if (height) *height = r ? (long)r->dest_dim[1] : 0;
}
void ob3d_dest_dim_set(t_rvx_ob3d *r, long width, long height) {
  if (!r) return;
  r->dest_dim[0] = width;
  r->dest_dim[1] = height;
}
t_object *ob3d_render_ptr_get(t_rvx_ob3d *r) { return r ? r->render_ptr : nullptr; }
void ob3d_render_ptr_set(t_rvx_ob3d *r, t_object *render) {
  if (r) r->render_ptr = render;
}
// From here on the record must not be null, unlike in the accessors above, and the colour arrays
// hold four floats.
long ob3d_texture_count(t_rvx_ob3d *r) { return (long)r->texture_count; }
void ob3d_get_color(t_rvx_ob3d *r, float *color) {
  for (int i = 0; i < 4; ++i) color[i] = r->color[i];
}
void ob3d_set_color(t_rvx_ob3d *r, const float *color) {
  // The diffuse material follows the colour. The touch reports that second change, which the
  // caller did not ask for by name.
  for (int i = 0; i < 4; ++i) r->color[i] = r->mat_diffuse[i] = color[i];
  if (r->owner) object_attr_touch(r->owner, vs_mat_diffuse);
}

}  // extern "C"
