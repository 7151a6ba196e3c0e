// Object categories: the table read from "obj-qlookup.json" (packages'
// files merged in), entries grouped by category, membership, badges and
// filtering. Main thread only.

#include "zel/objdata.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "content/stores/interfacefolder.h"
#include "content/stores/stores_internal.h"
#include "content/stores/storetables_testing.h"
#include "zel/zel.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/packages.h"
#include "zel/zel.h"

namespace zel::stores {
namespace {

// Serves as the exact name in the interface folder and as a part of the name in the packages'
// folders.
constexpr const char *kTableFile = "obj-qlookup.json";

// ob has to stay the first member, because the code casts between t_object and Category. The lists
// are pointers because object_alloc hands out raw memory and runs no C++ constructors.
struct Category {
  t_object ob;
  t_symbol *name;
  std::vector<t_dictionary *> *entries;  // sorted by "name" without case
  std::vector<t_dictionary *> *owned;    // entries made for query items
};

t_class *g_categoryClass = nullptr;

// categories and byName hold the same pointers, one for order and one for look-up, so they must
// change together. The badges have a life of their own and are not touched by dropState.
struct State {
  t_dictionary *table = nullptr;
  std::vector<Category *> categories;  // sorted by name without case
  std::map<t_symbol *, Category *> byName;
  std::map<t_symbol *, void *> *badges = nullptr;
};
// Never destroyed: a static destructor would drop the categories unfreed at exit.
State &g_state = *new State;

// Never answers null, which lets the sorting code read s_name without a test.
t_symbol *entryName(t_dictionary *d) {
  t_symbol *s = nullptr;
  dictionary_getsym(d, ps_name, &s);
  return s ? s : ps_;
}

// Only the entries in owned are freed. The others in entries are borrowed from the table, and
// freeing them here would free them again with the table.
void categoryFree(Category *x) {
  if (x->owned)
    for (t_dictionary *d : *x->owned) object_free(d);
  delete x->owned;
  delete x->entries;
}

Category *newCategory(t_symbol *name) {
  if (!g_categoryClass) {
    g_categoryClass = class_new("objdatacategory", nullptr, zel::asMethod(categoryFree), sizeof(Category), nullptr, 0);
    class_register(ps_nobox, g_categoryClass);
  }
  auto *x = static_cast<Category *>(object_alloc(g_categoryClass));
  x->name = name;
  x->entries = new std::vector<t_dictionary *>();
  x->owned = new std::vector<t_dictionary *>();
  return x;
}

// Checks the class name before the cast, so an object of another class gives null. Until the first
// category is made there is no class and the answer is null for everything.
Category *asCategory(t_object *o) {
  return o && g_categoryClass && object_classname(o) == ps_objdatacategory ? reinterpret_cast<Category *>(o) : nullptr;
}

// The list must already be sorted by this comparison. upper_bound puts an entry after those with
// an equal name, so equal names stay in the order they were added.
void insertSorted(Category *c, t_dictionary *entry) {
  const char *n = entryName(entry)->s_name;
  auto at = std::upper_bound(c->entries->begin(), c->entries->end(), n, [](const char *name, t_dictionary *d) {
    return strcasecmp(name, entryName(d)->s_name) < 0;
  });
  c->entries->insert(at, entry);
}

// The look-up goes by symbol and so respects case, while the order does not: "Math" and "math" are
// two categories that stand side by side.
Category *findOrMake(t_symbol *name) {
  auto it = g_state.byName.find(name);
  if (it != g_state.byName.end()) return it->second;
  Category *c = newCategory(name);
  auto at = std::upper_bound(g_state.categories.begin(), g_state.categories.end(), name->s_name,
                             [](const char *n, Category *k) { return strcasecmp(n, k->name->s_name) < 0; });
  g_state.categories.insert(at, c);
  g_state.byName[name] = c;
  return c;
}

// The category names of an entry, as texts.
std::vector<std::string> categoriesOf(t_dictionary *entry, bool palette) {
  std::vector<std::string> out;
  t_dictionary *from = entry;
  t_object *p = nullptr;
  // The palette's category list replaces that of the entry and does not add to it. A palette
  // without the key therefore gives an empty list, even if the entry has categories.
  if (palette && dictionary_getdictionary(entry, ps_palette, &p) == KERR_NONE && p)
    from = reinterpret_cast<t_dictionary *>(p);
  long n = 0;
  t_atom *atoms = nullptr;
  if (dictionary_getatoms(from, ps_category, &n, &atoms) != KERR_NONE) return out;
  for (long i = 0; i < n; ++i) {
    // A category can be a symbol or a string object; objdata_addobjecttocategory adds the second
    // kind. Anything else becomes an empty text, which keeps its place and is reported by
    // addToCategories.
    if (atom_gettype(atoms + i) == atomtype_sym) {
      out.push_back(atom_getsym(atoms + i)->s_name);
    } else if (atom_gettype(atoms + i) == atomtype_obj && atom_getobj(atoms + i) &&
               object_classname(atom_getobj(atoms + i)) == ps_string) {
      out.push_back(string_getptr(static_cast<t_string *>(atom_getobj(atoms + i))));
    } else {
      out.push_back("");
    }
  }
  return out;
}

void addToCategories(t_dictionary *entry, const std::vector<std::string> &cats, t_atom_long &flags) {
  t_symbol *name = entryName(entry);
  for (const std::string &cat : cats) {
    if (cat.empty()) {
      cpost("%s has an empty category\n", name->s_name);
      continue;
    }
    // These tests look for a part of the name and respect case, so "Audio Effects" sets the audio
    // flag as well. They run before the Unlisted test, so a name holding both words still sets its
    // flag.
    if (cat.find("Tov") != std::string::npos || cat.find("Audio") != std::string::npos) flags |= OBJDATA_FLAG_AUDIO;
    if (cat.find("Ruvex") != std::string::npos) flags |= OBJDATA_FLAG_RUVEX;
    // Ends the whole list, not just this name, so the order counts. With "Math", "Unlisted",
    // "Audio" the entry goes into Math, and the third name is neither added nor looked at for
    // flags.
    if (cat.find("Unlisted") != std::string::npos) return;
    insertSorted(findOrMake(gensym(cat.c_str())), entry);
  }
}

void processEntry(t_symbol *key, t_dictionary *entry) {
  // The key of the table replaces any name written in the file, so the entry's name and its key
  // agree. It has to be set before the categories are filled, as they sort by it.
  dictionary_deleteentry(entry, ps_name);
  dictionary_appendsym(entry, ps_name, key);
  t_atom_long flags = 0;
  t_object *p = nullptr;
  const bool palette =
      dictionary_getdictionary(entry, ps_palette, &p) == KERR_NONE && p && object_classname(p) == ps_dictionary;
  if (palette) {
    auto *pd = reinterpret_cast<t_dictionary *>(p);
    flags |= OBJDATA_FLAG_PALETTE;
    t_symbol *action = nullptr, *caption = nullptr, *pic = nullptr;
    // The palette values are copied to the entry's top level, so readers need not open the nested
    // dictionary. An absent action or picture adds no key, but the caption falls back to the
    // entry's key.
    if (dictionary_getsym(pd, ps_action, &action) == KERR_NONE && action)
      dictionary_appendsym(entry, ps_palette_action, action);
    dictionary_getsym(pd, ps_caption, &caption);
    dictionary_appendsym(entry, ps_palette_caption, caption ? caption : key);
    if (dictionary_getsym(pd, ps_pic, &pic) == KERR_NONE && pic) dictionary_appendsym(entry, ps_pic, pic);
  }
  addToCategories(entry, categoriesOf(entry, palette), flags);
  // The flags are written last because addToCategories still adds to them, and they replace any
  // that came from the file.
  dictionary_deleteentry(entry, ps_flags);
  dictionary_appendlong(entry, ps_flags, flags);
}

void mergePackageTables(t_dictionary *table) {
  t_linklist *folders = packages_createsubpathlist("interfaces", 0);
  if (!folders) return;
  for (t_atom_long i = 0; i < linklist_getsize(folders); ++i) {
    // The list stores the folder number in the pointer itself, so there is nothing behind it to
    // read or free.
    const auto folder = static_cast<short>(reinterpret_cast<t_ptr_int>(linklist_getindex(folders, i)));
    t_folderstate *f = path_openfolder(folder);
    if (!f) continue;
    char name[MAX_FILENAME_CHARS];
    t_fourcc type = 0;
    while (path_foldernextfile(f, &type, name, 0)) {
      // The name only has to contain the table's name, so a package can call its file
      // "my-obj-qlookup.json". Folders with such a name are passed over.
      if (!std::strstr(name, kTableFile) || type == fourcc("fold")) continue;
      t_dictionary *d = nullptr;
      if (dictionary_read(name, folder, &d) != KERR_NONE || !d) {
        object_error(nullptr, "objdata_init: error reading dictionary %s", name);
        continue;
      }
      dictionary_copyunique(table, d);
      object_free(d);
    }
    path_closefolder(f);
  }
  // linklist_chuck lets go of the list without freeing its items, which here are plain numbers and
  // not objects.
  linklist_chuck(folders);
}

// byName shares its pointers with categories, so it is only cleared. Records answered earlier by
// objdata_performfilter borrow entries from this table and must not be read once it is gone.
void dropState() {
  for (Category *c : g_state.categories) object_free(c);
  g_state.categories.clear();
  g_state.byName.clear();
  if (g_state.table) object_free(g_state.table);
  g_state.table = nullptr;
}

template <typename F>
void eachEntry(F f) {
  // The keys are fetched before the loop, so f may change the entries it is given. Values that are
  // not dictionaries are skipped, and the key array must be returned with dictionary_freekeys.
  long n = 0;
  t_symbol **keys = nullptr;
  if (!g_state.table || dictionary_getkeys_ordered(g_state.table, &n, &keys) != KERR_NONE) return;
  for (long i = 0; i < n; ++i) {
    t_object *e = nullptr;
    if (dictionary_getdictionary(g_state.table, keys[i], &e) == KERR_NONE && e)
      f(keys[i], reinterpret_cast<t_dictionary *>(e));
  }
  if (keys) dictionary_freekeys(g_state.table, n, keys);
}

// A result record of the filter, made on first use.
Category *resultRecord(t_hashtab *out, t_symbol *name) {
  t_object *found = nullptr;
  if (hashtab_lookup(out, name, &found) == KERR_NONE && found) return asCategory(found);
  Category *c = newCategory(name);
  hashtab_store(out, name, &c->ob);
  return c;
}

}  // namespace

void objdataResetForTests() {
  dropState();
  // objdata_init publishes two functions through these symbols, and dropState does not withdraw
  // them, so it is done here.
  for (t_symbol *s : {ps_objdata_ismemberofcategory, ps_objdata_getcategorybadge}) s->s_thing = nullptr;
}

std::vector<t_symbol *> objdataCategoryNames() {
  std::vector<t_symbol *> out;
  for (Category *c : g_state.categories) out.push_back(c->name);
  return out;
}

t_object *objdataCategory(t_symbol *name) {
  auto it = g_state.byName.find(name);
  return it == g_state.byName.end() ? nullptr : &it->second->ob;
}

}  // namespace zel::stores

using namespace zel::stores;

extern "C" {

long objdata_init(void) {
  short folder = 0;
  if (zel::stores::interfaceFolderOf(kTableFile, &folder) != 0 || !folder) return -1;
  t_dictionary *table = nullptr;
  if (dictionary_read(kTableFile, folder, &table) != KERR_NONE || !table) {
    cpost("no obj-qlookup.json in your interfaces folder\n");
    return -1;
  }
  // The old state is dropped only after the new file has been read, so a failed reload leaves the
  // earlier table in use.
  dropState();
  // The packages are merged before the entries are processed, so theirs get names, flags and
  // categories too.
  mergePackageTables(table);
  g_state.table = table;
  eachEntry([](t_symbol *key, t_dictionary *entry) { processEntry(key, entry); });
  // The functions are published through their symbols, for code that reaches them by name. s_thing
  // then holds a function address and not an object, so no message may be sent to it.
  ps_objdata_ismemberofcategory->s_thing = reinterpret_cast<t_object *>(objdata_ismemberofcategory);
  ps_objdata_getcategorybadge->s_thing = reinterpret_cast<t_object *>(objdata_getcategorybadge);
  return 0;
}

// Compares symbols, so the case of both names matters. An unknown category gives 0 and is not
// created.
long objdata_ismemberofcategory(t_symbol *object, t_symbol *category) {
  if (!object || !category) return 0;
  auto it = g_state.byName.find(category);
  if (it == g_state.byName.end()) return 0;
  for (t_dictionary *d : *it->second->entries)
    if (entryName(d) == object) return 1;
  return 0;
}

void *objdata_getcategorybadge(t_symbol *category) {
  if (!g_state.badges || !category) return nullptr;
  auto it = g_state.badges->find(category);
  return it == g_state.badges->end() ? nullptr : it->second;
}

// Only the pointer is kept and nothing here frees it, so the badge must outlive its use. Setting a
// category again replaces its badge, and null takes it away.
void objdata_setcategorybadge(t_symbol *category, void *badge) {
  if (!category) return;
  if (!g_state.badges) g_state.badges = new std::map<t_symbol *, void *>();
  (*g_state.badges)[category] = badge;
}

void objdata_addobjecttocategory(t_symbol *object, t_symbol *category) {
  if (!g_state.table || !object || !category) return;
  t_object *e = nullptr;
  if (dictionary_getdictionary(g_state.table, object, &e) != KERR_NONE || !e) return;
  auto it = g_state.byName.find(category);
  // Unlike the loading code, this call makes no new category: an unknown one is ignored.
  if (it == g_state.byName.end()) return;
  auto *entry = reinterpret_cast<t_dictionary *>(e);
  insertSorted(it->second, entry);
  t_object *p = nullptr, *cats = nullptr;
  // The name is also added to the entry's palette list, because objdata_performfilter reads
  // categories from the entry and not from the Category records. Without this the filter would not
  // show the object under its new category.
  if (dictionary_getdictionary(entry, ps_palette, &p) == KERR_NONE && p &&
      dictionary_getatomarray(reinterpret_cast<t_dictionary *>(p), ps_category, &cats) == KERR_NONE && cats) {
    t_atom a;
    atom_setobj(&a, string_new(category->s_name));
    atomarray_appendatom(reinterpret_cast<t_atomarray *>(cats), &a);
  }
}

// Answers a new table from category name to record, or null without a table or a test. Matching
// entries are borrowed from the loaded table, so the records are good only until the next
// successful objdata_init.
t_hashtab *objdata_performfilter(t_objdata_test test, void *data, long flags, long count, t_object **queries) {
  if (!g_state.table || !test) return nullptr;
  t_hashtab *out = hashtab_new(0);
  eachEntry([&](t_symbol *key, t_dictionary *entry) {
    t_symbol *digest = nullptr;
    t_atom_long f = 0;
    dictionary_getsym(entry, ps_digest, &digest);
    dictionary_getlong(entry, ps_flags, &f);
    // Entries of the table are offered with the role ps_object, while the names found by a query
    // below come with a role of their own.
    if (!test(data, key, digest, (long)f, ps_object)) return;
    for (const std::string &cat : categoriesOf(entry, (f & OBJDATA_FLAG_PALETTE) != 0)) {
      if (cat.empty() || cat == "Unlisted") continue;
      insertSorted(resultRecord(out, gensym(cat.c_str())), entry);
    }
  });
  if ((flags & OBJDATA_FLAG_QUERY) && queries) {
    for (long q = 0; q < count; ++q) {
      if (!queries[q]) continue;
      long n = 0;
      t_symbol **names = nullptr, **roles = nullptr;
      object_method(queries[q], ps_execute, &n, &names, &roles);
      auto *label = static_cast<t_symbol *>(object_method(queries[q], ps_getlabel));
      if (!label || !names) continue;
      for (long i = 0; i < n; ++i) {
        t_symbol *role = roles && roles[i] ? roles[i] : ps_;
        // A query item has no digest, so test must accept null there. The query flag tells it
        // which kind of item it sees.
        if (!names[i] || !test(data, names[i], nullptr, OBJDATA_FLAG_QUERY, role)) continue;
        t_dictionary *entry = dictionary_new();
        dictionary_appendsym(entry, ps_name, names[i]);
        dictionary_appendlong(entry, ps_flags, OBJDATA_FLAG_QUERY);
        dictionary_appendsym(entry, ps_rolename, role);
        // The label shares one set of keys with the categories, so a query labelled like a
        // category adds to that category's record.
        Category *c = resultRecord(out, label);
        // No table holds this entry, so the record must own it: categoryFree frees it from this
        // list.
        c->owned->push_back(entry);
        insertSorted(c, entry);
      }
    }
  }
  return out;
}

long objdata_categoryname_sort(t_object *a, t_object *b) {
  Category *x = asCategory(a), *y = asCategory(b);
  if (!x || !y) return 0;
  // "Basic" comes before all other names. The rest are compared by byte, unlike the caseless order
  // of the loaded categories, so "Zoo" stands before "audio".
  const bool xb = x->name == gensym("Basic"), yb = y->name == gensym("Basic");
  if (xb != yb) return xb ? -1 : 1;
  return std::strcmp(x->name->s_name, y->name->s_name);
}

t_symbol *objdata_category_getname(t_object *record) {
  Category *c = asCategory(record);
  return c ? c->name : nullptr;
}

long objdata_category_getcount(t_object *record) {
  Category *c = asCategory(record);
  return c ? (long)c->entries->size() : 0;
}

// An index outside 0 to count - 1 gives null, as does an object that is no category. The entry
// stays the property of the table or of the record.
t_dictionary *objdata_category_getentry(t_object *record, long index) {
  Category *c = asCategory(record);
  return c && index >= 0 && index < (long)c->entries->size() ? (*c->entries)[(size_t)index] : nullptr;
}

}  // extern "C"
