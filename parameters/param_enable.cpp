// Parameter-enabled classes and objects: the class attributes
// "parameter_enable" and "parameter_mappable" with the dummy attributes, the
// wrapped messages that report a value arriving at the object to its
// parameter, the constructor's set-up, switching parameter mode on (making
// and filling the record and the object's "valueof" attribute) and off, and
// the small queries on a parameter-enabled object. Main thread.

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "parameters/param_owner_internal.h"
#include "parameters/parameters_links_internal.h"
#include "zel/atom.h"
#include "zel/class.h"
#include "zel/dictionary.h"
#include "zel/dictionary_access.h"
#include "zel/hashtab.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/outlet.h"
#include "zel/parameter.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/zelpatcher_interface.h"

namespace zel::parameters {
namespace {

// Classes set up before the attribute class existed, finished at start-up.
std::vector<t_class *> &pending() {
  // The list is built on the first call, so a class may be queued from any point in start-up
  // without depending on the order of static construction.
  static std::vector<t_class *> classes;
  return classes;
}

// Whatever is bound to the symbol is checked by class name before the cast, so an object of
// another class counts as no dictionary at all.
t_dictionary *boxDictionary() {
  t_object *d = ps_pound_D->s_thing;
  return d && object_classname(d) == ps_dictionary ? reinterpret_cast<t_dictionary *>(d) : nullptr;
}

// A null dictionary gives null back, so look-ups can be nested, as
// object_parameter_getenable_savestate does with boxDictionary().
t_dictionary *subDict(t_dictionary *d, t_symbol *key) {
  t_object *found = nullptr;
  if (!d || dictionary_getdictionary(d, key, &found) != KERR_NONE || !found) return nullptr;
  return reinterpret_cast<t_dictionary *>(found);
}

t_object *boxOf(t_object *x) {
  t_object *box = nullptr;
  if (x) object_obex_lookup(x, ps_pound_B, &box);
  return box;
}

// ---- methods of parameter-capable classes ----

// The functions of the wrapped messages, also kept in one block per class
// for the wrappers, which run for every value a box receives: one look-up
// of the class's table and a short scan instead of attribute reads.
constexpr int kMaxWrapped = 32;
// Owner and selector together are the key. wrappedOf compares both, since a cache slot may hold
// the entry of another class or message.
struct Wrapped {
  t_class *owner;
  t_symbol *selector;
  method real, pre, post;
};
// Only the entries below count may be read. The block is allocated cleared, so a new table starts
// with none.
struct WrappedTable {
  int count;
  Wrapped entries[kMaxWrapped];
};

// With make false this only looks, which is how the message path uses it: a value arriving at a
// box never allocates a table here. Registration passes true.
WrappedTable *wrappedTable(t_class *c, bool make) {
  auto *t = static_cast<WrappedTable *>(class_extra_lookup(c, ps_hashparameter_methods));
  if (t || !make) return t;
  t = static_cast<WrappedTable *>(sysmem_newptrclear(sizeof(WrappedTable)));
  // Classes live as long as the program: the block is kept with the class.
  if (t &&
      class_extra_storeflags(c, ps_hashparameter_methods, reinterpret_cast<t_object *>(t), ownflag_data) != KERR_NONE) {
    // The class did not take the block, so nothing else holds it and it is freed here.
    sysmem_freeptr(t);
    t = nullptr;
  }
  return t;
}

// The entries last found, by class and selector: entries live in their
// class's block, which is never freed, so a slot only ever points at one.
constexpr size_t kSlots = 256;
const Wrapped *g_slots[kSlots];

// The pointers' higher bits are folded into the low eight, which are the ones the modulo keeps.
// For h = 0x1200, h >> 9 is 9, the xor gives 0x1209 and the slot is 9; without the fold it would
// be 0, as for every multiple of 256.
size_t slotOf(t_class *c, t_symbol *selector) {
  auto h = reinterpret_cast<uintptr_t>(c) ^ (reinterpret_cast<uintptr_t>(selector) >> 3);
  return (h ^ (h >> 9)) % kSlots;
}

const Wrapped *scanWrapped(t_class *c, t_symbol *selector);

const Wrapped *wrappedOf(t_class *c, t_symbol *selector) {
  const Wrapped *&slot = g_slots[slotOf(c, selector)];
  const Wrapped *w = __atomic_load_n(&slot, __ATOMIC_ACQUIRE);
  // Different pairs can share a slot, so a hit needs both fields to match. A mismatch costs only a
  // scan, whose result may then replace the entry.
  if (w && w->owner == c && w->selector == selector) return w;
  // A catch-all entry would fail the selector test above on the next call too, so storing it would
  // only push out a useful one. Selectors served by it are scanned for each time.
  w = scanWrapped(c, selector);
  // Only an entry of the selector itself is kept (not the "anything" one).
  if (w && w->selector == selector) __atomic_store_n(&slot, w, __ATOMIC_RELEASE);
  return w;
}

// An exact entry wins wherever it stands in the table; the catch-all is only remembered on the way
// and returned once the whole table has been searched.
const Wrapped *scanWrapped(t_class *c, t_symbol *selector) {
  const WrappedTable *t = wrappedTable(c, false);
  if (!t) return nullptr;
  const Wrapped *anything = nullptr;
  // Pairs with the release store in class_parameter_addmethod: a reader that sees the new count
  // also sees the entry written before it.
  int count = __atomic_load_n(&t->count, __ATOMIC_ACQUIRE);
  for (int i = 0; i < count; ++i) {
    if (t->entries[i].selector == selector) return &t->entries[i];
    if (t->entries[i].selector == ps_anything) anything = &t->entries[i];
  }
  return anything;
}

// The class's method object of a selector, before registration too.
t_object *methodObject(t_class *c, t_symbol *selector) {
  if (t_object *mo = class_getmethod_object(c, selector)) return mo;
  auto *table = static_cast<t_hashtab *>(class_extra_lookup(c, ps_methods));
  t_object *mo = nullptr;
  if (table) hashtab_lookup(table, selector, &mo);
  return mo;
}

t_object *objAttr(const char *name, void *value) { return attribute_new_obj(name, ps_object, 0, value); }

method methodAttr(t_object *mo, t_symbol *name) {
  return mo && object_attr_get(mo, name) ? reinterpret_cast<method>(object_attr_getobj(mo, name)) : nullptr;
}


}  // namespace

// All three results start as null, and pre and post stay null while the parameter is off, so
// callers can test each pointer by itself. The class's table is tried first; the slower method
// objects are read only when it has neither the selector nor a catch-all entry.
void parameter_get_methods(t_class *c, t_symbol *selector, long enabled, method *real, method *pre, method *post) {
  *real = *pre = *post = nullptr;
  if (!c || !c->extra) return;
  if (const Wrapped *w = wrappedOf(c, selector)) {
    *real = w->real;
    if (enabled) {
      *pre = w->pre;
      *post = w->post;
    }
    return;
  }
  // Registered some other way: the method objects' attributes.
  t_object *mo = methodObject(c, selector);
  // A method object without "real_method" belongs to a message that was not wrapped, so the
  // class's "anything" method is asked instead.
  if (!mo || !object_attr_get(mo, ps_real_method)) mo = methodObject(c, ps_anything);
  if (!mo) return;
  *real = methodAttr(mo, ps_real_method);
  if (!enabled) return;
  *pre = methodAttr(mo, ps_pre_method);
  *post = methodAttr(mo, ps_post_method);
}

// A record can exist while parameter mode is off, so having one is not enough: its enablestate
// decides.
bool param_object_enabled(t_object *x) {
  t_param_object *r = param_record_of(x);
  return r && r->enablestate;
}

namespace {

char enabledOf(t_object *x) { return param_object_enabled(x) ? 1 : 0; }

// A bang carries no value, so the state is passed as 0 and neither pre, post nor "valueof" comes
// into play, even on an enabled object.
void parameterDefaultBang(t_object *x) {
  method real, pre, post;
  parameter_get_methods(object_class(x), ps_bang, 0, &real, &pre, &post);
  if (real) zel::invoke<void>(real, x);
}

// The order is pre, real, then post or "valueof". What pre returns replaces the value for all
// later steps: if it clips to 127, an incoming 200 reaches the real method as 127 and is stored as
// 127. The state is read once at the start, so a real method that switches parameter mode does not
// change the rest of this call.
void parameterDefaultInt(t_object *x, t_atom_long v) {
  char enabled = enabledOf(x);
  method real, pre, post;
  parameter_get_methods(object_class(x), ps_int, enabled, &real, &pre, &post);
  if (enabled && pre) v = zel::invoke<t_atom_long>(pre, x, v);
  if (real) zel::invoke<void>(real, x, v);
  if (!enabled) return;
  // A post method takes over reporting the value completely; "valueof" is written only when there
  // is none.
  if (post)
    zel::invoke<void>(post, x, v);
  else
    object_attr_setlong(x, ps_valueof, v);
}

void parameterDefaultFloat(t_object *x, double v) {
  char enabled = enabledOf(x);
  method real, pre, post;
  parameter_get_methods(object_class(x), ps_float, enabled, &real, &pre, &post);
  if (enabled && pre) v = zel::invoke<double>(pre, x, v);
  if (real) zel::invoke<void>(real, x, v);
  if (!enabled) return;
  if (post)
    zel::invoke<void>(post, x, v);
  else
    object_attr_setfloat(x, ps_valueof, v);
}

// Unlike the int and float wrappers, pre returns nothing here: the real method gets the same
// selector, count and atom pointer that pre was given.
void parameterDefaultAnything(t_object *x, t_symbol *s, long ac, t_atom *av) {
  char enabled = enabledOf(x);
  method real, pre, post;
  parameter_get_methods(object_class(x), s, enabled, &real, &pre, &post);
  if (enabled && pre) zel::invoke<void>(pre, x, s, ac, av);
  if (real) zel::invoke<void>(real, x, s, ac, av);
  if (!enabled) return;
  if (post) {
    zel::invoke<void>(post, x, s, ac, av);
  } else if (s == ps_list) {
    object_attr_setvalueof(x, ps_valueof, ac, av);
  } else {
    // The selector is part of the value for anything but a list, so it is put in front in a new
    // array: "set 3 4" is stored as three atoms, while "list 3 4" above is stored as two.
    std::vector<t_atom> all((size_t)ac + 1);
    atom_setsym(&all[0], s);
    for (long i = 0; i < ac; ++i) all[(size_t)i + 1] = av[i];
    object_attr_setvalueof(x, ps_valueof, ac + 1, all.data());
  }
}

// ---- the record's start values ----

// "valueof" of the saved attribute attributes, taken out; the caller owns it.
t_dictionary *processObex(t_object *x) {
  // The object's own saved attributes come first; the box's are used only when the object has
  // none.
  t_object *saved = nullptr;
  if (object_obex_lookup(x, ps_saved_attribute_attributes, &saved) != 0 || !saved) {
    t_object *box = boxOf(x);
    if (!box || object_obex_lookup(box, ps_saved_attribute_attributes, &saved) != 0) saved = nullptr;
  }
  if (!saved || object_classname(saved) != ps_dictionary) return nullptr;
  auto *attrs = reinterpret_cast<t_dictionary *>(saved);
  t_dictionary *v = subDict(attrs, ps_valueof);
  if (!v) return nullptr;
  t_atom a;
  // Only a whole-number 0 is replaced, by the float 1.0. A speed limit saved as a float, 0.0
  // included, is left as it is.
  if (dictionary_getatom(v, ps_parameter_speedlim, &a) == KERR_NONE && a.a_type == atomtype_long && a.a_w.w_long == 0) {
    dictionary_deleteentry(v, ps_parameter_speedlim);
    dictionary_appendfloat(v, ps_parameter_speedlim, 1.0);
  }
  // The entry leaves the saved attributes without being freed, which keeps v valid for the caller.
  // Another call on the same saved attributes finds no "valueof" and returns null.
  dictionary_chuckentry(attrs, ps_valueof);
  return v;
}

// A value that was read is also removed, so the general pass at the end of applyStartValues cannot
// apply it a second time. On false the entry, if any, stays and v should not be used.
bool takeLong(t_dictionary *d, t_symbol *key, t_atom_long *v) {
  if (!d || !dictionary_hasentry(d, key) || dictionary_getlong(d, key, v) != KERR_NONE) return false;
  dictionary_deleteentry(d, key);
  return true;
}

bool takeFloat(t_dictionary *d, t_symbol *key, double *v) {
  if (!d || !dictionary_hasentry(d, key) || dictionary_getfloat(d, key, v) != KERR_NONE) return false;
  dictionary_deleteentry(d, key);
  return true;
}

// An enum's range comes from its number of items, not from mmin and mmax: four items give 0 to 3.
double rangeLow(const t_param_object *r) { return r->type == kEnum ? 0 : r->mmin; }
double rangeHigh(const t_param_object *r) { return r->type == kEnum ? (double)(r->enum_count - 1) : r->mmax; }

// A saved value on the owner's scale, clipped and taken back to the linear
// scale. A zero-width range gives its low end; an exponent that is not a
// finite number above 0 counts as 1.
double savedLinear(const t_param_object *r, double v) {
  // The ends are swapped if they come in reverse, so clipping and the division below work on a
  // range that runs upwards.
  double lo = rangeLow(r), hi = rangeHigh(r);
  if (lo > hi) std::swap(lo, hi);
  v = v < lo ? lo : v > hi ? hi : v;
  double e = r->exponent;
  if (!std::isfinite(e) || e <= 0) e = 1;
  if (e == 1) return v;
  // Tested before the division, which would otherwise be by zero. With exponent 1 the value has
  // already returned, clipped to the single point.
  if (hi == lo) return lo;
  // The inverse of the exponent curve. With range 0 to 100, exponent 2 and a saved 25: 0.25 to the
  // power 0.5 is 0.5, which gives 50 on the linear scale.
  return std::pow((v - lo) / (hi - lo), 1.0 / e) * (hi - lo) + lo;
}

// Merges three sources by rank: saved values, then the class prototype, then the notes left by
// object_parameter_init_flags. Each later source only adds keys that are still absent. The caller
// owns the result and frees it.
t_dictionary *gatherStartValues(t_object *x) {
  t_dictionary *s = processObex(x);
  // The prototype is shared by the class, so it is copied or cloned and never handed out: the
  // caller deletes entries from the result.
  if (t_dictionary *proto = param_class_prototype(object_class(x), false)) {
    if (s)
      dictionary_copyunique(s, proto);
    else
      s = dictionary_clone(proto);
  }
  if (!s) s = dictionary_new();
  t_object *info = nullptr;
  if (object_obex_lookup(x, ps__parameter_initinfo, &info) == 0 && info) {
    auto *d = reinterpret_cast<t_dictionary *>(info);
    if (s) {
      dictionary_copyunique(s, d);
      t_atom_long enable = -1, type = 0;
      // An exception to the ranking: when the constructor asked for enable value 0 or 3 and also
      // gave a type, both replace the saved ones. A saved 2 against a noted 3 therefore ends as 3.
      // The old entries are deleted before the new ones are appended.
      if (dictionary_getlong(d, ps_parameter_type_enable, &enable) == KERR_NONE && (enable == 0 || enable == 3) &&
          dictionary_getlong(d, ps_parameter_type, &type) == KERR_NONE) {
        dictionary_deleteentry(s, ps_parameter_type_enable);
        dictionary_appendlong(s, ps_parameter_type_enable, enable);
        dictionary_deleteentry(s, ps_parameter_type);
        dictionary_appendlong(s, ps_parameter_type, type);
      }
    }
    // The notes are used once: taken off the object first, then freed, so the object is not left
    // holding a freed dictionary.
    object_obex_chuck(x, ps__parameter_initinfo);
    object_free(info);
  }
  return s;
}

// The order matters: type, range and exponent must be in the record before the saved value is
// converted, because savedLinear reads them. Whatever is then left in the dictionary is applied by
// key.
void applyStartValues(t_object *x, t_param_object *r) {
  t_dictionary *s = gatherStartValues(x);
  bool typeGiven = false;
  t_atom_long l = 0;
  double f = 0;
  if (takeLong(s, ps_parameter_type_enable, &l)) object_attr_setlong(r, ps_parameter_type_enable, l);
  if (takeLong(s, ps_parameter_type, &l)) {
    object_attr_setlong(r, ps_parameter_type, l);
    typeGiven = true;
  }
  if (takeFloat(s, ps_parameter_mmin, &f)) object_attr_setfloat(r, ps_parameter_mmin, f);
  if (takeFloat(s, ps_parameter_mmax, &f)) object_attr_setfloat(r, ps_parameter_mmax, f);
  if (takeFloat(s, ps_parameter_exponent, &f)) object_attr_setfloat(r, ps_parameter_exponent, f);
  // An object with its own minmax attribute overrules the saved range, but only while its
  // hasminmax is on. Without a type from any source, a matching event context anywhere up the
  // chain switches hasminmax on first.
  if (object_attr_get(x, ps_hashparameter_minmax)) {
    if (!typeGiven) {
      for (t_eventcontext *c = eventcontext_get(); c; c = c->ec_previous)
        if (c->ec_class == 16 && c->ec_code == 4096) {
          object_attr_setlong(x, ps_hashparameter_hasminmax, 1);
          break;
        }
    }
    if (object_attr_getlong(x, ps_hashparameter_hasminmax)) {
      long n = 0;
      t_atom *mm = nullptr;
      // Fewer than two atoms leave the range as it was. Otherwise both pairs of limits in the
      // record are set alike, directly in the fields.
      if (object_attr_getvalueof(x, ps_hashparameter_minmax, &n, &mm) == KERR_NONE && n >= 2) {
        r->mmin = atom_getfloat(&mm[0]);
        r->mmax = atom_getfloat(&mm[1]);
        r->lmin = r->mmin;
        r->lmax = r->mmax;
      }
      sysmem_freeptr(mm);
      if (r->type == kEnum) {
        long items = 0;
        t_atom *list = nullptr;
        if (object_parameter_range_from_minmax(x, kEnum, &items, &list) == 0 && items > 0)
          object_attr_setvalueof(r, ps_parameter_enum, items, list);
        sysmem_freeptr(list);
      }
    }
  }
  // Without a saved value both fields start at 0; only a saved one goes through savedLinear.
  double v = 0;
  if (takeFloat(s, ps_parameter_zelval, &f)) v = savedLinear(r, f);
  r->linear = v;
  r->automation_value = v;
  if (s) {
    t_symbol *name = nullptr;
    // The long name goes straight into the field. enableOn passes it on to the "valueof" attribute
    // once that exists.
    if (dictionary_hasentry(s, ps_parameter_longname) && dictionary_getsym(s, ps_parameter_longname, &name) == KERR_NONE &&
        name) {
      r->longname = name;
      dictionary_deleteentry(s, ps_parameter_longname);
    }
    if (takeLong(s, ps_parameter_linknames, &l)) object_attr_setlong(r, ps_parameter_linknames, l);
    if (takeLong(s, ps_parameter_initial_enable, &l)) object_attr_setlong(r, ps_parameter_initial_enable, l);
    long count = 0;
    t_symbol **keys = nullptr;
    if (dictionary_getkeys_ordered(s, &count, &keys) == KERR_NONE) {
      // Keys that match no attribute of the record are skipped and go away with the dictionary.
      // Those taken above are no longer in it.
      for (long i = 0; i < count; ++i)
        if (object_attr_get(r, keys[i])) dictionary_getattribute(s, keys[i], keys[i], &r->ob);
      dictionary_freekeys(s, count, keys);
    }
    object_free(s);
  }
  // The fallback when no source named a type: float for a parameter class whose hasminmax is on,
  // blob for everything else.
  if (!typeGiven) {
    long type = (object_class(x)->flags & CLASS_FLAG_PARAMETER) && object_attr_get(x, ps_hashparameter_hasminmax) &&
                        object_attr_getlong(x, ps_hashparameter_hasminmax)
                    ? kFloat
                    : kBlob;
    object_attr_setlong(r, ps_parameter_type, type);
  }
}

t_param_object *makeRecord(t_object *x) {
  auto *r = static_cast<t_param_object *>(object_new(ps_nobox, ps_param_object, x));
  if (!r) {
    object_error(x, "%s: could not create parameter object", object_classname(x)->s_name);
    return nullptr;
  }
  t_class *c = object_class(x);
  t_object *box = boxOf(x);
  // Only box classes that are not UI classes have the record attached to their box.
  if ((c->flags & CLASS_FLAG_BOX) && !(c->flags & CLASS_FLAG_UI) && box)
    object_attach_byptr_register(r, box, ps_nobox);
  r->enablestate = 1;
  // The record is stored on the object before the start values go in, so code run by the attribute
  // setters can already look it up.
  object_obex_store(x, ps__parameter, &r->ob);
  applyStartValues(x, r);
  return r;
}

t_object *makeValueof(t_object *x, t_param_object *r) {
  t_object *attr = attr_param_new(x, ps_valueof, ps_float64, 0, asMethod(object_valueof_get),
                                  asMethod(object_valueof_set));
  if (!attr) return nullptr;
  // An attribute the object did not accept still belongs to this function, so it is freed here.
  if (object_addattr(x, attr) != KERR_NONE) {
    object_free(attr);
    return nullptr;
  }
  // Read back by name, so that the pointer attached and cached below is the one the object really
  // holds.
  attr = object_attr_get(x, ps_valueof);
  if (!attr) return nullptr;
  object_attach_byptr_register(x, attr, ps_nobox);
  // The pointer is published before the done flag; a reader that sees the flag with acquire order
  // therefore sees the attribute too.
  __atomic_store_n(&r->valueof.value, attr, __ATOMIC_RELEASE);
  __atomic_store_n(&r->valueof.done, 1, __ATOMIC_RELEASE);
  object_attr_setlong(attr, ps_parameter_type_enable, r->type_enable);
  object_attr_setlong(attr, ps_parameter_initial_editable, 1);
  // The owner's override runs after the two defaults are set, so it can change them, and before
  // the dummy attributes are enabled.
  if (param_answers(x, ps_parameter_attr_override)) object_method(x, ps_parameter_attr_override, attr);
  object_parameter_enable_dummy_attrs(x);
  return attr;
}

// Serves both a first switch-on, which makes the record, and a later one, which reuses the record
// it finds. Calling it on an object that is already on makes no second record or attribute.
t_zel_err enableOn(t_object *x) {
  t_param_object *r = param_record_of(x);
  if (!r) {
    r = makeRecord(x);
    if (!r) return KERR_NONE;
  }
  r->enablestate = 1;
  r->owner = x;
  t_object *valueof = object_attr_get(x, ps_valueof);
  // An attribute named "valueof" of any other class does not count as the parameter's, so one is
  // made.
  if (!valueof || object_class(valueof) != attr_param_class()) {
    valueof = makeValueof(x, r);
    if (!valueof) return -1;
  }
  // Set when parameter mode was switched off, which also detached the object from its record; the
  // link is restored here.
  if (r->bogus == 1) {
    object_attach_byptr(x, r);
    r->bogus = 0;
  }
  // A loaded record keeps its type and names; the steps below are only for one that is not loaded
  // yet.
  if (r->loaded) return KERR_NONE;
  object_attr_setlong(r, ps_parameter_type, r->type);
  object_attr_setvalueof(valueof, ps_parameter_scriptname, 0, nullptr);
  t_atom a;
  atom_setsym(&a, r->longname);
  if (r->longname != ps_) object_attr_setvalueof(valueof, ps_parameter_longname, 1, &a);
  return KERR_NONE;
}

}  // namespace

void param_enable_late_classes() {
  std::vector<t_class *> waiting;
  // The queue is emptied by the swap before the loop, so a class queued meanwhile goes into a
  // fresh list and cannot upset this iteration.
  waiting.swap(pending());
  for (t_class *c : waiting) class_parameter_dummy_attr_init(c);
  long count = 0;
  t_symbol **classes = nullptr;
  if (class_namespace_getclassnames(ps_box, &count, &classes) != KERR_NONE) return;
  for (long i = 0; i < count; ++i) {
    t_class *c = class_getifloaded(ps_box, classes[i]);
    // Classes that carry the parameter flag but never got the attribute are set up in full. The
    // attribute test keeps a class from being set up twice.
    if (c && (c->flags & CLASS_FLAG_PARAMETER) && !class_attr_get(c, ps_parameter_enable)) class_parameter_init(c);
  }
  sysmem_freeptr(classes);
}

}  // namespace zel::parameters

using namespace zel::parameters;
using zel::asMethod;

extern "C" {

t_zel_err class_parameter_init(t_class *c) {
  if (!c) return -1;
  t_atom category;
  atom_setsym(&category, gensym_tr("Parameter"));
  // The category sticks to each attribute added until class_sticky_clear below, the dummy
  // attributes included if they can be made now. Without the clear, the class's later attributes
  // would land in it as well.
  class_sticky(c, ps_sticky_attr, ps_category, attribute_new_atoms("category", ps_symbol, 0, 1, &category));
  class_addattr(c, attribute_new("parameter_enable", ps_char, 0, asMethod(object_parameter_enable_get),
                                 asMethod(object_parameter_enable_set)));
  t_atom label;
  atom_setsym(&label, gensym_tr("Parameter Mode Enable"));
  class_attr_addattr_parse(c, "parameter_enable", "style", ps_symbol, 0, "onoff");
  class_attr_addattr_atoms(c, "parameter_enable", "label", ps_symbol, 0, 1, &label);
  class_attr_addattr_parse(c, "parameter_enable", "order", ps_long, 0, "5");
  class_attr_addattr_parse(c, "parameter_enable", "save", ps_long, 0, "1");
  class_addattr(c, attribute_new("parameter_mappable", ps_char, 0, asMethod(object_parameter_mappable_get),
                                 asMethod(object_parameter_mappable_set)));
  atom_setsym(&label, gensym_tr("Visible to Mapping"));
  class_attr_addattr_parse(c, "parameter_mappable", "style", ps_symbol, 0, "onoff");
  class_attr_addattr_atoms(c, "parameter_mappable", "label", ps_symbol, 0, 1, &label);
  class_attr_addattr_parse(c, "parameter_mappable", "order", ps_long, 0, "10");
  class_attr_addattr_parse(c, "parameter_mappable", "default", ps_char, 0, "1");
  class_attr_addattr_parse(c, "parameter_mappable", "save", ps_long, 0, "1");
  // Before start-up the attribute class is missing: the dummies come then.
  if (class_parameter_dummy_attr_init(c) != 0) pending().push_back(c);
  class_sticky_clear(c, ps_sticky_attr, ps_category);
  return 0;
}

// The variable arguments must match flags exactly: with 4 a wrapper of the caller's own, otherwise
// pre if 1 is set and then post if 2 is set, and after these the argument types. Flags 3 thus
// reads pre, post, types. With 0x8000 no function pointer is read, m is registered as it is and
// nothing is recorded as wrapped.
t_zel_err class_parameter_addmethod(t_class *c, method m, const char *name, long flags, ...) {
  if (!c) return -2;
  va_list ap;
  va_start(ap, flags);
  method registered = m, real = nullptr, pre = nullptr, post = nullptr;
  if (!(flags & 0x8000)) {
    real = m;
    if (flags & 4) {
      registered = va_arg(ap, method);
    } else {
      t_symbol *s = gensym(name);
      registered = s == ps_bang    ? asMethod(parameterDefaultBang)
                   : s == ps_int   ? asMethod(parameterDefaultInt)
                   : s == ps_float ? asMethod(parameterDefaultFloat)
                                   : asMethod(parameterDefaultAnything);
      if (flags & 1) pre = va_arg(ap, method);
      if (flags & 2) post = va_arg(ap, method);
    }
  }
  // At most seven types are read, and a shorter list must end with 0. The array starts as zeros,
  // so the unread places end the list for class_addmethod.
  int types[8] = {0};
  for (int i = 0; i < 7; ++i) {
    types[i] = va_arg(ap, int);
    if (!types[i]) break;
  }
  va_end(ap);
  t_zel_err err = class_addmethod(c, registered, name, types[0], types[1], types[2], types[3], types[4], types[5],
                                  types[6], 0);
  if (err != KERR_NONE) return err;
  t_object *mo = methodObject(c, gensym(name));
  if (!mo) return 0;
  if (real) {
    if (WrappedTable *t = wrappedTable(c, true)) {
      t_symbol *s = gensym(name);
      // Registering a selector again reuses its entry, so the table holds no duplicates.
      int at = 0;
      while (at < t->count && t->entries[at].selector != s) ++at;
      // Beyond 32 selectors no entry is kept in the table; the attributes added to the method
      // object below hold the functions in any case.
      if (at < kMaxWrapped) {
        // The whole entry is written before the count that makes it visible, so a scan running
        // meanwhile never meets a half-filled new entry.
        t->entries[at] = Wrapped{c, s, real, pre, post};
        if (at == t->count) __atomic_store_n(&t->count, at + 1, __ATOMIC_RELEASE);
      }
    }
  }
  if (real) object_addattr(mo, objAttr("real_method", reinterpret_cast<void *>(real)));
  if (pre) object_addattr(mo, objAttr("pre_method", reinterpret_cast<void *>(pre)));
  if (post) object_addattr(mo, objAttr("post_method", reinterpret_cast<void *>(post)));
  return 0;
}

// Type -1 means none was given: no type is noted, and one can still come from the saved values,
// the prototype or the fallback.
t_zel_err object_parameter_alloc(t_object *x) {
  object_parameter_init_flags(x, -1, 0);
  return 0;
}

t_zel_err object_parameter_init(t_object *x, long type) { return object_parameter_init_flags(x, type, 0); }

// Makes no record, only notes for gatherStartValues to use when parameter mode is first switched
// on. An object that already has a record is left alone.
t_zel_err object_parameter_init_flags(t_object *x, long type, long flags) {
  if (!x || !object_obex_get(x)) return -1;
  if (param_record_of(x)) return 0;
  if (t_dictionary *d = boxDictionary()) {
    // The entry is deleted from the nested dictionary of saved attributes if there is one,
    // otherwise from the top level.
    t_dictionary *saved = subDict(d, ps_saved_object_attributes);
    dictionary_deleteentry(saved ? saved : d, ps_valueof);
  }
  t_dictionary *info = dictionary_new();
  if (!info) return 0;
  if (type != -1) dictionary_appendlong(info, ps_parameter_type, type);
  bool hide = false;
  // Flag 1 notes enable value 0, a parameter class 2, and a blob of any other class 3. The 0 and 3
  // are the values gatherStartValues lets win over saved ones if a type is noted too. A non-blob
  // of an ordinary class gets no enable value.
  if (flags & 1) {
    dictionary_appendlong(info, ps_parameter_type_enable, 0);
    hide = type == kBlob;
  } else if (object_class(x)->flags & CLASS_FLAG_PARAMETER) {
    dictionary_appendlong(info, ps_parameter_type_enable, 2);
    t_atom_long protoEnable = 0;
    t_dictionary *proto = param_class_prototype(object_class(x), false);
    hide = proto && dictionary_getlong(proto, ps_parameter_type_enable, &protoEnable) == KERR_NONE && protoEnable == 3;
  } else if (type == kBlob) {
    dictionary_appendlong(info, ps_parameter_type_enable, 3);
    hide = true;
  }
  // For these objects mapping is switched off and the attribute that controls it is hidden.
  if (hide) {
    object_attr_setlong(x, ps_parameter_mappable, 0);
    object_attr_setinvisible(x, ps_parameter_mappable, 1);
  }
  object_obex_chuck(x, ps__parameter_initinfo);
  t_object *old = nullptr;
  if (object_obex_lookup(x, ps__parameter_initinfo, &old) == 0 && old) object_free(old);
  object_obex_store(x, ps__parameter_initinfo, reinterpret_cast<t_object *>(info));
  return 0;
}

t_zel_err object_parameter_enable_get(t_object *x, t_object *, long *count, t_atom **atoms) {
  char made = 0;
  if (!count || !atoms || atom_alloc(count, atoms, &made) != 0) return KERR_GENERIC;
  atom_setlong(*atoms, param_object_enabled(x) ? 1 : 0);
  *count = 1;
  return KERR_NONE;
}

t_zel_err object_parameter_enable_set(t_object *x, t_object *, long count, t_atom *atoms) {
  if (!x || count <= 0 || !atoms) return 0;
  if (atom_getlong(atoms)) return enableOn(x);
  t_param_object *r = param_record_of(x);
  if (!r) return 0;
  // The state is cleared and the record marked before anything is taken down, so listeners told by
  // the touch below find the parameter already off. The bogus mark also tells enableOn to attach
  // the object again.
  r->enablestate = 0;
  r->bogus = 1;
  object_parameter_free(x);
  // Those that follow the record (the mapping table) hear it go.
  object_attr_touch(r, ps_parameter_bogus);
  return 0;
}

t_zel_err object_parameter_mappable_get(t_object *x, t_object *, long *count, t_atom **atoms) {
  char made = 0;
  if (!count || !atoms || atom_alloc(count, atoms, &made) != 0) return KERR_GENERIC;
  t_atom_long v = 1;
  // A failed look-up means the setting was never stored, and the object then counts as mappable.
  if (x && object_obex_lookuplong(x, ps_parameter_mappable, &v) != KERR_NONE) v = 1;
  atom_setlong(*atoms, v);
  *count = 1;
  return KERR_NONE;
}

t_zel_err object_parameter_mappable_set(t_object *x, t_object *, long count, t_atom *atoms) {
  if (!x) return 0;
  object_obex_storelong(x, ps_parameter_mappable, count > 0 && atoms ? atom_getlong(atoms) : 1);
  return 0;
}

// Takes the parameter off the object but does not free the record here. The cached hub, device and
// "valueof" pointers are dropped, the last because its attribute is deleted just below.
t_zel_err object_parameter_free(t_object *x) {
  if (!x) return 0;
  object_parameter_disable_dummy_attrs(x);
  if (t_param_object *r = param_record_of(x)) {
    object_detach_byptr(x, r);
    cached_forget(r->hub);
    cached_forget(r->device);
    cached_forget(r->valueof);
  }
  // Only the parameter's own kind of attribute is removed; a "valueof" of another class stays on
  // the object.
  if (t_object *valueof = object_attr_get(x, ps_valueof); valueof && object_class(valueof) == attr_param_class()) {
    object_detach_byptr(x, valueof);
    object_deleteattr(x, ps_valueof);
  }
  return 0;
}

// Three answers: 1 or 0 for a saved state, -1 when no dictionary is bound or it holds no readable
// entry.
long object_parameter_getenable_savestate(void) {
  t_dictionary *saved = subDict(boxDictionary(), ps_saved_object_attributes);
  t_atom_long v = 0;
  if (!saved || !dictionary_hasentry(saved, ps_parameter_enable) ||
      dictionary_getlong(saved, ps_parameter_enable, &v) != KERR_NONE)
    return -1;
  return v ? 1 : 0;
}

t_zel_err object_parameter_dictionary_process(t_object *x, t_dictionary *d) {
  if (!x || !d) return 0;
  long count = 0;
  t_symbol **keys = nullptr;
  if (dictionary_getkeys(d, &count, &keys) == KERR_NONE) {
    for (long i = 0; i < count; ++i)
      if (std::strncmp(keys[i]->s_name, "_parameter_", 11) == 0) dictionary_deleteentry(d, keys[i]);
    dictionary_freekeys(d, count, keys);
  }
  attr_dictionary_process(x, d);
  return 0;
}

long object_parameter_is_initialized(t_object *x) {
  t_param_object *r = param_record_of(x);
  return r && r->enablestate && r->loaded ? 1 : 0;
}

// The result 0 is ambiguous: it stands for an order of 0 as well as for a parameter that is off or
// absent.
long object_parameter_get_order(t_object *x) {
  t_param_object *r = param_record_of(x);
  return r && r->enablestate ? (long)r->order : 0;
}

long object_parameter_is_automated(t_object *x) {
  t_param_object *r = param_record_of(x);
  return r && r->enablestate && param_object_is_automated(r) ? 1 : 0;
}

t_zel_err object_parameter_wants_focus(t_object *x) {
  t_param_object *r = param_record_of(x);
  if (!r || !r->enablestate) return -1;
  t_object *hub = param_object_get_hub(r);
  if (!hub) return -1;
  object_method(hub, ps_wantsfocus, r);
  return 0;
}

long object_parameter_is_in_zeltilde(t_object *x) {
  t_object *device = nullptr;
  object_parameter_getplugdevice(x, &device);
  return device && object_classname(device) == ps_zeltilde_plugdevice ? 1 : 0;
}

// Returns 1 when info describes a change, 0 when the message is of no interest. The atoms in
// info->av are then left to the caller to free. A 1 may still come with no atoms, if the changed
// attribute could not be read.
long object_parameter_notify(t_object *x, t_symbol *, t_symbol *msg, void *sender, void *data,
                             t_parameter_notify_data *info) {
  if (!info) return 0;
  info->type = -1;
  info->ac = 0;
  info->av = nullptr;
  if (!sender || object_classname(sender) != ps_param_object) return 0;
  if (msg == ps_attr_modified) {
    t_symbol *name = data ? static_cast<t_symbol *>(object_method(data, ps_getname)) : nullptr;
    long code = object_parameter_symbol2type(name);
    if (code < 0) return 0;
    info->type = code;
    long n = 0;
    t_atom *av = nullptr;
    if (object_attr_getvalueof(sender, name, &n, &av) == KERR_NONE) {
      info->ac = n;
      info->av = av;
    }
    // The object's matching dummy attribute has the same name with an underscore in front,
    // "_parameter_type" for "parameter_type". Touching it tells its watchers that the value behind
    // it changed.
    std::string dummy = std::string("_") + name->s_name;
    if (x && object_attr_get(x, gensym(dummy.c_str()))) object_attr_touch(x, gensym(dummy.c_str()));
    return 1;
  }
  if (msg == ps_devicestatechanged) {
    t_atom *a = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom)));
    if (!a) return 0;
    // Here data is not an address: the state number itself travels in the pointer.
    atom_setlong(a, (t_atom_long)(t_ptr_int)data);
    info->type = kInfoDeviceState;
    info->ac = 1;
    info->av = a;
    return 1;
  }
  return 0;
}

void object_parameter_getcontextmenuitems(t_object *x, long *count, void *a1, void *a2, void *a3) {
  // Set before the early return, so the caller sees no items when the parameter is off, not
  // automated or without a device.
  if (count) *count = 0;
  t_param_object *r = param_record_of(x);
  t_object *device = r ? param_object_get_plugdevice(r) : nullptr;
  if (!device || !r->enablestate || !param_object_is_automated(r)) return;
  object_method(device, ps_contextmenu_items, (void *)(t_ptr_int)r->index, count, a1, a2, a3);
}

// Needs only a record and a device; unlike the item query above, it does not ask whether the
// parameter is on or automated.
void object_parameter_contextaction(t_object *x, void *item) {
  t_param_object *r = param_record_of(x);
  t_object *device = r ? param_object_get_plugdevice(r) : nullptr;
  if (device) object_method(device, ps_contextmenu_action, (void *)(t_ptr_int)r->index, item);
}

void object_parameter_treloinfo_clear(void) {
  t_object *kernel = ps_zft_kernel->s_thing;
  if (!kernel) return;
  t_object *x = zelpatcher_jmouse_getobject();
  t_object *device = nullptr;
  // For a patcher the device is looked up on its hub holder; any other object under the mouse is
  // asked through its parameter. If none is found the message still goes out, with a null device.
  if (x && object_classname(x) == ps_jpatcher) {
    t_object *holder = links::hubholder(x);
    if (holder) object_obex_lookup(holder, ps_hashplugdevice, &device);
  } else if (x) {
    object_parameter_getplugdevice(x, &device);
  }
  object_method(kernel, ps_clearhelptext, device);
}

}  // extern "C"
