// Theme colours: the id table (bound to "jcolor_id2color"; it owns the
// colours and is the notifier every change is announced through) and the
// label table (references only, cleaned whenever a colour is replaced, so
// it never names a freed colour). Listeners hold ids, never colours, and
// look a colour up at each change, so a replaced colour leaves nothing
// behind that points at it.

#include "patcher/colours/jcolor_internal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "patcher/styles/style_internal.h"
#include "zel/class.h"
#include "zel/dictionary_access.h"
#include "zel/filekind.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/object_register.h"
#include "zel/sysmem.h"

namespace zel::colours {
namespace {

// Creates colours, finds them by id or label, and converts them to and from atoms and
// dictionaries. The first call to jcolor_new sets up the class and both tables; until then lookups
// find nothing. A change is stored before it is announced with the id as argument, so a listener
// that looks the id up reads the new values. A colour whose flags contain 1 has no off colour, and
// the getter, the setter and the dictionary code all respect that.
t_class *g_class = nullptr;
t_hashtab *g_ids = nullptr;
t_hashtab *g_labels = nullptr;
// True while an updated colour is announced the second time.
bool g_repeat = false;

// An integer 128 becomes about 0.502, while a float component is taken as it stands. Integer 1 is
// therefore nearly black and float 1.0 is full intensity.
constexpr double kByte = 0.00392156862745098;  // 1/255 for integer components

t_symbol *remapCategory(t_symbol *category) {
  if (category == gensym("Zel Window")) return gensym("Zel Console");
  if (category == ps_Trelo) return gensym("Trelo Theme Colors");
  return category;
}

// The label entry goes with the colour that held it.
void forgetLabel(JColor *old) {
  // Two colours may carry the same label, and the later one then holds the entry. Comparing the
  // held object with the old colour keeps that later entry when the earlier colour is replaced.
  if (!old || !old->label || !g_labels) return;
  t_object *held = nullptr;
  if (hashtab_lookup(g_labels, old->label, &held) == KERR_NONE && held == &old->ob) hashtab_chuckkey(g_labels, old->label);
}

// Returns false, with out untouched, only when the key cannot be read. A key with fewer than three
// atoms still counts as present and gives opaque black. jcolor_fromdictionary relies on this
// difference to tell a missing off colour from a malformed one.
bool parseColour(t_dictionary *d, const char *key, t_jrgba &out) {
  long n = 0;
  t_atom *a = nullptr;
  if (dictionary_getatoms(d, gensym(key), &n, &a) != KERR_NONE) return false;
  out = {0, 0, 0, 1};
  if (n < 3 || !a) return true;
  double v[4] = {0, 0, 0, 1};
  // Atoms past the fourth are ignored, and with three atoms alpha stays 1. An atom that is neither
  // integer nor float gives 0 for red, green or blue and 1 for alpha, so a bad alpha does not make
  // the colour invisible.
  for (long i = 0; i < 4 && i < n; ++i) {
    const long type = atom_gettype(a + i);
    if (type == atomtype_long)
      v[i] = atom_getlong(a + i) * kByte;
    else if (type == atomtype_float)
      v[i] = atom_getfloat(a + i);
    else
      v[i] = i == 3 ? 1 : 0;
  }
  out = {v[0], v[1], v[2], v[3]};
  return true;
}

// A value of another type, such as a number, is treated like a missing key and gives nullptr.
t_symbol *textOf(t_dictionary *d, const char *key) {
  t_atom a;
  if (dictionary_getatom(d, gensym(key), &a) != KERR_NONE || atom_gettype(&a) != atomtype_sym) return nullptr;
  return atom_getsym(&a);
}

void appendColour(t_dictionary *d, const char *key, const t_jrgba &c) {
  t_atom a[4];
  jrgba_to_atoms(&c, a);
  dictionary_appendatoms(d, gensym(key), 4, a);
}

// Byte order, with "Zel Theme Colors" after every other key.
bool categoryBefore(const std::string &a, const std::string &b) {
  const std::string last = "Zel Theme Colors";
  // When exactly one side is the last category, a comes first only if b is that category. If both
  // are, the comparison falls through and yields false, as std::sort requires for equal elements.
  if ((a == last) != (b == last)) return b == last;
  return a < b;
}

}  // namespace

// Turns a table entry or a caller's pointer into a colour, or nullptr if it is null, no longer
// good or of another class. The cast needs ob to stay the first member of JColor, since the tables
// hold the address of ob.
JColor *asColour(t_object *x) {
  return x && g_class && !object_isnogood(x) && object_class(x) == g_class ? reinterpret_cast<JColor *>(x) : nullptr;
}

t_hashtab *idTable() { return g_ids; }

bool announcingAgain() { return g_repeat; }

}  // namespace zel::colours

using namespace zel::colours;

extern "C" {

void jrgba_to_atoms(const t_jrgba *c, t_atom *atoms) {
  if (!c || !atoms) return;
  atom_setfloat(atoms, c->red);
  atom_setfloat(atoms + 1, c->green);
  atom_setfloat(atoms + 2, c->blue);
  atom_setfloat(atoms + 3, c->alpha);
}

// Components are copied without the 1/255 scaling that parseColour applies to integers. With three
// atoms alpha becomes 1.0; with fewer, c is left unchanged and an error is returned.
t_zel_err atoms_to_jrgba(long count, const t_atom *atoms, t_jrgba *c) {
  if (count < 3 || !atoms || !c) return KERR_GENERIC;
  *c = {atom_getfloat(atoms), atom_getfloat(atoms + 1), atom_getfloat(atoms + 2),
        count > 3 ? atom_getfloat(atoms + 3) : 1.0};
  return KERR_NONE;
}

void jrgba_set(t_jrgba *c, double red, double green, double blue, double alpha) {
  if (c) *c = {red, green, blue, alpha};
}

void jrgba_copy(t_jrgba *dst, const t_jrgba *src) {
  if (dst && src) *dst = *src;
}

// Returns 1 for equal and 0 for different, the reverse of strcmp. The match is exact, so values
// that differ by a rounding error are unequal, and a null on either side gives 0.
long jrgba_compare(const t_jrgba *a, const t_jrgba *b) {
  if (!a || !b) return 0;
  return a->red == b->red && a->green == b->green && a->blue == b->blue && a->alpha == b->alpha ? 1 : 0;
}

void jcolor_initclass(void) {
  // Makes repeated calls harmless, which matters because jcolor_new calls this for each colour; a
  // second pass would replace the tables and lose their contents.
  if (g_class) return;
  g_class = class_new("jcolor", nullptr, nullptr, sizeof(JColor), nullptr, 0);
  class_register(ps_nobox, g_class);
  g_ids = hashtab_new(0);
  g_labels = hashtab_new(0);
  hashtab_flags(g_labels, ownflag_reference);
  object_register(ps_nobox, symbol_unique(), g_ids);
  ps_jcolor_id2color->s_thing = reinterpret_cast<t_object *>(g_ids);
}

// Stores the colour without announcing it; callers that need listeners told use jcolor_newnotify
// or notify themselves. The id table owns the result, so the caller must not free it, and the
// pointer is good only until the same id is defined again.
t_object *jcolor_new(t_symbol *id, const t_jrgba *on, const t_jrgba *off, t_atom_long flags, t_symbol *label,
                     t_symbol *category, t_symbol *visibility) {
  jcolor_initclass();
  if (!id || !g_class) return nullptr;
  auto *x = static_cast<JColor *>(object_alloc(g_class));
  if (!x) return nullptr;
  x->id = id;
  x->on = on ? *on : t_jrgba{0, 0, 0, 1};
  x->off = off ? *off : t_jrgba{0, 0, 0, 0};
  x->flags = flags;
  x->label = label && label != ps_ ? label : nullptr;
  x->category = category ? remapCategory(category) : nullptr;
  x->visibility = visibility;
  t_object *old = nullptr;
  // Must run before the store below, which replaces the old colour under this id: forgetLabel
  // still has to read its label and compare its address.
  if (hashtab_lookup(g_ids, id, &old) == KERR_NONE) forgetLabel(asColour(old));
  hashtab_store(g_ids, id, &x->ob);
  if (x->label) hashtab_store(g_labels, x->label, &x->ob);
  return &x->ob;
}

t_object *jcolor_newnotify(t_symbol *id, const t_jrgba *on, const t_jrgba *off, t_atom_long flags, t_symbol *label,
                           t_symbol *category, t_symbol *visibility) {
  t_object *made = jcolor_new(id, on, off, flags, label, category, visibility);
  if (made) object_notify(g_ids, ps_color_modified, id);
  return made;
}

t_object *jcolor_lookup(t_symbol *id) {
  t_object *found = nullptr;
  if (g_ids && id) hashtab_lookup(g_ids, id, &found);
  return found;
}

t_object *jcolor_lookup_label(t_symbol *label) {
  t_object *found = nullptr;
  if (g_labels && label) hashtab_lookup(g_labels, label, &found);
  return found;
}

t_symbol *jcolor_getid(t_object *color) { return asColour(color) ? asColour(color)->id : nullptr; }
t_symbol *jcolor_getlabel(t_object *color) { return asColour(color) ? asColour(color)->label : nullptr; }
t_symbol *jcolor_getcategory(t_object *color) { return asColour(color) ? asColour(color)->category : nullptr; }
t_symbol *jcolor_getvisibility(t_object *color) { return asColour(color) ? asColour(color)->visibility : nullptr; }
t_atom_long jcolor_getflags(t_object *color) { return asColour(color) ? asColour(color)->flags : 0; }

// off is left as the caller set it when the colour has no off colour, and the result is still
// KERR_NONE. Callers should give off a starting value.
t_zel_err jcolor_getcolor(t_symbol *id, t_jrgba *on, t_jrgba *off) {
  JColor *x = asColour(jcolor_lookup(id));
  if (!x) return KERR_GENERIC;
  if (on) *on = x->on;
  if (off && !(x->flags & 1)) *off = x->off;
  return KERR_NONE;
}

t_zel_err jcolor_setcolor(t_symbol *id, const t_jrgba *on, const t_jrgba *off) {
  JColor *x = asColour(jcolor_lookup(id));
  if (!x) return KERR_GENERIC;
  if (on) x->on = *on;
  if (off && !(x->flags & 1)) x->off = *off;
  // Sent even when the values are unchanged or both pointers are null.
  object_notify(g_ids, ps_color_modified, id);
  return KERR_NONE;
}

// The caller releases the array with sysmem_freeptr, as the two users below do; the symbols in it
// are not freed. Both outputs are cleared first so that they are defined even before the id table
// exists.
void jcolor_getnames(long *count, t_symbol ***ids) {
  if (!count || !ids) return;
  *count = 0;
  *ids = nullptr;
  if (g_ids) hashtab_getkeys(g_ids, count, ids);
}

// With create set, the colour is built anew and takes the place of any holder of the id. Otherwise
// a known id keeps its object, flags, label, category and visibility, and only its colours are
// updated.
void jcolor_fromdictionary(t_dictionary *d, long create) {
  t_symbol *id = d ? textOf(d, "id") : nullptr;
  if (!id || id == ps_) return;
  t_jrgba on{0, 0, 0, 1}, off{0, 0, 0, 0};
  if (!parseColour(d, "oncolor", on)) on = {0, 0, 0, 1};
  t_atom_long flags = 0;
  dictionary_getdeflong(d, ps_flags, &flags, 0);
  if (!parseColour(d, "offcolor", off)) {
    // An entry without an off colour is marked as having none, which is how a theme written
    // without that key comes back with the same meaning.
    flags |= 1;
    off = {0, 0, 0, 0};
  }
  t_symbol *label = textOf(d, "label"), *category = textOf(d, "category"), *visibility = textOf(d, "visibility");
  JColor *existing = create ? nullptr : asColour(jcolor_lookup(id));
  if (create) {
    jcolor_new(id, &on, &off, flags, label, category, visibility);
  } else if (existing) {
    existing->on = on;
    if (!(existing->flags & 1)) existing->off = off;
    object_notify(g_ids, ps_color_modified, id);
  } else {
    // An id not known before is hidden unless the entry says otherwise, which keeps it out of the
    // full list of jcolor_get_categorized_labels.
    jcolor_new(id, &on, &off, flags, label, category, visibility ? visibility : ps_hidden);
  }
  const bool was = g_repeat;
  // An updated colour was already announced above, so the notification below is its second and
  // announcingAgain() reports true during it. A newly made colour is announced only here, with the
  // flag false. The former value is put back afterwards so that a nested call from a listener does
  // not disturb an outer one.
  g_repeat = existing != nullptr;
  object_notify(g_ids, ps_color_modified, id);
  g_repeat = was;
}

// Flag 2 adds the style defaults and flag 4 leaves out colours whose category contains "Zel Theme
// Colors"; 6 does both. The caller owns the result and frees it, as jcolor_savetheme does.
t_dictionary *jcolor_create_current_theme_dictionary(long flags) {
  long n = 0;
  t_symbol **ids = nullptr;
  jcolor_getnames(&n, &ids);
  if (n <= 0) return nullptr;
  // Sorting gives the entries an order that does not depend on the layout of the hash table.
  symbolarray_sort(n, ids);
  t_dictionary *out = dictionary_new();
  t_atomarray *colors = atomarray_new(0, nullptr);
  if (colors) atomarray_flags(colors, ATOMARRAY_FLAG_FREECHILDREN);  // the entries go with the theme
  for (long i = 0; out && colors && i < n; ++i) {
    JColor *c = asColour(jcolor_lookup(ids[i]));
    if (!c) continue;
    if ((flags & 4) && c->category && std::strstr(c->category->s_name, "Zel Theme Colors")) continue;
    t_dictionary *entry = dictionary_new();
    if (!entry) continue;
    dictionary_appendsym(entry, ps_id, c->id);
    appendColour(entry, "oncolor", c->on);
    if (!(c->flags & 1)) appendColour(entry, "offcolor", c->off);
    if (c->category) dictionary_appendsym(entry, ps_category, c->category);
    if (c->label) dictionary_appendsym(entry, ps_label, c->label);
    t_atom a;
    atom_setobj(&a, entry);
    atomarray_appendatom(colors, &a);
  }
  sysmem_freeptr(ids);
  // The array is not yet part of the dictionary at this point, so whichever of the two was made
  // has to be freed separately.
  if (!out || !colors) {
    if (out) freeobject(reinterpret_cast<t_object *>(out));
    if (colors) freeobject(reinterpret_cast<t_object *>(colors));
    return nullptr;
  }
  dictionary_appendatomarray(out, ps_colors, reinterpret_cast<t_object *>(colors));
  if (flags & 2) {
    t_dictionary *defaults = dictionary_new();
    if (defaults) {
      style_defaultcolors_appendtodictionary(defaults);
      dictionary_appenddictionary(out, ps_styledefaults, reinterpret_cast<t_object *>(defaults));
    }
  }
  return out;
}

t_zel_err jcolor_savetheme(const char *filename, short path, long flags) {
  t_dictionary *d = jcolor_create_current_theme_dictionary(flags);
  if (!d) return KERR_GENERIC;
  const t_zel_err err = dictionary_write(d, filename, path);
  freeobject(reinterpret_cast<t_object *>(d));
  return err;
}

t_dictionary *jcolor_get_categorized_labels(long essentialonly) {
  long n = 0;
  t_symbol **ids = nullptr;
  jcolor_getnames(&n, &ids);
  if (n <= 0) return nullptr;
  static const char *const kEssential[] = {"Zel Theme Colors", "Patching", "Toolbar", "Trelo Theme Colors",
                                           "Zel Console"};
  std::map<std::string, std::map<std::string, std::string>> groups;
  for (long i = 0; i < n; ++i) {
    JColor *c = asColour(jcolor_lookup(ids[i]));
    // Without a category there is no group to join, and without label text there is no key to list
    // the colour under.
    if (!c || !c->category || !c->label || !*c->label->s_name) continue;
    const std::string category = c->category->s_name;
    if (essentialonly) {
      const bool listed = std::any_of(std::begin(kEssential), std::end(kEssential),
                                      [&](const char *k) { return category == k; });
      // The short list needs both a listed category and the essential mark. A colour marked
      // essential in a category outside the list is still dropped.
      if (!listed || c->visibility != ps_essential) continue;
    } else if (category == "Unused" || c->visibility == ps_hidden) {
      continue;
    }
    // Within one category a label names one id, so a later colour with the same label replaces the
    // earlier. The names are copied into strings, which lets the id array be freed before the
    // dictionaries are built.
    groups[category][c->label->s_name] = c->id->s_name;
  }
  sysmem_freeptr(ids);
  std::vector<std::string> order;
  for (const auto &g : groups) order.push_back(g.first);
  std::sort(order.begin(), order.end(), categoryBefore);
  t_dictionary *out = dictionary_new();
  for (const std::string &category : order) {
    t_dictionary *inner = dictionary_new();
    if (!out || !inner) break;
    for (const auto &entry : groups[category])
      dictionary_appendstring(inner, gensym(entry.first.c_str()), entry.second.c_str());
    dictionary_appenddictionary(out, gensym(category.c_str()), reinterpret_cast<t_object *>(inner));
  }
  return out;
}

}  // extern "C"
