// Name spaces and class registration. One kernel-wide table maps a name
// space to its class table (class name to class record). Registration
// freezes a class's tables for lock-free reading; the name-space tables keep
// their locks, and making a space or entering a name is serialised here so
// that two threads registering at once cannot both take one name.

#include <atomic>
#include <mutex>

#include "kernel/core/class_internal.h"
#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/core/oldstyle_internal.h"
#include "kernel/core/typedmess_internal.h"
#include "zel/object.h"
#include "zel/zelcore_interface.h"
#include "zel/object_method.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/zelcore_interface.h"

namespace zel::classes {
namespace {

using zel::asMethod;

t_hashtab *g_namespaces = nullptr;  // _class_namespace
std::mutex g_registerLock;
// The "box" and "nobox" tables, asked for at every object made by name. A
// space's table is never taken out of g_namespaces, so once found it is
// read without the lock.
std::atomic<t_hashtab *> g_boxSpace{nullptr};
std::atomic<t_hashtab *> g_noboxSpace{nullptr};

std::atomic<t_hashtab *> *knownSpace(t_symbol *space) {
  if (space == symBox()) return &g_boxSpace;
  if (!space || space == symNobox()) return &g_noboxSpace;
  return nullptr;
}

t_hashtab *lookupTable(t_hashtab *table, t_symbol *key) {
  t_object *value = nullptr;
  hashtab_lookup(table, key, &value);
  return reinterpret_cast<t_hashtab *>(value);
}

// The space's class table, made when missing; the caller holds g_registerLock.
t_hashtab *spaceTableLocked(t_symbol *space) {
  if (!g_namespaces) return nullptr;
  if (!space) space = symNobox();
  if (t_hashtab *table = lookupTable(g_namespaces, space)) return table;
  t_hashtab *table = hashtab_new(0);
  if (table) hashtab_storeflags(g_namespaces, space, reinterpret_cast<t_object *>(table), 0);
  return table;
}

// A usable method: present and not the stand-in that answers "no".
bool hasMethod(t_class *c, t_symbol *s) {
  t_messlist *m = class_fastmess(c, s);
  return m && m->function && m->function != asMethod(method_false);
}

void markParameterClass(t_class *c) {
  if (!c->methods || !hasMethod(c, ps_getvalueof) || !hasMethod(c, ps_setvalueof)) return;
  t_object *enable = nullptr;
  if (c->attributes) hashtab_lookup(c->attributes, ps_parameter_enable, &enable);
  if (enable) return;
  c->flags |= CLASS_FLAG_PARAMETER;
  zelcore_class_parameter_init(c);
}

// The names of a box class's style-driven attributes, kept in "stylenames".
void recordStylenames(t_class *c) {
  if (!c->attributes) return;
  long n = 0;
  t_symbol **names = nullptr;
  hashtab_getkeys(c->attributes, &n, &names);
  t_hashtab *found = nullptr;
  for (long i = 0; i < n; ++i) {
    if (names[i] == ps_style || names[i] == ps_parentstyle) continue;
    t_object *attr = nullptr;
    if (hashtab_lookup(c->attributes, names[i], &attr) != KERR_NONE || !attr) continue;
    if (!zelcore_attribute_isstyleattr(attr)) continue;
    if (!found && !(found = static_cast<t_hashtab *>(class_extra_lookup(c, ps_stylenames)))) {
      found = hashtab_new(0);
      if (!found) break;
      class_extra_store(c, ps_stylenames, reinterpret_cast<t_object *>(found));
    }
    hashtab_storelong(found, names[i], 1);
  }
  sysmem_freeptr(names);
}

// Sets enough for about four names asked per attribute (the absent ones a
// writer asks for too): a class of some hundred attributes thrashed 64 slots.
int attrSetBitsFor(t_atom_long attributes) {
  int bits = zel::classes::kNameSetBits;
  while (bits < zel::classes::kMaxNameSetBits && (zel::classes::kNameWays << bits) < 4 * attributes) ++bits;
  return bits;
}

// Registration freezes the tables: from now on they are read without locks.
void freezeTables(t_class *c) {
  ClassRecord *r = reinterpret_cast<ClassRecord *>(c);
  if (c->attributes) {
    hashtab_readonly(c->attributes, 1);
    // The bits stay those of the slots once made (a second registration).
    if (!__atomic_load_n(&r->attrs, __ATOMIC_ACQUIRE)) {
      r->attrSetBits = (uint8_t)attrSetBitsFor(hashtab_getsize(c->attributes));
      zel::classes::makeNameSlots(&r->attrs, r->attrSetBits);
    }
  }
  if (!c->extra) return;
  hashtab_readonly(c->extra, 1);
  if (t_hashtab *methods = lookupTable(c->extra, ps_methods)) {
    hashtab_readonly(methods, 1);
    zel::classes::makeNameSlots(&r->methodsByName);
    c->method_objects = methods;
    zel::classes::methodsChanged(c);
  }
}

// A look-up that may load: the name is looked up, loaded when missing
// (never "patcher" or "p" in "box"), and looked up again.
t_class *findOrLoad(t_symbol *space, t_symbol *name, t_class *(*lookup)(t_symbol *, t_symbol *)) {
  if (!name) return nullptr;
  if (t_class *c = lookup(space, name)) return c;
  if ((!space || space == symBox()) && (name == ps_patcher || name == ps_p)) return nullptr;
  if (class_load(name) != 0) return nullptr;
  return lookup(space, name);
}

t_class *copyRecord(t_class *c) {
  auto *copy = static_cast<ClassRecord *>(sysmem_newptr(sizeof(ClassRecord)));
  if (!copy) return nullptr;
  *copy = *reinterpret_cast<ClassRecord *>(c);
  copy->marks = nullptr;
  return &copy->c;
}

}  // namespace

t_hashtab *namespaces() { return g_namespaces; }

void setNamespaces(t_hashtab *table) { g_namespaces = table; }

}  // namespace zel::classes

using namespace zel::classes;
using zel::asMethod;

extern "C" {

t_hashtab *class_namespace_fromsym(t_symbol *space) {
  std::atomic<t_hashtab *> *known = knownSpace(space);
  if (known) {
    if (t_hashtab *table = known->load(std::memory_order_acquire)) return table;
  }
  std::lock_guard<std::mutex> hold(g_registerLock);
  t_hashtab *table = spaceTableLocked(space);
  if (known && table) known->store(table, std::memory_order_release);
  return table;
}

t_zel_err class_register(t_symbol *space, t_class *c) {
  if (!c) return KERR_BADPTR;
  if (!namespaces()) return KERR_GENERIC;
  if (!space) space = symNobox();
  bool box = space == symBox();
  if (box) markParameterClass(c);
  if (box) recordStylenames(c);
  freezeTables(c);
  if (!box) return class_doregister(space, c);
  c->flags |= CLASS_FLAG_BOX;
  class_addmethod(c, asMethod(object_sendbox), "sendbox", atomtype_gimme, 0);
  box_class_register(c);
  return KERR_NONE;
}

t_zel_err box_class_register(t_class *c) {
  // A class a plug-in registers while its file loads is named after the file.
  if (c) {
    if (t_symbol *file = zel::oldstyle::currentFileName()) {
      t_symbol *stripped = stripPluginSuffix(file);
      c->file_name = stripped ? stripped : file;
    }
  }
  return class_doregister(symBox(), c);
}

t_zel_err class_doregister(t_symbol *space, t_class *c) {
  if (!c) return KERR_BADPTR;
  if (!space) space = symNobox();
  {
    std::lock_guard<std::mutex> hold(g_registerLock);
    t_hashtab *table = spaceTableLocked(space);
    if (!table) return KERR_GENERIC;
    t_object *taken = nullptr;
    if (hashtab_lookup(table, c->name, &taken) == 0 && taken) return KERR_DUPLICATE;
    hashtab_storeflags(table, c->name, reinterpret_cast<t_object *>(c), 0);
  }
  if (space == symBox()) zel::classes::refLoaderAdd(c->name);
  if (c->flags & CLASS_FLAG_ALIAS) return KERR_NONE;
  t_symbol *was = nullptr;
  if (c->extra && hashtab_lookupsym(c->extra, ps_namespace, &was) == 0) {
    post("warning duplicate class registration for %s (was %s, registering %s)", c->name->s_name,
         was ? was->s_name : "", space->s_name);
    hashtab_chuckkey(c->extra, ps_namespace);
  }
  class_extra_storeflags(c, ps_namespace, reinterpret_cast<t_object *>(space), ownflag_data);
  if (short volume = zel::oldstyle::currentVolume()) class_setpath(c, volume);
  // The application fills the class's prototype from its attribute defaults.
  zelcore_class_buildprototype(c);
  return KERR_NONE;
}

t_zel_err class_alias(t_class *c, t_symbol *name) {
  if (!c) return KERR_BADPTR;
  t_class *copy = copyRecord(c);
  if (!copy) return KERR_GENERIC;
  copy->name = name;
  copy->flags |= CLASS_FLAG_ALIAS;
  t_zel_err err = class_doregister((copy->flags & CLASS_FLAG_BOX) ? symBox() : symNobox(), copy);
  if (err != KERR_NONE) sysmem_freeptr(copy);
  return err;
}

t_zel_err class_copy(t_symbol *space, t_symbol *name, t_symbol *new_space, t_symbol *new_name) {
  t_class *c = class_findbyname(space, name);
  if (!c) return KERR_GENERIC;
  t_class *copy = copyRecord(c);
  if (!copy) return KERR_GENERIC;
  copy->flags &= ~(t_atom_ulong)CLASS_FLAG_BOX;
  copy->flags |= CLASS_FLAG_ALIAS;
  if (new_name) copy->name = new_name;
  t_zel_err err = class_register(new_space ? new_space : space, copy);
  if (err == KERR_DUPLICATE) {
    sysmem_freeptr(copy);
    return err;
  }
  if (c->flags & CLASS_FLAG_BOX) copy->flags |= CLASS_FLAG_BOX;
  return err;
}

t_class *class_findbyname(t_symbol *space, t_symbol *name) {
  return findOrLoad(space, name, class_getifloaded);
}

t_class *class_findbyname_casefree(t_symbol *space, t_symbol *name) {
  return findOrLoad(space, name, class_getifloaded_casefree);
}

t_symbol *class_namespace(t_class *c) {
  t_symbol *space = nullptr;
  if (c && c->extra && hashtab_lookupsym(c->extra, ps_namespace, &space) == 0 && space) return space;
  return symEmpty();
}

t_symbol *object_namespace(t_object *x) { return class_namespace(object_class(x)); }

t_zel_err class_namespace_getclassnames(t_symbol *space, long *count, t_symbol ***names) {
  if (!count || !names) return KERR_NONE;
  *count = 0;
  *names = nullptr;
  hashtab_getkeys(class_namespace_fromsym(space), count, names);
  return KERR_NONE;
}

}  // extern "C"
