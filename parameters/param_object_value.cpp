// The value path: a requested linear value is clipped, stepped and rounded,
// bent by the exponent and handed to the owner's "valueof" inside an owner
// update state (2307), under the record's critical region. Also the
// conversions between linear, owner and normalised values and the stored
// blob value. A range of zero width bends to its low end and normalises to
// 0, so no NaN reaches the owner.

#include <cmath>

#include "parameters/param_hub_internal.h"
#include "parameters/param_object_internal.h"
#include "parameters/parameters_links_internal.h"
#include "zel/atom.h"
#include "zel/class.h"
#include "zel/host/symbols.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/symbol.h"
#include "zel/zelstring.h"

namespace zel::parameters {
namespace {

// Converts a parameter's value between the linear scale, the owner's bent scale and a distance
// from 0 to 1, and writes linear values to the owner. param_object_parameter_settreloval calls
// param_object_parameter_treloval_setter, which drops needless or looping writes, stores the
// clipped value in x->linear and sends its bent form to "valueof"; the hub is updated afterwards.
// The rest copies atom lists so that stored values do not share objects with the caller, ending in
// param_object_parameter_setblobval, which swaps the new array in under the record's mutex.
double clampd(double v, double lo, double hi) { return v < lo ? lo : v > hi ? hi : v; }

void rangeOf(const t_param_object *x, double *lo, double *hi) {
  *lo = param_object_parameter_do_mmin_get(x);
  *hi = param_object_parameter_do_mmax_get(x);
}

double bendWith(const t_param_object *x, double v, double e) {
  double lo, hi;
  rangeOf(x, &lo, &hi);
  // Clamping first keeps the base of pow between 0 and 1. In a range of 0 to 100 with exponent 2,
  // 50 bends to 25; with the inverse exponent 0.5, 25 goes back to 50.
  v = clampd(v, lo, hi);
  if (e == 1.0) return v;
  if (hi == lo) return lo;
  return lo + (hi - lo) * std::pow((v - lo) / (hi - lo), e);
}

bool ownerInHost(const t_param_object *x) {
  return object_parameter_is_in_Trelo(x->owner) != 0;
}

bool storesBlob(const t_param_object *x) {
  // Numeric types keep a blob only when they are stored but not automated. Types above kBlob keep
  // none while the owner is in the host.
  if (x->type <= kEnum) return x->invisible == kStoredOnly;
  if (x->type == kBlob) return x->invisible != kHidden;
  return x->invisible != kHidden && !ownerInHost(x);
}

bool isCloneable(t_object *o) {
  t_symbol *c = object_classname(o);
  return c == ps_string || c == ps_atomarray || c == ps_dictionary;
}

}  // namespace

double param_object_bend(const t_param_object *x, double v) { return bendWith(x, v, x->exponent); }
double param_object_unbend(const t_param_object *x, double v) {
  // An exponent of 0 has no inverse, so unbending then only clamps.
  return bendWith(x, v, x->exponent == 0 ? 1.0 : 1.0 / x->exponent);
}

double param_object_clip_and_step(const t_param_object *x, double v) {
  if (x->type >= kBlob) return v;
  if (x->type == kEnum) return clampd(v, 0, (double)(x->enum_count - 1));
  v = clampd(v, x->mmin, x->mmax);
  if (x->steps > 1) {
    // The steps count both ends: 0 to 10 in 5 steps gives a step of 2.5, so 6 is 2.4 steps, rounds
    // to 2 and becomes 5. The test on step guards the division when the range has no width.
    double step = (x->mmax - x->mmin) / (double)(x->steps - 1);
    if (step > 0) v = x->mmin + step * param_round((v - x->mmin) / step);
  }
  return v;
}

namespace {

// With the code of the record's setting state (0 for none).
bool needsUpdate(t_param_object *x, double v, long code, double *rounded) {
  // Only ints are filtered: with linear at 3, a ramp value of 3.2 rounds to 3 and is not sent. The
  // result in rounded is written only when this comparison is made, not on the early returns.
  if (x->type != kInt) return true;
  if (code == kStateRestore || code == kStateDefault || code == kStateOwnerUpdate || code == kStateFromRecord)
    return true;
  double r = param_round(param_object_clip_and_step(x, v));
  if (rounded) *rounded = r;
  return r != param_round(x->linear);
}

}  // namespace

bool param_object_parameter_needs_update(t_param_object *x, double v, double *rounded) {
  return needsUpdate(x, v, param_setting_state_code(x), rounded);
}

long param_object_parameter_treloval_setter(t_param_object *x, double v) {
  if (!x || x->type >= kBlob || !x->owner) return 0;
  t_eventcontext *state = param_get_setting_state(x);
  long code = state ? (state->ec_code & 0xffff) : 0;
  // In these two states the record is already writing to its owner, so a further write would loop.
  if (code == kStateOwnerUpdate || code == kStateFromRecord) return 0;
  if (!needsUpdate(x, v, code, nullptr)) return 0;
  if (x->type == kEnum)
    x->linear = param_round(clampd(v, 0, (double)(x->enum_count - 1)));
  else
    x->linear = x->type == kInt ? param_round(param_object_clip_and_step(x, v)) : param_object_clip_and_step(x, v);
  long notify = state ? (state->ec_code & kNotifyBit) : kNotifyBit;
  critical_enter(x->critical);
  {
    // object_valueof_set has its own branch for this code and so does not take the write for a
    // change by the owner. The inner block closes the state before the critical region is left.
    SettingState update(x, kStateOwnerUpdate | notify);
    object_attr_setfloat(x->owner, ps_valueof, param_object_bend(x, x->linear));
  }
  critical_exit(x->critical);
  return 0;
}

void param_object_parameter_settreloval(t_param_object *x, double v) {
  if (!x || !x->owner || !x->loaded) return;
  param_object_parameter_treloval_setter(x, v);
  // During an output of the tick suppress is above zero and the hub is not called.
  if (__atomic_load_n(&x->suppress, __ATOMIC_ACQUIRE) <= 0)
    param_hub_update_values_for_param(param_hub_cast(param_object_get_hub(x)), x);
}

double param_object_real2linear(const t_param_object *x, double v) {
  double lo, hi;
  rangeOf(x, &lo, &hi);
  v = clampd(v, lo, hi);
  return x->exponent != 1.0 ? param_object_unbend(x, v) : v;
}

double param_object_distance2real(const t_param_object *x, double d) {
  double lo, hi;
  rangeOf(x, &lo, &hi);
  // Distance 0.5 in a range of 0 to 100 with exponent 2 is linear 50, owner value 25. Types other
  // than kFloat are rounded after the bend, so the owner gets whole numbers.
  double v = param_object_bend(x, clampd(lo + (hi - lo) * clampd(d, 0, 1), lo, hi));
  return x->type == kFloat ? v : param_round(v);
}

double param_object_real2distance(const t_param_object *x, double v) {
  double lo, hi;
  rangeOf(x, &lo, &hi);
  v = clampd(v, lo, hi);
  if (x->exponent != 1.0) v = param_object_unbend(x, v);
  return hi == lo ? 0 : (v - lo) / (hi - lo);
}

// ---- object fix-ups ----

void param_utils_atom_fix_objects(t_atom *src, t_atom *dst) {
  if (!src || !dst) return;
  if (src->a_type != atomtype_obj) {
    *dst = *src;
    return;
  }
  t_object *o = static_cast<t_object *>(src->a_w.w_obj);
  t_object *copy = nullptr;
  if (o && isCloneable(o)) {
    // The extra reference keeps the source alive while it is cloned. The clone belongs to dst; an
    // object of another class, or a failed clone, becomes the symbol ps_.
    object_retain(o);
    copy = object_clone(o);
    object_release(o);
  }
  copy ? atom_setobj(dst, copy) : atom_setsym(dst, ps_);
}

void param_utils_atom_fix_objects_legacy(t_atom *src, t_atom *dst, long freestrings) {
  if (!src || !dst) return;
  if (src->a_type != atomtype_obj) {
    *dst = *src;
    return;
  }
  t_object *o = static_cast<t_object *>(src->a_w.w_obj);
  t_symbol *c = o ? object_classname(o) : nullptr;
  if (c == ps_string) {
    const char *text = string_getptr(reinterpret_cast<t_string *>(o));
    // The text belongs to the string object, so it must be interned before the object is freed.
    // With freestrings set, the caller must not use the object in src again.
    atom_setsym(dst, text ? gensym(text) : ps_);
    if (freestrings) object_free(o);
  } else if (c == ps_dictionary) {
    t_object *copy = object_clone(o);
    copy ? atom_setobj(dst, copy) : atom_setsym(dst, ps_);
  } else {
    atom_setsym(dst, ps_);
  }
}

void param_object_fix_atom(const t_param_object *x, t_atom *src, t_atom *dst, long freestrings) {
  t_class *c = x->owner ? object_class(x->owner) : nullptr;
  // Owners whose class carries this flag get strings and atom arrays as cloned objects; for the
  // others a string turns into a symbol and an atom array into ps_.
  if (c && (c->flags & CLASS_FLAG_VALUEREFERENCE))
    param_utils_atom_fix_objects(src, dst);
  else
    param_utils_atom_fix_objects_legacy(src, dst, freestrings);
}

long param_object_atomlist_fix_objects(t_param_object *x, long count, t_atom *src, t_atom *dst, long freestrings) {
  if (!x || !src || !dst) return -1;
  for (long i = 0; i < count; ++i) param_object_fix_atom(x, &src[i], &dst[i], freestrings);
  return 0;
}

void param_object_parameter_setblobval(t_param_object *x, long count, t_atom *atoms) {
  if (!x || !storesBlob(x)) return;
  t_atomarray *fresh = atomarray_new(0, nullptr);
  if (!fresh) return;
  atomarray_flags(fresh, 1);
  // Null atoms leave the new array empty, which clears the stored value.
  for (long i = 0; atoms && i < count; ++i) {
    t_atom a;
    param_object_fix_atom(x, &atoms[i], &a, 0);
    atomarray_appendatom(fresh, &a);
  }
  // The new array is complete before the lock is taken and the old one is freed after it is
  // released, so the mutex covers just the pointer swap.
  systhread_mutex_lock(x->mutex);
  t_atomarray *old = x->blob;
  x->blob = fresh;
  systhread_mutex_unlock(x->mutex);
  if (old) object_free(old);
}

}  // namespace zel::parameters
