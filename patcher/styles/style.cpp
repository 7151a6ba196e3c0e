// The style object and its tables: a style is a named set of attribute
// values, one per attribute ("default") or one per class, with a parent
// name. A patcher's table is keyed "%p|||%s" (the patcher's address only
// separates patchers in memory and is never saved; the table is freed with
// the patcher, so a new patcher at a reused address starts without styles).
// The library and factory tables are keyed by plain names. The global style
// ends every chain.

#include "patcher/styles/style_internal.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/class_registration.h"
#include "zel/dictionary_access.h"
#include "zel/filekind.h"
#include "zel/host/attr.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/interface.h"
#include "zel/jbox.h"
#include "zel/obex.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/post.h"
#include "zel/sysmem.h"

namespace zel::styles {
namespace {

// Null until style_initclass has run. Until then style_new() makes nothing and asStyle() accepts
// nothing, so the functions below return without effect.
t_class *g_styleClass = nullptr;
t_class *g_inheritabClass = nullptr;
t_hashtab *g_library = nullptr;
t_hashtab *g_factory = nullptr;
// The last table style_lookup() tries, after the library or patcher table and the factory table,
// also by plain name.
t_hashtab *g_greenroom = nullptr;
// Held here and not entered in a table, so style_getparent() must treat its name as a special
// case.
t_object *g_global = nullptr;

// The rows serve twice: makeStyleClass() makes an attribute of each name, and style_resetdefault()
// stores each colour in the global style. Components run from 0 to 1, so 74 / 255. is about 0.29.
// There must be exactly kTableColours rows, as a missing one would be filled with a null name and
// then handed to strcmp.
const TableColour kTable[kTableColours] = {
    {"bgcolor", "Object Background Color", "rect_fill", {74 / 255., 79 / 255., 77 / 255., 1}},
    {"color", "Object Color", nullptr, {205 / 255., 229 / 255., 232 / 255., 1}},
    {"elementcolor", "Object Element Color", "circle_frame", {96 / 255., 98 / 255., 102 / 255., 1}},
    {"accentcolor", "Object Accent Color", "horizontal_lines", {125 / 255., 127 / 255., 132 / 255., 1}},
    {"selectioncolor", "Object Selection Color", "rect_fill", {208 / 255., 219 / 255., 89 / 255., 1}},
    {"textcolor", "Comment Text Color", "text_letter", {0, 0, 0, 1}},
    {"darkcolor", "Dark Color", nullptr, {0, 0, 0, 1}},
    {"textcolor_inverse", "Object Text Color", "text_letter", {235 / 255., 234 / 255., 238 / 255., 1}},
    {"lightcolor", "Light Color", nullptr, {235 / 255., 234 / 255., 238 / 255., 1}},
    {"patchlinecolor", "Patchline Color", "diagonal_line", {0.65, 0.65, 0.65, 0.9}},
    {"clearcolor", "Comment Background Color", "rect_fill", {1, 1, 1, 0}},
    {"locked_bgcolor", "Locked Patcher Background Color", "rect_fill", {0.88, 0.88, 0.86, 1}},
    {"bubble_outlinecolor", "Bubble Outline Color", "circle_frame", {0.75, 0.75, 0.75, 1}},
    {"bubble_bgcolor", "Bubble Background Color", "circle_fill", {1, 1, 1, 1}},
    {"stripecolor", "Background Stripe Color", "rect_fill", {79 / 255., 81 / 255., 79 / 255., 1}},
    {"editing_bgcolor", "Unlocked Patcher Background Color", "rect_fill", {0.88, 0.88, 0.86, 1}},
};

// ---- the inheritance table ----

void inheritab_free(Inheritab *x) {
  if (x->flags) freeobject(reinterpret_cast<t_object *>(x->flags));
  if (x->fills) freeobject(reinterpret_cast<t_object *>(x->fills));
  x->flags = x->fills = nullptr;
}

void initInheritabClass() {
  g_inheritabClass =
      class_new("inheritab", nullptr, zel::asMethod(inheritab_free), sizeof(Inheritab), nullptr, 0);
  class_register(ps_nobox, g_inheritabClass);
}

// ---- the style class ----

void style_free(Style *x) {
  if (x->values) freeobject(reinterpret_cast<t_object *>(x->values));
  x->values = nullptr;
}

void *style_class_new(t_symbol *name) { return style_new(name); }

// Serves both "parentstyle" and "style", which are two names for the same field. A style without a
// parent gives the empty symbol, so the caller gets one atom in any case but failed allocation.
t_zel_err getParentAttr(Style *x, t_object *, long *count, t_atom **atoms) {
  char made = 0;
  if (atom_alloc(count, atoms, &made) != KERR_NONE) return KERR_OUTOFMEM;
  atom_setsym(*atoms, x->parent ? x->parent : empty());
  return KERR_NONE;
}

// Anything but a symbol clears the parent. The name is stored without a lookup; style_getparent()
// resolves it at each call, so the parent may be added or replaced later.
t_zel_err setParentAttr(Style *x, t_object *, long count, t_atom *atoms) {
  x->parent = count > 0 && atom_gettype(atoms) == atomtype_sym ? atom_getsym(atoms) : empty();
  return KERR_NONE;
}

// Bit 1 of the flags says that the style defines the attribute itself. The return code is the same
// either way, so a caller must look at the result pointer to know.
t_zel_err style_attrlookup(Style *x, t_symbol *attr, t_object **out) {
  if (out) *out = inheritab_getflags(&x->ob, attr) & 1 ? &x->ob : nullptr;
  return KERR_NONE;
}

t_zel_err style_getparent(Style *x, t_object *asking, t_object **out) {
  if (!out) return KERR_GENERIC;
  *out = nullptr;
  if (!x->parent || x->parent == empty()) return KERR_GENERIC;
  // The global style is in none of the tables, so a lookup would miss it. Its own parent is empty,
  // and the error returned for that is what ends a chain.
  if (x->parent == ps_global) {
    *out = g_global;
    return KERR_NONE;
  }
  (void)asking;
  // A style records no owning patcher: its parents come from the
  // application and factory tables.
  *out = style_lookup(&x->ob, x->parent);
  return *out ? KERR_NONE : KERR_GENERIC;
}

void *style_notify(Style *, t_symbol *, t_symbol *, void *, void *) { return nullptr; }

// The attributes made here share one getter and one setter and name no field of Style: the values
// live in the style's dictionary.
void addStyleAttr(t_class *c, const char *name, const char *type) {
  class_addattr(
      c, attribute_new(name, gensym(type), 0, zel::asMethod(object_style_getter), zel::asMethod(object_style_setter)));
}

void addColourAttr(t_class *c, const char *name, bool rgba) {
  addStyleAttr(c, name, "float64");
  class_attr_addattr_format(c, name, "paint", ps_long, 0, "l", (t_atom_long)1);
  if (rgba) class_attr_addattr_format(c, name, "style", ps_symbol, 0, "s", ps_rgba);
}

t_class *makeStyleClass() {
  t_class *c = class_new("style", zel::asMethod(style_class_new), zel::asMethod(style_free),
                         sizeof(Style), nullptr, atomtype_sym, 0);
  if (!c) return nullptr;
  // inheritabOf() keeps its table in the object's obex, so the class must know where that is
  // before the first style is made.
  class_obexoffset_set(c, offsetof(Style, obex));
  addStyleAttr(c, "fontname", "symbol");
  addStyleAttr(c, "fontsize", "float64");
  addStyleAttr(c, "fontface", "char");
  addStyleAttr(c, "textjustification", "char");
  addStyleAttr(c, "centerjust", "char");
  for (const TableColour &t : kTable) {
    const char *n = t.name;
    // These five colours get the "paint" mark but no "rgba" style. They are picked by name, so
    // renaming a row of the colour table needs the same change here.
    const bool plain = !std::strcmp(n, "clearcolor") || !std::strcmp(n, "locked_bgcolor") ||
                       !std::strcmp(n, "editing_bgcolor") || !std::strcmp(n, "lightcolor") ||
                       !std::strcmp(n, "darkcolor");
    addColourAttr(c, n, !plain);
  }
  addFillAttributesToStyleClass(c);
  addColourAttr(c, "gradientcolor", true);
  addColourAttr(c, "bordercolor", true);
  class_addattr(c, attribute_new("parentstyle", ps_symbol, 512, zel::asMethod(getParentAttr),
                                 zel::asMethod(setParentAttr)));
  class_addattr(c, attribute_new("style", ps_symbol, 0, zel::asMethod(getParentAttr),
                                 zel::asMethod(setParentAttr)));
  class_addmethod(c, zel::asMethod(style_notify), "notify", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(style_appendtodictionary), "appendtodictionary", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(style_attrlookup), "style_attrlookup", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(style_getparent), "style_getparent", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(style_setvalueof), "style_setvalueof", atomtype_cant, 0);
  // Hooks from elsewhere add to the class here, before class_register completes it. The caller
  // stores the result in g_styleClass, and no style can be created until it has.
  run_class_registration(c);
  class_register(ps_nobox, c);
  return c;
}

void initglobal() {
  // Assigned before the reset, because style_resetdefault() returns at once while g_global is
  // null.
  g_global = style_new(ps_global);
  style_resetdefault();
  // The application object may come later; the style ignores its notices.
  if (t_object *app = ps_zel->s_thing) object_attach_byptr(g_global, app);
}

// The address part of a patcher key, or null for a plain name.
bool keyBelongsTo(t_symbol *key, t_object *context) {
  // Without a context the answer is yes for plain names only. With one, the part before the
  // separator must be that patcher's address, printed in the same "%p" form as in hashKey().
  const char *sep = std::strstr(key->s_name, "|||");
  if (!context) return sep == nullptr;
  if (!sep) return false;
  char prefix[64];
  std::snprintf(prefix, sizeof prefix, "%p", static_cast<void *>(context));
  // The lengths are compared too; otherwise the address 0x10 would also match a key that starts
  // with 0x1012.
  return std::strlen(prefix) == static_cast<size_t>(sep - key->s_name) &&
         std::strncmp(prefix, key->s_name, sep - key->s_name) == 0;
}

// For the key "0x7f10|||Warm" this gives "Warm"; the 3 is the length of the separator. A plain
// name comes back unchanged.
t_symbol *plainName(t_symbol *key) {
  const char *sep = std::strstr(key->s_name, "|||");
  return sep ? gensym(sep + 3) : key;
}

// The table is kept in the patcher's obex. Without create the result may be null, meaning that the
// patcher has no styles yet; if the new table cannot be stored, it is freed and null is returned
// as well.
t_hashtab *patcherTable(t_object *patcher, bool create) {
  t_object *table = nullptr;
  object_obex_lookup(patcher, ps___styletab__, &table);
  if (table || !create) return reinterpret_cast<t_hashtab *>(table);
  t_hashtab *made = hashtab_new(0);
  if (made && object_obex_store(patcher, ps___styletab__, reinterpret_cast<t_object *>(made)) != KERR_NONE) {
    freeobject(reinterpret_cast<t_object *>(made));
    made = nullptr;
  }
  return made;
}


// Marks as defined each attribute found in the destination's dictionary, so it must run after that
// dictionary has been replaced. Without the flag style_getvalueof() refuses the value even though
// it is there.
void copyDefined(Style *source, Style *destination) {
  long n = 0;
  t_symbol **keys = nullptr;
  dictionary_getkeys(destination->values, &n, &keys);
  for (long i = 0; i < n; ++i) inheritab_setflag(&destination->ob, keys[i], 1, 1, nullptr);
  if (keys) dictionary_freekeys(destination->values, n, keys);
  (void)source;
}

// Four atoms read from one value of a style, for comparing.
struct Read {
  // A buffer of four atoms suits a colour, and style_getvalueof() answers a dictionary with its
  // plain colour when it is offered exactly four. A longer value, say of six atoms, comes in an
  // allocated block instead, which the destructor recognises by its address and frees. Do not copy
  // a Read: the pointer would still name the first one's buffer or be freed twice.
  t_atom buf[4];
  t_atom *atoms = buf;
  long count = 4;
  t_zel_err err;
  Read(t_object *style, t_symbol *attr, t_symbol *key) {
    err = style_getvalueof(style, attr, attr, key, &count, &atoms, nullptr);
  }
  ~Read() {
    if (atoms != buf) sysmem_freeptr(atoms);
  }
};

bool sameValue(t_object *a, t_object *b, t_symbol *attr, t_symbol *ka, t_symbol *kb) {
  Read ra(a, attr, ka), rb(b, attr, kb);
  if (ra.err != rb.err) return false;
  // Two values that cannot be read, for the same error, count as equal.
  if (ra.err) return true;
  if (ra.count != rb.count) return false;
  if (ra.count == 1 && atomisdictionary(ra.atoms) && atomisdictionary(rb.atoms)) return true;
  // Four atoms are compared as a colour, with the tolerance of style_color_equal(), and not atom
  // by atom.
  if (ra.count == 4) return style_color_equal(ra.atoms, rb.atoms) != 0;
  for (long i = 0; i < ra.count; ++i)
    if (!atom_equal(ra.atoms + i, rb.atoms + i)) return false;
  return true;
}

// Sorting makes the comparison independent of the order in which two dictionaries were filled. The
// keys are given back with dictionary_freekeys, using the count returned here.
long sortedKeys(t_dictionary *d, t_symbol ***keys) {
  long n = 0;
  *keys = nullptr;
  dictionary_getkeys(d, &n, keys);
  if (n > 1) symbolarray_sort(n, *keys);
  return n;
}

bool entriesEqual(t_object *a, t_object *b, t_symbol *attr, t_dictionary *ea, t_dictionary *eb) {
  t_symbol **ka = nullptr, **kb = nullptr;
  const long na = sortedKeys(ea, &ka), nb = sortedKeys(eb, &kb);
  bool same = na == nb;
  for (long i = 0; same && i < na; ++i) same = sameValue(a, b, attr, ka[i], kb[i]);
  if (ka) dictionary_freekeys(ea, na, ka);
  if (kb) dictionary_freekeys(eb, nb, kb);
  return same;
}

// Null when there is no such entry. The dictionary still belongs to the one it was found in and
// must not be freed.
t_dictionary *subOf(t_dictionary *d, t_symbol *key) {
  t_object *sub = nullptr;
  dictionary_getdictionary(d, key, &sub);
  return reinterpret_cast<t_dictionary *>(sub);
}

}  // namespace

const TableColour *colourTable() { return kTable; }
// The same colours as the "elementcolor" and "bgcolor" rows of the table, written out again for
// the default gradient. A change of one should be made in the other as well.
const double kDefaultElement[4] = {96 / 255., 98 / 255., 102 / 255., 1};
const double kDefaultBackground[4] = {74 / 255., 79 / 255., 77 / 255., 1};

t_class *styleClass() { return g_styleClass; }

Style *asStyle(t_object *x) {
  // The check for a freed object comes before its class is read, since object_class needs a live
  // object.
  return x && g_styleClass && !object_isnogood(x) && object_class(x) == g_styleClass ? reinterpret_cast<Style *>(x)
                                                                                     : nullptr;
}

// Works for any object, not just styles. Without create it is a plain lookup that may give null;
// with it, an empty table is made and stored in the object's obex, and freed again if it cannot be
// stored.
Inheritab *inheritabOf(t_object *x, bool create) {
  if (!x) return nullptr;
  t_object *found = nullptr;
  object_obex_lookup(x, ps_inheritab, &found);
  if (found || !create || !g_inheritabClass) return reinterpret_cast<Inheritab *>(found);
  auto *made = static_cast<Inheritab *>(object_alloc(g_inheritabClass));
  if (!made) return nullptr;
  made->flags = made->fills = nullptr;
  if (object_obex_store(x, ps_inheritab, &made->ob) != KERR_NONE) {
    freeobject(&made->ob);
    return nullptr;
  }
  return made;
}

t_hashtab *libraryTable() { return g_library; }
t_hashtab *factoryTable() { return g_factory; }
t_hashtab *greenroomTable() { return g_greenroom; }

void appendColour(t_dictionary *d, t_symbol *key, const double rgba[4]) {
  t_atom a[4];
  for (int i = 0; i < 4; ++i) atom_setfloat(a + i, rgba[i]);
  dictionary_appendatoms(d, key, 4, a);
}

// A single atom and a list use different calls. A count of zero or less adds no entry, so the key
// stays as it was.
void appendCopy(t_dictionary *d, t_symbol *key, long count, const t_atom *atoms) {
  if (count == 1)
    dictionary_appendatom_flags(d, key, atoms, dictflag_clone);
  else if (count > 1)
    dictionary_appendatoms_flags(d, key, count, atoms, dictflag_clone);
}

// The caller owns the new dictionary and frees it.
t_dictionary *defaultGradient() {
  t_dictionary *d = dictionary_new();
  if (!d) return nullptr;
  dictionary_appendsym(d, ps_type, ps_gradient);
  appendColour(d, ps_color1, kDefaultElement);
  appendColour(d, ps_color2, kDefaultBackground);
  // The plain colour repeats the second gradient colour. Readers that cannot use a gradient ask
  // for this entry, as style_getvalueof() does when a colour is wanted.
  appendColour(d, ps_color, kDefaultBackground);
  dictionary_appendfloat(d, ps_angle, 270);
  dictionary_appendfloat(d, ps_proportion, 0.39);
  return d;
}

}  // namespace zel::styles

using namespace zel::styles;

extern "C" {

void style_initclass(void) {
  if (g_styleClass) return;
  attribute_setstylegetters(zel::asMethod(object_style_getter),
                            zel::asMethod(fillDictionaryGetter));
  // Comes before any style, because style_new() fails if it cannot create the inheritance table.
  initInheritabClass();
  g_library = hashtab_new(0);
  g_factory = hashtab_new(0);
  g_greenroom = hashtab_new(0);
  g_styleClass = makeStyleClass();
  // The global style needs g_styleClass, so it is made after the assignment and not inside
  // makeStyleClass().
  if (g_styleClass) initglobal();
}

// The new style has no values and no parent and is in no table yet; style_store() makes it
// findable. Null comes back if the class is missing or a part cannot be allocated.
t_object *style_new(t_symbol *name) {
  if (!g_styleClass) return nullptr;
  auto *x = static_cast<Style *>(object_alloc(g_styleClass));
  if (!x) return nullptr;
  x->multi = 0;
  x->name = name ? name : empty();
  x->parent = empty();
  x->values = dictionary_new();
  x->pastemark = 0;
  if (!x->values || !inheritabOf(&x->ob, true)) {
    freeobject(&x->ob);
    return nullptr;
  }
  return &x->ob;
}

// Stores at two levels, attribute first and then class. The value alone is not readable: the
// caller also has to set the attribute's defined flag, as the helper in style_resetdefault() does.
t_zel_err style_setvalueof(t_object *style, t_symbol *attr, t_symbol *classname, long count, t_atom *atoms) {
  Style *x = asStyle(style);
  if (!x || !attr || count <= 0 || !atoms) return KERR_GENERIC;
  // A style with multi set files a value for class "dial" under "dial". Otherwise, or without a
  // class name, it goes under "default".
  t_symbol *key = x->multi && classname ? classname : ps_default;
  t_dictionary *entry = subOf(x->values, attr);
  if (!entry) {
    entry = dictionary_new();
    if (!entry) return KERR_OUTOFMEM;
    dictionary_appenddictionary(x->values, attr, reinterpret_cast<t_object *>(entry));
  }
  if (t_dictionary *d = singleDictionary(count, atoms)) {
    // The style keeps a clone, so the caller still owns its dictionary and may free it right after
    // the call.
    t_dictionary *copy = dictionary_clone(d);
    if (!copy) return KERR_OUTOFMEM;
    return dictionary_appenddictionary(entry, key, reinterpret_cast<t_object *>(copy));
  }
  return dictionary_appendatoms_flags(entry, key, count, atoms, dictflag_clone);
}

// Gives the style's own value, without going up to a parent. On entry count and atoms describe the
// caller's buffer, or a null pointer; on return atoms may point to a new block, so the caller
// compares it with its buffer to know whether to free it.
t_zel_err style_getvalueof(t_object *style, t_symbol *key, t_symbol *name, t_symbol *classname, long *count,
                           t_atom **atoms, t_object *reader) {
  Style *x = asStyle(style);
  if (!x || !count || !atoms) return KERR_GENERIC;
  if (!(inheritab_getflags(style, key) & 1)) return KERR_GENERIC;
  t_dictionary *entry = subOf(x->values, key);
  if (!entry) return KERR_GENERIC;
  long n = 0;
  t_atom *found = nullptr;
  // The entry of the class comes first. If there is none, a style without multi gives its first
  // entry, so "dial" gets the value under "default". A style with multi fails here instead, which
  // leaves the caller free to ask further up the chain.
  if (!classname || dictionary_getatoms(entry, classname, &n, &found) != KERR_NONE || n <= 0) {
    n = 0;
    found = nullptr;
    if (!x->multi) {
      t_symbol **keys = nullptr;
      long k = 0;
      dictionary_getkeys_ordered(entry, &k, &keys);
      if (k > 0) dictionary_getatoms(entry, keys[0], &n, &found);
      if (keys) dictionary_freekeys(entry, k, keys);
    }
  }
  if (n <= 0 || !found) return KERR_GENERIC;
  if (n == 1 && atomisdictionary(found)) {
    auto *d = static_cast<t_dictionary *>(atom_getobj(found));
    const bool fill = !reader || isFillAttr(reader, key) || isFillAttr(reader, name);
    // A buffer of exactly four atoms is taken as a request for a plain colour, so a fill is
    // reduced to its "color" entry even for a fill attribute.
    if (*count == 4 && *atoms) return dictionary_copyatoms(d, ps_color, count, atoms);
    if (fill) {
      char made = 0;
      if (atom_alloc(count, atoms, &made) != KERR_NONE) return KERR_OUTOFMEM;
      // The atom names the style's own dictionary, not a clone. It must not be freed, and it is
      // gone once the value is replaced.
      atom_setobj(*atoms, d);
      *count = 1;
      return KERR_NONE;
    }
    *count = 0;
    *atoms = nullptr;
    // Count and pointer were cleared so that the copy does not use a buffer of another size.
    return dictionary_copyatoms(d, ps_color, count, atoms);
  }
  // With room for four atoms, a value of one atom goes into the caller's buffer and count becomes
  // 1. A value of six does not fit, so a block of six is allocated and its owner is the caller.
  if (*count < n || !*atoms) {
    *atoms = static_cast<t_atom *>(sysmem_newptr(n * (t_ptr_size)sizeof(t_atom)));
    if (!*atoms) return KERR_OUTOFMEM;
    *count = n;
  }
  const long copied = n < *count ? n : *count;
  for (long i = 0; i < copied; ++i) (*atoms)[i] = found[i];
  *count = copied;
  return KERR_NONE;
}

t_symbol *style_hash(t_object *context, t_symbol *name) {
  // Without a context the plain name is the key, which suits the library and factory tables.
  if (!name || !context) return name;
  // The key is a function of the two pointers alone, so a small cache of
  // recent keys answers what views ask at every paint without formatting.
  struct Slot {
    t_object *context;
    t_symbol *name;
    t_symbol *key;
  };
  // One cache for each thread, so no lock is needed around it.
  thread_local Slot recent[64] = {};
  // The shifts drop low address bits that are mostly equal, and the mask keeps the index within 0
  // to 63. Context 0x1230 and name 0x4568 give 0x123 ^ 0x8ad = 0x98e, so slot 14.
  Slot &slot = recent[((reinterpret_cast<uintptr_t>(context) >> 4) ^ (reinterpret_cast<uintptr_t>(name) >> 3)) & 63];
  // Pairs can share a slot, so both pointers are checked; the newer pair overwrites the older one.
  // An address used again by another patcher yields the same key text, so an old slot cannot be
  // wrong.
  if (slot.context == context && slot.name == name) return slot.key;
  slot = {context, name, hashKey(context, name)};
  return slot.key;
}

}  // extern "C"

namespace zel::styles {

// Builds the key without the cache. The buffer holds just the address part and the name is joined
// as a string, so a long name is not cut off and two long names cannot end up with one key.
t_symbol *hashKey(t_object *context, t_symbol *name) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%p|||", static_cast<void *>(context));
  return gensym((std::string(buf) + name->s_name).c_str());
}

}  // namespace zel::styles

extern "C" {

// Null stands for the library. That is the answer for a style too, as it records no patcher; any
// other object that is not a patcher is asked for its box's patcher.
t_object *style_context(t_object *x) {
  if (!x || asStyle(x)) return nullptr;
  if (isPatcher(x)) return x;
  return jbox_get_patcher(x);
}

// A patcher without a table gives the library table. Its keys are plain names while a patcher's
// carry the address, so a caller must choose the key by context and not by the table it gets.
t_hashtab *style_gethashtab(t_object *x, long create) {
  if (!x) return g_library;
  t_hashtab *table = patcherTable(x, create != 0);
  return table ? table : g_library;
}

// The context must be the patcher itself or null, since a box is not resolved to its patcher here.
// The patcher's table is created with its first style.
void style_store(t_object *context, t_symbol *name, t_object *style) {
  if (!name || !style) return;
  if (!context) {
    hashtab_store(g_library, name, style);
    return;
  }
  if (t_hashtab *table = patcherTable(context, true)) hashtab_store(table, style_hash(context, name), style);
}

void style_remove(t_object *context, t_symbol *name, long) {
  if (!name) return;
  t_hashtab *table = context ? patcherTable(context, false) : nullptr;
  if (table)
    hashtab_chuckkey(table, style_hash(context, name));
  else
    hashtab_chuckkey(g_library, name);
}

// Searches the patcher's or library table, then the factory, then the greenroom table, and the
// first hit wins. A patcher's style thus hides a factory style of the same name.
t_object *style_lookup(t_object *x, t_symbol *name) {
  if (!name || name == empty()) return nullptr;
  t_hashtab *table = g_library;
  t_symbol *key = name;
  if (x && !asStyle(x)) {
    t_object *patcher = isPatcher(x) ? x : jbox_get_patcher(x);
    if (patcher) {
      t_hashtab *own = patcherTable(patcher, false);
      table = own ? own : g_library;
      // The address goes into the key even when the library table stands in for a missing one.
      // Library keys are plain, so a library style is not found from a patcher until style_merge()
      // or style_store() puts one into its table.
      key = style_hash(patcher, name);
    }
  }
  t_object *found = nullptr;
  if (table && hashtab_lookup(table, key, &found) == KERR_NONE && found) return found;
  if (g_factory && hashtab_lookup(g_factory, name, &found) == KERR_NONE && found) return found;
  if (g_greenroom && hashtab_lookup(g_greenroom, name, &found) == KERR_NONE && found) return found;
  return nullptr;
}

// Gives the sorted plain names of one table; factory styles have their own function. The caller
// frees the array, and without names count is 0 and the pointer null.
void style_getnames(t_object *x, long *count, t_symbol ***names) {
  if (!count || !names) return;
  *count = 0;
  *names = nullptr;
  t_object *context = style_context(x);
  // Unlike style_gethashtab() this does not fall back to the library, so a patcher without styles
  // has no names.
  t_hashtab *table = context ? patcherTable(context, false) : g_library;
  if (!table) return;
  long n = 0;
  t_symbol **keys = nullptr;
  hashtab_getkeys(table, &n, &keys);
  if (n <= 0) return;
  // Room for every key; the filter below may keep fewer, and count reports the number kept.
  auto *out = static_cast<t_symbol **>(sysmem_newptr(n * (t_ptr_size)sizeof(t_symbol *)));
  long kept = 0;
  for (long i = 0; out && i < n; ++i)
    if (keyBelongsTo(keys[i], context)) out[kept++] = plainName(keys[i]);
  sysmem_freeptr(keys);
  if (!out || kept == 0) {
    sysmem_freeptr(out);
    return;
  }
  symbolarray_sort(kept, out);
  *count = kept;
  *names = out;
}

void style_getfactorynames(long *count, t_symbol ***names) {
  if (!count || !names) return;
  *count = 0;
  *names = nullptr;
  if (!g_factory) return;
  hashtab_getkeys(g_factory, count, names);
  if (*count > 1) symbolarray_sort(*count, *names);
}

t_object *style_getglobal(void) { return g_global; }

// Replaces the destination's values and marks them as defined. Its name and parent stay, so
// style_merge() sets the parent itself.
void style_copy(void *, t_object *source, t_object *destination) {
  Style *s = asStyle(source), *d = asStyle(destination);
  if (!s || !d) return;
  // Cloned before the old values are freed, so a failed clone leaves the destination as it was.
  t_dictionary *copy = dictionary_clone(s->values);
  if (!copy) return;
  freeobject(reinterpret_cast<t_object *>(d->values));
  d->values = copy;
  copyDefined(s, d);
}

// Brings a library style into a patcher. The name is read and written: if a different style
// already has it there, the caller gets back the new name and must use that from then on.
void style_merge(t_object *context, t_symbol **name) {
  if (!name || !*name) return;
  t_object *local = style_lookup(context, *name);
  t_object *global = style_lookup(nullptr, *name);
  if (!global) return;
  // An equal style is shared under its present name. A null context also ends here, as both
  // lookups then find the same style.
  if (local && style_equal(local, global)) return;
  if (local) {
    t_hashtab *table = style_gethashtab(context, 0);
    t_symbol *base = *name;
    // Counts up to the first free name: with "Warm" and "Warm-1" in the patcher, the copy becomes
    // "Warm-2".
    for (long n = 1;; ++n) {
      char buf[512];
      std::snprintf(buf, sizeof buf, "%s-%ld", base->s_name, n);
      t_object *taken = nullptr;
      t_symbol *key = style_hash(context, gensym(buf));
      if (!table || hashtab_lookup(table, key, &taken) != KERR_NONE || !taken) {
        *name = gensym(buf);
        break;
      }
    }
  }
  t_object *made = style_new(*name);
  if (!made) return;
  style_copy(nullptr, global, made);
  asStyle(made)->parent = asStyle(global)->parent;
  style_store(context, *name, made);
}

// Compares the values, not the names or parents, so a renamed copy is equal to its source. Both
// attribute lists must match before any value is read. Two arguments that are not styles count as
// equal, one of them does not.
long style_equal(t_object *a, t_object *b) {
  Style *x = asStyle(a), *y = asStyle(b);
  if (!x || !y) return x == y;
  if ((x->multi != 0) != (y->multi != 0)) return 0;
  t_symbol **ka = nullptr, **kb = nullptr;
  const long na = sortedKeys(x->values, &ka), nb = sortedKeys(y->values, &kb);
  bool same = na == nb;
  for (long i = 0; same && i < na; ++i) same = ka[i] == kb[i];
  for (long i = 0; same && i < na; ++i) {
    t_dictionary *ea = subOf(x->values, ka[i]), *eb = subOf(y->values, kb[i]);
    same = ea && eb && entriesEqual(a, b, ka[i], ea, eb);
  }
  if (ka) dictionary_freekeys(x->values, na, ka);
  if (kb) dictionary_freekeys(y->values, nb, kb);
  return same ? 1 : 0;
}

long style_color_equal(const t_atom *a, const t_atom *b) {
  if (!a || !b) return 0;
  for (int i = 0; i < 4; ++i)
    if (std::lround(atom_getfloat(a + i) * 255) != std::lround(atom_getfloat(b + i) * 255)) return 0;
  return 1;
}

void style_resetdefault(void) {
  if (!g_global) return;
  // The value and its flag are set together, because style_getvalueof() ignores a value whose
  // attribute is not marked as defined.
  auto set = [](const char *attr, long count, t_atom *atoms) {
    style_setvalueof(g_global, gensym(attr), nullptr, count, atoms);
    inheritab_setflag(g_global, gensym(attr), 1, 1, nullptr);
  };
  // One buffer serves all the calls, as each value is copied into the style before the next one is
  // written.
  t_atom a[4];
  atom_setsym(a, interface_preferences_getdefaultfontname());
  set("fontname", 1, a);
  atom_setfloat(a, interface_preferences_getdefaultfontsize());
  set("fontsize", 1, a);
  atom_setlong(a, 0);
  set("fontface", 1, a);
  set("textjustification", 1, a);
  atom_setlong(a, 1);
  set("centerjust", 1, a);
  for (const TableColour &t : kTable) {
    for (int i = 0; i < 4; ++i) atom_setfloat(a + i, t.rgba[i]);
    set(t.name, 4, a);
  }
  t_dictionary *fill = defaultGradient();
  if (!fill) return;
  atom_setobj(a, fill);
  set("bgfillcolor", 1, a);
  // The style holds a clone made by style_setvalueof(), so this one is freed here.
  freeobject(reinterpret_cast<t_object *>(fill));
}

void style_setdefaultvalue(t_symbol *attr, long count, t_atom *atoms) {
  if (!g_global || !attr || count <= 0 || !atoms) return;
  // A gradient may come as a flat list: the symbol, four atoms for each of two colours, then angle
  // and proportion, which may be left out. With 9 atoms the angle is 270 and the proportion 0.39,
  // with 11 both are read from the list.
  if (count > 8 && atom_gettype(atoms) == atomtype_sym && atom_getsym(atoms) == ps_gradient) {
    t_dictionary *fill = dictionary_new();
    if (!fill) return;
    dictionary_appendsym(fill, ps_type, ps_gradient);
    dictionary_appendatoms(fill, ps_color1, 4, atoms + 1);
    dictionary_appendatoms(fill, ps_color2, 4, atoms + 5);
    // As in defaultGradient(), the plain colour is the second one.
    dictionary_appendatoms(fill, ps_color, 4, atoms + 5);
    dictionary_appendfloat(fill, ps_angle, count >= 10 ? atom_getfloat(atoms + 9) : 270);
    dictionary_appendfloat(fill, ps_proportion, count >= 11 ? atom_getfloat(atoms + 10) : 0.39);
    t_atom a;
    atom_setobj(&a, fill);
    style_setvalueof(g_global, attr, nullptr, 1, &a);
    freeobject(reinterpret_cast<t_object *>(fill));
    return;
  }
  // Stores the value but not the flag, so it takes effect for attributes already marked as
  // defined, such as those set by style_resetdefault().
  style_setvalueof(g_global, attr, nullptr, count, atoms);
}

void style_dump(t_object *style) {
  Style *x = asStyle(style);
  if (!x) return;
  cpost("style object %s:\n", x->name->s_name);
  if (x->parent && x->parent != empty()) cpost(" parent style %s\n", x->parent->s_name);
}

}  // extern "C"
