// What the engine takes of the scene-graph subsystem until its registry and
// its clients-and-drawing pieces land.
//
// The scene graph of a context name is a record bound to the symbol
// "rvx_r3nd3r_" followed by the name, made on demand: name, kind, owner,
// size, GL state (none until the emulated GL state exists), the "drawing
// disabled" byte and one client list in layer order under its mutex with a
// changed flag. "setup" stores the destination size and render object;
// "draw" hands them to every 3D client and sends "drawimmediate" to every
// automatic, enabled client. Its GL state is made at the first draw that has
// a context current and freed with it. A node's scene (kind 2) is drawn by
// its node through the client pass; it has no scene dictionary yet.
//
// Cameras and lights: the scene's active cameras are its enabled clients of
// class "rvx_gl_camera"; it has no default camera, no default light, no
// environment and no passes until the camera, light and pass pieces land, so
// the light calls switch no light and the draw falls back on light 0 of the
// state. A context's own scene graph has its render object set the view and
// the light before its clients draw (`ob3d_renderer_begin`, `_end`).
#pragma once

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "rvx/rvx.h"
#include "zel/zel.h"

struct t_rvx_gl_state;
struct t_rvx_gl_context;
struct t_rvx_ob3d;
extern "C" {
void rvx_gl_state_shader_cache_init(void);
t_rvx_gl_state *rvx_gl_state_create(t_object *owner);
t_zel_err rvx_gl_state_destroy(t_rvx_gl_state *state);
t_rvx_gl_context *rvx_gl_get_context(void);
t_rvx_ob3d *rvx_ob3d_get_ob3d(t_object *x);
void ob3d_dest_dim_set(t_rvx_ob3d *r, long width, long height);
void ob3d_render_ptr_set(t_rvx_ob3d *r, t_object *render);
long ob3d_dirty_get(t_rvx_ob3d *r);
void ob3d_dirty_set(t_rvx_ob3d *r, long value);
void *ob3d_renderer_begin(t_object *render, void *state);
void ob3d_renderer_end(t_object *render, void *state, void *token);
}

struct t_rvx_gl_scenegraph {
  t_object ob;
  t_symbol *name;
  long kind;  // 1 a context's own, 2 a node's
  t_object *owner;
  long width, height;
  void *state;
  char drawing_disabled;
  char closed;
  t_object *render;
  t_object *active_camera;
  t_object *default_camera;
  t_object *default_light;
  struct Clients {
    std::mutex mutex;
    std::vector<t_object *> list;
    bool changed = false;
  } *clients;
};

namespace vek::scene {

inline void *scenegraph_class = nullptr;
inline t_rvx_gl_scenegraph *current_scenegraph = nullptr;

template <typename F>
method asMethodOf(F f) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

inline void *scenegraphNew() {
  auto *x = static_cast<t_rvx_gl_scenegraph *>(rvx_object_alloc(scenegraph_class));
  if (x) x->clients = new t_rvx_gl_scenegraph::Clients();
  return x;
}

inline void scenegraphFree(t_rvx_gl_scenegraph *x) {
  if (current_scenegraph == x) current_scenegraph = nullptr;
  if (x->state) rvx_gl_state_destroy(static_cast<t_rvx_gl_state *>(x->state));
  if (x->name) {
    std::string bound = std::string("rvx_r3nd3r_") + x->name->s_name;
    t_symbol *s = gensym(bound.c_str());
    if (s->s_thing == &x->ob) s->s_thing = nullptr;
  }
  delete x->clients;
}

inline bool scenegraphClassReady() {
  if (scenegraph_class) return true;
  void *c = rvx_class_new(gensym("rvx_gl_scenegraph"), asMethodOf(scenegraphNew), asMethodOf(scenegraphFree),
                          sizeof(t_rvx_gl_scenegraph), 0L);
  if (!c) return false;
  rvx_class_register(c);
  scenegraph_class = c;
  // The scene graph's class set-up readies the state-shader generator.
  rvx_gl_state_shader_cache_init();
  return true;
}

// A client's attribute, or the fallback when it has none.
inline t_atom_long clientFlag(t_object *client, const char *name, t_atom_long fallback) {
  t_symbol *s = gensym(name);
  return object_attr_get(client, s) ? object_attr_getlong(client, s) : fallback;
}

}  // namespace vek::scene

extern "C" {

inline t_symbol *rvx_gl_scenegraph_getscenegraph_sym(t_symbol *name) {
  if (!name || !name->s_name[0]) return nullptr;
  return gensym((std::string("rvx_r3nd3r_") + name->s_name).c_str());
}

inline t_rvx_gl_scenegraph *rvx_gl_scenegraph_getscenegraph_if_exists(t_symbol *name) {
  t_symbol *bound = rvx_gl_scenegraph_getscenegraph_sym(name);
  if (!bound || !bound->s_thing) return nullptr;
  if (rvx_object_classname(bound->s_thing) != gensym("rvx_gl_scenegraph")) return nullptr;
  return reinterpret_cast<t_rvx_gl_scenegraph *>(bound->s_thing);
}

// Null name: the current one; empty: null; else made when missing.
inline t_rvx_gl_scenegraph *rvx_gl_scenegraph_getscenegraph(t_symbol *name) {
  if (!name) return vek::scene::current_scenegraph;
  if (!name->s_name[0]) return nullptr;
  if (t_rvx_gl_scenegraph *sg = rvx_gl_scenegraph_getscenegraph_if_exists(name)) return sg;
  t_symbol *bound = rvx_gl_scenegraph_getscenegraph_sym(name);
  if (bound->s_thing || !vek::scene::scenegraphClassReady()) return nullptr;
  auto *sg = static_cast<t_rvx_gl_scenegraph *>(rvx_object_new(gensym("rvx_gl_scenegraph")));
  if (!sg) return nullptr;
  sg->name = name;
  sg->kind = 1;
  bound->s_thing = &sg->ob;
  return sg;
}

inline t_rvx_gl_scenegraph *rvx_gl_getscenegraph(t_symbol *name) { return rvx_gl_scenegraph_getscenegraph(name); }

// The scene graph of an object's "drawto" name.
inline t_rvx_gl_scenegraph *rvx_gl_scenegraph_getscenegraph_fromptr(t_object *x) {
  return x ? rvx_gl_scenegraph_getscenegraph_if_exists(object_attr_getsym(x, gensym("drawto"))) : nullptr;
}

inline t_object *rvx_gl_scenegraph_get_root(t_rvx_gl_scenegraph *sg) { return sg ? sg->owner : nullptr; }

inline t_object *rvx_gl_scenegraph_get_root_fromptr(t_object *x) {
  return rvx_gl_scenegraph_get_root(rvx_gl_scenegraph_getscenegraph_fromptr(x));
}

// Adds the client in layer order, making the scene graph of the name when
// the reference holds none.
inline t_zel_err rvx_gl_scenegraph_enter(t_object *client, t_symbol *name, t_rvx_gl_scenegraph **ref) {
  if (!client || !ref) return KERR_BADPTR;
  if (!*ref) *ref = rvx_gl_scenegraph_getscenegraph(name);
  if (!*ref) return KERR_GENERIC;
  auto &c = *(*ref)->clients;
  std::lock_guard<std::mutex> hold(c.mutex);
  const t_atom_long layer = vek::scene::clientFlag(client, "layer", 0);
  auto at = std::find_if(c.list.begin(), c.list.end(),
                         [&](t_object *o) { return vek::scene::clientFlag(o, "layer", 0) > layer; });
  c.list.insert(at, client);
  c.changed = true;
  return KERR_NONE;
}

inline t_zel_err rvx_gl_scenegraph_leave(t_object *client, t_rvx_gl_scenegraph **ref) {
  if (!ref || !*ref) {
    error("rvx_gl_scenegraph: client remove from empty list!");
    return (t_zel_err)(('E' << 24) | ('R' << 16) | ('O' << 8) | 'R');
  }
  bool empty;
  {
    auto &c = *(*ref)->clients;
    std::lock_guard<std::mutex> hold(c.mutex);
    c.list.erase(std::remove(c.list.begin(), c.list.end(), client), c.list.end());
    c.changed = true;
    empty = c.list.empty();
  }
  if (empty && !(*ref)->owner) {
    object_free(*ref);
    *ref = nullptr;
  }
  return KERR_NONE;
}

inline void rvx_gl_scenegraph_set_current(t_rvx_gl_scenegraph *sg) { vek::scene::current_scenegraph = sg; }

inline void rvx_gl_scenegraph_dirty(t_rvx_gl_scenegraph *sg) {
  if (!sg) return;
  std::lock_guard<std::mutex> hold(sg->clients->mutex);
  sg->clients->changed = true;
}

inline void rvx_gl_scenegraph_close(t_rvx_gl_scenegraph *sg) {
  if (!sg) return;
  sg->drawing_disabled = 0;
  sg->closed = 1;
  sg->owner = nullptr;
  sg->render = nullptr;
}

inline void *rvx_gl_scenegraph_get_state(t_rvx_gl_scenegraph *sg) { return sg ? sg->state : nullptr; }

inline void rvx_gl_scenegraph_update(t_rvx_gl_scenegraph *sg, t_object *render) {
  if (sg) sg->render = render;
}

// The destination size and render object of the next draw.
inline void rvx_gl_scenegraph_setup(t_rvx_gl_scenegraph *sg, t_object *render, long width, long height) {
  if (!sg) return;
  sg->closed = 0;
  sg->render = render;
  sg->width = width;
  sg->height = height;
}

// The GL state, made when first asked for with a context current.
inline void *rvx_gl_scenegraph_state(t_rvx_gl_scenegraph *sg) {
  if (!sg) return nullptr;
  if (!sg->state && rvx_gl_get_context()) sg->state = rvx_gl_state_create(&sg->ob);
  return sg->state;
}

// The client pass: each 3D client gets the size and render object, then
// automatic, enabled clients draw. The scene being drawn is current
// meanwhile (a node's pass nests in its parent's).
inline void rvx_gl_scenegraph_draw_clients(t_rvx_gl_scenegraph *sg, t_object *, t_symbol *, const t_atom_long *dim) {
  if (!sg || sg->drawing_disabled) return;
  std::vector<t_object *> clients;
  {
    std::lock_guard<std::mutex> hold(sg->clients->mutex);
    clients = sg->clients->list;
  }
  if (dim) {
    sg->width = (long)dim[0];
    sg->height = (long)dim[1];
  }
  rvx_gl_scenegraph_state(sg);
  t_rvx_gl_scenegraph *outer = vek::scene::current_scenegraph;
  vek::scene::current_scenegraph = sg;
  static t_symbol *drawimmediate = gensym("drawimmediate");
  for (t_object *c : clients) {
    if (t_rvx_ob3d *r = rvx_ob3d_get_ob3d(c)) {
      ob3d_dest_dim_set(r, sg->width, sg->height);
      ob3d_render_ptr_set(r, sg->render);
    }
    if (vek::scene::clientFlag(c, "automatic", 1) && vek::scene::clientFlag(c, "enable", 1))
      object_method(c, drawimmediate);
    if (t_rvx_ob3d *r = rvx_ob3d_get_ob3d(c))
      if (ob3d_dirty_get(r)) {
        object_method(c, gensym("dest_changed"));
        ob3d_dirty_set(r, 0);
      }
  }
  vek::scene::current_scenegraph = outer;
}

inline void rvx_gl_scenegraph_draw(t_rvx_gl_scenegraph *sg) {
  if (!sg) return;
  const t_atom_long dim[2] = {sg->width, sg->height};
  void *state = rvx_gl_scenegraph_state(sg);
  void *token = sg->owner && state ? ob3d_renderer_begin(sg->owner, state) : nullptr;
  rvx_gl_scenegraph_draw_clients(sg, sg->owner, sg->name, dim);
  if (token) ob3d_renderer_end(sg->owner, state, token);
}

// Cameras: the enabled "rvx_gl_camera" clients, in list order.
inline t_object *rvx_gl_scenegraph_first_active_camera(t_rvx_gl_scenegraph *sg) {
  if (!sg) return nullptr;
  static t_symbol *camera = gensym("rvx_gl_camera");
  std::lock_guard<std::mutex> hold(sg->clients->mutex);
  for (t_object *c : sg->clients->list)
    if (object_classname(c) == camera && vek::scene::clientFlag(c, "enable", 1)) return c;
  return nullptr;
}

inline long rvx_gl_scenegraph_has_active_camera(t_rvx_gl_scenegraph *sg) {
  return rvx_gl_scenegraph_first_active_camera(sg) ? 1 : 0;
}

// The scene graph a node's scene draws into, or null for a context's own.
inline t_rvx_gl_scenegraph *rvx_gl_scenegraph_parent(t_rvx_gl_scenegraph *sg) {
  if (!sg || sg->kind != 2 || !sg->owner) return nullptr;
  return rvx_gl_scenegraph_getscenegraph_fromptr(sg->owner);
}

inline t_object *rvx_gl_scenegraph_first_active_camera_recurse(t_rvx_gl_scenegraph *sg) {
  for (int depth = 0; sg && depth < 32; ++depth, sg = rvx_gl_scenegraph_parent(sg))
    if (t_object *c = rvx_gl_scenegraph_first_active_camera(sg)) return c;
  return nullptr;
}

// Cameras have no viewports yet: the first active camera holds every point.
inline t_object *rvx_gl_scenegraph_get_camera_with_coord(t_rvx_gl_scenegraph *sg, float, float) {
  return rvx_gl_scenegraph_first_active_camera(sg);
}

// No light objects yet: none is set up or switched.
inline long rvx_gl_scenegraph_setup_lights(t_rvx_gl_scenegraph *) { return 0; }
inline long rvx_gl_scenegraph_enable_lights(t_rvx_gl_scenegraph *) { return 0; }
inline long rvx_gl_scenegraph_disable_lights(t_rvx_gl_scenegraph *) { return 0; }
inline t_zel_err rvx_gl_scenegraph_setup_rendering(t_rvx_gl_scenegraph *) { return KERR_NONE; }
inline t_object *rvx_gl_scenegraph_get_environment(t_rvx_gl_scenegraph *) { return nullptr; }

// A node going: its scene loses its owner and goes when it has no clients.
inline void rvx_gl_scenegraph_node_release(t_rvx_gl_scenegraph *sg) {
  if (!sg) return;
  sg->owner = nullptr;
  sg->render = nullptr;
  bool empty;
  {
    std::lock_guard<std::mutex> hold(sg->clients->mutex);
    empty = sg->clients->list.empty();
  }
  if (empty) object_free(sg);
}

inline t_dictionary *rvx_gl_scenegraph_getscenedict(t_rvx_gl_scenegraph *, long, t_atom *) { return nullptr; }

}  // extern "C"
