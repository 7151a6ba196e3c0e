// Styled attributes: which attributes an object sets locally (its
// inheritab), the getter that walks the chain of holders, the deferred
// setter that keeps a value inherited when it equals what it inherits, the
// class API that makes attributes style-driven, and the "style" and
// "parentstyle" attributes. The accessors an attribute had before it became
// style-driven are kept in its "get"/"set" pointer attribute-attributes and
// cached here, so a read does not parse attribute-attributes.

#include <mutex>
#include <unordered_map>

#include "patcher/styles/style_internal.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/defer.h"
#include "zel/dictionary_access.h"
#include "zel/filekind.h"
#include "zel/host/attr.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jbox.h"
#include "zel/jpatcher.h"
#include "zel/jpatcher_lines.h"
#include "zel/obex.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/sysmem.h"
#include "zel/zelcore_interface.h"
#include "zel/zelpatcher_interface.h"

namespace zel::styles {
namespace {

constexpr int kMaxChain = 256;  // holders visited by one read; ends a looping chain

// The flags are separate from the pointers because null can itself be the kept accessor. A set
// flag with a null pointer means no accessor, while a clear flag means use the attribute's
// default.
struct Kept {
  method get = nullptr;
  method set = nullptr;
  bool getKept = false;
  bool setKept = false;
};

// Guards keptTable; both the lookup in keptOf and the store in style_override_custom_accessor take
// it.
std::mutex g_keptLock;
std::unordered_map<t_object *, Kept> &keptTable() {
  static std::unordered_map<t_object *, Kept> table;
  return table;
}

Kept keptOf(t_object *attr) {
  // The entry is returned by value, so the lock is already released when a caller runs the
  // accessor, which may read other styled attributes.
  std::lock_guard<std::mutex> hold(g_keptLock);
  auto it = keptTable().find(attr);
  return it == keptTable().end() ? Kept{} : it->second;
}

method defaultAccessor(t_object *attr, const char *which) { return zel::asMethod(object_method(attr, gensym(which))); }

method currentAccessor(t_object *attr, const char *which) {
  return zel::asMethod(object_method(attr, ps_getmethod, gensym(which)));
}

void setAccessor(t_object *attr, const char *which, method fn) { object_method(attr, ps_setmethod, gensym(which), fn); }

// Null means the class has no such table, which callers treat as nothing to map or list.
t_hashtab *classTable(t_object *x, const char *key) {
  t_class *c = object_class(x);
  return c ? static_cast<t_hashtab *>(class_extra_lookup(c, gensym(key))) : nullptr;
}

// The name of the holder's style: a style's parent, else its "style".
t_symbol *styleNameOf(t_object *holder) {
  // A style's parent is followed just as an object's "style" is, so one loop can climb from an
  // object through its style and that style's ancestors. The result may be null or the empty
  // symbol, and callers test for both.
  if (Style *s = asStyle(holder)) return s->parent;
  t_symbol *name = nullptr;
  object_obex_lookupsym(holder, ps_style, &name);
  return name;
}

// Decides whether the walk stops at this holder. An ordinary object needs its local flag set. The
// global style answers for every key it has an attribute for, which gives the walk an end. Another
// style needs the flag and an entry in its values, and a `multi` style also needs one for the
// reader's class.
bool holdsValue(t_object *holder, t_object *reader, t_symbol *key) {
  Style *s = asStyle(holder);
  if (!s) return (inheritab_getflags(holder, key) & 1) != 0;
  if (holder == style_getglobal()) return true;
  if (!(inheritab_getflags(holder, key) & 1)) return false;
  t_object *entry = nullptr;
  if (dictionary_getdictionary(s->values, key, &entry) != KERR_NONE || !entry) return false;
  return !s->multi || dictionary_hasentry(reinterpret_cast<t_dictionary *>(entry), object_classname(reader));
}

t_zel_err produce(t_object *holder, t_object *holderAttr, t_symbol *key, t_symbol *name, t_object *reader,
                  long *count, t_atom **atoms) {
  // The three kinds of holder store values differently: a style answers for the reader's class, a
  // fill comes from the holder's inheritab, and the rest use the getter kept from before the
  // attribute was styled. Calling the current getter here would start the walk again.
  if (asStyle(holder))
    return style_getvalueof(holder, key, name, object_classname(reader), count, atoms, reader);
  if (attrAttrFlag(holderAttr, ps_fill)) return object_style_fill_getvalueof(holder, key, count, atoms);
  return invokeGetter(holder, holderAttr, count, atoms);
}

// ---- the attributes and methods class_addstyleattr adds ----

t_zel_err getStyleAttr(t_object *x, t_object *, long *count, t_atom **atoms) {
  char made = 0;
  if (atom_alloc(count, atoms, &made) != KERR_NONE) return KERR_OUTOFMEM;
  t_symbol *name = nullptr;
  object_obex_lookupsym(x, ps_style, &name);
  // An object without a style reports the empty symbol rather than an error.
  atom_setsym(*atoms, name ? name : empty());
  return KERR_NONE;
}

t_zel_err setStyleAttr(t_object *x, t_object *, long count, t_atom *atoms);

t_zel_err getParentstyleAttr(t_object *x, t_object *, long *count, t_atom **atoms) {
  char made = 0;
  if (atom_alloc(count, atoms, &made) != KERR_NONE) return KERR_OUTOFMEM;
  t_symbol *name = nullptr;
  object_obex_lookupsym(x, ps_style, &name);
  t_symbol *answer = empty();
  if (name && name != empty()) {
    Style *s = asStyle(style_lookup(x, name));
    // A name that finds no style is reported as it stands. No name at all gives the empty symbol.
    answer = s ? s->parent : name;
  }
  atom_setsym(*atoms, answer);
  return KERR_NONE;
}

// Looks one step only: the object itself if the value is local, else its named style, or null. It
// does not say whether that style holds the attribute, and it does not climb further as
// object_style_getter does.
t_zel_err object_style_attrlookup(t_object *x, t_symbol *attr, t_object **out) {
  if (!out) return KERR_GENERIC;
  if (inheritab_getflags(x, attr) & 1) {
    *out = object_attr_get(x, attr) ? x : nullptr;
    return KERR_NONE;
  }
  t_symbol *name = styleNameOf(x);
  *out = name && name != empty() ? style_lookup(x, name) : nullptr;
  return KERR_NONE;
}

t_zel_err object_style_getparent(t_object *x, t_object *, t_object **out) {
  if (!out) return KERR_GENERIC;
  t_object *p = nullptr;
  // A stored ps_pound_P entry comes first, and the box's patcher is the fallback. With neither,
  // the error ends the getter's walk.
  object_obex_lookup(x, ps_pound_P, &p);
  if (!p) p = jbox_get_patcher(x);
  *out = p;
  return p ? KERR_NONE : KERR_GENERIC;
}

t_zel_err jpatcher_style_getparent(t_object *x, t_object *, t_object **out) {
  if (!out) return KERR_GENERIC;
  // A patcher's next holder is its override or the global style, not the patcher that encloses it.
  // This is where a walk leaves the patcher's own settings.
  t_object *override = styleOverrideOf(x);
  *out = override ? override : style_getglobal();
  return *out ? KERR_NONE : KERR_GENERIC;
}

void box_dumpstyle(t_object *x) {
  t_symbol *name = styleNameOf(x);
  if (t_object *s = name && name != empty() ? style_lookup(x, name) : nullptr) style_dump(s);
}

void dumpcolorsMethod(t_object *x, t_symbol *name) { style_dumpcolors(x, name ? name : empty()); }

// The style's names, sorted.
long sortedStylenames(t_object *x, t_symbol ***names) {
  *names = nullptr;
  // The keys come from the class's table, so all objects of a class give the same list. The caller
  // frees the array, which stays null if there is no table.
  t_hashtab *table = classTable(x, "stylenames");
  if (!table) return 0;
  long n = 0;
  hashtab_getkeys(table, &n, names);
  if (n > 1) symbolarray_sort(n, *names);
  return n;
}

void redrawAfterStyle(t_object *x) {
  // A patcher's style can reach all its boxes, so each box's layer is invalidated before it is
  // redrawn, and the lines are updated as well. Another object is redrawn only if it sits in a
  // patcher.
  if (isPatcher(x)) {
    eachBoxOf(
        x,
        [](t_object *b, void *) {
          zelpatcher_jbox_invalidate_layer(b, nullptr, nullptr);
          jbox_redraw(b);
        },
        nullptr);
    jpatcher_updatelines(x);
  } else if (jbox_get_patcher(x)) {
    jbox_redraw(x);
  }
}

t_zel_err setNamedStyle(t_object *x, t_symbol *name, bool notify) {
  if (!x) return KERR_GENERIC;
  if (!name) name = empty();
  t_symbol *was = nullptr;
  object_obex_lookupsym(x, ps_style, &was);
  // Clearing a style that is not set is refused, so no flags, notices or redraws follow from it.
  if (name == empty() && (!was || was == empty())) return KERR_GENERIC;
  // Stored before the loop below, since each attribute there sends a notice and a listener that
  // reads the value must already find the new style. The name is stored even if no style is found
  // for it.
  object_obex_storesym(x, ps_style, name);
  if (style_lookup(x, name)) {
    t_symbol **names = nullptr;
    const long n = sortedStylenames(x, &names);
    // Choosing a style drops the local settings of the listed attributes, so that they all take
    // the style's values. If the name finds no style, the local settings stay.
    for (long i = 0; i < n; ++i) object_attr_setinherited(x, names[i], 1, 1);
    sysmem_freeptr(names);
  }
  inheritab_setflag(x, ps_style, 1, 1, nullptr);
  if (notify)
    if (t_object *attr = object_attr_get(x, ps_style)) object_notify(x, ps_attr_modified, attr);
  redrawAfterStyle(x);
  return KERR_NONE;
}

t_zel_err setStyleAttr(t_object *x, t_object *, long count, t_atom *atoms) {
  // A value that is not a symbol, or no value, counts as the empty name and so clears the style.
  t_symbol *name = count > 0 && atom_gettype(atoms) == atomtype_sym ? atom_getsym(atoms) : empty();
  // The attribute path sends "attr_modified" itself; a refusal sends none.
  return setNamedStyle(x, name, false);
}

// ---- the deferred setter ----

void style_setter_defer(t_object *x, t_symbol *name, short count, t_atom *atoms) {
  t_object *attr = object_attr_get(x, name);
  // Remembered at the start because the clone made by object_style_setter has to be freed on every
  // path, even if the attribute is no longer found.
  t_dictionary *cloned = singleDictionary(count, atoms);
  if (attr && !object_attr_dynamiccolor_setsym_setup(x, name, count, atoms)) {
    // The fill setter clones what it stores and sets the local flag itself, so the clone can still
    // be freed below.
    if (attrAttrFlag(attr, "fill")) {
      object_style_fill_setvalueof(x, name, count, atoms);
    } else if (inheritab_getflags(x, name) & 1) {
      object_attr_invoke_setter(x, attr, count, atoms);
    } else {
      long ic = 0;
      t_atom *inherited = nullptr;
      // The attribute is not local yet, so this reads what it inherits, and it has to happen
      // before the setter and the flag change that. If it inherits 0.2 0.3 0.4 1 and is set to the
      // same four atoms, it goes on following its style; with an alpha of 0.5 it becomes local. A
      // failed read also makes it local.
      const t_zel_err err = object_attr_getvalueof(x, name, &ic, &inherited);
      object_attr_invoke_setter(x, attr, count, atoms);
      if (err != KERR_NONE || !sameAtoms(ic, inherited, count, atoms)) inheritab_setflag(x, name, 1, 1, nullptr);
      sysmem_freeptr(inherited);
    }
  }
  if (cloned) freeobject(reinterpret_cast<t_object *>(cloned));
}

// ---- the alias attribute ----

t_zel_err aliasGet(t_object *x, t_object *attr, long *count, t_atom **atoms) {
  // An alias has no value of its own; reads and writes go to the attribute named here, and fail
  // without one.
  t_symbol *target = attrAttrSym(attr, "stylealias");
  if (!target) return KERR_GENERIC;
  return object_attr_getvalueof(x, target, count, atoms);
}

t_zel_err aliasSet(t_object *x, t_object *attr, long count, t_atom *atoms) {
  t_symbol *target = attrAttrSym(attr, "stylealias");
  if (!target) return KERR_GENERIC;
  // All three conditions are needed to drop the value, and the caller is still told it succeeded.
  // Otherwise the alias writes to its target as usual.
  if (attrAttrFlag(attr, "aliaslegacy") && jpatcher_dictionary_modernui(nullptr) > 0 &&
      attrAttrFlag(attr, "setlegacyonly"))
    return KERR_NONE;
  return object_attr_setvalueof(x, target, count, atoms);
}

void symAttrAttr(t_class *c, const char *attr, const char *which, const char *value) {
  class_attr_addattr_format(c, attr, which, ps_symbol, 0, "s", gensym(value));
}

void longAttrAttr(t_class *c, const char *attr, const char *which, t_atom_long value) {
  class_attr_addattr_format(c, attr, which, ps_long, 0, "l", value);
}

}  // namespace

t_symbol *attrNameOf(t_object *attr) { return attr ? reinterpret_cast<t_attribute *>(attr)->name : nullptr; }

// Gives null for a null attribute, an absent entry and an empty symbol alike, so callers need only
// one test. Presence is checked before the value is read.
t_symbol *attrAttrSym(t_object *attr, t_symbol *which) {
  if (!attr || !object_attr_get(attr, which)) return nullptr;
  t_symbol *s = object_attr_getsym(attr, which);
  return s && s != empty() ? s : nullptr;
}

t_symbol *attrAttrSym(t_object *attr, const char *which) { return attrAttrSym(attr, gensym(which)); }

// An absent flag and a flag of 0 both read as false, and a null attribute is accepted.
bool attrAttrFlag(t_object *attr, t_symbol *which) {
  return attr && object_attr_get(attr, which) && object_attr_getlong(attr, which) != 0;
}

bool attrAttrFlag(t_object *attr, const char *which) { return attrAttrFlag(attr, gensym(which)); }

// May return null, either because a null getter was kept or because there is no default;
// invokeGetter tests for it.
method keptGetter(t_object *attr) {
  const Kept k = keptOf(attr);
  return k.getKept ? k.get : zel::asMethod(object_method(attr, ps_get_default));
}

method keptSetter(t_object *attr, bool *nullKept) {
  const Kept k = keptOf(attr);
  // Lets a caller tell a setter that was deliberately null from one that was never kept.
  if (nullKept) *nullKept = k.setKept && !k.set;
  return k.setKept ? k.set : defaultAccessor(attr, "set_default");
}

t_zel_err invokeGetter(t_object *owner, t_object *attr, long *count, t_atom **atoms) {
  method f = keptGetter(attr);
  // With no getter there is nothing to put in `count` and `atoms`, so this is an error. A missing
  // setter, in object_attr_invoke_setter, is treated as success with nothing done.
  if (!f) return KERR_GENERIC;
  return zel::invoke<t_zel_err>(f, owner, attr, count, atoms);
}

t_zel_err object_attr_invoke_setter(t_object *owner, t_object *attr, long count, t_atom *atoms) {
  method f = keptSetter(attr, nullptr);
  if (!f) return KERR_NONE;
  return zel::invoke<t_zel_err>(f, owner, attr, count, atoms);
}

// The dictionary is borrowed from the atom. Null covers any other count, a null array and an atom
// that is not a dictionary.
t_dictionary *singleDictionary(long count, const t_atom *atoms) {
  if (count != 1 || !atoms || !atomisdictionary(atoms)) return nullptr;
  return static_cast<t_dictionary *>(atom_getobj(atoms));
}

// Counts have to match first, so two empty lists are equal and a three-part colour never equals a
// four-part one.
bool sameAtoms(long ac, const t_atom *a, long bc, const t_atom *b) {
  if (ac != bc) return false;
  for (long i = 0; i < ac; ++i)
    if (!atom_equal(a + i, b + i)) return false;
  return true;
}

// The tolerance applies only where both atoms are floats; other pairs must match exactly. The
// limit is exclusive: with 0.5, a difference of 0.25 passes and one of 0.5 does not.
bool closeAtoms(long ac, const t_atom *a, long bc, const t_atom *b, double tolerance) {
  if (ac != bc) return false;
  for (long i = 0; i < ac; ++i) {
    const bool fa = atom_gettype(a + i) == atomtype_float, fb = atom_gettype(b + i) == atomtype_float;
    if (fa && fb) {
      const double d = atom_getfloat(a + i) - atom_getfloat(b + i);
      if (d >= tolerance || d <= -tolerance) return false;
    } else if (!atom_equal(a + i, b + i)) {
      return false;
    }
  }
  return true;
}

}  // namespace zel::styles

using namespace zel::styles;

extern "C" {

long object_hasstyle(t_object *x) { return inheritabOf(x, false) ? 1 : 0; }

t_atom_long inheritab_getflags(t_object *x, t_symbol *attr) {
  if (!x || !attr) return 0;
  // With an inheritab the flags in its table decide, and an attribute with no entry has 0, meaning
  // inherited.
  if (Inheritab *t = inheritabOf(x, false)) {
    t_atom_long v = 0;
    if (t->flags) hashtab_lookuplong(t->flags, attr, &v);
    return v;
  }
  t_object *a = object_attr_get(x, attr);
  // Without an inheritab the object is asked whether the attribute is at its default. The answer
  // is turned round: default gives 0, not default gives bit 1.
  if (a && object_attr_get(a, ps_defaultattr))
    return object_method(x, ps_defaultattr, attr) ? 0 : 1;
  return 0;
}

void inheritab_setflag(t_object *x, t_symbol *attr, t_atom_long bits, long set, void *arg) {
  if (!x || !attr) return;
  if (Inheritab *t = inheritabOf(x, false)) {
    if (!t->flags && !(t->flags = hashtab_new(3))) return;
    t_atom_long v = 0;
    hashtab_lookuplong(t->flags, attr, &v);
    // Only the given bits change. A result of 0 removes the entry, so the table keeps only
    // attributes with a flag: a stored 1 with bit 1 cleared becomes 0 and goes.
    v = set ? (v | bits) : (v & ~bits);
    if (v)
      hashtab_storelong(t->flags, attr, v);
    else
      hashtab_chuckkey(t->flags, attr);
    return;
  }
  t_object *a = object_attr_get(x, attr);
  // The object's method takes "is default", the opposite of "is local", so setting bit 1 sends 0
  // and clearing it sends 1. Other bits have nowhere to go on this path.
  if ((bits & 1) && a && object_attr_get(a, ps_defaultattr))
    object_method(x, ps_setdefaultattr, attr, reinterpret_cast<void *>(static_cast<t_ptr_int>(set ? 0 : 1)),
                  arg);
}

long object_attr_getinherited(t_object *x, t_symbol *attr) { return (inheritab_getflags(x, attr) & 1) ? 0 : 1; }

void object_attr_setinherited(t_object *x, t_symbol *attr, long inherited, long notify) {
  if (!x || !attr) return;
  // Changes only the flag. The object's own value is not erased, but reads through
  // object_style_getter pass over it while the attribute is inherited.
  inheritab_setflag(x, attr, 1, inherited ? 0 : 1, nullptr);
  if (notify)
    if (t_object *a = object_attr_get(x, attr)) object_notify(x, ps_attr_modified, a);
}

long object_attr_isstyleattr(t_object *x, t_symbol *attr) {
  if (!x || !attr) return 0;
  return attribute_isstyleattr_named(object_attr_get(x, attr), attr) ? 1 : 0;
}

// Serves reads of styled attributes. It tries the object, then its style and that style's
// ancestors, then the parent holder and its styles, until one holds the value. The result is
// always made for the object that was read, even when a distant holder supplies it.
t_zel_err object_style_getter(t_object *o, t_object *attr, long *count, t_atom **atoms) {
  if (!o || !attr || !count || !atoms) return KERR_GENERIC;
  t_symbol *n = attrNameOf(attr);
  t_symbol *k = n;
  // The mapped name is used only while the value is inherited. A local value lives under the
  // attribute's own name, so the object's own flag has to be looked up by that.
  if (!(inheritab_getflags(o, n) & 1))
    if (t_symbol *mapped = attrAttrSym(attr, ps_stylemap)) k = mapped;
  // `h` is the holder being tested and may be a style; `p` is the last object reached by a parent
  // step. After the styles run out, the next parent is asked of `p`.
  t_object *h = o, *p = o;
  for (int depth = 0; depth < kMaxChain; ++depth) {
    if (t_object *ha = object_attr_get(h, k)) {
      if (holdsValue(h, o, k)) return produce(h, ha, k, n, o, count, atoms);
    }
    t_symbol *name = styleNameOf(h);
    t_object *named = name && name != empty() ? style_lookup(h, name) : nullptr;
    // A style that names itself as its parent is not entered again; the walk goes on to the parent
    // object instead.
    if (named && named != h) {
      h = named;
      continue;
    }
    t_object *next = nullptr;
    const auto r = reinterpret_cast<t_ptr_int>(object_method(p, ps_style_getparent, o, &next));
    if (r) return static_cast<t_zel_err>(r);
    // No next holder, or a holder that gives itself, ends the walk without a value.
    if (!next || next == p) return KERR_GENERIC;
    p = h = next;
  }
  return KERR_GENERIC;
}

t_zel_err object_style_setter(t_object *o, t_object *attr, long count, t_atom *atoms) {
  if (!o || !attr) return KERR_GENERIC;
  t_atom clone;
  t_atom *args = atoms;
  // The setting is applied later, when the sender's dictionary may be gone, so a clone travels
  // instead. style_setter_defer frees it.
  if (t_dictionary *d = singleDictionary(count, atoms)) {
    t_dictionary *copy = dictionary_clone(d);
    if (!copy) return KERR_OUTOFMEM;
    atom_setobj(&clone, copy);
    args = &clone;
  }
  defer(o, zel::asMethod(style_setter_defer), attrNameOf(attr), static_cast<short>(count), args);
  return KERR_NONE;
}

void object_style_init(t_object *x) {
  // Only objects with a "style" attribute get an inheritab. The others keep answering through
  // their ps_defaultattr methods in inheritab_getflags and inheritab_setflag.
  if (x && object_attr_get(x, ps_style)) inheritabOf(x, true);
}

// Applies a saved style by itself. It has to come before the saved attributes, because
// setNamedStyle turns the listed attributes back to inherited and would undo local flags already
// set.
void object_attr_style_process(t_object *x, t_dictionary *d) {
  if (!x || !d || !object_attr_get(x, ps_style) || !dictionary_hasentry(d, ps_style)) return;
  dictionary_getattribute(d, ps_style, ps_style, x);
}

t_zel_err object_style_attr_setnamedstyle(t_object *x, t_symbol *name) { return setNamedStyle(x, name, true); }

t_symbol *object_attr_attrname_forstylemap(t_object *x, t_symbol *stylename) {
  t_symbol *found = nullptr;
  // Looks up the table that class_attr_stylemap fills, from style name to attribute name. Without
  // a mapping both names are the same, so the argument is returned.
  if (t_hashtab *t = classTable(x, "stylemaptab")) hashtab_lookupsym(t, stylename, &found);
  return found ? found : stylename;
}

t_symbol *object_attr_stylemapname(t_object *x, t_symbol *attr) {
  return attrAttrSym(object_attr_get(x, attr), "stylemap");
}

void style_override_custom_accessor(t_class *c, const char *attrname, const char *which) {
  t_object *attr = c ? class_attr_get(c, gensym(attrname)) : nullptr;
  // An accessor already kept is left alone. Otherwise a repeated call would keep the style-driven
  // accessor in its place, and reading a local value would call back into the walk.
  if (!attr || class_attr_attr_get(c, gensym(attrname), gensym(which))) return;
  if (reinterpret_cast<t_attribute *>(attr)->filterset) return;
  const bool get = which[0] == 'g';
  method current = currentAccessor(attr, which);
  // A default accessor needs no record, as keptGetter and keptSetter fall back to it.
  if (current == defaultAccessor(attr, get ? "get_default" : "set_default")) return;
  t_atom a;
  atom_setobj(&a, reinterpret_cast<void *>(current));
  class_attr_addattr_atoms(c, attrname, which, ps_pointer, 0, 1, &a);
  std::lock_guard<std::mutex> hold(g_keptLock);
  Kept &k = keptTable()[attr];
  (get ? k.get : k.set) = current;
  (get ? k.getKept : k.setKept) = true;
}

void class_attr_setstyle(t_class *c, const char *attrname) {
  t_object *attr = c ? class_attr_get(c, gensym(attrname)) : nullptr;
  if (!attr) return;
  // Both accessors have to be kept before the styled ones are installed, or the way to the
  // object's own value would be lost.
  style_override_custom_accessor(c, attrname, "get");
  style_override_custom_accessor(c, attrname, "set");
  setAccessor(attr, "get", zel::asMethod(object_style_getter));
  setAccessor(attr, "set", zel::asMethod(object_style_setter));
  longAttrAttr(c, attrname, "paint", 1);
  // A "save" setting the class has already chosen is respected, even if it is 0.
  if (!class_attr_attr_get(c, gensym(attrname), ps_save)) longAttrAttr(c, attrname, "save", 1);
  if (!class_attr_get(c, ps_style)) class_addstyleattr(c);
  // Colours without a dynamic colour name use the attribute's own. class_attr_stylemap may later
  // replace it with the style's name.
  if (attrAttrSym(attr, "style") == ps_rgba && !class_attr_attr_get(c, gensym(attrname), ps_dynamiccolor_default)) {
    symAttrAttr(c, attrname, "dynamiccolor_default", attrname);
    zelcore_class_attr_dynamiccolor_init(c, attrname, 0);
  }
}

void class_attr_stylemap(t_class *c, const char *attrname, const char *stylename) {
  t_object *attr = c ? class_attr_get(c, gensym(attrname)) : nullptr;
  if (!attr) return;
  // The mapping is kept in both directions: the attribute carries the style name for
  // object_style_getter, and the class table leads from the style name back to the attribute.
  symAttrAttr(c, attrname, "stylemap", stylename);
  auto *table = static_cast<t_hashtab *>(class_extra_lookup(c, ps_stylemaptab));
  if (!table) {
    table = hashtab_new(0);
    if (!table) return;
    class_extra_store(c, ps_stylemaptab, reinterpret_cast<t_object *>(table));
  }
  // The table is read-only between calls, so it is opened just for this store and closed again.
  hashtab_readonly(table, 0);
  hashtab_storesym(table, gensym(stylename), gensym(attrname));
  hashtab_readonly(table, 1);
  if (attrAttrSym(attr, "style") == ps_rgba) {
    // Checked before the name is written, so the dynamic colour setup runs only if
    // class_attr_setstyle has not done it already.
    const bool had = class_attr_attr_get(c, gensym(attrname), ps_dynamiccolor_default) != nullptr;
    symAttrAttr(c, attrname, "dynamiccolor_default", stylename);
    if (!had) zelcore_class_attr_dynamiccolor_init(c, attrname, 0);
  }
}

void class_addstyleattr(t_class *c) {
  if (!c) return;
  const bool patcher = class_nameget(c) == ps_jpatcher;
  // A box applies "style" itself before its other attributes; the box bit
  // keeps the generic dictionary pass from applying it again afterwards.
  const long boxBit = class_is_ui(c) ? attrflag_box : 0;
  class_addattr(c, attribute_new("style", ps_symbol, boxBit, zel::asMethod(getStyleAttr),
                                 zel::asMethod(setStyleAttr)));
  symAttrAttr(c, "style", "style", "style");
  longAttrAttr(c, "style", "paint", 1);
  symAttrAttr(c, "style", "label", "Style");
  symAttrAttr(c, "style", "category", "Appearance");
  longAttrAttr(c, "style", "save", 1);
  class_attr_addattr_format(c, "style", "default", ps_symbol, 0, "s", empty());
  // Has no setter: the answer comes from the object's current style each time it is read.
  class_addattr(c, attribute_new("parentstyle", ps_symbol, 770, zel::asMethod(getParentstyleAttr),
                                 nullptr));
  symAttrAttr(c, "parentstyle", "category", "Appearance");
  longAttrAttr(c, "parentstyle", "paint", 1);
  symAttrAttr(c, "parentstyle", "label", "Parent Style");
  // Covers the methods added up to class_sticky_clear, so dumpcolors and dumpstyle are marked
  // undocumented.
  class_sticky(c, ps_sticky_method, ps_undocumented, attribute_new_parse("undocumented", ps_long, 0, "1"));
  class_addmethod(c, zel::asMethod(dumpcolorsMethod), "dumpcolors", atomtype_defsym, 0);
  class_addmethod(c, zel::asMethod(box_dumpstyle), "dumpstyle", 0);
  class_sticky_clear(c, ps_sticky_method, ps_undocumented);
  class_addmethod(c, zel::asMethod(object_style_attrlookup), "style_attrlookup", atomtype_cant, 0);
  // This choice shapes the getter's walk: a patcher goes on to its override or the global style,
  // other objects to their parent or patcher.
  class_addmethod(c, zel::asMethod(patcher ? jpatcher_style_getparent : object_style_getparent),
                  "style_getparent", atomtype_cant, 0);
}

void class_attr_style_alias(t_class *c, const char *target, const char *alias, long legacy) {
  if (!c) return;
  class_addattr(c, attribute_new(alias, ps_atom, 0, zel::asMethod(aliasGet),
                                 zel::asMethod(aliasSet)));
  symAttrAttr(c, alias, "stylealias", target);
  // This flag alone does not block writes; aliasSet also wants "setlegacyonly" on the alias and a
  // positive modernui.
  if (legacy) longAttrAttr(c, alias, "aliaslegacy", 1);
}

void jpatcher_style_attrchanged(t_object *patcher, t_symbol *attr) {
  // Boxes that have a "fontchanged" method hear of these four attributes before they are redrawn.
  // For other attributes each box is only redrawn.
  const bool font = attr == ps_textjustification || attr == ps_fontface || attr == ps_fontsize ||
                    attr == ps_fontname;
  struct Change {
    t_symbol *attr;
    bool font;
  } change{attr, font};
  eachBoxOf(
      patcher,
      [](t_object *b, void *arg) {
        auto *ch = static_cast<Change *>(arg);
        if (ch->font && object_getmethod(b, ps_fontchanged)) object_method(b, ps_fontchanged, ch->attr);
        jbox_redraw(b);
      },
      &change);
}

}  // extern "C"
