// Where a 3D object draws: its drawto contexts and their scene graphs, the
// list of objects waiting for a context, and the context view and render
// object it reaches through them.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "engine/core/gl_symbols.h"
#include "engine/core/ob3d_internal.h"
#include "engine/core/freelistclock_testing.h"
#include "engine/scene/scenegraph_internal.h"

namespace {

t_symbol *empty() { return vs_empty; }

// Null and the empty symbol both count as no name.
bool named(t_symbol *s) { return s && s->s_name[0]; }

// The binding text must fit its buffer whole: a cut name would share
// another context's scene graph.
bool fitsBinding(t_symbol *name) { return std::strlen("rvx_r3nd3r_") + std::strlen(name->s_name) < kOb3dBindingBytes; }

// Whether a slot other than the one given holds the name.
bool heldElsewhere(const t_rvx_ob3d *r, t_symbol *name, long except) {
  for (long i = 0; i < kOb3dMaxNames; ++i)
    if (i != except && r->drawto[i] == name) return true;
  return false;
}

void leaveName(t_object *x, t_symbol *name) {
  // The lookup does not create a scene graph just to leave it.
  t_rvx_gl_scenegraph *sg = rvx_gl_scenegraph_getscenegraph_if_exists(name);
  if (sg) rvx_gl_scenegraph_leave(rvx_ob3d_get_ob3d(x), &sg);
}

// ---- the waiting list

struct WaitingList {
  std::vector<t_object *> objects;
  // While this is set, entries may only be cleared, not erased, so the indices of the running walk
  // stay valid.
  bool walking = false;
  // Tells the walk that cleared entries have to be removed once it ends.
  bool compact = false;
  bool checked = false;
  // False while the short first interval applies, true once the long one has taken over.
  bool second = false;
  std::chrono::steady_clock::time_point last;
};

WaitingList &waiting() {
  // The list is allocated once and never destroyed, so objects freed during program exit can still
  // take themselves off it.
  static WaitingList *list = new WaitingList();
  return *list;
}

}  // namespace

namespace vek::ob3d {

bool isWaiting(t_object *x) {
  auto &w = waiting().objects;
  return x && std::find(w.begin(), w.end(), x) != w.end();
}

long waitingCount() {
  auto &w = waiting().objects;
  // Entries cleared during a walk are still in the list, so its plain size would count too many.
  return (long)std::count_if(w.begin(), w.end(), [](t_object *o) { return o != nullptr; });
}

// The first atom names the main context, which also sets the binding and the render object. The
// others only add scene graphs to draw in. With no atoms nothing changes.
t_zel_err destNameSet(t_object *x, t_object *, long count, t_atom *atoms) {
  t_rvx_ob3d *r = rvx_ob3d_get_ob3d(x);
  if (!r) return kVekEror;
  if (count < 1 || !atoms) return kVekNone;
  t_symbol *n = atom_getsym(atoms);
  if (!n) n = empty();
  // The check comes before any change, so a refused name leaves the object in its old context.
  if (named(n) && !fitsBinding(n)) {
    rvx_gl_object_error(x, "drawto: the context name %.64s... is too long", n->s_name);
    return kVekEror;
  }
  if (n != r->drawto[0]) {
    if (!named(r->drawto[0])) rvx_gl_ob3d_freelist_remove(x);
    // The old context is left while drawto[0] still names it. dest_closing is sent only after
    // setup has succeeded on the old render object, and the scene graph is left after that.
    if (named(r->binding)) {
      if (t_object *render = static_cast<t_object *>(object_method(x, vs_get_render_ptr)))
        if ((t_zel_err)(t_ptr_int)object_method(render, vs_setup) == kVekNone) object_method(x, vs_dest_closing);
      leaveName(x, r->drawto[0]);
    }
    r->drawto[0] = n;
    if (r->internal_material) object_attr_setvalueof(r->internal_material, vs_drawto, count, atoms);
    r->binding = named(n) ? rvx_gl_scenegraph_getscenegraph_sym(n) : empty();
    r->dirty = 1;
    r->drawn_once = 0;
    object_method(x, vs_render_ptr, nullptr);
    if (named(n)) {
      // This also clears the mark when the name came from the waiting list, which is why
      // rvx_gl_ob3d_freelist_check sets it again after the call.
      r->implicit_context = 0;
      if (t_rvx_gl_scenegraph *sg = rvx_gl_scenegraph_getscenegraph(n)) rvx_gl_scenegraph_enter(r, &sg);
    } else if (r->enable) {
      r->implicit_context = 1;
      rvx_gl_ob3d_freelist_append(x);
    }
    if (t_object *node = nodeInUse(r))
      reinterpret_cast<t_rvx_anim_node_public *>(node)->flags |= RVX_ANIM_PARENT_CHANGED;
  }
  // Further names: at most 31 more slots; atoms past 32 are ignored.
  const long names = count < kOb3dMaxNames ? count : kOb3dMaxNames;
  for (long i = 1; i < names; ++i) {
    t_symbol *s = atom_getsym(atoms + i);
    if (!s) s = empty();
    // An unchanged slot is skipped, so setting the same list again neither leaves nor enters a
    // scene graph.
    if (s == r->drawto[i]) continue;
    if (named(s) && !fitsBinding(s)) {
      rvx_gl_object_error(x, "drawto: the context name %.64s... is too long", s->s_name);
      // Only this name is refused. The slot keeps its old name and the later names are still
      // handled.
      continue;
    }
    t_symbol *old = r->drawto[i];
    // An object is a client of a scene graph once, however many slots name it. With slots a, b, b,
    // emptying the last one must not leave b, because the second slot still needs it.
    r->drawto[i] = empty();
    if (named(old) && !heldElsewhere(r, old, i)) leaveName(x, old);
    if (!named(s)) continue;
    // A name another slot holds is already a client there: it is only stored.
    if (heldElsewhere(r, s, i)) {
      r->drawto[i] = s;
      continue;
    }
    t_rvx_gl_scenegraph *sg = rvx_gl_scenegraph_getscenegraph(s);
    // The name is stored only after entering has worked, so a failed one leaves the slot empty and
    // is not left again later.
    if (sg && rvx_gl_scenegraph_enter(r, &sg) == kVekNone) r->drawto[i] = s;
  }
  r->drawto_count = names;
  // Slots beyond the new list are emptied. Setting two names where there were four clears the
  // third and fourth.
  for (long i = names; i < kOb3dMaxNames; ++i) {
    t_symbol *old = r->drawto[i];
    r->drawto[i] = empty();
    if (named(old) && !heldElsewhere(r, old, i)) leaveName(x, old);
  }
  return kVekNone;
}

t_zel_err enableSet(t_object *x, t_object *, long count, t_atom *atoms) {
  t_rvx_ob3d *r = rvx_ob3d_get_ob3d(x);
  if (!r) return kVekEror;
  if (count < 1 || !atoms) return kVekNone;
  const t_atom_long v = atom_getlong(atoms) ? 1 : 0;
  // Any nonzero value has been turned into 1 above, so switching from 1 to 5 counts as no change.
  if (v == r->enable) return kVekNone;
  r->enable = v;
  if (v) {
    if (object_classname(x) != vs_rvx_gl_render && !named(r->drawto[0])) {
      r->implicit_context = 1;
      rvx_gl_ob3d_freelist_append(x);
    }
  } else {
    // Disabling ends the wait for a context but leaves the scene graphs already entered alone.
    rvx_gl_ob3d_freelist_remove(x);
  }
  return kVekNone;
}

// Slots 2 to the count first, then the first context's scene graph.
void leaveAll(t_rvx_ob3d *r) {
  t_object *x = r->owner;
  for (long i = 1; i < r->drawto_count && i < kOb3dMaxNames; ++i) {
    t_symbol *s = r->drawto[i];
    r->drawto[i] = empty();
    // A name that the first slot also holds is not left here but with the binding below, so each
    // scene graph is left once.
    if (named(s) && !heldElsewhere(r, s, i)) leaveName(x, s);
  }
  if (named(r->binding)) leaveName(x, r->drawto[0]);
  // With the binding and the further slots emptied, a second call finds nothing to leave.
  r->binding = empty();
}

}  // namespace vek::ob3d

extern "C" {

void rvx_gl_ob3d_freelist_append(t_object *x) {
  // An object waits once at most, however often it is appended.
  if (!x || vek::ob3d::isWaiting(x)) return;
  waiting().objects.push_back(x);
}

void rvx_gl_ob3d_freelist_remove(t_object *x) {
  WaitingList &w = waiting();
  auto it = std::find(w.objects.begin(), w.objects.end(), x);
  if (!x || it == w.objects.end()) return;
  if (w.walking) {
    // The walk must never reach it again: the entry is cleared now and
    // the list closed up after the walk.
    *it = nullptr;
    w.compact = true;
    return;
  }
  w.objects.erase(it);
}

// The next check runs at once, and the one after it needs only the short interval again.
void rvx_gl_ob3d_freelist_reset_clock(void) {
  waiting().checked = false;
  waiting().second = false;
}

void rvx_gl_ob3d_freelist_check(void) {
  using namespace std::chrono;
  WaitingList &w = waiting();
  // Setting drawto below runs other code, and a check started from there must not begin a second
  // walk.
  if (w.walking) return;
  const auto now = steady_clock::now();
  // The first check always runs, the second needs 15 ms and later ones 1000 ms. With a first check
  // at 0, a call at 10 returns, one at 20 runs, one at 500 returns and one at 1020 runs.
  if (w.checked) {
    const auto since = duration_cast<milliseconds>(now - w.last).count();
    if (!w.second) {
      if (since < 15) return;
      w.second = true;
    } else if (since < 1000) {
      return;
    }
  }
  w.checked = true;
  // The time is noted even if the list is empty or there is no default name, so those checks use
  // up an interval too.
  w.last = now;
  t_symbol *name = preferences_getsym("defaultglcontext");
  if (!named(name) || w.objects.empty()) return;
  w.walking = true;
  // The size is read again on each turn and entries are reached by index, because a setter may
  // append to the list and move its storage.
  for (size_t i = 0; i < w.objects.size(); ++i) {
    t_object *x = w.objects[i];
    if (!x) continue;
    t_rvx_ob3d *r = rvx_ob3d_get_ob3d(x);
    // An object without a patcher is not given the default context and stays on the list.
    if (!r || !r->patcher) continue;
    t_atom a;
    atom_setsym(&a, name);
    object_attr_setvalueof(x, vs_drawto, 1, &a);
    // The setter may have freed the object: only a live entry is touched.
    if (i < w.objects.size() && w.objects[i] == x) {
      // The setter left the entry in place, so it is taken off here.
      r->implicit_context = 1;
      w.objects[i] = nullptr;
      w.compact = true;
    } else if (std::find(w.objects.begin(), w.objects.end(), x) == w.objects.end() && rvx_ob3d_get_ob3d(x) == r) {
      // The usual case: destNameSet took the object off the list and cleared the mark for an
      // implicit context. The mark is set again because this name came from the preference.
      r->implicit_context = 1;
    }
  }
  w.walking = false;
  if (w.compact) {
    w.objects.erase(std::remove(w.objects.begin(), w.objects.end(), nullptr), w.objects.end());
    w.compact = false;
  }
}

t_rvx_gl_scenegraph *ob3d_get_scenegraph(t_rvx_ob3d *r) {
  if (!r) return nullptr;
  // An object with several contexts takes the scene graph current at the moment, since its first
  // name may belong to another one. With a single context the name decides, and the owner is the
  // last resort.
  if (r->drawto_count > 1)
    if (t_rvx_gl_scenegraph *current = rvx_gl_scenegraph_getscenegraph(nullptr)) return current;
  if (t_rvx_gl_scenegraph *sg = rvx_gl_scenegraph_getscenegraph_if_exists(r->drawto[0])) return sg;
  return r->owner ? rvx_gl_scenegraph_getscenegraph_fromptr(r->owner) : nullptr;
}

long ob3d_is_capturing(t_rvx_ob3d *r) { return r && named(r->capture[0]) && r->capture_count > 0 ? 1 : 0; }

t_object *rvx_ob3d_get_contextview(t_object *x) {
  t_rvx_ob3d *r = rvx_ob3d_get_ob3d(x);
  if (!r) return nullptr;
  auto *target = static_cast<t_object *>(rvx_object_findregistered(r->drawto[0]));
  // A node draws into its own drawto; the chain ends at a context's root.
  for (int depth = 0; target && depth < kOb3dMaxNames; ++depth) {
    t_symbol *cls = object_classname(target);
    if (cls == vs_rvx_gl_context_view) return target;
    if (cls == vs_rvx_gl_node) {
      t_rvx_ob3d *nr = rvx_ob3d_get_ob3d(target);
      // Goes on from the node's own first context. The depth limit ends the search when nodes draw
      // into each other in a circle.
      target = nr ? static_cast<t_object *>(rvx_object_findregistered(nr->drawto[0])) : nullptr;
      continue;
    }
    if (cls == vs_rvx_matrix)
      return r->render_ptr ? static_cast<t_object *>(object_method(r->render_ptr, vs_getcontextview)) : nullptr;
    return nullptr;
  }
  return nullptr;
}

long rvx_gl_ob3d_activate_renderer(t_object *x) {
  t_rvx_ob3d *r = rvx_ob3d_get_ob3d(x);
  if (!r) return 0;
  // Searches the object's own patcher first and then its parents. The first matching render box
  // decides: if it has no usable engine or scene graph the result is 0, and outer patchers are not
  // tried.
  for (t_object *p = r->patcher; p; p = jpatcher_get_parentpatcher(p)) {
    for (t_object *box = jpatcher_get_firstobject(p); box; box = jbox_get_nextobject(box)) {
      t_object *boxed = jbox_get_object(box);
      if (!boxed || object_classname(boxed) != vs_rvx_gl_render_dotted) continue;
      t_object *engine = nullptr;
      object_obex_lookup(boxed, vs_rvxob, &engine);
      if (!engine || !rvx_ob3d_get_ob3d(engine)) return 0;
      object_method(engine, vs_setup);
      t_rvx_gl_scenegraph *sg = rvx_gl_scenegraph_getscenegraph_if_exists(rvx_ob3d_get_ob3d(engine)->drawto[0]);
      // The engine's first context name is tried before its own context attribute.
      if (!sg) sg = rvx_gl_scenegraph_getscenegraph_if_exists(object_attr_getsym(engine, vs_ctxname));
      if (!sg) return 0;
      rvx_gl_scenegraph_update(sg, engine);
      r->render_ptr = engine;
      return 1;
    }
  }
  return 0;
}

// ---- draw information and capture

t_zel_err rvx_gl_drawinfo_setup(t_object *x, t_rvx_gl_drawinfo *info) {
  if (!info) return kVekInvp;
  // The fields are filled in before the context is checked, so info is also set when the call
  // fails. state stays null if no scene graph is found.
  info->ob = x;
  info->context = rvx_gl_get_context();
  info->state = nullptr;
  if (t_rvx_ob3d *r = rvx_ob3d_get_ob3d(x))
    if (t_rvx_gl_scenegraph *sg = ob3d_get_scenegraph(r)) info->state = sg->state;
  if (info->context) return kVekNone;
  rvx_gl_object_error(x, "rvx_gl_drawinfo_setup: no context");
  return kVekEror;
}

static bool answers(t_object *o, const char *message) {
  const method m = o ? object_getmethod(o, gensym(message)) : nullptr;
  // An object may have the message bound to the method_false stub, which counts as not answering.
  return m && m != vek::glMethod(method_false);
}

// Capture targets are texture objects registered under the names: the
// first gets "begin_capture" with the other names, and "end_capture" at the
// end. Without one nothing is captured.
t_zel_err rvx_gl_begincapture(t_rvx_gl_drawinfo *info, t_symbol **names, long count) {
  if (!info || !info->context) return kVekEror;
  if (!names || count < 1 || !named(names[0])) return kVekNone;
  auto *texture = static_cast<t_object *>(rvx_object_findregistered(names[0]));
  if (!answers(texture, "begin_capture")) return kVekNone;
  // At least one atom is allocated, so data() is valid even when a count of 0 is passed. With
  // three names, the second and third go into atoms 0 and 1.
  std::vector<t_atom> others((size_t)(count > 1 ? count - 1 : 1));
  for (long i = 1; i < count; ++i) atom_setsym(&others[(size_t)(i - 1)], names[i] ? names[i] : vs_empty);
  // The target's code comes back in the result atom (see ob3d_draw.cpp).
  t_atom result;
  // Starting from 0 means that a target which writes no result reads as success.
  atom_setlong(&result, 0);
  object_method_typed(texture, vs_begin_capture, count - 1, others.data(), &result);
  return (t_zel_err)atom_getlong(&result);
}

t_zel_err rvx_gl_endcapture(t_rvx_gl_drawinfo *info, t_symbol **names, long) {
  if (!info || !info->context) return kVekEror;
  // Only the first name is needed, because it is the target that received all the others when the
  // capture began.
  if (!names || !named(names[0])) return kVekNone;
  auto *texture = static_cast<t_object *>(rvx_object_findregistered(names[0]));
  if (!answers(texture, "end_capture")) return kVekNone;
  return (t_zel_err)object_method_typed(texture, vs_end_capture, 0, nullptr, nullptr);
}

}  // extern "C"
