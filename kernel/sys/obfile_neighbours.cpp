// Least forms of the file-format and file-locator calls the file object
// makes (see obfile_internal.h).

#include <cstring>
#include <string>

#include "kernel/files/path_internal.h"
#include "kernel/files/path_neighbours_internal.h"
#include "kernel/sys/obfile_internal.h"
#include "zel/atom_text.h"
#include "zel/path.h"
#include "zel/path_file.h"
#include "zel/symbol.h"

namespace zel::obfile::neighbours {
namespace {

// Suffixes are compared over at most this many characters.
constexpr size_t kMaxSuffix = 63;

std::string suffixOf(const char *name) {
  const char *slash = std::strrchr(name, '/');
  const char *dot = std::strrchr(slash ? slash + 1 : name, '.');
  return dot ? std::string(dot, strnlen(dot, kMaxSuffix)) : std::string();
}

bool matches(const char *name, short path, const TypeEntry &e) {
  if (e.kind == kSuffixEntry) return e.value.suffix && suffixOf(name) == e.value.suffix->s_name;
  if (e.kind != kTypeEntry) return false;
  t_fourcc type = 0;
  return getfiletype(name, path, &type) == 0 && type != 0 && type == (t_fourcc)e.value.type;
}

// The entry a file matches; false when none does.
bool matchEntry(const char *name, short path, const TypeEntry *types, long count, TypeEntry *entry) {
  if (count <= 0) {
    std::string suffix = suffixOf(name);
    for (char &c : suffix)
      if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    entry->kind = suffix.empty() ? kNoEntry : kSuffixEntry;
    entry->value.suffix = suffix.empty() ? nullptr : gensym(suffix.c_str());
    return true;
  }
  for (long i = 0; i < count; ++i)
    if (matches(name, path, types[i])) {
      *entry = types[i];
      return true;
    }
  return false;
}

// The folder holding name: a path text names its own, a plain name is
// looked for on the default and search paths.
bool find(const char *name, short *path, std::string &file) {
  char own[MAX_PATH_CHARS];
  short where = 0;
  if (name[0] == '/' || std::strchr(name, ':')) {
    if (path_frompathname(name, &where, own) == 0 && own[0]) {
      *path = where;
      file = own;
      return true;
    }
    return false;
  }
  // A relative path is taken in the default path, never above it.
  if (std::strchr(name, '/')) {
    where = path_getdefault();
    if (zel::files::path_text_climbsout(name) || !path_exists(where, name)) return false;
    *path = where;
    file = name;
    return true;
  }
  if (!zel::files::neighbours::locatefile(name, &where)) return false;
  *path = where;
  file = name;
  return true;
}

}  // namespace

t_fourcc cstrtofiletype(const char *text) {
  char four[4] = {' ', ' ', ' ', ' '};
  for (int i = 0; i < 4 && text && text[i]; ++i) four[i] = text[i];
  return ((t_fourcc)(unsigned char)four[0] << 24) | ((t_fourcc)(unsigned char)four[1] << 16) |
         ((t_fourcc)(unsigned char)four[2] << 8) | (t_fourcc)(unsigned char)four[3];
}

t_symbol *filetypetosym(t_fourcc type) {
  char text[5] = {(char)(type >> 24), (char)(type >> 16), (char)(type >> 8), (char)type, 0};
  for (int i = 3; i > 0 && (text[i] == ' ' || text[i] == 0); --i) text[i] = 0;
  return gensym(text);
}

short locatefile_filetypelist(char *name, short *path, TypeEntry *entry, const TypeEntry *types, long count) {
  std::string file;
  short where = 0;
  if (name && *name && find(name, &where, file) && matchEntry(file.c_str(), where, types, count, entry)) {
    strncpy_zero(name, file.c_str(), MAX_PATH_CHARS);
    *path = where;
    return 0;
  }
  // A name without a suffix may mean a file with one of the list's.
  if (name && *name && !std::strchr(name, '.')) {
    for (long i = 0; i < count; ++i) {
      if (types[i].kind != kSuffixEntry || !types[i].value.suffix) continue;
      const std::string candidate = std::string(name) + types[i].value.suffix->s_name;
      if (find(candidate.c_str(), &where, file) && matchEntry(file.c_str(), where, types, count, entry)) {
        strncpy_zero(name, file.c_str(), MAX_PATH_CHARS);
        *path = where;
        return 0;
      }
    }
  }
  if (name) *name = 0;
  *path = 0;
  return -1;
}

}  // namespace zel::obfile::neighbours
