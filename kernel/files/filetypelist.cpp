// File type lists: fixed lists of types and suffixes, their split form for
// the dialogs, and the two tests of a name against a list. The list never
// holds more than 128 entries: every way in checks the room first.

#include <cstring>

#include "kernel/core/common_symbols_internal.h"
#include "kernel/files/fileformat_internal.h"
#include "zel/atom.h"
#include "zel/filetypelist.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace {

using zel::files::format::lowerAscii;
using zel::files::format::suffixOf;

t_filetypelist *newList() {
  return static_cast<t_filetypelist *>(sysmem_newptrclear(sizeof(t_filetypelist)));
}

// Does not check the room: the caller must have made sure that count is below FILETYPELIST_MAX.
// The same holds for addSuffix.
void addType(t_filetypelist *list, t_fourcc type) {
  t_filetypelist_entry &e = list->entries[list->count++];
  e.kind = FILETYPELIST_TYPE;
  e.value.type = type;
}

void addSuffix(t_filetypelist *list, t_symbol *suffix) {
  t_filetypelist_entry &e = list->entries[list->count++];
  e.kind = FILETYPELIST_SUFFIX;
  e.value.suffix = suffix;
}

// The list is a plain struct that callers can fill themselves, so its count is tested before it is
// used as an index or a size.
bool validCount(const t_filetypelist *list) { return list->count >= 0 && list->count <= FILETYPELIST_MAX; }

// The entries in use, never more than the list holds.
long used(const t_filetypelist *list) {
  // A count of 200 gives 128 and a count of -3 gives 0, so loops over the result stay inside the
  // array.
  return list->count <= 0 ? 0 : list->count < FILETYPELIST_MAX ? static_cast<long>(list->count) : long{FILETYPELIST_MAX};
}

template <typename T>
T *newArray(long n) {
  // Null for n of 0 as well as for a failed allocation, so callers must look at n to tell the two
  // apart.
  return n > 0 ? static_cast<T *>(sysmem_newptrclear(n * static_cast<long>(sizeof(T)))) : nullptr;
}

}  // namespace

extern "C" {

// A count of 0 or less gives an empty list, and types may then be null. Too many types give null,
// not a shortened list.
t_filetypelist *filetypelist_from_types(const t_fourcc *types, long count) {
  if (count > FILETYPELIST_MAX || (count > 0 && !types)) return nullptr;
  t_filetypelist *list = newList();
  if (!list) return nullptr;
  for (long i = 0; i < count; ++i) addType(list, types[i]);
  return list;
}

short filetypelist_addtypes(t_filetypelist *list, long argc, const t_atom *argv, short replace) {
  if (!list) return 0;
  // A count out of range is treated like a request to replace: the list starts again from empty,
  // which keeps room below between 0 and 128.
  if (replace || !validCount(list)) list->count = 0;
  const long room = FILETYPELIST_MAX - static_cast<long>(list->count);
  // With 126 entries in the list and 5 atoms given, room is 2, so the first two atoms are looked
  // at and the rest ignored.
  const long n = argv && argc > 0 ? (argc < room ? argc : room) : 0;
  short result = 1;
  for (long i = 0; i < n; ++i) {
    if (atom_gettype(argv + i) != atomtype_sym) {
      // An atom that is no symbol is skipped and turns the result to 0, but the atoms after it are
      // still added.
      result = 0;
      continue;
    }
    t_symbol *s = atom_getsym(argv + i);
    // A leading dot marks a suffix; other text is turned into a type code.
    if (s->s_name[0] == '.') {
      addSuffix(list, s);
    } else {
      t_fourcc type = 0;
      fileformat_cstrtofiletype(s->s_name, &type);
      addType(list, type);
    }
  }
  return result;
}

short filetypelist_from_types_and_suffixes(const t_types_and_suffixes *record, t_filetypelist **list) {
  if (!list) return 0;
  *list = nullptr;
  // Each count is tested for being negative before the sum, or 200 types and -100 suffixes would
  // pass as 100 entries.
  if (!record || record->typecount < 0 || record->suffixcount < 0 ||
      record->typecount + record->suffixcount > FILETYPELIST_MAX)
    return 0;
  t_filetypelist *out = newList();
  if (!out) return 0;
  // A null array is passed over whatever its count says.
  for (t_atom_long i = 0; record->types && i < record->typecount; ++i) addType(out, record->types[i]);
  for (t_atom_long i = 0; record->suffixes && i < record->suffixcount; ++i) addSuffix(out, record->suffixes[i]);
  *list = out;
  return 1;
}

// Counts each kind first, so that both arrays are allocated at their exact size, then fills them
// in list order. Entries of another kind are left out. The caller owns the record and releases it
// with types_and_suffixes_free.
short filetypelist_to_types_and_suffixes(const t_filetypelist *list, t_types_and_suffixes **record) {
  if (!record) return 0;
  *record = nullptr;
  if (!list || !validCount(list)) return 0;
  long ntypes = 0, nsuffixes = 0;
  for (t_atom_long i = 0; i < list->count; ++i) {
    if (list->entries[i].kind == FILETYPELIST_TYPE) ++ntypes;
    if (list->entries[i].kind == FILETYPELIST_SUFFIX) ++nsuffixes;
  }
  auto *out = static_cast<t_types_and_suffixes *>(sysmem_newptrclear(sizeof(t_types_and_suffixes)));
  if (!out) return 0;
  out->types = newArray<t_fourcc>(ntypes);
  out->suffixes = newArray<t_symbol *>(nsuffixes);
  if ((ntypes && !out->types) || (nsuffixes && !out->suffixes)) {
    // The record was allocated cleared, so this frees whichever array was made and skips the null
    // one.
    types_and_suffixes_free(out);
    return 0;
  }
  for (t_atom_long i = 0; i < list->count; ++i) {
    const t_filetypelist_entry &e = list->entries[i];
    // typecount starts at 0 and serves as the write position, ending equal to ntypes.
    if (e.kind == FILETYPELIST_TYPE) out->types[out->typecount++] = e.value.type;
    if (e.kind == FILETYPELIST_SUFFIX) out->suffixes[out->suffixcount++] = e.value.suffix;
  }
  *record = out;
  return 1;
}

// Gives each array room for size entries and sets both counts to 0, so the caller counts up while
// filling. Old pointers are overwritten without being freed, so a record in use needs
// types_and_suffixes_cleanup first.
short types_and_suffixes_setup(t_types_and_suffixes *record, long size) {
  if (!record) return -1;
  record->types = newArray<t_fourcc>(size);
  record->suffixes = newArray<t_symbol *>(size);
  record->typecount = record->suffixcount = 0;
  if (size > 0 && (!record->types || !record->suffixes)) {
    types_and_suffixes_cleanup(record);
    return -1;
  }
  return 0;
}

void types_and_suffixes_cleanup(t_types_and_suffixes *record) {
  if (!record) return;
  if (record->types) sysmem_freeptr(record->types);
  if (record->suffixes) sysmem_freeptr(record->suffixes);
  // Cleared pointers and counts let the cleanup run again on the same record without freeing
  // twice.
  record->types = nullptr;
  record->suffixes = nullptr;
  record->typecount = record->suffixcount = 0;
}

// For records that were themselves allocated with sysmem; one on the stack or inside another
// struct takes types_and_suffixes_cleanup.
void types_and_suffixes_free(t_types_and_suffixes *record) {
  if (!record) return;
  types_and_suffixes_cleanup(record);
  sysmem_freeptr(record);
}

t_symbol *filetypelist_gettypesym(const t_filetypelist *list, long index) {
  // Tested against both limits, because count may be larger than the array.
  if (!list || index < 0 || index >= list->count || index >= FILETYPELIST_MAX) return nullptr;
  const t_filetypelist_entry &e = list->entries[index];
  if (e.kind == FILETYPELIST_SUFFIX) return e.value.suffix;
  if (e.kind == FILETYPELIST_TYPE) return fileformat_filetypetosym(e.value.type, nullptr);
  return nullptr;
}

// argv may be null, in which case the call just reports whether each of the first argc entries has
// a symbol. One without gets the question-mark symbol, and the result becomes 0.
short filetypelist_gettypes(const t_filetypelist *list, long argc, t_atom *argv) {
  if (!list || list->count <= 0 || argc < 1) return 1;
  const long count = used(list);
  const long n = argc < count ? argc : count;
  short result = 1;
  for (long i = 0; i < n; ++i) {
    t_symbol *s = filetypelist_gettypesym(list, i);
    if (!s) {
      s = ps_sign_question_question_question_question;
      result = 0;
    }
    if (argv) atom_setsym(argv + i, s);
  }
  return result;
}

short filetypelist_file_matches(const t_filetypelist *list, const char *name, t_fourcc type, long *index) {
  if (index) *index = -1;
  // A missing or empty list lets every file through; index stays -1, as no entry made the match.
  if (!list || list->count <= 0) return 1;
  const std::string suffix = suffixOf(name);
  const long count = used(list);
  for (long i = 0; i < count; ++i) {
    const t_filetypelist_entry &e = list->entries[i];
    // An unknown type (0) never matches a type entry, and a name without a suffix never matches a
    // suffix entry.
    const bool match = e.kind == FILETYPELIST_SUFFIX
                           ? e.value.suffix && !suffix.empty() && suffix == e.value.suffix->s_name
                           : e.kind == FILETYPELIST_TYPE && type != 0 && e.value.type == type;
    if (match) {
      if (index) *index = i;
      return 1;
    }
  }
  return 0;
}

// Goes by the name alone: its suffix is lowered and looked up in the format table, and a type
// entry matches when that format has its type.
short fileformat_filetypelist_containsfiletype(const char *name, t_filetypelist_entry *entry,
                                               const t_filetypelist *list) {
  const std::string suffix = lowerAscii(suffixOf(name));
  t_symbol *key = suffix.empty() ? nullptr : gensym(suffix.c_str());
  const t_fileformat *f = key ? zel::files::format::findSuffix(suffix) : nullptr;
  // With no list, any name that has a suffix is accepted, and entry receives the format's type
  // when the suffix is known, else the suffix itself.
  if (!list || list->count <= 0) {
    if (!key) return 0;
    if (entry) {
      entry->kind = f ? FILETYPELIST_TYPE : FILETYPELIST_SUFFIX;
      if (f)
        entry->value.type = f->type;
      else
        entry->value.suffix = key;
    }
    return 1;
  }
  const long count = used(list);
  for (long i = 0; i < count; ++i) {
    const t_filetypelist_entry &e = list->entries[i];
    // gensym gives one symbol per text, so comparing pointers compares the suffixes. The key is in
    // lower case, so a suffix entry must be too.
    const bool match = e.kind == FILETYPELIST_TYPE ? f && f->type == e.value.type
                                                   : e.kind == FILETYPELIST_SUFFIX && key && e.value.suffix == key;
    if (match) {
      if (entry) *entry = e;
      return 1;
    }
  }
  return 0;
}

}  // extern "C"
