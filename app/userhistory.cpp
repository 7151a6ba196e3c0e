// The typing history: one list of entries per history name, most recent
// first, each entry with a recency number from its history's counter.
// Read from "userhistory.zelpref" on first use, written at shut-down; a
// read renumbers the dates from the number of entries down to 1, keeping
// the order. Main thread only.

#include <cstring>
#include <map>
#include <vector>

#include "app/appstate_testing.h"
#include "app/preferences_internal.h"
#include "patcher/typinghistory.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"

namespace {

using zel::asMethod;

// Adds, searches and saves texts in lists that one table holds by history name. Adding and
// searching first call the restore, which builds the tables and reads the file once, so they need
// no earlier start-up call. Adding a text moves it to the front with the next number of its
// history's counter; searching gives the caller copies in list order. Saving does not restore
// first, so histories that were not used leave the file alone.
constexpr const char *kFileName = "userhistory.zelpref";

t_class *g_entryClass = nullptr;
t_hashtab *g_histories = nullptr;  // history name -> linklist of entries
// The highest number given out in a history. A new name starts at 0, so its first entry gets 1.
std::map<t_symbol *, t_atom_long> g_counters;
bool g_restored = false;

t_symbol *orEmpty(t_symbol *s) { return s ? s : ps_; }

void *entryNew() { return object_alloc(g_entryClass); }

// Has to run before newEntry, which allocates from g_entryClass. The two parts are tested apart
// because a reset drops the table but keeps the registered class.
void makeTables() {
  if (!g_entryClass) {
    t_class *c = class_new("historyentry", asMethod(entryNew), nullptr, sizeof(t_historyentry), nullptr, 0);
    class_register(ps_nobox, c);
    g_entryClass = c;
  }
  if (!g_histories) g_histories = hashtab_new(0);
}

t_historyentry *newEntry(t_symbol *text, t_symbol *kind, t_symbol *othertext, t_atom_long date) {
  auto *e = static_cast<t_historyentry *>(object_alloc(g_entryClass));
  if (!e) return nullptr;
  // Null symbols become the empty one, so searching and saving can use these fields without a null
  // check.
  e->text = orEmpty(text);
  e->kind = orEmpty(kind);
  e->othertext = orEmpty(othertext);
  e->date = date;
  return e;
}

// With make false an unknown name gives null and the table stays as it is, so a search creates no
// empty history.
t_linklist *historyOf(t_symbol *name, bool make) {
  t_object *list = nullptr;
  if (g_histories && hashtab_lookup(g_histories, name, &list) == KERR_NONE && list)
    return reinterpret_cast<t_linklist *>(list);
  if (!make || !g_histories) return nullptr;
  t_linklist *made = linklist_new();
  if (made && hashtab_store(g_histories, name, reinterpret_cast<t_object *>(made)) != KERR_NONE) {
    // The table did not take the list, so nothing else would free it.
    object_free(made);
    return nullptr;
  }
  return made;
}

// The entries in order, copied in one walk: asking the list by index walks
// from its front each time.
std::vector<void *> entriesOf(t_linklist *list) {
  std::vector<void *> all((size_t)linklist_getsize(list));
  // An empty list skips the call, and a count below the size shrinks the vector to the entries
  // really copied.
  const t_atom_long n = all.empty() ? 0 : linklist_makearray(list, all.data(), (long)all.size());
  all.resize(n > 0 ? (size_t)n : 0);
  return all;
}

t_symbol *symbolAt(t_dictionary *d, const char *key) {
  // A missing key leaves the empty symbol in place, so an entry saved without othertext reads back
  // as it was.
  t_symbol *s = ps_;
  dictionary_getsym(d, gensym(key), &s);
  return orEmpty(s);
}

void restoreHistory(t_symbol *name, long count, t_atom *atoms) {
  t_linklist *list = historyOf(name, true);
  if (!list) return;
  // The atoms come most recent first: with count 3 the entries get 3, 2 and 1. A skipped atom
  // leaves a gap in the numbers, but the order still holds.
  for (long i = 0; i < count; ++i) {
    if (atom_gettype(atoms + i) != atomtype_obj) continue;
    auto *d = static_cast<t_dictionary *>(atom_getobj(atoms + i));
    if (!d || object_classname(d) != ps_dictionary) continue;
    t_historyentry *e =
        newEntry(symbolAt(d, "text"), symbolAt(d, "kind"), symbolAt(d, "othertext"), count - i);
    if (e) linklist_append(list, e);
  }
  // The next entry added gets count + 1, above the numbers given here.
  g_counters[name] = count;
}

void restoreFile() {
  t_dictionary *d = nullptr;
  if (preferences_readdictionary(kFileName, &d) != KERR_NONE || !d) return;
  long count = 0;
  t_symbol **keys = nullptr;
  if (dictionary_getkeys_ordered(d, &count, &keys) == KERR_NONE) {
    for (long i = 0; i < count; ++i) {
      long n = 0;
      t_atom *atoms = nullptr;
      if (dictionary_getatoms(d, keys[i], &n, &atoms) == KERR_NONE && n > 0) restoreHistory(keys[i], n, atoms);
    }
    sysmem_freeptr(keys);
  }
  // The entries took symbols from d and point to nothing else in it, so it can go.
  object_free(d);
}

t_dictionary *entryDictionary(const t_historyentry *e) {
  t_dictionary *d = dictionary_new();
  if (!d) return nullptr;
  dictionary_appendsym(d, ps_kind, e->kind);
  if (e->othertext != ps_) dictionary_appendsym(d, ps_othertext, e->othertext);
  dictionary_appendlong(d, ps_date, e->date);
  dictionary_appendsym(d, ps_text, e->text);
  return d;
}

void appendHistory(t_dictionary *out, t_symbol *name, t_linklist *list) {
  std::vector<t_atom> atoms;
  for (long i = 0, n = (long)linklist_getsize(list); i < n; ++i) {
    auto *e = static_cast<t_historyentry *>(linklist_getindex(list, i));
    if (t_dictionary *d = e ? entryDictionary(e) : nullptr) {
      atoms.emplace_back();
      atom_setobj(&atoms.back(), d);
    }
  }
  dictionary_appendatoms(out, name, (long)atoms.size(), atoms.data());
}

}  // namespace

namespace zel::app::prefs {

// Clearing g_restored makes the next add or search read the file again.
void resetUserHistory() {
  if (g_histories) object_free(g_histories);
  g_histories = nullptr;
  g_counters.clear();
  g_restored = false;
}

}  // namespace zel::app::prefs

extern "C" {

void userhistory_init(void) { userhistory_restore(); }

void userhistory_restore(void) {
  makeTables();
  if (g_restored) return;
  // Set before reading, so a missing or unreadable file is tried once and not at every call.
  g_restored = true;
  restoreFile();
}

void userhistory_add(t_symbol *history, t_symbol *text, t_symbol *kind, t_symbol *othertext) {
  if (!history || !text) return;
  // The file's entries are appended to the list, so they have to be in place before a new one goes
  // to the front.
  userhistory_init();
  t_linklist *list = historyOf(history, true);
  if (!list) return;
  const std::vector<void *> all = entriesOf(list);
  for (long i = 0, n = (long)all.size(); i < n; ++i) {
    auto *e = static_cast<t_historyentry *>(all[(size_t)i]);
    // Equal texts share one symbol, so comparing pointers is enough. The kind plays no part: the
    // new entry also replaces one of another kind.
    if (e && e->text == text) {
      // From here on all holds a removed entry and outdated positions, so the walk must end.
      linklist_deleteindex(list, i);
      break;
    }
  }
  t_historyentry *e = newEntry(text, kind, othertext, g_counters[history] + 1);
  if (!e) return;
  // Raised once the entry exists, so a failed allocation uses up no number.
  g_counters[history] = e->date;
  linklist_insertindex(list, e, 0);
}

void userhistory_search(t_symbol *history, const char *search, long *count, t_historyentry **entries) {
  if (!history || !count || !entries) return;
  userhistory_init();
  t_linklist *list = historyOf(history, false);
  // Without such a history the outputs stay as the caller set them; with one but no match, count
  // becomes 0 and entries is left alone.
  if (!list) return;
  const std::vector<void *> all = entriesOf(list);
  std::vector<const t_historyentry *> found;
  for (size_t i = 0; i < all.size(); ++i) {
    auto *e = static_cast<const t_historyentry *>(all[i]);
    // A null search takes the whole history; otherwise the search text may stand anywhere in the
    // entry, and case counts.
    if (e && (!search || std::strstr(e->text->s_name, search))) found.push_back(e);
  }
  *count = 0;
  if (found.empty()) return;
  // One block holds the matches and passes to the caller. They are byte copies, so later changes
  // to the list do not reach them.
  auto *block = static_cast<t_historyentry *>(sysmem_newptr((long)(found.size() * sizeof(t_historyentry))));
  if (!block) return;
  for (size_t i = 0; i < found.size(); ++i) std::memcpy(block + i, found[i], sizeof(t_historyentry));
  *entries = block;
  *count = (long)found.size();
}

void userhistory_save(void) {
  long count = 0;
  t_symbol **names = nullptr;
  // With no table or no history nothing is written, so an existing file is not replaced by an
  // empty one.
  if (!g_histories || hashtab_getkeys(g_histories, &count, &names) != KERR_NONE || count < 1) return;
  t_dictionary *out = dictionary_new();
  if (out) {
    for (long i = 0; i < count; ++i)
      if (t_linklist *list = historyOf(names[i], false)) appendHistory(out, names[i], list);
    preferences_writedictionary(out, kFileName);
    object_free(out);
  }
  sysmem_freeptr(names);
}

}  // extern "C"

namespace {

// The object box keeps its texts here, handed over at program load.
const zel::patcher::history::AppCalls kHistoryCalls = {userhistory_add, userhistory_search};

// Exists for its initialiser, which hands over the calls as the program loads; the first of them
// to be used then restores the file.
const bool g_handedOver = [] {
  zel::patcher::history::set_app_calls(&kHistoryCalls);
  return true;
}();

}  // namespace
