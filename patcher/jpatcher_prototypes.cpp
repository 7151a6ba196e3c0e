// Class prototypes (every attribute's "default" or "defaultname" value, read
// by boxes that lack a key), the exported colour conversions with the
// legacy box palette, and small patcher queries.

#include <atomic>
#include <cmath>
#include <cstdint>

#include "patcher/jpatcher_internal.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher_document.h"
#include "patcher/patcher_neighbours_internal.h"
#include "zel/atom.h"
#include "zel/boxcolor.h"
#include "zel/defaults.h"
#include "zel/dictionary_access.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/sysmem.h"

namespace zel::patcher {
namespace {

std::atomic<int64_t> g_sendContext{0};

// Scales a 0 to 1 component to 16 bits, rounding to nearest: 0.5 gives 32767.5 + 0.5 = 32768. The
// limits are tested before the cast, because converting an out-of-range double to uint16_t is
// undefined.
uint16_t component16(double v) {
  const double scaled = v * 65535. + 0.5;
  // Written as a negation so that NaN, which fails every comparison, ends up as 0 along with zero
  // and negative input.
  if (!(scaled > 0)) return 0;
  return scaled >= 65535. ? 65535 : (uint16_t)scaled;
}

}  // namespace

// Old documents give 8-bit colours: the high byte of each component.
t_jrgba legacyBoxColor(long index) {
  t_qd_rgbcolor c{0, 0, 0};
  // The index is clamped to 0 to 15 first, so 40 reads entry 15 and -3 reads entry 0.
  box_getcolor(nullptr, index < 0 ? 0 : index > 15 ? 15 : index, &c);
  return t_jrgba{(c.red >> 8) / 255.0, (c.green >> 8) / 255.0, (c.blue >> 8) / 255.0, 1.0};
}

// The palette numbered 1 to 16 is the box colour table with white first.
t_jrgba boxPaletteColor(long number) {
  // Number 1 and anything out of range give white; 2 to 16 map to table entries 1 to 15, so entry
  // 0 is not reachable from here.
  if (number < 2 || number > 16) return t_jrgba{1.0, 1.0, 1.0, 1.0};
  return legacyBoxColor(number - 1);
}

}  // namespace zel::patcher

using namespace zel::patcher;

extern "C" {

t_object *newobject_fromdictionary(t_object *patcher, t_dictionary *d) {
  if (!patcher || !d) return nullptr;
  t_atom a, rv;
  atom_setobj(&a, d);
  // Preset to a null object, so a "newobject" that succeeds without filling in a result reads as
  // null below.
  atom_setobj(&rv, nullptr);
  if (object_method_typed(patcher, ps_newobject, 1, &a, &rv) != KERR_NONE) return nullptr;
  return rv.a_type == atomtype_obj ? static_cast<t_object *>(atom_getobj(&rv)) : nullptr;
}

// Copies one attribute's default into the class prototype. It reports KERR_NONE on each path, so
// one bad attribute does not stop class_buildprototype's loop.
t_zel_err class_attr_prototype_cb(t_object *attr, t_class *c) {
  if (!attr || !c) return KERR_NONE;
  t_symbol *name = attrName(attr);
  if (!name) return KERR_NONE;
  // "default" wins when the attribute carries both.
  t_symbol *which = nullptr;
  if (object_attr_get(attr, ps_default))
    which = ps_default;
  else if (object_attr_get(attr, ps_defaultname))
    which = ps_defaultname;
  if (!which) return KERR_NONE;
  long n = 0;
  t_atom *av = nullptr;
  // A default that cannot be read stores nothing; the class still registers.
  if (object_attr_getvalueof(attr, which, &n, &av) == KERR_NONE && n > 0 && av) {
    if (t_dictionary *proto = dictionary_prototypefromclass(c)) {
      // The old entry goes first, so running this again for the class replaces the value. An
      // offset-array attribute is stored as an array even with one value, which keeps its shape
      // for readers.
      dictionary_deleteentry(proto, name);
      if (n > 1 || object_classname(attr) == ps_attr_offset_array)
        dictionary_appendatoms(proto, name, n, av);
      else
        dictionary_appendatom(proto, name, av);
    }
  }
  sysmem_freeptr(av);
  // Only a named default is one the user may change; it reads the value
  // just stored as its built-in one.
  if (which == ps_defaultname) defaults_register(c, attr);
  return KERR_NONE;
}

t_zel_err class_buildprototype(t_class *c) {
  if (!c) return KERR_NONE;
  long n = 0;
  t_symbol **names = nullptr;
  if (class_attr_getnames(c, &n, &names) != KERR_NONE || !names) return KERR_NONE;
  for (long i = 0; i < n; ++i) class_attr_prototype_cb(class_attr_get(c, names[i]), c);
  sysmem_freeptr(names);
  return KERR_NONE;
}

// The caller gets a dictionary of its own to free: a clone of the prototype, or an empty one when
// the class is null or has no prototype.
t_dictionary *class_cloneprototype(t_class *c) {
  t_dictionary *proto = c ? dictionary_prototypefromclass(c) : nullptr;
  t_dictionary *copy = proto ? dictionary_clone(proto) : dictionary_new();
  if (copy) dictionary_readonly(copy, 1);
  return copy;
}

t_zel_err object_attr_getcolor(t_object *x, t_symbol *name, t_jrgba *out) {
  if (!out) return KERR_GENERIC;
  long n = 0;
  t_atom *av = nullptr;
  t_zel_err err = object_attr_getvalueof(x, name, &n, &av);
  // Exactly four values make a colour; with three, say, the call fails and *out keeps what it
  // held.
  if (err == KERR_NONE && n != 4) err = KERR_GENERIC;
  if (err == KERR_NONE) *out = t_jrgba{atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2), atom_getfloat(av + 3)};
  sysmem_freeptr(av);
  return err;
}

t_zel_err object_attr_setcolor(t_object *x, t_symbol *name, const t_jrgba *color) {
  if (!x || !color) return KERR_GENERIC;
  t_atom a[4];
  jrgbatoatoms(color, a);
  return object_attr_setvalueof(x, name, 4, a);
}

t_zel_err jrgba_attr_set(t_jrgba *out, long argc, t_atom *argv) {
  if (!out || argc < 4 || !argv) return KERR_GENERIC;
  *out = t_jrgba{atom_getfloat(argv), atom_getfloat(argv + 1), atom_getfloat(argv + 2), atom_getfloat(argv + 3)};
  return KERR_NONE;
}

void jrgbatoatoms(const t_jrgba *color, t_atom *out) {
  if (!color || !out) return;
  atom_setfloat(out, color->red);
  atom_setfloat(out + 1, color->green);
  atom_setfloat(out + 2, color->blue);
  atom_setfloat(out + 3, color->alpha);
}

void atomstojrgba(long argc, t_atom *argv, t_jrgba *out) {
  if (!out) return;
  // Missing components fall back to opaque black: two atoms 0.2 0.4 give 0.2, 0.4, 0, 1.
  double v[4] = {0, 0, 0, 1};
  for (long i = 0; i < argc && i < 4 && argv; ++i) v[i] = atom_getfloat(argv + i);
  *out = t_jrgba{v[0], v[1], v[2], v[3]};
}

void set_jrgba_from_boxcolor_index(long number, t_jrgba *out) {
  if (!out) return;
  *out = boxPaletteColor(number);
}

// Looks a colour up in the palette, ignoring alpha. The result counts from 0 while boxPaletteColor
// counts from 1, so white gives 0 and the colour numbered 5 gives 4, unless an equal one comes
// earlier; -1 means no match.
long get_boxcolor_index_from_jrgba(const t_jrgba *color) {
  if (!color) return -1;
  // Both sides are compared as 16-bit integers, so tiny floating-point differences do not spoil a
  // match.
  const uint16_t r = component16(color->red), g = component16(color->green), b = component16(color->blue);
  for (long i = 0; i < 16; ++i) {
    const t_jrgba t = boxPaletteColor(i + 1);
    if (component16(t.red) == r && component16(t.green) == g && component16(t.blue) == b) return i;
  }
  return -1;
}

void set_jrgba_from_palette_index(long index, t_jrgba *out) {
  t_qd_rgbcolor c{0, 0, 0};
  // An index the palette refuses leaves *out as it was.
  if (!out || palette_getcolor(nullptr, index, &c) != KERR_NONE) return;
  *out = t_jrgba{c.red / 65535.0, c.green / 65535.0, c.blue / 65535.0, 1.0};
}

// JSON files open as patchers.
void jpatcher_registerfileformats(void) {
  t_object *app = ps_zel->s_thing;
  if (!app || object_isnogood(app)) return;
  t_atom a[2];
  atom_setsym(a, ps_dot_json);
  atom_setsym(a + 1, ps_JSON);
  object_method_typed(app, ps_fileformat, 2, a, nullptr);
}

long jpatcher_is_box_namespace(t_object *patcher) {
  Patcher *x = asPatcher(patcher);
  if (!x) return 0;
  t_symbol *space = x->classnamespace;
  // A null or empty name space counts as the box name space, the same as an explicit "box".
  return !space || space == empty() || space == ps_box ? 1 : 0;
}

long jpatcher_wantsquickref(t_object *patcher) {
  if (jpatcher_is_box_namespace(patcher)) return 1;
  return patcher && zgetfn(patcher, ps_wantsquickref) && object_method(patcher, ps_wantsquickref) ? 1 : 0;
}

t_object *jbox_get_dragtarget(t_object *box, char flag) {
  if (!box) return nullptr;
  // An object's own "dragtarget" method decides if there is one; otherwise the target is the
  // object inside the box. The flag is widened to pointer size because object_method passes its
  // arguments that way.
  if (zgetfn(box, ps_dragtarget))
    return static_cast<t_object *>(object_method(box, ps_dragtarget, (void *)(t_ptr_int)flag));
  return jbox_getobject(box);
}

// Atomic increment that returns the new value, so concurrent callers get different numbers and the
// first call gives 1.
t_atom_long jpatcher_inc_zelsendcontext(void) { return (t_atom_long)(++g_sendContext); }

}  // extern "C"
