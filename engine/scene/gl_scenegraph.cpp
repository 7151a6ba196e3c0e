// The scene-graph class "rvx_gl_scenegraph": its registration, how a scene
// graph is found by context name, made and bound, walked up to its root,
// told its owner, closed and freed, and the table that maps a top-level
// patcher to the scene graph of its render context.
#include <cstdio>
#include <cstring>

#include "engine/core/gl_ffp_internal.h"
#include "engine/core/gl_internal.h"
#include "engine/core/gl_state_internal.h"
#include "engine/core/gl_symbols.h"
#include "engine/core/ob3d_internal.h"
#include "engine/scene/scenegraph_internal.h"

// Every scene graph made by rvx_gl_scenegraph_new is in this list until rvx_gl_scenegraph_free
// takes it out.
t_linklist *g_scenegraphs = nullptr;
// Keyed by the printed address of a render's scene graph, not by patcher, so a patcher is found by
// searching the entries. registerPatcher allocates an entry and dropPatcherKey frees it.
t_hashtab *g_scenegraphmap = nullptr;
// The answer of rvx_gl_scenegraph_getscenegraph for a null name. It holds no reference, so the
// free routine clears it.
t_rvx_gl_scenegraph *g_current_scenegraph = nullptr;

namespace {

// Set only once registration has succeeded. Until then rvx_gl_scenegraph_new returns null and the
// init routine may be called again.
void *g_class = nullptr;
t_symbol *s_scenegraph, *s_render, *s_node, *s_empty;

// A top-level patcher and the scene graph to report for it.
struct patcher_map_entry {
  t_object *patcher;
  // Can differ from the scene graph whose address is the key when the render has a world node, and
  // becomes null when the scene graph it points to is freed first.
  t_rvx_gl_scenegraph *scenegraph;
};
// Holds for two 8-byte pointers, so a 32-bit build stops here.
static_assert(sizeof(patcher_map_entry) == 16, "patcher map entry");

// A null symbol and the empty symbol both count as having no name.
bool named(t_symbol *s) { return s && s->s_name[0]; }

t_rvx_gl_scenegraph *asScenegraph(void *o) {
  // The class name is compared before the cast because a symbol's s_thing can hold an object of
  // another class.
  if (!o || rvx_object_classname(o) != s_scenegraph) return nullptr;
  return static_cast<t_rvx_gl_scenegraph *>(o);
}

t_linklist *newList() {
  t_linklist *l = linklist_new();
  // The lists hold engine objects they never free.
  if (l) linklist_flags(l, 2);
  return l;
}

void freeList(t_linklist *l) {
  if (l) linklist_chuck(l);
}

long kindOf(t_object *owner) {
  t_symbol *cls = owner ? rvx_object_classname(owner) : nullptr;
  return cls == s_render ? SCENEGRAPH_OWNER_RENDER : cls == s_node ? SCENEGRAPH_OWNER_NODE : SCENEGRAPH_OWNER_OTHER;
}

// The scene graph of an object's "drawto" name, or null.
t_rvx_gl_scenegraph *drawtoScene(t_object *o) {
  // This only looks the name up. An object without a usable name, or whose context has no scene
  // graph yet, gives null and nothing is created.
  return o ? rvx_gl_scenegraph_getscenegraph_if_exists(object_attr_getsym(o, vs_drawto)) : nullptr;
}

// The owner to tell that the scene graph closes: a render owner, or the
// owner of the scene graph reached through the owners' "drawto" names.
t_object *closeRootOwner(t_rvx_gl_scenegraph *sg) {
  // A node's scene graph whose owner draws to "b", where "b" belongs to a render, takes two rounds
  // and returns that render. The limit of 64 ends the walk when nodes draw into each other in a
  // ring.
  for (int depth = 0; sg && depth < 64; ++depth) {
    if (!sg->owner) return nullptr;
    if (sg->owner_kind == SCENEGRAPH_OWNER_RENDER) return sg->owner;
    t_rvx_gl_scenegraph *next = drawtoScene(sg->owner);
    // A node that draws into its own scene has no higher owner, so it is the one to tell.
    if (next == sg) return sg->owner;
    sg = next;
  }
  // Reached when a "drawto" name leads to no scene graph or when the walk hits its limit. The
  // callers then skip the messages that need a root owner.
  return nullptr;
}

// Sends a message without arguments (or one pointer) to every client of
// draw_list and then capture_list, under the mutex. Clients may leave while
// they hear it: only those still in the list are sent to.
void sendClients(t_rvx_gl_scenegraph *sg, t_symbol *message, void *arg, bool with_arg) {
  vek::scene::ClientLock hold(sg);
  scenegraph_clients *c = sg->clients;
  // The former value is put back at the end rather than zero, so a send nested inside another walk
  // does not end the outer walk's mark.
  const t_atom_long was = c->iterating;
  // While this is set emptyCheck refuses to free the scene graph, so a handler that makes the last
  // client leave cannot destroy the lists being walked.
  c->iterating = 1;
  for (t_linklist *list : {c->draw_list, c->capture_list}) {
    for (t_object *o : vek::scene::itemsOf(list)) {
      if (linklist_objptr2index(list, o) < 0) continue;
      // The flag is needed because null is a meaningful argument: render_ptr is sent with null to
      // say that there is no render any more, while dest_closing takes no argument.
      if (with_arg)
        object_method(o, message, arg);
      else
        object_method(o, message);
    }
  }
  c->iterating = was;
}

void sendAnimators(t_rvx_gl_scenegraph *sg, t_symbol *message) {
  // Only the copying happens under the mutex. The messages go out after it is released, unlike in
  // sendClients.
  std::vector<t_object *> copy;
  {
    vek::scene::ClientLock hold(sg);
    copy = vek::scene::itemsOf(sg->animators);
  }
  for (t_object *a : copy) object_method(a, message, sg);
}

// Covers draw_list only, and passes over clients that have no ob3d part.
void markDrawListDirty(t_rvx_gl_scenegraph *sg) {
  vek::scene::ClientLock hold(sg);
  for (t_object *o : vek::scene::itemsOf(sg->clients->draw_list))
    if (t_rvx_ob3d *r = rvx_ob3d_get_ob3d(o)) ob3d_dirty_set(r, 1);
}

// Match function for hashtab_findfirst, where 1 ends the search. Patchers are compared by address,
// so the caller must pass a top-level one.
long entryOfPatcher(void *value, void *patcher) {
  auto *e = static_cast<patcher_map_entry *>(value);
  return e && e->patcher == patcher ? 1 : 0;
}

long entryOfScenegraph(void *value, void *sg) {
  auto *e = static_cast<patcher_map_entry *>(value);
  return e && e->scenegraph == sg ? 1 : 0;
}

// Removes the entry this scene graph registered under its own address. Entries of other scene
// graphs that merely point to it are left for rvx_gl_scenegraph_free. With the empty key set for
// hide_implicit there is no entry and only the key is reset.
void dropPatcherKey(t_rvx_gl_scenegraph *sg) {
  if (g_scenegraphmap && named(sg->patcher_key)) {
    void *value = nullptr;
    hashtab_lookup(g_scenegraphmap, sg->patcher_key, reinterpret_cast<t_object **>(&value));
    if (value) {
      // The entry is plain memory from sysmem_newptr, so it is taken out of the table first and
      // then freed by hand.
      hashtab_chuckkey(g_scenegraphmap, sg->patcher_key);
      sysmem_freeptr(value);
    }
  }
  // A null key lets registerPatcher register this scene graph again at a later set-up.
  sg->patcher_key = nullptr;
}

t_object *topPatcher(t_object *p) {
  // Climbs until a patcher has no parent. The limit guards against a ring of parents; when it is
  // reached, the patcher arrived at is returned.
  for (int depth = 0; p && depth < 256; ++depth) {
    auto *up = static_cast<t_object *>(object_attr_getobj(p, vs_parentpatcher));
    if (!up) return p;
    p = up;
  }
  return p;
}

void *scenegraphNew() { return rvx_gl_scenegraph_new(); }

}  // namespace

namespace vek::scene {

// Gives a getter room for n atoms. A caller's array with count 3 serves n = 2 and count becomes 2;
// with count 1 and n = 4 a new array of four is put in *atoms.
t_atom *answer(long *count, t_atom **atoms, long n) {
  if (!count || !atoms) return nullptr;
  if (!(*count >= n && *atoms)) {
    *atoms = static_cast<t_atom *>(sysmem_newptr((long)sizeof(t_atom) * n));
    if (!*atoms) {
      *count = 0;
      return nullptr;
    }
  }
  *count = n;
  return *atoms;
}

}  // namespace vek::scene

namespace vek::scene {

// Returns a copy, so the caller can go on while the list changes. It takes no lock itself: where
// other threads may alter the list, hold a ClientLock around the call.
std::vector<t_object *> itemsOf(t_linklist *list) {
  std::vector<t_object *> out;
  const t_atom_long n = list ? linklist_getsize(list) : 0;
  if (n <= 0) return out;
  out.resize((size_t)n);
  const t_atom_long got = linklist_makearray(list, reinterpret_cast<void **>(out.data()), (long)n);
  // Cut to the number really delivered, so no null slots from the first resize remain at the end.
  out.resize(got > 0 ? (size_t)got : 0);
  return out;
}

// Does nothing for a scene graph that is null or has no clients or mutex. The mutex must outlive
// the lock, so a scene graph may not be freed while a ClientLock on it is in scope.
ClientLock::ClientLock(const t_rvx_gl_scenegraph *sg)
    : mutex_(sg && sg->clients ? sg->clients->mutex : nullptr) {
  if (mutex_) systhread_mutex_lock(mutex_);
}

ClientLock::~ClientLock() {
  if (mutex_) systhread_mutex_unlock(mutex_);
}

// Draw clients come first, then capturing ones. Both lists are copied under one hold of the mutex,
// so a client changing lists is not caught halfway.
std::vector<t_object *> clientsOf(const t_rvx_gl_scenegraph *sg) {
  std::vector<t_object *> out;
  if (!sg || !sg->clients) return out;
  ClientLock hold(sg);
  for (t_linklist *list : {sg->clients->draw_list, sg->clients->capture_list})
    for (t_object *o : itemsOf(list)) out.push_back(o);
  return out;
}

// Lets a caller walking a copy from clientsOf check that a client has not left since the copy was
// made.
bool hasClient(const t_rvx_gl_scenegraph *sg, t_object *client) {
  if (!sg || !sg->clients || !client) return false;
  ClientLock hold(sg);
  return linklist_objptr2index(sg->clients->draw_list, client) >= 0 ||
         linklist_objptr2index(sg->clients->capture_list, client) >= 0;
}

std::pair<t_object *, t_atom_long> ownerOf(const t_rvx_gl_scenegraph *sg) {
  if (!sg) return {nullptr, SCENEGRAPH_OWNER_OTHER};
  ClientLock hold(sg);
  return {sg->owner, sg->owner_kind};
}

// One step up, where rvx_gl_scenegraph_get_root takes them all. A node that draws into its own
// scene makes this return sg itself, so a caller that loops must test for that.
t_rvx_gl_scenegraph *parentOf(t_rvx_gl_scenegraph *sg) {
  const auto owner = ownerOf(sg);
  if (!owner.first || owner.second == SCENEGRAPH_OWNER_RENDER) return nullptr;
  return drawtoScene(owner.first);
}

long patcherMapCount() { return g_scenegraphmap ? (long)hashtab_getsize(g_scenegraphmap) : 0; }

// The first set-up of a render scene graph registers the render's top-level
// patcher (the set-up calls it with the render object).
void registerPatcher(t_rvx_gl_scenegraph *sg, t_object *render) {
  if (!sg || sg->owner_kind != SCENEGRAPH_OWNER_RENDER || sg->patcher_key || !g_scenegraphmap) return;
  t_rvx_ob3d *r = rvx_ob3d_get_ob3d(render);
  if (!r || !r->patcher) return;
  // The empty key marks the scene graph as handled without a map entry: it is not null, so later
  // set-ups return at the first check, and checkscenegraphmap finds nothing for this render.
  if (object_attr_getlong(render, vs_hide_implicit)) {
    sg->patcher_key = s_empty;
    return;
  }
  auto *e = static_cast<patcher_map_entry *>(sysmem_newptr(sizeof(patcher_map_entry)));
  if (!e) return;
  e->patcher = topPatcher(r->patcher);
  e->scenegraph = sg;
  char key[64];
  // The address is unique among living scene graphs, so two renders in one top-level patcher each
  // get their own entry.
  std::snprintf(key, sizeof key, "%p", static_cast<void *>(sg));
  sg->patcher_key = gensym(key);
  // With a world node, objects in the patcher are led to the world's scene graph instead of the
  // render's. The lookup creates that scene graph if its name has none yet.
  if (auto *world = static_cast<t_object *>(object_method(render, vs_getworldnode)))
    e->scenegraph = rvx_gl_scenegraph_getscenegraph(object_attr_getsym(world, vs_name));
  hashtab_storeflags(g_scenegraphmap, sg->patcher_key, reinterpret_cast<t_object *>(e), 1);
}

// Frees the scene graph bound to the symbol when nothing uses it any more.
bool emptyCheck(t_symbol *bound) {
  if (!named(bound)) return false;
  t_rvx_gl_scenegraph *sg = asScenegraph(bound->s_thing);
  if (!sg || !sg->clients) return false;
  {
    ClientLock hold(sg);
    if (sg->clients->iterating) {
      // Leaves a note so that walkEnded repeats the check once the walk is over.
      sg->left_while_iterating = 1;
      return false;
    }
    // Clients, animators, a running close or an owner each keep it alive. Callers that want it
    // freed must therefore clear closing and owner first.
    if (linklist_getsize(sg->clients->draw_list) || linklist_getsize(sg->clients->capture_list) ||
        linklist_getsize(sg->animators) || sg->closing || sg->owner)
      return false;
  }
  // The lock's block has ended by now, which it must, since freeing the scene graph also frees the
  // mutex.
  object_free(sg);
  return true;
}

}  // namespace vek::scene

extern "C" {

t_zel_err rvx_gl_scenegraph_init(void) {
  if (g_class) return KERR_NONE;
  s_scenegraph = vs_rvx_gl_scenegraph;
  s_render = vs_rvx_gl_render;
  s_node = vs_rvx_gl_node;
  s_empty = vs_empty;
  using vek::glMethod;
  void *c = rvx_class_new(s_scenegraph, glMethod(scenegraphNew), glMethod(rvx_gl_scenegraph_free),
                          sizeof(t_rvx_gl_scenegraph), 0L);
  if (!c) return kVekEror;
  static const struct {
    method fn;
    const char *selector;
  } kMethods[] = {
      {glMethod(rvx_gl_scenegraph_prepare), "prepare"},
      {glMethod(rvx_gl_scenegraph_setup), "setup"},
      {glMethod(rvx_gl_scenegraph_draw), "draw"},
      {glMethod(rvx_gl_scenegraph_do_ui), "do_ui"},
      {glMethod(rvx_gl_scenegraph_update), "update"},
      {glMethod(rvx_gl_scenegraph_close), "close"},
      {glMethod(rvx_gl_scenegraph_getstate), "getstate"},
      {glMethod(rvx_gl_scenegraph_release_implicit), "release_implicit"},
      {glMethod(rvx_gl_scenegraph_camera_count), "camera_count"},
      {glMethod(rvx_gl_scenegraph_has_active_camera), "has_active_camera"},
      {glMethod(rvx_gl_scenegraph_get_camera_with_coord), "get_camera_with_coord"},
      {glMethod(rvx_gl_scenegraph_update_cameras), "update_cameras"},
      {glMethod(rvx_gl_scenegraph_get_current_ob3d), "get_current_ob3d"},
      {glMethod(rvx_gl_scenegraph_get_owner), "get_owner"},
      {glMethod(rvx_gl_scenegraph_get_root_owner), "get_root_owner"},
      {glMethod(rvx_gl_scenegraph_get_uicam), "get_uicam"},
      {glMethod(rvx_gl_scenegraph_raytest_closest), "raytest_closest"},
      {glMethod(rvx_gl_scenegraph_add_animator), "add_animator"},
      {glMethod(rvx_gl_scenegraph_remove_animator), "remove_animator"},
      {glMethod(rvx_gl_scenegraph_dirty_ui), "dirty_ui"},
      {glMethod(rvx_gl_scenegraph_grab_uifocus), "grab_uifocus"},
      {glMethod(rvx_gl_scenegraph_release_uifocus), "release_uifocus"},
  };
  for (const auto &m : kMethods) rvx_class_addmethod(c, m.fn, m.selector, RVX_METHOD_CANT, 0L);
  // The results are dropped on purpose: gensym returns the same symbol for the same text, so this
  // only makes the symbols exist early.
  for (const char *s : {"enable", "layer", "render_ptr", "dest_dim", "drawimmediate", "dest_changed", "dest_closing",
                        "do_ob3d_ui", "setup_light", "enable_light", "disable_light", "rebuild", "update",
                        "set_viewport", "vp_dim", "out_name", "capture", "aabb", "priority", "ui_priority",
                        "transform_reset", "ui_ray", "set_ui_ray", "notify_capture", "rvx_gl_node", "rvx_gl_light",
                        "rvx_gl_pass", "rvx_gl_fbo_texture", "rvx_gl_camera", "rvx_gl_context_view"})
    gensym(s);
  rvx_class_register(c);
  g_class = c;
  g_scenegraphs = newList();
  g_scenegraphmap = hashtab_new(0);
  rvx_gl_state_shader_cache_init();
  return KERR_NONE;
}

// The new scene graph is listed but bound to no symbol; rvx_gl_scenegraph_getscenegraph does the
// binding. If the clients block cannot be allocated it is still returned, so users of sg->clients
// test it for null.
t_rvx_gl_scenegraph *rvx_gl_scenegraph_new(void) {
  if (!g_class) return nullptr;
  auto *sg = static_cast<t_rvx_gl_scenegraph *>(rvx_object_alloc(g_class));
  if (!sg) return nullptr;
  auto *c = static_cast<scenegraph_clients *>(sysmem_newptrclear(sizeof(scenegraph_clients)));
  sg->clients = c;
  if (c) {
    c->nodes = newList();
    c->capture_list = newList();
    c->draw_list = newList();
    c->ui_list = newList();
    c->implicit_list = newList();
    // One thread must be able to take this mutex more than once: rvx_gl_scenegraph_update holds it
    // while calling clientsOf, which locks it again.
    systhread_mutex_new(&c->mutex, 2);
  }
  sg->passes = newList();
  sg->lights = newList();
  sg->materials = newList();
  sg->cameras = newList();
  sg->animators = newList();
  sg->environments = newList();
  sg->state = rvx_gl_state_create(&sg->ob);
  sg->dest_changed_pending = 1;
  sg->context_name = s_empty;
  // The empty symbol stands for "not bound". named() rejects it, so neither emptyCheck nor the
  // free routine follows it.
  sg->bound_symbol = s_empty;
  if (g_scenegraphs) linklist_append(g_scenegraphs, sg);
  return sg;
}

void rvx_gl_scenegraph_free(t_rvx_gl_scenegraph *sg) {
  if (!sg) return;
  if (g_scenegraphs) linklist_chuckobject(g_scenegraphs, sg);
  // No binding, current pointer or map entry may outlive it.
  if (named(sg->bound_symbol) && sg->bound_symbol->s_thing == &sg->ob) sg->bound_symbol->s_thing = nullptr;
  if (g_current_scenegraph == sg) g_current_scenegraph = nullptr;
  dropPatcherKey(sg);
  if (g_scenegraphmap) {
    void *value = nullptr;
    // These are entries of other renders whose world node led here. They stay in the table, since
    // their own key still owns them. Clearing the pointer also stops the entry from matching,
    // which is what ends the loop.
    while (hashtab_findfirst(g_scenegraphmap, &value, entryOfScenegraph, sg) == KERR_NONE && value) {
      static_cast<patcher_map_entry *>(value)->scenegraph = nullptr;
      value = nullptr;
    }
  }
  // The root objects go first: they may still leave the lists as they go.
  if (sg->root_camera) object_free(sg->root_camera);
  if (sg->default_light) object_free(sg->default_light);
  // The camera and the light are gone, and current_camera may have pointed to the same camera, so
  // all three are cleared together.
  sg->root_camera = sg->default_light = sg->current_camera = nullptr;
  if (scenegraph_clients *c = sg->clients) {
    freeList(c->nodes);
    freeList(c->capture_list);
    freeList(c->draw_list);
    freeList(c->ui_list);
    freeList(c->implicit_list);
    if (c->mutex) systhread_mutex_free(c->mutex);
    sysmem_freeptr(c);
    sg->clients = nullptr;
  }
  for (t_linklist **l : {&sg->passes, &sg->lights, &sg->materials, &sg->cameras, &sg->animators, &sg->environments}) {
    freeList(*l);
    *l = nullptr;
  }
  if (sg->state) rvx_gl_state_destroy(sg->state);
  sg->state = nullptr;
}

// A name whose bound-symbol text would not fit its buffer has no symbol:
// a cut text would let two contexts share one scene graph.
t_symbol *rvx_gl_scenegraph_getscenegraph_sym(t_symbol *name) {
  if (!named(name)) return nullptr;
  char text[kScenegraphSymbolBytes];
  // The name "ctx" becomes "rvx_r3nd3r_ctx". snprintf returns the length without the closing zero,
  // so a result equal to the buffer size is already too long.
  const int n = std::snprintf(text, sizeof text, "rvx_r3nd3r_%s", name->s_name);
  if (n < 0 || (size_t)n >= sizeof text) return nullptr;
  return gensym(text);
}

t_rvx_gl_scenegraph *rvx_gl_scenegraph_getscenegraph_if_exists(t_symbol *name) {
  t_symbol *bound = rvx_gl_scenegraph_getscenegraph_sym(name);
  return bound ? asScenegraph(bound->s_thing) : nullptr;
}

// Null means the current scene graph, while an empty name gives null. Any other name gives its
// scene graph, made on first use, so use the if_exists variant where a lookup must not create one.
t_rvx_gl_scenegraph *rvx_gl_scenegraph_getscenegraph(t_symbol *name) {
  if (!name) return g_current_scenegraph;
  if (!named(name)) return nullptr;
  t_symbol *bound = rvx_gl_scenegraph_getscenegraph_sym(name);
  if (!bound) {
    error("rvx_gl_scenegraph: the context name %.64s... is too long", name->s_name);
    return nullptr;
  }
  if (t_rvx_gl_scenegraph *sg = asScenegraph(bound->s_thing)) return sg;
  // Something else is bound under the name: it is not taken over.
  if (bound->s_thing) return nullptr;
  t_rvx_gl_scenegraph *sg = rvx_gl_scenegraph_new();
  if (!sg) return nullptr;
  bound->s_thing = &sg->ob;
  sg->context_name = name;
  sg->bound_symbol = bound;
  return sg;
}

t_rvx_gl_scenegraph *rvx_gl_getscenegraph(t_symbol *name) { return rvx_gl_scenegraph_getscenegraph(name); }

// Goes by the symbol the object is bound to, not by its "drawto" name as drawtoScene does.
t_rvx_gl_scenegraph *rvx_gl_scenegraph_getscenegraph_fromptr(t_object *x) {
  t_rvx_ob3d *r = x ? rvx_ob3d_get_ob3d(x) : nullptr;
  if (!r || !named(r->binding)) return nullptr;
  return asScenegraph(r->binding->s_thing);
}

t_rvx_gl_scenegraph *rvx_gl_scenegraph_get_root(t_rvx_gl_scenegraph *sg) {
  for (int depth = 0; sg && depth < 64; ++depth) {
    const auto owner = vek::scene::ownerOf(sg);
    // A scene graph without an owner counts as a root here, whereas closeRootOwner gives up on it.
    if (!owner.first || owner.second == SCENEGRAPH_OWNER_RENDER) return sg;
    t_rvx_gl_scenegraph *up = drawtoScene(owner.first);
    if (up == sg) return sg;
    sg = up;
  }
  return nullptr;
}

t_rvx_gl_scenegraph *rvx_gl_scenegraph_get_root_fromptr(t_object *x) {
  t_rvx_gl_scenegraph *sg = drawtoScene(x);
  return sg ? rvx_gl_scenegraph_get_root(sg) : nullptr;
}

t_object *rvx_gl_scenegraph_get_root_owner(t_rvx_gl_scenegraph *sg) {
  t_rvx_gl_scenegraph *root = rvx_gl_scenegraph_get_root(sg);
  return root ? root->owner : nullptr;
}

t_object *rvx_gl_scenegraph_get_owner(t_rvx_gl_scenegraph *sg) { return sg ? sg->owner : nullptr; }

t_rvx_gl_state *rvx_gl_scenegraph_getstate(t_rvx_gl_scenegraph *sg) { return sg ? sg->state : nullptr; }
t_rvx_gl_state *rvx_gl_scenegraph_get_state(t_rvx_gl_scenegraph *sg) { return rvx_gl_scenegraph_getstate(sg); }

t_rvx_ob3d *rvx_gl_scenegraph_get_current_ob3d(t_rvx_gl_scenegraph *sg) {
  return sg && sg->state ? static_cast<t_rvx_ob3d *>(sg->state->current_ob3d) : nullptr;
}

void rvx_gl_scenegraph_set_current(t_rvx_gl_scenegraph *sg) { g_current_scenegraph = sg; }

t_symbol *rvx_gl_scenegraph_checkscenegraphmap(t_object *patcher) {
  if (!patcher || !g_scenegraphmap) return nullptr;
  void *value = nullptr;
  // The result code is not needed, because value stays null when no entry matches.
  hashtab_findfirst(g_scenegraphmap, &value, entryOfPatcher, topPatcher(patcher));
  auto *e = static_cast<patcher_map_entry *>(value);
  return e && e->scenegraph ? e->scenegraph->context_name : nullptr;
}

t_zel_err rvx_gl_scenegraph_prepare(t_rvx_gl_scenegraph *sg, t_object *owner, t_symbol *name) {
  if (!sg) return kVekInvp;
  // A null owner only detaches: kind, name and symbol keep their last values.
  sg->owner = owner;
  if (!owner) return KERR_NONE;
  sg->owner_kind = kindOf(owner);
  sg->context_name = name ? name : s_empty;
  t_symbol *bound = rvx_gl_scenegraph_getscenegraph_sym(sg->context_name);
  // Records the symbol but does not point it at this scene graph.
  sg->bound_symbol = bound ? bound : s_empty;
  return KERR_NONE;
}

t_zel_err rvx_gl_scenegraph_update(t_rvx_gl_scenegraph *sg, t_object *owner) {
  if (!sg) return kVekInvp;
  sg->owner = owner;
  if (!owner || !sg->clients) return KERR_NONE;
  vek::scene::ClientLock hold(sg);
  t_atom dim[2];
  atom_setlong(dim, sg->width);
  atom_setlong(dim + 1, sg->height);
  const std::vector<t_object *> clients = vek::scene::clientsOf(sg);
  // Every client hears the size before any client hears the new render pointer.
  for (t_object *o : clients) object_method_typed(o, vs_dest_dim, 2, dim, nullptr);
  // A handler may have made clients leave since the copy was taken, so membership is checked
  // before each message.
  for (t_object *o : clients)
    if (vek::scene::hasClient(sg, o)) object_method(o, vs_render_ptr, owner);
  return KERR_NONE;
}

// Reports success only when a root owner was found, but the clean-up at the end runs either way.
// The scene graph may be freed by the time this returns.
t_zel_err rvx_gl_scenegraph_close(t_rvx_gl_scenegraph *sg) {
  if (!sg) return kVekInvp;
  // Nodes drawing into each other close each other: a scene graph already
  // closing is not closed again.
  if (sg->closing) return KERR_NONE;
  // Besides stopping a second close, the flag keeps emptyCheck from freeing the scene graph when
  // the messages below make its last client leave.
  sg->closing = 1;
  // Setting up the root owner can change the current context, so the caller's is put back before
  // returning.
  t_rvx_gl_context *saved = rvx_gl_get_context();
  dropPatcherKey(sg);
  t_zel_err result = kVekEror;
  if (t_object *root = closeRootOwner(sg)) {
    object_method(root, vs_setup);
    if (sg->clients) {
      sendClients(sg, vs_dest_closing, nullptr, false);
      sendClients(sg, vs_render_ptr, nullptr, true);
      markDrawListDirty(sg);
    }
    sg->dest_changed_pending = 1;
    if (sg->state)
      for (t_object *&axis : sg->state->axis_geometry) {
        if (axis) object_free(axis);
        axis = nullptr;
      }
    // Set again because a handler may have called release_implicit or node_release on this scene
    // graph, and both clear the flag.
    sg->closing = 1;
    sendAnimators(sg, vs_scenegraph_closing);
    result = KERR_NONE;
  }
  sg->closing = 1;
  // Freed while closing is still set, so their leaving the lists cannot free the scene graph under
  // this function.
  if (sg->root_camera) object_free(sg->root_camera);
  if (sg->default_light) object_free(sg->default_light);
  sg->root_camera = sg->default_light = sg->current_camera = nullptr;
  rvx_gl_set_context(saved);
  sg->drawing_disabled = 0;
  sg->closing = 0;
  sg->owner = nullptr;
  sg->owner_kind = SCENEGRAPH_OWNER_OTHER;
  // Must come after closing and owner are cleared, as either would block it. Nothing may touch sg
  // afterwards; result is a local.
  vek::scene::emptyCheck(sg->bound_symbol);
  return result;
}

void rvx_gl_scenegraph_release_implicit(t_rvx_gl_scenegraph *sg) {
  if (!sg) return;
  sg->closing = 1;
  if (sg->clients) sendClients(sg, vs_release_implicit, nullptr, false);
  sg->closing = 0;
  sg->owner = nullptr;
  vek::scene::emptyCheck(sg->bound_symbol);
}

void rvx_gl_scenegraph_node_release(t_rvx_gl_scenegraph *sg) {
  if (!sg) return;
  sg->closing = 1;
  sendAnimators(sg, vs_scenegraph_closing);
  sg->closing = 0;
  if (sg->clients) {
    t_rvx_gl_context *saved = rvx_gl_get_context();
    if (t_object *root = closeRootOwner(sg)) {
      object_method(root, vs_setup);
      sendClients(sg, vs_dest_closing, nullptr, false);
      sendClients(sg, vs_render_ptr, nullptr, true);
      markDrawListDirty(sg);
      rvx_gl_set_context(saved);
    }
    // When no root owner was found this is the only word the clients get that their render is
    // gone.
    sendClients(sg, vs_render_ptr, nullptr, true);
  }
  sg->owner = nullptr;
  sg->dest_changed_pending = 1;
  // Kept last because it may free the scene graph.
  rvx_gl_scenegraph_release_implicit(sg);
}

}  // extern "C"

namespace vek::scene {

void walkEnded(t_rvx_gl_scenegraph *sg) {
  if (!sg || !sg->left_while_iterating || (sg->clients && sg->clients->iterating)) return;
  // Cleared before the check, since emptyCheck may free the scene graph. If an outer walk is still
  // running the flag stays set for that walk's end.
  sg->left_while_iterating = 0;
  emptyCheck(sg->bound_symbol);
}

}  // namespace vek::scene
