// Range overrides: a class that has a range of its own (minimum and maximum
// attributes, a size, or range functions) declares it once, and from then
// on the parameter's range and the class's attributes follow each other.
// The declaration lives in the attribute-attributes of the hidden class
// attribute "##parameter_minmax##"; the flag "##parameter_minmax_setting##"
// of an object breaks the loop between the two setters.

#include <cstring>
#include <initializer_list>

#include "parameters/param_owner_internal.h"
#include "zel/atom.h"
#include "zel/class.h"
#include "zel/dictionary.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/parameter.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace zel::parameters {
namespace {

// Longest list that countingItems builds and largest size that object_parameter_override_size_set
// lets through.
constexpr long kMaxItems = 256;
// Fields of t_parameter_mappable_info::flags. The low four bits are a kind and the other two are
// switches, so 0x13 means kind 3 with overrides.
constexpr t_atom_long kKindMask = 0xf, kOverrideBit = 0x10, kNotMappable = 0x1000;

// These shapes must match the functions a class declares, since they are stored as plain pointers
// and cast back before the call. RangeGet, EnumGet and EnumSet report success with 0.
typedef long (*RangeGet)(t_object *x, double *lo, double *hi);
typedef long (*RangeSet)(t_object *x, double lo, double hi);
typedef long (*HasRangeGet)(t_object *x);
typedef long (*HasRangeSet)(t_object *x, long flag);
typedef long (*EnumGet)(t_object *x, long *count, t_atom **atoms, long flags);
typedef long (*EnumSet)(t_object *x, long count, t_atom *atoms);
typedef t_zel_err (*Setter)(t_object *x, t_object *attr, long count, t_atom *atoms);

// ---- attribute-attributes holding functions ----

void putFunction(t_class *c, t_symbol *attr, t_symbol *name, void *f) {
  t_atom a;
  atom_setobj(&a, f);
  class_attr_addattr_atoms(c, attr->s_name, name->s_name, ps_object, 0, 1, &a);
}

// Gives null when the declaration has no such function or holds something other than an object
// atom, so callers test the result and move on to their next source.
void *functionOf(t_object *x, t_symbol *attr, t_symbol *name) {
  if (!object_attr_attr_get(x, attr, name)) return nullptr;
  long n = 0;
  t_atom *a = nullptr;
  void *f = nullptr;
  if (object_attr_attr_getvalueof(x, attr, name, &n, &a) == KERR_NONE && n > 0 && a[0].a_type == atomtype_obj)
    f = a[0].a_w.w_obj;
  sysmem_freeptr(a);
  return f;
}

// [attribute name, previous setter] of an override, or false.
bool overrideOf(t_object *x, t_symbol *key, t_symbol **name, Setter *previous) {
  // The outputs are written only when the whole pair has the expected types; on false they keep
  // what the caller put there.
  if (!object_attr_attr_get(x, ps_hashparameter_minmax, key)) return false;
  long n = 0;
  t_atom *a = nullptr;
  bool ok = object_attr_attr_getvalueof(x, ps_hashparameter_minmax, key, &n, &a) == KERR_NONE && n == 2 &&
            a[0].a_type == atomtype_sym && a[1].a_type == atomtype_obj;
  if (ok) {
    *name = a[0].a_w.w_sym;
    *previous = reinterpret_cast<Setter>(a[1].a_w.w_obj);
  }
  sysmem_freeptr(a);
  return ok;
}

// True only if "readonly" is both present and non-zero; class_parameter_mappable sets it on
// classes whose range can't be changed from the parameter side.
bool readOnly(t_object *x) {
  t_object *flag = object_attr_attr_get(x, ps_hashparameter_minmax, ps_readonly);
  return flag && object_attr_getlong(object_attr_get(x, ps_hashparameter_minmax), ps_readonly);
}

long hasMinmax(t_object *x) { return object_attr_getlong(x, ps_hashparameter_hasminmax); }

// The flag is kept per object, and an object that never stored one counts as "off".
bool settingFlag(t_object *x) {
  t_atom_long v = 0;
  return object_obex_lookuplong(x, ps_hashparameter_minmax_setting, &v) == KERR_NONE && v;
}
void setSettingFlag(t_object *x, bool on) { object_obex_storelong(x, ps_hashparameter_minmax_setting, on ? 1 : 0); }

long alwaysOne(t_object *) { return 1; }

// class_parameter_mappable stores alwaysOne when the class gives no function, so by default an
// object reports that it has a range.
t_zel_err hasminmaxGet(t_object *x, t_object *, long *ac, t_atom **av) {
  auto f = reinterpret_cast<HasRangeGet>(functionOf(x, ps_hashparameter_hasminmax, ps_getter));
  char made = 0;
  if (atom_alloc(ac, av, &made) != 0) return KERR_GENERIC;
  atom_setlong(*av, f ? f(x) : 1);
  *ac = 1;
  return KERR_NONE;
}

t_zel_err hasminmaxSet(t_object *x, t_object *, long ac, t_atom *av) {
  auto f = reinterpret_cast<HasRangeSet>(functionOf(x, ps_hashparameter_hasminmax, ps_setter));
  if (f && ac > 0 && av) f(x, (long)atom_getlong(av));
  return KERR_NONE;
}

// Calls a class attribute's previous setter, through its set filter.
t_zel_err callPrevious(t_object *x, t_symbol *name, Setter previous, long count, t_atom *atoms) {
  // The attribute's set slot now holds the override, so setting the attribute by name from here
  // would run the override again. The saved setter is called directly instead.
  t_object *attr = object_attr_get(x, name);
  if (!attr || !previous) return KERR_GENERIC;
  auto *a = reinterpret_cast<t_attribute *>(attr);
  if (a->filterset) return attr_filterset_wrap_method(x, a, count, atoms, asMethod(previous));
  return previous(x, attr, count, atoms);
}

// Setter behind a wrapped minimum or maximum attribute. The class's own setter runs first, then
// the first atom goes to the parameter under the given id. With no atoms the class setter still
// runs but the parameter is left alone. The error returned is the class setter's.
t_zel_err overrideLimitSet(t_object *x, t_object *, long ac, t_atom *av, t_symbol *key, long id) {
  t_symbol *name = nullptr;
  Setter previous = nullptr;
  if (!overrideOf(x, key, &name, &previous)) return KERR_GENERIC;
  long n = ac > 0 && av ? 1 : 0;
  t_zel_err err = callPrevious(x, name, previous, n, av);
  if (n) object_parameter_setinfo(x, id, n, av);
  return err;
}

t_atom *allocAtoms(long n) { return static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * n)); }

// The integers 0 .. last as atoms, at most the enumeration's 256.
long countingItems(t_atom_long last, long *count, t_atom **atoms) {
  *count = 0;
  *atoms = nullptr;
  // A last item of 1 gives 0 and 1, a last item of 999 stops at 255, and a negative one gives -1
  // with the outputs empty. The caller frees the list.
  if (last < 0) return -1;
  long n = last + 1 > kMaxItems ? kMaxItems : (long)(last + 1);
  t_atom *items = allocAtoms(n);
  if (!items) return -4;
  for (long i = 0; i < n; ++i) atom_setlong(&items[i], i);
  *count = n;
  *atoms = items;
  return 0;
}

// Whether the class's declaration gives a range of its own to read back.
bool ownSource(t_object *x, long type) {
  // Without one of these, object_parameter_minmax_get falls back to the record's mmin and mmax.
  // Reading back would then replace the requested range with the old one. The minimum stands for
  // the pair, because both limits are wrapped together.
  for (t_symbol *key : {ps_override_minimum, ps_override_size, ps_getter})
    if (object_attr_attr_get(x, ps_hashparameter_minmax, key)) return true;
  return type == kEnum && object_attr_attr_get(x, ps_hashparameter_minmax, ps_enumgetter);
}

}  // namespace

// Offers a new parameter range to the class and reports what to use. If the class accepts, the
// request stands. If it refuses or is read-only, its own range replaces the request: through low
// and high for numbers, through a new list in outatoms for an enumeration. If outatoms still
// equals atoms, no new list was made.
void param_minmax_set_fromrange(t_object *x, long type, double *low, double *high, long count, t_atom *atoms,
                                long *outcount, t_atom **outatoms) {
  *outcount = count;
  *outatoms = atoms;
  if (!x || !object_attr_get(x, ps_hashparameter_minmax)) return;
  // This call comes from inside the class's own setters, started by an outer call for the same
  // object. The empty list tells the caller that there is nothing to apply.
  if (settingFlag(x)) {
    *outcount = 0;
    *outatoms = nullptr;
    return;
  }
  if (!readOnly(x)) {
    // Each way out below has to clear the flag again; left on, it would make every later range
    // change of this object look like a nested one.
    setSettingFlag(x, true);
    double lo = *low, hi = *high;
    bool accepted = false;
    if (type == kEnum) {
      auto set = reinterpret_cast<EnumSet>(functionOf(x, ps_hashparameter_minmax, ps_enumsetter));
      if (set && set(x, count, atoms) == 0) accepted = true;
      // Without an accepting enumsetter the list is offered as index limits: four items become
      // 0..3.
      lo = 0;
      hi = (double)(count - 1);
    }
    if (!accepted) {
      t_atom two[2];
      atom_setfloat(&two[0], lo);
      atom_setfloat(&two[1], hi);
      // Goes through the attribute and so reaches object_parameter_minmax_set, which picks the
      // matching override.
      accepted = object_attr_setvalueof(x, ps_hashparameter_minmax, 2, two) == KERR_NONE;
    }
    if (accepted) {
      setSettingFlag(x, false);
      return;
    }
  }
  // A declaration without a range of its own leaves the request as it is.
  if (!ownSource(x, type)) {
    setSettingFlag(x, false);
    return;
  }
  long n = 0;
  t_atom *back = nullptr;
  // If this fails, low, high and the outputs keep the requested values.
  if (object_parameter_range_from_minmax(x, type, &n, &back) == 0 && n > 0) {
    if (type == kEnum) {
      // The caller frees what it is handed back: a fresh list.
      *outcount = n;
      *outatoms = back;
      setSettingFlag(x, false);
      return;
    }
    if (n >= 2) {
      *low = atom_getfloat(&back[0]);
      *high = atom_getfloat(&back[1]);
    }
  }
  sysmem_freeptr(back);
  setSettingFlag(x, false);
}

}  // namespace zel::parameters

using namespace zel::parameters;
using zel::asMethod;

extern "C" {

long object_parameter_hasminmax_true(void) { return 1; }
long object_parameter_hasminmax_false(void) { return 0; }

// Item 0 is "off" and item 1 is "on", so the index agrees with the toggle's value. -4 reports
// failed memory, as elsewhere in these functions.
long object_parameter_enum_toggle_offon(t_object *, long *count, t_atom **atoms) {
  if (!count || !atoms) return -1;
  char made = 0;
  if (atom_alloc_array(2, count, atoms, &made) != 0) return -4;
  atom_setsym(&(*atoms)[0], ps_off);
  atom_setsym(&(*atoms)[1], ps_on);
  *count = 2;
  return 0;
}

long object_parameter_enum_toggle_zeroone(t_object *, long *count, t_atom **atoms) {
  if (!count || !atoms) return -1;
  char made = 0;
  if (atom_alloc_array(2, count, atoms, &made) != 0) return -4;
  atom_setlong(&(*atoms)[0], 0);
  atom_setlong(&(*atoms)[1], 1);
  *count = 2;
  return 0;
}

// Reads the class's range from the first source that exists: the minimum and maximum pair, the
// size, the getter function, then the parameter record. object_parameter_minmax_set must test the
// first three in the same order, or a range would be written to one place and read from another.
t_zel_err object_parameter_minmax_get(t_object *x, t_object *, long *count, t_atom **atoms) {
  if (!x || !count || !atoms) return -1;
  double lo = 0, hi = 1;
  t_symbol *minName = nullptr, *maxName = nullptr, *sizeName = nullptr;
  Setter ignored = nullptr;
  if (overrideOf(x, ps_override_minimum, &minName, &ignored) &&
      overrideOf(x, ps_override_maximum, &maxName, &ignored)) {
    if (!hasMinmax(x)) return -1;
    long n = 0;
    t_atom *a = nullptr;
    if (object_attr_getvalueof(x, minName, &n, &a) == KERR_NONE && n > 0) {
      // A symbol in place of a number means that there is no numeric limit to report, so the whole
      // range is refused.
      if (a[0].a_type == atomtype_sym) {
        sysmem_freeptr(a);
        return -1;
      }
      lo = atom_getfloat(a);
    }
    sysmem_freeptr(a);
    // The first buffer is already freed; resetting both makes the next read allocate its own and
    // not write into that memory.
    a = nullptr;
    n = 0;
    if (object_attr_getvalueof(x, maxName, &n, &a) == KERR_NONE && n > 0) {
      if (a[0].a_type == atomtype_sym) {
        sysmem_freeptr(a);
        return -1;
      }
      hi = atom_getfloat(a);
    }
    sysmem_freeptr(a);
  } else if (overrideOf(x, ps_override_size, &sizeName, &ignored)) {
    lo = 0;
    // A size of 5 gives the range 0..4.
    hi = (double)object_attr_getlong(x, sizeName) - 1;
  } else if (auto get = reinterpret_cast<RangeGet>(functionOf(x, ps_hashparameter_minmax, ps_getter))) {
    if (get(x, &lo, &hi) != 0) return -1;
  } else if (t_param_object *r = param_record_of(x)) {
    // The declaration names no source of its own, so the record's present range is the answer.
    lo = r->mmin;
    hi = r->mmax;
  } else {
    return -1;
  }
  char made = 0;
  if (atom_alloc_array(2, count, atoms, &made) != 0) return -4;
  atom_setfloat(&(*atoms)[0], lo);
  atom_setfloat(&(*atoms)[1], hi);
  *count = 2;
  return 0;
}

// Has no fallback to the record: with no override and no setter function it returns -1, which
// param_minmax_set_fromrange takes as a refusal.
t_zel_err object_parameter_minmax_set(t_object *x, t_object *, long count, t_atom *atoms) {
  if (!x || count < 2 || !atoms) return -1;
  t_symbol *minName = nullptr, *maxName = nullptr, *sizeName = nullptr;
  Setter ignored = nullptr;
  if (overrideOf(x, ps_override_minimum, &minName, &ignored) &&
      overrideOf(x, ps_override_maximum, &maxName, &ignored)) {
    // The limits are set by attribute name, so the wrapped setters run and pass each value on to
    // the parameter too. If the minimum fails, the maximum isn't tried.
    t_zel_err err = object_attr_setfloat(x, minName, atom_getfloat(&atoms[0]));
    if (err == KERR_NONE) err = object_attr_setfloat(x, maxName, atom_getfloat(&atoms[1]));
    return err;
  }
  // Only the high limit counts here: 0..4 sets size 5, and the low limit is ignored.
  if (overrideOf(x, ps_override_size, &sizeName, &ignored))
    return object_attr_setfloat(x, sizeName, atom_getfloat(&atoms[1]) + 1);
  if (auto set = reinterpret_cast<RangeSet>(functionOf(x, ps_hashparameter_minmax, ps_setter)))
    return (t_zel_err)set(x, atom_getfloat(&atoms[0]), atom_getfloat(&atoms[1]));
  return -1;
}

t_zel_err object_parameter_minmax_set_fromrange(t_object *x, long type, double *low, double *high, long count,
                                                t_atom *atoms, long *outcount, t_atom **outatoms) {
  if (!low || !high || !outcount || !outatoms) return -1;
  param_minmax_set_fromrange(x, type, low, high, count, atoms, outcount, outatoms);
  return 0;
}

// Turns the class's range into parameter_range form: two numbers for float and int, a list of
// items for an enumeration, -1 for other types. The caller frees the list.
t_zel_err object_parameter_range_from_minmax(t_object *x, long type, long *count, t_atom **atoms) {
  if (!x || !count || !atoms) return -1;
  *count = 0;
  *atoms = nullptr;
  long n = 0;
  t_atom *mm = nullptr;
  t_zel_err err = object_attr_getvalueof(x, ps_hashparameter_minmax, &n, &mm);
  if (err != KERR_NONE || n < 2) {
    sysmem_freeptr(mm);
    // Failed memory keeps its own code; other failures, and a range of fewer than two values,
    // become -1.
    return err == -4 ? -4 : -1;
  }
  double lo = atom_getfloat(&mm[0]), hi = atom_getfloat(&mm[1]);
  sysmem_freeptr(mm);
  if (type == kEnum) {
    if (auto get = reinterpret_cast<EnumGet>(functionOf(x, ps_hashparameter_minmax, ps_enumgetter)))
      return (t_zel_err)get(x, count, atoms, -1);
    // The low limit plays no part: a high limit of 3 gives the items 0, 1, 2, 3.
    return (t_zel_err)countingItems((t_atom_long)hi, count, atoms);
  }
  if (type != kFloat && type != kInt) return -1;
  t_atom *out = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * 2));
  if (!out) return -4;
  if (type == kInt) {
    // The casts cut towards zero, so 3.7 becomes 3 and -1.5 becomes -1.
    atom_setlong(&out[0], (t_atom_long)lo);
    atom_setlong(&out[1], (t_atom_long)hi);
  } else {
    atom_setfloat(&out[0], lo);
    atom_setfloat(&out[1], hi);
  }
  *count = 2;
  *atoms = out;
  return 0;
}

// Installed by class_parameter_mappable as the set method of the class's minimum attribute; 6 is
// the id of parameter_mmin.
t_zel_err object_parameter_override_minimum_set(t_object *x, t_object *attr, long count, t_atom *atoms) {
  return overrideLimitSet(x, attr, count, atoms, ps_override_minimum, 6);
}

t_zel_err object_parameter_override_maximum_set(t_object *x, t_object *attr, long count, t_atom *atoms) {
  return overrideLimitSet(x, attr, count, atoms, ps_override_maximum, 7);
}

t_zel_err object_parameter_override_size_set(t_object *x, t_object *, long count, t_atom *atoms) {
  t_symbol *name = nullptr;
  Setter previous = nullptr;
  if (!overrideOf(x, ps_override_size, &name, &previous)) return -1;
  // A call without a value counts as size 1.
  double size = count > 0 && atoms ? atom_getfloat(atoms) : 1;
  // A size below one would give the inverted range 0..-1.
  if (size < 1) return -1;
  if (size > kMaxItems) size = kMaxItems;
  t_atom a;
  atom_setfloat(&a, size);
  // The class setter has to run before the enumgetter below, so that the getter can list the items
  // for the new size.
  t_zel_err err = callPrevious(x, name, previous, 1, &a);
  t_param_object *r = param_record_of(x);
  if (r && r->type == kEnum) {
    long n = 0;
    t_atom *items = nullptr;
    auto get = reinterpret_cast<EnumGet>(functionOf(x, ps_hashparameter_minmax, ps_enumgetter));
    if (!get || get(x, &n, &items, -1) != 0) {
      // A getter that failed may still have left a list; it is freed before countingItems
      // overwrites the pointer.
      sysmem_freeptr(items);
      // The size is cut to an integer first: 4.5 gives last item 3, so the items are 0, 1, 2, 3.
      countingItems((t_atom_long)size - 1, &n, &items);
    }
    if (count > 0 && n > 0) object_parameter_setinfo(x, 39, n, items);
    sysmem_freeptr(items);
  } else if (r) {
    t_atom two[2];
    atom_setlong(&two[0], 0);
    // Size 5 sets the parameter's range to 0..4, matching what object_parameter_minmax_get
    // computes from the size.
    atom_setfloat(&two[1], size - 1);
    object_parameter_setinfo(x, 39, 2, two);
  }
  return err;
}

// Run on a class to record where its range lives. It adds the two hidden attributes, stores the
// default type and limits, saves the class's functions, wraps its attributes if overrides are
// asked for, and last decides whether the range is read-only.
t_zel_err class_parameter_mappable(t_class *c, t_parameter_mappable_info *info) {
  if (!c || !info) return -1;
  bool parameterClass = (c->flags & CLASS_FLAG_PARAMETER) || class_attr_get(c, ps_parameter_enable);
  if (!parameterClass || (info->flags & kNotMappable)) {
    if (class_attr_get(c, ps_parameter_mappable))
      class_attr_addattr_parse(c, "parameter_mappable", "invisible", ps_long, 0, "1");
    return 0;
  }
  // A second declaration is ignored. Without this check wrap would save the replacement setter as
  // the "previous" one, and the override would then call itself without end.
  if (class_attr_get(c, ps_hashparameter_hasminmax) || class_attr_get(c, ps_hashparameter_minmax)) return 0;
  class_addattr(c, attr_offset_new(ps_hashparameter_hasminmax->s_name, ps_char, 0, asMethod(hasminmaxGet),
                                   asMethod(hasminmaxSet), 0));
  class_attr_addattr_parse(c, ps_hashparameter_hasminmax->s_name, "invisible", ps_long, 0, "1");
  class_addattr(
      c, attr_offset_array_new(ps_hashparameter_minmax->s_name, ps_atom, 2, 0, asMethod(object_parameter_minmax_get),
                               asMethod(object_parameter_minmax_set), 0, 0));
  class_attr_addattr_parse(c, ps_hashparameter_minmax->s_name, "invisible", ps_long, 0, "1");
  t_atom_long kind = info->flags & kKindMask;
  bool overrides = info->flags & kOverrideBit;
  bool readonly = false;
  EnumGet enumget = reinterpret_cast<EnumGet>(info->enumgetter);
  // Writes class defaults by id: 1 is the type, 6 the minimum (0 here) and 7 the maximum. A
  // negative mmax leaves the maximum undeclared. The results aren't checked, and nothing is stored
  // unless parameter_symtab_init ran before.
  auto prototype = [&](long type, double mmax) {
    t_atom a;
    atom_setlong(&a, type);
    class_parameter_setinfo(c, 1, 1, &a);
    atom_setfloat(&a, 0);
    class_parameter_setinfo(c, 6, 1, &a);
    if (mmax >= 0) {
      atom_setfloat(&a, mmax);
      class_parameter_setinfo(c, 7, 1, &a);
    }
  };
  if (kind >= 1 && kind <= 3) {
    prototype(kEnum, 1);
    // A getter supplied by the class takes precedence over the built-in 0 and 1 list. As no
    // enumsetter is needed, an enumeration requested for a read-only class of this kind is
    // replaced by that list on read-back.
    if (kind == 1 && !enumget) enumget = reinterpret_cast<EnumGet>(reinterpret_cast<void (*)()>(object_parameter_enum_toggle_zeroone));
    if (kind == 2 && !enumget) enumget = reinterpret_cast<EnumGet>(reinterpret_cast<void (*)()>(object_parameter_enum_toggle_offon));
    if (kind == 3) overrides = true;
    if (enumget) putFunction(c, ps_hashparameter_minmax, ps_enumgetter, reinterpret_cast<void *>(enumget));
    if (info->enumsetter)
      putFunction(c, ps_hashparameter_minmax, ps_enumsetter, reinterpret_cast<void *>(info->enumsetter));
    readonly = kind != 3;
  } else if (kind == 4 || kind == 5) {
    // These limits are only defaults: without overrides the class has no range source, so
    // ownSource is false and another requested range stands.
    prototype(kInt, kind == 4 ? 127 : 255);
    readonly = true;
  } else if (kind == 6) {
    // No maximum is declared, since it depends on the attributes or functions that the override
    // names.
    prototype(kInt, -1);
    overrides = true;
  }
  putFunction(
      c, ps_hashparameter_hasminmax, ps_getter,
      info->hasminmax_get ? reinterpret_cast<void *>(info->hasminmax_get) : reinterpret_cast<void *>(alwaysOne));
  if (info->hasminmax_set)
    putFunction(c, ps_hashparameter_hasminmax, ps_setter, reinterpret_cast<void *>(info->hasminmax_set));
  // Without overrides the range attribute ends up read-only, so param_minmax_set_fromrange never
  // offers such a class a new range.
  bool result = true;
  if (overrides) {
    auto wrap = [&](t_symbol *attrName, t_symbol *key, method replacement) -> bool {
      t_object *attr = attrName ? class_attr_get(c, attrName) : nullptr;
      if (!attr) return false;
      t_atom pair[2];
      atom_setsym(&pair[0], attrName);
      // The current setter must be saved before ps_setmethod replaces it, because callPrevious
      // depends on it. A missing attribute returns false with nothing changed.
      atom_setobj(&pair[1], reinterpret_cast<void *>(reinterpret_cast<t_attribute *>(attr)->set));
      class_attr_addattr_atoms(c, ps_hashparameter_minmax->s_name, key->s_name, ps_atom, 0, 2, pair);
      object_method(attr, ps_setmethod, ps_set, replacement);
      return true;
    };
    // The meaning of first, second and third depends on override_kind: functions and a watched
    // attribute name for 3, attribute names and a read-only marker for 2 and 1.
    switch (info->override_kind) {
      case 3:
        if (info->first) putFunction(c, ps_hashparameter_minmax, ps_getter, info->first);
        if (info->second) putFunction(c, ps_hashparameter_minmax, ps_setter, info->second);
        // Without a setter function the range can't be written, so it is read-only; with one, the
        // kind decides.
        result = info->second ? readonly : true;
        if (info->third && class_attr_get(c, static_cast<t_symbol *>(info->third))) {
          t_atom a;
          atom_setsym(&a, static_cast<t_symbol *>(info->third));
          class_attr_addattr_atoms(c, ps_hashparameter_minmax->s_name, ps_override_watch->s_name, ps_symbol, 0, 1, &a);
        }
        break;
      case 2:
        if (wrap(static_cast<t_symbol *>(info->first), ps_override_size, asMethod(object_parameter_override_size_set)))
          result = info->second != nullptr;
        else
          result = readonly;
        break;
      case 1:
        // Both attributes are checked before either is wrapped, because
        // object_parameter_minmax_get uses the pair only when both overrides exist. A non-null
        // third makes the pair read-only.
        if (class_attr_get(c, static_cast<t_symbol *>(info->first)) &&
            class_attr_get(c, static_cast<t_symbol *>(info->second))) {
          wrap(static_cast<t_symbol *>(info->first), ps_override_minimum,
               asMethod(object_parameter_override_minimum_set));
          wrap(static_cast<t_symbol *>(info->second), ps_override_maximum,
               asMethod(object_parameter_override_maximum_set));
          result = info->third != nullptr;
        } else {
          result = readonly;
        }
        break;
      default:
        result = true;
        break;
    }
  }
  if (result) class_attr_addattr_parse(c, ps_hashparameter_minmax->s_name, "readonly", ps_long, 0, "1");
  return 0;
}

}  // extern "C"
