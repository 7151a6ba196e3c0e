// Building classes: the record, its constructor record and method records,
// method objects and the class-wide extra table. Nothing here locks: a class
// is built on one thread before it registers, and later changes go unlocked
// as their callers expect.

#include "kernel/core/class_internal.h"

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstring>

#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/object_method_internal.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace zel::classes {
namespace {

// The four-character code "obex" in the header record's type bytes marks a
// class made here.
constexpr uint64_t kObexMark = 0x6f626578;
constexpr int kMaxConstructorTypes = 6;
constexpr int kMaxMethodTypes = 7;
constexpr long kMethodTableSlots = 101;

ClassRecord *record(t_class *c) { return reinterpret_cast<ClassRecord *>(c); }

bool endsConstructorTypes(int type) {
  return type == atomtype_gimme || type == atomtype_cant || type == atomtype_gimmeback;
}

void fillRecord(t_messlist *rec, method m, const char *name, va_list ap) {
  rec->selector = gensym(name);
  rec->function = m;
  readMethodTypes(rec->argtypes, ap, false);
}

t_hashtab *extraOrMake(t_class *c) {
  if (!c->extra) c->extra = hashtab_new(0);
  return c->extra;
}

// The table stored under key in the class's extra table, made when missing.
t_hashtab *extraTable(t_class *c, t_symbol *key, long slots, bool readonlyLists) {
  t_hashtab *extra = extraOrMake(c);
  if (!extra) return nullptr;
  t_object *found = nullptr;
  if (hashtab_lookup(extra, key, &found) == 0 && found) return reinterpret_cast<t_hashtab *>(found);
  t_hashtab *table = hashtab_new(slots);
  if (!table) return nullptr;
  if (readonlyLists) hashtab_readonly(table, 1);
  if (hashtab_storeflags(extra, key, reinterpret_cast<t_object *>(table), 0) != KERR_NONE) {
    freeobject(reinterpret_cast<t_object *>(table));  // the class could never free it
    return nullptr;
  }
  return table;
}

t_hashtab *methodObjectTable(t_class *c) {
  if (!c->extra) return nullptr;
  t_object *found = nullptr;
  hashtab_lookup(c->extra, ps_methods, &found);
  return reinterpret_cast<t_hashtab *>(found);
}

// Room for one more record, keeping instances' pointers into the old block
// valid. Capacity doubles, so the retired blocks are at most the live one.
// The grown block is published like the records in it, with a release
// store: the readers that take no lock (class_fastmess, on any thread that
// dispatches or delivers) read the block, the count and each selector with
// acquire loads; writers hold the class while it is built.
bool growMethods(ClassRecord *r) {
  t_class *c = &r->c;
  if (c->method_count < r->capacity) return true;
  t_atom_long capacity = r->capacity * 2;
  auto *grown = static_cast<t_messlist *>(sysmem_newptrclear(capacity * (t_ptr_size)sizeof(t_messlist)));
  if (!grown) return false;
  std::memcpy(grown, c->methods, (size_t)c->method_count * sizeof(t_messlist));
  // The outgrown block heads the retired chain through its header record's
  // function slot, which nothing reads in a retired block.
  c->methods[0].function = reinterpret_cast<method>(r->retired);
  r->retired = c->methods;
  __atomic_store_n(&c->methods, grown, __ATOMIC_RELEASE);
  r->capacity = capacity;
  return true;
}

// Appends a record in front of the end record. The end record is written
// first and the new selector last, so an unlocked scan sees either list.
bool appendRecord(ClassRecord *r, const t_messlist &m) {
  if (!growMethods(r)) return false;
  t_class *c = &r->c;
  t_messlist *slot = &c->methods[c->method_count - 1];
  std::memset(&c->methods[c->method_count], 0, sizeof(t_messlist));
  slot->function = m.function;
  std::memcpy(slot->argtypes, m.argtypes, 8);
  __atomic_store_n(&slot->selector, m.selector, __ATOMIC_RELEASE);
  __atomic_store_n(&c->method_count, c->method_count + 1, __ATOMIC_RELEASE);
  return true;
}

void replaceRecord(t_class *c, const t_messlist &m) {
  for (t_atom_long i = 0; i < c->method_count; ++i) {
    if (c->methods[i].selector == m.selector) {
      c->methods[i].function = m.function;
      std::memcpy(c->methods[i].argtypes, m.argtypes, 8);
      return;
    }
  }
}

// A replaced method object (or typed-wrapper block) kept for readers that
// found it before the replacement; freed with the class.
struct Replaced {
  Replaced *next;
  void *value;
  bool isObject;
};

Replaced *newReplaced() { return static_cast<Replaced *>(sysmem_newptrclear(sizeof(Replaced))); }

// Takes the table's value for key out of its ownership and keeps it in the
// class's replaced chain; the caller then stores the new value.
void keepReplaced(ClassRecord *r, Replaced *node, t_hashtab *table, t_symbol *key, void *old, bool isObject) {
  hashtab_keyflags(table, key, ownflag_data);
  node->value = old;
  node->isObject = isObject;
  node->next = static_cast<Replaced *>(r->replaced);
  r->replaced = node;
}

void freeReplaced(void *chain) {
  while (chain) {
    auto *node = static_cast<Replaced *>(chain);
    chain = node->next;
    if (node->isObject)
      freeobject(static_cast<t_object *>(node->value));
    else
      sysmem_freeptr(node->value);
    sysmem_freeptr(node);
  }
}

void freeRetired(void *chain) {
  while (chain) {
    auto *block = static_cast<t_messlist *>(chain);
    chain = reinterpret_cast<void *>(block[0].function);
    sysmem_freeptr(block);
  }
}

}  // namespace

// Reads method types (ints ended by 0) into a record's type bytes; a seventh
// type is kept and reported, no eighth is read.
void readMethodTypes(char *types, va_list ap, bool report) {
  std::memset(types, 0, 8);
  for (int i = 0; i < kMaxMethodTypes; ++i) {
    int t = va_arg(ap, int);
    if (t == 0) return;
    types[i] = (char)t;
    if (i == kMaxMethodTypes - 1 && report) error("class_addmethod: too many args!");
  }
}

void addCantMethods(t_class *c, const CantMethod *methods, size_t count) {
  for (size_t i = 0; i < count; ++i) class_addmethod(c, methods[i].fn, methods[i].selector, atomtype_cant, 0);
}

bool isNewStyle(const void *x) {
  auto *records = static_cast<t_messlist *>(static_cast<const t_object *>(x)->o_messlist);
  uint64_t mark;
  std::memcpy(&mark, records[-1].argtypes, sizeof mark);
  return mark == kObexMark;
}

t_symbol *symBox() {
  return ps_box;
}
t_symbol *symNobox() {
  return ps_nobox;
}
t_symbol *symEmpty() {
  return ps_;
}

// A new method object takes the class's sticky method attributes; one that
// overrides a superclass's method keeps the old one's own attributes and is
// marked "overridden".
void giveMethodAttributes(t_class *c, t_object *mo, t_object *existing) {
  if (c->extra) {
    t_object *sticky = nullptr;
    if (hashtab_lookup(c->extra, ps_sticky_method, &sticky) == KERR_NONE && sticky)
      object_attrhash_apply(mo, reinterpret_cast<t_hashtab *>(sticky));
  }
  if (!existing || !c->superclass) return;
  t_object *own = nullptr;
  if (object_obex_lookup(existing, ps_attributes, &own) == KERR_NONE && own)
    object_attrhash_apply(mo, reinterpret_cast<t_hashtab *>(own));
  object_addattr_parse(mo, "overridden", ps_long, 0, "1");
}

t_zel_err addMethodRecords(t_class *c, method m, const char *name, va_list ap) {
  t_messlist rec{};
  rec.selector = gensym(name);
  rec.function = m;
  readMethodTypes(rec.argtypes, ap, true);
  t_hashtab *methods = methodObjectTable(c);
  t_object *existing = nullptr;
  if (methods) hashtab_lookup(methods, rec.selector, &existing);
  // The method object being replaced may be in a reader's hands (a record
  // looked up, a dispatch on another thread): it is kept, not freed.
  Replaced *keep = nullptr;
  if (existing && !(keep = newReplaced())) return KERR_GENERIC;
  if (!(c->flags & CLASS_FLAG_METHODOBJECTS_ONLY)) {
    if (existing) {
      replaceRecord(c, rec);
    } else if (!appendRecord(record(c), rec)) {
      return KERR_GENERIC;
    }
  }
  t_object *mo = method_object_new_messlist(&rec);
  if (!mo) {
    sysmem_freeptr(keep);
    return KERR_GENERIC;
  }
  giveMethodAttributes(c, mo, existing);
  if (!methods) methods = extraTable(c, ps_methods, kMethodTableSlots, false);
  if (!methods) {
    freeobject(mo);
    sysmem_freeptr(keep);
    return KERR_GENERIC;
  }
  if (existing) keepReplaced(record(c), keep, methods, rec.selector, existing, true);
  // Replacing an entry takes no memory; a new entry may fail, and then the
  // method object is still ours.
  if (hashtab_storeflags(methods, rec.selector, mo, 0) != KERR_NONE) {
    freeobject(mo);
    return KERR_GENERIC;
  }
  return KERR_NONE;
}

t_zel_err addMethod(t_class *c, method m, const char *name, va_list ap) {
  if (!c) return KERR_BADPTR;
  t_zel_err err = addMethodRecords(c, m, name, ap);
  methodsChanged(c);
  return err;
}

void makeNameSlots(NameSlot **place, int setBits) {
  if (__atomic_load_n(place, __ATOMIC_ACQUIRE)) return;
  auto *made = static_cast<NameSlot *>(sysmem_newptrclear(sizeof(NameSlot) * (kNameWays << setBits)));
  NameSlot *none = nullptr;
  if (made && !__atomic_compare_exchange_n(place, &none, made, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE))
    sysmem_freeptr(made);
}

void rememberName(NameSlot **place, t_symbol *name, void *value, uint32_t version, int setBits) {
  NameSlot *slots = __atomic_load_n(place, __ATOMIC_ACQUIRE);
  if (!slots) return;
  // The name's own slot of the set, else a free one, else one in turn.
  NameSlot *set = nameSlotSet(slots, name, setBits);
  auto holds = [&](const NameSlot &s, const t_symbol *n) { return __atomic_load_n(&s.name, __ATOMIC_RELAXED) == n; };
  NameSlot *chosen = nullptr;
  for (int i = 0; i < kNameWays && !chosen; ++i)
    if (holds(set[i], name)) chosen = &set[i];
  for (int i = 0; i < kNameWays && !chosen; ++i)
    if (holds(set[i], nullptr)) chosen = &set[i];
  if (!chosen) {
    // A full set gives up its slots in turn, so no name is pushed out for good.
    static std::atomic<unsigned> turn{0};
    chosen = &set[turn.fetch_add(1, std::memory_order_relaxed) % kNameWays];
  }
  NameSlot &slot = *chosen;
  t_symbol *seen = __atomic_load_n(&slot.name, __ATOMIC_RELAXED);
  if (seen == nameSlotBusy() ||
      !__atomic_compare_exchange_n(&slot.name, &seen, nameSlotBusy(), false, __ATOMIC_ACQ_REL, __ATOMIC_RELAXED))
    return;
  __atomic_store_n(&slot.value, value, __ATOMIC_RELEASE);
  __atomic_store_n(&slot.version, version, __ATOMIC_RELEASE);
  __atomic_store_n(&slot.name, name, __ATOMIC_RELEASE);
}

}  // namespace zel::classes

using namespace zel::classes;

extern "C" {

t_class *class_new(const char *name, method constructor, method destructor, long size,
                   method menu_constructor, long type, ...) {
  auto *r = static_cast<ClassRecord *>(sysmem_newptrclear(sizeof(ClassRecord)));
  if (!r) return nullptr;
  t_class *c = &r->c;
  c->name = c->file_name = gensym(name);
  c->destructor = destructor;
  c->instance_size = size;
  c->menu_constructor = menu_constructor;

  c->constructor = static_cast<t_messlist *>(sysmem_newptrclear(sizeof(t_messlist)));
  if (!c->constructor) {
    sysmem_freeptr(r);
    return nullptr;
  }
  c->constructor->selector = c->name;
  c->constructor->function = constructor;
  va_list ap;
  va_start(ap, type);
  int t = (int)type;
  for (int i = 0; i < kMaxConstructorTypes && t != 0; ++i) {
    c->constructor->argtypes[i] = (char)t;
    if (endsConstructorTypes(t) || i == kMaxConstructorTypes - 1) break;
    t = va_arg(ap, int);
  }
  va_end(ap);

  constexpr t_atom_long kInitialRecords = 4;
  c->methods = static_cast<t_messlist *>(sysmem_newptrclear(kInitialRecords * sizeof(t_messlist)));
  if (!c->methods) {
    error("class_new: could not allocate messlist handle");
    sysmem_freeptr(c->constructor);
    sysmem_freeptr(r);
    return nullptr;
  }
  c->methods[0].selector = reinterpret_cast<t_symbol *>(c);
  std::memcpy(c->methods[0].argtypes, &kObexMark, sizeof kObexMark);
  c->methods[1].selector = ps_classname;
  c->methods[1].function = zel::asMethod(object_classname);
  c->methods[1].argtypes[0] = atomtype_cant;
  c->method_count = 3;
  r->capacity = kInitialRecords;
  return c;
}

t_zel_err class_addmethod(t_class *c, method m, const char *name, ...) {
  va_list ap;
  va_start(ap, name);
  t_zel_err err = addMethod(c, m, name, ap);
  va_end(ap);
  return err;
}

t_zel_err class_replacemethod(t_class *c, method m, const char *name, ...) {
  if (!c) return KERR_BADPTR;
  t_atom_ulong saved = c->flags;
  c->flags &= ~(t_atom_ulong)CLASS_FLAG_METHODOBJECTS_ONLY;
  va_list ap;
  va_start(ap, name);
  t_zel_err err = addMethod(c, m, name, ap);
  va_end(ap);
  c->flags = saved;
  return err;
}

void messlist_init(t_messlist *rec, method m, const char *name, ...) {
  if (!rec) return;
  va_list ap;
  va_start(ap, name);
  fillRecord(rec, m, name, ap);
  va_end(ap);
}

t_object *class_getmethod_object(t_class *c, t_symbol *selector) {
  if (!c || !c->method_objects) return nullptr;
  t_object *mo = nullptr;
  hashtab_lookup(c->method_objects, selector, &mo);
  return mo;
}

t_zel_err class_addtypedwrapper(t_class *c, method m, const char *name, ...) {
  if (!c) return KERR_BADPTR;
  t_hashtab *table = extraTable(c, ps_typedwrapper, 0, false);
  auto *rec = static_cast<t_messlist *>(sysmem_newptrclear(sizeof(t_messlist)));
  if (!table || !rec) {
    sysmem_freeptr(rec);
    return KERR_GENERIC;
  }
  va_list ap;
  va_start(ap, name);
  fillRecord(rec, m, name, ap);
  va_end(ap);
  t_object *existing = nullptr;
  hashtab_lookup(table, rec->selector, &existing);
  if (existing) {
    Replaced *keep = newReplaced();
    if (!keep) {
      sysmem_freeptr(rec);
      return KERR_GENERIC;
    }
    keepReplaced(record(c), keep, table, rec->selector, existing, false);
  }
  hashtab_storeflags(table, rec->selector, reinterpret_cast<t_object *>(rec), ownflag_memory);
  return KERR_NONE;
}

t_zel_err class_free(t_class *c) {
  if (!c) return KERR_BADPTR;
  // An alias or copy shares every table with its source: only its record goes.
  if (!(c->flags & CLASS_FLAG_ALIAS)) {
    ClassRecord *r = record(c);
    freeRetired(r->retired);
    freeReplaced(r->replaced);
    sysmem_freeptr(c->methods);
    sysmem_freeptr(c->constructor);
    if (c->attributes) freeobject(reinterpret_cast<t_object *>(c->attributes));
    sysmem_freeptr(r->attrs);
    sysmem_freeptr(r->methodsByName);
    if (c->extra) freeobject(reinterpret_cast<t_object *>(c->extra));
  }
  zel::classes::freeMarks(record(c));
  sysmem_freeptr(c);
  return KERR_NONE;
}

t_symbol *class_nameget(t_class *c) { return c ? c->name : nullptr; }

t_zel_err class_extra_store(t_class *c, t_symbol *key, t_object *value) {
  return class_extra_storeflags(c, key, value, 0);
}

t_zel_err class_extra_storeflags(t_class *c, t_symbol *key, t_object *value, long flags) {
  if (!c || !key || !value) return KERR_BADPTR;
  t_hashtab *extra = extraOrMake(c);
  if (!extra) return KERR_GENERIC;
  hashtab_storeflags(extra, key, value, flags);
  return KERR_NONE;
}

void *class_extra_lookup(t_class *c, t_symbol *key) {
  if (!c || !c->extra) return nullptr;
  t_object *value = nullptr;
  hashtab_lookup(c->extra, key, &value);
  return value;
}

t_zel_err class_sticky(t_class *c, t_symbol *kind, t_symbol *name, t_object *value) {
  if (!c || !kind || !name || !value) return KERR_BADPTR;
  t_hashtab *table = extraTable(c, kind, 0, true);
  if (!table) return KERR_GENERIC;
  hashtab_store(table, name, value);
  return KERR_NONE;
}

t_zel_err class_sticky_clear(t_class *c, t_symbol *kind, t_symbol *name) {
  if (!c || !kind || !c->extra) return KERR_GENERIC;
  if (!name || name == ps_all) return hashtab_delete(c->extra, kind);
  auto *table = static_cast<t_hashtab *>(class_extra_lookup(c, kind));
  if (!table) return KERR_GENERIC;
  return hashtab_delete(table, name);
}

t_zel_err class_addadornment(t_class *c, t_object *adornment) {
  if (!c || !adornment) return KERR_BADPTR;
  t_hashtab *table = extraTable(c, ps_adornments, 0, false);
  if (!table) return KERR_GENERIC;
  hashtab_store(table, object_classname(adornment), adornment);
  return KERR_NONE;
}

void *class_adornment_get(t_class *c, t_symbol *name) {
  auto *table = static_cast<t_hashtab *>(class_extra_lookup(c, ps_adornments));
  t_object *value = nullptr;
  if (table) hashtab_lookup(table, name, &value);
  return value;
}

t_zel_err class_setpath(t_class *c, short path) {
  if (!c) return KERR_GENERIC;
  if (path == 0) return KERR_BADPTR;
  t_hashtab *extra = extraOrMake(c);
  if (!extra) return KERR_GENERIC;
  hashtab_storelong(extra, ps_filevolume, path);
  return KERR_NONE;
}

short class_getpath(t_class *c) {
  t_atom_long path = 0;
  if (c && c->extra) hashtab_lookuplong(c->extra, ps_filevolume, &path);
  return (short)path;
}

t_atom_long class_obexoffset_get(t_class *c) { return c ? c->obex_offset : 0; }

void class_obexoffset_set(t_class *c, t_atom_long offset) {
  if (c) c->obex_offset = offset;
}

long class_is_box(t_class *c) { return c && (c->flags & CLASS_FLAG_BOX) ? 1 : 0; }
long class_is_ui(t_class *c) { return c && (c->flags & CLASS_FLAG_UI) ? 1 : 0; }
long class_is_multitouch(t_class *c) { return c && (c->flags & CLASS_FLAG_MULTITOUCH) ? 1 : 0; }

void class_set_ui(t_class *c) {
  if (c) c->flags |= CLASS_FLAG_UI;
}

void class_set_multitouch(t_class *c) {
  if (c) c->flags |= CLASS_FLAG_MULTITOUCH;
}

t_zel_err class_attr_getnames(t_class *c, long *count, t_symbol ***names) {
  if (!count || !names) return KERR_NONE;
  if (!c || !c->attributes || (c->flags & CLASS_FLAG_NOATTRIBUTES)) {
    *count = 0;
    *names = nullptr;
    return KERR_NONE;
  }
  *count = 0;
  *names = nullptr;
  return hashtab_getkeys(c->attributes, count, names);
}

}  // extern "C"
