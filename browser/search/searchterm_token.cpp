// Search terms: kernel objects of the "nobox" class "searchterm_token". A
// value term owns its key and value texts; a group owns its key and its
// child list, which owns the children still in it.

#include <cstring>
#include <new>

#include "browser/search/unibrowser_search_internal.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"

namespace zel::search {

namespace {

t_class *g_class = nullptr;

char *copyText(const char *text) {
  if (!text) return nullptr;
  const size_t n = std::strlen(text);
  char *out = new (std::nothrow) char[n + 1];
  if (out) std::memcpy(out, text, n + 1);
  return out;
}

void termFree(t_searchterm_token *x) {
  delete[] x->key;
  delete[] x->value;
  delete x->children;
  x->key = x->value = nullptr;
  x->children = nullptr;
}

}  // namespace

TermList::~TermList() {
  for (t_searchterm_token *t : terms) searchterm_token_free(t);
}

void searchterm_initclass() {
  if (g_class) return;
  g_class = class_new("searchterm_token", nullptr, asMethod(termFree), sizeof(t_searchterm_token), nullptr, 0);
  class_register(ps_nobox, g_class);
}

t_searchterm_token *searchterm_token_new(t_searchterm_tokentype kind, t_searchterm_token *parent, const char *key,
                                         const char *value, int32_t flags) {
  if (kind == SEARCHTERM_VALUE && (!value || !*value)) return nullptr;
  searchterm_initclass();
  auto *x = static_cast<t_searchterm_token *>(object_alloc(g_class));
  if (!x) return nullptr;
  x->kind = kind;
  x->parent = parent;
  x->flags = flags;
  x->key = copyText(key);
  if (kind == SEARCHTERM_VALUE)
    x->value = copyText(value);
  else
    x->children = new (std::nothrow) TermList;
  const bool ok = (!key || x->key) && (kind == SEARCHTERM_VALUE ? x->value != nullptr : x->children != nullptr);
  if (!ok) {
    object_free(x);
    return nullptr;
  }
  return x;
}

void searchterm_token_free(t_searchterm_token *term) {
  if (term) object_free(term);
}

}  // namespace zel::search
