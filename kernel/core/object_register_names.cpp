// Names of registered objects: look-up by name, the single-symbol names
// ("obj:<space>:<name>") by which messages carry registered objects, and the
// numbered variants ("name[1]", "name[2]"...) of a taken name.

#include <cstdio>
#include <cstring>

#include "kernel/core/class_internal.h"
#include "kernel/core/obex_internal.h"
#include "kernel/core/object_register_internal.h"
#include "zel/post.h"
#include "zel/symbol.h"

namespace zel::registration {
namespace {

// Room for each part of a single-symbol name, and for a numbered name.
constexpr size_t kPartBytes = 2048;
constexpr size_t kNumberedBytes = 256;

constexpr char kPrefix[] = "obj:";
constexpr size_t kPrefixLength = sizeof kPrefix - 1;

t_symbol *orNobox(t_symbol *space) { return space ? space : zel::classes::symNobox(); }

bool isSingleSym(const t_symbol *s) { return s && std::strncmp(s->s_name, kPrefix, kPrefixLength) == 0; }

// The space and name parts of "obj:<space>:<name>"; false when the text
// is no such name or a part does not fit its buffer.
bool split(const t_symbol *s, t_symbol **space, t_symbol **name) {
  if (!isSingleSym(s)) return false;
  const char *rest = s->s_name + kPrefixLength;
  const char *colon = std::strchr(rest, ':');
  if (!colon) return false;
  size_t spaceLength = (size_t)(colon - rest);
  if (spaceLength >= kPartBytes || std::strlen(colon + 1) >= kPartBytes) return false;
  char part[kPartBytes];
  std::memcpy(part, rest, spaceLength);
  part[spaceLength] = '\0';
  *space = gensym(part);
  *name = gensym(colon + 1);
  return true;
}

t_object *registeredAt(t_symbol *space, t_symbol *name) {
  std::lock_guard<std::recursive_mutex> hold(lock());
  t_reg_object *rec = findRecord(nameTable(space, true), name);
  return rec ? rec->object : nullptr;
}

t_symbol *singleSym(t_symbol *space, t_symbol *name) {
  char text[kPartBytes];
  std::snprintf(text, sizeof text, "obj:%s:%s", space->s_name, name->s_name);
  return gensym(text);
}

// The base of a numbered name: the text before its first "[".
bool numberedBase(const t_symbol *name, char (&base)[kNumberedBytes]) {
  size_t length = std::strcspn(name->s_name, "[");
  if (length >= sizeof base) return false;
  std::memcpy(base, name->s_name, length);
  base[length] = '\0';
  return true;
}

}  // namespace
}  // namespace zel::registration

using namespace zel::registration;

extern "C" {

void *object_findregistered(t_symbol *space, t_symbol *name) {
  if (!name || name == zel::classes::symEmpty()) return nullptr;
  space = orNobox(space);
  t_symbol *foundSpace = nullptr, *foundName = nullptr;
  if (split(name, &foundSpace, &foundName) && registeredAt(foundSpace, foundName)) {
    if (foundSpace != space) {
      error("object_findregistered: looking for single sym registered object %s in namespace:%s, but found in %s",
            name->s_name, space->s_name, foundSpace->s_name);
      return nullptr;
    }
    name = foundName;
  }
  return registeredAt(space, name);
}

t_symbol *reg_object_singlesym(t_symbol *space, t_symbol *name) {
  if (!name) return nullptr;
  space = orNobox(space);
  return registeredAt(space, name) ? singleSym(space, name) : nullptr;
}

t_symbol *reg_object_singlesymbyptr(void *x) {
  t_symbol *space = nullptr, *name = nullptr;
  if (object_findregisteredbyptr(&space, &name, x) != 0) return nullptr;
  return singleSym(space, name);
}

t_zel_err reg_object_singlesym_split_resolve(t_symbol *s, t_symbol **space, t_symbol **name, t_object **x) {
  if (!s || !space || !name) return -1;
  t_object *found = nullptr;
  if (!split(s, space, name) || !(found = registeredAt(*space, *name))) {
    *space = *name = nullptr;
    if (x) *x = nullptr;
    return -1;
  }
  if (x) *x = found;
  return 0;
}

t_symbol *object_register_unique(t_symbol *space, t_symbol *name, void *x) {
  if (!space || !name || !x) return nullptr;
  t_hashtab *table = nameTable(space, true);
  if (!table) return nullptr;
  std::lock_guard<std::recursive_mutex> hold(lock());
  t_symbol *candidate = name;
  char base[kNumberedBytes];
  bool haveBase = false;
  for (long n = 1;; ++n) {
    t_reg_object *rec = findRecord(table, candidate);
    if (!rec || !rec->object) break;
    if (!haveBase && !(haveBase = numberedBase(name, base))) return nullptr;
    char text[kNumberedBytes];
    if ((size_t)std::snprintf(text, sizeof text, "%s[%ld]", base, n) >= sizeof text) return nullptr;
    candidate = gensym(text);
  }
  object_register(space, candidate, x);
  return candidate;
}

}  // extern "C"
