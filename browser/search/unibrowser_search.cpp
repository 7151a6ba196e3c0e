// The search entry: the selection head (scope of status, kind and, unless
// the search names a kind, a collection or the last-added list, the
// documentation kinds), the parsed condition in parentheses so that an OR
// typed at the top level cannot reach past the head, the factory exclusion,
// order and limit; run through the file database with its values bound.

#include <cstring>
#include <initializer_list>
#include <memory>

#include "browser/search/search_links_internal.h"
#include "browser/search/sidebarsearch_internal.h"
#include "browser/search/unibrowser_search_internal.h"
#include "zel/collection.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/recent.h"
#include "zel/sidebarsearch.h"
#include "zel/zeldb.h"

namespace zel::search {

namespace {

// The closing test on _filename drops rows without a file name and also gives the statement its
// WHERE, so each later clause can simply start with " AND ".
constexpr const char *kColumns =
    "SELECT DISTINCT _filename, _kind, _type, _typedesc, _added, _created, _modified, _tags, _path, _name, _desc, "
    "_package, _icon, _meta FROM _things WHERE _filename IS NOT NULL";

// Reads the list hanging on the symbol's s_thing. With nothing there, or an object that is not a
// linklist, the answer is empty, and projects without a name are skipped.
std::vector<std::string> openProjectNames() {
  std::vector<std::string> names;
  t_object *list = ps_hashcurrently_open_projects->s_thing;
  if (!list || !object_classname_compare(list, ps_linklist)) return names;
  auto *l = reinterpret_cast<t_linklist *>(list);
  for (t_atom_long i = 0; i < linklist_getsize(l); ++i) {
    t_symbol *name = object_attr_getsym(linklist_getindex(l, static_cast<long>(i)), ps_name);
    if (name && *name->s_name) names.emplace_back(name->s_name);
  }
  return names;
}

// A plain substring test on the normalised text. One hit is enough for the caller to leave out the
// documentation exclusion.
bool namesDocumentation(const std::string &normalised) {
  for (const char *key : {"kind:", "collection:", "lastadded:"})
    if (normalised.find(key) != std::string::npos) return true;
  return false;
}

// The caller shares one `first` across its calls, so " AND " lands only between conditions. The
// prefix is escaped before "%" is added, which leaves that last "%" as the only wildcard; the
// ESCAPE clause names the backslash as the escape character.
void beginsNot(Sql &s, bool &first, const std::string &prefix) {
  if (!first) s.add(" AND ");
  first = false;
  s.add("_path NOT LIKE ").bind(escape_forlike(prefix.c_str()) + "%").add(" ESCAPE '\\'");
}

// The first two prefixes are unconditional, so the parentheses are never empty. The repository and
// examples prefixes join only when they can be found.
Sql buildFactoryQuery() {
  Sql s;
  bool first = true;
  s.add("(");
  beginsNot(s, first, "TRV:/");
  beginsNot(s, first, "./");
  if (const char *repos = zeldb_trvrepos()) beginsNot(s, first, repos);
  char name[MAX_PATH_CHARS] = "", conformed[MAX_PATH_CHARS] = "";
  // The examples folder must turn into a full path and then into the portable style; if either
  // step fails or the result is empty, this condition is left out.
  if (short examples = path_examplesfolder()) {
    if (path_topathname(examples, "", name) == 0 &&
        path_nameconform(name, conformed, PATH_STYLE_ZEL, PATH_TYPE_PORTABLE) == 0 && *conformed)
      beginsNot(s, first, conformed);
  }
  return s.add(")");
}

// The collection of that owner: the factory's ("tarvo"), the user's
// ("user"), a package's, or without an owner the first source holding it.
// A new object, freed by the caller.
t_object *findCollection(const std::string &name, const std::string &owner) {
  t_symbol *s = gensym(name.c_str());
  if (owner == "tarvo") return collection_findnamed(s, COLLECTION_SOURCE_FACTORY);
  if (owner == "user") return collection_findnamed(s, COLLECTION_SOURCE_USER);
  if (!owner.empty()) {
    // A package path of 0 or a missing "collections" folder gives null, with no fallback to the
    // other sources.
    const short package = packages_getpackagepath(owner.c_str());
    short folder = 0;
    return package && path_getpath(package, "collections", &folder) == 0 ? collection_getnamedinvol(nullptr, folder, s)
                                                                        : nullptr;
  }
  return collection_findnamed(s, COLLECTION_SOURCE_USER | COLLECTION_SOURCE_FACTORY | COLLECTION_SOURCE_PACKAGES);
}

// Turns a collection into a condition by its type: a file list becomes an IN list, a stored query
// is converted from its text. Another type, or no contents, gives an empty Sql.
Sql collectionOf(t_object *collection, t_unibrowser_queryinfo &info) {
  Sql s;
  t_symbol *type = static_cast<t_symbol *>(object_method(collection, ps_gettype));
  t_atomarray *contents = static_cast<t_atomarray *>(object_method(collection, ps_getcontents));
  long n = 0;
  t_atom *atoms = nullptr;
  if (contents) atomarray_getatoms(contents, &n, &atoms);
  // Requiring n > 0 keeps an empty "IN ()" from being written. Two files give "_filename IN (?,
  // ?)" with two values.
  if (type == ps_filelist && n > 0) {
    s.add("_filename IN (");
    for (long i = 0; i < n; ++i) {
      if (i) s.add(", ");
      t_symbol *file = atom_getsym(&atoms[i]);
      // An atom without a symbol still binds an empty string, so places and values stay equal in
      // number.
      s.bind(file ? file->s_name : "");
    }
    s.add(")");
  } else if (type == ps_query && n > 0) {
    long size = 0;
    char *text = nullptr;
    if (atom_gettext(n, atoms, &size, &text, atomtext_rawsymbols) == KERR_NONE && text) {
      s = collectionConditionOfQuery(text, info);
      sysmem_freeptr(text);
    }
  }
  // Released only here because the atoms read above belong to it.
  if (contents) object_free(contents);
  return s;
}

}  // namespace

// With one open project named Demo this adds " AND (_status IS NULL OR LENGTH(_status) = 0 OR
// _status = ?)" and binds "project:Demo". The parentheses keep the ORs from reaching the clauses
// around them.
void addProjectStatus(Sql &s) {
  s.add(" AND (_status IS NULL OR LENGTH(_status) = 0");
  for (const std::string &name : openProjectNames()) s.add(" OR _status = ").bind("project:" + name);
  s.add(")");
}

long unibrowser_search_run(const Sql &selection, t_db_result **result) {
  t_atomarray *values = atomarray_new(static_cast<long>(selection.values.size()),
                                      const_cast<t_atom *>(selection.values.data()));
  if (!values) return -1;
  const long answer = zeldb_query_direct(result, selection.text.c_str(), values);
  object_free(values);
  return answer;
}

// Recent files come first, then recent projects, each cut down to its bare file name. Duplicates
// are kept, and paths that cannot be split are skipped.
std::vector<std::string> recentFileNames() {
  std::vector<std::string> names;
  for (auto get : {recent_getlist, recent_project_getlist}) {
    long count = 0;
    t_atom *atoms = nullptr;
    get(&count, &atoms);
    for (long i = 0; i < count; ++i) {
      t_symbol *path = atom_getsym(&atoms[i]);
      short folder = 0;
      char name[MAX_FILENAME_CHARS] = "";
      if (path && path_frompathname(path->s_name, &folder, name) == 0 && *name) names.emplace_back(name);
    }
    if (atoms) sysmem_freeptr(atoms);
  }
  return names;
}

// The value reads name@owner, split at the first "@" once quotes are removed: Drums@user looks for
// Drums among the user's collections, while Drums alone or "Drums@" searches all sources. An
// unknown collection gives an empty Sql.
Sql collectionCondition(const char *value, t_unibrowser_queryinfo &info) {
  std::string name = value ? value : "";
  unquote(name);
  std::string owner;
  const size_t at = name.find('@');
  if (at != std::string::npos) {
    owner = name.substr(at + 1);
    name.resize(at);
  }
  t_object *collection = findCollection(name, owner);
  if (!collection) return Sql();
  Sql condition = collectionOf(collection, info);
  object_free(collection);
  return condition;
}

// Built on the first call and kept until the program ends, so a later change of the repository or
// examples folder does not reach it.
const Sql &unibrowser_search_factory_query() {
  static const Sql cached = buildFactoryQuery();
  return cached;
}

// Rows with a null _kind drop out too, since NOT IN is not true for null in SQL.
Sql unibrowser_search_head() {
  Sql s;
  s.add(kColumns);
  addProjectStatus(s);
  s.add(" AND _kind NOT IN (").bind("folder").add(", ").bind("application").add(")");
  return s;
}

}  // namespace zel::search

using namespace zel::search;

extern "C" {

void unibrowser_search_initclass(void) {
  searchterm_initclass();
  static const char *const kSymbols[] = {"searchterm_token", "sqlresult", "tags",   "other",   "filelist",
                                         "getcontents",      "optimized", "elements", "getnames", "snippetinfo",
                                         "file",             "docs",      "unibrowser", "gensnippet"};
  for (const char *s : kSymbols) gensym(s);
  // The function pointer is parked in the symbol's s_thing, so code that knows the symbol can
  // reach it without linking to it.
  ps_hashunibrowser_search_ootd->s_thing = reinterpret_cast<t_object *>(zel::asMethod(unibrowser_search_ootd));
  gensym("##sidebarsearch_create_and_make_view##")->s_thing =
      reinterpret_cast<t_object *>(zel::asMethod(sidebarsearch_create_and_make_view));
  nodescript_initclass();
}

long unibrowser_search_dosearch(const char *text, t_dictionary *result) {
  if (!text || !*text || !result) return -1;
  TermList *tokens = unibrowser_search_searchstring_to_tokenlist(text);
  if (!tokens) return -1;
  // Owns the list through every return below; info.tokens only borrows it.
  std::unique_ptr<TermList> hold(tokens);
  if (tokens->terms.empty()) return -1;
  std::string normalised;
  Elements elements;
  // Must run before the parse, because it rewrites in place the terms the parse reads.
  unibrowser_search_optimize(*tokens, normalised, elements, nullptr);
  if (!normalised.empty()) normalised.pop_back();
  t_unibrowser_queryinfo info;
  info.tokens = tokens;
  info.prefix = unibrowser_search_head();
  if (!namesDocumentation(normalised)) info.prefix.add(" AND ").add(unibrowser_search_docexclusion());
  // The parse has to supply what follows this joiner; when it writes no condition the search ends
  // with -1 and the unfinished selection is never run.
  info.prefix.add(" AND ");
  if (unibrowser_search_parse(info, nullptr) != 0) return -1;
  t_db_result *found = nullptr;
  if (unibrowser_search_run(info.querystring(), &found) != 0 || !found) return -1;
  t_dictionary *elementsDictionary = elementsToDictionary(elements);
  if (!elementsDictionary || db_result_to_dictionary(found, result) != KERR_NONE) {
    if (elementsDictionary) object_free(elementsDictionary);
    object_free(found);
    return -1;
  }
  dictionary_appendsym(result, ps_optimized, gensym(normalised.c_str()));
  // On success the elements dictionary is handed to the result, so unlike in the failure branch it
  // is not freed here.
  dictionary_appenddictionary(result, ps_elements, reinterpret_cast<t_object *>(elementsDictionary));
  object_free(found);
  return 0;
}

}  // extern "C"
