// The search-path slot table and the search-path cache as the membership
// functions see it, for the kernel files of the search path. Not part of the
// host API.
#pragma once

#include <vector>

#include "zel/binbuf.h"
#include "zel/searchpath.h"

namespace zel::files {

// The name of the stored slots in the settings folder.
constexpr const char kSearchPathFile[] = "zelsearchpaths.txt";

struct SearchSlot {
  t_symbol *folder;
  t_symbol *label;
  long flags;
};

// "<none>": the folder and label of an empty slot.
t_symbol *searchpath_none();

// Fills the slots from the lines of a search-path file; lines other than
// "zel setsearchpath ..." and "zel setsearchpath_nonrecursive ..." are
// refused (reported, never sent). The list is left as it was.
void searchpath_fromlist(t_binbuf *list, const char *filename);
// One line per slot with a folder, in slot order.
t_binbuf *searchpath_tolist();

// True when the kernel runs as an editor (target flags 0x01 or 0x20): only
// then are the slots stored.
bool searchpath_stored();


// The search-path file cache as membership sees it. Calls the cache (the
// links functions) unless a test has put a stand-in in its place.
class SearchCache {
 public:
  virtual ~SearchCache() = default;
  virtual bool exists() = 0;
  virtual bool contains(short folder) = 0;
  // 0 or -1.
  virtual short addfile(const char *name, short folder) = 0;
  // The name in lower case; 0 or -1.
  virtual short removefileinfolder(const char *name, short folder) = 0;
};

SearchCache &searchcache();

}  // namespace zel::files
