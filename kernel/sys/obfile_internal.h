// The file object "obfile" inside the kernel: its registration and what it
// needs of the file formats and the file locator, which are not built yet.
// obfile_neighbours.cpp holds their least forms: types of the format table
// are unknown (suffix entries and types the path layer reports match), and
// a name is looked for in the default path and then the search path. When
// those parts arrive, their functions replace these bodies; obfile stays.
#pragma once

#include <cstdint>

#include "zel/zel_types.h"

// Registers the class "obfile" in "nobox"; later calls do nothing.
void obfile_init();

namespace zel::obfile {

// Entries of the file type list: a four-character type or a suffix symbol.
enum : int8_t { kTypeEntry = 0, kSuffixEntry = 1, kNoEntry = -1 };
// At most this many entries.
constexpr long kMaxTypes = 128;

struct TypeEntry {
  int8_t kind;
  union {
    t_symbol *suffix;
    t_atom_long type;
  } value;
};

namespace neighbours {

// The first four characters of the text, padded with spaces.
t_fourcc cstrtofiletype(const char *text);
// The four characters without trailing spaces (the first always kept).
t_symbol *filetypetosym(t_fourcc type);
// Finds name (rewritten with the name found) among files that match the
// list (an empty list matches every file); *entry gets the entry matched,
// or for an empty list one that describes the name. 0, or -1 with name
// emptied and *path 0.
short locatefile_filetypelist(char *name, short *path, TypeEntry *entry, const TypeEntry *types, long count);

}  // namespace neighbours
}  // namespace zel::obfile
