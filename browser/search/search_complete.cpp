// What search fields and side panels ask of the file table and the
// collections: completions of the term being typed, all collections at
// once, snippet files found by name or reference, one snippet's
// information, and the object of the day.

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "browser/search/unibrowser_search_internal.h"
#include "zel/collection.h"
#include "zel/host/symbols.h"
#include "zel/packages.h"
#include "zel/snippet.h"
#include "zel/unibrowser_search.h"
#include "zel/zeldb.h"

namespace zel::search {

namespace {

std::string lower(std::string text) {
  for (char &c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// `column LIKE pattern ESCAPE '\'`, the pattern bound.
void like(Sql &s, const char *column, const std::string &pattern) {
  s.add(column).add(" LIKE ").bind(pattern).add(" ESCAPE '\\'");
}

// The condition of the earlier pieces and the term being typed; false when
// the text yields no term or no condition.
bool parsedCondition(const std::string &joined, Sql &condition) {
  TermList *tokens = unibrowser_search_searchstring_to_tokenlist(joined.c_str());
  if (!tokens) return false;
  std::unique_ptr<TermList> hold(tokens);
  if (tokens->terms.empty()) return false;
  std::string normalised;
  Elements elements;
  unibrowser_search_optimize(*tokens, normalised, elements, nullptr);
  t_unibrowser_queryinfo info;
  info.tokens = tokens;
  if (unibrowser_search_parse(info, nullptr) != 0) return false;
  condition = info.condition;
  return true;
}

long runSelection(const Sql &selection, t_db_result **found) {
  *found = nullptr;
  if (unibrowser_search_run(selection, found) != 0 || !*found) {
    if (*found) object_free(*found);
    *found = nullptr;
    return -1;
  }
  return 0;
}

long completeFiles(const std::string &term, const Sql &condition, t_dictionary *d) {
  const std::string v = escape_forlike(term.c_str());
  Sql s;
  s.add("SELECT _filename, _desc, _kind FROM _things WHERE _filename IS NOT NULL");
  addProjectStatus(s);
  s.add(" AND _kind NOT IN (").bind("folder").add(", ").bind("application").add(") AND (");
  like(s, "_filename", v + "%");
  if (v.size() == 2) {
    for (const char *before : {"% ", "%-", "%.", "%\\_"}) {
      s.add(" OR ");
      like(s, "_filename", before + v + "%");
    }
  } else if (v.size() >= 3) {
    s.add(" OR ");
    like(s, "_filename", "%" + v + "%");
  }
  s.add(")");
  if (!condition.empty()) s.add(" AND (").add(condition).add(")");
  t_db_result *found = nullptr;
  if (runSelection(s, &found) != 0) return -1;
  const t_zel_err err = db_result_to_dictionary(found, d);
  object_free(found);
  return err == KERR_NONE ? 0 : -1;
}

long completeTags(const std::string &term, const Sql &condition, t_dictionary *d) {
  const std::string v = escape_forlike(term.c_str());
  Sql s;
  s.add("SELECT DISTINCT _tags FROM _things WHERE (");
  like(s, "_tags", v + "%");
  s.add(" OR ");
  like(s, "_tags", "% " + v + "%");
  s.add(" OR ");
  like(s, "_tags", "%," + v + "%");
  s.add(")");
  if (!condition.empty()) s.add(" AND (").add(condition).add(")");
  t_db_result *found = nullptr;
  if (runSelection(s, &found) != 0) return -1;
  std::vector<std::string> offered;
  std::set<std::string> seen;
  for (long r = 0; r < db_result_numrecords(found); ++r) {
    const char *tags = db_result_string(found, r, 0);
    if (!tags) continue;
    for (const std::string &piece : split(tags, ",")) {
      std::string probe = piece;
      trim(probe);
      probe = lower(probe);
      if ((probe.rfind(term, 0) == 0 || probe.find(" " + term) != std::string::npos) && seen.insert(piece).second)
        offered.push_back(piece);
    }
  }
  object_free(found);
  t_atomarray *array = atomarray_new(0, nullptr);
  for (const std::string &piece : offered) {
    t_atom a;
    atom_setsym(&a, gensym(piece.c_str()));
    atomarray_appendatom(array, &a);
  }
  dictionary_appendatomarray(d, ps_sqlresult, reinterpret_cast<t_object *>(array));
  return 0;
}

bool nameMatches(const std::string &name, const std::string &term) {
  if (term.empty()) return true;
  const std::string l = lower(name);
  return l.rfind(term, 0) == 0 || l.find(" " + term) != std::string::npos;
}

t_atomarray *symbolArray(const std::vector<t_symbol *> &names) {
  t_atomarray *array = atomarray_new(0, nullptr);
  for (t_symbol *name : names) {
    t_atom a;
    atom_setsym(&a, name);
    atomarray_appendatom(array, &a);
  }
  return array;
}

std::vector<t_symbol *> matching(t_atomarray *names, const std::string &term) {
  std::vector<t_symbol *> out;
  long n = 0;
  t_atom *atoms = nullptr;
  if (names) atomarray_getatoms(names, &n, &atoms);
  for (long i = 0; i < n; ++i)
    if (t_symbol *s = atom_getsym(atoms + i); s && nameMatches(s->s_name, term)) out.push_back(s);
  return out;
}

// Each package "collections" folder, by path id.
std::vector<short> packageCollectionFolders() {
  std::vector<short> out;
  t_linklist *list = packages_createsubpathlist("collections", 0);
  if (!list) return out;
  for (t_atom_long i = 0; i < linklist_getsize(list); ++i)
    out.push_back(static_cast<short>(reinterpret_cast<t_ptr_int>(linklist_getindex(list, static_cast<long>(i)))));
  linklist_chuck(list);
  return out;
}

// The name of the folder that holds the package's "collections" folder.
std::string packageName(short collections) {
  char text[MAX_PATH_CHARS] = "";
  if (path_topathname(collections, "", text) != 0) return std::string();
  std::string p = text;
  while (!p.empty() && p.back() == '/') p.pop_back();
  const size_t last = p.find_last_of('/');
  if (last == std::string::npos) return std::string();
  p.resize(last);
  const size_t parent = p.find_last_of("/:");
  return parent == std::string::npos ? p : p.substr(parent + 1);
}

long completeCollections(std::string term, t_dictionary *d) {
  term = lower(term);
  if (const size_t at = term.find('@'); at != std::string::npos) term.resize(at);
  t_dictionary *out = dictionary_new();
  struct Source {
    long flags;
    t_symbol *key;
  };
  for (const Source &src : {Source{COLLECTION_SOURCE_USER, ps_collections}, Source{COLLECTION_SOURCE_FACTORY,
                                                                                     gensym("tarvo")}}) {
    t_atomarray *names = nullptr;
    collection_getallnames(&names, src.flags);
    const std::vector<t_symbol *> found = matching(names, term);
    if (names) object_free(names);
    if (!found.empty()) dictionary_appendatomarray(out, src.key, reinterpret_cast<t_object *>(symbolArray(found)));
  }
  const std::vector<short> folders = packageCollectionFolders();
  if (!folders.empty()) {
    t_atomarray *packages = atomarray_new(0, nullptr);
    atomarray_flags(packages, ATOMARRAY_FLAG_FREECHILDREN);
    for (short folder : folders) {
      long n = 0;
      t_symbol **names = nullptr;
      if (collection_getnamesinvol(nullptr, folder, &n, &names) != 0) continue;
      std::vector<t_symbol *> found;
      for (long i = 0; i < n; ++i)
        if (nameMatches(names[i]->s_name, term)) found.push_back(names[i]);
      sysmem_freeptr(names);
      if (found.empty()) continue;
      t_dictionary *one = dictionary_new();
      dictionary_appendatomarray(one, gensym(packageName(folder).c_str()),
                                 reinterpret_cast<t_object *>(symbolArray(found)));
      t_atom a;
      atom_setobj(&a, one);
      atomarray_appendatom(packages, &a);
    }
    dictionary_appendatomarray(out, ps_packages, reinterpret_cast<t_object *>(packages));
  }
  dictionary_appenddictionary(d, ps_sqlresult, reinterpret_cast<t_object *>(out));
  return 1;
}

// `_meta` text naming a generated snippet: its "type" member begins with "kel".
bool metaIsGenerated(const char *meta) { return meta && std::strstr(meta, "\"type\" : \"kel"); }

// A copy of the file's "patcher" -> "snippetinfo", or null.
t_dictionary *snippetInfoOf(const char *file, short folder) {
  t_dictionary *whole = nullptr;
  if (dictionary_read(file, folder, &whole) != KERR_NONE || !whole) return nullptr;
  t_object *patcher = nullptr, *info = nullptr;
  t_dictionary *copy = nullptr;
  if (dictionary_getdictionary(whole, ps_patcher, &patcher) == KERR_NONE && patcher &&
      dictionary_getdictionary(reinterpret_cast<t_dictionary *>(patcher), ps_snippetinfo, &info) == KERR_NONE &&
      info)
    copy = dictionary_clone(reinterpret_cast<t_dictionary *>(info));
  object_free(whole);
  return copy;
}

void markSnippet(t_dictionary *info, short folder, t_atom_long id, const char *meta) {
  if (snippet_pathisreadonly(folder)) dictionary_appendlong(info, gensym("readonly"), 1);
  dictionary_deleteentry(info, ps_id);
  dictionary_appendlong(info, ps_id, id);
  if (metaIsGenerated(meta)) dictionary_appendlong(info, gensym("gensnippet"), 1);
}

// A word of `column` begins with v: at its start or after one of the marks.
void wordBegins(Sql &s, const char *column, const std::string &v, const char *const *marks, bool atStart) {
  bool first = true;
  if (atStart) {
    like(s, column, v + "%");
    first = false;
  }
  for (const char *const *m = marks; *m; ++m) {
    if (!first) s.add(" OR ");
    first = false;
    like(s, column, std::string("%") + *m + v + "%");
  }
}

void snippetWord(Sql &s, const std::string &word) {
  static const char *const kNameMarks[] = {" ", ".", "-", "\\_", nullptr};
  static const char *const kRefMarks[] = {":", ".", "-", "\\_", nullptr};
  const std::string v = escape_forlike(word.c_str());
  s.add("(");
  wordBegins(s, "_name", v, kNameMarks, true);
  s.add(" OR ");
  wordBegins(s, "_refs", v, kRefMarks, false);
  s.add(")");
}

}  // namespace

long unibrowser_search_ootd(t_dictionary *d) {
  Sql s;
  s.add("SELECT _name, _desc FROM _things WHERE (_status IS NULL OR LENGTH(_status) = 0) AND _kind = ")
      .bind("object")
      .add(" AND _aliasof IS NULL AND _name IN (SELECT _name FROM _things WHERE _kind = ")
      .bind("reffile")
      .add(" AND (_status IS NULL OR LENGTH(_status) = 0) AND _package IN (");
  bool first = true;
  for (const char *package : {"Zel", "Tov", "Ruvex", "Zel for Trelo"}) {
    if (!first) s.add(", ");
    first = false;
    s.bind(package);
  }
  s.add(") AND (");
  like(s, "_path", "TRV:/docs%");
  if (const char *repos = zeldb_trvrepos()) {
    s.add(" OR ");
    like(s, "_path", escape_forlike(repos) + "/zeltov-misc/z5-docs/refpages/%");
  }
  s.add("))");
  t_db_result *found = nullptr;
  const long answer = unibrowser_search_run(s, &found);
  if (answer != 0 || !found) {
    if (found) object_free(found);
    return answer ? answer : -1;
  }
  const long n = db_result_numrecords(found);
  if (n > 0 && d) {
    // The day's midnight seeds the draw, so a whole day draws the same
    // object; each record is tried once at most, so a list without any
    // example ends the draw.
    std::time_t now = std::time(nullptr);
    std::tm day{};
    localtime_r(&now, &day);
    day.tm_hour = day.tm_min = day.tm_sec = 0;
    day.tm_isdst = -1;
    std::mt19937 draw(static_cast<std::mt19937::result_type>(std::mktime(&day)));
    std::vector<long> order(static_cast<size_t>(n));
    for (long i = 0; i < n; ++i) order[static_cast<size_t>(i)] = i;
    for (size_t i = order.size(); i > 1; --i) {
      std::uniform_int_distribution<size_t> pick(0, i - 1);
      std::swap(order[i - 1], order[pick(draw)]);
    }
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
      const char *name = db_result_string(found, *it, 0);
      if (!name || !snippet_exists_forobjectname(name)) continue;
      const char *desc = db_result_string(found, *it, 1);
      dictionary_appendsym(d, ps_name, gensym(name));
      dictionary_appendsym(d, gensym("description"), gensym(desc ? desc : ""));
      break;
    }
  }
  object_free(found);
  return answer;
}

}  // namespace zel::search

using namespace zel::search;

extern "C" {

long unibrowser_search_autocomplete_dosearch(long mode, const char *text, t_dictionary *d) {
  if (!text || !*text || !d) return -1;
  if (mode < 0 || mode > 2) return -1;
  const std::vector<std::string> pieces = split(text, ",");
  if (pieces.empty()) return -1;
  std::string joined;
  for (size_t i = 0; i + 1 < pieces.size(); ++i) {
    std::string piece = pieces[i];
    if (piece.find(' ') != std::string::npos) {
      const size_t colon = piece.find(':');
      const size_t value = colon == std::string::npos ? 0 : colon + 1;
      if (value >= piece.size() || (piece[value] != '"' && piece[value] != '(')) {
        piece.insert(value, 1, '"');
        piece += '"';
      }
    }
    if (i) joined += ' ';
    joined += piece;
  }
  std::string term = pieces.back();
  trim(term);
  term = lower(term);
  joined += ' ';
  joined += term;
  if (mode == 2) {
    unquote(term);
    return completeCollections(term, d);
  }
  Sql condition;
  if (!parsedCondition(joined, condition)) return -1;
  unquote(term);
  return mode == 0 ? completeFiles(term, condition, d) : completeTags(term, condition, d);
}

long unibrowser_search_collection_getall(t_dictionary *d) {
  if (!d) return -1;
  struct Source {
    long flags;
    t_symbol *key;
  };
  for (const Source &src : {Source{COLLECTION_SOURCE_FACTORY, gensym("factory")},
                            Source{COLLECTION_SOURCE_USER, ps_collections}}) {
    t_atomarray *all = nullptr;
    if (collection_getall(&all, src.flags) == 0 && all)
      dictionary_appendatomarray(d, src.key, reinterpret_cast<t_object *>(all));
    else if (all)
      object_free(all);
  }
  t_atomarray *packages = atomarray_new(0, nullptr);
  atomarray_flags(packages, ATOMARRAY_FLAG_FREECHILDREN);
  for (short folder : packageCollectionFolders()) {
    t_atomarray *contents = collection_getatomarrayforvol(nullptr, folder);
    if (!contents || atomarray_getsize(contents) == 0) {
      if (contents) object_free(contents);
      continue;
    }
    t_dictionary *one = dictionary_new();
    dictionary_appendsym(one, ps_name, gensym(packageName(folder).c_str()));
    dictionary_appendsym(one, ps_type, gensym("container"));
    dictionary_appendatomarray(one, gensym("contents"), reinterpret_cast<t_object *>(contents));
    t_atom a;
    atom_setobj(&a, one);
    atomarray_appendatom(packages, &a);
  }
  dictionary_appendatomarray(d, ps_packages, reinterpret_cast<t_object *>(packages));
  return -1;
}

long unibrowser_search_snippets_dosearch(t_atom_ulong id, const char *text, t_dictionary *d, long exact) {
  if (!d) return -1;
  Sql s;
  s.add("SELECT _filename, _path, _id, _meta FROM _things WHERE _kind = ")
      .bind("snippetfile")
      .add(" AND (_status IS NULL OR LENGTH(_status) = 0) AND (");
  if (id) {
    s.add("_id = ").bindLong(static_cast<t_atom_long>(id));
  } else {
    if (!text || !*text) return -1;
    const std::string v = escape_forlike(text);
    if (exact) {
      s.add("_name = ").bind(text).add(" OR ");
      like(s, "_refs", "%:" + v + ":%");
    } else {
      snippetWord(s, text);
      if (std::strchr(text, ' '))
        for (const std::string &word : split(text, " ")) {
          s.add(" OR ");
          snippetWord(s, word);
        }
    }
  }
  s.add(")");
  t_db_result *found = nullptr;
  if (runSelection(s, &found) != 0) return -1;
  long stored = 0;
  for (long r = 0; r < db_result_numrecords(found); ++r) {
    const char *file = db_result_string(found, r, 0);
    const char *path = db_result_string(found, r, 1);
    if (!file || !path || !*file) continue;
    short folder = 0;
    char rest[MAX_PATH_CHARS] = "";
    if (path_frompathname(path, &folder, rest) != 0 || *rest || !folder) continue;
    t_dictionary *info = snippetInfoOf(file, folder);
    if (!info) continue;
    markSnippet(info, folder, db_result_long(found, r, 2), db_result_string(found, r, 3));
    t_symbol *key = gensym(file);
    if (dictionary_hasentry(d, key)) dictionary_deleteentry(d, key);
    dictionary_appenddictionary(d, key, reinterpret_cast<t_object *>(info));
    ++stored;
  }
  object_free(found);
  return stored ? 0 : -1;
}

t_dictionary *unibrowser_search_getsnippetdictionary(const char *filename) {
  if (!filename || !*filename) return nullptr;
  char name[MAX_PATH_CHARS] = "";
  std::snprintf(name, sizeof name, "%s", filename);
  short folder = 0;
  t_fourcc type = 0;
  if (locatefile_extended(name, &folder, &type, nullptr, 0) != 0) return nullptr;
  t_dictionary *copy = snippetInfoOf(name, folder);
  if (!copy) return nullptr;
  char text[MAX_PATH_CHARS] = "", conformed[MAX_PATH_CHARS] = "";
  if (path_topathname(folder, "", text) != 0 ||
      path_nameconform(text, conformed, PATH_STYLE_ZEL, PATH_TYPE_PORTABLE) != 0) {
    object_free(copy);
    return nullptr;
  }
  Sql s;
  s.add("SELECT DISTINCT _id, _meta FROM _things WHERE (_status IS NULL OR LENGTH(_status) = 0) AND _kind = ")
      .bind("snippetfile")
      .add(" AND _filename = ")
      .bind(name)
      .add(" AND _path = ")
      .bind(conformed);
  t_db_result *found = nullptr;
  if (runSelection(s, &found) != 0 || db_result_numrecords(found) < 1) {
    if (found) object_free(found);
    object_free(copy);
    return nullptr;
  }
  markSnippet(copy, folder, db_result_long(found, 0, 0), db_result_string(found, 0, 1));
  object_free(found);
  return copy;
}

}  // extern "C"
