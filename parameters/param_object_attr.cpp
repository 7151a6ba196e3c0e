// The runtime attributes of the record (class "param_object"): the limits
// each setter applies, the fields it derives and the value it re-applies.
// Setters that need atoms ignore calls without them; getters allocate their
// answer atoms (-1, or -4 for the range lists, when that fails).

#include <cstddef>
#include <cstring>
#include <string>

#include "parameters/param_hub_internal.h"
#include "parameters/param_object_internal.h"
#include "parameters/param_owner_internal.h"
#include "parameters/parameters_links_internal.h"
#include "zel/atom.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/host/files.h"
#include "zel/host/method.h"
#include "zel/host/object_attr.h"
#include "zel/host/symbols.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace zel::parameters {
namespace {

typedef t_param_object P;
// Closes setting to both patches and users while reading stays open.
constexpr long kReadOnly = attrflag_set_closed | attrflag_user_set_closed;
constexpr long kHiddenFromUsers = attrflag_user_get_closed | attrflag_user_set_closed;
// The cap on enumeration items, icons and the atoms of an initial value.
constexpr long kMaxItems = 256;
constexpr size_t kItemText = 1024;
// An Int parameter covers at most 256 whole values, for instance 0 to 255 or -128 to 127.
constexpr double kIntSpan = 255;

t_atom *answer(long *ac, t_atom **av, long n) {
  char made = 0;
  return atom_alloc_array(n, ac, av, &made) == 0 ? *av : nullptr;
}

t_zel_err answerFloat(long *ac, t_atom **av, double v) {
  t_atom *a = answer(ac, av, 1);
  if (!a) return KERR_GENERIC;
  atom_setfloat(a, v);
  return KERR_NONE;
}

t_zel_err answerLong(long *ac, t_atom **av, t_atom_long v) {
  t_atom *a = answer(ac, av, 1);
  if (!a) return KERR_GENERIC;
  atom_setlong(a, v);
  return KERR_NONE;
}

// An empty list is a success with a count of zero. The atoms are copied, which setType relies on:
// it passes an Enum range answer back to the range setter, and setItems frees the old list before
// reading the new one.
t_zel_err answerList(long *ac, t_atom **av, t_atom_long count, const t_atom *atoms, t_zel_err fail) {
  *ac = 0;
  if (count <= 0) return KERR_NONE;
  t_atom *a = answer(ac, av, count);
  if (!a) return fail;
  std::memcpy(a, atoms, sizeof(t_atom) * count);
  *ac = count;
  return KERR_NONE;
}

bool isSym(const t_atom &a) { return a.a_type == atomtype_sym; }
t_atom_long clampl(t_atom_long v, t_atom_long lo, t_atom_long hi) { return v < lo ? lo : v > hi ? hi : v; }

// The atoms as one interned text; the empty symbol for none.
t_symbol *atomsText(long ac, t_atom *av) {
  if (ac <= 0 || !av) return ps_;
  char *text = nullptr;
  long size = 0;
  if (atom_gettext(ac, av, &size, &text, atomtext_rawsymbols) != KERR_NONE || !text) return ps_;
  t_symbol *s = gensym(text);
  sysmem_freeptr(text);
  return s;
}

// Each atom rendered alone as a symbol, at most 256 of them.
void setItems(t_atom_long *count, t_atom **items, long ac, t_atom *av) {
  sysmem_freeptr(*items);
  *items = nullptr;
  *count = 0;
  if (ac > kMaxItems) ac = kMaxItems;
  if (ac <= 0) return;
  auto *fresh = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * ac));
  if (!fresh) return;
  for (long i = 0; i < ac; ++i) {
    char buf[kItemText];
    char *text = buf;
    long size = sizeof buf;
    // Starts as an empty string, so an atom that cannot be rendered becomes the empty symbol.
    buf[0] = 0;
    atom_gettext(1, &av[i], &size, &text, atomtext_rawsymbols);
    atom_setsym(&fresh[i], gensym(buf));
  }
  *items = fresh;
  *count = ac;
}

// Goes through the attribute and not the field, so the attribute's own setter runs, if it has one,
// and its listeners are told.
void setNumber(P *x, t_symbol *attr, double v) {
  t_atom a;
  atom_setfloat(&a, v);
  object_attr_setvalueof(x, attr, 1, &a);
}

void setLongAttr(P *x, t_symbol *attr, t_atom_long v) {
  t_atom a;
  atom_setlong(&a, v);
  object_attr_setvalueof(x, attr, 1, &a);
}

// The inspector rules live on the owner's dummy attributes, which exist
// once parameter-enabled classes are built; an owner without them is left.
void applyDisabled(P *x, const char *name, bool disabled) {
  if (!x->owner) return;
  std::string dummy = std::string("_") + name;
  t_symbol *s = gensym(dummy.c_str());
  if (!object_attr_get(x->owner, s)) return;
  if ((object_attr_getdisabled(x->owner, s) != 0) != disabled) object_attr_setdisabled(x->owner, s, disabled);
}

bool blobOrFile(const P *x) { return x->type >= kBlob; }

// Units stay editable for an Enum just in the custom unit style. Depends on both type and unit
// style, so setUnitstyle calls it as well as applyTypeRules.
void applyUnitsRule(P *x) {
  applyDisabled(x, "parameter_units", blobOrFile(x) || (x->type == kEnum && x->unitstyle != kUnitCustom));
}

// Needs an owner; setType returns before this when there is none. It also reads modmode, so that
// must be settled first.
void applyTypeRules(P *x) {
  static const char *const kBlobRules[] = {"parameter_range", "parameter_exponent", "parameter_steps",
                                           "parameter_speedlim", "parameter_defer", "parameter_unitstyle",
                                           "parameter_info"};
  for (const char *n : kBlobRules) applyDisabled(x, n, blobOrFile(x));
  applyUnitsRule(x);
  bool modulates = x->type == kFloat || x->type == kInt;
  applyDisabled(x, "parameter_modmode", !modulates);
  // The modulation range can be edited for Float and Int, and there just in absolute mode.
  // setModmode applies the same rule when the mode changes.
  applyDisabled(x, "parameter_modrange", !modulates || x->modmode != kModAbsolute);
  applyDisabled(x, "parameter_enum_icons", x->type != kEnum);
  // This attribute has no leading "_" on the owner, so applyDisabled cannot reach it and the same
  // compare-then-write is repeated here.
  if (object_attr_get(x->owner, ps_parameter_mappable) &&
      (object_attr_getdisabled(x->owner, ps_parameter_mappable) != 0) != blobOrFile(x))
    object_attr_setdisabled(x->owner, ps_parameter_mappable, blobOrFile(x));
}

// After a clip-and-step that moved the stored value, give it to the owner.
void reapplyWhenMoved(P *x) {
  double stepped = param_object_clip_and_step(x, x->linear);
  if (stepped != x->linear) param_object_reapply(x);
}

// Enabled items of the modulation, visibility and unit-style menus per type
// (Float, Int, Enum, Blob, File).
struct MenuRule {
  const char *dummy;
  // Indexed directly by x->type, so the five strings must stay in the order of the type values. A
  // digit of 1 or 0 enables or disables the menu entry at that position.
  const char *items[5];
};
// These must agree with the setters. Int offers just the first and last modulation modes, as
// setModmode allows; Blob and File lose the first visibility entry, which setInvisible turns into
// stored-only.
const MenuRule kMenus[] = {
    {"_parameter_modmode", {"1 1 1 1 1", "1 0 0 0 1", "1 0 0 0 0", "0 0 0 0 0", "0 0 0 0 0"}},
    {"_parameter_invisible", {"1 1 1", "1 1 1", "1 1 1", "0 1 1", "0 1 1"}},
    {"_parameter_unitstyle",
     {"1 1 1 1 1 1 1 1 1 1 1", "1 1 1 1 1 1 1 1 1 1 1", "0 0 0 0 0 0 0 0 0 1 1", "0 0 0 0 0 0 0 0 0 0 1",
      "0 0 0 0 0 0 0 0 0 0 1"}},
};

// The menus live on the owner's dummy attributes (made with the
// parameter-enabled classes); each one changed is told to the owner's clients.
void applyMenus(P *x) {
  // An owner without a value attribute has no menus to adjust.
  if (!param_object_get_valueof(x)) return;
  for (const MenuRule &m : kMenus) {
    t_symbol *dummy = gensym(m.dummy);
    t_object *attr = object_attr_get(x->owner, dummy);
    if (!attr) continue;
    long n = 0;
    t_atom *atoms = nullptr;
    atom_setparse(&n, &atoms, m.items[x->type]);
    // The menu is the object's own: the dummy attribute is the class's.
    object_attr_setenumenabled(x->owner, dummy, n, atoms);
    sysmem_freeptr(atoms);
    object_notify(x->owner, ps_attr_modified, attr);
  }
}

// ---- type ----

t_zel_err setType(P *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) return KERR_NONE;
  int32_t old = x->type;
  x->type = (int32_t)clampl(atom_getlong(av), kFloat, kFile);
  if (x->type == kFloat || x->type == kInt) {
    setNumber(x, ps_parameter_lmin, x->mmin);
    setNumber(x, ps_parameter_lmax, x->mmax);
  } else if (x->type == kEnum && x->enum_count < 2) {
    t_atom two[2];
    atom_setlong(&two[0], 0);
    atom_setlong(&two[1], 1);
    object_attr_setvalueof(x, ps_parameter_enum, 2, two);
    return KERR_NONE;
  } else if (x->type == kEnum) {
    setNumber(x, ps_parameter_lmin, 0);
    // The linear range of an Enum is its item indices: three items give 0 to 2.
    setNumber(x, ps_parameter_lmax, (double)(x->enum_count - 1));
    // The numeric unit styles do not apply to an Enum, so they fall back to native. The custom
    // style is kept.
    if (x->unitstyle <= kUnitMidiNote) setLongAttr(x, ps_parameter_unitstyle, kUnitNative);
  }
  if (x->type <= kEnum) param_object_reapply(x);
  // Sends the present visibility through its setter again, now under the new type: an automated
  // Float turned into a Blob becomes stored-only.
  setLongAttr(x, ps_parameter_invisible, x->invisible);
  if (!x->owner) return KERR_NONE;
  // Int knows just "none" and "absolute", so another active mode carried over from Float becomes
  // absolute. This comes before applyTypeRules, which decides on the modulation range from it.
  if (x->type == kInt && old != kInt && x->modmode != kModNone) x->modmode = kModAbsolute;
  applyTypeRules(x);
  applyMenus(x);
  // Reads the range as the new type sees it and sets it again, so the new type's limits apply. A
  // Float of 0 to 1000 turned into Int comes back as 0 to 255, unless the owner's class answers
  // with a range of its own. Blob and File have no range, so the read fails and nothing is set.
  if (old != x->type) {
    long n = 0;
    t_atom *range = nullptr;
    if (object_attr_getvalueof(x, ps_parameter_range, &n, &range) == KERR_NONE && n > 0)
      object_attr_setvalueof(x, ps_parameter_range, n, range);
    sysmem_freeptr(range);
  }
  return KERR_NONE;
}

t_zel_err setTypeEnable(P *x, void *, long ac, t_atom *av) {
  // A call without atoms switches this off; it is not ignored as in most other setters.
  x->type_enable = ac > 0 && av ? (char)atom_getlong(av) : 0;
  return KERR_NONE;
}

// ---- range ----

t_zel_err getMmin(P *x, void *, long *ac, t_atom **av) { return answerFloat(ac, av, x->mmin); }
t_zel_err getMmax(P *x, void *, long *ac, t_atom **av) { return answerFloat(ac, av, x->mmax); }

t_zel_err setMmin(P *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) return KERR_NONE;
  // A symbol keeps the present limit, but the steps below still run.
  double v = isSym(av[0]) ? x->mmin : atom_getfloat(av);
  if (x->type == kEnum) v = 0;
  // The minimum gives way to the maximum: with a maximum of 127, a request for -200 becomes -128.
  if (x->type == kInt && v < x->mmax - kIntSpan) v = x->mmax - kIntSpan;
  x->mmin = v;
  // The automation value and the pending one are pulled up together, so a value below the new
  // minimum cannot be delivered later.
  if (x->automation_value < v) x->automation_value = x->pending = v;
  setNumber(x, ps_parameter_lmin, v);
  reapplyWhenMoved(x);
  return KERR_NONE;
}

t_zel_err setMmax(P *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) return KERR_NONE;
  double v = isSym(av[0]) ? x->mmax : atom_getfloat(av);
  // Here the maximum gives way: with a minimum of 0, a request for 300 becomes 255.
  if (x->type == kInt && v > x->mmin + kIntSpan) v = x->mmin + kIntSpan;
  x->mmax = v;
  if (x->automation_value > v) x->automation_value = x->pending = v;
  setNumber(x, ps_parameter_lmax, v);
  reapplyWhenMoved(x);
  // An Enum without items gets numbered ones from its maximum: 3 gives the four items 0, 1, 2, 3.
  // The cap at 255 keeps the loop, which includes n, inside the 256-atom array.
  if (x->type == kEnum && x->enum_count == 0) {
    t_atom_long n = (t_atom_long)v;
    if (n < 0) n = 0;
    if (n >= kMaxItems) n = kMaxItems - 1;
    t_atom items[kMaxItems];
    for (t_atom_long i = 0; i <= n; ++i) atom_setlong(&items[i], i);
    object_attr_setvalueof(x, ps_parameter_enum, (long)n + 1, items);
  }
  return KERR_NONE;
}

// What a range is depends on the type: the item list for an Enum, two whole numbers for an Int,
// two floats for a Float. Blob and File answer an error and no atoms.
t_zel_err getRange(P *x, void *, long *ac, t_atom **av) {
  if (x->type == kEnum) return answerList(ac, av, x->enum_count, x->enum_items, KERR_OUTOFMEM);
  if (x->type >= kBlob) {
    *ac = 0;
    return KERR_GENERIC;
  }
  t_atom *a = answer(ac, av, 2);
  if (!a) return KERR_OUTOFMEM;
  if (x->type == kInt) {
    atom_setlong(&a[0], (t_atom_long)x->mmin);
    atom_setlong(&a[1], (t_atom_long)x->mmax);
  } else {
    atom_setfloat(&a[0], x->mmin);
    atom_setfloat(&a[1], x->mmax);
  }
  *ac = 2;
  return KERR_NONE;
}

t_zel_err setRange(P *x, void *, long ac, t_atom *av) {
  // For an Enum the atoms are item names, so a list of a single item is ignored here;
  // parameter_enum is the way to pass one.
  if (ac < 2 || !av || x->type >= kBlob) return KERR_NONE;
  double lo = 0, hi = 0;
  if (x->type != kEnum) {
    if (isSym(av[0]) || isSym(av[1])) return KERR_NONE;
    double a = atom_getfloat(&av[0]), b = atom_getfloat(&av[1]);
    // The limits may come in either order: "100 0" is taken as 0 to 100.
    lo = a < b ? a : b;
    hi = a < b ? b : a;
  }
  // A class with a range of its own takes the request, or answers its own.
  long n = ac;
  t_atom *list = av;
  if (x->owner) {
    param_minmax_set_fromrange(x->owner, x->type, &lo, &hi, ac, av, &n, &list);
    // A count of zero means nothing is left to set here.
    if (n == 0) return KERR_NONE;
  }
  t_zel_err err = KERR_NONE;
  if (x->type == kEnum) {
    err = object_attr_setvalueof(x, ps_parameter_enum, n, list);
  } else if (x->type == kInt) {
    // Fractions are cut towards zero before the span is limited, so 1.9 becomes 1 and -1.9 becomes
    // -1.
    lo = (double)(t_atom_long)lo;
    hi = (double)(t_atom_long)hi;
    if (hi > lo + kIntSpan) hi = lo + kIntSpan;
    // Both fields are set before the setters run, because each setter limits its value against the
    // other field. Moving 0..127 to -1000..-900 would otherwise clip the new minimum to -128
    // against the old maximum.
    x->mmin = lo;
    x->mmax = hi;
    setLongAttr(x, ps_parameter_mmin, (t_atom_long)lo);
    setLongAttr(x, ps_parameter_mmax, (t_atom_long)hi);
  } else {
    setNumber(x, ps_parameter_mmin, lo);
    setNumber(x, ps_parameter_mmax, hi);
  }
  // The helper may have put a list of its own in place of the caller's; just that one is freed
  // here.
  if (list != av) sysmem_freeptr(list);
  return err;
}

// ---- enumeration ----

t_zel_err getEnum(P *x, void *, long *ac, t_atom **av) {
  return answerList(ac, av, x->enum_count, x->enum_items, KERR_GENERIC);
}

t_zel_err setEnum(P *x, void *, long ac, t_atom *av) {
  setItems(&x->enum_count, &x->enum_items, ac, av);
  // Lives until the function returns, so the type assignment below, with the values it re-applies,
  // takes place under the restore state.
  SettingState restore(x, kStateRestore);
  // Setting the type to itself makes setType derive the limits from the new list. For an Enum,
  // three items give an upper linear limit of 2, and a list of one or none is replaced by 0, 1.
  setLongAttr(x, ps_parameter_type, x->type);
  return KERR_NONE;
}

t_zel_err getIcons(P *x, void *, long *ac, t_atom **av) {
  return answerList(ac, av, x->icon_count, x->enum_icons, KERR_GENERIC);
}

// The icon count is independent of the item count; the two lists are not matched up here.
t_zel_err setIcons(P *x, void *, long ac, t_atom *av) {
  setItems(&x->icon_count, &x->enum_icons, ac, av);
  return KERR_NONE;
}

// ---- values ----

t_zel_err getZelval(P *x, void *, long *ac, t_atom **av) {
  if (!x->owner) {
    *ac = 0;
    return KERR_GENERIC;
  }
  return object_attr_getvalueof(x->owner, ps_valueof, ac, av);
}

t_zel_err setZelval(P *x, void *, long ac, t_atom *av) {
  return x->owner ? object_attr_setvalueof(x->owner, ps_valueof, ac, av) : (t_zel_err)KERR_GENERIC;
}

t_zel_err getTreloval(P *x, void *, long *ac, t_atom **av) { return answerFloat(ac, av, x->linear); }

t_zel_err setTreloval(P *x, void *, long ac, t_atom *av) {
  // Before the record is loaded a value is dropped without an error.
  if (ac < 1 || !av || !x->owner || !x->loaded) return KERR_NONE;
  param_object_parameter_treloval_setter(x, atom_getfloat(av));
  return KERR_NONE;
}

// ---- modulation ----

t_zel_err getModmode(P *x, void *, long *ac, t_atom **av) {
  // The stored mode is filtered by type when read. A Float mode survives a change to Enum, where
  // it reads as 0, and shows again if the type goes back to Float with no mode set in between.
  t_atom_long m = x->type == kFloat ? x->modmode : x->type == kInt && x->modmode == kModAbsolute ? kModAbsolute : 0;
  return answerLong(ac, av, m);
}

t_zel_err setModmode(P *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) return KERR_NONE;
  t_atom_long m = atom_getlong(av);
  if (x->type == kFloat)
    x->modmode = (int32_t)clampl(m, kModNone, kModAbsolute);
  else
    x->modmode = x->type == kInt && m > kModAdditive ? kModAbsolute : kModNone;
  if (x->owner)
    applyDisabled(x, "parameter_modrange", !(x->type <= kInt) || x->modmode != kModAbsolute);
  // The clip modulation value left by the previous mode is replaced: 1.0 for unipolar, 0 for the
  // others. Zeroing the rate keeps an unfinished ramp from carrying on into the new mode.
  x->clipmod_value = x->modmode == kModUnipolar ? 1.0 : 0;
  x->clipmod_ramp.rate = 0;
  return KERR_NONE;
}

t_zel_err getModrange(P *x, void *, long *ac, t_atom **av) {
  t_atom *a = answer(ac, av, 2);
  if (!a) return KERR_GENERIC;
  atom_setfloat(&a[0], x->modmin);
  atom_setfloat(&a[1], x->modmax);
  *ac = 2;
  return KERR_NONE;
}

t_zel_err setModrange(P *x, void *, long ac, t_atom *av) {
  // Both limits must be numbers; one symbol leaves the old pair untouched. They are stored in
  // ascending order, whichever way round they came.
  if (ac < 2 || !av || isSym(av[0]) || isSym(av[1])) return KERR_NONE;
  double a = atom_getfloat(&av[0]), b = atom_getfloat(&av[1]);
  x->modmin = a < b ? a : b;
  x->modmax = a < b ? b : a;
  return KERR_NONE;
}

// ---- initial value ----

t_zel_err setInitialEnable(P *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) return KERR_NONE;
  x->initial_enable = atom_getlong(av) != 0;
  // Switching this on in a loaded record takes the current value as the initial one. While
  // loading, the initial value being read from the patcher must stand, so nothing is taken.
  if (x->loaded && x->initial_enable) param_current_to_initial(x);
  return KERR_NONE;
}

t_zel_err getInitial(P *x, void *, long *ac, t_atom **av) {
  *ac = 0;
  if (!x->initial) return KERR_NONE;
  long n = 0;
  t_atom *atoms = nullptr;
  atomarray_getatoms(x->initial, &n, &atoms);
  // Hands out copies of the atoms, but objects among them still belong to the record's array.
  return answerList(ac, av, n, atoms, KERR_GENERIC);
}

// The old initial value is dropped before anything else, so a call without atoms clears it. A
// single atomarray is cloned whole; otherwise a new array is built from the atoms.
t_zel_err setInitial(P *x, void *, long ac, t_atom *av) {
  if (!x) return KERR_GENERIC;
  if (x->initial) object_free(x->initial);
  x->initial = nullptr;
  if (ac <= 0 || !av) return KERR_NONE;
  t_object *first = av[0].a_type == atomtype_obj ? static_cast<t_object *>(av[0].a_w.w_obj) : nullptr;
  if (first && object_classname(first) == ps_atomarray) {
    x->initial = atomarray_clone(reinterpret_cast<t_atomarray *>(first));
    return KERR_NONE;
  }
  // The number types keep just the first atom. Blob and File keep up to 256, so a list of 300
  // loses its last 44.
  long keep = x->type <= kEnum ? 1 : (ac > kMaxItems ? kMaxItems : ac);
  t_atomarray *init = atomarray_new(0, nullptr);
  if (!init) return KERR_OUTOFMEM;
  atomarray_flags(init, 1);
  for (long i = 0; i < keep; ++i) {
    t_atom a = av[i];
    if (a.a_type == atomtype_obj && a.a_w.w_obj && object_classname(a.a_w.w_obj) == ps_dictionary)
      atom_setobj(&a, object_clone(static_cast<t_object *>(a.a_w.w_obj)));
    atomarray_appendatom(init, &a);
  }
  x->initial = init;
  // Before loading, the initial value also becomes the blob value, so the record has something to
  // start from. Afterwards the current value is left alone.
  if (!x->loaded) {
    long n = 0;
    t_atom *atoms = nullptr;
    atomarray_getatoms(init, &n, &atoms);
    param_object_parameter_setblobval(x, n, atoms);
  }
  return KERR_NONE;
}

// ---- styles, steps, texts ----

t_zel_err setUnitstyle(P *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av || !x->owner) return KERR_NONE;
  t_atom_long u = atom_getlong(av);
  if (x->type == kEnum)
    x->unitstyle = u < kUnitNative ? kUnitCustom : kUnitNative;
  else
    x->unitstyle = (int32_t)clampl(u, kUnitInt, kUnitNative);
  applyUnitsRule(x);
  return KERR_NONE;
}

t_zel_err setSteps(P *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) return KERR_NONE;
  t_atom_long n = atom_getlong(av);
  // Negative counts become 0. The value is then re-applied so it lands on the new steps, unless
  // the owner has no value attribute.
  x->steps = n < 0 ? 0 : n;
  if (!param_object_get_valueof(x)) return KERR_NONE;
  param_object_reapply(x);
  return KERR_NONE;
}

t_zel_err setUnits(P *x, void *, long ac, t_atom *av) {
  x->units = atomsText(ac, av);
  return KERR_NONE;
}

t_zel_err setAnnotationName(P *x, void *, long ac, t_atom *av) {
  x->annotation_name = atomsText(ac, av);
  // An empty name clears the record's field but is not passed on, so the owner keeps its text. The
  // owner's report of a change returns to attrModified, which writes the field directly, and the
  // exchange ends there.
  if (x->owner && x->annotation_name != ps_)
    object_attr_setsym(x->owner, ps_annotation_name, x->annotation_name);
  return KERR_NONE;
}

t_zel_err setInfo(P *x, void *, long ac, t_atom *av) {
  x->info = atomsText(ac, av);
  if (x->owner && x->info != ps_) object_attr_setsym(x->owner, ps_annotation, x->info);
  return KERR_NONE;
}

t_zel_err getInvisible(P *x, void *, long *ac, t_atom **av) {
  // Blob and File cannot be automated, so whatever is below hidden reads as stored-only, matching
  // what the setter stores for them.
  t_atom_long v = x->type <= kEnum ? x->invisible : x->invisible < kHidden ? (char)kStoredOnly : (char)kHidden;
  return answerLong(ac, av, v);
}

t_zel_err setInvisible(P *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) return KERR_NONE;
  t_atom_long v = atom_getlong(av);
  if (x->type <= kEnum)
    x->invisible = (char)clampl(v, kAutomatedAndStored, kHidden);
  else
    x->invisible = v < kHidden ? kStoredOnly : kHidden;
  return KERR_NONE;
}

t_zel_err setOrder(P *x, void *, long ac, t_atom *av) {
  // A float or symbol is ignored, not converted.
  if (ac >= 1 && av && av[0].a_type == atomtype_long) x->order = atom_getlong(av);
  return KERR_NONE;
}

// ---- names ----

t_zel_err setLongname(P *x, void *, long ac, t_atom *av) {
  t_symbol *name = atomsText(ac, av);
  if (name != ps_) {
    // The outgoing name is saved before it is overwritten, so code that knows the parameter by its
    // former name can still match it.
    object_obex_storesym(x, ps_old_longname, x->longname);
    x->longname = name;
    t_object *box = nullptr;
    // The owner is renamed with the record just when names are linked and it has a box.
    if (x->linknames && x->owner && object_obex_lookup(x->owner, ps_pound_B, &box) == 0 && box) {
      // Tells attrModified that this change of varname started here, so it does not set the long
      // name again.
      x->renaming = 1;
      object_attr_setsym(x->owner, ps_varname, name);
      x->renaming = 0;
    }
  }
  // Outside a file load the load step is run again at once, with loaded cleared first. During a
  // load this is left to the parameter loadbang that arrives through paramNotify. It runs even if
  // the name was empty and therefore kept.
  if (!zel::files::loader::inLoad()) {
    x->loaded = 0;
    param_object_loadfn(x);
  }
  return KERR_NONE;
}

t_zel_err setShortname(P *x, void *, long ac, t_atom *av) {
  t_symbol *name = atomsText(ac, av);
  if (name != ps_) x->shortname = name;
  return KERR_NONE;
}

// The scripting name is the owner's varname. Setting it goes through the owner, whose notification
// also changes the long name if the names are linked.
t_zel_err getScriptname(P *x, void *, long *ac, t_atom **av) {
  t_atom *a = answer(ac, av, 1);
  if (!a) return KERR_GENERIC;
  t_symbol *s = x->owner ? object_attr_getsym(x->owner, ps_varname) : nullptr;
  atom_setsym(a, s ? s : ps_);
  return KERR_NONE;
}

t_zel_err setScriptname(P *x, void *, long ac, t_atom *av) {
  if (x->owner && ac > 0 && av) object_attr_setvalueof(x->owner, ps_varname, ac, av);
  return KERR_NONE;
}

// ---- host and mapping ----

t_zel_err getLearningMode(P *x, void *, long *ac, t_atom **av) {
  long number = 0;
  if (t_object *device = param_object_get_plugdevice(x)) {
    double colour[4] = {0, 0, 0, 0};
    int32_t n = 0;
    // The device fills in a colour and a number; just the number is used. Without a device the
    // answer is 0.
    object_method(device, ps_getlearningcolor, colour, &n);
    number = n;
  }
  return answerLong(ac, av, number);
}

t_zel_err setMappingIndex(P *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av || av[0].a_type != atomtype_long) return KERR_GENERIC;
  t_atom_long index = atom_getlong(av);
  // Index 0 is not checked against other parameters. For the others a clash merely produces a
  // warning once the record is loaded; the index is stored in either case.
  if (index != 0) {
    t_object *hub = param_object_get_hub(x);
    t_atom_long taken = 0;
    if (hub) object_method(hub, ps_automappingindexexists, (void *)(t_ptr_int)index, &taken);
    if (taken && x->loaded) object_warn(x->owner, "Automapping index exists.");
  }
  x->mapping_index = index;
  return KERR_NONE;
}

t_zel_err setFilerefPath(P *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av || !isSym(av[0])) return KERR_NONE;
  x->fileref_path = atom_getsym(av);
  return KERR_NONE;
}

// Used as the setter of attributes that may be read but not changed: it reports success and
// ignores the value, so a patch that writes them gets no error.
t_zel_err refuse(P *, void *, long, t_atom *) { return KERR_NONE; }

// ---- declarations ----

struct Decl {
  const char *name;
  const char *type;
  long flags;
  method get;
  method set;
  // The field read or written when a row gives no accessor of its own. A row with both accessors,
  // such as parameter_range, gets its answer from them and not from this field.
  size_t offset;
};

#define F(field) offsetof(t_param_object, field)
template <typename G, typename St>
Decl decl(const char *n, const char *t, long fl, G g, St s, size_t off) {
  return Decl{n, t, fl, g ? asMethod(g) : nullptr, s ? asMethod(s) : nullptr, off};
}
using G = t_zel_err (*)(P *, void *, long *, t_atom **);
using St = t_zel_err (*)(P *, void *, long, t_atom *);
// These carry a type, so that decl can still compile its call to asMethod for a row without an
// accessor; a bare nullptr would be deduced as a type with no function behind it.
constexpr G noG = nullptr;
constexpr St noS = nullptr;

void addAll(t_class *c) {
  const Decl table[] = {
      decl("parameter_order", "long", 0, noG, setOrder, F(order)),
      decl("parameter_index", "long", kHiddenFromUsers, noG, noS, F(index)),
      decl("parameter_linknames", "char", 0, noG, noS, F(linknames)),
      decl("parameter_longname", "symbol", 0, noG, setLongname, F(longname)),
      decl("parameter_scriptname", "symbol", 0, getScriptname, setScriptname, F(longname)),
      decl("parameter_shortname", "symbol", 0, noG, setShortname, F(shortname)),
      decl("parameter_type", "int32", 0, noG, setType, F(type)),
      decl("parameter_type_enable", "char", 0, noG, setTypeEnable, F(type_enable)),
      decl("parameter_mmin", "float64", 0, getMmin, setMmin, F(mmin)),
      decl("parameter_mmax", "float64", 0, getMmax, setMmax, F(mmax)),
      decl("parameter_enum", "atom", 0, getEnum, setEnum, F(enum_items)),
      decl("parameter_enum_icons", "atom", 0, getIcons, setIcons, F(enum_icons)),
      decl("parameter_range", "atom", 0, getRange, setRange, F(zelval)),
      decl("parameter_zelval", "atom", 0, getZelval, setZelval, F(zelval)),
      decl("parameter_lmin", "float64", 0, noG, noS, F(lmin)),
      decl("parameter_lmax", "float64", 0, noG, noS, F(lmax)),
      decl("parameter_treloval", "float64", 0, getTreloval, setTreloval, F(linear)),
      decl("parameter_modmode", "int32", 0, getModmode, setModmode, F(modmode)),
      decl("parameter_modmin", "float64", 0, noG, noS, F(modmin)),
      decl("parameter_modmax", "float64", 0, noG, noS, F(modmax)),
      decl("parameter_modrange", "float64", 0, getModrange, setModrange, F(modmin)),
      decl("parameter_initial_enable", "char", 0, noG, setInitialEnable, F(initial_enable)),
      decl("parameter_initial", "atom", 0, getInitial, setInitial, F(initial)),
      decl("parameter_unitstyle", "int32", 0, noG, setUnitstyle, F(unitstyle)),
      decl("parameter_exponent", "float64", 0, noG, noS, F(exponent)),
      decl("parameter_steps", "long", 0, noG, setSteps, F(steps)),
      decl("parameter_speedlim", "float64", 0, noG, noS, F(speedlim)),
      decl("parameter_defer", "char", 0, noG, noS, F(defer)),
      decl("parameter_units", "symbol", 0, noG, setUnits, F(units)),
      decl("parameter_annotation_name", "symbol", 0, noG, setAnnotationName, F(annotation_name)),
      decl("parameter_info", "symbol", 0, noG, setInfo, F(info)),
      decl("parameter_bogus", "int32", 0, noG, noS, F(bogus)),
      decl("parameter_focus", "char", kReadOnly, noG, noS, F(focus)),
      decl("parameter_invisible", "char", 0, getInvisible, setInvisible, F(invisible)),
      decl("parameter_automation_value", "float64", 0, noG, noS, F(automation_value)),
      decl("parameter_clipmodulation_value", "float64", 0, noG, noS, F(clipmod_value)),
      decl("parameter_parammodulation_value", "float64", 0, noG, noS, F(parammod_value)),
      decl("parameter_automation_state", "int32", 0, noG, noS, F(automation_state)),
      decl("parameter_dirty", "char", 0, noG, noS, F(dirty)),
      decl("parameter_assignment_text_midi", "symbol", 0, noG, noS, F(assign_midi)),
      decl("parameter_assignment_text_key", "symbol", 0, noG, noS, F(assign_key)),
      decl("parameter_assignment_text_macro", "symbol", 0, noG, noS, F(assign_macro)),
      decl("parameter_learning_mode", "int32", 0, getLearningMode, refuse, F(learning_mode)),
      decl("parameter_mapping_index", "long", 0, noG, setMappingIndex, F(mapping_index)),
      decl("parameter_fileref_path", "symbol", attrflag_user_set_closed, noG, setFilerefPath, F(fileref_path)),
      decl("parameter_fileref_displaypath", "symbol", 0, noG, refuse, F(fileref_displaypath)),
      decl("parameter_fileref_displayname", "symbol", 0, noG, refuse, F(fileref_displayname)),
      decl("parameter_noblobcache", "char", 0, noG, noS, F(noblobcache)),
  };
  for (const Decl &d : table)
    class_addattr(c, attr_offset_new(d.name, gensym(d.type), d.flags, d.get, d.set, (long)d.offset));
  // Marks the mapping index as invisible so it is not listed in the inspector; it can still be set
  // by message.
  class_attr_addattr_parse(c, "parameter_mapping_index", "invisible", ps_long, 0, "1");
}
#undef F

}  // namespace

// Called by param_object_initclass between creating and registering the class.
void param_object_attr_init(t_class *c) { addAll(c); }

double param_object_parameter_do_mmin_get(const t_param_object *x) { return x->type == kEnum ? 0 : x->mmin; }

// The top of an Enum comes from its item count, not from mmax: three items give 2, whatever mmax
// holds.
double param_object_parameter_do_mmax_get(const t_param_object *x) {
  return x->type == kEnum ? (double)(x->enum_count - 1) : x->mmax;
}

// Sends the stored linear value through the setter again so that changed limits, steps or type
// take effect on the owner. Does nothing before loading or without an owner, so settings can be
// read in without moving the value. The hub is refreshed afterwards unless suppress is raised.
void param_object_reapply(t_param_object *x) {
  if (!x->owner || !x->loaded) return;
  param_object_parameter_treloval_setter(x, x->linear);
  if (__atomic_load_n(&x->suppress, __ATOMIC_ACQUIRE) <= 0)
    param_hub_update_values_for_param(param_hub_cast(param_object_get_hub(x)), x);
}

}  // namespace zel::parameters
