// Styles in documents: the style entry form, joining a loaded style to a
// patcher (a same-named style already in force wins; a differing one is a
// conflict the paste resolves box by box), the paste marks that let a paste
// drop the styles it brought and no box uses, the patcher colour keys and
// the "styledefaults" of themes.

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "patcher/jpatcher_internal.h"
#include "patcher/styles/style_internal.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher_document.h"
#include "zel/atomarray.h"
#include "zel/dictionary_access.h"
#include "zel/filekind.h"
#include "zel/jcolor.h"
#include "zel/jpatcher.h"
#include "zel/jpatcher_lines.h"
#include "zel/obex.h"
#include "zel/object_method.h"
#include "zel/object_attr.h"
#include "zel/sysmem.h"

namespace zel::styles {
namespace {

// Null until the first conflict. The entries are held by reference, so the document they came from
// has to stay alive until jpatcher_styleconflicts_free.
t_hashtab *g_conflicts = nullptr;  // style name -> saved entry, during one paste

// Callers take null to mean that the key holds no dictionary. The result still belongs to d.
t_dictionary *subOf(t_dictionary *d, t_symbol *key) {
  t_object *sub = nullptr;
  dictionary_getdictionary(d, key, &sub);
  return reinterpret_cast<t_dictionary *>(sub);
}

// The caller owns the key array and gives it back, with the returned count, to
// dictionary_freekeys.
long sortedKeys(t_dictionary *d, t_symbol ***keys) {
  long n = 0;
  *keys = nullptr;
  dictionary_getkeys(d, &n, keys);
  for (long i = 1; i < n; ++i)  // insertion sort by the writer's order
    for (long j = i; j > 0 && jpatcher_string_cmpfn((*keys)[j]->s_name, (*keys)[j - 1]->s_name); --j)
      std::swap((*keys)[j], (*keys)[j - 1]);
  return n;
}

// Maps a missing name to the empty symbol, so the result is never null.
t_symbol *styleNameOf(t_object *x) {
  t_symbol *name = nullptr;
  object_obex_lookupsym(x, ps_style, &name);
  return name ? name : empty();
}

// Adds the name and its parents found in the patcher's table; a new name
// also goes to the end of order when one is given.
void collectInUse(t_object *patcher, t_symbol *name, std::set<t_symbol *> &used,
                  std::vector<t_symbol *> *order = nullptr) {
  t_hashtab *table = style_gethashtab(patcher, 0);
  // Climbs the parent chain. Stopping at a name already in used ends a circular chain and avoids
  // walking shared ancestors twice: with A and C both children of B, A adds A and B, then C adds
  // only itself. The depth limit bounds the climb at 256 names.
  for (int depth = 0; depth < 256 && name && name != empty() && !used.count(name); ++depth) {
    t_object *found = nullptr;
    const bool known = table && hashtab_lookup(table, style_hash(patcher, name), &found) == KERR_NONE && asStyle(found);
    // The removal keeps a box's own style even when unknown; a copy lists
    // only the styles found.
    if (!known && order) return;
    used.insert(name);
    if (order) order->push_back(name);
    if (!known) return;
    name = asStyle(found)->parent;
  }
}

// "styles": one entry with its "name" per style that exists, in order.
void appendStyleEntries(t_object *patcher, long n, t_symbol *const *names, t_dictionary *d) {
  // The list is made only when the first existing style turns up, so a document without any gets
  // no "styles" key at all.
  t_atomarray *list = nullptr;
  for (long i = 0; i < n; ++i) {
    t_object *s = style_lookup(patcher, names[i]);
    if (!s) continue;
    if (!list) {
      if (!(list = atomarray_new(0, nullptr))) return;
      atomarray_flags(list, ATOMARRAY_FLAG_FREECHILDREN);  // the entries go with the document
    }
    t_dictionary *entry = dictionary_new();
    if (!entry) continue;
    dictionary_appendsym(entry, ps_name, names[i]);
    object_method(s, ps_appendtodictionary, entry);
    t_atom a;
    atom_setobj(&a, entry);
    atomarray_appendatom(list, &a);
  }
  if (list) dictionary_appendatomarray(d, ps_styles, reinterpret_cast<t_object *>(list));
}

// Two names shift between attribute and document: the bgcolor attribute is saved as
// default_bgcolor, while the document's bgcolor holds locked_bgcolor. Saving and loading a patcher
// both go through here, so a change to the mapping affects both directions and documents already
// saved.
t_symbol *savedKey(t_symbol *name) {
  if (name == ps_bgcolor) return ps_default_bgcolor;
  if (name == ps_locked_bgcolor) return ps_bgcolor;
  return name;
}

// The attribute lock stays held until the fill has been written out, because the atoms only refer
// to the dictionary. The atom block itself is freed here.
void appendFillKeys(t_object *holder, t_dictionary *d) {
  object_attr_lock(holder);
  long n = 0;
  t_atom *a = nullptr;
  if (object_attr_getvalueof(holder, ps_bgfillcolor, &n, &a) == KERR_NONE)
    if (t_dictionary *fill = singleDictionary(n, a)) fill_appendtodictionary(fill, ps_bgfillcolor, d);
  sysmem_freeptr(a);
  object_attr_unlock(holder);
}

// Reaches only styles in the table at the time of the call. That is how styles stored later,
// during the paste, stay distinguishable from those marked 1 beforehand.
void setMarks(t_object *patcher, char mark) {
  t_hashtab *table = style_gethashtab(patcher, 0);
  if (!table) return;
  long n = 0;
  t_symbol **keys = nullptr;
  hashtab_getkeys(table, &n, &keys);
  for (long i = 0; i < n; ++i) {
    t_object *s = nullptr;
    if (hashtab_lookup(table, keys[i], &s) == KERR_NONE && asStyle(s)) asStyle(s)->pastemark = mark;
  }
  sysmem_freeptr(keys);
}

// Reads one styled attribute of the box as it would be under the style name.
struct Reading {
  long count = 0;
  t_atom *atoms = nullptr;
  Reading() = default;
  // A copy would free the same atoms twice. This also means a vector of readings has to be built
  // at its full size, as it cannot grow by copying.
  Reading(const Reading &) = delete;
  Reading &operator=(const Reading &) = delete;
  ~Reading() { sysmem_freeptr(atoms); }
};

}  // namespace

// Recurses into nested dictionaries, so every level is sorted. A null d gives an empty dictionary;
// the caller owns the result.
t_dictionary *sortedClone(t_dictionary *d) {
  t_dictionary *out = dictionary_new();
  if (!out || !d) return out;
  t_symbol **keys = nullptr;
  const long n = sortedKeys(d, &keys);
  for (long i = 0; i < n; ++i) {
    if (t_dictionary *sub = subOf(d, keys[i])) {
      dictionary_appenddictionary(out, keys[i], reinterpret_cast<t_object *>(sortedClone(sub)));
      continue;
    }
    long k = 0;
    t_atom *a = nullptr;
    if (dictionary_getatoms(d, keys[i], &k, &a) == KERR_NONE) appendCopy(out, keys[i], k, a);
  }
  dictionary_freekeys(d, n, keys);
  return out;
}

// The table colours and the background fill of a document's patcher; the
// fill under the patcher's attribute lock unless no other thread sees the
// patcher yet (one being read), which then makes no lock at all.
void stylecolorsFromDictionary(t_object *patcher, t_dictionary *d, bool seen) {
  if (!patcher || !d) return;
  const TableColour *table = colourTable();
  for (int i = 0; i < kTableColours; ++i) {
    t_symbol *name = gensym(table[i].name);
    // The document key passes through savedKey, so a saved bgcolor lands in locked_bgcolor.
    // Colours the patcher has no attribute for are skipped.
    if (object_attr_get(patcher, name)) dictionary_getattribute(d, savedKey(name), name, patcher);
  }
  if (seen)
    fill_fromdictionary(patcher, ps_bgfillcolor, d, 1);
  else
    fillFromDictionaryUnseen(patcher, ps_bgfillcolor, d, 1);
}

}  // namespace zel::styles

using namespace zel::styles;

extern "C" {

// Turns the style's values inside out. They are kept as attribute, then class key, then atoms,
// whereas the document wants class key, then attribute. A color entry holding button: 1 0 0 1 is
// written as button holding color: 1 0 0 1. Attributes and class keys are both sorted first, which
// keeps the output order stable.
void style_appendtodictionary(t_object *style, t_dictionary *d) {
  Style *x = asStyle(style);
  if (!x || !d) return;
  long n = 0;
  t_symbol **names = nullptr;
  class_attr_getnames(styleClass(), &n, &names);
  if (n > 1) symbolarray_sort(n, names);
  for (long i = 0; i < n; ++i) {
    t_symbol *attr = names[i];
    if (std::strstr(attr->s_name, "_dictionary") || attr == ps_style) continue;
    t_dictionary *entry = subOf(x->values, attr);
    if (!entry) continue;
    t_symbol **keys = nullptr;
    long k = 0;
    dictionary_getkeys(entry, &k, &keys);
    if (k > 1) symbolarray_sort(k, keys);
    for (long j = 0; j < k; ++j) {
      t_dictionary *target = subOf(d, keys[j]);
      // Several attributes can share a class key. The first one creates the sub-dictionary and
      // later ones add to it.
      if (!target) {
        target = dictionary_new();
        if (!target) continue;
        dictionary_appenddictionary(d, keys[j], reinterpret_cast<t_object *>(target));
      }
      long vc = 0;
      t_atom *va = nullptr;
      if (dictionary_getatoms(entry, keys[j], &vc, &va) != KERR_NONE) continue;
      // A fill is a value made of one dictionary and has to be cloned as such; plain atoms are
      // copied through the clone flag.
      if (t_dictionary *fill = singleDictionary(vc, va))
        dictionary_appenddictionary(target, attr, reinterpret_cast<t_object *>(sortedClone(fill)));
      else
        dictionary_appendatoms_flags(target, attr, vc, va, dictflag_clone);
    }
    dictionary_freekeys(entry, k, keys);
  }
  sysmem_freeptr(names);
  // These three keys are written even when the parent is empty or multi is 0. They sit beside the
  // class keys, and the reader tells them apart by their not being dictionaries.
  dictionary_appendsym(d, ps_parentstyle, x->parent ? x->parent : empty());
  dictionary_appendsym(d, ps_name, x->name);
  dictionary_appendlong(d, ps_multi, x->multi ? 1 : 0);
}

// An entry without a usable name gets a unique one, and a null d yields a style with no values.
// The caller owns the result until it stores or frees it.
t_object *style_fromdictionary(t_dictionary *d) {
  t_symbol *name = nullptr;
  if (!d || dictionary_getsym(d, ps_name, &name) != KERR_NONE || !name || name == empty()) name = symbol_unique();
  t_object *made = style_new(name);
  Style *x = asStyle(made);
  if (!x || !d) return made;
  t_atom_long multi = 0;
  dictionary_getdeflong(d, ps_multi, &multi, 0);
  x->multi = multi;
  dictionary_getdefsym(d, ps_parentstyle, &x->parent, empty());
  long n = 0;
  t_symbol **keys = nullptr;
  dictionary_getkeys_ordered(d, &n, &keys);
  for (long i = 0; i < n; ++i) {
    // Only keys holding a dictionary are class keys, so name, parentstyle and multi drop out here.
    t_dictionary *cls = subOf(d, keys[i]);
    if (!cls) continue;
    long k = 0;
    t_symbol **attrs = nullptr;
    dictionary_getkeys_ordered(cls, &k, &attrs);
    for (long j = 0; j < k; ++j) {
      long vc = 0;
      t_atom *va = nullptr;
      if (dictionary_getatoms(cls, attrs[j], &vc, &va) != KERR_NONE || vc < 1) continue;
      // Stored under the class key itself, also for a style that is not multi.
      const t_atom_long was = x->multi;
      x->multi = 1;
      style_setvalueof(made, attrs[j], keys[i], vc, va);
      x->multi = was;
      inheritab_setflag(made, attrs[j], 1, 1, nullptr);
    }
    dictionary_freekeys(cls, k, attrs);
  }
  dictionary_freekeys(d, n, keys);
  return made;
}

// Takes charge of the style it builds: it is either stored in the patcher or freed. The flag
// behind conflict is only ever raised, so the caller must set it to 0 first.
void style_mergetopatcher(t_object *patcher, t_dictionary *entry, long *conflict) {
  t_object *made = style_fromdictionary(entry);
  Style *x = asStyle(made);
  if (!x) return;
  t_object *existing = style_lookup(patcher, x->name);
  // The lookup result counts as existing only if it bears exactly this name. For anything else the
  // loaded style is stored.
  if (existing && asStyle(existing)->name == x->name) {
    if (!style_equal(made, existing) && conflict) *conflict = 1;
    freeobject(made);
    return;
  }
  style_store(patcher, x->name, made);
}

void jpatcher_definestylesfromdictionary(t_object *patcher, t_dictionary *d, long *conflict) {
  t_object *styles = nullptr;
  if (!d || dictionary_getatomarray(d, ps_styles, &styles) != KERR_NONE || !styles) return;
  long n = 0;
  t_atom *atoms = nullptr;
  atomarray_getatoms(reinterpret_cast<t_atomarray *>(styles), &n, &atoms);
  for (long i = 0; i < n; ++i) {
    if (!atomisdictionary(atoms + i)) continue;
    auto *entry = static_cast<t_dictionary *>(atom_getobj(atoms + i));
    // Fresh for each entry because the merge never clears it; otherwise one conflict would mark
    // all the entries after it.
    long changed = 0;
    style_mergetopatcher(patcher, entry, &changed);
    if (!changed) continue;
    t_symbol *name = nullptr;
    if (dictionary_getsym(entry, ps_name, &name) != KERR_NONE || !name) continue;
    if (!g_conflicts) {
      g_conflicts = hashtab_new(5);
      if (!g_conflicts) continue;
      // The entries belong to the document's "styles" array, so the table must not free them.
      hashtab_flags(g_conflicts, ownflag_reference);
    }
    hashtab_store(g_conflicts, name, reinterpret_cast<t_object *>(entry));
    if (conflict) *conflict = 1;
  }
}

// Null when no conflict is recorded or this name had none. The entry is borrowed from the pasted
// document, so callers must not free it.
t_dictionary *jpatcher_styleconflict_lookup(t_symbol *name) {
  t_object *entry = nullptr;
  if (g_conflicts) hashtab_lookup(g_conflicts, name, &entry);
  return reinterpret_cast<t_dictionary *>(entry);
}

void jpatcher_styleconflicts_free(void) {
  if (g_conflicts) hashtab_chuck(g_conflicts);
  // Back to null, so that the next paste starts without conflicts and a repeated call does
  // nothing.
  g_conflicts = nullptr;
}

// Writes all styles that style_getnames reports, whether or not a box uses them.
void jpatcher_boxstyles_appendtodictionary(t_object *patcher, t_dictionary *d) {
  if (!patcher || !d) return;
  long n = 0;
  t_symbol **names = nullptr;
  style_getnames(patcher, &n, &names);
  if (n > 0) appendStyleEntries(patcher, n, names, d);
  sysmem_freeptr(names);
}

void jpatcher_relevant_boxstyles_appendtodictionary(t_object *patcher, long argc, t_atom *argv, t_dictionary *d) {
  if (!patcher || !d || argc <= 0 || !argv) return;
  // The set keeps names unique while the vector keeps the order of first use. Boxes styled A, C
  // and A, where A has the parent B, give A, B, C.
  std::set<t_symbol *> used;
  std::vector<t_symbol *> order;
  for (long i = 0; i < argc; ++i)
    if (t_object *box = zel::patcher::boxOfAtom(patcher, argv + i))
      collectInUse(patcher, styleNameOf(box), used, &order);
  appendStyleEntries(patcher, (long)order.size(), order.data(), d);
}

// Keeps a pasted box looking as it did where its style lost the conflict. The box wears the saved
// style under a temporary name and is read, then wears the patcher's style and is read again.
// Where the readings differ, the saved value is set on the box itself: a saved color of 1 0 0 1
// against the patcher's 0 0 1 1 leaves the box using the named style with its own 1 0 0 1.
void style_applydifferences(t_object *patcher, t_object *box, t_symbol *name, t_dictionary *entry) {
  if (!patcher || !box || !name || !entry) return;
  t_object *saved = style_fromdictionary(entry);
  if (!saved) return;
  t_symbol *temp = symbol_unique();
  // The saved style has the same name as the one already in the patcher, so it needs another to
  // sit beside it. Its name field and the name it is stored under have to agree.
  asStyle(saved)->name = temp;
  style_store(patcher, temp, saved);
  auto *names = static_cast<t_hashtab *>(class_extra_lookup(object_class(box), ps_stylenames));
  long n = 0;
  t_symbol **keys = nullptr;
  // A class without a stylenames table leaves n at 0; the box is then merely switched to the named
  // style.
  if (names) hashtab_getkeys(names, &n, &keys);
  if (n > 1) symbolarray_sort(n, keys);
  // Switching the style resets every styled attribute to inherited, so all
  // reads come first, the box's own local flags are put back, and only then
  // are the differences set.
  std::vector<t_symbol *> attrs, local;
  for (long i = 0; i < n; ++i) {
    t_symbol *attr = keys[i];
    if (attr == ps_style || attr == ps_parentstyle || !object_attr_isstyleattr(box, attr)) continue;
    attrs.push_back(attr);
    if (!object_attr_getinherited(box, attr)) local.push_back(attr);
  }
  // Both run parallel to attrs: a holds the values under the saved style, b those under the
  // patcher's.
  std::vector<Reading> a(attrs.size()), b(attrs.size());
  object_style_attr_setnamedstyle(box, temp);
  for (size_t i = 0; i < attrs.size(); ++i) object_attr_getvalueof(box, attrs[i], &a[i].count, &a[i].atoms);
  object_style_attr_setnamedstyle(box, name);
  for (size_t i = 0; i < attrs.size(); ++i) object_attr_getvalueof(box, attrs[i], &b[i].count, &b[i].atoms);
  for (t_symbol *attr : local) object_attr_setinherited(box, attr, 0, 0);
  for (size_t i = 0; i < attrs.size(); ++i)
    if (!closeAtoms(a[i].count, a[i].atoms, b[i].count, b[i].atoms, 0.001))
      object_attr_setvalueof(box, attrs[i], a[i].count, a[i].atoms);
  sysmem_freeptr(keys);
  // The box has already left the temporary style by now. Removal only takes it out of the patcher,
  // so it has to be freed separately afterwards.
  style_remove(patcher, temp, 0);
  freeobject(saved);
}

// Has to run before the pasted styles are merged, since mark 1 is what protects the styles already
// there.
void jpatcher_prepastestyles(t_object *patcher) { setMarks(patcher, 1); }

void jpatcher_postpastestyles(t_object *patcher) {
  // The removal reads the marks, so they may be cleared only after it.
  style_removeunused(patcher, 1);
  setMarks(patcher, 0);
}

// A style stays if the patcher itself, a box or a descendant style in use refers to it. With
// pasteonly set, styles marked 1 stay as well, even when unused.
void style_removeunused(t_object *patcher, long pasteonly) {
  if (!patcher) return;
  std::set<t_symbol *> used;
  collectInUse(patcher, styleNameOf(patcher), used);
  // A lambda passed as a plain function pointer cannot capture, so its context travels through the
  // void pointer.
  struct Walk {
    t_object *patcher;
    std::set<t_symbol *> *used;
  } walk{patcher, &used};
  eachBoxOf(
      patcher,
      [](t_object *b, void *arg) {
        auto *w = static_cast<Walk *>(arg);
        collectInUse(w->patcher, styleNameOf(b), *w->used);
      },
      &walk);
  long n = 0;
  t_symbol **names = nullptr;
  style_getnames(patcher, &n, &names);
  bool removed = false;
  for (long i = 0; i < n; ++i) {
    if (used.count(names[i])) continue;
    t_object *s = style_lookup(patcher, names[i]);
    if (pasteonly && asStyle(s) && asStyle(s)->pastemark == 1) continue;
    // The pointer is fetched from the patcher's own table before the removal, because afterwards
    // the name no longer leads to it. A style found by style_lookup but absent from this table is
    // left alone.
    t_hashtab *table = style_gethashtab(patcher, 0);
    t_object *held = nullptr;
    if (table && hashtab_lookup(table, style_hash(patcher, names[i]), &held) == KERR_NONE && held) {
      style_remove(patcher, names[i], 0);
      // Removing does not free; nothing else holds the style.
      freeobject(held);
      removed = true;
    }
  }
  sysmem_freeptr(names);
  // The dirty state lives with the views: they hear "dirty".
  if (removed) jpatcher_updatedirty(patcher);
}

// Writes only colours whose low inheritance flag is set and which differ from the default, so a
// missing key stands for the default on loading. A colour that does not yield all four components
// is left out.
void jpatcher_stylecolors_appendtodictionary(t_object *patcher, t_dictionary *d) {
  if (!patcher || !d) return;
  const TableColour *table = colourTable();
  for (int i = 0; i < kTableColours; ++i) {
    t_symbol *name = gensym(table[i].name);
    if (!(inheritab_getflags(patcher, name) & 1)) continue;
    if (object_attr_dynamiccolor_equalsdefault(patcher, name)) continue;
    double v[4] = {0, 0, 0, 1};
    if (object_attr_getdouble_array(patcher, name, 4, v) != 4) continue;
    appendColour(d, savedKey(name), v);
  }
  if (inheritab_getflags(patcher, ps_bgfillcolor) & 1) appendFillKeys(patcher, d);
}

void jpatcher_stylecolors_fromdictionary(t_object *patcher, t_dictionary *d) {
  if (!patcher || !d) return;
  // Passing true selects the locked way of setting the fill, as this patcher may already be
  // visible to other threads.
  zel::styles::stylecolorsFromDictionary(patcher, d, true);
}

void style_defaultcolors_appendtodictionary(t_dictionary *d) {
  t_object *global = style_getglobal();
  if (!global || !d) return;
  // This array fixes the order of the keys in a theme. They are written under their own names,
  // without the savedKey mapping used for patchers, and style_defaultcolors_fromdictionary reads
  // them the same way.
  static const char *const kOrder[] = {"bgcolor",        "color",         "elementcolor",        "accentcolor",
                                       "selectioncolor", "textcolor",     "darkcolor",           "textcolor_inverse",
                                       "lightcolor",     "patchlinecolor", "clearcolor",         "locked_bgcolor",
                                       "bubble_outlinecolor", "bubble_bgcolor", "stripecolor", "editing_bgcolor"};
  for (const char *name : kOrder) dictionary_appendattribute(d, gensym(name), gensym(name), global);
  appendFillKeys(global, d);
}

// Each colour found goes two ways: into the global style and into the registry of named colours. A
// colour missing from d leaves both untouched, whereas the background fill is rebuilt in full,
// with defaults for what is missing.
void style_defaultcolors_fromdictionary(t_dictionary *d) {
  t_object *global = style_getglobal();
  if (!global || !d) return;
  const TableColour *table = colourTable();
  for (int i = 0; i < kTableColours; ++i) {
    const TableColour &t = table[i];
    // These two are passed over even if the theme contains them.
    if (!std::strcmp(t.name, "lightcolor") || !std::strcmp(t.name, "darkcolor")) continue;
    long n = 0;
    t_atom *a = nullptr;
    if (dictionary_getatoms(d, gensym(t.name), &n, &a) != KERR_NONE || n < 1) continue;
    style_setvalueof(global, gensym(t.name), nullptr, n, a);
    // Short lists keep the defaults: 0.2 0.4 becomes 0.2 0.4 0 with alpha 1.
    t_jrgba c = {0, 0, 0, 1};
    double *parts[4] = {&c.red, &c.green, &c.blue, &c.alpha};
    for (long k = 0; k < 4 && k < n; ++k) *parts[k] = atom_getfloat(a + k);
    // The registered id is the attribute name with a prefix, so textcolor becomes theme_textcolor.
    const std::string id = std::string("theme_") + t.name;
    jcolor_newnotify(gensym(id.c_str()), &c, &c, 1, gensym(t.label), gensym("Zel Theme Colors"), ps_essential);
  }
  t_dictionary *fill = dictionary_new();
  if (!fill) return;
  t_symbol *type = nullptr;
  dictionary_getdefsym(d, ps_bgfillcolor_type, &type, ps_gradient);
  dictionary_appendsym(fill, ps_type, type);
  // Copies one flat theme key into the fill. A missing or empty source still creates the target
  // key, with no atoms, so the fill has the same keys for any theme.
  auto copyKey = [&](const char *from, const char *to) {
    long n = 0;
    t_atom *a = nullptr;
    if (dictionary_getatoms(d, gensym(from), &n, &a) == KERR_NONE && n > 0)
      dictionary_appendatoms_flags(fill, gensym(to), n, a, dictflag_clone);
    else
      dictionary_appendatoms(fill, gensym(to), 0, nullptr);
  };
  copyKey("bgfillcolor_color1", "color1");
  copyKey("bgfillcolor_color2", "color2");
  // The second gradient colour also serves as the fill's plain color.
  copyKey("bgfillcolor_color2", "color");
  double angle = 270, proportion = 0.39;
  dictionary_getdeffloat(d, ps_bgfillcolor_angle, &angle, 270);
  dictionary_getdeffloat(d, ps_bgfillcolor_proportion, &proportion, 0.39);
  dictionary_appendfloat(fill, ps_angle, angle);
  dictionary_appendfloat(fill, ps_proportion, proportion);
  t_atom a;
  atom_setobj(&a, fill);
  style_setvalueof(global, ps_bgfillcolor, nullptr, 1, &a);
  // The atom only pointed at the dictionary made above, so it is freed here, and not before the
  // style has been given the value.
  freeobject(reinterpret_cast<t_object *>(fill));
}

}  // extern "C"
