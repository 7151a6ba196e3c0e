// Object allocation, creation by class name, retain and release, and the
// fixed order in which freeobject ends an object: retains first, then
// "willfree" to its clients, unregistering, the destructors of its class and
// superclasses (each distinct one once), its extension store, its outlets and
// inlets, and last the magic word and the memory.
//
// A first form: the console purge, parameter data and dictionary
// constructors come with their families.

#include "kernel/core/object_internal.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "kernel/core/class_internal.h"
#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/eventcontext_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/core/object_register_internal.h"
#include "kernel/core/obex_internal.h"
#include "kernel/core/objectlife_testing.h"
#include "kernel/core/typedmess_internal.h"
#include "kernel/sys/sched_internal.h"
#include "kernel/sys/threadcount_internal.h"
#include "zel/host/dispatch.h"
#include "zel/atom.h"
#include "zel/dictionary.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/zelcore_interface.h"
#include "zel/object_method.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/typedmess.h"

namespace zel::object {

__thread FreeWatch *t_watches __attribute__((tls_model("initial-exec"))) = nullptr;
__thread Ending *g_ending __attribute__((tls_model("initial-exec"))) = nullptr;

namespace {

using zel::invoke;
using zel::classes::fromObject;

constexpr size_t kShortHeaderBytes = 2 * sizeof(void *);
constexpr size_t kHeaderBytes = sizeof(t_object);
constexpr int kMaxDestructors = 32;  // depth of a superclass chain we expect
constexpr size_t kValueTextBytes = 256;


class EndingScope {
 public:
  explicit EndingScope(const void *x) : node_{x, g_ending} { g_ending = &node_; }
  ~EndingScope() { g_ending = node_.outer; }
  EndingScope(const EndingScope &) = delete;
  EndingScope &operator=(const EndingScope &) = delete;

 private:
  Ending node_;
};

std::mutex g_heldLock;
// Read on every free without the lock; only a set switch sends the block
// to the held list, under the lock.
std::atomic<bool> g_holdFreed{false};
std::vector<void *> g_held;

bool valid(const t_object *x) { return x && x->o_messlist && x->o_magic == OBJECT_MAGIC; }

void releaseBlock(void *x) {
  if (g_holdFreed.load(std::memory_order_acquire)) {
    std::lock_guard<std::mutex> hold(g_heldLock);
    if (g_holdFreed.load(std::memory_order_relaxed)) {
      g_held.push_back(x);
      return;
    }
  }
  sysmem_freeptr(x);
}

// Records the patcher and box a box object is being made for; every box
// made comes here, so the symbols are looked up once.
void noteBoxBindings(t_object *x, t_class *c) {
  if (t_object *patcher = ps_pound_P->s_thing) object_obex_store(x, ps_pound_P, patcher);
  if (ps_hashfresh_pound_B->s_thing && !(c->flags & CLASS_FLAG_UI)) {
    if (t_object *box = ps_pound_B->s_thing) object_obex_store(x, ps_pound_B, box);
  }
  ps_hashfresh_pound_B->s_thing = nullptr;
}

// Steps 3 to 9 of freeobject: false while retains or registrations still
// hold the object.
bool letGo(t_object *x, t_class *c) {
  t_mobex *m = mayHaveStore(x, c) ? zel::obex::status(x) : nullptr;
  if (m && !(m->flags.load(std::memory_order_acquire) & OBEX_REGISTERED)) {
    // No other thread finds an unregistered object by its name, so its
    // count goes down without the registry's lock.
    if (m->retain.fetch_sub(1, std::memory_order_acq_rel) - 1 > 0) return false;
  } else if (m) {
    std::lock_guard<std::recursive_mutex> hold(zel::registration::lock());
    if (m->retain.fetch_sub(1, std::memory_order_acq_rel) - 1 > 0) {
      zel::registration::decrementRegistered(x);
      return false;
    }
  }
  // Without a status block the object has no clients, no registration and
  // no notify-self mark: "willfree" and unregistering would do nothing.
  if (!m) {
    zel::threadcount::add(zel::threadcount::kFreeing, 1);
    return true;
  }
  object_notify(x, ps_willfree, nullptr);
  zel::threadcount::add(zel::threadcount::kFreeing, 1);
  if (object_unregister(x) != 0) {
    zel::threadcount::add(zel::threadcount::kFreeing, -1);
    return false;
  }
  if ((m = zel::obex::status(x))) m->flags.fetch_or(OBEX_BEINGFREED);
  return true;
}

// The class's destructor, then each superclass's; one shared by several
// classes of the chain runs once.
void runDestructors(t_object *x, t_class *c) {
  // Most classes have no superclass: nothing to keep from running twice.
  if (!c->superclass) {
    if (c->destructor) invoke(c->destructor, x);
    return;
  }
  method done[kMaxDestructors];
  int count = 0;
  for (t_class *k = c; k; k = k->superclass) {
    method d = k->destructor;
    if (!d) continue;
    bool ran = false;
    for (int i = 0; i < count && !ran; ++i) ran = done[i] == d;
    if (ran) continue;
    if (count < kMaxDestructors) done[count++] = d;
    invoke(d, x);
  }
}

// Frees the objects chained in one header list; each one's destructor
// unlinks it, and a list that does not shrink is cut off.
void freeChain(void **head) {
  while (void *first = *head) {
    freeobject(static_cast<t_object *>(first));
    if (*head == first) *head = nullptr;
  }
}

// A fresh dictionary for a dictionary-constructor class: the prototype the
// patcher overrides, else the class's own; the patcher is noted under "#P".
t_dictionary *prototypeFor(t_object *patcher, t_class *c) {
  if (patcher) {
    auto *over = static_cast<t_object *>(object_method_imp(patcher, ps_getoverriddenprototype, c, nullptr,
                                                           nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    if (over && object_classname_compare(over, ps_dictionary))
      return static_cast<t_dictionary *>(object_method_imp(over, ps_object_clone, nullptr, nullptr, nullptr,
                                                            nullptr, nullptr, nullptr, nullptr, nullptr));
  }
  auto *d = reinterpret_cast<t_dictionary *>(zelcore_class_cloneprototype(c));
  if (d && patcher) {
    t_atom p;
    atom_setobj(&p, patcher);
    dictionary_appendatom_flags(d, ps_pound_P, &p, 0);
  }
  return d;
}

// Calls a dictionary constructor with the one dictionary built from the
// arguments; a dictionary made here goes when the constructor is done.
void *newFromDictionary(t_class *c, t_messlist *record, long count, t_atom *atoms, long flags) {
  char made = 0;
  auto *patcher = static_cast<t_object *>(ps_pound_P->s_thing);
  t_dictionary *d = object_dictionary_fromnewargs(patcher, c, count, atoms, flags, &made);
  if (!d) return nullptr;
  t_atom arg;
  atom_setobj(&arg, d);
  t_symbol *boxDict = ps_pound_D;
  t_object *previous = boxDict->s_thing;
  bool ui = c->flags & CLASS_FLAG_UI;
  if (ui) boxDict->s_thing = reinterpret_cast<t_object *>(d);
  void *x = typedmess_fun(nullptr, record, c->name, 1, &arg);
  if (ui) boxDict->s_thing = previous;
  if (made) freeobject(reinterpret_cast<t_object *>(d));
  return x;
}

}  // namespace

t_class *&inheritanceClass() {
  static thread_local t_class *pending = nullptr;  // inheritance_stack_thread_key
  return pending;
}

void holdFreedBlocks(bool on) {
  std::lock_guard<std::mutex> hold(g_heldLock);
  g_holdFreed.store(on, std::memory_order_release);
}

FreeWatch::FreeWatch(const void *x) : object_(x), outer_(t_watches) { t_watches = this; }

FreeWatch::~FreeWatch() { t_watches = outer_; }

void endAfterDestructors(t_object *x, t_class *c) {
  // A destructor may have made the store; without one there is nothing to purge or free.
  if (mayHaveStore(x, c) && zel::obex::hasStore(x)) {
    zel::sched::purgeFreedObject(x);  // its clocks and pending queue elements
    object_obex_free_internal(x);
  }
  zel::threadcount::add(zel::threadcount::kFreeing, -1);
  freeChain(&x->o_outlet);
  freeChain(&x->o_inlet);
  zel::eventcontext::forgetObject(x);
}

void release(t_object *x) {
  if (ps_pound_X->s_thing == x) ps_pound_X->s_thing = nullptr;
  x->o_magic = 0;
  noteFreed(x);
  releaseBlock(x);
}

void *newTyped(t_class *c, long count, t_atom *atoms, long flags) {
  // A class registered without a constructor makes nothing, as object_new.
  if (!c || !c->constructor || !c->constructor->function) return nullptr;
  t_messlist *record = c->constructor;
  if (record->argtypes[0] == atomtype_cant) {
    if (t_messlist *wrapper = class_typedwrapper_get(c, ps_new)) record = wrapper;
  }
  if (c->flags & CLASS_FLAG_NEWDICTIONARY) return newFromDictionary(c, record, count, atoms, flags);
  return typedmess_fun(nullptr, record, c->name, count, atoms);
}

}  // namespace zel::object

void *zel::dispatch::newOfClass(t_class *c, long count, t_atom *atoms) {
  return zel::object::newTyped(c, count, atoms, 0);
}

namespace zel::object {

void releaseHeldBlocks() {
  std::vector<void *> blocks;
  {
    std::lock_guard<std::mutex> hold(g_heldLock);
    blocks.swap(g_held);
  }
  for (void *b : blocks) sysmem_freeptr(b);
}

}  // namespace zel::object

using namespace zel::object;
using zel::classes::fromObject;

extern "C" {

void *object_alloc(t_class *c) {
  if (!c) return nullptr;
  bool zero = !(c->flags & CLASS_FLAG_NOZERO);
  if (t_class *pending = inheritanceClass()) {
    for (t_class *s = pending->superclass; s; s = s->superclass) {
      if (s != c) continue;
      inheritanceClass() = nullptr;
      c = pending;
      zero = true;
      break;
    }
  }
  size_t header = c->short_header ? kShortHeaderBytes : kHeaderBytes;
  // An instance smaller than its header would be written past its end.
  if (c->instance_size <= 0 || (size_t)c->instance_size < header) return nullptr;
  // A class that keeps its store word at an offset has every object start
  // with a light store: its status block follows the instance in one block.
  const bool begun = zel::obex::initBegun();
  const size_t statusAt = ((size_t)c->instance_size + alignof(t_mobex) - 1) & ~(alignof(t_mobex) - 1);
  const bool statusInside = begun && c->obex_offset > 0;
  auto *x = static_cast<t_object *>(
      sysmem_newptr((t_ptr_size)(statusInside ? statusAt + sizeof(t_mobex) : (size_t)c->instance_size)));
  if (!x) return nullptr;
  x->o_messlist = c->methods + 1;
  x->o_magic = OBJECT_MAGIC;
  if (!c->short_header) x->o_inlet = x->o_outlet = nullptr;
  if (zero) std::memset(reinterpret_cast<char *>(x) + header, 0, (size_t)c->instance_size - header);
  if (!begun) {
    cpost("trying to do this too early\n");
    return x;
  }
  if (statusInside)
    *reinterpret_cast<t_hashtab **>(reinterpret_cast<char *>(x) + c->obex_offset) =
        zel::obex::placeLight(reinterpret_cast<char *>(x) + statusAt);
  else if (c->short_header)
    return x;
  if (c->flags & CLASS_FLAG_BOX) noteBoxBindings(x, c);
  // A class that registration made parameter-capable sets up each object.
  if (c->flags & CLASS_FLAG_PARAMETER) zelcore_object_parameter_alloc(x);
  return x;
}

void *object_new(t_symbol *space, t_symbol *name, ...) {
  void *a[8];
  va_list ap;
  va_start(ap, name);
  zel::readPointerArgs(ap, a, 8);
  va_end(ap);
  return object_new_imp(space, name, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
}

void *object_new_imp(t_symbol *space, t_symbol *name, void *a1, void *a2, void *a3, void *a4, void *a5,
                     void *a6, void *a7, void *a8) {
  t_class *c = class_findbyname(space, name);
  if (!c || !c->constructor || !c->constructor->function) return nullptr;
  return zel::invoke(c->constructor->function, a1, a2, a3, a4, a5, a6, a7, a8);
}

void *object_new_typed(t_symbol *space, t_symbol *name, long count, t_atom *atoms) {
  return object_new_typed_flags(space, name, count, atoms, 0);
}

void *object_new_typed_flags(t_symbol *space, t_symbol *name, long count, t_atom *atoms, long flags) {
  return zel::object::newTyped(class_findbyname(space, name), count, atoms, flags);
}

t_dictionary *object_dictionary_fromnewargs(t_object *patcher, t_class *c, long count, t_atom *atoms, long flags,
                                            char *made) {
  if (made) *made = 0;
  if (!c) return nullptr;
  t_dictionary *d = nullptr;
  long first = 0;
  if (t_object *given = object_dictionaryarg(count, atoms)) {
    d = reinterpret_cast<t_dictionary *>(given);
    zelcore_dictionary_copyunique_defaults(given, c);
    first = 1;
  } else {
    d = prototypeFor(patcher, c);
    if (!d) return nullptr;
    if (made) *made = 1;
  }
  long left = count - first;
  if (left <= 0 || !atoms) return d;
  t_atom *rest = atoms + first;
  method stdargs = class_method(c, ps_stdargs);
  if (stdargs && stdargs != zel::asMethod(method_false)) {
    bool all = (flags & 0x1) || (c->flags & CLASS_FLAG_DO_NOT_PARSE_ATTR_ARGS);
    long n = all ? left : attr_args_offset(left, rest);
    invoke(stdargs, d, c->name, n, rest);
  }
  attr_args_dictionary(d, left, rest);
  return d;
}

t_object *object_dictionaryarg(long count, t_atom *atoms) {
  if (count <= 0 || !atoms || atoms[0].a_type != atomtype_obj) return nullptr;
  t_object *x = atoms[0].a_w.w_obj;
  return object_classname_compare(x, ps_dictionary) ? x : nullptr;
}

void freeobject(t_object *x) {
  if (!valid(x)) {
    error("freeobject: %lx: bad object", (unsigned long)(uintptr_t)x);
    return;
  }
  if (endingHere(x)) return;
  EndingScope ending(x);
  t_class *c = fromObject(x);
  if (plain(x, c)) {
    endPlain(x, [x, c] {
      if (c->destructor) invoke(c->destructor, x);
    });
    return;
  }
  if (!c->short_header && !letGo(x, c)) return;
  runDestructors(x, c);
  if (!c->short_header) endAfterDestructors(x, c);
  release(x);
}

t_zel_err object_free(void *x) {
  if (!x || !static_cast<t_object *>(x)->o_messlist) return KERR_BADPTR;
  freeobject(static_cast<t_object *>(x));
  return KERR_NONE;
}

void *object_release(t_object *x) {
  freeobject(x);
  return nullptr;
}

t_zel_err object_retain(t_object *x) {
  if (!valid(x) || !zel::obex::ensure(x)) return KERR_GENERIC;
  t_mobex *m = zel::obex::status(x);
  if (!m) return KERR_GENERIC;
  m->retain.fetch_add(1, std::memory_order_acq_rel);
  return KERR_NONE;
}

t_object *object_clone(t_object *x) { return static_cast<t_object *>(object_method(x, ps_object_clone)); }

t_object *object_clone_generic(t_object *x) {
  if (!x || !x->o_messlist) return nullptr;
  t_class *c = fromObject(x);
  if (!c) return nullptr;
  auto *copy = static_cast<t_object *>(object_alloc(c));
  if (!copy) return nullptr;
  t_hashtab *store = nullptr;
  t_hashtab **place = c->obex_offset > 0
                          ? reinterpret_cast<t_hashtab **>(reinterpret_cast<char *>(copy) + c->obex_offset)
                          : nullptr;
  if (place) store = *place;
  std::memcpy(copy, x, (size_t)c->instance_size);
  copy->o_magic = OBJECT_MAGIC;
  if (!c->short_header) copy->o_inlet = copy->o_outlet = nullptr;
  if (place) *place = store;
  return copy;
}

long class_clonable(t_class *c) {
  if (!c) return 0;
  t_messlist *m = class_fastmess(c, ps_object_clone);
  return m && m->function && m->function != zel::asMethod(method_false) ? 1 : 0;
}

long object_clonable(t_object *x) { return x && x->o_messlist ? class_clonable(fromObject(x)) : 0; }

t_zel_err object_getvalueof(t_object *x, long *count, t_atom **atoms) {
  if (!count || !atoms) return KERR_BADPTR;
  return (t_zel_err)(t_ptr_int)object_method(x, ps_getvalueof, count, atoms);
}

t_zel_err object_setvalueof(t_object *x, long count, t_atom *atoms) {
  if (!atoms) return KERR_BADPTR;
  auto err = (t_zel_err)(t_ptr_int)object_method(x, ps_setvalueof, (void *)(t_ptr_int)count, atoms);
  object_notify(x, ps_setvalueof, nullptr);
  return err;
}

t_zel_err object_getvalueof_ext(t_object *x, long *count, t_atom **atoms, long flags) {
  if (!count || !atoms) return KERR_BADPTR;
  t_symbol *ext = ps_getvalueof_ext;
  if (!valid(x)) {
    error("zgetfn (%s): corrupt object", ext->s_name);
    return KERR_BADPTR;
  }
  if (getfn_shared(x, ext)) return (t_zel_err)(t_ptr_int)object_method(x, ext, count, atoms, (void *)(t_ptr_int)flags);
  return object_getvalueof(x, count, atoms);
}

t_zel_err object_setvalueof_ext(t_object *x, long count, t_atom *atoms, long flags) {
  if (!atoms) return KERR_BADPTR;
  t_symbol *ext = ps_setvalueof_ext;
  if (!valid(x)) {
    error("zgetfn (%s): corrupt object", ext->s_name);
    return KERR_BADPTR;
  }
  if (!getfn_shared(x, ext)) return object_setvalueof(x, count, atoms);
  auto err = (t_zel_err)(t_ptr_int)object_method(x, ext, (void *)(t_ptr_int)count, atoms, (void *)(t_ptr_int)flags);
  object_notify(x, ps_setvalueof, nullptr);
  return err;
}

t_zel_err object_getvalueof_default(t_object *x, long *count, t_atom **atoms) {
  if (!count || !atoms) return KERR_BADPTR;
  if (*count == 0 || !*atoms) {
    *atoms = static_cast<t_atom *>(sysmem_newptrclear(sizeof(t_atom)));
    if (!*atoms) return KERR_OUTOFMEM;
  }
  char text[kValueTextBytes];
  std::snprintf(text, sizeof text, "object (%s)", object_classname(x)->s_name);
  *count = 1;
  (*atoms)[0].a_type = atomtype_sym;
  (*atoms)[0].a_w.w_sym = gensym(text);
  return KERR_NONE;
}

t_class *object_class(void *x) { return zel::classOf(x); }

t_symbol *object_classname(void *x) {
  t_class *c = object_class(x);
  return c ? c->name : zel::classes::symEmpty();
}

long object_classname_compare(void *x, t_symbol *name) {
  if (!name) return 0;
  return object_classname(x) == name ? 1 : 0;
}

long object_isnogood(void *x) { return valid(static_cast<t_object *>(x)) ? 0 : 1; }

long isnewex(t_object *x) { return object_classname_compare(x, ps_newobj); }

long within_freeobject(void) { return (long)zel::threadcount::total(zel::threadcount::kFreeing); }

void object_zero(void) {}

void *object_subpatcher(t_object *x, long *index, void *arg) {
  if (!x || !x->o_messlist || !index) return nullptr;
  t_messlist *m = class_fastmess(fromObject(x), ps_subpatcher);
  if (!m || !m->function) return nullptr;
  void *result = nullptr;
  if (m->argtypes[0] == atomtype_gimmeback) {
    t_atom in, out;
    in.a_type = atomtype_long;
    in.a_w.w_long = *index;
    out.a_type = atomtype_nothing;
    out.a_w.w_long = 0;
    zel::invoke(m->function, x, m->selector, 1L, &in, &out);
    result = out.a_type == atomtype_obj ? out.a_w.w_obj : nullptr;
  } else {
    result = zel::invoke(m->function, x, (t_atom_long)*index, arg);
  }
  ++*index;
  return result;
}

}  // extern "C"
