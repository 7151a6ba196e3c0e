// The scene graph of a context name: its record, its client lists, how it
// is found, bound, walked up to its root, closed and freed, and the
// per-frame set-up and draw of its clients.
//
// Every list of the record (the client lists and the six object lists) is
// changed and walked under the recursive client mutex, on whatever thread
// draws; a parent scene graph is locked before the scene graph of a node
// drawing into it.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "rvx/rvx.h"
#include "zel/zel.h"

struct t_rvx_gl_state;
struct t_rvx_ob3d;
struct t_rvx_gl_mouse_record;

struct scenegraph_clients {
  t_linklist *nodes;
  t_linklist *capture_list;
  t_linklist *draw_list;
  t_linklist *ui_list;
  t_linklist *implicit_list;
  t_systhread_mutex mutex;
  t_atom_long order_dirty;
  t_atom_long ui_order_dirty;
  t_atom_long iterating;
};

struct t_rvx_gl_scenegraph {
  t_object ob;
  scenegraph_clients *clients;
  t_linklist *passes;
  t_linklist *lights;
  t_linklist *materials;
  t_linklist *cameras;
  t_linklist *animators;
  t_linklist *environments;
  t_rvx_gl_state *state;
  t_object *owner;
  t_atom_long owner_kind;
  t_atom_long width, height;
  t_atom_long drawing;
  t_atom_long dest_changed_pending;
  t_symbol *context_name;
  t_symbol *bound_symbol;
  t_object *current_camera;
  t_object *root_camera;
  t_object *default_light;
  t_atom_long camera_draw_count;
  t_atom_long second_camera_pass;
  t_atom_long closing;
  t_object *ui_focus;
  t_object *ui_camera;
  t_atom_long priority_animators;
  t_atom_long capture_mode;
  t_symbol *patcher_key;
  char lights_unsorted;
  char drawing_disabled;
  // A client left while a walk ran: the empty check runs once it ends.
  char left_while_iterating;
  // A node drawing into its own scene was reported once.
  char recursion_reported;
};

// Owner kinds.
enum : long { SCENEGRAPH_OWNER_OTHER = 0, SCENEGRAPH_OWNER_RENDER = 1, SCENEGRAPH_OWNER_NODE = 2 };

// The bound-symbol text is built in a buffer of this size.
constexpr size_t kScenegraphSymbolBytes = 255;

namespace vek::scene {

// Holds the recursive client mutex of a scene graph for a scope (nothing
// for null).
class ClientLock {
 public:
  explicit ClientLock(const t_rvx_gl_scenegraph *sg);
  ~ClientLock();
  ClientLock(const ClientLock &) = delete;
  ClientLock &operator=(const ClientLock &) = delete;

 private:
  t_systhread_mutex mutex_;
};

// The elements of a list, in order.
std::vector<t_object *> itemsOf(t_linklist *list);
// The answer buffer of an attribute getter for n atoms: the caller's when
// it holds n, else a new one (the caller frees it); null, with the count 0,
// when that allocation fails.
t_atom *answer(long *count, t_atom **atoms, long n);
// A copy of the clients of draw_list and then capture_list, taken under the
// mutex, for callers that walk them while clients may come and go.
std::vector<t_object *> clientsOf(const t_rvx_gl_scenegraph *sg);
// Whether the object is a client (draw_list or capture_list).
bool hasClient(const t_rvx_gl_scenegraph *sg, t_object *client);
// The owner and its kind, read under the client mutex (the thread that
// draws sets them each frame).
std::pair<t_object *, t_atom_long> ownerOf(const t_rvx_gl_scenegraph *sg);
// The scene graph the owner node draws into, or null (none for a root).
t_rvx_gl_scenegraph *parentOf(t_rvx_gl_scenegraph *sg);
// The patcher-map entries made so far and not dropped.
long patcherMapCount();
// Registers the render's top-level patcher at the first set-up of its
// scene graph.
void registerPatcher(t_rvx_gl_scenegraph *sg, t_object *render);
// Frees the scene graph bound to the symbol when no client, animator or
// owner is left and it is not closing; true when it was freed. During a
// walk it only marks the scene graph, and the walk's end checks again.
bool emptyCheck(t_symbol *bound);
// Runs the check a walk put off, once the walk has ended.
void walkEnded(t_rvx_gl_scenegraph *sg);
// The clients that left while a walk of this thread ran: a walk skips them
// (it walks a copy of its list). Emptied when the outermost walk ends.
std::vector<t_object *> &leftDuringWalk();
int &walkDepth();
// A node reached again while its own scene draws: posted once per scene
// graph, naming the node; the caller draws nothing.
void reportRecursion(t_rvx_gl_scenegraph *sg, t_object *node);
// Calls f for each light that lights the scene graph with its slot, in
// layer order, under the lock of the scene graph whose list it is: its own
// lights, else the first of its parents' that has any, else the root's
// default light alone (slot 0, the flag set). The number of lights.
long visitLights(t_rvx_gl_scenegraph *sg, const std::function<void(t_object *, long, bool)> &f);
// The scene graph of a node client (bound to its name), or null; never
// makes one.
t_rvx_gl_scenegraph *nodeScene(t_object *node);

// The scene graphs one walk through the nodes (or up the parents) has
// reached: a scene graph reached again (nodes drawing into each other) is
// refused with one error, naming the node that led back to it. Each walk
// has its own, so a walk started from within another is not refused.
class NodeWalk {
 public:
  // False when this walk has reached the scene graph already.
  bool enter(t_rvx_gl_scenegraph *sg, t_object *node = nullptr);

 private:
  std::vector<t_rvx_gl_scenegraph *> seen_;
};

// The filter classes of the picker and the handle: "all" and nine empty
// names at first. An object passes when the first is "all", when it has no
// class (or the base's "default"), or when its class is among them; null
// passes.
constexpr int kClassFilters = 10;
void resetClassFilters(t_symbol **filters);
// Resets, then stores up to ten of the symbols given.
void setClassFilters(t_symbol **filters, long argc, t_atom *argv);
t_zel_err getClassFilters(t_symbol *const *filters, long *argc, t_atom **argv);
bool passesClassFilter(t_symbol *const *filters, t_object *o);
// Marks "targetname", "automatic" and "filterclass" invisible, adding
// valueless ones where the class has none, so that a class carrying an
// animator shows patchers neither the animator's nor the base's.
void hideBorrowedAttributes(t_class *c);

// "getscene_dict" of a render or node object: the description of the
// scene graph, kept by the object in *kept (the previous one freed),
// registered under a unique name and answered as "dictionary <name>" in
// the result when there is one; null without a scene graph.
void *answerSceneDict(t_dictionary **kept, t_rvx_gl_scenegraph *sg, long count, t_atom *atoms, t_atom *result);

}  // namespace vek::scene

extern "C" {

extern t_linklist *g_scenegraphs;
extern t_hashtab *g_scenegraphmap;
extern t_rvx_gl_scenegraph *g_current_scenegraph;

t_zel_err rvx_gl_scenegraph_init(void);
t_rvx_gl_scenegraph *rvx_gl_scenegraph_new(void);
void rvx_gl_scenegraph_free(t_rvx_gl_scenegraph *sg);

t_symbol *rvx_gl_scenegraph_getscenegraph_sym(t_symbol *name);
t_rvx_gl_scenegraph *rvx_gl_scenegraph_getscenegraph_if_exists(t_symbol *name);
t_rvx_gl_scenegraph *rvx_gl_scenegraph_getscenegraph(t_symbol *name);
t_rvx_gl_scenegraph *rvx_gl_getscenegraph(t_symbol *name);
t_rvx_gl_scenegraph *rvx_gl_scenegraph_getscenegraph_fromptr(t_object *x);
t_rvx_gl_scenegraph *rvx_gl_scenegraph_get_root(t_rvx_gl_scenegraph *sg);
t_rvx_gl_scenegraph *rvx_gl_scenegraph_get_root_fromptr(t_object *x);
t_object *rvx_gl_scenegraph_get_root_owner(t_rvx_gl_scenegraph *sg);
t_object *rvx_gl_scenegraph_get_owner(t_rvx_gl_scenegraph *sg);
t_rvx_gl_state *rvx_gl_scenegraph_getstate(t_rvx_gl_scenegraph *sg);
t_rvx_gl_state *rvx_gl_scenegraph_get_state(t_rvx_gl_scenegraph *sg);
t_rvx_ob3d *rvx_gl_scenegraph_get_current_ob3d(t_rvx_gl_scenegraph *sg);
void rvx_gl_scenegraph_set_current(t_rvx_gl_scenegraph *sg);
t_symbol *rvx_gl_scenegraph_checkscenegraphmap(t_object *patcher);

t_zel_err rvx_gl_scenegraph_prepare(t_rvx_gl_scenegraph *sg, t_object *owner, t_symbol *name);
t_zel_err rvx_gl_scenegraph_update(t_rvx_gl_scenegraph *sg, t_object *owner);
t_zel_err rvx_gl_scenegraph_close(t_rvx_gl_scenegraph *sg);
void rvx_gl_scenegraph_release_implicit(t_rvx_gl_scenegraph *sg);
void rvx_gl_scenegraph_node_release(t_rvx_gl_scenegraph *sg);

// Client lists (gl_scenegraph_clients.cpp).
t_zel_err rvx_gl_scenegraph_enter(t_rvx_ob3d *r, t_rvx_gl_scenegraph **slot);
t_zel_err rvx_gl_scenegraph_leave(t_rvx_ob3d *r, t_rvx_gl_scenegraph **slot);
t_zel_err rvx_gl_scenegraph_dirty(t_rvx_gl_scenegraph **slot);
t_zel_err ob3d_enter_client_list(t_rvx_ob3d *r, scenegraph_clients *c);
long ob3d_leave_client_list(t_rvx_ob3d *r, scenegraph_clients *c);
long draw_client_cmpfn(void *a, void *b);

// The frame (gl_scenegraph_draw.cpp).
t_zel_err rvx_gl_scenegraph_setup(t_rvx_gl_scenegraph *sg, t_object *render, t_atom_long *dim, long erasing);
t_zel_err rvx_gl_scenegraph_draw(t_rvx_gl_scenegraph *sg, t_object *render, t_symbol *name, t_atom_long *dim,
                                 long layer_flag, long layer);
t_zel_err rvx_gl_scenegraph_draw_clients(t_rvx_gl_scenegraph *sg, t_object *owner, t_symbol *name,
                                         t_atom_long *dim);
t_zel_err rvx_gl_scenegraph_capture_clients(t_rvx_gl_scenegraph *sg, t_object *owner, t_symbol *name,
                                            t_atom_long *dim);
void rvx_gl_scenegraph_cachestate(t_rvx_gl_scenegraph *sg);

// The object lists (gl_scenegraph_lists.cpp).
long scenegraph_sort_by_layer(void *a, void *b);
long do_sort_passes(void *a, void *b);
t_zel_err rvx_gl_scenegraph_add_light(t_rvx_gl_scenegraph *sg, t_object *light);
t_zel_err rvx_gl_scenegraph_remove_light(t_rvx_gl_scenegraph *sg, t_object *light);
t_zel_err rvx_gl_scenegraph_light_changed(t_rvx_gl_scenegraph *sg, t_object *light);
t_zel_err rvx_gl_scenegraph_resort_lights(t_rvx_gl_scenegraph *sg);
t_zel_err rvx_gl_scenegraph_add_material(t_rvx_gl_scenegraph *sg, t_object *material);
t_zel_err rvx_gl_scenegraph_remove_material(t_rvx_gl_scenegraph *sg, t_object *material);
t_zel_err rvx_gl_scenegraph_add_environment(t_rvx_gl_scenegraph *sg, t_object *environment);
t_zel_err rvx_gl_scenegraph_remove_environment(t_rvx_gl_scenegraph *sg, t_object *environment);
t_zel_err rvx_gl_scenegraph_bringtofront_environment(t_rvx_gl_scenegraph *sg, t_object *environment);
t_zel_err rvx_gl_scenegraph_add_pass(t_rvx_gl_scenegraph *sg, t_object *pass);
t_zel_err rvx_gl_scenegraph_remove_pass(t_rvx_gl_scenegraph *sg, t_object *pass);
t_zel_err rvx_gl_scenegraph_add_camera(t_rvx_gl_scenegraph *sg, t_object *camera);
t_zel_err rvx_gl_scenegraph_remove_camera(t_rvx_gl_scenegraph *sg, t_object *camera);

t_object *rvx_gl_scenegraph_get_light(t_rvx_gl_scenegraph *sg, long index);
long rvx_gl_scenegraph_nlights(t_rvx_gl_scenegraph *sg);
long rvx_gl_scenegraph_setup_lights(t_rvx_gl_scenegraph *sg);
long rvx_gl_scenegraph_enable_lights(t_rvx_gl_scenegraph *sg);
long rvx_gl_scenegraph_disable_lights(t_rvx_gl_scenegraph *sg);
t_zel_err rvx_gl_scenegraph_setup_rendering(t_rvx_gl_scenegraph *sg);
t_zel_err rvx_gl_scenegraph_update_materials(t_rvx_gl_scenegraph *sg);
void rvx_gl_scenegraph_update_light_definition(t_symbol *name);
void rvx_gl_scenegraph_update_material_definition(t_symbol *name);
void rvx_gl_scenegraph_update_volume_definition(t_symbol *name);
t_object *rvx_gl_scenegraph_get_environment(t_rvx_gl_scenegraph *sg);
long rvx_gl_scenegraph_camera_count(t_rvx_gl_scenegraph *sg);
long rvx_gl_scenegraph_has_active_camera(t_rvx_gl_scenegraph *sg);
t_object *rvx_gl_scenegraph_first_active_camera(t_rvx_gl_scenegraph *sg);
t_object *rvx_gl_scenegraph_first_active_camera_recurse(t_rvx_gl_scenegraph *sg);
t_zel_err rvx_gl_scenegraph_update_cameras(t_rvx_gl_scenegraph *sg);
t_zel_err rvx_gl_scenegraph_update_camera_nodes(t_rvx_gl_scenegraph *sg);
t_object *rvx_gl_scenegraph_get_camera_with_coord(t_rvx_gl_scenegraph *sg, long x, long y);
t_zel_err rvx_gl_scenegraph_update_shadow_casters(t_rvx_gl_scenegraph *sg);
t_zel_err rvx_gl_scenegraph_setboundcalc(t_rvx_gl_scenegraph *sg);
// Each frame's set-up without erase: the passes hear "update" and are
// sorted, here and down the nodes.
void rvx_gl_scenegraph_update_passes(t_rvx_gl_scenegraph *sg);
void scenegraph_init_root_objects(t_rvx_gl_scenegraph *sg, t_object *render);

// Mouse dispatch, focus and ray tests (gl_scenegraph_ui.cpp).
// "do_ui": 0, or "EROR" when no camera (nor a root camera) is found.
t_zel_err rvx_gl_scenegraph_do_ui(t_rvx_gl_scenegraph *sg, t_rvx_gl_mouse_record *mouse, void *unused);
t_object *rvx_gl_scenegraph_get_uicam(t_rvx_gl_scenegraph *sg);
// The holder when another object holds the focus, else the object.
t_object *rvx_gl_scenegraph_grab_uifocus(t_rvx_gl_scenegraph *sg, t_object *o);
t_zel_err rvx_gl_scenegraph_release_uifocus(t_rvx_gl_scenegraph *sg, t_object *o);
t_zel_err rvx_gl_scenegraph_dirty_ui(t_rvx_gl_scenegraph *sg);
// The nearest drawn object whose "aabb" the ray (near point, far point)
// meets, or null.
t_object *rvx_gl_scenegraph_raytest_closest(t_rvx_gl_scenegraph *sg, const float *ray);

// Animators (anim_animator.cpp).
// Tries every waiting animator; non-null when one joined.
void *rvx_gl_scenegraph_check_animators(void);
t_zel_err rvx_gl_scenegraph_add_animator(t_rvx_gl_scenegraph *sg, t_object *animator, t_symbol **context);
t_zel_err rvx_gl_scenegraph_remove_animator(t_rvx_gl_scenegraph *sg, t_object *animator);
t_zel_err rvx_anim_animator_init(void);
t_zel_err rvx_gl_picker_init(void);

// Scene descriptions (gl_scenegraph_dict.cpp). One request serves a whole
// walk: the dictionary being written, the options, and the typed section
// being written.
struct description_flags {
  t_dictionary *dict;
  bool internal, modified_attrs, all_attrs;
  bool cameras, lights, materials, passes;
  // The scene graphs described so far.
  vek::scene::NodeWalk *walk;
};
// A new dictionary the caller owns.
t_dictionary *rvx_gl_scenegraph_getscenedict(t_rvx_gl_scenegraph *sg, long count, t_atom *atoms);
void scenegraph_get_description(t_rvx_gl_scenegraph *sg, description_flags *req);
void scenegraph_get_clientobdict(t_object *o, description_flags *req);
void scenegraph_get_subnodedict(t_object *node, description_flags *req);
void scenegraph_clientob_writetransformtodict(t_object *o, t_dictionary *d);
void scenegraph_clientob_writeattrs(t_object *o, t_object *box, t_dictionary *d, long modified_attrs);

}  // extern "C"
