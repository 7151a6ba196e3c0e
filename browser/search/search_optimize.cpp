// The normaliser: at every level the terms of the key "kind", then of
// "package", are gathered into one group (walking from the last term, so
// the gathered order is the reverse of the written one), and the level is
// written back as text. Values that are not negated, themselves or by their
// group, are collected as elements under their key.

#include <algorithm>
#include <cstring>

#include "browser/search/unibrowser_search_internal.h"

namespace zel::search {

namespace {

// Each term's text is cut to this many characters.
constexpr size_t kMaxTermText = 1023;

// A term without a key matches no key, so free words are left where they stand by the gathering.
bool hasKey(const t_searchterm_token *t, const char *key) { return t->key && std::strcmp(t->key, key) == 0; }
bool isGroup(const t_searchterm_token *t) { return t->kind == SEARCHTERM_GROUP; }

// Picks the group that gather() fills: an existing group with this key, or else a new one, made
// when at least two loose values carry the key. A single value needs no group and gives null.
t_searchterm_token *findTarget(TermList &level, const char *key) {
  for (t_searchterm_token *t : level.terms)
    if (isGroup(t) && hasKey(t, key)) return t;
  auto first = level.terms.end();
  int values = 0;
  for (auto it = level.terms.begin(); it != level.terms.end(); ++it) {
    if (isGroup(*it) || !hasKey(*it, key)) continue;
    if (first == level.terms.end()) first = it;
    ++values;
  }
  if (values < 2) return nullptr;
  t_searchterm_token *parent = (*first)->parent;
  // Inside a group that has a key, no further group is made.
  if (parent && parent->key) return nullptr;
  t_searchterm_token *g = searchterm_token_new(SEARCHTERM_GROUP, parent, key, nullptr, SEARCHTERM_AND);
  // The new group takes the place of the first matching value, so the gathered terms keep that
  // position in the level.
  if (g) level.terms.insert(first, g);
  return g;
}

void gather(TermList &level, const char *key) {
  t_searchterm_token *target = findTarget(level, key);
  if (!target) return;
  // Walking down from the end keeps the lower indexes valid while terms are erased. With kind:a
  // kind:b the level becomes group, a, b; b is moved first, then a, and the text reads "kind:(b OR
  // a) ".
  for (size_t i = level.terms.size(); i-- > 0;) {
    t_searchterm_token *t = level.terms[i];
    if (t == target || !hasKey(t, key)) continue;
    if (!isGroup(t)) {
      t->parent = target;
      target->children->terms.push_back(t);
    } else if (t->flags == target->flags) {
      for (t_searchterm_token *c : t->children->terms) {
        c->parent = target;
        target->children->terms.push_back(c);
      }
      // The children have moved to the target, so the list must be emptied first: freeing the
      // group frees what is still in its list.
      t->children->terms.clear();
      searchterm_token_free(t);
    } else {
      continue;
    }
    level.terms.erase(level.terms.begin() + static_cast<long>(i));
  }
}

void addElement(Elements &elements, const char *enclosingKey, const t_searchterm_token *t) {
  const char *key = enclosingKey ? enclosingKey : t->key ? t->key : "other";
  std::string name = std::strcmp(key, "tag") == 0 ? "tags" : key;
  auto it = std::find_if(elements.begin(), elements.end(), [&](const auto &e) { return e.first == name; });
  std::vector<std::string> values;
  if (it != elements.end()) {
    // A key that occurs again is taken out and appended anew with its longer list, so the key
    // touched last stands last.
    values = std::move(it->second);
    elements.erase(it);
  }
  values.emplace_back(t->value);
  elements.emplace_back(std::move(name), std::move(values));
}

bool isGatheredKey(const char *key) {
  return key && (std::strcmp(key, "kind") == 0 || std::strcmp(key, "package") == 0);
}

void writeValue(t_searchterm_token *t, bool first, std::string &text, const char *enclosingKey) {
  // Values gathered under one of these keys are alternatives. The flag is changed in the term
  // itself, not just in the text, so later readers of the tree see OR too.
  if (isGatheredKey(enclosingKey) && !t->negated() && t->parent && t->parent->key) t->flags = SEARCHTERM_OR;
  if (t->negated())
    text += "NOT ";
  else if (t->flags == SEARCHTERM_OR && !first)
    text += "OR ";
  if (!enclosingKey && t->key) text.append(t->key).append(":");
  text.append(t->value).append(" ");
}

void writeGroup(t_searchterm_token *t, std::string &text, Elements &elements) {
  if (t->negated())
    text += "NOT ";
  else if (t->flags == SEARCHTERM_OR)
    text += "OR ";
  if (t->key) text.append(t->key).append(":");
  std::string inner;
  // The recursion writes the children without the group's key, which already stands before the
  // bracket, and collects their elements in the same list.
  unibrowser_search_optimize(*t->children, inner, elements, t->key);
  if (!inner.empty()) inner.pop_back();
  text.append("(").append(inner).append(") ");
}

}  // namespace

void unibrowser_search_optimize(TermList &level, std::string &out, Elements &elements, const char *enclosingKey) {
  gather(level, "kind");
  gather(level, "package");
  for (size_t i = 0; i < level.terms.size(); ++i) {
    t_searchterm_token *t = level.terms[i];
    std::string text;
    if (isGroup(t)) {
      if (t->children->terms.empty()) continue;
      writeGroup(t, text, elements);
    } else {
      writeValue(t, i == 0, text, enclosingKey);
      if (!t->negated() && !(t->parent && t->parent->negated())) addElement(elements, enclosingKey, t);
    }
    // A group counts as one term here, with all its children; its elements are collected before
    // the cut and stay whole.
    if (text.size() > kMaxTermText) text.resize(kMaxTermText);
    out += text;
  }
}

t_dictionary *elementsToDictionary(const Elements &elements) {
  t_dictionary *d = dictionary_new();
  if (!d) return nullptr;
  for (const auto &[key, values] : elements) {
    std::vector<t_atom> atoms(values.size());
    for (size_t i = 0; i < values.size(); ++i) atom_setsym(&atoms[i], gensym(values[i].c_str()));
    dictionary_appendatoms_flags(d, gensym(key.c_str()), static_cast<long>(atoms.size()), atoms.data(), 0);
  }
  return d;
}

}  // namespace zel::search
