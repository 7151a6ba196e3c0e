// The search's pieces: search terms (kernel objects of "searchterm_token"),
// the tokeniser, the normaliser, the parse state that builds a selection
// with its values, and the text utilities the other searches share.
// Invariant of a selection: its text holds only table and column names,
// fixed clauses and "?" places; every value sits in `values`, in place order.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "zel/zel.h"

namespace zel::search {

struct TermList;

enum t_searchterm_tokentype : int32_t { SEARCHTERM_GROUP = 0, SEARCHTERM_VALUE = 1 };
enum t_searchterm_flags : int32_t { SEARCHTERM_NOT = 1, SEARCHTERM_AND = 2, SEARCHTERM_OR = 4 };

struct t_searchterm_token {
  t_object ob;
  t_searchterm_tokentype kind;
  t_searchterm_token *parent;
  char *key;           // null for a free word
  char *value;         // value terms
  TermList *children;  // groups
  int32_t flags;
  bool negated() const { return flags & SEARCHTERM_NOT; }
};

// An ordered, owning list of terms.
struct TermList {
  std::vector<t_searchterm_token *> terms;
  TermList() = default;
  TermList(const TermList &) = delete;
  TermList &operator=(const TermList &) = delete;
  ~TermList();
};

// Null for a value term with a null or empty value; key and value copied.
t_searchterm_token *searchterm_token_new(t_searchterm_tokentype kind, t_searchterm_token *parent, const char *key,
                                         const char *value, int32_t flags);
void searchterm_token_free(t_searchterm_token *term);
void searchterm_initclass();

// The longest key and value the tokeniser takes; a longer one empties the
// list, so the search is refused rather than run with a cut value.
constexpr size_t kMaxKey = 255;
constexpr size_t kMaxValue = 2047;

// A new list of the top-level terms (empty for a null string).
TermList *unibrowser_search_searchstring_to_tokenlist(const char *text);

// Elements gathered by the normaliser: key to values, keys in the order of
// their last addition.
using Elements = std::vector<std::pair<std::string, std::vector<std::string>>>;

// Normalises the level in place and appends its text; enclosing key null at
// the top level.
void unibrowser_search_optimize(TermList &level, std::string &out, Elements &elements, const char *enclosingKey);
// Elements as a new dictionary of symbol arrays.
t_dictionary *elementsToDictionary(const Elements &elements);

// Selection text with its values.
struct Sql {
  std::string text;
  std::vector<t_atom> values;
  Sql &add(const char *fixed) {
    text += fixed;
    return *this;
  }
  Sql &add(const Sql &other);
  // A "?" place and its value.
  Sql &bind(const char *value);
  Sql &bind(const std::string &value) { return bind(value.c_str()); }
  Sql &bindLong(t_atom_long value);
  bool empty() const { return text.empty(); }
};

struct t_unibrowser_queryinfo {
  TermList *tokens = nullptr;  // not owned
  Sql prefix;
  Sql condition;
  std::string order;
  uint8_t includeFactory = 0;
  uint32_t limit = 0;
  Sql querystring() const;
  void passto(t_unibrowser_queryinfo &parent);
};

// 0 when the level wrote a condition, else -1. parse adds the factory
// exclusion at its level when the include-factory flag stays 0.
long unibrowser_search_parse(t_unibrowser_queryinfo &info, const char *key);
long unibrowser_search_parse_do(t_unibrowser_queryinfo &info, const char *key);
// "%04d-%02d-%02d" of "y-m-d" or "y/m/d"; false when neither parses.
bool unibrowser_search_fixdate(const char *value, std::string &out);
// The cached factory exclusion, parenthesised.
const Sql &unibrowser_search_factory_query();
// Runs the selection through the file database with its values bound: 0
// with a result, else the database's answer.
long unibrowser_search_run(const Sql &selection, t_db_result **result);
// " AND" the status scope: empty, or the status of an open project.
void addProjectStatus(Sql &s);
// The object of the day appended to the dictionary; the query's answer.
long unibrowser_search_ootd(t_dictionary *d);
// The selection head up to its last fixed condition (no trailing joiner).
Sql unibrowser_search_head();

// ---- text utilities
std::string escape_forlike(const char *text);
void trim(std::string &text);
std::vector<std::string> split(const std::string &text, const std::string &delimiter);
void unquote(std::string &text);

}  // namespace zel::search
