// Fill attributes: a colour attribute whose value is a fill dictionary, a
// solid colour or a two-colour linear gradient. An object's own fills live
// in its inheritab; every read and write of one takes the object's
// attribute lock. Companion attributes read and write single keys.

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "patcher/styles/style_internal.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/defer.h"
#include "zel/dictionary_access.h"
#include "zel/filekind.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jbox.h"
#include "zel/jpatcher.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/post.h"
#include "zel/sysmem.h"
#include "zel/zelpatcher_interface.h"

namespace zel::styles {
namespace {

constexpr double kPi = 3.141592653589793;
// This is kPi / 180, so fillspec_pointsfromangle turns an angle of 270 into about 4.712 radians
// before taking cosine and sine.
constexpr double kDegToRad = 0.017453292519943295;

// Holds the object's attribute lock for the scope, so an early return releases it too. The
// functions here nest it: object_style_setfillattribute holds it while
// object_style_fill_setvalueof takes it again, so the lock has to allow re-entry by the thread
// that owns it.
struct AttrLock {
  t_object *x;
  explicit AttrLock(t_object *o) : x(o) { object_attr_lock(x); }
  ~AttrLock() { object_attr_unlock(x); }
};

// Opaque black is both the starting value and the default, so a null dictionary or a missing key
// gives {0, 0, 0, 1}.
t_jrgba colourOf(t_dictionary *d, const char *key) {
  const t_jrgba black = {0, 0, 0, 1};
  t_jrgba c = black;
  if (d) dictionary_getdefjrgba(d, gensym(key), &c, &black);
  return c;
}

// On false, `out` keeps what it had. A single atom counts as x with y at 0, so a stored 0.3 reads
// as (0.3, 0).
bool readPoint(t_dictionary *d, const char *key, t_pt &out) {
  long n = 0;
  t_atom *a = nullptr;
  if (dictionary_getatoms(d, gensym(key), &n, &a) != KERR_NONE || n < 1 || !a) return false;
  out.x = atom_getfloat(a);
  out.y = n > 1 ? atom_getfloat(a + 1) : 0;
  return true;
}

// Finds only the object's own fill, never an inherited one; null means no inheritab, no table or
// no entry. The pointer is borrowed from the table, and the next store under the same attribute
// frees it, so use it only under the lock.
t_dictionary *ownFill(t_object *x, t_symbol *attr) {
  Inheritab *t = inheritabOf(x, false);
  t_object *d = nullptr;
  if (t && t->fills) hashtab_lookup(t->fills, attr, &d);
  return reinterpret_cast<t_dictionary *>(d);
}

// The table takes the dictionary; the previous one is freed.
void storeOwnFill(t_object *x, t_symbol *attr, t_dictionary *d) {
  Inheritab *t = inheritabOf(x, false);
  // Ownership passes in even on failure: without an inheritab or a table the dictionary is freed
  // here. The table itself is made on first use.
  if (!t || (!t->fills && !(t->fills = hashtab_new(3)))) {
    freeobject(reinterpret_cast<t_object *>(d));
    return;
  }
  hashtab_store(t->fills, attr, reinterpret_cast<t_object *>(d));
}

// The fill in force (own or inherited) as one dictionary atom, or null.
t_dictionary *fillInForce(t_object *x, t_symbol *attr) {
  long n = 0;
  t_atom *a = nullptr;
  if (object_attr_getvalueof(x, attr, &n, &a) != KERR_NONE) {
    sysmem_freeptr(a);
    return nullptr;
  }
  t_dictionary *d = singleDictionary(n, a);
  // Only the atom array is freed. The dictionary still belongs to its holder, so callers keep the
  // lock while they use it and clone it before changing an inherited one.
  sysmem_freeptr(a);
  return d;
}

// A box's saved dictionary is being read and holds the key.
bool readingBoxWith(t_symbol *key) {
  // The dictionary being read hangs on this symbol's s_thing. That is a general pointer, so the
  // class name is checked before it is used as a dictionary.
  auto *d = reinterpret_cast<t_dictionary *>(ps_pound_D->s_thing);
  if (!d || object_classname(d) != ps_dictionary) return false;
  return dictionary_hasentry(d, key) != 0;
}

t_symbol *withSuffix(t_symbol *name, const char *suffix) {
  return gensym((std::string(name->s_name) + suffix).c_str());
}

// ---- the companion attributes ----

t_zel_err getFillDictionary(t_object *x, t_object *attr, long *count, t_atom **atoms) {
  std::string name = attrNameOf(attr)->s_name;
  // Cutting the suffix gives the fill's own name: bgfillcolor_dictionary becomes bgfillcolor. The
  // getter therefore fits only names with that ending, which is how class_attr_setfill builds
  // them.
  name.resize(name.size() - std::strlen("_dictionary"));
  AttrLock hold(x);
  long big = 0;
  t_atom *any = nullptr;
  t_zel_err err = object_attr_getvalueof(x, gensym(name.c_str()), &big, &any);
  t_dictionary *d = err == KERR_NONE ? singleDictionary(big, any) : nullptr;
  sysmem_freeptr(any);
  if (!d) {
    cpost("couldn't get a fill dictionary\n");
    // A getter's error is passed on; a value that was read but is not a single dictionary becomes
    // KERR_GENERIC.
    if (err) return err;
    return KERR_GENERIC;
  }
  char made = 0;
  if (atom_alloc(count, atoms, &made) != KERR_NONE) return KERR_OUTOFMEM;
  // The caller receives the same dictionary the fill's getter returned, not a clone.
  atom_setobj(*atoms, d);
  *count = 1;
  return KERR_NONE;
}

void setFillDictionaryDeferred(t_object *x, t_symbol *dictattr, short count, t_atom *atoms) {
  t_dictionary *given = singleDictionary(count, atoms);
  if (!given) return;
  std::string name = dictattr->s_name;
  name.resize(name.size() - std::strlen("_dictionary"));
  t_symbol *n = gensym(name.c_str());
  // A saved box can hold a fill both as a dictionary and as a plain colour. Unless modernui is
  // positive the dictionary is dropped here; object_style_fill_setvalueof drops the colour when it
  // is positive, so just one form takes effect.
  if (readingBoxWith(dictattr) && jpatcher_dictionary_modernui(nullptr) <= 0) return;
  {
    AttrLock hold(x);
    // storeOwnFill takes ownership, and `given` belongs to the sender, so the table gets a clone.
    t_dictionary *copy = dictionary_clone(given);
    if (!copy) return;
    storeOwnFill(x, n, copy);
    // Bit 1 marks the attribute as set locally. Without it object_style_getter would pass over the
    // stored fill and go on to the style or the parent.
    inheritab_setflag(x, n, 1, 1, nullptr);
  }
  // Sent for the fill itself rather than its _dictionary companion, and after the scope above has
  // released its lock.
  if (t_object *a = object_attr_get(x, n)) object_notify(x, ps_attr_modified, a);
}

// KERR_NONE means only that the request was handed to defer. A value that is not a dictionary is
// dropped later without an error.
t_zel_err setFillDictionary(t_object *x, t_object *attr, long count, t_atom *atoms) {
  defer(x, zel::asMethod(setFillDictionaryDeferred), attrNameOf(attr), static_cast<short>(count), atoms);
  return KERR_NONE;
}

// One getter serves all the key attributes. keyAttr left the fill's name and the key on each, so
// bgfillcolor_angle carries "bgfillcolor" and "angle"; if either is absent the read fails.
t_zel_err getFillKey(t_object *x, t_object *attr, long *count, t_atom **atoms) {
  t_symbol *n = attrAttrSym(attr, "fill_dictattrname"), *key = attrAttrSym(attr, "fill_dictentryname");
  if (!n || !key) return KERR_GENERIC;
  AttrLock hold(x);
  t_dictionary *d = fillInForce(x, n);
  if (!d) return KERR_GENERIC;
  *count = 0;
  *atoms = nullptr;
  // Copied while the lock is held, because the fill can be replaced and freed once it is released.
  return dictionary_copyatoms(d, key, count, atoms);
}

t_zel_err setFillKey(t_object *x, t_object *attr, long count, t_atom *atoms) {
  t_symbol *n = attrAttrSym(attr, "fill_dictattrname"), *key = attrAttrSym(attr, "fill_dictentryname");
  if (!n || !key) return KERR_GENERIC;
  // This route gives an object with an inherited fill a whole fill of its own before the one key
  // changes.
  return object_style_setfillattribute(x, n, key, count, atoms);
}

t_zel_err getBgcolor(t_object *x, t_object *, long *count, t_atom **atoms) {
  t_jrgba c;
  // A gradient has no single colour, so its midpoint is reported. A solid fill gives its colour at
  // any position.
  const t_zel_err err = object_attr_getfillcolor_atposition(x, ps_bgfillcolor, &c, 0.5);
  if (err) return err;
  char made = 0;
  if (atom_alloc_array(4, count, atoms, &made) != KERR_NONE) return KERR_OUTOFMEM;
  const double v[4] = {c.red, c.green, c.blue, c.alpha};
  for (int i = 0; i < 4; ++i) atom_setfloat(*atoms + i, v[i]);
  *count = 4;
  return KERR_NONE;
}

t_zel_err setBgcolor(t_object *x, t_object *, long count, t_atom *atoms) {
  // Stores a number as the type, which fillspec_fromdictionary reads as solid because it is not a
  // symbol. A former gradient then shows the given colour, while its color1 and color2 stay in the
  // dictionary.
  t_atom zero;
  atom_setlong(&zero, 0);
  object_style_setfillattribute(x, ps_bgfillcolor, ps_type, 1, &zero);
  return object_style_setfillattribute(x, ps_bgfillcolor, ps_color, count, atoms);
}

void keyAttr(t_class *c, const char *fill, const char *key, const char *type) {
  // "bgfillcolor" and "angle" give bgfillcolor_angle, the same form fill_appendtodictionary uses
  // for saved keys.
  const std::string name = std::string(fill) + "_" + key;
  class_addattr(c, attribute_new(name.c_str(), gensym(type), 0, zel::asMethod(getFillKey), zel::asMethod(setFillKey)));
  for (const char *flag : {"invisible", "paint"})
    class_attr_addattr_format(c, name.c_str(), flag, ps_long, 0, "l", (t_atom_long)1);
  class_attr_addattr_format(c, name.c_str(), "fill_dictattrname", ps_symbol, 0, "s", gensym(fill));
  class_attr_addattr_format(c, name.c_str(), "fill_dictentryname", ps_symbol, 0, "s", gensym(key));
}

void setAccessors(t_object *attr, method get, method set) {
  object_method(attr, ps_setmethod, ps_get, get);
  object_method(attr, ps_setmethod, ps_set, set);
}

// Filters the array in place: `kept` never passes `i`, so no name is overwritten before it is
// read. Sorting keeps the saved order steady. The caller frees the array.
long fillAttrNames(t_object *x, t_symbol ***out) {
  long n = 0;
  t_symbol **names = nullptr;
  object_attr_getnames(x, &n, &names);
  long kept = 0;
  for (long i = 0; i < n; ++i)
    if (isFillAttr(x, names[i])) names[kept++] = names[i];
  if (kept > 1) symbolarray_sort(kept, names);
  *out = names;
  return kept;
}


// True only if every test holds: a named template, a gradient, two matching colours, an angle of
// exactly 270 and a proportion within 0.01 of 0.39. A missing entry makes it false, and the saved
// fill is then read as usual.
bool legacyTemplate(t_dictionary *d) {
  t_symbol *tmpl = nullptr;
  if (dictionary_getsym(d, ps_subpatcher_template, &tmpl) != KERR_NONE || !tmpl || tmpl == empty()) return false;
  t_symbol *type = nullptr;
  if (dictionary_getsym(d, ps_bgfillcolor_type, &type) != KERR_NONE || type != ps_gradient) return false;
  static const double c1[4] = {0.376471, 0.384314, 0.4, 1.0}, c2[4] = {0.290196, 0.309804, 0.301961, 1.0};
  for (auto [key, ref] : {std::pair{"bgfillcolor_color1", c1}, std::pair{"bgfillcolor_color2", c2}}) {
    long n = 0;
    t_atom *a = nullptr;
    if (dictionary_getatoms(d, gensym(key), &n, &a) != KERR_NONE || n != 4) return false;
    t_atom r[4];
    // The reference becomes float atoms so that closeAtoms applies its tolerance to saved floats:
    // 0.3765 differs from 0.376471 by 0.000029 and passes, 0.378 differs by 0.001529 and fails.
    for (int i = 0; i < 4; ++i) atom_setfloat(r + i, ref[i]);
    if (!closeAtoms(4, a, 4, r, 0.001)) return false;
  }
  double angle = 0, proportion = 0;
  if (dictionary_getfloat(d, ps_bgfillcolor_angle, &angle) != KERR_NONE || angle != 270) return false;
  if (dictionary_getfloat(d, ps_bgfillcolor_proportion, &proportion) != KERR_NONE) return false;
  return std::fabs(proportion - 0.39) < 0.01;
}

}  // namespace

// An unknown attribute gives false, since attrAttrFlag accepts null.
bool isFillAttr(t_object *x, t_symbol *attr) { return attrAttrFlag(object_attr_get(x, attr), ps_fill); }

t_zel_err fillDictionaryGetter(t_object *x, t_object *attr, long *count, t_atom **atoms) {
  return getFillDictionary(x, attr, count, atoms);
}

void addFillAttributesToStyleClass(t_class *c) {
  // The attribute has to exist before class_attr_setfill runs, which switches its saving over only
  // if it finds it.
  class_addattr(c, attribute_new("bgfillcolor", ps_float64, 0, zel::asMethod(object_style_getter),
                                 zel::asMethod(object_style_setter)));
  class_attr_addattr_format(c, "bgfillcolor", "paint", ps_long, 0, "l", (t_atom_long)1);
  class_attr_addattr_format(c, "bgfillcolor", "style", ps_symbol, 0, "s", ps_rgba);
  class_attr_setfill(c, "bgfillcolor", 0);
}

}  // namespace zel::styles

using namespace zel::styles;

extern "C" {

// The sign is flipped because y grows downward in JUCE, so angles run counter-clockwise; adding
// 360 before fmod keeps the result in [0, 360). From (0.5, 0.05) to (0.5, 0.95), atan2 gives 90
// degrees, and -90 + 360 is 270.
void fillspec_anglefrompoints(double *angle, double x1, double y1, double x2, double y2) {
  if (angle) *angle = std::fmod(std::atan2(y2 - y1, x2 - x1) * -180.0 / kPi + 360.0, 360.0);
}

// Puts the ends 0.45 either side of the centre of a unit square. For 270 the cosine is 0 and the
// sine of -270 degrees is 1, so pt1 is (0.5, 0.05) and pt2 is (0.5, 0.95): top to bottom.
void fillspec_pointsfromangle(t_pt *pt1, t_pt *pt2, double angle) {
  const double c = std::cos(angle * -kDegToRad), s = std::sin(angle * -kDegToRad);
  if (pt1) *pt1 = {0.5 - 0.45 * c, 0.5 - 0.45 * s};
  if (pt2) *pt2 = {0.5 + 0.45 * c, 0.5 + 0.45 * s};
}

void fillspec_fromdictionary(t_dictionary *d, t_fillspec *fs) {
  if (!fs) return;
  if (!d) {
    fs->pointsgiven = 0;
    fs->color = fs->color1 = fs->color2 = {0, 0, 0, 1};
    return;
  }
  t_symbol *type = ps_color;
  t_atom ta;
  // A missing type or one that is not a symbol means solid; a symbol other than ps_color means
  // gradient.
  if (dictionary_getatom(d, ps_type, &ta) == KERR_NONE)
    type = atom_gettype(&ta) == atomtype_sym ? atom_getsym(&ta) : ps_color;
  fs->type = type != ps_color ? 1 : 0;
  fs->color = colourOf(d, "color");
  fs->color1 = colourOf(d, "color1");
  fs->color2 = colourOf(d, "color2");
  // Points win over a stored angle: when both are present the angle is worked out from them.
  // Without pt1 the points are derived from the angle, 270 by default.
  if (dictionary_hasentry(d, ps_pt1)) {
    readPoint(d, "pt1", fs->pt1);
    if (readPoint(d, "pt2", fs->pt2)) {
      fillspec_anglefrompoints(&fs->angle, fs->pt1.x, fs->pt1.y, fs->pt2.x, fs->pt2.y);
      fs->pointsgiven = 1;
    }
  } else {
    fs->pointsgiven = 0;
    dictionary_getdeffloat(d, ps_angle, &fs->angle, 270);
    fillspec_pointsfromangle(&fs->pt1, &fs->pt2, fs->angle);
  }
  dictionary_getdeffloat(d, ps_autogradient, &fs->autogradient, 0);
  dictionary_getdeffloat(d, ps_proportion, &fs->proportion, 0.5);
}

void fillspec_setdictionary(const t_fillspec *fs, t_dictionary *d) {
  if (!fs || !d) return;
  dictionary_appendsym(d, ps_type, fs->type ? ps_gradient : ps_color);
  dictionary_appendjrgba(d, ps_color, &fs->color);
  dictionary_appendjrgba(d, ps_color1, &fs->color1);
  dictionary_appendjrgba(d, ps_color2, &fs->color2);
  dictionary_appendfloat(d, ps_angle, fs->angle);
  dictionary_appendfloat(d, ps_proportion, fs->proportion);
  dictionary_appendfloat(d, ps_autogradient, fs->autogradient);
  // Derived points are left out, so that on reading back the angle still decides.
  if (!fs->pointsgiven) return;
  t_atom p[2];
  atom_setfloat(p, fs->pt1.x);
  atom_setfloat(p + 1, fs->pt1.y);
  dictionary_appendatoms(d, ps_pt1, 2, p);
  atom_setfloat(p, fs->pt2.x);
  atom_setfloat(p + 1, fs->pt2.y);
  dictionary_appendatoms(d, ps_pt2, 2, p);
}

void fillspec_getfillcolor_atposition(const t_fillspec *fs, t_jrgba *color, double position) {
  if (!fs || !color) return;
  if (!fs->type) {
    *color = fs->color;
    return;
  }
  // Clamping comes first so that a component outside 0 to 1 cannot wrap in eight bits. The trip
  // through bytes rounds: 0.5 becomes 128 and returns as about 0.50196.
  auto byte = [](double v) { return (juce::uint8)std::lround(std::clamp(v, 0.0, 1.0) * 255.0); };
  auto juceOf = [&](const t_jrgba &c) {
    return juce::Colour(byte(c.red), byte(c.green), byte(c.blue), byte(c.alpha));
  };
  juce::ColourGradient g(juceOf(fs->color1), (float)fs->pt1.x, (float)fs->pt1.y, juceOf(fs->color2),
                         (float)fs->pt2.x, (float)fs->pt2.y, false);
  // JUCE has color1 at 0 and color2 at 1 and looks only at those stops, so the points, angle and
  // proportion do not affect the result.
  const juce::Colour c = g.getColourAtPosition(position);
  *color = {c.getRed() / 255.0, c.getGreen() / 255.0, c.getBlue() / 255.0, c.getAlpha() / 255.0};
}

void class_attr_setfill(t_class *c, const char *attrname, long flags) {
  if (!c || !attrname) return;
  t_symbol *name = gensym(attrname);
  if (class_attr_get(c, name)) {
    // Saving moves from the ordinary "save" flag to "selfsave", as fills are written key by key in
    // fill_jsave.
    if (class_attr_attr_get(c, name, ps_save)) class_attr_addattr_format(c, attrname, "save", ps_long, 0, "l", (t_atom_long)0);
    class_attr_addattr_format(c, attrname, "selfsave", ps_long, 0, "l", (t_atom_long)1);
  }
  class_attr_addattr_format(c, attrname, "fill", ps_long, 0, "l", (t_atom_long)1);
  const std::string dictName = std::string(attrname) + "_dictionary";
  if (t_object *existing = class_attr_get(c, gensym(dictName.c_str()))) {
    // The class's own setter has to be kept before both accessors are replaced; afterwards only
    // the replacement could be found.
    style_override_custom_accessor(c, dictName.c_str(), "set");
    setAccessors(existing, zel::asMethod(getFillDictionary), zel::asMethod(setFillDictionary));
  } else {
    class_addattr(c, attribute_new(dictName.c_str(), ps_object, 0, zel::asMethod(getFillDictionary),
                                   zel::asMethod(setFillDictionary)));
  }
  for (const char *flag : {"invisible", "paint"})
    class_attr_addattr_format(c, dictName.c_str(), flag, ps_long, 0, "l", (t_atom_long)1);
  // Bit 1 wraps the class's save: the former "jsave" moves to "jsave_internal", which fill_jsave
  // calls first. One call with the bit is enough for a class, because fill_jsave writes all the
  // object's fill attributes.
  if (flags & 1) {
    if (t_object *m = class_getmethod_object(c, ps_jsave))
      class_addmethod(c, method_object_getmethod(m), "jsave_internal", atomtype_cant, 0);
    class_replacemethod(c, zel::asMethod(fill_jsave), "jsave", atomtype_cant, 0);
  }
  // A class that already has a bgcolor keeps it.
  if (name == ps_bgfillcolor && !class_attr_get(c, ps_bgcolor)) {
    class_addattr(c, attribute_new("bgcolor", ps_atom, 0, zel::asMethod(getBgcolor),
                                   zel::asMethod(setBgcolor)));
    class_attr_addattr_format(c, "bgcolor", "invisible", ps_long, 0, "l", (t_atom_long)1);
  }
  keyAttr(c, attrname, "type", "symbol");
  keyAttr(c, attrname, "color", "float64");
  keyAttr(c, attrname, "color1", "float64");
  keyAttr(c, attrname, "color2", "float64");
  keyAttr(c, attrname, "angle", "float32");
  keyAttr(c, attrname, "proportion", "float32");
  keyAttr(c, attrname, "autogradient", "float32");
  keyAttr(c, attrname, "pt1", "float64");
  keyAttr(c, attrname, "pt2", "float64");
}

long object_attr_getfill(t_object *x, t_symbol *attr) { return isFillAttr(x, attr) ? 1 : 0; }

t_zel_err object_attr_getfillspec(t_object *x, t_symbol *attr, t_fillspec *fs) {
  if (!x || !attr || !fs) return KERR_GENERIC;
  // The lock covers both the read and the unpacking because the dictionary is borrowed. The spec
  // holds plain values and stays usable afterwards.
  AttrLock hold(x);
  t_dictionary *d = fillInForce(x, attr);
  if (!d) return KERR_GENERIC;
  fillspec_fromdictionary(d, fs);
  return KERR_NONE;
}

t_zel_err object_attr_getfillcolor_atposition(t_object *x, t_symbol *attr, t_jrgba *color, double position) {
  if (!color) return KERR_GENERIC;
  t_fillspec fs{};
  const t_zel_err err = object_attr_getfillspec(x, attr, &fs);
  // On failure the colour is still written, as opaque black, along with the error.
  if (err) {
    // Without a fill the attribute's plain colour stands in.
    *color = {0, 0, 0, 1};
    return err;
  }
  fillspec_getfillcolor_atposition(&fs, color, position);
  return KERR_NONE;
}

// Accepts one dictionary atom, two atoms whose second names a registered dictionary, or colour
// atoms. A dictionary replaces the whole fill; a colour changes only the type and the solid
// colour, so gradient entries survive. Null or empty input is ignored and reports success.
t_zel_err object_style_fill_setvalueof(t_object *x, t_symbol *attr, long count, t_atom *atoms) {
  if (!x || !attr || count <= 0 || !atoms) return KERR_NONE;
  AttrLock hold(x);
  inheritab_setflag(x, attr, 1, 1, nullptr);
  t_dictionary *source = singleDictionary(count, atoms);
  if (!source && count == 2 && atom_gettype(atoms + 1) == atomtype_sym)
    source = static_cast<t_dictionary *>(object_findregistered(ps_dictionary, atom_getsym(atoms + 1)));
  if (source) {
    // Cloning has to come before the store, because `source` can be the very dictionary
    // storeOwnFill is about to free, as when object_style_setfillattribute has edited an own fill.
    if (t_dictionary *copy = dictionary_clone(source)) storeOwnFill(x, attr, copy);
    return KERR_NONE;
  }
  if (readingBoxWith(withSuffix(attr, "_dictionary")) && jpatcher_dictionary_modernui(nullptr) > 0) return KERR_NONE;
  t_dictionary *own = ownFill(x, attr);
  if (!own) {
    own = defaultGradient();
    if (!own) return KERR_OUTOFMEM;
    storeOwnFill(x, attr, own);
    // storeOwnFill frees what it cannot store, so the entry is looked up again before `own` is
    // written to.
    if (ownFill(x, attr) != own) return KERR_OUTOFMEM;
  }
  dictionary_appendsym(own, ps_type, ps_color);
  dictionary_appendatoms_flags(own, ps_color, count, atoms, dictflag_clone);
  return KERR_NONE;
}

t_zel_err object_style_fill_getvalueof(t_object *x, t_symbol *attr, long *count, t_atom **atoms) {
  if (!count || !atoms) return KERR_GENERIC;
  AttrLock hold(x);
  t_dictionary *own = ownFill(x, attr);
  if (!own) {
    cpost("no fill dictionary\n");
    return KERR_GENERIC;
  }
  // The buffer passed in selects the answer: room for four atoms gets the solid colour, any other
  // call one atom holding the stored dictionary itself.
  if (*count == 4 && *atoms) return dictionary_copyatoms(own, ps_color, count, atoms);
  char made = 0;
  if (atom_alloc(count, atoms, &made) != KERR_NONE) return KERR_OUTOFMEM;
  atom_setobj(*atoms, own);
  *count = 1;
  return KERR_NONE;
}

t_zel_err object_style_setfillattribute(t_object *x, t_symbol *attr, t_symbol *key, long count, t_atom *atoms) {
  if (!x || !attr || !key || count <= 0 || !atoms) return KERR_GENERIC;
  AttrLock hold(x);
  t_dictionary *inForce = fillInForce(x, attr);
  if (!inForce) return KERR_GENERIC;
  // An inherited dictionary belongs to another holder, so the key is written to a clone; otherwise
  // the change would show in everything that uses it. An own fill is edited in place.
  t_dictionary *work = object_attr_getinherited(x, attr) ? dictionary_clone(inForce) : inForce;
  if (!work) return KERR_OUTOFMEM;
  appendCopy(work, key, count, atoms);
  t_atom a;
  atom_setobj(&a, work);
  // The whole dictionary goes back through the setter, which stores a clone of it and marks the
  // attribute local. Only a clone made here is freed below; an own fill is the table's to free.
  const t_zel_err err = object_style_fill_setvalueof(x, attr, 1, &a);
  if (work != inForce) freeobject(reinterpret_cast<t_object *>(work));
  return err;
}

void fill_appendtodictionary(t_dictionary *fill, t_symbol *attr, t_dictionary *d) {
  if (!fill || !attr || !d) return;
  long n = 0;
  t_symbol **keys = nullptr;
  dictionary_getkeys_ordered(fill, &n, &keys);
  for (long i = 0; i < n; ++i) {
    // This entry is not written with the saved keys. The others are flattened, so "angle" in
    // bgfillcolor is saved as bgfillcolor_angle.
    if (keys[i] == ps_dynamiccolor) continue;
    long k = 0;
    t_atom *a = nullptr;
    if (dictionary_getatoms(fill, keys[i], &k, &a) != KERR_NONE) continue;
    appendCopy(d, gensym((std::string(attr->s_name) + "_" + keys[i]->s_name).c_str()), k, a);
  }
  if (keys) dictionary_freekeys(fill, n, keys);
}

void fill_fromdictionary(t_object *x, t_symbol *attr, t_dictionary *d, long legacycheck) {
  if (!x || !attr || !d) return;
  // Held round the whole restore, so that nothing else under the lock can come between two keys.
  AttrLock hold(x);
  zel::styles::fillFromDictionaryUnseen(x, attr, d, legacycheck);
}

}  // extern "C"

namespace zel::styles {

// Restores only keys that the fill in force already has; other saved keys are ignored. It takes no
// lock round the loop itself, which fill_fromdictionary does for its callers.
void fillFromDictionaryUnseen(t_object *x, t_symbol *attr, t_dictionary *d, long legacycheck) {
  if (!x || !attr || !d) return;
  if (legacycheck && attr == ps_bgfillcolor && legacyTemplate(d)) return;
  t_dictionary *inForce = fillInForce(x, attr);
  if (!inForce) return;
  long n = 0;
  t_symbol **keys = nullptr;
  dictionary_getkeys_ordered(inForce, &n, &keys);
  for (long i = 0; i < n; ++i) {
    long k = 0;
    t_atom *a = nullptr;
    t_symbol *saved = gensym((std::string(attr->s_name) + "_" + keys[i]->s_name).c_str());
    if (dictionary_getatoms(d, saved, &k, &a) != KERR_NONE || k <= 0) continue;
    object_style_setfillattribute(x, attr, keys[i], k, a);
    inheritab_setflag(x, attr, 1, 1, nullptr);
  }
  // The keys are released without naming `inForce`, because writing a key can have replaced and
  // freed that dictionary.
  if (keys) dictionary_freekeys(nullptr, n, keys);
}

}  // namespace zel::styles

extern "C" {

t_zel_err fill_jsave(t_object *x, t_dictionary *d) {
  if (!x || !d) return KERR_GENERIC;
  // The save that class_attr_setfill set aside runs first; the fill keys are then added to the
  // same dictionary.
  if (object_getmethod(x, ps_jsave_internal)) object_method(x, ps_jsave_internal, d);
  t_symbol **names = nullptr;
  const long n = fillAttrNames(x, &names);
  for (long i = 0; i < n; ++i) {
    // A fill at its default leaves no keys behind, so reading the dictionary back does not make it
    // local.
    if (jbox_isdefaultattribute(x, names[i])) continue;
    AttrLock hold(x);
    if (t_dictionary *fill = fillInForce(x, names[i])) fill_appendtodictionary(fill, names[i], d);
  }
  sysmem_freeptr(names);
  return KERR_NONE;
}

}  // extern "C"
