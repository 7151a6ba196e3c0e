// Text services of the object box for its completion list: which token the
// caret is in, and the text with its class name replaced. Both work on the
// text as typed; leading spaces are never part of the first word.
#include <cstring>

#include "kernel/core/object_method_internal.h"
#include "patcheredit/jnewobj_completion.h"
#include "zel/sysmem.h"

namespace zel::patcheredit {
namespace {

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
  class_addmethod(c, zel::asMethod(tokenmode), "tokenmode", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(replacenametext), "replacenametext", atomtype_cant, 0);
}

}  // namespace zel::patcheredit
