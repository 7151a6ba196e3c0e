// The object collection: per name space and list kind, lists of the
// objects and texts typed recently, most recent first, saved in the
// simple preferences under "objectcollection". The object box changes the
// lists and the save queue element runs them: both on the main thread.

#include <cassert>
#include <cstdio>
#include <map>
#include <string>

#include "content/stores/stores_internal.h"
#include "content/stores/storetables_testing.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jbox.h"
#include "zel/objdata.h"
#include "zel/simpleprefs.h"
#include "zel/zel.h"

namespace zel::stores {
namespace {

// Applies to the list ps_recent alone; the other lists have no limit.
constexpr long kRecentLimit = 20;

// ob must stay first, since the code casts between t_object and this type. lists is expected to be
// non-null once the collection is in use.
struct ObjectCollection {
  t_object ob;
  t_symbol *key;
  t_dictionary *lists;  // list name -> atom array of symbols
  t_qelem *qelem;
};

t_class *g_class = nullptr;
// Null until objectcollection_initclass has run. The keys are the two names joined by a bar.
std::map<std::string, ObjectCollection *> *g_table = nullptr;

// With assertions on, a call from another thread stops at the assert. With them off it prints a
// line and answers false, and the callers then leave the lists alone.
bool onMainThread(const char *what) {
  const bool main = systhread_ismainthread() != 0;
  assert(main && "the object collection is used on the main thread only");
  if (!main) cpost("%s: not on the main thread, nothing changed\n", what);
  return main;
}

void saveAll(ObjectCollection *);

void collectionFree(ObjectCollection *x) {
  // The queue element goes first, so that no pending save remains for a collection that is being
  // freed.
  if (x->qelem) qelem_free(x->qelem);
  if (x->lists) object_free(x->lists);
}

ObjectCollection *make(t_symbol *key) {
  auto *x = static_cast<ObjectCollection *>(object_alloc(g_class));
  if (!x) return nullptr;
  x->key = key;
  x->lists = dictionary_new();
  // Each collection has its own queue element, but each runs the same save of the whole table.
  // Several changes before it runs lead to one save for that collection.
  x->qelem = qelem_new(x, zel::asMethod(saveAll));
  return x;
}

// A null name counts as empty, so null and "newobj" give "|newobj". The joined key is cut at 255
// characters.
std::string keyOf(t_symbol *first, t_symbol *second) {
  char key[256];
  std::snprintf(key, sizeof key, "%s|%s", first ? first->s_name : "", second ? second->s_name : "");
  return key;
}

// The argument is not used: whichever collection changed, all of them are written.
void saveAll(ObjectCollection *) {
  if (!onMainThread("objectcollection") || !g_table) return;
  t_dictionary *prefs = simpleprefs_dictionary();
  if (!prefs) return;
  t_dictionary *saved = dictionary_new();
  for (const auto &entry : *g_table) {
    // The preferences get a copy, so later changes to the live lists reach them only through the
    // next save.
    t_dictionary *copy = dictionary_clone(entry.second->lists);
    if (copy) dictionary_appenddictionary(saved, gensym(entry.first.c_str()), reinterpret_cast<t_object *>(copy));
  }
  // A new entry is what tells the simple preferences to write their file.
  dictionary_deleteentry(prefs, ps_objectcollection);
  dictionary_appenddictionary(prefs, ps_objectcollection, reinterpret_cast<t_object *>(saved));
}

void restore() {
  t_dictionary *prefs = simpleprefs_dictionary();
  t_object *saved = nullptr;
  if (!prefs || dictionary_getdictionary(prefs, ps_objectcollection, &saved) != KERR_NONE || !saved) return;
  auto *d = reinterpret_cast<t_dictionary *>(saved);
  long n = 0;
  t_symbol **keys = nullptr;
  if (dictionary_getkeys_ordered(d, &n, &keys) != KERR_NONE) return;
  for (long i = 0; i < n; ++i) {
    const std::string key = keys[i]->s_name;
    // Splits at the first bar. "a|b|c" becomes "a" and "b|c", which keyOf joins to the same key
    // again, so a bar inside a name does no harm here.
    const size_t bar = key.find('|');
    if (bar == std::string::npos) continue;
    t_object *lists = nullptr;
    if (dictionary_getdictionary(d, keys[i], &lists) != KERR_NONE || !lists) continue;
    t_object *c = objectcollection_lookup(gensym(key.substr(0, bar).c_str()), gensym(key.substr(bar + 1).c_str()));
    auto *x = reinterpret_cast<ObjectCollection *>(c);
    if (!x) continue;
    // The look-up has just made a collection with empty lists, which the saved copy replaces. If
    // the copy fails, a new dictionary takes its place, because add does not test lists for null.
    object_free(x->lists);
    x->lists = dictionary_clone(reinterpret_cast<t_dictionary *>(lists));
    if (!x->lists) x->lists = dictionary_new();
  }
  if (keys) dictionary_freekeys(d, n, keys);
}

void add(ObjectCollection *x, t_symbol *list, t_symbol *entry) {
  if (!x || !list || !entry || !entry->s_name[0]) return;
  t_object *found = nullptr;
  t_atomarray *a = nullptr;
  if (dictionary_getatomarray(x->lists, list, &found) == KERR_NONE && found)
    a = reinterpret_cast<t_atomarray *>(found);
  t_atom s;
  atom_setsym(&s, entry);
  if (!a) {
    // A list of one read back from a file may be a plain symbol.
    t_symbol *one = nullptr;
    // The lone symbol is turned into an array and its old entry removed, so the steps below deal
    // with one form only. With "button" stored and "toggle" added, the list ends as toggle,
    // button.
    if (dictionary_getsym(x->lists, list, &one) == KERR_NONE && one) {
      a = atomarray_new(0, nullptr);
      t_atom first;
      atom_setsym(&first, one);
      atomarray_appendatom(a, &first);
      dictionary_deleteentry(x->lists, list);
      dictionary_appendatomarray(x->lists, list, reinterpret_cast<t_object *>(a));
    }
  }
  // The first entry of a new list needs neither a search nor a limit, just the request to save.
  if (!a) {
    dictionary_appendatomarray(x->lists, list, reinterpret_cast<t_object *>(atomarray_new(1, &s)));
    qelem_set(x->qelem);
    return;
  }
  long n = 0;
  t_atom *atoms = nullptr;
  atomarray_getatoms(a, &n, &atoms);
  long at = -1;
  for (long i = 0; i < n && at < 0; ++i)
    if (atom_gettype(atoms + i) == atomtype_sym && atom_getsym(atoms + i) == entry) at = i;
  // The entry is already the most recent one, so the order stands and no save is asked for.
  if (at == 0) return;
  // An entry found further down is taken out, so the length does not grow and needs no trimming.
  // For a new one the oldest go until 19 are left, and the entry added below makes 20; a longer
  // list read from a file shrinks in the same way.
  if (at > 0) {
    atomarray_chuckindex(a, at);
  } else if (list == ps_recent && n >= kRecentLimit) {
    while (atomarray_getsize(a) >= kRecentLimit) atomarray_chuckindex(a, (long)atomarray_getsize(a) - 1);
  }
  // Comes after the removal, because adding at the front would shift the index found above by one.
  atomarray_prependatom(a, &s);
  qelem_set(x->qelem);
}

}  // namespace

// Saves at once instead of waiting for the queue. Any collection will do as the argument, since
// saveAll does not use it.
void objectcollectionSaveForTests() {
  if (g_table && !g_table->empty()) saveAll(g_table->begin()->second);
}

// Frees the collections without saving them. The class stays registered, and the next look-up
// makes a new table and reads the preferences again.
void objectcollectionResetForTests() {
  if (g_table)
    for (auto &entry : *g_table) object_free(entry.second);
  delete g_table;
  g_table = nullptr;
}

}  // namespace zel::stores

using namespace zel::stores;

extern "C" {

void objectcollection_initclass(void) {
  if (!g_class) {
    g_class = class_new("objectcollection", nullptr, zel::asMethod(collectionFree), sizeof(ObjectCollection),
                        nullptr, 0);
    class_register(ps_nobox, g_class);
  }
  if (!g_table) {
    // The table must exist before restore runs: restore calls objectcollection_lookup, which would
    // call this function again while g_table is still null.
    g_table = new std::map<std::string, ObjectCollection *>();
    restore();
  }
}

// Makes the collection when the key is new, so asking for one also adds it to what is saved later.
// The table owns the object, and the caller must not free it.
t_object *objectcollection_lookup(t_symbol *first, t_symbol *second) {
  if (!g_table) objectcollection_initclass();
  const std::string key = keyOf(first, second);
  auto it = g_table->find(key);
  if (it != g_table->end()) return &it->second->ob;
  ObjectCollection *x = make(gensym(key.c_str()));
  if (!x) return nullptr;
  (*g_table)[key] = x;
  return &x->ob;
}

void objectcollection_addtext(t_symbol *space, t_symbol *kind, t_symbol *list, t_symbol *text) {
  // An empty text is turned away before the look-up, so it does not leave an empty collection
  // behind.
  if (!onMainThread("objectcollection_addtext") || !text || !text->s_name[0]) return;
  add(reinterpret_cast<ObjectCollection *>(objectcollection_lookup(space, kind)), list, text);
}

void objectcollection_addobject(t_symbol *space, t_symbol *list, t_object *box) {
  if (!onMainThread("objectcollection_addobject") || !box) return;
  t_object *o = jbox_get_object(box);
  // What gets recorded is the class name of the object in the box, not the text typed there. A box
  // without an object adds nothing.
  t_symbol *name = o ? object_classname(o) : nullptr;
  if (!name || !name->s_name[0]) return;
  add(reinterpret_cast<ObjectCollection *>(objectcollection_lookup(space, ps_newobj)), list, name);
}

// The atoms point into the list itself and are not a copy, so they must not be freed or kept
// across a change to the list. When no list is found, count is 0, atoms is null and the answer is
// -1.
long objectcollection_getlist(t_object *collection, t_symbol *list, long *count, t_atom **atoms) {
  auto *x = reinterpret_cast<ObjectCollection *>(collection);
  if (count) *count = 0;
  if (atoms) *atoms = nullptr;
  t_object *a = nullptr;
  if (!x || !list || dictionary_getatomarray(x->lists, list, &a) != KERR_NONE || !a) return -1;
  atomarray_getatoms(reinterpret_cast<t_atomarray *>(a), count, atoms);
  return 0;
}

}  // extern "C"
