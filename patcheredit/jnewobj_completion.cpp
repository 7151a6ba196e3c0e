// Services of the object box for its completion list: the class names the
// typed text could become, which token the caret is in, and the text with
// its class name replaced. Texts are taken as typed; leading spaces are
// never part of the first word. Results come from the kernel allocator and
// the caller frees them.
#include <algorithm>
#include <cstring>
#include <strings.h>
#include <vector>

#include "patcheredit/jnewobj_completion.h"
#include "patcheredit/jnewobj_classinfo.h"
#include "patcher/typinghistory.h"
#include "zel/class.h"
#include "zel/dictionary.h"
#include "zel/dictionary_access.h"
#include "zel/hashtab.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/interface.h"
#include "zel/jbox.h"
#include "zel/nametab.h"
#include "zel/object_attr.h"
#include "zel/stringutils.h"
#include "zel/sysmem.h"

namespace zel::patcheredit {
namespace {

// The name-space query lists at most this many classes.
constexpr size_t kMostNamespaceMatches = 1024;
// The longest pattern the name-space query keeps.
constexpr size_t kLongestPattern = 1023;

long firstNonSpace(const char *text) {
  long i = 0;
  while (text[i] == ' ') ++i;
  return i;
}

// The index of the first space after the first word, or -1.
long spaceAfterFirstWord(const char *text, long start) {
  const char *space = std::strchr(text + start, ' ');
  return space ? (long)(space - text) : -1;
}

bool beginsWithIgnoringCase(const char *name, const char *text, size_t n) { return strncasecmp(name, text, n) == 0; }

struct Candidates {
  std::vector<t_symbol *> names, kinds;
};

// Hands the candidates over in one allocation each.
void deliver(const Candidates &c, long *count, t_symbol ***names, t_symbol ***kinds) {
  const size_t n = c.names.size();
  if (n == 0) return;
  auto *outNames = static_cast<t_symbol **>(sysmem_newptr((t_ptr_size)(n * sizeof(t_symbol *))));
  auto *outKinds = static_cast<t_symbol **>(sysmem_newptr((t_ptr_size)(n * sizeof(t_symbol *))));
  if (!outNames || !outKinds) {
    sysmem_freeptr(outNames);
    sysmem_freeptr(outKinds);
    return;
  }
  std::copy(c.names.begin(), c.names.end(), outNames);
  std::copy(c.kinds.begin(), c.kinds.end(), outKinds);
  *names = outNames;
  *kinds = outKinds;
  *count = (long)n;
}

// ---- the name-space query

const char *digestOf(t_symbol *space, t_symbol *name) {
  t_dictionary *info = classInformation(space, name);
  const char *digest = nullptr;
  return info && dictionary_getstring(info, ps_digest, &digest) == KERR_NONE ? digest : nullptr;
}

// Ranks every class name, then sorts only the ranked ones: the same order as
// ranking a sorted copy, without sorting thousands of names per keystroke.
void namespaceQuery(t_symbol *space, const char *text, long mode, Candidates &out) {
  char pattern[kLongestPattern + 1];
  std::strncpy(pattern, text, kLongestPattern);
  pattern[kLongestPattern] = 0;
  const size_t n = std::strlen(pattern);
  long count = 0;
  t_symbol **keys = nullptr;
  if (hashtab_getkeys(class_namespace_fromsym(space), &count, &keys) != 0 || !keys) return;
  std::vector<t_symbol *> sameCase, other;
  for (long i = 0; i < count; ++i) {
    const char *name = keys[i]->s_name;
    if (beginsWithIgnoringCase(name, pattern, n)) {
      if (mode == 0) (std::strncmp(name, pattern, n) == 0 ? sameCase : other).push_back(keys[i]);
    } else if (n >= 2) {
      const bool contains = std::strstr(name, pattern) != nullptr;
      if (mode == 1 && contains) other.push_back(keys[i]);
      if (mode == 2 && !contains) {
        const char *digest = digestOf(space, keys[i]);
        if (digest && std::strstr(digest, pattern)) other.push_back(keys[i]);
      }
    }
  }
  sysmem_freeptr(keys);
  auto alphabetical = [](t_symbol *a, t_symbol *b) { return std::strcmp(a->s_name, b->s_name) < 0; };
  t_symbol *object = ps_object;
  for (std::vector<t_symbol *> *rank : {&sameCase, &other}) {
    std::sort(rank->begin(), rank->end(), alphabetical);
    for (t_symbol *name : *rank) {
      if (out.names.size() >= kMostNamespaceMatches) return;
      out.names.push_back(name);
      out.kinds.push_back(object);
    }
  }
}

// ---- the box-class query

// The file database's search dictionaries of one mode; "%s" is the escaped
// text. In this system the database answers nothing, but these are what the
// box asks for.
std::vector<const char *> databaseQueries(long mode, size_t length) {
  static const char *const q1 = "@_name %s%% @_kind object @_status \"\" @select \"_name _kind\" @distinct 1";
  static const char *const q2 = "@_name %s%% @_tags %%abstraction%% @_kind patcher @_status \"\"";
  static const char *const q3 = "@_name %%%s%% @_kind object @_status \"\" @select \"_name _kind\" @distinct 1";
  static const char *const q4 = "@_name %%%s%% @_tags %%abstraction%% @_kind patcher @_status \"\"";
  static const char *const q5 = "@_name %%.%s%% @_kind object @_status \"\" @select \"_name _kind\" @distinct 1";
  static const char *const q6 = "@_desc %%%s%% @_kind object @_status \"\"";
  static const char *const q7 = "@_desc %%%s%% @_tags %%abstraction%% @_kind patcher @_status \"\"";
  static const char *const q8 = "@_tags %%%s%% @_kind object @_status \"\" @select \"_name _kind\" @distinct 1";
  static const char *const q9 = "@_tags %%%s%% %%abstraction%% @_kind patcher @_status \"\"";
  switch (mode) {
    case 0: return {q1, q2};
    case 1: return {q5};
    case 2: return {q5, q6, q7, q8, q9};
    case 3:
      if (length == 1) return {q1, q2};
      if (length < 3) return {q3, q4};
      return {q3, q4, q8, q9, q6, q7};
    default: return {};
  }
}

// The database results of the mode's queries (a result matches any of them),
// each added once, ignoring case.
void databaseResults(const char *text, long mode, Candidates &out) {
  char *escaped = sqlstring_escape(text);
  if (!escaped) return;
  const size_t length = std::strlen(text);
  for (const char *format : databaseQueries(mode, length)) {
    t_dictionary *query = dictionary_sprintf(format, escaped, escaped);
    t_dictionary *result = dictionary_new();
    long count = 0;
    t_atom *found = nullptr;
    if (query && result &&
        interface_zeldb_search(reinterpret_cast<t_object *>(query), reinterpret_cast<t_object *>(result)) == 0 &&
        dictionary_getatoms(result, ps_results, &count, &found) == 0) {
      for (long i = 0; i < count; ++i) {
        auto *entry = reinterpret_cast<t_dictionary *>(atom_getobj(found + i));
        t_symbol *name = nullptr, *kind = nullptr;
        if (!entry || dictionary_getsym(entry, ps__name, &name) != 0 || !name) continue;
        dictionary_getsym(entry, ps__kind, &kind);
        if (mode != 0 && beginsWithIgnoringCase(name->s_name, text, length)) continue;
        const bool listed = std::any_of(out.names.begin(), out.names.end(),
                                        [&](t_symbol *s) { return strcasecmp(s->s_name, name->s_name) == 0; });
        if (listed) continue;
        out.names.push_back(name);
        out.kinds.push_back(kind ? kind : ps_object);
      }
    }
    if (query) object_free(query);
    if (result) object_free(result);
  }
  sysmem_freeptr(escaped);
}

// The name table's matches that the database did not list (ignoring case),
// as objects: names beginning with the text for mode 0, containing it later
// for mode 1.
void nameTableMatches(const char *text, long mode, Candidates &out) {
  if (mode != 0 && mode != 1) return;
  long count = 0;
  t_symbol **names = nullptr;
  nametab_getmatches(text, &count, &names, mode == 0 ? 1 : -1);
  if (!names) return;
  const size_t fromDatabase = out.names.size();
  out.names.reserve(fromDatabase + (size_t)count);
  out.kinds.reserve(fromDatabase + (size_t)count);
  t_symbol *object = ps_object;
  for (long i = 0; i < count; ++i) {
    t_symbol *name = names[i];
    const bool listed = std::any_of(out.names.begin(), out.names.begin() + (long)fromDatabase,
                                    [&](t_symbol *s) { return strcasecmp(s->s_name, name->s_name) == 0; });
    if (listed) continue;
    out.names.push_back(name);
    out.kinds.push_back(object);
  }
  sysmem_freeptr(names);
}

// The recency numbers of the typing history's entries that hold the text
// (case-sensitive) and name one of the results; null when there are none.
// The list sorts its results by this table alone, so entries naming no
// result would only cost a table entry each on every keystroke.
t_hashtab *historyTable(const char *text, const Candidates &found) {
  if (found.names.empty()) return nullptr;
  long count = 0;
  t_historyentry *entries = nullptr;
  zel::patcher::history::search(ps_newobj, text, &count, &entries);
  if (count <= 0 || !entries) return nullptr;
  std::vector<t_symbol *> results(found.names);
  std::sort(results.begin(), results.end());
  t_hashtab *table = nullptr;
  for (long i = 0; i < count; ++i) {
    if (!std::binary_search(results.begin(), results.end(), entries[i].text)) continue;
    if (!table && !(table = hashtab_new(0))) break;
    hashtab_storelong(table, entries[i].text, entries[i].date);
  }
  sysmem_freeptr(entries);
  return table;
}

// ---- the methods

t_object *autocompletion(t_object *x, t_object **result) {
  if (result) *result = x;
  return x;
}

long autocompletion_query(t_object *x, const char *text, long mode, long *count, t_symbol ***names,
                          t_symbol ***kinds, t_hashtab **history, long *sort) {
  if (sort) *sort = 1;
  if (!count || !names || !kinds) return -1;
  *count = 0;
  *names = *kinds = nullptr;
  if (history) *history = nullptr;
  if (!text) return -1;
  Candidates found;
  t_symbol *space = objectBoxNamespace(x);
  if (space != ps_box) {
    namespaceQuery(space, text, mode, found);
  } else {
    databaseResults(text, mode, found);
    nameTableMatches(text, mode, found);
    if (history) *history = historyTable(text, found);
  }
  deliver(found, count, names, kinds);
  return 0;
}

long tokenmode(t_object *, const char *text, long caret, long *start) {
  if (!text) return 0;
  const long begin = firstNonSpace(text);
  if (start) *start = begin;
  const long space = spaceAfterFirstWord(text, begin);
  if (space < 0 || caret <= space) return 0;
  for (const char *p = text + space; *p; ++p)
    if (*p == '@' && p[-1] == ' ') return 2;
  return 1;
}

long replacenametext(t_object *, const char *name, const char *text, void *, char **out, long *nameLength,
                     long *caretLength) {
  if (!name || !out) return 0;
  *out = nullptr;
  const long n = (long)std::strlen(name);
  const long begin = text ? firstNonSpace(text) : 0;
  const long space = text ? spaceAfterFirstWord(text, begin) : -1;
  const char *rest = space >= 0 ? text + space : "";
  const long total = n + (long)std::strlen(rest);
  auto *made = static_cast<char *>(sysmem_newptr(total + 1));
  if (!made) return 0;
  std::memcpy(made, name, (size_t)n);
  std::memcpy(made + n, rest, std::strlen(rest) + 1);
  *out = made;
  if (nameLength) *nameLength = n;
  if (caretLength) *caretLength = n;
  return n;
}

}  // namespace

void addObjectBoxCompletion(t_class *c) {
  class_addmethod(c, zel::asMethod(autocompletion), "autocompletion", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(autocompletion_query), "autocompletion_query", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(tokenmode), "tokenmode", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(replacenametext), "replacenametext", atomtype_cant, 0);
}

}  // namespace zel::patcheredit
