// The owner registry, the collection membership tests the owners share, and
// the small helpers common to every owner.

#include "browser/categories/categoryowner.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "browser/categories/owners_internal.h"
#include "zel/collection.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"

namespace zel::categories {

namespace {

// Holds three tables: creator functions by category, finished owners by category and subkey, and
// one membership dictionary per collection. A lookup returns an existing owner or has the
// category's creator make one, and the first lookup also fills the collection table. That table
// stays as it is until it is dropped, after which the next lookup fills it again. The remaining
// functions are helpers for SQL conditions, text and attaching owners to the collection manager.
t_hashtab *s_categoryowner_creatortab = nullptr;
t_hashtab *s_categoryowner_instancetab = nullptr;
t_hashtab *s_categoryowner_colltesters = nullptr;
long s_categoryowner_collectionsinited = 0;

std::vector<t_object *> &managerClients() {
  static std::vector<t_object *> clients;
  return clients;
}

void makeTables() {
  // The three tables are created together, so testing one is enough. Functions that use them call
  // this first, which lets registration and lookup come in any order at startup.
  if (s_categoryowner_creatortab) return;
  s_categoryowner_creatortab = hashtab_new(0);
  s_categoryowner_instancetab = hashtab_new(0);
  s_categoryowner_colltesters = hashtab_new(0);
  // Constructors and owners are not objects the tables may free.
  hashtab_flags(s_categoryowner_creatortab, ownflag_data);
  hashtab_flags(s_categoryowner_instancetab, ownflag_reference);
}

// Compares bytes, so upper case sorts before lower case: "Zebra" comes before "apple".
bool symbolLess(t_symbol *a, t_symbol *b) { return std::strcmp(a->s_name, b->s_name) < 0; }

}  // namespace

std::vector<t_symbol *> sortedCollectionNames(long flags) {
  t_atomarray *names = nullptr;
  collection_getallnames(&names, flags);
  std::vector<t_symbol *> sorted;
  long n = 0;
  t_atom *atoms = nullptr;
  if (names && atomarray_getatoms(names, &n, &atoms) == KERR_NONE)
    for (long i = 0; i < n; ++i)
      if (t_symbol *s = atom_getsym(&atoms[i])) sorted.push_back(s);
  // The atoms belong to this array, so it is freed only after the symbols have been copied out.
  if (names) object_free(names);
  std::stable_sort(sorted.begin(), sorted.end(), symbolLess);
  return sorted;
}

void categoryowner_register(t_symbol *category, t_categoryowner_creator creator) {
  makeTables();
  hashtab_store(s_categoryowner_creatortab, category, reinterpret_cast<t_object *>(creator));
}

// Returns the one owner for a category and subkey, making it on first request. The result is set
// to null at the start, so every failure leaves it null. A failed creation is not stored, so the
// next call tries again.
t_zel_err categoryowner_lookup(t_symbol *category, t_symbol *subkey, t_object **owner) {
  if (owner) *owner = nullptr;
  makeTables();
  if (!s_categoryowner_collectionsinited) categoryowner_setupcollections();
  if (!category || !subkey || !owner) return -1;
  // The pair is joined into one key: category "a" with subkey "b" is stored under "a_b". An empty
  // subkey is allowed, a null one is not.
  std::string key = std::string(category->s_name) + "_" + subkey->s_name;
  t_symbol *k = gensym(key.c_str());
  t_object *found = nullptr;
  if (hashtab_lookup(s_categoryowner_instancetab, k, &found) == KERR_NONE && found) {
    *owner = found;
    return KERR_NONE;
  }
  t_object *creator = nullptr;
  if (hashtab_lookup(s_categoryowner_creatortab, category, &creator) != KERR_NONE || !creator) return -1;
  // The table stores object pointers, so the function pointer was cast on its way in and must be
  // cast back to exactly this type before the call.
  t_object *made = reinterpret_cast<t_categoryowner_creator>(creator)(category, subkey);
  if (!made) return -1;
  hashtab_store(s_categoryowner_instancetab, k, made);
  *owner = made;
  return KERR_NONE;
}

// Builds one dictionary of member file names per user or package collection and runs once until
// categoryowner_dropcollections resets the flag. A collection that yields no dictionary gets no
// entry, and categoryowner_collectioncheck then answers false for it.
void categoryowner_setupcollections() {
  makeTables();
  if (s_categoryowner_collectionsinited) return;
  const long flags = COLLECTION_SOURCE_USER | COLLECTION_SOURCE_PACKAGES;
  for (t_symbol *name : zel::categories::sortedCollectionNames(flags)) {
    t_object *collection = collection_findnamed(name, flags);
    if (!collection) continue;
    // The name is read before the collection is released; as a symbol it outlives the object.
    auto *stored = static_cast<t_symbol *>(object_method(collection, ps_getname));
    t_dictionary *test = nullptr;
    collection_maketestdictionary(collection, &test);
    object_free(collection);
    if (test) hashtab_store(s_categoryowner_colltesters, stored ? stored : ps_, reinterpret_cast<t_object *>(test));
  }
  s_categoryowner_collectionsinited = 1;
}

// Clearing the flag along with the table makes the next lookup rebuild it. Until then the table is
// empty, and a check against a named collection fails.
void categoryowner_dropcollections() {
  makeTables();
  hashtab_clear(s_categoryowner_colltesters);
  s_categoryowner_collectionsinited = 0;
}

t_hashtab *categoryowner_colltesters() {
  makeTables();
  return s_categoryowner_colltesters;
}

long categoryowner_collectionsinited() { return s_categoryowner_collectionsinited; }

// Returns 1 when a sorts before b or equals it, and 0 otherwise. This is not the negative, zero or
// positive result that qsort expects.
long categoryowner_symsort(void *a, void *b) {
  return std::strcmp(static_cast<t_symbol *>(a)->s_name, static_cast<t_symbol *>(b)->s_name) <= 0;
}

// Called for each collection; adds the collection's name to the list when its dictionary has an
// entry for the file. The list is searched first, so a name already there isn't added twice.
void categoryowner_membertest_cb(t_hashtab_entry *entry, t_categoryowner_membertest *test) {
  if (!entry || !test || !test->list || !test->filename) return;
  auto *d = reinterpret_cast<t_dictionary *>(entry->value);
  if (!d || !dictionary_hasentry(d, test->filename)) return;
  const t_atom_long size = linklist_getsize(test->list);
  for (t_atom_long i = 0; i < size; ++i)
    if (linklist_getindex(test->list, static_cast<long>(i)) == entry->key) return;
  linklist_append(test->list, entry->key);
}

void categoryowner_memberwalk(t_symbol *filename, t_linklist *list) {
  if (!filename || !list) return;
  t_categoryowner_membertest test{list, filename};
  hashtab_funall(categoryowner_colltesters(), asMethod(categoryowner_membertest_cb), &test);
}

// With no category in the options nothing is restricted and the answer is true. With one, the file
// must have a nonzero entry in that collection's dictionary; an unknown collection or a null file
// name gives false.
bool categoryowner_collectioncheck(t_dictionary *options, const char *filename) {
  t_symbol *category = nullptr;
  if (!options || dictionary_getsym(options, ps_category, &category) != KERR_NONE || !category || !*category->s_name)
    return true;
  t_object *test = nullptr;
  if (hashtab_lookup(categoryowner_colltesters(), category, &test) != KERR_NONE || !test || !filename) return false;
  t_atom_long member = 0;
  return dictionary_getlong(reinterpret_cast<t_dictionary *>(test), gensym(filename), &member) == KERR_NONE &&
         member != 0;
}

// Takes the description from between two ## marks: "## Plays a file ## more" gives "Plays a file".
// The closing mark with a space before it is tried first, so that space stays out of the text.
// Without a closing mark nothing is added, and longer texts are cut at 510 bytes.
void categoryowner_append_description(const char *text, t_dictionary *d) {
  if (!text || !d) return;
  const char *start = std::strstr(text, "##");
  if (!start) return;
  start += 2;
  if (*start == ' ') ++start;
  const char *end = std::strstr(start, " ##");
  if (!end) end = std::strstr(start, "##");
  if (!end) return;
  const size_t length = std::min<size_t>(static_cast<size_t>(end - start), 510);
  dictionary_appendstring(d, ps_description, std::string(start, length).c_str());
}

// An empty search matches everything. A prefix matches at any length, but a match inside the name
// needs at least three characters: "oop" finds "loop", while "op" doesn't. Case matters.
bool categoryowner_matches(const char *search, const char *name) {
  if (!search || !*search) return true;
  if (!name) return false;
  const size_t length = std::strlen(search);
  if (std::strncmp(name, search, length) == 0) return true;
  return length >= 3 && std::strstr(name, search) != nullptr;
}

// Cuts at the last dot only, so "a.tar.gz" becomes "a.tar". A name without a dot is unchanged, and
// null gives an empty string.
std::string categoryowner_stripext(const char *filename) {
  std::string name = filename ? filename : "";
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.resize(dot);
  return name;
}

// Each input character is handled once, so the ampersands written here are not escaped again.
std::string categoryowner_escape(const char *text) {
  std::string out;
  for (const char *p = text ? text : ""; *p; ++p) {
    switch (*p) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += *p;
    }
  }
  return out;
}

// Adds nothing for an empty search. The column name goes into the SQL text as it stands and must
// be a fixed name, while the user's text goes through bind. The parentheses keep the OR from
// loosening the conditions before it.
void categoryowner_textcondition(Selection &s, const char *column, t_symbol *text) {
  if (!text || !*text->s_name) return;
  // Wildcards in the search text are escaped with the backslash that the ESCAPE clauses name, so a
  // typed percent sign matches itself.
  const std::string v = zel::search::escape_forlike(text->s_name);
  s.add(" AND (").add(column).add(" LIKE ").bind(v + "%").add(" ESCAPE '\\' OR ").add(column).add(" LIKE ");
  s.bind("%" + v + "%").add(" ESCAPE '\\')");
}

// The first two patterns test the start of the path, the third matches "examples" anywhere in it.
// A row whose _path is NULL drops out too, because NOT LIKE is not true for NULL.
void categoryowner_excludebuiltin(Selection &s) {
  s.add(" AND _path NOT LIKE ").bind("TRV:/%").add(" AND _path NOT LIKE ").bind("./%");
  s.add(" AND _path NOT LIKE ").bind("%examples%");
}

void categoryowner_attachmanager(t_object *owner) {
  t_object *manager = ps_hashcollectionmanager->s_thing;
  if (!owner || !manager) return;
  if (object_attach_byptr(owner, manager) != KERR_NONE) return;
  auto &clients = managerClients();
  // The quit task is installed when the first client arrives. Emptying the list in
  // categoryowner_detachall means a later attach installs it again.
  if (clients.empty()) quittask_install(asMethod(+[](void *) { categoryowner_detachall(); }), nullptr);
  clients.push_back(owner);
}

// The list is cleared even when the manager is already gone, so a second call finds nothing to
// detach.
void categoryowner_detachall() {
  t_object *manager = ps_hashcollectionmanager->s_thing;
  for (t_object *owner : managerClients())
    if (manager) object_detach_byptr(owner, manager);
  managerClients().clear();
}

}  // namespace zel::categories
