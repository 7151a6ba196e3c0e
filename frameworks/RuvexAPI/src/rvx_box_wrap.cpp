// A box class made to carry one engine object: the engine class's public
// messages, typed answers and attributes become the box's, each forwarding
// to the box's engine object (the store's "rvxob"). What a box class has
// already is left as it is.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "rvx/rvx_box.h"
#include "rvx_box_internal.h"
#include "rvx_class_internal.h"
#include "rvx_internal.h"
#include "zel/atom.h"
#include "zel/atomarray.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/hashtab.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/outlet.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/typedmess.h"

namespace {

template <typename F>
method asMethod(F f) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

t_object *engineOf(void *box) { return static_cast<t_object *>(zel_rvx_obex_rvxob_get(box)); }

bool has(t_class *c, t_symbol *selector) {
  for (t_atom_long i = 0; i < c->method_count; ++i)
    if (c->methods[i].selector == selector) return true;
  return false;
}

// ---- messages

void forward(t_object *box, t_symbol *s, long count, t_atom *atoms) {
  if (t_object *engine = engineOf(box)) rvx_object_method_typed(engine, s, count, atoms, nullptr);
}

void forwardTyped(t_object *box, t_symbol *s, long count, t_atom *atoms) {
  zel_rvx_obex_gimmeback_dumpout(box, s, count, atoms);
}

// What the kernel's "get<name>" methods call.
void dumpoutMethod(t_object *box, t_symbol *s, long count, t_atom *atoms) {
  zel_rvx_obex_dumpout(box, s, count, atoms);
}

void wrapMessages(t_class *box, t_class *engine) {
  for (t_atom_long i = 0; i < engine->method_count; ++i) {
    const t_messlist &m = engine->methods[i];
    if ((unsigned char)m.argtypes[0] != atomtype_gimme || has(box, m.selector)) continue;
    class_addmethod(box, asMethod(forward), m.selector->s_name, atomtype_gimme, 0);
  }
}

void wrapTyped(t_class *box, t_class *engine) {
  auto *table = static_cast<t_hashtab *>(class_extra_lookup(engine, gensym("typedwrapper")));
  long count = 0;
  t_symbol **keys = nullptr;
  if (!table || hashtab_getkeys(table, &count, &keys) != KERR_NONE) return;
  for (long i = 0; i < count; ++i)
    if (!has(box, keys[i])) class_addmethod(box, asMethod(forwardTyped), keys[i]->s_name, atomtype_gimme, 0);
  if (keys) sysmem_freeptr(keys);
}

// ---- attributes

t_symbol *nameOf(t_object *attr) { return reinterpret_cast<t_attribute *>(attr)->name; }

// The box whose attribute set is being passed to its engine object on this
// thread: the kernel tells the box's clients of that set itself.
thread_local t_object *t_settingBox = nullptr;

// What the box hears from its engine object: a changed attribute is told to
// the box's own clients (the inspector follows changes the engine makes), and
// an engine object going leaves the box without one.
// The engine object being registered under a name on this thread: the
// "free" its old registration tells is not the object's.
thread_local t_object *t_registeringEngine = nullptr;
thread_local bool t_registeringFreeHeard = false;

void boxNotify(t_object *box, t_symbol *, t_symbol *msg, void *sender, void *data) {
  if (!sender || sender != engineOf(box)) return;
  if (msg == gensym("attr_modified") && data) {
    if (box == t_settingBox) return;
    t_symbol *name = nameOf(static_cast<t_object *>(data));
    if (object_attr_get(box, name)) object_attr_touch(box, name);
  } else if (msg == gensym("free") && sender == t_registeringEngine) {
    t_registeringFreeHeard = true;
  } else if (msg == gensym("free")) {
    zel_rvx_obex_rvxob_set(box, nullptr);
  }
}

bool listens(t_object *box) { return box && zgetfn(box, gensym("notify")) == asMethod(boxNotify); }

constexpr int kMaxInterfaceDepth = 8;

// The object holding the attribute: the engine object, or the object of one
// of its interfaces (a window's size is its GL window's).
t_object *attrHolder(t_object *x, t_symbol *name, int depth = 0) {
  if (!x || depth > kMaxInterfaceDepth) return nullptr;
  if (object_attr_get(x, name)) return x;
  for (const rvx::Interface &i : rvx::interfacesOf(object_class(x))) {
    auto *held = *reinterpret_cast<t_object **>(reinterpret_cast<char *>(x) + i.offset);
    if (t_object *found = attrHolder(held, name, depth + 1)) return found;
  }
  return nullptr;
}

t_zel_err attrGet(t_object *box, t_object *attr, long *count, t_atom **atoms) {
  t_object *engine = attrHolder(engineOf(box), nameOf(attr));
  return engine ? object_attr_getvalueof(engine, nameOf(attr), count, atoms) : (t_zel_err)KERR_GENERIC;
}

t_zel_err attrSet(t_object *box, t_object *attr, long count, t_atom *atoms) {
  t_object *engine = attrHolder(engineOf(box), nameOf(attr));
  if (!engine) return KERR_GENERIC;
  t_object *outer = t_settingBox;
  t_settingBox = box;
  t_zel_err result = object_attr_setvalueof(engine, nameOf(attr), count, atoms);
  t_settingBox = outer;
  return result;
}

// The presentation an engine attribute carries, with the type it is kept as.
struct Presentation {
  const char *name;
  const char *type;
};
constexpr Presentation kPresentation[] = {{"label", "symbol"},   {"style", "symbol"},  {"category", "symbol"},
                                          {"basic", "long"},     {"enumvals", "atom"}, {"save", "long"},
                                          {"invisible", "long"}, {"obsolete", "long"}, {"introduced", "symbol"}};

void copyPresentation(t_class *box, t_class *engine, t_symbol *name) {
  for (const Presentation &p : kPresentation) {
    long count = 0;
    t_atom *atoms = nullptr;
    if (class_attr_attr_getvalueof(engine, name, gensym(p.name), &count, &atoms) == KERR_NONE && count > 0)
      class_attr_addattr_atoms(box, name->s_name, p.name, gensym(p.type), 0, count, atoms);
    if (atoms) sysmem_freeptr(atoms);
  }
}

void wrapAttributes(t_class *box, t_class *engine) {
  long count = 0;
  t_symbol **names = nullptr;
  if (class_attr_getnames(engine, &count, &names) != KERR_NONE) return;
  for (long i = 0; i < count; ++i) {
    t_symbol *name = names[i];
    auto *source = reinterpret_cast<t_attribute *>(class_attr_get(engine, name));
    if (!source || class_attr_get(box, name)) continue;
    // The engine's flags: read-only stays read-only, hidden stays hidden,
    // and what a patcher may not set there it may not set on the box.
    long flags = (long)source->flags;
    if (flags & attrflag_set_closed) flags |= attrflag_user_set_closed;
    t_object *a = attribute_new(name->s_name, source->type, flags, asMethod(attrGet), asMethod(attrSet));
    if (!a || class_addattr(box, a) != KERR_NONE) continue;
    copyPresentation(box, engine, name);
    if ((source->flags & attrflag_user_get_closed) && (source->flags & attrflag_user_set_closed))
      class_attr_addattr_parse(box, name->s_name, "invisible", gensym("long"), 0, "1");
  }
  if (names) sysmem_freeptr(names);
}

// ---- 3D objects

// The cords leaving each 3D box's left outlet, for engine objects that
// follow how many there are (a handle moves what it is connected to, or
// what it picks itself).
std::mutex g_cordsLock;
std::unordered_map<t_object *, std::vector<t_object *>> g_cords;

long countCords(t_object *box, t_object *cord, long type) {
  std::lock_guard<std::mutex> hold(g_cordsLock);
  auto &cords = g_cords[box];
  auto at = std::find(cords.begin(), cords.end(), cord);
  if (type == 1 && at == cords.end()) cords.push_back(cord);
  if (type == 0 && at != cords.end()) cords.erase(at);
  const long n = (long)cords.size();
  if (cords.empty()) g_cords.erase(box);
  return n;
}

bool answers(t_object *engine, t_symbol *s) {
  return rvx_object_getmethod(engine, s) != reinterpret_cast<method>(rvx_method_false);
}

// A cord at one of the box's ends: the engine object hears it as the box
// did, the box's own end standing where the box stood.
void ob3dPatchlineUpdate(t_object *box, t_object *cord, long type, t_object *src, long srcout, t_object *dst,
                         long dstin) {
  t_object *engine = engineOf(box);
  static t_symbol *s_update = gensym("patchlineupdate");
  static t_symbol *s_handle = gensym("patchlineupdate_ah");
  if (!engine) return;
  if (answers(engine, s_update))
    rvx_object_method(engine, s_update, cord, (void *)(t_ptr_int)type, src, (void *)(t_ptr_int)srcout, dst,
                      (void *)(t_ptr_int)dstin);
  if (src != box || srcout != 0 || (type != 0 && type != 1)) return;
  const long n = countCords(box, cord, type);
  // The engine object may have gone in its own cord call.
  engine = engineOf(box);
  if (engine && answers(engine, s_handle)) {
    t_atom a;
    atom_setlong(&a, n);
    rvx_object_method_typed(engine, s_handle, 1, &a, nullptr);
  }
}

}  // namespace

extern "C" t_zel_err zel_rvx_class_ob3d_wrap(void *box_class) {
  auto *box = static_cast<t_class *>(box_class);
  if (!box) return KERR_BADPTR;
  if (!has(box, gensym("patchlineupdate")))
    class_addmethod(box, asMethod(ob3dPatchlineUpdate), "patchlineupdate", atomtype_cant, 0);
  return KERR_NONE;
}

extern "C" t_zel_err zel_rvx_ob3d_attach(void *box, void *outlet) {
  t_object *engine = engineOf(box);
  static t_symbol *s_attach = gensym("ob3d_attach");
  if (!engine) return KERR_GENERIC;
  if (rvx_object_getmethod(engine, s_attach) == reinterpret_cast<method>(rvx_method_false)) return KERR_GENERIC;
  if (!outlet) outlet = outlet_nth(box, 0);
  rvx_object_method(engine, s_attach, box, outlet);
  // An animator's target (or an object answering for its animator) keeps
  // the box it is carried by.
  static t_symbol *s_setmaxobj = gensym("setmaxobj");
  if (answers(engine, s_setmaxobj)) rvx_object_method(engine, s_setmaxobj, box);
  return KERR_NONE;
}

namespace {
// The listening boxes of each engine object: the kernel drops an object's
// clients when it is registered again under another name.
std::mutex g_listenersLock;
std::unordered_map<t_object *, std::vector<t_object *>> g_listeners;
}  // namespace

void rvx::boxEngineChanged(t_object *box, t_object *old, t_object *fresh) {
  if (old == fresh || !listens(box)) return;
  std::lock_guard<std::mutex> hold(g_listenersLock);
  if (old) {
    object_detach_byptr(box, old);
    auto found = g_listeners.find(old);
    if (found != g_listeners.end()) {
      auto &boxes = found->second;
      boxes.erase(std::remove(boxes.begin(), boxes.end(), box), boxes.end());
      if (boxes.empty()) g_listeners.erase(found);
    }
  }
  if (fresh && object_attach_byptr_register(box, fresh, rvx::spaceNobox()) == KERR_NONE)
    g_listeners[fresh].push_back(box);
}

void rvx::cordsForget(void *box) {
  std::lock_guard<std::mutex> hold(g_cordsLock);
  g_cords.erase(static_cast<t_object *>(box));
}

void rvx::engineRegistering(t_object *engine) {
  t_registeringEngine = engine;
  t_registeringFreeHeard = false;
}

void rvx::engineRegistered(t_object *engine, bool kept) {
  const bool freeHeard = t_registeringFreeHeard;
  t_registeringEngine = nullptr;
  t_registeringFreeHeard = false;
  std::lock_guard<std::mutex> hold(g_listenersLock);
  auto found = g_listeners.find(engine);
  if (found == g_listeners.end()) return;
  if (kept) {
    for (t_object *box : found->second) object_attach_byptr(box, engine);
    return;
  }
  if (!freeHeard) return;
  // The registry let the object go (it may be freed): its boxes forget it
  // without touching it.
  for (t_object *box : found->second) object_obex_storeflags(box, gensym("rvxob"), nullptr, ownflag_data);
  g_listeners.erase(found);
}

extern "C" t_zel_err zel_rvx_class_wrap_standard(void *box_class, void *engine_class, long flags) {
  auto *box = static_cast<t_class *>(box_class);
  auto *engine = static_cast<t_class *>(engine_class);
  if (!box || !engine) return KERR_BADPTR;
  if (t_zel_rvx_classex *ex = rvx::classexMake(box)) ex->engine_class = engine;
  // The engine class's own first, then those of the classes it takes as
  // interfaces (the engine object answers them through the objects it holds).
  std::vector<t_class *> classes = {engine};
  for (size_t at = 0; at < classes.size() && classes.size() < 16; ++at)
    for (const rvx::Interface &i : rvx::interfacesOf(classes[at]))
      if (i.c && std::find(classes.begin(), classes.end(), i.c) == classes.end()) classes.push_back(i.c);
  for (t_class *c : classes) {
    if (!(flags & ZEL_RVX_WRAP_NO_MESSAGES)) wrapMessages(box, c);
    if (!(flags & ZEL_RVX_WRAP_NO_TYPED)) wrapTyped(box, c);
    if (!(flags & ZEL_RVX_WRAP_NO_ATTRIBUTES)) wrapAttributes(box, c);
  }
  if (!(flags & ZEL_RVX_WRAP_NO_ATTRIBUTES)) {
    if (!has(box, gensym("notify"))) class_addmethod(box, asMethod(boxNotify), "notify", atomtype_cant, 0);
    if (!has(box, gensym("dumpout"))) class_addmethod(box, asMethod(dumpoutMethod), "dumpout", atomtype_cant, 0);
    class_dumpout_wrap(box);
  }
  return KERR_NONE;
}

extern "C" long zel_rvx_attr_args_offset(long count, t_atom *atoms) { return attr_args_offset(count, atoms); }

// The kernel's rule: a name the box has no patcher-settable attribute of is
// reported, never written.
extern "C" void zel_rvx_attr_args(void *box, long count, t_atom *atoms) { attr_args_process(box, count, atoms); }

// The answer leaves the dump outlet under the selector: an atom array's
// atoms, or the one atom.
extern "C" t_zel_err zel_rvx_obex_gimmeback_dumpout(void *box, t_symbol *s, long count, t_atom *atoms) {
  t_object *engine = engineOf(box);
  if (!engine) return KERR_GENERIC;
  t_messlist *wrapper = class_typedwrapper_get(object_class(engine), s);
  if (!wrapper) return KERR_GENERIC;
  t_atom result;
  atom_setlong(&result, 0);
  if (object_method_typedfun(engine, wrapper, s, count, atoms, &result) != KERR_NONE) return KERR_GENERIC;
  auto *o = atom_gettype(&result) == atomtype_obj ? static_cast<t_object *>(atom_getobj(&result)) : nullptr;
  if (o && object_classname(o) == gensym("atomarray")) {
    long n = 0;
    t_atom *av = nullptr;
    atomarray_getatoms(reinterpret_cast<t_atomarray *>(o), &n, &av);
    zel_rvx_obex_dumpout(box, s, n, av);
    object_free(o);
    return KERR_NONE;
  }
  return zel_rvx_obex_dumpout(box, s, 1, &result);
}

