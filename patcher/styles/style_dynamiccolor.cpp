// Colour attributes that follow theme colours. A class names, per colour
// attribute, its default theme colour ("dynamiccolor_default"); each object
// keeps a binding record per attribute in its extension store under
// "dynamiccolor". Sending a colour attribute a theme colour's name makes it
// follow; sending a colour stops it. The record keeps names, never colour
// objects: the colour is looked up by id at every change.

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "zel/host/param_object.h"
#include "patcher/styles/style_internal.h"
#include "parameters/param_global.h"
#include "zel/atom.h"
#include "zel/attribute.h"
#include "zel/defaults.h"
#include "zel/dictionary_access.h"
#include "zel/class.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jcolor.h"
#include "zel/obex.h"
#include "zel/object_attr.h"
#include "zel/sysmem.h"

namespace zel::styles {
namespace {

// Flag bits kept in the class's flags word and set by class_attr_dynamiccolor_init. Without this
// first one, object_dynamiccolor_postprocess returns at once, so the objects of that class get no
// binding list there.
constexpr t_atom_ulong kClassDynamic = 1ull << 24;
// Makes runtimeList go through all attribute names that have a default, whatever the object's
// dictionary holds.
constexpr t_atom_ulong kClassBindAll = 1ull << 25;
// Unless the class also binds all, an object outside the host and its devices gets an empty list
// from the full pass of runtimeList.
constexpr t_atom_ulong kClassHostOnly = 1ull << 26;

// One binding, held in the object's table under the attribute's name. It is allocated as cleared
// memory and stored with ownflag_memory, so no constructor runs and it must stay plain data. The
// symbol it points to is not owned.
struct Record {
  char on;
  t_symbol *name;
  // The colour to show while not following. It is kept up to date even while following, because
  // object_attr_dynamiccolor_apply writes it back once the binding is off.
  t_jrgba regular;
  // Remembers what sort of fill the attribute had when following began.
  // object_attr_dynamiccolor_apply uses it once and resets it to -1.
  int32_t fillkind;  // -1 none, 0 solid, 1 gradient
};

// Finds the object's table of records and, if asked, makes it. Without create, null means that
// nothing has been bound yet, which runtimeList relies on to know that it must build the list. A
// table that cannot be stored is freed, so it is not left without an owner.
t_hashtab *bindings(t_object *x, bool create) {
  t_object *found = nullptr;
  object_obex_lookup(x, ps_dynamiccolor, &found);
  if (found || !create) return reinterpret_cast<t_hashtab *>(found);
  t_hashtab *made = hashtab_new(0);
  if (!made) return nullptr;
  hashtab_flags(made, ownflag_memory);
  if (object_obex_store(x, ps_dynamiccolor, reinterpret_cast<t_object *>(made)) != KERR_NONE) {
    freeobject(reinterpret_cast<t_object *>(made));
    return nullptr;
  }
  return made;
}

// Reads the class attribute, not the object's own copy, so the answer is the same for all objects
// of a class. Null means the attribute takes no part in dynamic colours, and most entry points
// below refuse it on that ground.
t_symbol *classDefault(t_object *x, t_symbol *attr) {
  t_class *c = object_class(x);
  t_object *a = c ? class_attr_get(c, attr) : nullptr;
  return a && object_attr_get(a, ps_dynamiccolor_default) ? object_attr_getsym(a, ps_dynamiccolor_default)
                                                             : nullptr;
}

// Colours that styles and themes already drive have no dynamic default.
bool isGlobalStyleAttr(t_symbol *name) {
  if (!name || !styleClass()) return false;
  // The prefix is 12 characters long, so bgfillcolor_color matches by prefix, while plain
  // bgfillcolor counts only if the style class has an attribute of that name.
  return class_attr_get(styleClass(), name) || !std::strncmp(name->s_name, "bgfillcolor_", 12);
}

bool hostOnly(t_object *x, t_symbol *attr) {
  auto *table = static_cast<t_hashtab *>(class_extra_lookup(object_class(x), ps_dynamiccolor_treloonly));
  t_atom_long v = 0;
  // Being in the table is what counts; the stored value is not looked at.
  return table && hashtab_lookuplong(table, attr, &v) == KERR_NONE;
}

// Inside the host application or one of its devices.
bool inside(t_object *x) {
  return zel::parameters::object_is_in_Trelo(x) || zel::parameters::object_is_in_device(x);
}

// Gives one of three answers. Null means the class declares no default; the empty symbol means it
// declares one that does not apply here; otherwise it is the colour to follow. The empty answer
// comes for a host-only attribute outside the host, or for a default that styles already drive. A
// context of -1 asks inside(x), 1 counts as inside and other values as outside. The host-only mark
// is reported even when the object is inside.
t_symbol *defaultFor(t_object *x, t_symbol *attr, long *has, long *host, long context) {
  t_symbol *d = classDefault(x, attr);
  if (!d) return nullptr;
  if (has) *has = 1;
  if (hostOnly(x, attr)) {
    if (host) *host = 2;
    const bool in = context == -1 ? inside(x) : context == 1;
    if (!in) return empty();
  }
  return isGlobalStyleAttr(d) ? empty() : d;
}

t_symbol *effectiveDefault(t_object *x, t_symbol *attr) { return defaultFor(x, attr, nullptr, nullptr, -1); }

// A usable default gives a record that is already on, with regular set to the theme colour's
// present value, or to zeros if the colour is unknown. A null, empty or style-driven default gives
// a record that is off, with the empty name and the zeros of the cleared memory.
Record *newRecord(t_symbol *d) {
  auto *r = static_cast<Record *>(sysmem_newptrclear(sizeof(Record)));
  if (!r) return nullptr;
  r->on = d && d != empty() && !isGlobalStyleAttr(d);
  r->name = r->on ? d : empty();
  r->fillkind = -1;
  if (r->on && jcolor_getcolor(r->name, &r->regular, nullptr) != KERR_NONE) r->regular = {0, 0, 0, 0};
  return r;
}

// With create, a new record starts from the effective default, so a call that merely asks for one
// may produce a record that is on. Nothing is linked at that point; linking is left to the
// callers. A null entry stored by runtimeList reads as no record.
Record *recordOf(t_object *x, t_symbol *attr, bool create) {
  t_hashtab *list = bindings(x, create);
  if (!list) return nullptr;
  t_object *found = nullptr;
  hashtab_lookup(list, attr, &found);
  if (found || !create) return reinterpret_cast<Record *>(found);
  Record *r = newRecord(effectiveDefault(x, attr));
  if (r) hashtab_storeflags(list, attr, reinterpret_cast<t_object *>(r), ownflag_memory);
  return r;
}

// An id wins over a label of the same text. A name that is neither comes back unchanged, so a
// binding can hold a name for which no colour exists at the moment.
t_symbol *colourName(t_symbol *name) {
  if (!name || jcolor_lookup(name)) return name;
  if (t_object *c = jcolor_lookup_label(name)) return jcolor_getid(c);
  return name;
}

bool sameColour(long count, const t_atom *atoms, const t_jrgba &c) {
  // Compares as many components as were given, up to four. With three atoms the alpha is left out,
  // so 1 0 0 matches red at any alpha. Fewer than three atoms never match.
  if (count < 3 || !atoms) return false;
  const double want[4] = {c.red, c.green, c.blue, c.alpha};
  // About 0.00000012: 0.5 and 0.5000001 count as equal, 0.5 and 0.500001 do not. This absorbs the
  // rounding of a stored colour.
  constexpr double kTolerance = 1.0 / (1 << 23);
  for (long i = 0; i < 4 && i < count; ++i)
    if (std::fabs(atom_getfloat(atoms + i) - want[i]) >= kTolerance) return false;
  return true;
}

// An unknown colour name matches nothing.
bool sameAsTheme(t_symbol *name, long count, const t_atom *atoms) {
  t_jrgba c;
  if (jcolor_getcolor(name, &c, nullptr) != KERR_NONE) return false;
  return sameColour(count, atoms, c);
}

bool isFill(t_object *x, t_symbol *attr) { return object_attr_getfill(x, attr) != 0; }

void makeLocal(t_object *x, t_symbol *attr) { inheritab_setflag(x, attr, 1, 1, nullptr); }

// Binds the record to a name (a label is taken to its colour) and follows it.
void bindTo(t_object *x, t_symbol *attr, Record *r, t_symbol *name) {
  // The name is resolved before the comparison, so that a label and the id of the same colour do
  // not count as a change. Symbols are compared by pointer. Neither the on flag nor the new link
  // is set here; that is up to the caller.
  name = colourName(name);
  // The old link must go while r->name still holds the old name, which is what identifies it.
  if (r->name && r->name != name && r->name != empty()) jcolor_unlinkcolor_fromdynamic(x, r->name, attr);
  r->name = name;
}

// Keeps the name and the regular colour, so a later object_attr_dynamiccolor_seton can take up the
// same theme colour again.
void turnOff(t_object *x, t_symbol *attr, Record *r) {
  if (r->on && r->name) jcolor_unlinkcolor_fromdynamic(x, r->name, attr);
  r->on = 0;
}

// The attribute's value as atoms; the caller frees them.
struct Value {
  long n = 0;
  t_atom *a = nullptr;
  ~Value() { sysmem_freeptr(a); }
};

// The owner of a binding attribute-attribute's attribute.
t_object *ownerOf(t_object *attrobj) {
  t_object *owner = nullptr;
  object_obex_lookup(attrobj, ps_dynamiccolor_owner, &owner);
  return owner;
}

t_zel_err answerSym(long *count, t_atom **atoms, t_symbol *s) {
  char allocated = 0;
  if (!count || !atoms || atom_alloc(count, atoms, &allocated) != KERR_NONE) return -4;
  atom_setsym(*atoms, s);
  *count = 1;
  return KERR_NONE;
}

// Reading "dynamiccolor": the bound name when it is not the default, the
// empty symbol when following was turned off against a default, else none.
t_symbol *bindingText(t_object *x, t_symbol *attr) {
  // With a default of A: bound to A gives null, bound to B gives B, and off gives the empty
  // symbol. Off without a usable default gives null. A missing record is read like one that is
  // off.
  Record *r = recordOf(x, attr, false);
  t_symbol *d = effectiveDefault(x, attr);
  if (r && r->on) return r->name != d ? r->name : nullptr;
  return d && d != empty() ? empty() : nullptr;
}

// Changes the record first and applies it last, because object_attr_dynamiccolor_apply decides
// from the on flag whether to link the theme colour or to write the regular colour back.
t_zel_err setBinding(t_object *x, t_symbol *attr, t_symbol *name) {
  Record *r = recordOf(x, attr, true);
  if (!r) return -4;
  if (!name || name == empty()) {
    turnOff(x, attr, r);
    object_attr_dynamiccolor_apply(x, attr);
    return KERR_NONE;
  }
  bindTo(x, attr, r, name);
  r->on = 1;
  object_attr_dynamiccolor_apply(x, attr);
  return KERR_NONE;
}

t_zel_err getDynamiccolor(t_object *attrobj, t_object *, long *count, t_atom **atoms) {
  t_object *x = ownerOf(attrobj);
  t_symbol *text = x ? bindingText(x, attrNameOf(attrobj)) : nullptr;
  // Zero atoms with no error means there is nothing to tell beyond the default.
  if (!text) {
    if (count) *count = 0;
    return KERR_NONE;
  }
  return answerSym(count, atoms, text);
}

t_zel_err setDynamiccolor(t_object *attrobj, t_object *, long count, t_atom *atoms) {
  t_object *x = ownerOf(attrobj);
  // Anything but a symbol is ignored without an error and leaves the binding as it was.
  if (!x || count < 1 || !atoms || atom_gettype(atoms) != atomtype_sym) return KERR_NONE;
  return setBinding(x, attrNameOf(attrobj), atom_getsym(atoms));
}

constexpr char kPrefix[] = "themecolor.";

// The same answer as getDynamiccolor in another spelling: a binding to abc reads as
// themecolor.abc, and the empty symbol stays empty instead of becoming a bare prefix.
t_zel_err getExpression(t_object *attrobj, t_object *, long *count, t_atom **atoms) {
  t_object *x = ownerOf(attrobj);
  t_symbol *text = x ? bindingText(x, attrNameOf(attrobj)) : nullptr;
  if (!text) {
    if (count) *count = 0;
    return KERR_NONE;
  }
  if (text == empty()) return answerSym(count, atoms, empty());
  return answerSym(count, atoms, gensym((std::string(kPrefix) + text->s_name).c_str()));
}

t_zel_err setExpression(t_object *attrobj, t_object *, long count, t_atom *atoms) {
  t_object *x = ownerOf(attrobj);
  if (!x || count < 1 || !atoms || atom_gettype(atoms) != atomtype_sym) return KERR_NONE;
  const char *text = atom_getsym(atoms)->s_name;
  // sizeof counts the terminating zero, so this is the 11 characters of the prefix.
  const size_t n = sizeof kPrefix - 1;
  // The text themecolor.abc binds abc. Text without the prefix, including the empty symbol, turns
  // following off. The bare prefix is refused and changes nothing.
  if (std::strncmp(text, kPrefix, n) != 0) return setBinding(x, attrNameOf(attrobj), empty());
  if (!text[n]) return KERR_GENERIC;
  return setBinding(x, attrNameOf(attrobj), gensym(text + n));
}

// The per-object method named like the attribute.
void setterOverride(t_object *x, t_symbol *s, long argc, t_atom *argv) {
  object_attr_dynamiccolor_setter_override(x, s, argc, argv);
}

// Gives the object's own attribute the "dynamiccolor" and "expression"
// attribute-attributes and the object the per-object setter.
void ensureBindingAttrs(t_object *x, t_symbol *attr) {
  // The presence of "dynamiccolor" on the attribute is the mark that this work is done, so
  // repeated calls cost one lookup and add nothing twice.
  if (!x || !attr || object_attr_attr_get(x, attr, ps_dynamiccolor)) return;
  // The object needs its own copy of the attribute first. Otherwise the additions below, which
  // refer to this one object, would land on the attribute shared by the class.
  if (object_attr_enforcelocal(x, attr) != KERR_NONE) return;
  t_object *own = object_attr_get(x, attr);
  if (!own) return;
  // The two defaults differ on purpose of use: d is the class's name as declared, while deflt is
  // empty where that name does not apply to this object. "dynamiccolor" gets the first,
  // "expression" the second.
  t_symbol *d = classDefault(x, attr);
  t_symbol *deflt = defaultFor(x, attr, nullptr, nullptr, -1);
  // The accessors get back to the object through this entry, by way of ownerOf. Without it they
  // would report nothing and ignore what is set.
  object_obex_storeflags(own, ps_dynamiccolor_owner, x, 2);
  t_object *dc = attribute_new("dynamiccolor", ps_symbol, 0, zel::asMethod(getDynamiccolor),
                               zel::asMethod(setDynamiccolor));
  t_object *ex = attribute_new("expression", ps_symbol, 0, zel::asMethod(getExpression),
                               zel::asMethod(setExpression));
  // Both or neither: one half alone would mark the attribute as done or leave it without its saved
  // form.
  if (!dc || !ex) {
    if (dc) freeobject(dc);
    if (ex) freeobject(ex);
    return;
  }
  object_addattr_format(dc, "default", ps_symbol, 0, "s", d ? d : empty());
  // The expression carries the save mark, and addSavedEntry reads that same form back.
  // "dynamiccolor" is a second view of the same record.
  object_addattr_format(ex, "save", ps_long, 0, "l", (t_atom_long)1);
  // Spelled the way getExpression spells it, prefix included, so that value and default can be
  // compared as text.
  const std::string exdefault = deflt && deflt != empty() ? std::string(kPrefix) + deflt->s_name : std::string();
  object_addattr_format(ex, "default", ps_symbol, 0, "s", gensym(exdefault.c_str()));
  object_attr_addattr(x, attr, dc);
  object_attr_addattr(x, attr, ex);
  object_addmethod(x, zel::asMethod(setterOverride), attr->s_name, atomtype_gimme, 0);
}

// The inspector's extended accessors, methods of the class attribute.
t_zel_err getExt(t_object *attrobj, t_object *x, long *count, t_atom **atoms) {
  t_symbol *attr = attrNameOf(attrobj);
  if (!x || !count || !atoms) return KERR_GENERIC;
  if (!object_attr_attr_get(x, attr, ps_dynamiccolor)) return object_attr_getvalueof(x, attr, count, atoms);
  Record *r = recordOf(x, attr, true);
  if (!r) return -4;
  char allocated = 0;
  if (atom_alloc_array(6, count, atoms, &allocated) != KERR_NONE) return -4;
  jrgba_to_atoms(&r->regular, *atoms);
  atom_setsym(*atoms + 4, r->name ? r->name : empty());
  atom_setlong(*atoms + 5, r->on ? 1 : 0);
  *count = 6;
  return KERR_NONE;
}

// Tells the forms apart by count: four atoms are a plain colour and end the following, six are the
// layout of getExt, and one may be a fill dictionary. Where the attribute has no binding
// attributes yet, six atoms add them and other counts go to the ordinary setter.
t_zel_err setExt(t_object *attrobj, t_object *x, long count, t_atom *atoms) {
  t_symbol *attr = attrNameOf(attrobj);
  if (!x) return KERR_GENERIC;
  if (!object_attr_attr_get(x, attr, ps_dynamiccolor)) {
    if (count != 6) return object_attr_setvalueof(x, attr, count, atoms);
    ensureBindingAttrs(x, attr);
  }
  Record *r = recordOf(x, attr, true);
  if (!r) return -4;
  if (count == 4) {
    turnOff(x, attr, r);
    atoms_to_jrgba(4, atoms, &r->regular);
    makeLocal(x, attr);
  } else if (count == 6) {
    // The colour is taken even if the binding is to be on, as the one to return to later. The name
    // is bound before the flag is handled, so the final apply links the new name.
    atoms_to_jrgba(4, atoms, &r->regular);
    if (atom_gettype(atoms + 4) == atomtype_sym) bindTo(x, attr, r, atom_getsym(atoms + 4));
    if (atom_getlong(atoms + 5))
      r->on = 1;
    else
      turnOff(x, attr, r);
  } else if (count == 1 && atomisdictionary(atoms) && isFill(x, attr)) {
    // The record takes just the colour. The whole fill goes through object_style_fill_setvalueof,
    // and the apply below reads the resulting fill back and puts this colour into it.
    auto *d = static_cast<t_dictionary *>(atom_getobj(atoms));
    long n = 0;
    t_atom *c = nullptr;
    if (dictionary_getatoms(d, ps_color, &n, &c) == KERR_NONE) atoms_to_jrgba(n, c, &r->regular);
    makeLocal(x, attr);
    turnOff(x, attr, r);
    object_style_fill_setvalueof(x, attr, 1, atoms);
  } else {
    return KERR_GENERIC;
  }
  object_attr_dynamiccolor_apply(x, attr);
  return KERR_NONE;
}

// Adds one attribute named in the saved attribute-attributes to the list.
void addSavedEntry(t_object *x, t_hashtab *list, t_symbol *attr, t_dictionary *saved, bool in) {
  t_object *found = nullptr;
  // The first entry for a name stands. The host-only pass of runtimeList depends on this when it
  // meets names that the saved pass has already added.
  if (hashtab_lookup(list, attr, &found) == KERR_NONE) return;
  if (!classDefault(x, attr)) return;
  Record *r = newRecord(defaultFor(x, attr, nullptr, nullptr, in ? 1 : 0));
  if (!r) return;
  const bool bindAll = object_class(x)->flags & kClassBindAll;
  // A saved empty expression is the trace of following having been turned off against the default,
  // so the record starts off but keeps its name. Clearing the flag is enough, as this record has
  // not been linked yet.
  if (saved && (bindAll || (in && hostOnly(x, attr)))) {
    t_object *entry = nullptr;
    t_symbol *expr = nullptr;
    if (dictionary_getdictionary(saved, attr, &entry) == KERR_NONE && entry &&
        dictionary_getsym(reinterpret_cast<t_dictionary *>(entry), ps_expression, &expr) == KERR_NONE &&
        expr == empty())
      r->on = 0;
  }
  hashtab_storeflags(list, attr, reinterpret_cast<t_object *>(r), ownflag_memory);
}

// Lets patchlinecolor replace default_plcolor in a patcher's list, whichever comes first. If
// default_plcolor was added earlier, it is deleted when patchlinecolor arrives; if it comes later,
// true tells the caller to skip it. This test therefore also changes the list.
bool patcherException(t_object *x, t_hashtab *list, t_symbol *attr) {
  if (object_classname(x) != ps_jpatcher) return false;
  t_object *found = nullptr;
  if (attr == ps_patchlinecolor) hashtab_delete(list, ps_default_plcolor);
  return attr == ps_default_plcolor && hashtab_lookup(list, ps_patchlinecolor, &found) == KERR_NONE;
}

// The binding list of the object, built once with the dictionary it is
// made from.
t_hashtab *runtimeList(t_object *x, t_dictionary *d) {
  // An existing table is returned as it is. Any call that creates a record beforehand also creates
  // the table, and the pass over the dictionary below is then skipped.
  if (t_hashtab *list = bindings(x, false)) return list;
  t_hashtab *list = bindings(x, true);
  if (!list) return nullptr;
  t_class *c = object_class(x);
  t_object *savedobj = nullptr;
  if (d) dictionary_getdictionary(d, ps_saved_attribute_attributes, &savedobj);
  auto *saved = reinterpret_cast<t_dictionary *>(savedobj);
  const bool hasSaved = saved && dictionary_getentrycount(saved) > 0;
  bool in = inside(x);
  // A dictionary without saved attribute-attributes leads to the full pass over the attribute
  // names. With no dictionary at all, and a class that does not bind all, just the host-only names
  // remain, and those only inside the host or a device.
  const bool full = (c->flags & kClassBindAll) || (d && !hasSaved);
  if (full) {
    if (!(c->flags & kClassBindAll) && (c->flags & kClassHostOnly)) {
      if (!in) return list;
      in = true;
    }
    long n = 0;
    t_symbol **names = nullptr;
    object_attr_getnames(x, &n, &names);
    for (long i = 0; i < n; ++i) {
      t_symbol *attr = names[i];
      if (!classDefault(x, attr)) continue;
      t_object *found = nullptr;
      if (hashtab_lookup(list, attr, &found) == KERR_NONE || patcherException(x, list, attr)) continue;
      t_symbol *def = defaultFor(x, attr, nullptr, nullptr, in ? 1 : 0);
      if (!def || def == empty()) {
        // The null entry marks the name as seen without giving it a record, so
        // object_dynamiccolor_postprocess passes over it.
        hashtab_storeflags(list, attr, nullptr, ownflag_memory);
        continue;
      }
      Record *r = newRecord(def);
      if (!r) continue;
      hashtab_storeflags(list, attr, reinterpret_cast<t_object *>(r), ownflag_memory);
      // A host-only attribute gets its binding attributes just where it really follows; the others
      // get them at once.
      if (!hostOnly(x, attr) || (in && r->on)) ensureBindingAttrs(x, attr);
    }
    sysmem_freeptr(names);
    return list;
  }
  if (hasSaved) {
    long n = 0;
    t_symbol **keys = nullptr;
    if (dictionary_getkeys_ordered(saved, &n, &keys) == KERR_NONE) {
      for (long i = 0; i < n; ++i)
        if (!patcherException(x, list, keys[i])) addSavedEntry(x, list, keys[i], saved, in);
      dictionary_freekeys(saved, n, keys);
    }
  }
  // Host-only attributes are added here even if the saved data does not name them. The saved data
  // can still start one in the off state.
  if (in) {
    long n = 0;
    t_symbol **names = nullptr;
    object_attr_getnames(x, &n, &names);
    for (long i = 0; i < n; ++i) {
      if (!hostOnly(x, names[i])) continue;
      // The result of inside(x) is handed on, so the default is worked out without asking again
      // for each name.
      addSavedEntry(x, list, names[i], saved, in);
      if (Record *r = recordOf(x, names[i], false); r && r->on) ensureBindingAttrs(x, names[i]);
    }
    sysmem_freeptr(names);
  }
  return list;
}

// The atoms of D[key] in a value holder; false without that entry.
bool entryOf(t_dictionary *d, t_symbol *key, std::vector<t_atom> &out) {
  long n = 0;
  t_atom *a = nullptr;
  if (!d || !dictionary_hasentry(d, key) || dictionary_getatoms(d, key, &n, &a) != KERR_NONE) return false;
  out.assign(a, a + n);
  return true;
}

// The application version of what is being loaded is 8.1 or older (or
// unknown).
bool savedByOldVersion() {
  // The version is read from whatever is bound to this symbol at the time. With nothing bound the
  // answer is no; with a dictionary that lacks major or minor it is yes. Thus 7.9 and 8.1 count as
  // old, 8.2 does not.
  t_object *bound = ps_hashloader_appversion->s_thing;
  if (!bound) return false;
  auto *v = reinterpret_cast<t_dictionary *>(bound);
  t_atom_long major = -1, minor = -1;
  if (dictionary_getlong(v, ps_major, &major) != KERR_NONE ||
      dictionary_getlong(v, ps_minor, &minor) != KERR_NONE)
    return true;
  return major < 8 || (major == 8 && minor <= 1);
}

}  // namespace
}  // namespace zel::styles

using namespace zel::styles;

extern "C" {

// Registers one colour attribute. The attribute must already exist in the class, and its default
// colour name is expected on it from elsewhere, since this function does not set it. Option 1
// binds all attributes with a default, option 2 makes this attribute host-only.
t_zel_err class_attr_dynamiccolor_init(t_class *c, const char *attrname, long options) {
  t_object *attr = c && attrname ? class_attr_get(c, gensym(attrname)) : nullptr;
  if (!attr) return KERR_GENERIC;
  c->flags |= kClassDynamic;
  if (options == 1) c->flags |= kClassBindAll;
  if (options == 2) c->flags |= kClassHostOnly;
  // An alias loses its default, so classDefault answers null for it and no second record arises
  // for the same colour.
  if (object_attr_get(attr, ps_alias)) {
    object_deleteattr(attr, ps_dynamiccolor_default);
    return KERR_GENERIC;
  }
  // Added to the class attribute, so objects have these accessors before they get any binding
  // attributes of their own.
  object_addmethod(attr, zel::asMethod(getExt), "get_ext", atomtype_cant, 0);
  object_addmethod(attr, zel::asMethod(setExt), "set_ext", atomtype_cant, 0);
  if (options == 2) {
    auto *table = static_cast<t_hashtab *>(class_extra_lookup(c, ps_dynamiccolor_treloonly));
    // One table per class, made when the first host-only attribute is registered and shared by the
    // later ones.
    if (!table && (table = hashtab_new(0))) class_extra_store(c, ps_dynamiccolor_treloonly, reinterpret_cast<t_object *>(table));
    if (table) hashtab_storelong(table, gensym(attrname), 1);
  }
  class_attr_addattr_format(c, attrname, "attr_attr_save", ps_long, 0, "l", (t_atom_long)1);
  return KERR_NONE;
}

long object_attr_dynamiccolor_supported(t_object *x, t_symbol *attr) { return x && classDefault(x, attr) ? 1 : 0; }

t_symbol *object_attr_dynamiccolor_getdefault_ext_plus(t_object *x, t_symbol *attr, long *hasdefault, long *hostonly,
                                                       long context) {
  // Cleared first because defaultFor writes them just when it finds something: 1 for a default, 2
  // for a host-only attribute.
  if (hasdefault) *hasdefault = 0;
  if (hostonly) *hostonly = 0;
  return x && attr ? defaultFor(x, attr, hasdefault, hostonly, context) : nullptr;
}

long object_attr_dynamiccolor_geton(t_object *x, t_symbol *attr) {
  Record *r = x ? recordOf(x, attr, false) : nullptr;
  return r && r->on ? 1 : 0;
}

// Changes the record but neither links nor repaints on turning on; that takes a following
// object_attr_dynamiccolor_apply or a link by the caller.
t_zel_err object_attr_dynamiccolor_seton(t_object *x, t_symbol *attr, long on) {
  if (!x || !classDefault(x, attr)) return KERR_GENERIC;
  Record *r = recordOf(x, attr, true);
  if (!r) return -4;
  // The kind of fill is noted on the step from off to on, before the theme colour takes the fill
  // over. A repeated call while on must not record the followed fill instead.
  if (on && !r->on && isFill(x, attr)) {
    t_fillspec fs{};
    if (object_attr_getfillspec(x, attr, &fs) == KERR_NONE) r->fillkind = fs.type ? 1 : 0;
  }
  if (on)
    r->on = 1;
  else
    turnOff(x, attr, r);
  return KERR_NONE;
}

t_symbol *object_attr_dynamiccolor_getname(t_object *x, t_symbol *attr) {
  Record *r = x ? recordOf(x, attr, false) : nullptr;
  return r ? r->name : nullptr;
}

// Renames the binding and leaves the on flag alone. A null name is stored as the empty symbol.
t_zel_err object_attr_dynamiccolor_setname(t_object *x, t_symbol *attr, t_symbol *name) {
  if (!x || !classDefault(x, attr)) return KERR_GENERIC;
  Record *r = recordOf(x, attr, true);
  if (!r) return -4;
  bindTo(x, attr, r, name ? name : empty());
  return KERR_NONE;
}

t_zel_err object_attr_dynamiccolor_getregularrgba(t_object *x, t_symbol *attr, t_jrgba *c) {
  if (!x || !c || !classDefault(x, attr)) return KERR_GENERIC;
  Record *r = recordOf(x, attr, true);
  if (!r) return -4;
  // An inherited global-style colour is the regular colour while off.
  if (!r->on) {
    // The attribute may be tied to a style attribute of another name through "stylemap"; without
    // one, its own name is tested.
    t_symbol *mapped = attrAttrSym(class_attr_get(object_class(x), attr), "stylemap");
    t_symbol *styled = mapped && mapped != empty() ? mapped : attr;
    if (isGlobalStyleAttr(styled) && object_attr_getinherited(x, attr)) {
      // The value found is also written into the record. A fill that comes as an object is passed
      // over, and the stored colour is answered instead.
      Value v;
      if (object_attr_getvalueof(x, attr, &v.n, &v.a) == KERR_NONE && v.n >= 3 &&
          atom_gettype(v.a) != atomtype_obj)
        atoms_to_jrgba(v.n, v.a, &r->regular);
    }
  }
  *c = r->regular;
  return KERR_NONE;
}

t_zel_err object_attr_dynamiccolor_setregularrgba(t_object *x, t_symbol *attr, const t_jrgba *c) {
  if (!x || !c || !classDefault(x, attr)) return KERR_GENERIC;
  Record *r = recordOf(x, attr, true);
  if (!r) return -4;
  // Only the record changes here. The new colour becomes visible at the next apply while following
  // is off.
  r->regular = *c;
  makeLocal(x, attr);
  return KERR_NONE;
}

t_zel_err object_attr_dynamiccolor_getregular(t_object *x, t_symbol *attr, long *count, t_atom **atoms) {
  t_jrgba c;
  if (t_zel_err err = object_attr_dynamiccolor_getregularrgba(x, attr, &c)) return err;
  char allocated = 0;
  if (!count || !atoms || atom_alloc_array(4, count, atoms, &allocated) != KERR_NONE) return -4;
  jrgba_to_atoms(&c, *atoms);
  *count = 4;
  return KERR_NONE;
}

t_zel_err object_attr_dynamiccolor_setregular(t_object *x, t_symbol *attr, long count, t_atom *atoms) {
  t_jrgba c;
  // Atoms that are no colour are refused before the record is touched.
  if (atoms_to_jrgba(count, atoms, &c) != KERR_NONE) return KERR_GENERIC;
  return object_attr_dynamiccolor_setregularrgba(x, attr, &c);
}

t_symbol *dynamiccolor_humanname_to_colorname(t_symbol *label) { return colourName(label); }

t_symbol *dynamiccolor_colorname_to_humanname(t_symbol *name) {
  t_symbol *label = jcolor_getlabel(jcolor_lookup(name));
  return label ? label : name;
}

void dynamiccolor_rgba_from_colorname(t_jrgba *c, t_symbol *name) {
  if (c && jcolor_getcolor(name, c, nullptr) != KERR_NONE) *c = {0, 0, 0, 0};
}

t_symbol *object_attr_dynamiccolor_gethumanname(t_object *x, t_symbol *attr) {
  t_symbol *name = object_attr_dynamiccolor_getname(x, attr);
  return name ? dynamiccolor_colorname_to_humanname(name) : nullptr;
}

// Brings the attribute into line with its record, and does not create one. While on, it makes the
// link and writes no value itself. While off, it drops the link before it writes the regular
// colour, so the theme no longer drives the attribute.
t_zel_err object_attr_dynamiccolor_apply(t_object *x, t_symbol *attr) {
  Record *r = x ? recordOf(x, attr, false) : nullptr;
  if (!r) return KERR_GENERIC;
  if (r->on && r->name && r->name != empty()) {
    jcolor_linkcolor_fromdynamic(x, r->name, attr);
    return KERR_NONE;
  }
  if (r->name && r->name != empty()) jcolor_unlinkcolor_fromdynamic(x, r->name, attr);
  t_atom c[4];
  jrgba_to_atoms(&r->regular, c);
  if (!isFill(x, attr)) return object_attr_setvalueof(x, attr, 4, c);
  t_fillspec fs{};
  // Starts from the present fill and replaces its colour, so the other parts of the specification
  // stay.
  object_attr_getfillspec(x, attr, &fs);
  fs.color = r->regular;
  // Puts back the kind of fill noted when following began: a remembered 1 makes it a gradient
  // again. The reset to -1 leaves later applies with the kind of fill they find.
  if (r->fillkind >= 0) {
    fs.type = r->fillkind;
    r->fillkind = -1;
  }
  t_dictionary *d = dictionary_new();
  if (!d) return -4;
  fillspec_setdictionary(&fs, d);
  t_atom a;
  atom_setobj(&a, d);
  const t_zel_err err = object_attr_setvalueof(x, attr, 1, &a);
  freeobject(reinterpret_cast<t_object *>(d));
  return err;
}

// Called with a value on its way into the attribute. 1 means it was a colour name and has been
// dealt with, so there is nothing to store; 0 lets the caller store the atoms as usual.
long object_attr_dynamiccolor_setsym_setup(t_object *x, t_symbol *attr, long count, t_atom *atoms) {
  if (!x || !attr || !classDefault(x, attr)) return 0;
  if (count == 1 && atoms && atom_gettype(atoms) == atomtype_sym) {
    if (!object_attr_attr_get(x, attr, ps_dynamiccolor)) ensureBindingAttrs(x, attr);
    Record *r = recordOf(x, attr, true);
    if (!r) return 0;
    t_symbol *name = atom_getsym(atoms);
    // An empty name ends the following without an apply, so the colour now showing stays.
    if (name == empty()) {
      turnOff(x, attr, r);
      return 1;
    }
    // Goes through seton before the flag is set, because seton notes the kind of fill only while
    // the record is still off.
    if (!r->on && isFill(x, attr)) object_attr_dynamiccolor_seton(x, attr, 1);
    bindTo(x, attr, r, name);
    r->on = 1;
    jcolor_linkcolor_fromdynamic(x, r->name, attr);
    return 1;
  }
  // A colour other than the bound one ends the following; the caller then
  // stores it. The bound colour itself arrives whenever the theme applies it.
  if (Record *r = recordOf(x, attr, false); r && r->on && !sameAsTheme(r->name, count, atoms)) {
    // A fill dictionary is a single atom and so can never match in sameColour. It is let through
    // with the binding unchanged.
    if (count == 1 && atoms && atomisdictionary(atoms)) return 0;
    turnOff(x, attr, r);
    atoms_to_jrgba(count, atoms, &r->regular);
  }
  return 0;
}

t_zel_err object_attr_dynamiccolor_setter_override(t_object *x, t_symbol *attr, long count, t_atom *atoms) {
  if (!x || !classDefault(x, attr)) return KERR_GENERIC;
  Record *r = recordOf(x, attr, true);
  if (!r) return -4;
  if (count == 1 && atoms && atom_gettype(atoms) == atomtype_sym) {
    if (!r->on && isFill(x, attr)) object_attr_dynamiccolor_seton(x, attr, 1);
    bindTo(x, attr, r, atom_getsym(atoms));
    r->on = 1;
  } else {
    // Missing components come from the regular colour, but a missing alpha becomes 1. With 0.2 0.4
    // 0.6 stored, the single argument 1 gives 1 0.4 0.6 1.
    double v[4] = {r->regular.red, r->regular.green, r->regular.blue, 1};
    for (long i = 0; i < 4 && i < count && atoms; ++i) v[i] = atom_getfloat(atoms + i);
    if (count == 3) v[3] = 1;
    r->regular = {v[0], v[1], v[2], v[3]};
    turnOff(x, attr, r);
    makeLocal(x, attr);
  }
  return object_attr_dynamiccolor_apply(x, attr);
}

long object_attr_dynamiccolor_equalsdefault(t_object *x, t_symbol *attr) {
  t_symbol *d = x ? effectiveDefault(x, attr) : nullptr;
  if (!d || d == empty()) return 0;
  Record *r = recordOf(x, attr, false);
  // The name alone is not enough: a record that is off does not equal the default, even if it
  // still holds that name.
  return r && r->on && r->name == d ? 1 : 0;
}

t_zel_err object_attr_dynamiccolor_getdefaultatoms(t_object *x, t_symbol *attr, long *count, t_atom **atoms) {
  t_symbol *d = x ? effectiveDefault(x, attr) : nullptr;
  if (!d || d == empty() || !count || !atoms) return KERR_GENERIC;
  t_jrgba c;
  dynamiccolor_rgba_from_colorname(&c, d);
  char allocated = 0;
  if (atom_alloc_array(6, count, atoms, &allocated) != KERR_NONE) return -4;
  jrgba_to_atoms(&c, *atoms);
  // The same six-atom layout as getExt, with the flag on, so the result can be handed to setExt to
  // restore the default.
  atom_setsym(*atoms + 4, d);
  atom_setlong(*atoms + 5, 1);
  *count = 6;
  return KERR_NONE;
}

// The length of the answer tells the state. Without a default it is the ordinary value. Without
// binding attributes it is the value plus the symbol "dynamiccolor", five atoms for a four-part
// colour, or that symbol alone for a fill. Otherwise it is twelve atoms: regular colour 0 to 3,
// name 4, on flag 5, theme colour 6 to 9, label 10, kind of fill 11.
t_zel_err object_attr_dynamiccolor_getatomsforinspector(t_object *x, t_symbol *attr, long *count, t_atom **atoms) {
  if (!x || !attr || !count || !atoms) return KERR_GENERIC;
  const bool fill = isFill(x, attr);
  if (!classDefault(x, attr)) return object_attr_getvalueof(x, attr, count, atoms);
  if (!object_attr_attr_get(x, attr, ps_dynamiccolor)) {
    Value v;
    if (!fill) object_attr_getvalueof(x, attr, &v.n, &v.a);
    char allocated = 0;
    const long n = fill ? 1 : v.n + 1;
    if (atom_alloc_array(n, count, atoms, &allocated) != KERR_NONE) return -4;
    for (long i = 0; i < v.n; ++i) (*atoms)[i] = v.a[i];
    atom_setsym(*atoms + n - 1, ps_dynamiccolor);
    *count = n;
    return KERR_NONE;
  }
  Record *r = recordOf(x, attr, true);
  if (!r) return -4;
  char allocated = 0;
  if (atom_alloc_array(12, count, atoms, &allocated) != KERR_NONE) return -4;
  t_atom *a = *atoms;
  jrgba_to_atoms(&r->regular, a);
  atom_setsym(a + 4, r->name ? r->name : empty());
  atom_setlong(a + 5, r->on ? 1 : 0);
  t_jrgba theme;
  dynamiccolor_rgba_from_colorname(&theme, r->name);
  jrgba_to_atoms(&theme, a + 6);
  atom_setsym(a + 10, r->name ? dynamiccolor_colorname_to_humanname(r->name) : empty());
  atom_setlong(a + 11, r->fillkind);
  *count = 12;
  return KERR_NONE;
}

void dynamiccolor_process_saved_attr_attributes(t_object *x, t_dictionary *saved) {
  if (!x || !saved) return;
  // An object of a class without dynamic colours hands the saved data to its box, if that is a
  // newobj. The test against x keeps an object that is its own box from recursing without end.
  if (!(object_class(x)->flags & kClassDynamic)) {
    t_object *box = nullptr;
    object_obex_lookup(x, ps_pound_B, &box);
    if (box && box != x && object_classname(box) == ps_newobj)
      dynamiccolor_process_saved_attr_attributes(box, saved);
    return;
  }
  long n = 0;
  t_symbol **keys = nullptr;
  if (dictionary_getkeys_ordered(saved, &n, &keys) != KERR_NONE) return;
  for (long i = 0; i < n; ++i)
    if (classDefault(x, keys[i])) ensureBindingAttrs(x, keys[i]);
  dictionary_freekeys(saved, n, keys);
}

// Settles each record against the dictionary the object was made from. With no saved colour the
// attribute goes on following. A saved colour equal to the theme's does too, while a different one
// becomes the regular colour and ends the following.
void object_dynamiccolor_postprocess(t_object *x, struct _dictionary *d) {
  if (!x || !(object_class(x)->flags & kClassDynamic)) return;
  t_hashtab *list = runtimeList(x, d);
  if (!list) return;
  const bool patcher = object_classname(x) == ps_jpatcher;
  long n = 0;
  t_symbol **keys = nullptr;
  hashtab_getkeys(list, &n, &keys);
  for (long i = 0; i < n; ++i) {
    t_symbol *attr = keys[i];
    Record *r = recordOf(x, attr, false);
    if (!r) continue;
    t_jrgba theme;
    dynamiccolor_rgba_from_colorname(&theme, r->name);
    t_symbol *key = attr;
    // In a patcher the dictionary keys are shifted by one role: locked_bgcolor is read from
    // bgcolor, and bgcolor from default_bgcolor.
    if (patcher && attr == ps_locked_bgcolor) key = ps_bgcolor;
    if (patcher && attr == ps_bgcolor) key = ps_default_bgcolor;
    std::vector<t_atom> saved;
    bool has = entryOf(d, key, saved);
    bool forced = false;
    if (!has && d) {
      if (key == ps_bgfillcolor) {
        // Without its own entry, bgfillcolor takes a saved bgcolor as its colour. Failing that,
        // gradient entries stop the following, and the block below then looks at the fill the
        // object has now.
        if (entryOf(d, ps_bgcolor, saved)) {
          has = true;
        } else if (dictionary_hasentry(d, ps_proportion) || dictionary_hasentry(d, ps_grad1)) {
          r->on = 0;
        } else if (object_classname(x) == ps_panel && inside(x) && savedByOldVersion()) {
          r->on = 0;
          makeLocal(x, attr);
          forced = true;
        }
      }
      // For a fill that does not follow and has no entry, the present fill stands in for the saved
      // one. A solid fill supplies its colour; any other kind is left entirely as it is.
      if (!has && !forced && (!r->on || !r->name || r->name == empty()) && isFill(x, attr)) {
        t_fillspec fs{};
        if (object_attr_getfillspec(x, attr, &fs) == KERR_NONE) {
          if (fs.type) {
            forced = true;
          } else {
            t_atom c[4];
            jrgba_to_atoms(&fs.color, c);
            saved.assign(c, c + 4);
            has = true;
          }
        }
      }
    }
    if (forced) {
      turnOff(x, attr, r);
      continue;
    }
    t_object *bound = object_attr_attr_get(x, attr, ps_dynamiccolor);
    t_symbol *boundDefault = bound ? attrAttrSym(bound, "default") : nullptr;
    // A binding to something other than the class default keeps its on or off state. The saved
    // colour is not weighed against it.
    if (bound && boundDefault != r->name) {
      r->regular = theme;
    } else if (has) {
      // Fewer than three atoms, such as a fill dictionary, are no colour and leave the regular
      // colour alone.
      if (saved.size() >= 3) atoms_to_jrgba(static_cast<long>(saved.size()), saved.data(), &r->regular);
      // A saved value that equals the stored default for this attribute was not chosen for this
      // object, so following goes on.
      if (object_attr_get(x, key) && object_attr_attr_get(x, key, ps_defaultname) &&
          defaults_comparevalue(x, key)) {
        r->regular = theme;
      } else if (!sameColour(static_cast<long>(saved.size()), saved.data(), theme)) {
        bool legacy = false;
        // A colour saved under an earlier value of the theme colour still counts as following. The
        // name is looked up without its 6-character prefix, so trelo_abc is sought as abc.
        if (r->name && !std::strncmp(r->name->s_name, "trelo_", 6))
          if (const t_jrgba *old = zel::parameters::param_global_get_legacy_rgba(nullptr, r->name->s_name + 6))
            legacy = sameColour(static_cast<long>(saved.size()), saved.data(), *old);
        if (!legacy) turnOff(x, attr, r);
      }
    } else {
      r->regular = theme;
    }
    // For a record that is off nothing is written, and the loaded value stands.
    if (r->on) {
      jcolor_linkcolor_fromdynamic(x, r->name, attr);
      if (r->name != effectiveDefault(x, attr)) object_attr_dynamiccolor_apply(x, attr);
    }
  }
  sysmem_freeptr(keys);
}

}  // extern "C"
