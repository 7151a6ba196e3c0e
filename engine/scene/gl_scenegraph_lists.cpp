// The object lists of a scene graph besides its clients: lights (numbered
// into the GL state's slots in layer order, falling back to the parents'
// and then the root's default light), materials (rebuilt when lights or
// definitions change), environments, passes and cameras; the per-frame
// shadow capture, bounds for ray tests, and the root camera and default
// light of a render scene graph.
//
// Every list is changed and walked under the scene graph's client mutex;
// a walk down the nodes locks a parent before a node's scene graph and
// refuses a scene graph it has reached already.
#include <algorithm>
#include <functional>

#include "engine/core/gl_internal.h"
#include "engine/core/gl_symbols.h"
#include "engine/core/ob3d_internal.h"
#include "engine/scene/scenegraph_internal.h"

namespace {
bool named(t_symbol *s) { return s && s->s_name[0]; }

using vek::scene::ClientLock;
using vek::scene::itemsOf;
using vek::scene::NodeWalk;

t_atom_long layerOf(void *o) { return o ? object_attr_getlong(o, vs_layer) : 0; }
bool enabled(t_object *o) { return o && object_attr_getlong(o, vs_enable) != 0; }

bool contains(t_linklist *l, void *o) { return l && linklist_objptr2index(l, o) >= 0; }

t_zel_err addTo(t_rvx_gl_scenegraph *sg, t_linklist *t_rvx_gl_scenegraph::*list, t_object *o) {
  if (!sg || !o) return KERR_NONE;
  ClientLock hold(sg);
  t_linklist *l = sg->*list;
  if (l && !contains(l, o)) linklist_append(l, o);
  return KERR_NONE;
}

// True when the object was there.
bool removeFrom(t_rvx_gl_scenegraph *sg, t_linklist *t_rvx_gl_scenegraph::*list, t_object *o) {
  if (!sg || !o) return false;
  ClientLock hold(sg);
  t_linklist *l = sg->*list;
  if (!contains(l, o)) return false;
  linklist_chuckobject(l, o);
  return true;
}

// The parent to fall back to: only for an owner that is no render object,
// and never the scene graph itself.
t_rvx_gl_scenegraph *fallbackParent(t_rvx_gl_scenegraph *sg) {
  t_rvx_gl_scenegraph *up = vek::scene::parentOf(sg);
  return up == sg ? nullptr : up;
}

long classFlags(t_object *o) {
  t_rvx_ob3d *r = o ? rvx_ob3d_get_ob3d(o) : nullptr;
  return r && r->class_record ? (long)r->class_record->flags : 0;
}

// Runs f for the scene graph and, depth first, for the scene graph of each
// of its nodes, each once, with its client mutex held.
template <typename F>
void downTheNodes(NodeWalk &walk, t_rvx_gl_scenegraph *sg, t_object *via, F &&f) {
  if (!sg || !walk.enter(sg, via)) return;
  ClientLock hold(sg);
  f(sg);
  if (!sg->clients) return;
  for (t_object *node : itemsOf(sg->clients->nodes)) downTheNodes(walk, vek::scene::nodeScene(node), node, f);
}

template <typename F>
void downTheNodes(t_rvx_gl_scenegraph *sg, F &&f) {
  NodeWalk walk;
  downTheNodes(walk, sg, nullptr, f);
}

void rebuildRoot(t_rvx_gl_scenegraph *sg) { rvx_gl_scenegraph_update_materials(rvx_gl_scenegraph_get_root(sg)); }

// The scene graph whose light list lights this one: its own when it has
// lights, else its parents' up the chain; null when none has any.
t_rvx_gl_scenegraph *lightsOf(t_rvx_gl_scenegraph *sg) {
  NodeWalk walk;
  for (t_rvx_gl_scenegraph *at = sg; at && walk.enter(at);) {
    {
      ClientLock hold(at);
      if (linklist_getsize(at->lights) > 0) return at;
    }
    at = fallbackParent(at);
  }
  return nullptr;
}

t_object *defaultLight(t_rvx_gl_scenegraph *sg) {
  t_rvx_gl_scenegraph *root = rvx_gl_scenegraph_get_root(sg);
  return root ? root->default_light : nullptr;
}

// Sends the message with a running slot to the lights that light the scene
// graph (the default light alone in slot 0 when none does); the count.
long sendLights(t_rvx_gl_scenegraph *sg, t_symbol *message) {
  return vek::scene::visitLights(
      sg, [&](t_object *light, long slot, bool) { object_method(light, message, (void *)(t_ptr_int)slot, sg); });
}

bool holdsOfType(t_rvx_gl_scenegraph *sg, t_linklist *t_rvx_gl_scenegraph::*list, t_symbol *type) {
  ClientLock hold(sg);
  for (t_object *o : itemsOf(sg->*list))
    if (object_attr_getsym(o, vs_type) == type) return true;
  return false;
}

void rebuildWhereHeld(t_linklist *t_rvx_gl_scenegraph::*list, t_symbol *type) {
  if (!g_scenegraphs || !type) return;
  for (t_object *o : itemsOf(g_scenegraphs)) {
    auto *sg = reinterpret_cast<t_rvx_gl_scenegraph *>(o);
    if (holdsOfType(sg, list, type)) rvx_gl_scenegraph_update_materials(sg);
  }
}

// The first camera that is enabled, holds the point and, when asked, does
// not capture.
t_object *cameraAt(t_rvx_gl_scenegraph *sg, long x, long y, bool only_not_capturing) {
  for (t_object *c : itemsOf(sg->cameras)) {
    if (!enabled(c)) continue;
    if (only_not_capturing && object_attr_getlong(c, vs_capture)) continue;
    if (object_method(c, vs_within_viewport, (void *)(t_ptr_int)x, (void *)(t_ptr_int)y)) return c;
  }
  return nullptr;
}

// Before the first frame has given a size, every point is the origin.
long clampTo(long v, t_atom_long size) {
  if (size <= 0 || v < 0) return 0;
  return v >= size ? (long)size - 1 : v;
}

// The scene graph of the owner's "drawto": the render's is its own.
t_rvx_gl_scenegraph *ownerDrawtoScene(t_rvx_gl_scenegraph *sg) {
  if (!sg->owner) return nullptr;
  t_rvx_ob3d *r = rvx_ob3d_get_ob3d(sg->owner);
  t_symbol *drawto = r ? r->drawto[0] : object_attr_getsym(sg->owner, vs_drawto);
  return rvx_gl_scenegraph_getscenegraph_if_exists(drawto);
}

void copyFloats(t_object *from, const char *from_name, t_object *to, const char *to_name, long count) {
  float v[4] = {0, 0, 0, 0};
  const long n = (long)object_attr_getfloat_array(from, gensym(from_name), count, v);
  if (n > 0) object_attr_setfloat_array(to, gensym(to_name), n, v);
}

}  // namespace

namespace vek::scene {

t_rvx_gl_scenegraph *nodeScene(t_object *node) {
  if (!node) return nullptr;
  t_rvx_ob3d *r = rvx_ob3d_get_ob3d(node);
  return rvx_gl_scenegraph_getscenegraph_if_exists(r ? r->name : object_attr_getsym(node, vs_name));
}

long visitLights(t_rvx_gl_scenegraph *sg, const std::function<void(t_object *, long, bool)> &f) {
  if (!sg) return 0;
  if (t_rvx_gl_scenegraph *at = lightsOf(sg)) {
    ClientLock hold(at);
    long slot = 0;
    for (t_object *light : itemsOf(at->lights)) f(light, slot++, false);
    return slot;
  }
  t_object *light = defaultLight(sg);
  if (!light) return 0;
  f(light, 0, true);
  return 1;
}

bool NodeWalk::enter(t_rvx_gl_scenegraph *sg, t_object *node) {
  if (std::find(seen_.begin(), seen_.end(), sg) != seen_.end()) {
    if (node) reportRecursion(sg, node);
    return false;
  }
  seen_.push_back(sg);
  return true;
}

}  // namespace vek::scene

extern "C" {

long scenegraph_sort_by_layer(void *a, void *b) {
  const t_atom_long la = layerOf(a), lb = layerOf(b);
  return la < lb || (la == lb && a < b) ? 1 : 0;
}

long do_sort_passes(void *a, void *b) { return layerOf(a) < layerOf(b) ? 1 : 0; }

t_zel_err rvx_gl_scenegraph_add_light(t_rvx_gl_scenegraph *sg, t_object *light) {
  if (!sg || !light) return KERR_NONE;
  {
    ClientLock hold(sg);
    if (contains(sg->lights, light)) return KERR_NONE;
    linklist_append(sg->lights, light);
    linklist_sort(sg->lights, scenegraph_sort_by_layer);
  }
  rebuildRoot(sg);
  return KERR_NONE;
}

t_zel_err rvx_gl_scenegraph_remove_light(t_rvx_gl_scenegraph *sg, t_object *light) {
  if (removeFrom(sg, &t_rvx_gl_scenegraph::lights, light)) rebuildRoot(sg);
  return KERR_NONE;
}

t_zel_err rvx_gl_scenegraph_light_changed(t_rvx_gl_scenegraph *sg, t_object *) {
  if (sg) rebuildRoot(sg);
  return KERR_NONE;
}

t_zel_err rvx_gl_scenegraph_resort_lights(t_rvx_gl_scenegraph *sg) {
  if (!sg) return KERR_NONE;
  ClientLock hold(sg);
  sg->lights_unsorted = 1;
  return KERR_NONE;
}

t_zel_err rvx_gl_scenegraph_add_material(t_rvx_gl_scenegraph *sg, t_object *material) {
  return addTo(sg, &t_rvx_gl_scenegraph::materials, material);
}
t_zel_err rvx_gl_scenegraph_remove_material(t_rvx_gl_scenegraph *sg, t_object *material) {
  removeFrom(sg, &t_rvx_gl_scenegraph::materials, material);
  return KERR_NONE;
}
t_zel_err rvx_gl_scenegraph_add_environment(t_rvx_gl_scenegraph *sg, t_object *environment) {
  return addTo(sg, &t_rvx_gl_scenegraph::environments, environment);
}
t_zel_err rvx_gl_scenegraph_remove_environment(t_rvx_gl_scenegraph *sg, t_object *environment) {
  removeFrom(sg, &t_rvx_gl_scenegraph::environments, environment);
  return KERR_NONE;
}
t_zel_err rvx_gl_scenegraph_bringtofront_environment(t_rvx_gl_scenegraph *sg, t_object *environment) {
  if (!sg || !environment) return KERR_NONE;
  ClientLock hold(sg);
  if (!contains(sg->environments, environment)) return KERR_NONE;
  linklist_chuckobject(sg->environments, environment);
  linklist_insertindex(sg->environments, environment, 0);
  return KERR_NONE;
}
t_zel_err rvx_gl_scenegraph_add_pass(t_rvx_gl_scenegraph *sg, t_object *pass) {
  return addTo(sg, &t_rvx_gl_scenegraph::passes, pass);
}
t_zel_err rvx_gl_scenegraph_remove_pass(t_rvx_gl_scenegraph *sg, t_object *pass) {
  removeFrom(sg, &t_rvx_gl_scenegraph::passes, pass);
  return KERR_NONE;
}
t_zel_err rvx_gl_scenegraph_add_camera(t_rvx_gl_scenegraph *sg, t_object *camera) {
  return addTo(sg, &t_rvx_gl_scenegraph::cameras, camera);
}
t_zel_err rvx_gl_scenegraph_remove_camera(t_rvx_gl_scenegraph *sg, t_object *camera) {
  if (!sg || !camera) return KERR_NONE;
  ClientLock hold(sg);
  if (removeFrom(sg, &t_rvx_gl_scenegraph::cameras, camera) && sg->current_camera == camera)
    sg->current_camera = nullptr;
  return KERR_NONE;
}

t_object *rvx_gl_scenegraph_get_light(t_rvx_gl_scenegraph *sg, long index) {
  if (!sg) return nullptr;
  if (t_rvx_gl_scenegraph *at = lightsOf(sg)) {
    ClientLock hold(at);
    return index < 0 ? nullptr : static_cast<t_object *>(linklist_getindex(at->lights, index));
  }
  return defaultLight(sg);
}

long rvx_gl_scenegraph_nlights(t_rvx_gl_scenegraph *sg) {
  t_rvx_gl_scenegraph *at = sg ? lightsOf(sg) : nullptr;
  if (!at) return 1;
  ClientLock hold(at);
  return std::max<long>(1, (long)linklist_getsize(at->lights));
}

long rvx_gl_scenegraph_setup_lights(t_rvx_gl_scenegraph *sg) {
  if (!sg) return 0;
  {
    ClientLock hold(sg);
    if (sg->lights_unsorted) {
      linklist_sort(sg->lights, scenegraph_sort_by_layer);
      sg->lights_unsorted = 0;
    }
  }
  return sendLights(sg, vs_setup_light);
}

long rvx_gl_scenegraph_enable_lights(t_rvx_gl_scenegraph *sg) { return sendLights(sg, vs_enable_light); }
long rvx_gl_scenegraph_disable_lights(t_rvx_gl_scenegraph *sg) { return sendLights(sg, vs_disable_light); }

t_zel_err rvx_gl_scenegraph_setup_rendering(t_rvx_gl_scenegraph *sg) {
  if (!sg) return kVekInvp;
  if (!sg->owner) {
    rvx_gl_object_error(&sg->ob, "rvx.gl.scenegraph: setup_rendering, invalid owner");
    return kVekEror;
  }
  if (t_rvx_ob3d *r = rvx_ob3d_get_ob3d(sg->owner)) ob3d_preamble_lighting(r, classFlags(sg->owner), sg, nullptr, 0, nullptr);
  return KERR_NONE;
}

t_zel_err rvx_gl_scenegraph_update_materials(t_rvx_gl_scenegraph *sg) {
  downTheNodes(sg, [](t_rvx_gl_scenegraph *at) {
    for (t_object *m : itemsOf(at->materials)) object_method(m, vs_rebuild);
  });
  return KERR_NONE;
}

void rvx_gl_scenegraph_update_light_definition(t_symbol *name) {
  rebuildWhereHeld(&t_rvx_gl_scenegraph::lights, name);
}

void rvx_gl_scenegraph_update_material_definition(t_symbol *name) {
  rebuildWhereHeld(&t_rvx_gl_scenegraph::materials, name);
}

// Volumes keep no shader of the scene graph's: nothing to regenerate.
void rvx_gl_scenegraph_update_volume_definition(t_symbol *) {}

t_object *rvx_gl_scenegraph_get_environment(t_rvx_gl_scenegraph *sg) {
  NodeWalk walk;
  for (t_rvx_gl_scenegraph *at = sg; at && walk.enter(at);) {
    {
      ClientLock hold(at);
      for (t_object *e : itemsOf(at->environments))
        if (enabled(e)) return e;
    }
    at = fallbackParent(at);
  }
  return nullptr;
}

long rvx_gl_scenegraph_camera_count(t_rvx_gl_scenegraph *sg) {
  if (!sg) return 0;
  ClientLock hold(sg);
  return (long)linklist_getsize(sg->cameras);
}

long rvx_gl_scenegraph_has_active_camera(t_rvx_gl_scenegraph *sg) {
  if (!sg) return 0;
  ClientLock hold(sg);
  for (t_object *c : itemsOf(sg->cameras))
    if (enabled(c)) return 1;
  return 0;
}

t_object *rvx_gl_scenegraph_first_active_camera(t_rvx_gl_scenegraph *sg) {
  if (!sg) return nullptr;
  ClientLock hold(sg);
  if (sg->current_camera) return sg->current_camera;
  for (t_object *c : itemsOf(sg->cameras))
    if (enabled(c)) return c;
  return sg->root_camera;
}

t_object *rvx_gl_scenegraph_first_active_camera_recurse(t_rvx_gl_scenegraph *sg) {
  NodeWalk walk;
  for (t_rvx_gl_scenegraph *at = sg; at && walk.enter(at);) {
    if (t_object *c = rvx_gl_scenegraph_first_active_camera(at)) return c;
    if (vek::scene::ownerOf(at).second != SCENEGRAPH_OWNER_NODE) return nullptr;
    at = vek::scene::parentOf(at);
  }
  return nullptr;
}

t_zel_err rvx_gl_scenegraph_update_cameras(t_rvx_gl_scenegraph *sg) {
  if (!sg) return KERR_NONE;
  ClientLock hold(sg);
  for (t_object *c : itemsOf(sg->cameras))
    if (t_rvx_ob3d *r = rvx_ob3d_get_ob3d(c)) ob3d_dest_dim_set(r, (long)sg->width, (long)sg->height);
  linklist_sort(sg->cameras, scenegraph_sort_by_layer);
  return KERR_NONE;
}

t_zel_err rvx_gl_scenegraph_update_camera_nodes(t_rvx_gl_scenegraph *sg) {
  downTheNodes(sg, [](t_rvx_gl_scenegraph *at) {
    for (t_object *c : itemsOf(at->cameras))
      if (t_rvx_ob3d *r = rvx_ob3d_get_ob3d(c))
        ob3d_update_from_anim_node(r, at, vek::ob3d::nodeInUse(r) == r->anim_internal ? 1 : 0);
  });
  return KERR_NONE;
}

t_object *rvx_gl_scenegraph_get_camera_with_coord(t_rvx_gl_scenegraph *sg, long x, long y) {
  if (!sg) return nullptr;
  ClientLock hold(sg);
  x = clampTo(x, sg->width);
  y = clampTo(y, sg->height);
  if (t_object *c = cameraAt(sg, x, y, true)) return c;
  return cameraAt(sg, x, y, false);
}

t_zel_err rvx_gl_scenegraph_update_shadow_casters(t_rvx_gl_scenegraph *sg) {
  downTheNodes(sg, [](t_rvx_gl_scenegraph *at) {
    t_rvx_gl_scenegraph *p = ownerDrawtoScene(at);
    if (!p) return;
    at->current_camera = p->current_camera;
    std::vector<t_object *> casters;
    for (t_object *light : itemsOf(at->lights))
      if (object_attr_getlong(light, vs_shadows)) casters.push_back(light);
    for (t_object *light : casters) object_method(light, vs_capture_shadowmap, at);
    at->current_camera = nullptr;
  });
  return KERR_NONE;
}

t_zel_err rvx_gl_scenegraph_setboundcalc(t_rvx_gl_scenegraph *sg) {
  downTheNodes(sg, [](t_rvx_gl_scenegraph *at) {
    if (!at->clients) return;
    for (t_object *o : itemsOf(at->clients->draw_list))
      if (!(classFlags(o) & OB3D_SKIP_BOUNDS) && !object_attr_getlong(o, vs_boundcalc))
        object_attr_setlong(o, vs_boundcalc, 1);
  });
  return KERR_NONE;
}

void rvx_gl_scenegraph_update_passes(t_rvx_gl_scenegraph *sg) {
  if (!sg || !sg->owner) return;
  NodeWalk walk;
  // The passes of a scene hear "update" before its nodes' passes; each list
  // is sorted once its nodes are done.
  struct Down {
    static void run(NodeWalk &walk, t_rvx_gl_scenegraph *at, t_object *via) {
      if (!walk.enter(at, via)) return;
      ClientLock hold(at);
      for (t_object *p : itemsOf(at->passes)) object_method(p, vs_update, at->owner);
      if (at->clients)
        for (t_object *node : itemsOf(at->clients->nodes)) {
          t_rvx_gl_scenegraph *q = vek::scene::nodeScene(node);
          if (q && q->owner) run(walk, q, node);
        }
      linklist_sort(at->passes, do_sort_passes);
    }
  };
  Down::run(walk, sg, nullptr);
}

void scenegraph_init_root_objects(t_rvx_gl_scenegraph *sg, t_object *render) {
  if (!sg || !render) return;
  t_symbol *name = sg->context_name ? sg->context_name : vs_empty;
  // Each is made once: a class that cannot make one leaves only its own
  // field empty (and is asked again at the next set-up).
  if (!sg->root_camera) {
    auto *camera = static_cast<t_object *>(rvx_object_new(vs_rvx_gl_camera, name));
    sg->root_camera = camera;
    if (camera) {
      // Held here, apart from the cameras that patchers make.
      rvx_gl_scenegraph_remove_camera(sg, camera);
      object_attr_setlong(camera, vs_enable, 0);
      for (const char *flag : {"rootcam", "locklook", "tripod"}) object_attr_setlong(camera, gensym(flag), 1);
      for (const char *value : {"lens_angle", "near_clip", "far_clip"})
        object_attr_setfloat(camera, gensym(value), object_attr_getfloat(render, gensym(value)));
      object_attr_setlong(camera, vs_ortho, object_attr_getlong(render, vs_ortho));
      copyFloats(render, "camera", camera, "position", 3);
      copyFloats(render, "lookat", camera, "lookat", 3);
      t_symbol *anim = object_attr_getsym(camera, vs_anim);
      if (auto *node = named(anim) ? static_cast<t_object *>(rvx_object_findregistered(anim)) : nullptr) {
        copyFloats(render, "up", node, "up", 3);
        object_method(node, vs_update, nullptr);
      }
    }
  }
  if (!sg->default_light) {
    t_symbol *context = name;
    if (auto *world = static_cast<t_object *>(object_method(render, vs_getworldnode))) {
      t_symbol *world_name = object_attr_getsym(world, vs_name);
      if (named(world_name)) context = world_name;
    }
    auto *light = static_cast<t_object *>(rvx_object_new(vs_rvx_gl_light, context));
    sg->default_light = light;
    if (light) {
      object_attr_setlong(light, vs_enable, 0);
      for (const char *colour : {"light_position", "light_ambient", "light_diffuse", "light_specular"}) {
        float v[4] = {0, 0, 0, 0};
        const long n = (long)object_attr_getfloat_array(render, gensym(colour), 4, v);
        if (n > 0) object_attr_setfloat_array(render, gensym(colour), n, v);
      }
    }
  }
}

}  // extern "C"
