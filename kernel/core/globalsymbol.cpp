// Global symbol bindings. Each (name, class name) pair has one binding
// object, registered in "nobox" under a unique name so that clients can
// attach to it; the binding lives while clients reference it or an object
// is bound. Referencing, dereferencing, binding and unbinding take the
// binding lock; attaching and detaching happen after it is let go and take
// the registry's lock; broadcasts take none.

#include "kernel/core/globalsymbol_internal.h"

#include <cstdio>
#include <mutex>

#include "kernel/core/class_internal.h"
#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/object_method_internal.h"
#include "zel/hashtab.h"
#include "zel/object.h"
#include "zel/object_register.h"
#include "zel/post.h"
#include "zel/symbol.h"

namespace {

using zel::asMethod;

// The key "<name>_<class name>" must fit this many bytes.
constexpr size_t kKeyBytes = 1024;

struct State {
  t_class *c = nullptr;
  t_hashtab *table = nullptr;  // s_globalsymbol_table
  std::recursive_mutex lock;   // s_globalsymbol_critical
  t_symbol *binding = nullptr;   // ps_globalsymbol_binding
  t_symbol *unbinding = nullptr; // ps_globalsymbol_unbinding
};

State &state() {
  static State s;
  return s;
}

void globalsymbol_free(t_globalsymbol *x);

void initOnce() {
  State &s = state();
  s.c = class_new("globalsymbol", nullptr, asMethod(globalsymbol_free), sizeof(t_globalsymbol), nullptr, 0);
  if (s.c) class_addmethod(s.c, asMethod(globalsymbol_getname), "getname", atomtype_cant, 0);
  s.table = hashtab_new(0);
  s.binding = ps_globalsymbol_binding;
  s.unbinding = ps_globalsymbol_unbinding;
}

State &ready() {
  globalsymbol_initclass();
  return state();
}

t_symbol *classOf(t_object *x) { return object_classname(x); }

bool empty(const char *text) { return !text || !*text; }

// The key of (name, class name), or null when it does not fit.
t_symbol *keyOf(const char *name, const char *classname) {
  char text[kKeyBytes];
  if ((size_t)std::snprintf(text, sizeof text, "%s_%s", name, classname ? classname : "") >= sizeof text)
    return nullptr;
  return gensym(text);
}

t_globalsymbol *lookup(t_symbol *key) {
  t_object *found = nullptr;
  if (key) hashtab_lookup(state().table, key, &found);
  return reinterpret_cast<t_globalsymbol *>(found);
}

// globalsymbol_new: a binding with no references, registered and entered
// under its key; null when it cannot be made.
t_globalsymbol *makeBinding(t_symbol *key, t_symbol *name, t_symbol *classname, t_object *bound) {
  State &s = state();
  auto *x = static_cast<t_globalsymbol *>(s.c ? object_alloc(s.c) : nullptr);
  if (!x) return nullptr;
  x->name = name;
  x->classname = classname;
  x->refcount = 0;
  x->bound = bound;
  if (object_register(ps_nobox, symbol_unique(), x) != x ||
      hashtab_storeflags(s.table, key, &x->ob, ownflag_data) != 0) {
    freeobject(&x->ob);
    return nullptr;
  }
  return x;
}

void globalsymbol_free(t_globalsymbol *x) {
  State &s = state();
  std::lock_guard<std::recursive_mutex> hold(s.lock);
  t_symbol *key = keyOf(x->name->s_name, x->classname->s_name);
  if (lookup(key) == x) hashtab_chuckkey(s.table, key);
}

}  // namespace

void globalsymbol_initclass() {
  static std::once_flag once;
  std::call_once(once, initOnce);
}

t_globalsymbol *globalsymbol_lookup(const char *name, const char *classname) {
  if (empty(name)) return nullptr;
  ready();
  return lookup(keyOf(name, classname));
}

t_symbol *globalsymbol_getname(t_globalsymbol *x) { return x ? x->name : nullptr; }

extern "C" {

void *globalsymbol_reference(t_object *client, const char *name, const char *classname) {
  if (empty(name)) return nullptr;
  State &s = ready();
  t_symbol *key = keyOf(name, classname);
  if (!key) return nullptr;
  t_globalsymbol *binding;
  t_object *bound;
  {
    std::lock_guard<std::recursive_mutex> hold(s.lock);
    binding = lookup(key);
    if (!binding) binding = makeBinding(key, gensym(name), gensym(classname), nullptr);
    if (!binding) return nullptr;
    bound = binding->bound;
    ++binding->refcount;
  }
  if (client) object_attach_byptr(client, binding);
  return bound;
}

void globalsymbol_dereference(t_object *client, const char *name, const char *classname) {
  if (empty(name)) return;
  State &s = ready();
  t_symbol *key = keyOf(name, classname);
  std::unique_lock<std::recursive_mutex> hold(s.lock);
  t_globalsymbol *binding = lookup(key);
  if (!binding || binding->classname != gensym(classname)) return;
  --binding->refcount;
  if (binding->refcount != 0 || binding->bound) {
    hold.unlock();
    if (client) object_detach_byptr(client, binding);
    return;
  }
  freeobject(&binding->ob);
}

t_zel_err globalsymbol_bind(t_object *x, const char *name) {
  if (empty(name)) return -1;
  State &s = ready();
  t_symbol *classname = classOf(x);
  t_symbol *key = keyOf(name, classname->s_name);
  if (!key) return -1;
  std::lock_guard<std::recursive_mutex> hold(s.lock);
  if (t_globalsymbol *binding = lookup(key)) {
    if (binding->classname != classname) {
      object_error(x, "%s: already bound to a %s", name, binding->classname->s_name);
      return -1;
    }
    binding->bound = x;
    object_notify(binding, s.binding, x);
    return 0;
  }
  return makeBinding(key, gensym(name), classname, x) ? 0 : -1;
}

void globalsymbol_unbind(t_object *x, const char *name) {
  if (empty(name)) return;
  State &s = ready();
  t_symbol *classname = classOf(x);
  std::lock_guard<std::recursive_mutex> hold(s.lock);
  t_globalsymbol *binding = lookup(keyOf(name, classname->s_name));
  if (!binding || binding->classname != classname) return;
  object_notify(binding, s.unbinding, x);
  binding->bound = nullptr;
  if (binding->refcount == 0) freeobject(&binding->ob);
}

void globalsymbol_notify(t_object *x, const char *name, t_symbol *message, void *data) {
  if (empty(name)) return;
  if (t_globalsymbol *binding = globalsymbol_lookup(name, classOf(x)->s_name)) object_notify(binding, message, data);
}

}  // extern "C"
