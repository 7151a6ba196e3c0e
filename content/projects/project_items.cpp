// The category table and the item records of a project: making, locating,
// filing, walking, deleting and freeing items.

#include <algorithm>
#include <cctype>
#include <cstring>

#include "content/projects/project_internal.h"
#include "zel/host/symbols.h"

namespace zel::projects {

namespace {

// Null before buildCatrefs and again after freeCatrefs; catrefs() turns null into an empty table.
std::vector<Catref> *g_catrefs = nullptr;

// Index keys and searched names both pass through here, so the cut at 511 characters affects both
// alike. The cast to unsigned char matters because std::tolower is undefined for negative values
// other than EOF.
std::string lower(const char *text) {
  std::string out = text ? text : "";
  for (char &c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (out.size() > 511) out.resize(511);
  return out;
}

bool sameIgnoringCase(const char *a, const char *b) { return strcasecmp(a, b) == 0; }

// Tells listeners the item's file name and folder. The record must still be alive, and locating it
// can update its stored folder, so freeItemRecord calls this before the delete.
void notifyClients(Project *x, const char *message, ItemRecord *record) {
  t_dictionary *d = dictionary_new();
  if (!d) return;
  char name[MAX_PATH_CHARS];
  std::strncpy(name, record->name->s_name, sizeof(name) - 1);
  name[sizeof(name) - 1] = 0;
  short folder = record->folder;
  // A failed search may have changed name and folder, so both are set back to what the record
  // holds.
  if (locateItemRecord(x, record, name, &folder, nullptr) != 0) {
    std::strncpy(name, record->name->s_name, sizeof(name) - 1);
    folder = record->folder;
  }
  dictionary_appendsym(d, ps_filename, gensym(name));
  dictionary_appendlong(d, ps_path, folder);
  object_notify(x, gensym(message), d);
  object_free(d);
}

// Keeps parents lists free of pointers to a record about to go. Items left without parents are not
// removed here; deleteItemRecord does that itself.
void dropParent(Project *x, ItemRecord *parent) {
  for (Category &c : *x->items)
    for (ItemRecord *s : c.items) s->parents.erase(std::remove(s->parents.begin(), s->parents.end(), parent), s->parents.end());
}

void indexAdd(Project *x, ItemRecord *record) {
  if (!x->index) x->index = new ItemIndex();
  x->index->byName.emplace(record->name, record);
  x->index->byLowerName.emplace(record->lowerName, record);
}

template <typename Map, typename Key>
void eraseFrom(Map &map, const Key &key, ItemRecord *record) {
  auto [from, to] = map.equal_range(key);
  for (auto it = from; it != to; ++it)
    if (it->second == record) {
      map.erase(it);
      return;
    }
}

void indexRemove(Project *x, ItemRecord *record) {
  if (!x->index) return;
  eraseFrom(x->index->byName, record->name, record);
  eraseFrom(x->index->byLowerName, record->lowerName, record);
}

// Of several records sharing a name, the one a walk over the categories
// in order meets first.
ItemRecord *firstInOrder(Project *x, const std::vector<ItemRecord *> &found) {
  ItemRecord *best = nullptr;
  long bestCategory = 0;
  size_t bestPosition = 0;
  for (ItemRecord *s : found) {
    const auto &items = (*x->items)[static_cast<size_t>(s->category)].items;
    const size_t position = static_cast<size_t>(std::find(items.begin(), items.end(), s) - items.begin());
    if (!best || s->category < bestCategory || (s->category == bestCategory && position < bestPosition)) {
      best = s;
      bestCategory = s->category;
      bestPosition = position;
    }
  }
  return best;
}

template <typename Map, typename Key>
ItemRecord *lookUp(Project *x, const Map &map, const Key &key, long first, long last) {
  std::vector<ItemRecord *> found;
  auto [from, to] = map.equal_range(key);
  for (auto it = from; it != to; ++it)
    if (it->second->category >= first && it->second->category <= last) found.push_back(it->second);
  if (found.size() <= 1) return found.empty() ? nullptr : found[0];
  return firstInOrder(x, found);
}

long categoryIndexOf(Project *x, ItemRecord *record, size_t *position) {
  for (long i = 0; i < static_cast<long>(x->items->size()); ++i) {
    auto &items = (*x->items)[i].items;
    auto it = std::find(items.begin(), items.end(), record);
    if (it != items.end()) {
      if (position) *position = static_cast<size_t>(it - items.begin());
      return i;
    }
  }
  return -1;
}

}  // namespace

void buildCatrefs() {
  // A second call keeps the existing table, so references handed out by catrefs() stay valid until
  // freeCatrefs.
  if (g_catrefs) return;
  // Row order gives the category numbers: "patchers" is 0 and "externals" 4, and "other" is
  // appended as 5, which makes the six of kCategoryCount. The "code" row fills all eight places
  // and has no closing null, so the loop below also needs its bound of 8.
  static const char *const kTable[][8] = {
      {"patchers", "patcher", "helpfile", "clipping", "quoxpat", "snippetfile", "zelfortrelo", nullptr},
      {"media", "audiofile", "moviefile", "imagefile", "vectorimagefile", "material", "model", nullptr},
      {"code", "javascript", "shader", "pass", "java", "lua", "kelrvx", "keldsp"},
      {"data", "textfile", "xmlfile", "json", "zelsnapshot", "zeldatafile", "ruvexdatafile", nullptr},
      {"externals", "object", nullptr},
  };
  g_catrefs = new (std::nothrow) std::vector<Catref>();
  if (!g_catrefs) {
    cpost("could not initialize project catrefs. probably fatal.\n");
    return;
  }
  Catref other{ps_other, {}};
  for (const auto &row : kTable) {
    Catref c{gensym(row[0]), {}};
    for (int i = 1; i < 8 && row[i]; ++i) {
      c.kinds.push_back(gensym(row[i]));
      other.kinds.push_back(gensym(row[i]));
    }
    g_catrefs->push_back(std::move(c));
  }
  g_catrefs->push_back(std::move(other));
}

void freeCatrefs() {
  delete g_catrefs;
  g_catrefs = nullptr;
}

const std::vector<Catref> &catrefs() {
  static const std::vector<Catref> none;
  return g_catrefs ? *g_catrefs : none;
}

long categoryOfKind(const char *kind) {
  const auto &table = catrefs();
  if (table.empty()) return -1;
  t_symbol *k = gensym(kind ? kind : "");
  // The last entry holds the kinds of all the others, so it is left out of the search and serves
  // as the fallback: "lua" gives 2, "file" gives 5. Comparing pointers is enough because gensym
  // gives equal text the same symbol.
  for (size_t i = 0; i + 1 < table.size(); ++i)
    if (std::find(table[i].kinds.begin(), table[i].kinds.end(), k) != table[i].kinds.end())
      return static_cast<long>(i);
  return static_cast<long>(table.size()) - 1;
}

long categoryNamed(const char *name) {
  const auto &table = catrefs();
  for (size_t i = 0; i < table.size(); ++i)
    if (sameIgnoringCase(table[i].name->s_name, name ? name : "")) return static_cast<long>(i);
  return -1;
}

// Makes a record without filing or locating it; name must not be null. A missing kind is derived
// from the file name, with "file" as the last resort.
ItemRecord *initItemRecord(t_symbol *name, const char *kind, long explicit_, long local, long toplevel,
                       short folder) {
  auto *record = new (std::nothrow) ItemRecord();
  if (!record) return nullptr;
  record->name = name;
  record->explicit_ = explicit_;
  record->local = local;
  record->toplevel = toplevel;
  record->folder = folder;
  if (kind && *kind) {
    record->kind = kind;
  } else {
    t_symbol *k = nullptr;
    if (filekind_getname_fromfilename(name->s_name, 0, &k) == 0 && k && k->s_name[0]) record->kind = k->s_name;
    else record->kind = "file";
  }
  record->lowerName = lower(name->s_name);
  return record;
}

// Makes a record and corrects it from what is found on disk. The caller owns the result until
// addItemRecord files it. Null can mean a refused location as well as failed memory.
ItemRecord *createItemRecord(Project *x, t_symbol *name, const char *kind, long explicit_, long local,
                         long toplevel, short folder) {
  ItemRecord *record = initItemRecord(name, kind, explicit_, local, toplevel, folder);
  if (!record) return nullptr;
  char found[MAX_PATH_CHARS];
  short path = 0;
  long reportedLocal = record->local;
  if (locateItemRecord(x, record, found, &path, &reportedLocal) != 0) {
    // A file that is not found still gets a record, marked unresolved, and a kind guessed from the
    // name is dropped for "file".
    record->kind = kind && *kind ? kind : "file";
    record->unresolved = 1;
    return record;
  }
  // A positive folder number is accepted only for device projects; otherwise the record is
  // discarded although the file was found.
  if (path > 0 && !isDevice(x)) {
    delete record;
    return nullptr;
  }
  // Found somewhere other than asked: 0 makes later look-ups search through the project.
  if (path != folder) record->folder = 0;
  // The search may answer with another spelling or suffix. Name and lower-case name change
  // together, and before filing, because the index uses both as keys.
  if (std::strcmp(found, name->s_name) != 0) {
    record->name = gensym(found);
    record->lowerName = lower(found);
  }
  t_symbol *k = nullptr;
  if (filekind_getname(found, path, &k) == 0 && k && k->s_name[0]) record->kind = k->s_name;
  // Asked for as local but found outside, local goes from 1 to 0 and locationChanged records the
  // difference.
  if (record->local != reportedLocal) {
    record->locationChanged = 1;
    record->local = reportedLocal;
  }
  return record;
}

// The item lists must have been sized by project_setup_itemdict, since the category number indexes
// them directly. On -1 the record still belongs to the caller.
long addItemRecord(Project *x, ItemRecord *record) {
  if (catrefs().empty()) return -1;
  long c = categoryOfKind(record->kind.c_str());
  if (c < 0) return -1;
  (*x->items)[c].items.push_back(record);
  record->category = c;
  indexAdd(x, record);
  watchItemRecord(x, record, 0);
  notifyClients(x, "add", record);
  scheduleSave(x);
  return 0;
}

// The callers here first take the record out of its category and the index, so that nothing run by
// closing the document or by the notice can find it there.
void freeItemRecord(Project *x, ItemRecord *record) {
  if (!record) return;
  unwatchItemRecord(record);
  if (record->openDocument) {
    t_object *doc = record->openDocument;
    // Cleared and detached before the close message, so that closing does not come back to this
    // record through the pointer.
    record->openDocument = nullptr;
    object_detach_byptr(x, doc);
    object_method(doc, ps_wclose);
    if (x->openItems > 0) --x->openItems;
  }
  if (!x->freeing) notifyClients(x, "free", record);
  delete record;
}

ItemRecord *findItemRecord(Project *x, long category, t_symbol *name, bool caseless) {
  if (!x->items || !name) return nullptr;
  if (!x->index) return nullptr;
  // With six categories, -1 becomes the range 0 to 5; any other value searches just that category.
  long first = category < 0 ? 0 : category, last = category < 0 ? static_cast<long>(x->items->size()) - 1 : category;
  if (ItemRecord *s = lookUp(x, x->index->byName, name, first, last)) return s;
  if (!caseless) return nullptr;
  return lookUp(x, x->index->byLowerName, lower(name->s_name), first, last);
}

long iterateItemRecords(Project *x, long (*fn)(Project *, ItemRecord *, void *), void *arg) {
  if (!x->items) return 0;
  for (Category &c : *x->items) {
    // Going backwards, an erase shifts only entries already visited. The callback should ask for
    // removal through its answer: if it shortened the list itself, i could run past the end.
    for (size_t i = c.items.size(); i-- > 0;) {
      ItemRecord *s = c.items[i];
      long r = fn(x, s, arg);
      if (r == 1) {
        c.items.erase(c.items.begin() + static_cast<long>(i));
        indexRemove(x, s);
        dropParent(x, s);
        freeItemRecord(x, s);
        scheduleSave(x);
      } else if (r == 2) {
        return -1;
      }
    }
  }
  return 0;
}

void deleteItemRecord(Project *x, ItemRecord *record, bool force) {
  if (!record) return;
  // An item that others still use stays filed and only loses its explicit mark, unless force is
  // set.
  if (!force && !record->parents.empty()) {
    record->explicit_ = 0;
    dropParent(x, record);
    scheduleSave(x);
    return;
  }
  size_t position = 0;
  long c = categoryIndexOf(x, record, &position);
  // A record that is not filed in this project is left alone and not freed.
  if (c < 0) return;
  auto &items = (*x->items)[c].items;
  items.erase(items.begin() + static_cast<long>(position));
  indexRemove(x, record);
  // Implicit items used only by this one go with it.
  std::vector<ItemRecord *> orphans;
  for (Category &cat : *x->items)
    for (ItemRecord *s : cat.items) {
      auto before = s->parents.size();
      s->parents.erase(std::remove(s->parents.begin(), s->parents.end(), record), s->parents.end());
      // Only items that lost their last parent just now qualify; implicit items that had none
      // before stay.
      if (before != s->parents.size() && s->parents.empty() && !s->explicit_) orphans.push_back(s);
    }
  freeItemRecord(x, record);
  // Deletion cascades: if A uses B and B uses C, both implicit, removing A removes B and then C.
  // The collected orphans have no parents left, so deleting one cannot collect another from this
  // list and free it twice.
  for (ItemRecord *o : orphans) deleteItemRecord(x, o, true);
  scheduleSave(x);
}

void clearItems(Project *x) {
  if (!x->items) return;
  for (Category &c : *x->items) {
    std::vector<ItemRecord *> items;
    // The list is emptied first, so code reached while freeing cannot change the vector being
    // walked.
    items.swap(c.items);
    for (ItemRecord *s : items) {
      indexRemove(x, s);
      freeItemRecord(x, s);
    }
  }
}

}  // namespace zel::projects

using namespace zel::projects;

extern "C" {

// Can be called repeatedly: it only creates or grows the lists and keeps the items already there.
// It has to run before the first addItemRecord.
void project_setup_itemdict(t_object *x) {
  Project *p = P(x);
  if (!p) return;
  if (!p->items) p->items = new std::vector<Category>();
  if (p->items->size() < static_cast<size_t>(kCategoryCount)) p->items->resize(kCategoryCount);
}

}  // extern "C"
