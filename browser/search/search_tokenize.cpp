// The tokeniser: one pass over the search string with a cursor, a pending
// key, the three operator flags, the current group and the depth. A group
// left with one child is replaced by that child when it closes; groups still
// open at the end close there, innermost first.

#include <cctype>
#include <cstring>

#include "browser/search/unibrowser_search_internal.h"

namespace zel::search {

namespace {

bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

struct Tokenizer {
  const char *p;
  TermList *top;
  std::string key;
  bool hasKey = false;
  bool fNot = false, fAnd = false, fOr = false;
  t_searchterm_token *group = nullptr;
  int depth = 0;
  bool tooLong = false;

  int32_t termFlags() const {
    // Several operators may be pending at once; NOT outranks AND, and AND outranks OR, so "AND NOT
    // x" gives a NOT term.
    return fNot ? SEARCHTERM_NOT : fAnd ? SEARCHTERM_AND : fOr ? SEARCHTERM_OR : 0;
  }
  TermList &level() { return group ? *group->children : *top; }

  // name ':' [white space] non-white: the key, the cursor just past ':'.
  bool readKey() {
    const char *q = p;
    while (*q && *q != '(' && *q != ')' && *q != ':' && !isSpace(*q)) ++q;
    if (q == p || *q != ':') return false;
    const char *r = q + 1;
    while (*r && isSpace(*r)) ++r;
    // A colon with nothing after it makes no key, so a final "name:" is read as a value.
    if (!*r) return false;
    if (static_cast<size_t>(q - p) > kMaxKey) tooLong = true;
    key.assign(p, q);
    hasKey = true;
    p = q + 1;
    return true;
  }

  bool readOperator() {
    static const char *const kWords[] = {"AND", "OR", "NOT"};
    for (const char *w : kWords) {
      const size_t n = std::strlen(w);
      if (std::strncmp(p, w, n) != 0) continue;
      const char after = p[n];
      // The operator must end here, otherwise a word such as "ORANGE" would be read as OR.
      // Lower-case words are values.
      if (after && after != ' ' && after != '(') continue;
      if (w[0] == 'N') fNot = true;
      if (w[0] == 'A') fAnd = true;
      if (w[0] == 'O') fOr = true;
      while (std::isalpha(static_cast<unsigned char>(*p))) ++p;
      return true;
    }
    return false;
  }

  // The pending key and flags are not cleared here, so the first value inside takes them too. In
  // "kind:(patcher)" this is how the value still has its key once close() has removed the group.
  void open() {
    t_searchterm_token *g = searchterm_token_new(SEARCHTERM_GROUP, group, hasKey ? key.c_str() : nullptr, nullptr,
                                                 termFlags());
    // The cursor moves before the test, so the loop in run() goes on even if no group could be
    // made.
    ++p;
    if (!g) return;
    level().terms.push_back(g);
    group = g;
    ++depth;
  }

  void close() {
    t_searchterm_token *g = group;
    --depth;
    // From here on level() is the list that holds the group, which is where the only child must
    // go.
    group = g->parent;
    if (g->children->terms.size() != 1) return;
    TermList &parentLevel = level();
    t_searchterm_token *only = g->children->terms.front();
    // Freeing the group frees the children in its list, so the child is taken out first and keeps
    // its place through the slot.
    g->children->terms.clear();
    only->parent = g->parent;
    for (auto &slot : parentLevel.terms)
      if (slot == g) slot = only;
    searchterm_token_free(g);
  }

  void readValue() {
    std::string value;
    if (*p == '"') {
      const char *end = std::strchr(p + 1, '"');
      // Without a closing quote the value runs to the end of the text.
      value.assign(p + 1, end ? end : p + std::strlen(p));
      p = end ? end + 1 : p + std::strlen(p);
    } else {
      const char *q = p;
      while (*q && !isSpace(*q) && *q != '(' && *q != ')') ++q;
      value.assign(p, q);
      p = q;
    }
    if (value.size() > kMaxValue) tooLong = true;
    if (t_searchterm_token *t = searchterm_token_new(SEARCHTERM_VALUE, group, hasKey ? key.c_str() : nullptr,
                                                     value.c_str(), termFlags()))
      level().terms.push_back(t);
    // The key and operators are used up even if no term was made, as for an empty pair of quotes.
    hasKey = fNot = fAnd = fOr = false;
  }

  void step() {
    // While a key is pending no other is read, so "name:a:b" gives the key "name" and the value
    // "a:b".
    if (!hasKey && readKey()) return;
    if (readOperator()) return;
    if (*p == '(') return open();
    if (*p == ')') {
      ++p;
      // A closing bracket without an open group is skipped.
      if (depth > 0) close();
      return;
    }
    readValue();
  }

  void run() {
    for (;;) {
      while (*p && isSpace(*p)) ++p;
      if (!*p) break;
      step();
    }
    while (depth > 0) close();
  }
};

}  // namespace

TermList *unibrowser_search_searchstring_to_tokenlist(const char *text) {
  auto *top = new (std::nothrow) TermList;
  if (!top || !text) return top;
  Tokenizer t{text, top};
  t.run();
  // One key or value over its limit empties the whole list, rather than searching for something
  // else than was typed.
  if (t.tooLong) {
    for (t_searchterm_token *term : top->terms) searchterm_token_free(term);
    top->terms.clear();
  }
  return top;
}

}  // namespace zel::search
