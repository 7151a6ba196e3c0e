// Object defaults: one "<class>_<attr>" attribute per class attribute with
// "defaultname", held by the global defaults object (or a further one that a
// patcher carries), and the per-patcher keyed values of plug-ins.

#include <cstdio>
#include <map>
#include <utility>
#include <vector>

#include "patcher/styles/defaults_internal.h"
#include "patcher/styles/style_internal.h"
#include "zel/class_registration.h"
#include "zel/atomarray.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/defaults.h"
#include "zel/dictionary.h"
#include "zel/hashtab.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_register.h"
#include "zel/style.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace zel::styles {
namespace {

using Atoms = std::vector<t_atom>;

// One pending change of a transaction: the value before the first set and after the latest one,
// with the names needed to rebuild a t_defaults_change later. The atoms are shallow copies, so an
// object named by them must outlive the record; the retired list sees to that for replaced values.
struct Change {
  Atoms before;
  Atoms after;
  t_symbol *attrname;
  t_symbol *classname;
  t_symbol *defaultname;
};

// The base object has to stay the first member, because asDefaults and the kernel calls treat a
// Defaults pointer and a t_object pointer as the same address.
struct Defaults {
  t_object ob;
  // Two levels: class name to a table, then attribute name to the attribute object. The same
  // attribute objects are also added to this object under their full names, so a default can be
  // reached either way.
  t_hashtab *classes;
  // Nonzero between begin and end. While it is set, defaults_attr_set records changes instead of
  // announcing them and puts replaced objects aside instead of freeing them.
  t_atom_long transaction;
  // Class name → its records, oldest value first; null outside a transaction.
  std::map<t_symbol *, std::map<t_symbol *, Change>> *records;
  // Values replaced during a transaction: its records still name them.
  std::vector<t_object *> *retired;
};

t_class *g_defaultsClass = nullptr;
Defaults *g_global = nullptr;
bool g_unsaved = false;
// Default name → the class's built-in value, for "defaultdefaults".
// It lives for the process: the objects its values hold are never freed, so
// the table is never destroyed either (a destroyed table would leave them
// unreachable at exit).
std::map<t_symbol *, Atoms> &builtins() {
  static auto *table = new std::map<t_symbol *, Atoms>;
  return *table;
}

// Null atoms or a count of zero or less give an empty vector, which the callers read as "no
// value". Objects named by the atoms are not cloned; owned() does that.
Atoms copyOf(long count, const t_atom *atoms) {
  return atoms && count > 0 ? Atoms(atoms, atoms + count) : Atoms();
}

// The block comes from the kernel's allocator, so whoever receives it frees it with
// sysmem_freeptr. An empty vector gives null, and so does a failed allocation.
t_atom *toKernel(const Atoms &v) {
  if (v.empty()) return nullptr;
  auto *out = static_cast<t_atom *>(sysmem_newptr(static_cast<t_ptr_size>(v.size() * sizeof(t_atom))));
  if (out) std::copy(v.begin(), v.end(), out);
  return out;
}

// The null start lets the attribute allocate the result, which is freed once its atoms are copied.
// An object in the result is still the one the attribute holds: freeing or changing it changes the
// default itself.
Atoms valueOf(t_object *attr) {
  long count = 0;
  t_atom *atoms = nullptr;
  object_attr_getvalueof(attr, ps_value, &count, &atoms);
  Atoms v = copyOf(count, atoms);
  if (atoms) sysmem_freeptr(atoms);
  return v;
}

// A default whose value is one object (a list in an atom array, a
// dictionary) holds its own copy of it.
t_object *objectValue(const Atoms &v) {
  // Just a single atom counts as an object value. A list that has an object among its atoms is
  // handled as plain atoms, so it is neither cloned by owned() nor freed by release().
  if (v.size() != 1 || atom_gettype(&v[0]) != atomtype_obj) return nullptr;
  auto *o = static_cast<t_object *>(atom_getobj(&v[0]));
  return o && !object_isnogood(o) ? o : nullptr;
}

// Null passes through, so callers can nest this around objectValue() without a test of their own.
t_atomarray *arrayOf(t_object *o) {
  return o && object_classname(o) == ps_atomarray ? reinterpret_cast<t_atomarray *>(o) : nullptr;
}

// The value's atoms: those of an atom array, else the value itself.
Atoms listOf(t_object *attr) {
  Atoms v = valueOf(attr);
  if (t_atomarray *array = arrayOf(objectValue(v))) {
    long n = 0;
    t_atom *a = nullptr;
    atomarray_getatoms(array, &n, &a);
    // The atoms belong to the array, so they are copied and not freed, unlike the block that
    // valueOf() gets.
    return copyOf(n, a);
  }
  return v;
}

// A value to keep: an object is cloned (nothing when it cannot be).
Atoms owned(Atoms v) {
  // The vector came in by value, so putting the clone in its atom leaves the caller's copy naming
  // the original object.
  if (t_object *o = objectValue(v)) {
    t_object *copy = object_clone(o);
    if (!copy) return {};
    atom_setobj(&v[0], copy);
  }
  return v;
}

// The counterpart of owned(): it frees the object of a value and does nothing for plain atoms. Use
// it just on values this code holds, not on one borrowed from a prototype or a caller.
void release(const Atoms &v) {
  if (t_object *o = objectValue(v)) freeobject(o);
}

Defaults *asDefaults(t_object *x) {
  return x && g_defaultsClass && object_class(x) == g_defaultsClass ? reinterpret_cast<Defaults *>(x) : nullptr;
}

// object_alloc knows nothing of C++ constructors, so the fields are set by hand and the two
// containers are plain pointers made on demand. The class must exist first, which is why
// defaults_getinstance and defaults_new call defaultsClass() before this.
void *defaultsNew() {
  auto *x = static_cast<Defaults *>(object_alloc(g_defaultsClass));
  if (!x) return nullptr;
  x->classes = hashtab_new(0);
  // The flag does not seal the table: defaults_class_addattr still stores new class tables in it
  // later.
  hashtab_readonly(x->classes, 1);
  x->transaction = 0;
  x->records = nullptr;
  x->retired = nullptr;
  // Attached to itself so it hears (and ignores) its own announcements.
  object_register_unique(ps_nobox, symbol_unique(), x);
  object_attach_byptr(x, x);
  return x;
}

void defaultsFree(Defaults *x) {
  object_unregister(x);
  if (x->classes) {
    long count = 0;
    t_symbol **keys = nullptr;
    hashtab_getkeys(x->classes, &count, &keys);
    for (long i = 0; i < count; ++i) {
      t_object *table = nullptr;
      hashtab_lookup(x->classes, keys[i], &table);
      if (!table) continue;
      long n = 0;
      t_symbol **names = nullptr;
      hashtab_getkeys(reinterpret_cast<t_hashtab *>(table), &n, &names);
      for (long k = 0; k < n; ++k) {
        t_object *attr = nullptr;
        hashtab_lookup(reinterpret_cast<t_hashtab *>(table), names[k], &attr);
        // The object in a value is a clone made by owned(), so it is freed here, while the
        // attribute can still be read to find it.
        if (attr) release(valueOf(attr));
      }
      if (names) sysmem_freeptr(names);
    }
    if (keys) sysmem_freeptr(keys);
    // The class table owns the per-class tables (each was freed twice).
    freeobject(reinterpret_cast<t_object *>(x->classes));
  }
  delete x->records;
  x->records = nullptr;
  // Still filled when the object goes away in the middle of a transaction; without this loop the
  // replaced values would leak.
  if (x->retired)
    for (t_object *o : *x->retired) freeobject(o);
  delete x->retired;
  x->retired = nullptr;
}

// Puts the built-in values back under their full names, skipping those this object does not have.
// The values go through defaults_attr_set, so each reset is announced or recorded like any other
// change, and the table keeps its own objects because the setter copies.
void defaultsDefaultdefaults(Defaults *x, t_symbol *, long, t_atom *) {
  for (auto &[name, value] : builtins())
    if (object_attr_get(x, name)) object_attr_setvalueof(x, name, static_cast<long>(value.size()), value.data());
}

// Gives a further defaults object its own copy of the global default.
void defaultsInitnameddefault(Defaults *x, t_symbol *classname, t_symbol *attrname) {
  // A default the object already has is left alone, so a repeated call does not overwrite a
  // changed value.
  if (x == g_global || !g_global || defaults_class_attr_get(&x->ob, classname, attrname)) return;
  t_object *global = defaults_class_attr_get(&g_global->ob, classname, attrname);
  if (!global) return;
  char name[512];
  // Class "dial" and attribute "bgcolor" give "dial_bgcolor". defaults_register builds its names
  // in the same form, and builtins() is keyed by them, so the two formats must stay alike for
  // "defaultdefaults" to find this copy.
  std::snprintf(name, sizeof name, "%s_%s", classname->s_name, attrname->s_name);
  t_object *copy = attribute_new(name, ps_atom, 0, zel::asMethod(defaults_attr_get), zel::asMethod(defaults_attr_set));
  if (!copy) return;
  // Cloned, because both defaults objects free the object in their value when they replace it or
  // are freed.
  Atoms v = owned(valueOf(global));
  object_addattr_atoms(copy, "value", ps_atom, 0, static_cast<long>(v.size()), v.data());
  for (const char *which : {"label", "style", "classname", "attrname", "category"}) {
    t_symbol *s = object_attr_getsym(global, gensym(which));
    object_addattr_format(copy, which, ps_symbol, 0, "s", s ? s : empty());
  }
  // This comes last because defaults_class_addattr reads the "attrname" added by the loop above to
  // choose the table key.
  defaults_class_addattr(&x->ob, classname, copy);
}

// The class's prototype with this object's defaults of that class in place
// of the built-in values; a new read-only dictionary, or null.
void *defaultsCreateoverriddenprototype(Defaults *x, t_class *c) {
  t_dictionary *proto = c ? dictionary_prototypefromclass(c) : nullptr;
  if (!proto) return nullptr;
  t_dictionary *d = dictionary_new();
  if (!d) return nullptr;
  // The overrides go into a clone, so the class's own prototype keeps its built-in values for
  // other callers.
  dictionary_clone_to_existing(proto, d);
  t_object *table = nullptr;
  hashtab_lookup(x->classes, class_nameget(c), &table);
  long n = 0;
  t_symbol **keys = nullptr;
  if (table) hashtab_getkeys(reinterpret_cast<t_hashtab *>(table), &n, &keys);
  for (long i = 0; i < n; ++i) {
    t_object *attr = nullptr;
    hashtab_lookup(reinterpret_cast<t_hashtab *>(table), keys[i], &attr);
    // listOf() unpacks an atom array, so a list default lands in the dictionary as plain atoms. A
    // default without a value leaves the prototype's entry in place.
    Atoms v = attr ? listOf(attr) : Atoms();
    t_symbol *name = attr ? object_attr_getsym(attr, ps_attrname) : nullptr;
    if (v.empty() || !name) continue;
    dictionary_deleteentry(d, name);
    if (v.size() == 1)
      dictionary_appendatom(d, name, v.data());
    else
      dictionary_appendatoms(d, name, static_cast<long>(v.size()), v.data());
  }
  if (keys) sysmem_freeptr(keys);
  // Marked read-only after the last write, since the loop above still deletes and appends entries.
  dictionary_readonly(d, 1);
  return d;
}

void *defaultsCommandEnable(Defaults *) { return reinterpret_cast<void *>(1); }
void defaultsNotify(Defaults *, t_symbol *, t_symbol *, void *, void *) {}

// Makes the class at the first call and returns the same one afterwards. The registration hooks
// run before class_register, which is how "saveskin" and "loadskin" get into the class without
// being named here.
t_class *defaultsClass() {
  if (g_defaultsClass) return g_defaultsClass;
  t_class *c = class_new("defaults", zel::asMethod(defaultsNew), zel::asMethod(defaultsFree), sizeof(Defaults),
                         nullptr, 0);
  class_addmethod(c, zel::asMethod(defaultsDefaultdefaults), "defaultdefaults", atomtype_gimme, 0);
  class_addmethod(c, zel::asMethod(defaultsInitnameddefault), "initnameddefault", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(defaultsNotify), "notify", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(defaultsCreateoverriddenprototype), "createoverriddenprototype", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(defaultsCommandEnable), "command_enable", atomtype_cant, 0);
  addInspectorHooks(c);
  run_class_registration(c);
  class_register(ps_nobox, c);
  g_defaultsClass = c;
  return c;
}

// The defaults object stored with the object, else with its patcher.
Defaults *ownDefaults(t_object *x) {
  t_object *found = nullptr;
  // An object's own entry wins over that of its patcher. asDefaults() below turns an entry of
  // another kind into null, so callers need to test for null and nothing else.
  object_obex_lookup(x, ps_defaults, &found);
  if (!found) {
    t_object *patcher = nullptr;
    object_obex_lookup(x, ps_pound_P, &patcher);
    if (patcher) object_obex_lookup(patcher, ps_defaults, &found);
  }
  return asDefaults(found);
}

// The fallback works for each attribute by itself: a patcher whose defaults object holds just
// "dial_bgcolor" still gets the other values of that class from the global object.
t_object *defaultFor(t_object *x, t_symbol *attrname) {
  t_symbol *classname = object_classname(x);
  if (Defaults *own = ownDefaults(x))
    if (t_object *attr = defaults_class_attr_get(&own->ob, classname, attrname)) return attr;
  return g_global ? defaults_class_attr_get(&g_global->ob, classname, attrname) : nullptr;
}

// Keyed values: key → patcher → atoms.
std::map<t_symbol *, std::map<t_object *, Atoms>> &keyed() {
  static std::map<t_symbol *, std::map<t_object *, Atoms>> table;
  return table;
}

}  // namespace
}  // namespace zel::styles

using namespace zel::styles;

extern "C" {

// Created at the first call and published through the symbol's s_thing, so it can also be found by
// name. A failed creation leaves g_global null, and the next call tries again.
t_object *defaults_getinstance(void) {
  if (!g_global) {
    defaultsClass();
    g_global = static_cast<Defaults *>(defaultsNew());
    if (g_global) ps_defs->s_thing = &g_global->ob;
  }
  return g_global ? &g_global->ob : nullptr;
}

// A further defaults object starts with no defaults at all. They are added one by one, for example
// by "initnameddefault", and lookups for what is missing go to the global object.
t_object *defaults_new(void) {
  defaultsClass();
  return static_cast<t_object *>(defaultsNew());
}

void defaults_startup(void) {
  // Main thread only: the instance's own attribute table needs no locks.
  t_object *table = nullptr;
  if (t_object *x = defaults_getinstance(); x && object_obex_lookup(x, ps_attributes, &table) == KERR_NONE && table)
    hashtab_readonly(reinterpret_cast<t_hashtab *>(table), 1);
}

void defaults_shutdown(void) {
  // Unsaved changes persist only through a saved set; nothing to do here.
  g_unsaved = false;
}

// Files one attribute twice: on the object under its full name and in the class table under its
// short name. The attribute must already carry "attrname".
void defaults_class_addattr(t_object *defaults, t_symbol *classname, t_object *attr) {
  Defaults *x = asDefaults(defaults);
  if (!x || !classname || !attr) return;
  t_object *table = nullptr;
  hashtab_lookup(x->classes, classname, &table);
  if (!table) {
    t_hashtab *made = hashtab_new(13);
    hashtab_flags(made, 1);
    hashtab_readonly(made, 1);
    table = reinterpret_cast<t_object *>(made);
    hashtab_store(x->classes, classname, table);
  }
  t_symbol *attrname = object_attr_getsym(attr, ps_attrname);
  if (!attrname || attrname == empty()) return;
  // The table entry is made after the object has accepted the attribute, so a refused one does not
  // become visible to defaults_class_attr_get.
  if (object_addattr(x, attr) != KERR_NONE) return;
  hashtab_store(reinterpret_cast<t_hashtab *>(table), attrname, attr);
}

t_object *defaults_class_attr_get(t_object *defaults, t_symbol *classname, t_symbol *attrname) {
  Defaults *x = asDefaults(defaults);
  if (!x || !classname || !attrname) return nullptr;
  t_object *table = nullptr;
  hashtab_lookup(x->classes, classname, &table);
  t_object *attr = nullptr;
  if (table) hashtab_lookup(reinterpret_cast<t_hashtab *>(table), attrname, &attr);
  return attr;
}

// Turns a class attribute into a default of the global object. A second call for the same class
// and attribute refreshes the existing default instead of adding another, so it may run again once
// more is known about the attribute.
void defaults_register(t_class *c, t_object *classattr) {
  if (!c || !classattr) return;
  defaults_getinstance();
  if (!g_global) return;
  t_symbol *classname = class_nameget(c);
  t_symbol *attrname = attrNameOf(classattr);
  if (!classname || !attrname) return;
  t_symbol *category = classname == ps_jpatcher ? ps_Patcher : classname;
  // The built-in value: the class prototype's entry, else "defaultname".
  Atoms builtin;
  if (t_dictionary *proto = dictionary_prototypefromclass(c); proto && dictionary_hasentry(proto, attrname)) {
    long count = 0;
    t_atom *atoms = nullptr;
    t_object *array = nullptr;
    // A list is kept as an object: the prototype's atom array, cloned below.
    if (dictionary_entryisatomarray(proto, attrname) &&
        dictionary_getatomarray(proto, attrname, &array) == KERR_NONE && array) {
      builtin.resize(1);
      // At this point the array is borrowed from the prototype. It becomes ours in the calls of
      // owned() further down, so the returns before them have nothing to free.
      atom_setobj(&builtin[0], array);
    } else {
      // These atoms belong to the prototype and are not freed, whereas the "defaultname" atoms
      // read below are an allocated copy.
      dictionary_getatoms(proto, attrname, &count, &atoms);
      builtin = copyOf(count, atoms);
    }
  }
  if (builtin.empty() && object_attr_get(classattr, ps_defaultname)) {
    long count = 0;
    t_atom *atoms = nullptr;
    object_attr_getvalueof(classattr, ps_defaultname, &count, &atoms);
    builtin = copyOf(count, atoms);
    if (atoms) sysmem_freeptr(atoms);
  }
  t_symbol *label = attrAttrSym(classattr, "label");
  t_symbol *style = attrAttrSym(classattr, "style");

  if (t_object *known = defaults_class_attr_get(&g_global->ob, classname, attrname)) {
    // An empty label is filled in with the class name behind it: "Color" of class "dial" becomes
    // "Color (dial)".
    if (object_attr_getsym(known, ps_label) == empty() && label) {
      char text[512];
      std::snprintf(text, sizeof text, "%s (%s)", label->s_name, classname->s_name);
      object_attr_setsym(known, ps_label, gensym(text));
    }
    if (style) object_attr_setsym(known, ps_style, style);
    object_attr_setsym(known, ps_category, category);
    // The length decides whether the stored value is replaced. A lone placeholder atom gives way
    // to a colour of four atoms (1 against 4), while a value of the same length, perhaps changed
    // since, is kept.
    const size_t have = listOf(known).size();
    size_t want = builtin.size();
    if (t_atomarray *array = arrayOf(objectValue(builtin))) want = static_cast<size_t>(atomarray_getsize(array));
    if (have != want) {
      Atoms kept = owned(builtin);
      release(valueOf(known));
      // Writes the attribute's "value" directly instead of going through defaults_attr_set, so a
      // registration announces nothing and does not count as an unsaved change.
      object_attr_setvalueof(known, ps_value, static_cast<long>(kept.size()), kept.data());
    }
    return;
  }
  // Tested after the branch above, so the flag prevents a new default but does not stop the
  // refresh of one that exists.
  if (attrAttrFlag(classattr, "nodefaultname")) return;
  builtin = owned(builtin);
  // A default needs at least one atom: defaults_attr_set refuses to write over an empty value, and
  // defaults_attr_getvalueof reports an empty one as missing. A single 0 stands in until a later
  // call knows better.
  if (builtin.empty()) {
    builtin.resize(1);
    atom_setlong(&builtin[0], 0);
  }
  char name[512];
  std::snprintf(name, sizeof name, "%s_%s", classname->s_name, attrname->s_name);
  t_object *attr = attribute_new(name, ps_atom, 0, zel::asMethod(defaults_attr_get), zel::asMethod(defaults_attr_set));
  if (!attr) return;
  object_addattr_atoms(attr, "value", ps_atom, 0, static_cast<long>(builtin.size()), builtin.data());
  object_addattr_format(attr, "label", ps_symbol, 0, "s", label ? label : empty());
  object_addattr_format(attr, "style", ps_symbol, 0, "s", style ? style : empty());
  object_addattr_format(attr, "classname", ps_symbol, 0, "s", classname);
  object_addattr_format(attr, "attrname", ps_symbol, 0, "s", attrname);
  object_addattr_format(attr, "category", ps_symbol, 0, "s", category);
  if (category == ps_Patcher) object_addattr_format(attr, "category_first", ps_long, 0, "l", (t_atom_long)1);
  if (object_attr_get(classattr, ps_enumvals)) {
    long count = 0;
    t_atom *atoms = nullptr;
    object_attr_getvalueof(classattr, ps_enumvals, &count, &atoms);
    object_addattr_atoms(attr, "enumvals", ps_atom, 0, count, atoms);
    if (atoms) sysmem_freeptr(atoms);
  }
  // The built-in value gets a clone of its own, because the attribute's object is freed or retired
  // when the default changes. Releasing first covers a name that was already in the table; a new
  // entry is empty, so nothing happens.
  Atoms &kept = builtins()[gensym(name)];
  release(kept);
  kept = owned(builtin);
  defaults_class_addattr(&g_global->ob, classname, attr);
}

// Looks in the object's or its patcher's defaults first, then in the global ones. The caller frees
// the atoms just when allocated comes back as 1; a 0 means they lie inside the default's own array
// and are valid only as long as that array is unchanged. No default, or an empty one, gives -1.
t_zel_err defaults_attr_getvalueof(t_object *x, t_symbol *attrname, long *count, t_atom **atoms, char *allocated) {
  if (!x || !attrname || !count || !atoms) return -1;
  t_object *attr = defaultFor(x, attrname);
  if (!attr) return -1;
  Atoms v = valueOf(attr);
  if (v.empty()) return -1;
  // A list kept in an atom array is handed out as it is, not to be freed.
  if (t_atomarray *array = arrayOf(objectValue(v))) {
    atomarray_getatoms(array, count, atoms);
    if (allocated) *allocated = 0;
    return *count > 0 ? KERR_NONE : -1;
  }
  *count = static_cast<long>(v.size());
  *atoms = toKernel(v);
  if (allocated) *allocated = 1;
  return KERR_NONE;
}

// Gives 1 when the object's value equals its default. An attribute without a default gives 0, the
// same answer as a differing value.
long defaults_comparevalue(t_object *x, t_symbol *attrname) {
  long dc = 0;
  t_atom *da = nullptr;
  char allocated = 0;
  if (defaults_attr_getvalueof(x, attrname, &dc, &da, &allocated) != KERR_NONE) return 0;
  long vc = 0;
  t_atom *va = nullptr;
  object_attr_getvalueof(x, attrname, &vc, &va);
  bool same = sameAtoms(dc, da, vc, va);
  if (allocated && da) sysmem_freeptr(da);
  if (va) sysmem_freeptr(va);
  return same ? 1 : 0;
}

t_zel_err defaults_setdefaultvalue(t_object *x, t_defaults_change *change) {
  if (!x || !change || !change->attrname) return KERR_NONE;
  // A colour that may follow a theme colour takes its binding again.
  if (object_attr_dynamiccolor_supported(x, change->attrname)) {
    object_attr_dynamiccolor_apply(x, change->attrname);
    return KERR_NONE;
  }
  long vc = 0;
  t_atom *va = nullptr;
  object_attr_getvalueof(x, change->attrname, &vc, &va);
  // An object follows the new default only if it still has the old one. With a default going from
  // 12 to 14, an object at 12 moves to 14 and one set to 18 stays there.
  if (sameAtoms(vc, va, static_cast<long>(change->oldcount), change->oldvalue))
    object_attr_setvalueof(x, change->attrname, static_cast<long>(change->newcount), change->newvalue);
  if (va) sysmem_freeptr(va);
  return KERR_NONE;
}

// Readers see a list as its atoms, whether or not it is stored in an atom array, and own the block
// they get.
t_zel_err defaults_attr_get(t_object *, t_object *attr, long *count, t_atom **atoms) {
  if (!count || !atoms) return KERR_GENERIC;
  Atoms v = listOf(attr);
  *count = static_cast<long>(v.size());
  *atoms = toKernel(v);
  return KERR_NONE;
}

// The kind of the current value decides how the new one is stored: an atom array is refilled in
// place, anything else is replaced by an owned copy.
t_zel_err defaults_attr_set(t_object *defaults, t_object *attr, long count, t_atom *atoms) {
  Defaults *x = asDefaults(defaults);
  if (!x || !attr) return KERR_NONE;
  const Atoms current = valueOf(attr);
  if (current.empty()) return KERR_NONE;
  t_atomarray *array = arrayOf(objectValue(current));
  // A list given in an atom array is its atoms.
  if (t_atomarray *given = array ? arrayOf(objectValue(copyOf(count, atoms))) : nullptr)
    atomarray_getatoms(given, &count, &atoms);
  Atoms before = listOf(attr);
  Atoms after = copyOf(count, atoms);
  t_symbol *attrname = object_attr_getsym(attr, ps_attrname);
  t_symbol *classname = object_attr_getsym(attr, ps_classname);
  t_symbol *name = attrNameOf(attr);
  if (x->transaction && x->records) {
    // With sets of 1 to 2 and then 2 to 3 in one transaction, the record ends up as 1 to 3, so an
    // object still at 1 is matched when the change is applied.
    auto &forClass = (*x->records)[classname];
    auto found = forClass.find(attrname);
    // The record spans from the value before the transaction to the latest.
    if (found == forClass.end())
      forClass.emplace(attrname, Change{before, after, attrname, classname, name});
    else
      found->second.after = after;
  } else {
    // The change points into the local vectors, so a listener that needs it after the notification
    // must copy it. It is sent before the value is stored: a listener that reads the default
    // meanwhile still gets the old one.
    t_defaults_change change{&x->ob, static_cast<t_atom_long>(before.size()), before.data(), attrname, classname,
                             static_cast<t_atom_long>(after.size()), after.data(), name};
    object_notify(x, ps_defaultvaluechanged, &change);
  }
  if (array) {
    atomarray_setatoms(array, count, atoms);
  } else {
    Atoms kept = owned(after);
    object_attr_setvalueof(attr, ps_value, static_cast<long>(kept.size()), kept.data());
    // The transaction's record may still name the old object in its "before" atoms, so freeing it
    // now would leave the record dangling. It waits in the retired list until the end of the
    // transaction.
    if (t_object *old = objectValue(current); old && x->transaction) {
      if (!x->retired) x->retired = new std::vector<t_object *>();
      x->retired->push_back(old);
    } else {
      release(current);
    }
  }
  if (x == g_global) g_unsaved = true;
  return KERR_NONE;
}

// Transactions do not nest by count. A second begin keeps the records made so far, and the first
// end closes them all.
t_zel_err defaults_update_transaction_begin(t_object *defaults) {
  Defaults *x = asDefaults(defaults);
  if (!x) return KERR_NONE;
  x->transaction = 1;
  if (!x->records) x->records = new std::map<t_symbol *, std::map<t_symbol *, Change>>();
  return KERR_NONE;
}

t_zel_err defaults_update_transaction_end(t_object *defaults) {
  Defaults *x = asDefaults(defaults);
  if (!x) return KERR_NONE;
  // Sent while the records still exist, so that a listener can call
  // defaults_update_transaction_object_apply for its objects. After the deletes below that call
  // would find nothing to apply.
  object_notify(x, ps_defaultupdatetransaction, nullptr);
  delete x->records;
  x->records = nullptr;
  if (x->retired)
    for (t_object *o : *x->retired) freeobject(o);
  delete x->retired;
  x->retired = nullptr;
  x->transaction = 0;
  return KERR_NONE;
}

t_zel_err defaults_update_transaction_object_apply(t_object *defaults, t_object *object) {
  Defaults *x = asDefaults(defaults);
  if (!x || !object || !x->records) return KERR_NONE;
  auto found = x->records->find(object_classname(object));
  if (found == x->records->end()) return KERR_NONE;
  // Each record is passed on in the same form as a single announced change, so the rule that an
  // object follows just from the old default holds here as well. Its pointers go into the records
  // and last until the transaction ends.
  for (auto &[attrname, change] : found->second) {
    t_defaults_change record{&x->ob,
                             static_cast<t_atom_long>(change.before.size()),
                             change.before.data(),
                             change.attrname,
                             change.classname,
                             static_cast<t_atom_long>(change.after.size()),
                             change.after.data(),
                             change.defaultname};
    defaults_setdefaultvalue(object, &record);
  }
  return KERR_NONE;
}

// A later call with the same key and patcher replaces the value. The pointer value -1 stands for
// every patcher, and patcher_getdefault falls back to it.
t_zel_err patcher_setdefault(t_object *patcher, t_symbol *key, long count, t_atom *atoms) {
  if (!key) return -1;
  keyed()[key][patcher] = copyOf(count, atoms);
  return KERR_NONE;
}

t_zel_err patcher_getdefault(t_object *patcher, t_symbol *key, long *count, t_atom *atoms) {
  auto table = keyed().find(key);
  if (table == keyed().end() || !count) return -1;
  const Atoms *value = nullptr;
  // Up the patcher tree (bounded), then the value for every patcher.
  int depth = 0;
  // The nearest patcher with a value wins. An object that is not a patcher is looked up once and
  // then ends the walk, because the parent is asked of patchers alone.
  for (t_object *p = patcher; p && p != reinterpret_cast<t_object *>(-1) && depth < 256; ++depth) {
    auto found = table->second.find(p);
    if (found != table->second.end()) {
      value = &found->second;
      break;
    }
    p = object_classname(p) == ps_jpatcher ? jpatcher_get_parentpatcher(p) : nullptr;
  }
  if (!value) {
    auto all = table->second.find(reinterpret_cast<t_object *>(-1));
    if (all == table->second.end()) return -1;
    value = &all->second;
  }
  *count = static_cast<long>(value->size());
  // The caller's buffer must have room for the whole value. Calling first with null atoms gives
  // the count to allocate.
  if (atoms) std::copy(value->begin(), value->end(), atoms);
  return KERR_NONE;
}

// Removes the value of exactly this patcher; afterwards lookups from it find a parent's value or
// the one for every patcher. With nothing to remove it returns -1.
t_zel_err patcher_removedefault(t_object *patcher, t_symbol *key) {
  auto table = keyed().find(key);
  if (table == keyed().end() || !table->second.erase(patcher)) return -1;
  return KERR_NONE;
}

}  // extern "C"
