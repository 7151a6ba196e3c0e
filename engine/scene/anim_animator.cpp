// The animator ("rvx_anim_animator"): drives a target object from the
// scene graph of its drawing context. Once joined, the target hears
// "update_anim" every frame, "anim_mouse" for each mouse event (with the
// mouse focus taken around it) and, when asked, "ui_key" and "ui_keyup".
// An animator that belongs to no scene graph waits in a list that every
// set-up of a render scene graph retries.
#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <vector>

#include "engine/core/gl_internal.h"
#include "engine/core/gl_symbols.h"
#include "engine/core/ob3d_internal.h"
#include "engine/scene/scenegraph_internal.h"

namespace {
// A null symbol and the empty symbol both count as no name, so unset fields can hold `s_empty`.
bool named(t_symbol *s) { return s && s->s_name[0]; }

struct t_rvx_anim_animator {
  t_object ob;
  t_object *target;
  t_symbol *name;
  t_symbol *targetname;
  t_symbol *drawto;
  t_symbol *root_context;
  t_atom_long automatic;
  // Time of the last update sent to the target, in milliseconds; 0 makes the next update report no
  // elapsed time.
  t_atom_long last_update;
  // Nonzero when `drawto` was set through its attribute. Otherwise `drawto` is derived from the
  // target's links: it is checked each frame and cleared on leaving.
  t_atom_long drawto_explicit;
  t_atom_long sendkeys, sendmouse, priority, ui_priority, overridefocus;
  float camdistance;
  // Read by a rival animator in mGrabIfCloser: a nonzero `firstclick` means this holder can lose
  // the focus to a closer one. A nonzero `mousedown` keeps the focus between mouse events.
  t_atom_long firstclick, mousedown;
  t_object *box;
  // A loop of "anim" links was posted once.
  char loop_reported;
};

// Set as the last step of the init function, which also uses it to tell that the class exists.
void *g_class = nullptr;
t_symbol *s_empty;

// The waiting animators. Walks take a copy and skip any animator that left
// (or was freed) meanwhile.
std::recursive_mutex g_wait_mutex;
// Created by the first wait. It and the target map below are both guarded by the mutex above.
std::vector<t_object *> *g_anim_freelist = nullptr;
// Every animator by its target, for reading a focus holder's grip.
std::map<t_object *, t_rvx_anim_animator *> g_by_target;

bool waiting(t_object *a) {
  std::lock_guard<std::recursive_mutex> hold(g_wait_mutex);
  return g_anim_freelist && std::find(g_anim_freelist->begin(), g_anim_freelist->end(), a) != g_anim_freelist->end();
}
// An animator is listed once however often it is sent to wait, so a retry handles it once.
void wait(t_rvx_anim_animator *x) {
  std::lock_guard<std::recursive_mutex> hold(g_wait_mutex);
  if (!g_anim_freelist) g_anim_freelist = new std::vector<t_object *>();
  if (std::find(g_anim_freelist->begin(), g_anim_freelist->end(), &x->ob) == g_anim_freelist->end())
    g_anim_freelist->push_back(&x->ob);
}
void stopWaiting(t_object *a) {
  std::lock_guard<std::recursive_mutex> hold(g_wait_mutex);
  if (g_anim_freelist) g_anim_freelist->erase(std::remove(g_anim_freelist->begin(), g_anim_freelist->end(), a),
                                              g_anim_freelist->end());
}

// Accepts an animator or the target of one. The scene graph stores targets as focus holders, so
// most lookups by holder need the map.
t_rvx_anim_animator *animatorOf(void *o) {
  if (!o) return nullptr;
  if (rvx_object_classname(o) == vs_rvx_anim_animator) return static_cast<t_rvx_anim_animator *>(o);
  std::lock_guard<std::recursive_mutex> hold(g_wait_mutex);
  auto it = g_by_target.find(static_cast<t_object *>(o));
  return it == g_by_target.end() ? nullptr : it->second;
}

// Gives null for a missing attribute and for an empty value alike, so callers have one case to
// handle.
t_symbol *symAttr(t_object *o, const char *name) {
  if (!o || !object_attr_get(o, gensym(name))) return nullptr;
  t_symbol *s = object_attr_getsym(o, gensym(name));
  return named(s) ? s : nullptr;
}

// The drawing context of a scene graph's owner (its first "drawto").
t_symbol *ownerDrawto(t_rvx_gl_scenegraph *sg) {
  t_object *owner = sg ? sg->owner : nullptr;
  if (!owner) return nullptr;
  t_rvx_ob3d *r = rvx_ob3d_get_ob3d(owner);
  // An owner with an ob3d record is read directly; other owners are asked through their attribute.
  t_symbol *d = r ? r->drawto[0] : symAttr(owner, "drawto");
  return named(d) ? d : nullptr;
}

// Walks up from s to the scene graph that heads its tree: one without an
// owner, one a render owns, or one whose owner draws into itself. Null
// when the way breaks or loops.
t_rvx_gl_scenegraph *rootOf(t_rvx_gl_scenegraph *s, bool make) {
  vek::scene::NodeWalk walk;
  while (s) {
    // Records the nodes visited, so a chain of owners that comes back on itself ends here rather
    // than running forever.
    if (!walk.enter(s, s->owner)) return nullptr;
    if (!s->owner || s->owner_kind == SCENEGRAPH_OWNER_RENDER) return s;
    t_symbol *d = ownerDrawto(s);
    t_rvx_gl_scenegraph *up = d ? (make ? rvx_gl_scenegraph_getscenegraph(d)
                                        : rvx_gl_scenegraph_getscenegraph_if_exists(d))
                                : nullptr;
    if (up == s) return s;
    s = up;
  }
  return nullptr;
}

t_atom_long priorityOf(void *o) { return o ? object_attr_getlong(o, vs_priority) : 0; }
// Gives 1 only when a's priority is strictly lower than b's; equal priorities give 0.
long animator_priority_cmpfn(void *a, void *b) { return priorityOf(a) < priorityOf(b) ? 1 : 0; }

bool contains(t_linklist *l, void *o) { return l && linklist_objptr2index(l, o) >= 0; }

// ---- the drawing context an object belongs to

// Links followed before a chain counts as a loop.
constexpr int kMaxDrawtoLinks = 64;

// Looks at one object at a time: its own "drawto" first, or, if it has no such attribute, the
// "drawto" of the object named by its "target" or "model_name". When neither yields a name, it
// moves on to the object named by "anim". An object whose "drawto" exists but is empty goes
// straight to "anim". Null means the chain ended without a context.
t_symbol *recursive_get_drawto(t_rvx_anim_animator *x, t_object *o) {
  for (int step = 0; o; ++step) {
    // 64 objects are examined at most. The error is posted once per animator, because the frame
    // update and each retry come through here again.
    if (step == kMaxDrawtoLinks) {
      if (!x->loop_reported)
        rvx_object_error(&x->ob, "the \"anim\" links from %s loop: no drawing context",
                         named(x->targetname) ? x->targetname->s_name : "?");
      x->loop_reported = 1;
      return nullptr;
    }
    if (object_attr_get(o, vs_drawto)) {
      if (t_symbol *d = symAttr(o, "drawto")) return d;
    } else if (object_attr_get(o, vs_target)) {
      t_symbol *n = symAttr(o, "target");
      if (!n) n = symAttr(o, "model_name");
      if (auto *t = n ? static_cast<t_object *>(rvx_object_findregistered(n)) : nullptr)
        if (t_symbol *d = symAttr(t, "drawto")) return d;
    }
    t_symbol *anim = symAttr(o, "anim");
    if (!anim) return nullptr;
    // A name that is not registered gives null and ends the loop, and the animator goes without a
    // context for now.
    o = static_cast<t_object *>(rvx_object_findregistered(anim));
  }
  return nullptr;
}

void touchDrawto(t_rvx_anim_animator *x) {
  if (x->target) rvx_attr_user_touch(x->target, vs_drawto);
}

// ---- joining and leaving

void leave(t_rvx_anim_animator *x) {
  // If the scene graph is gone already there is nothing to take back from it, but a derived
  // `drawto` still has to be cleared below.
  if (t_rvx_gl_scenegraph *sg = rvx_gl_scenegraph_getscenegraph_if_exists(x->drawto)) {
    rvx_gl_scenegraph_release_uifocus(sg, x->target);
    rvx_gl_scenegraph_remove_animator(sg, &x->ob);
    if (x->sendkeys && named(x->root_context)) rvx_object_detach(x->root_context, &x->ob);
  }
  // A derived context is forgotten so that the next tryJoin works it out afresh; an explicit one
  // is kept so that the animator returns to the same place.
  if (!x->drawto_explicit) {
    x->drawto = s_empty;
    touchDrawto(x);
  }
}

void backToWaiting(t_rvx_anim_animator *x) {
  if (named(x->drawto)) leave(x);
  wait(x);
}

// True when the animator joined a scene graph.
bool tryJoin(t_rvx_anim_animator *x) {
  t_symbol *d = named(x->drawto) ? x->drawto : nullptr;
  if (!d) {
    auto *o = named(x->targetname) ? static_cast<t_object *>(rvx_object_findregistered(x->targetname)) : nullptr;
    d = o ? recursive_get_drawto(x, o) : nullptr;
    if (!d) return false;
  }
  // Does not create a scene graph: an animator waits for one rather than bringing it about.
  t_rvx_gl_scenegraph *sg = rvx_gl_scenegraph_getscenegraph_if_exists(d);
  if (!sg) return false;
  t_symbol *context = s_empty;
  if (rvx_gl_scenegraph_add_animator(sg, &x->ob, &context) != KERR_NONE) return false;
  // Stored only once the join has succeeded, because a named `drawto` makes other methods treat
  // the animator as a member.
  x->drawto = d;
  touchDrawto(x);
  x->root_context = context;
  // The first update after joining passes no time.
  x->last_update = 0;
  // Attaching to the root context is what brings its key notifications to mNotify.
  if (x->sendkeys && named(context)) rvx_object_attach(context, &x->ob);
  stopWaiting(&x->ob);
  return true;
}

// ---- messages

void *animatorNew(t_object *target, t_symbol *name);
void animatorFree(t_rvx_anim_animator *x);

// Moves the registration from the old name to the new one, together with the box's attachment. A
// name that is already registered is refused before anything has changed.
t_zel_err nameSet(t_rvx_anim_animator *x, t_object *, long argc, t_atom *argv) {
  if (argc < 1 || !argv || atom_gettype(argv) != atomtype_sym) return KERR_NONE;
  t_symbol *name = atom_getsym(argv);
  if (name == x->name) return KERR_NONE;
  if (named(name) && rvx_object_findregistered(name)) {
    rvx_object_error(&x->ob, "name %s already in use. multiple bindings not allowed", name->s_name);
    return kVekEror;
  }
  // Has to happen while `x->name` still holds the old name, as the box is attached under it.
  if (x->box && named(x->name)) rvx_object_detach(x->name, x->box);
  if (x->target) {
    rvx_object_unregister(x->target);
    auto *registered = static_cast<t_object *>(rvx_object_register(x->target, name));
    if (!registered) return kVekEror;
    // Registering may hand back another object than the one given. That object becomes the target,
    // and the map is keyed again so that animatorOf finds this animator through it.
    if (registered != x->target) {
      std::lock_guard<std::recursive_mutex> hold(g_wait_mutex);
      g_by_target.erase(x->target);
      g_by_target[registered] = x;
    }
    x->target = registered;
  }
  x->name = name;
  if (x->box) {
    rvx_object_attach(name, x->box);
    zel_rvx_obex_rvxob_set(x->box, x->target);
  }
  if (x->target) object_method(x->target, vs_set_name, name);
  return KERR_NONE;
}

t_zel_err targetnameSet(t_rvx_anim_animator *x, t_object *, long argc, t_atom *argv) {
  if (argc < 1 || !argv) return KERR_NONE;
  t_symbol *value = atom_getsym(argv);
  if (value == x->targetname) return KERR_NONE;
  x->targetname = value;
  // The derived context depends on the target name, so the animator leaves and waits to be
  // resolved again. With an explicit context the name has no bearing on where it belongs.
  if (!x->drawto_explicit) backToWaiting(x);
  return KERR_NONE;
}

t_zel_err drawtoSet(t_rvx_anim_animator *x, t_object *, long argc, t_atom *argv) {
  t_symbol *value = argc > 0 && argv && atom_gettype(argv) == atomtype_sym ? atom_getsym(argv) : s_empty;
  if (value == x->drawto) return KERR_NONE;
  // Leaving must come before the new value is stored, because leave finds the old scene graph
  // through `x->drawto`.
  if (named(x->drawto)) leave(x);
  x->drawto = value;
  // An empty value returns the animator to deriving its context from the target.
  x->drawto_explicit = named(value) ? 1 : 0;
  // Only queues the animator; the join itself happens at the next
  // rvx_gl_scenegraph_check_animators.
  wait(x);
  return KERR_NONE;
}

t_zel_err uiPrioritySet(t_rvx_anim_animator *x, t_object *, long argc, t_atom *argv) {
  if (argc < 1 || !argv) return KERR_NONE;
  const t_atom_long value = atom_getlong(argv);
  if (value == x->ui_priority) return KERR_NONE;
  x->ui_priority = value;
  if (t_rvx_gl_scenegraph *sg = named(x->drawto) ? rvx_gl_scenegraph_getscenegraph_if_exists(x->drawto) : nullptr) {
    rvx_gl_scenegraph_dirty(&sg);
    // The animator's place is in its root's list.
    rvx_gl_scenegraph_dirty_ui(rvx_gl_scenegraph_get_root(sg));
  }
  return KERR_NONE;
}

t_zel_err sendkeysSet(t_rvx_anim_animator *x, t_object *, long argc, t_atom *argv) {
  if (argc < 1 || !argv) return KERR_NONE;
  const t_atom_long value = atom_getlong(argv);
  // Only a change between zero and nonzero matters here: going from 1 to 2 must not attach a
  // second time. Before joining there is no context to attach to, and tryJoin does it later from
  // the stored value.
  if ((value != 0) != (x->sendkeys != 0) && named(x->root_context) && rvx_object_findregistered(x->root_context)) {
    if (value)
      rvx_object_attach(x->root_context, &x->ob);
    else
      rvx_object_detach(x->root_context, &x->ob);
  }
  x->sendkeys = value;
  return KERR_NONE;
}

void *mUpdate(t_rvx_anim_animator *x, void *pass) {
  const t_atom_long now = gettime();
  const long k = (long)(t_ptr_int)pass;
  if (!x->target || !x->automatic) return nullptr;
  // The two conditions split animators so that each is updated in one pass per frame: priority
  // 1000 runs in pass 2, 999 in pass 1.
  if (!((k == 2 && x->priority > 999) || (k == 1 && x->priority < 1000))) return nullptr;
  // Links can change at any time, so a derived context is worked out again each frame. If it
  // differs from the one joined, the animator goes back to waiting and this frame's update is
  // dropped.
  if (!x->drawto_explicit) {
    auto *o = named(x->targetname) ? static_cast<t_object *>(rvx_object_findregistered(x->targetname)) : nullptr;
    if (!o || recursive_get_drawto(x, o) != x->drawto) {
      backToWaiting(x);
      return nullptr;
    }
  }
  // A target without an update (the picker) is not told each frame.
  const method answers = object_getmethod(x->target, vs_update_anim);
  if (!answers || answers == vek::glMethod(method_false)) return nullptr;
  // Milliseconds to seconds: 16 ms since the last update give 0.016.
  const double dt = x->last_update ? (double)(now - x->last_update) * 0.001 : 0.0;
  x->last_update = now;
  t_atom a;
  atom_setfloat(&a, dt);
  t_atom rv;
  atom_setlong(&rv, 0);
  return (void *)(t_ptr_int)object_method_typed(x->target, vs_update_anim, 1, &a, &rv);
}

// Leaves while the scene graph can still be found, then queues for whichever one comes next.
void *mClosing(t_rvx_anim_animator *x) {
  backToWaiting(x);
  return nullptr;
}

// Takes the focus, passes the event on and gives the focus back, unless `mousedown` is set; then
// it is kept, so a drag goes on reaching the same target.
void *mDoUi(t_rvx_anim_animator *x, float *ray, t_rvx_gl_mouse_record *mouse) {
  if (!x->target || !x->sendmouse) return nullptr;
  t_rvx_gl_scenegraph *sg = nullptr;
  // With `overridefocus` set, `sg` stays null, which skips both the taking and the release, and
  // the target hears the event whoever holds the focus.
  if (named(x->drawto) && !x->overridefocus) sg = rvx_gl_scenegraph_getscenegraph_if_exists(x->drawto);
  // Grabbing returns the holder. If that is another object, this target is not told.
  if (sg && rvx_gl_scenegraph_grab_uifocus(sg, x->target) != x->target) return nullptr;
  object_method(x->target, vs_anim_mouse, ray, mouse);
  // The target may have left its scene graph meanwhile: the focus is given
  // back only where it is still held.
  if (sg && !x->mousedown && rvx_gl_scenegraph_getscenegraph_if_exists(x->drawto) == sg)
    rvx_gl_scenegraph_release_uifocus(sg, x->target);
  return nullptr;
}

// A key's low byte as a symbol; bytes above 127 are Latin-1 characters,
// written as UTF-8 so the symbol saves as text.
t_symbol *keySymbol(t_atom_long code) {
  const unsigned char c = (unsigned char)(code & 0xff);
  char text[3] = {0, 0, 0};
  if (c < 0x80) {
    text[0] = (char)c;
  } else {
    text[0] = (char)(0xc0 | (c >> 6));
    text[1] = (char)(0x80 | (c & 0x3f));
  }
  return gensym(text);
}

// Handles key messages from the root context attached in tryJoin or sendkeysSet. It asks the
// sender for the key's details and forwards one symbol to the target.
t_zel_err mNotify(t_rvx_anim_animator *x, t_symbol *, t_symbol *msg, void *sender, void *) {
  static t_symbol *s_keydown = vs_keydown, *s_keyup = vs_keyup, *s_info = vs_get_key_info;
  if ((msg != s_keydown && msg != s_keyup) || !x->target || !x->sendkeys || !sender) return KERR_NONE;
  t_atom rv;
  atom_setlong(&rv, 0);
  // Marks the result as empty, so a sender that reports success without filling it in is caught by
  // the type check.
  rv.a_type = atomtype_nothing;
  if (object_method_typed(sender, s_info, 0, nullptr, &rv) != KERR_NONE || atom_gettype(&rv) != atomtype_obj)
    return KERR_NONE;
  auto *array = static_cast<t_atomarray *>(atom_getobj(&rv));
  long n = 0;
  t_atom *av = nullptr;
  atomarray_getatoms(array, &n, &av);
  // The key code is the second element, so a shorter array is dropped without a message.
  if (n > 1) {
    t_atom key;
    atom_setsym(&key, keySymbol(atom_getlong(av + 1)));
    object_method_typed(x->target, msg == s_keydown ? vs_ui_key : vs_ui_keyup, 1, &key, nullptr);
  }
  // The array was handed over with the reply and is freed here, whether or not it held a key.
  object_free(array);
  return KERR_NONE;
}

void *mRegister(t_rvx_anim_animator *x, t_symbol *name) { return rvx_object_register(x, name); }

void *mGetScenegraph(t_rvx_anim_animator *x) {
  return named(x->drawto) ? rvx_gl_scenegraph_getscenegraph_if_exists(x->drawto) : nullptr;
}

// Returns 1 when this target ends up with the focus. A holder gives way only if its `firstclick`
// is set and this animator is strictly nearer: 2.0 takes it from 5.0, while two at 5.0 leave it
// where it is.
void *mGrabIfCloser(t_rvx_anim_animator *x, t_rvx_gl_scenegraph *g) {
  if (!g) return nullptr;
  t_object *h = rvx_gl_scenegraph_grab_uifocus(g, x->target);
  if (h == x->target) return (void *)1;
  t_rvx_anim_animator *other = animatorOf(h);
  // A holder with an animator is read from its fields; one without is asked through its
  // attributes.
  const bool first = other ? other->firstclick != 0 : object_attr_getlong(h, vs_firstclick) != 0;
  const float distance = other ? other->camdistance : (float)object_attr_getfloat(h, vs_camdistance);
  if (first && x->camdistance < distance) {
    // The focus must be free first, since a grab while it is held just returns the present holder.
    rvx_gl_scenegraph_release_uifocus(g, h);
    rvx_gl_scenegraph_grab_uifocus(g, x->target);
    return (void *)1;
  }
  return nullptr;
}

void *mSetMaxobj(t_rvx_anim_animator *x, t_object *box) {
  x->box = box;
  return nullptr;
}

void *animatorNew(t_object *target, t_symbol *name) {
  auto *x = static_cast<t_rvx_anim_animator *>(rvx_object_alloc(g_class));
  if (!x) return nullptr;
  x->target = target;
  // The fields must hold their defaults before nameSet runs below, as it compares with `x->name`
  // and tests `x->box`.
  x->name = s_empty;
  x->targetname = x->drawto = x->root_context = s_empty;
  x->automatic = 1;
  x->last_update = 0;
  x->drawto_explicit = 0;
  x->sendkeys = x->sendmouse = x->priority = x->ui_priority = x->overridefocus = 0;
  x->camdistance = 0;
  x->firstclick = x->mousedown = 0;
  x->box = nullptr;
  x->loop_reported = 0;
  if (target) {
    std::lock_guard<std::recursive_mutex> hold(g_wait_mutex);
    // Entered before naming, because nameSet may replace the target and then moves this entry to
    // the new key.
    g_by_target[target] = x;
  }
  if (named(name)) {
    // A given name is stored without registering the target. An unnamed animator gets a unique
    // name through nameSet, which does register it.
    x->name = name;
  } else {
    t_atom a;
    atom_setsym(&a, rvx_symbol_unique());
    nameSet(x, nullptr, 1, &a);
  }
  // A new animator belongs to no scene graph yet and takes its place among those to be retried.
  wait(x);
  return x;
}

// Leaves the scene graph and the waiting list before the memory goes, so neither is left holding a
// dead pointer. The retry loop relies on this when it checks an animator from its copy.
void animatorFree(t_rvx_anim_animator *x) {
  if (x->box && named(x->name)) rvx_object_detach(x->name, x->box);
  if (x->target) rvx_object_unregister(x->target);
  if (named(x->drawto)) leave(x);
  stopWaiting(&x->ob);
  std::lock_guard<std::recursive_mutex> hold(g_wait_mutex);
  auto it = g_by_target.find(x->target);
  // Another animator may have been made for the same target since and taken over the entry; that
  // one must stay.
  if (it != g_by_target.end() && it->second == x) g_by_target.erase(it);
}

#define OFF(f) ((long)offsetof(t_rvx_anim_animator, f))
constexpr long kVisible = RVX_ATTR_FLAGS;
constexpr long kHidden = 0x300;

// Builds an attribute bound to a field by its byte offset. With a null `set`, a write goes
// straight to the field; setters are given where a change has to do more. If the attribute cannot
// be added, it is left out and init goes on.
void addAttr(t_class *c, const char *name, const char *type, long flags, method set, long offset,
             const char *label) {
  auto *a = static_cast<t_object *>(rvx_object_new(vs_rvx_attr_offset, gensym(name), gensym(type), (void *)flags,
                                                   nullptr, (void *)set, (void *)offset));
  if (!a || class_addattr(c, a) != KERR_NONE) return;
  // The quotes keep a label of several words, such as "Target Name", together as one symbol.
  if (label) class_attr_addattr_parse(c, name, "label", vs_symbol, 0, (std::string("\"") + label + "\"").c_str());
}

}  // namespace

extern "C" {

t_zel_err rvx_anim_animator_init(void) {
  // Comes first because the class name and `s_empty` below are taken from these symbols.
  vek::symbolsInit();
  // Repeated calls end here, so the class is registered once.
  if (g_class) return KERR_NONE;
  s_empty = vs_empty;
  using vek::glMethod;
  void *c = rvx_class_new(vs_rvx_anim_animator, glMethod(animatorNew), glMethod(animatorFree),
                          sizeof(t_rvx_anim_animator), (long)atomtype_cant, 0L);
  if (!c) return kVekEror;
  auto *cls = static_cast<t_class *>(c);
  addAttr(cls, "automatic", "long", kVisible, nullptr, OFF(automatic), "Automatic");
  class_attr_addattr_parse(cls, "automatic", "style", vs_symbol, 0, "onoff");
  addAttr(cls, "name", "symbol", kVisible, glMethod(nameSet), OFF(name), "Name");
  addAttr(cls, "targetname", "symbol", kVisible, glMethod(targetnameSet), OFF(targetname), "Target Name");
  addAttr(cls, "drawto", "symbol", kVisible, glMethod(drawtoSet), OFF(drawto), "Drawto");
  addAttr(cls, "ui_priority", "long", kVisible, glMethod(uiPrioritySet), OFF(ui_priority), "UI Priority");
  addAttr(cls, "sendkeys", "long", kHidden, glMethod(sendkeysSet), OFF(sendkeys), nullptr);
  for (const auto &f : {std::pair<const char *, long>{"sendmouse", OFF(sendmouse)},
                        {"priority", OFF(priority)},
                        {"overridefocus", OFF(overridefocus)},
                        {"firstclick", OFF(firstclick)},
                        {"mousedown", OFF(mousedown)}})
    addAttr(cls, f.first, "long", kHidden, nullptr, f.second, nullptr);
  addAttr(cls, "camdistance", "float32", kHidden, nullptr, OFF(camdistance), nullptr);
  rvx_class_addmethod(c, glMethod(mUpdate), "update", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mClosing), "scenegraph_closing", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mDoUi), "do_ob3d_ui", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mNotify), "notify", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mRegister), "register", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mGetScenegraph), "getscenegraph", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mGrabIfCloser), "grabifcloser", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mSetMaxobj), "setmaxobj", RVX_METHOD_CANT, 0L);
  rvx_class_register(c);
  // animatorNew allocates from this, so it is set once the class is complete and registered.
  g_class = c;
  return KERR_NONE;
}

// Tries each waiting animator and returns the last one that joined, or null. The list is copied
// under the lock and walked without it, because joining removes entries from the list and sends
// messages to other objects.
void *rvx_gl_scenegraph_check_animators(void) {
  std::vector<t_object *> copy;
  {
    std::lock_guard<std::recursive_mutex> hold(g_wait_mutex);
    if (!g_anim_freelist || g_anim_freelist->empty()) return nullptr;
    copy = *g_anim_freelist;
  }
  void *joined = nullptr;
  for (t_object *a : copy) {
    // Freed or joined by an earlier one's step: not touched.
    if (!waiting(a)) continue;
    if (tryJoin(reinterpret_cast<t_rvx_anim_animator *>(a))) joined = a;
  }
  return joined;
}

// Enters the animator in the list of the root that heads the tree, in the given scene graph's own
// list if that is another one, and in the root's list for mouse handling. Entries already present
// are not added twice. `context` receives the root's context name, which the animator listens to
// for keys.
t_zel_err rvx_gl_scenegraph_add_animator(t_rvx_gl_scenegraph *sg, t_object *animator, t_symbol **context) {
  if (!sg || !animator) return kVekEror;
  t_rvx_gl_scenegraph *root = rootOf(sg, true);
  // The root must belong to a render; otherwise the join fails before any list is touched, and the
  // animator goes on waiting.
  if (!root || root->owner_kind != SCENEGRAPH_OWNER_RENDER || !root->owner) return kVekEror;
  const t_atom_long p = priorityOf(animator);
  {
    vek::scene::ClientLock hold(root);
    if (!contains(root->animators, animator)) {
      linklist_append(root->animators, animator);
      linklist_sort(root->animators, animator_priority_cmpfn);
      // Uses the same threshold as mUpdate, where priorities above 999 belong to pass 2.
      if (p > 999) root->priority_animators = 1;
    }
  }
  if (context) *context = root->context_name ? root->context_name : s_empty;
  if (sg != root) {
    vek::scene::ClientLock hold(sg);
    if (!contains(sg->animators, animator)) linklist_append(sg->animators, animator);
  }
  if (root->clients) {
    vek::scene::ClientLock hold(root);
    if (!contains(root->clients->ui_list, animator)) linklist_append(root->clients->ui_list, animator);
    // Set even when the animator was listed already, as its priority may have changed since the
    // last ordering.
    root->clients->ui_order_dirty = 1;
  }
  return KERR_NONE;
}

t_zel_err rvx_gl_scenegraph_remove_animator(t_rvx_gl_scenegraph *sg, t_object *animator) {
  if (!sg || !animator) return kVekEror;
  // Takes the animator out of one scene graph under that graph's lock. Chucking removes the entry
  // without freeing the animator, which the graph does not own. `ui` is true for the graph that
  // holds the mouse list.
  auto chuck = [&](t_rvx_gl_scenegraph *s, bool ui) {
    vek::scene::ClientLock hold(s);
    if (contains(s->animators, animator)) linklist_chuckobject(s->animators, animator);
    if (!ui || !s->clients) return;
    if (contains(s->clients->ui_list, animator)) linklist_chuckobject(s->clients->ui_list, animator);
    s->clients->ui_order_dirty = 1;
    // A dispatch of this thread walks the list: it must not reach it.
    if (s->clients->iterating && vek::scene::walkDepth() > 0) vek::scene::leftDuringWalk().push_back(animator);
  };
  t_rvx_gl_scenegraph *root = rootOf(sg, false);
  // With no root to be found, the scene graph at hand is treated as its own root, so its mouse
  // list is cleared of the animator too.
  if (!root) {
    chuck(sg, true);
    vek::scene::emptyCheck(sg->bound_symbol);
    return KERR_NONE;
  }
  chuck(root, true);
  // Fetched before the checks for empty graphs, so that the root need not be read again after the
  // first of them has run.
  t_symbol *root_bound = root->bound_symbol;
  if (sg != root) {
    chuck(sg, false);
    vek::scene::emptyCheck(sg->bound_symbol);
  }
  vek::scene::emptyCheck(root_bound);
  return KERR_NONE;
}

}  // extern "C"
