// Conditions of one level of the term tree. Every value goes into a bound
// place; patterns are LIKE patterns with backslash as the escape character.
// A negated condition reads NOT IFNULL(cond, 0), so a NULL column counts as
// "does not match" under NOT as it does without it.

#include <cstdlib>
#include <cstring>

#include "browser/search/search_links_internal.h"
#include "browser/search/unibrowser_search_internal.h"

namespace zel::search {

namespace {

const char *const kKnownKinds[] = {"object", "patcher", "project", "helpfile", "java", "javascript", "shader",
                                   "pass", "material", "model", "textfile", "json", "xmlfile", "yaml",
                                   "audiofile", "moviefile", "imagefile", "vectorimagefile", "snippetfile",
                                   "zelfortrelo", "collective", "keldsp", "kelrvx", "kelexpr", "kelobject_common",
                                   "kelobject_dsp", "kelobject_rvx", "quoxobject"};
// Read by the kind "other" and by unibrowser_search_docexclusion(), which passes the length 3 by
// hand; a change of the list must change that count.
const char *const kDocKinds[] = {"reffile", "tutorial", "vignette"};
// Characters after which a word of a column begins.
const char *const kWordBreaks[] = {" ", ".", "-", "\\_"};

bool is(const char *a, const char *b) { return a && std::strcmp(a, b) == 0; }

// The column goes into the text as it is, so it must be a name from the code; the pattern is
// bound. Typed text in the pattern has to pass through escape_forlike() first, or its % and _
// would act as wildcards.
void like(Sql &s, const char *column, const std::string &pattern) {
  s.add(column).add(" LIKE ").bind(pattern).add(" ESCAPE '\\'");
}

// Joins LIKE tests with OR.
struct AnyLike {
  Sql &s;
  bool first = true;
  void operator()(const char *column, const std::string &pattern) {
    if (!first) s.add(" OR ");
    first = false;
    like(s, column, pattern);
  }
  // For "foo" this tests "% foo%", "%.foo%", "%-foo%" and "%\_foo%", and with atStart also "foo%".
  // The underscore among the breaks is escaped, as it would otherwise stand for any character.
  void wordStarts(const char *column, const std::string &v, bool atStart) {
    if (atStart) (*this)(column, v + "%");
    for (const char *b : kWordBreaks) (*this)(column, std::string("%") + b + v + "%");
  }
};

size_t characters(const std::string &text) {
  size_t n = 0;
  // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted, so "né" has three
  // bytes but counts as two.
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

// The longer the word, the wider the search: one character matches the beginnings of the names,
// two also the beginnings of words within them, and three or more any place in the names, plus the
// tags and the description.
Sql freeWord(const std::string &v) {
  Sql s;
  s.add("(");
  AnyLike any{s};
  any("_filename", v + "%");
  any("_name", v + "%");
  const size_t n = characters(v);
  if (n == 2) {
    any.wordStarts("_filename", v, false);
    any.wordStarts("_name", v, false);
  } else if (n >= 3) {
    any("_filename", "%" + v + "%");
    any("_name", "%" + v + "%");
    any("_tags", v + "%");
    any("_tags", "% " + v + "%");
    any.wordStarts("_desc", v, true);
  }
  return s.add(")");
}

Sql nameWord(const std::string &v) {
  Sql s;
  s.add("(");
  AnyLike any{s};
  any.wordStarts("_filename", v, true);
  any.wordStarts("_name", v, true);
  return s.add(")");
}

Sql beginsOrAfter(const char *column, const std::string &v, std::initializer_list<const char *> after) {
  Sql s;
  s.add("(");
  AnyLike any{s};
  any(column, v + "%");
  for (const char *a : after) any(column, std::string("%") + a + v + "%");
  return s.add(")");
}

// A date that cannot be read leaves the condition empty, and unibrowser_search_parse_do() then
// drops the term.
Sql compareDate(const char *value, const char *op) {
  Sql s;
  std::string date;
  if (unibrowser_search_fixdate(value, date)) s.add("_modified ").add(op).add(" ").bind(date);
  return s;
}

Sql inList(const char *column, const char *const *items, size_t count, bool negated) {
  Sql s;
  s.add(column).add(negated ? " NOT IN (" : " IN (");
  for (size_t i = 0; i < count; ++i) {
    if (i) s.add(", ");
    s.bind(items[i]);
  }
  return s.add(")");
}

Sql kindCondition(const char *value) {
  struct Row {
    const char *value;
    std::vector<const char *> kinds;
  };
  static const Row kTable[] = {
      {"audio", {"audiofile"}},         {"sound", {"audiofile"}},
      {"video", {"moviefile"}},         {"movie", {"moviefile"}},
      {"snippet", {"snippetfile"}},     {"image", {"imagefile", "vectorimagefile"}},
      {"picture", {"imagefile", "vectorimagefile"}}, {"code", {"java", "javascript"}},
      {"opengl", {"shader", "pass", "material", "model"}}, {"kel", {"keldsp", "kelrvx", "kelexpr"}},
      {"text", {"textfile", "json", "xmlfile", "yaml"}},
  };
  // A word with one kind gives "_kind = ?", one with several gives a list: "image" becomes "_kind
  // IN (?, ?)". A word not in the table is compared with _kind as it stands, unless it is one of
  // the two special cases below.
  for (const Row &r : kTable)
    if (is(value, r.value)) return r.kinds.size() == 1 ? Sql().add("_kind = ").bind(r.kinds[0])
                                                       : inList("_kind", r.kinds.data(), r.kinds.size(), false);
  // The escaped underscore makes this match kelobject_common or kelobject_dsp, but not a kind
  // named just "kelobject".
  if (is(value, "kelobject")) return Sql().add("_kind LIKE ").bind("kelobject\\_%").add(" ESCAPE '\\'");
  if (is(value, "other")) {
    std::vector<const char *> all(std::begin(kKnownKinds), std::end(kKnownKinds));
    // Documentation kinds are known kinds as well, so they must not turn up under "other".
    all.insert(all.end(), std::begin(kDocKinds), std::end(kDocKinds));
    return inList("_kind", all.data(), all.size(), true);
  }
  return Sql().add("_kind = ").bind(value);
}

Sql packageCondition(const char *value) {
  if (is(value, "NULL")) return Sql().add("(_package IS NULL OR LENGTH(_package) = 0)");
  return Sql().add("_package = ").bind(value);
}

Sql recentCondition(const char *value) {
  const std::vector<std::string> names = recentFileNames();
  const bool wanted = is(value, "true");
  // Without recent files the answer is a constant: nothing is recent, so "true" matches no row and
  // any other value matches every row.
  if (names.empty()) return Sql().add(wanted ? "0" : "1");
  Sql s;
  s.add(wanted ? "_filename IN (" : "_filename NOT IN (");
  for (size_t i = 0; i < names.size(); ++i) {
    if (i) s.add(", ");
    s.bind(names[i]);
  }
  return s.add(")");
}

Sql lastaddedCondition() {
  return Sql().add("_added > (SELECT _value FROM _environment WHERE _key = ").bind("builddate").add(")");
}

// Used where a condition stands alone. Where a joining word comes before it, joiner() writes the
// NOT and afterJoiner() the IFNULL, so the two must be used together.
Sql negate(const Sql &c) { return Sql().add("NOT IFNULL(").add(c).add(", 0)"); }
Sql entry(const t_searchterm_token *t, const Sql &c) { return t->negated() ? negate(c) : c; }

// The condition of a term whose key writes at once; may change the flag.
Sql termCondition(const char *key, const char *value, t_unibrowser_queryinfo &info) {
  // The escaped text is for the LIKE tests; the equality tests, dates and flags below take the
  // value as typed.
  const std::string v = escape_forlike(value);
  if (!key) return freeWord(v);
  if (is(key, "name") || is(key, "filename")) return nameWord(v);
  if (is(key, "tag") || is(key, "tags")) return beginsOrAfter("_tags", v, {" ", ","});
  if (is(key, "text")) return beginsOrAfter("_filtertext", v, {" "});
  if (is(key, "path") || is(key, "location")) {
    info.includeFactory = 1;
    Sql s;
    like(s, "_path", "%" + v + "%");
    return s;
  }
  if (is(key, "before")) return compareDate(value, "<");
  if (is(key, "after")) return compareDate(value, ">");
  if (is(key, "collection")) {
    Sql s = collectionCondition(value, info);
    if (!s.empty()) info.includeFactory = 1;
    return s;
  }
  if (is(key, "recent")) {
    info.includeFactory = 1;
    return recentCondition(value);
  }
  // This key sets the flag and writes no condition. Since the flag is one field, a later term that
  // sets it wins.
  if (is(key, "factory")) info.includeFactory = is(value, "true") ? 1 : 0;
  return Sql();
}

// The collected kind or package entries, joined by OR.
void writeCollected(t_unibrowser_queryinfo &info, const std::vector<std::pair<const t_searchterm_token *, Sql>> &list,
                    bool &written) {
  if (list.empty()) return;
  if (written) info.condition.add(" AND ");
  info.condition.add("(");
  for (size_t i = 0; i < list.size(); ++i) {
    if (i) info.condition.add(" OR ");
    info.condition.add(entry(list[i].first, list[i].second));
  }
  info.condition.add(")");
  written = true;
}

const char *joiner(const t_searchterm_token *t, bool first) {
  if (first) return t->negated() ? "NOT " : "";
  return t->negated() ? " AND NOT " : t->flags == SEARCHTERM_OR ? " OR " : " AND ";
}

// The condition as it follows the joining word.
Sql afterJoiner(const t_searchterm_token *t, const Sql &c) {
  return t->negated() ? Sql().add("IFNULL(").add(c).add(", 0)") : c;
}

}  // namespace

Sql collectionConditionOfQuery(const std::string &search, t_unibrowser_queryinfo &outer) {
  TermList *tokens = unibrowser_search_searchstring_to_tokenlist(search.c_str());
  Sql s;
  if (!tokens) return s;
  t_unibrowser_queryinfo inner;
  inner.tokens = tokens;
  // Keeps the factory restriction out of the saved search's own condition; passto() then hands
  // this flag to the outer search too.
  inner.includeFactory = 1;
  if (unibrowser_search_parse(inner, nullptr) == 0 && !inner.condition.empty()) {
    inner.passto(outer);
    s.add("(").add(inner.condition).add(")");
  }
  delete tokens;
  return s;
}

long unibrowser_search_parse_do(t_unibrowser_queryinfo &info, const char *key) {
  bool written = false;
  std::vector<std::pair<const t_searchterm_token *, Sql>> kinds, packages;
  const t_searchterm_token *lastadded = nullptr;
  const TermList &level = *info.tokens;
  for (size_t i = 0; i < level.terms.size(); ++i) {
    const t_searchterm_token *t = level.terms[i];
    // The first condition written gets no AND or OR before it, even when earlier terms of the
    // level gave nothing.
    const char *join = joiner(t, i == 0 || !written);
    if (t->kind == SEARCHTERM_GROUP) {
      if (t->children->terms.empty()) continue;
      t_unibrowser_queryinfo nested;
      nested.tokens = t->children;
      // The nested level starts from the flag as it stands now, because passto() copies it back
      // over the outer one.
      nested.includeFactory = info.includeFactory;
      // A group that yields no condition is left out whole, with its order, limit and flag.
      if (unibrowser_search_parse_do(nested, t->key) != 0) continue;
      nested.passto(info);
      info.condition.add(join).add(afterJoiner(t, Sql().add("(").add(nested.condition).add(")")));
      written = true;
      continue;
    }
    const char *k = t->key ? t->key : key;
    if (is(k, "kind")) {
      // Kinds and packages wait until the end of the level, where each set becomes one bracket
      // joined by AND. "kick kind:video" gives the name tests, then " AND (_kind = ?)".
      kinds.emplace_back(t, kindCondition(t->value));
    } else if (is(k, "package")) {
      packages.emplace_back(t, packageCondition(t->value));
      info.includeFactory = 1;
    } else if (is(k, "lastadded")) {
      // If the key occurs more than once in a level, the last one counts.
      lastadded = t;
    } else {
      const Sql c = termCondition(k, t->value, info);
      if (c.empty()) continue;
      info.condition.add(join).add(afterJoiner(t, c));
      written = true;
    }
  }
  writeCollected(info, kinds, written);
  writeCollected(info, packages, written);
  if (lastadded) {
    if (info.order.empty()) info.order = "_added DESC";
    // "lastadded:20" limits the result to 20 rows; a value that is no number reads as 0 and sets
    // no limit. An order or limit that is already there is kept.
    const long n = std::strtol(lastadded->value, nullptr, 10);
    if (!info.limit && n > 0) info.limit = static_cast<uint32_t>(n);
    info.includeFactory = 1;
    if (written) info.condition.add(" AND ");
    info.condition.add(entry(lastadded, lastaddedCondition()));
    written = true;
  }
  // With -1 no condition was written, though the flag in info may have changed, as with a lone
  // "factory:true".
  return written ? 0 : -1;
}

long unibrowser_search_parse(t_unibrowser_queryinfo &info, const char *key) {
  if (unibrowser_search_parse_do(info, key) != 0) return -1;
  Sql whole;
  // AND binds tighter than OR in SQL, so without the brackets the factory restriction would apply
  // to the last alternative alone.
  whole.add("(").add(info.condition).add(")");
  if (!info.includeFactory) whole.add(" AND ").add(unibrowser_search_factory_query());
  info.condition = std::move(whole);
  return 0;
}

Sql unibrowser_search_docexclusion() { return inList("_kind", kDocKinds, 3, true); }

}  // namespace zel::search
