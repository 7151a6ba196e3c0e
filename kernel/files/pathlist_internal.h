// How path lists are shared: they are read on any thread (file location) and
// changed on the main thread only. The changer publishes each link, and each
// list head, with a release store; an element taken out of a list keeps its
// next pointer and is freed only once every reader that may hold it has left
// (the same rule as the outlet links). Readers hold a PathListRead for the
// whole walk and step with pathlist_first and pathlink_next.
#pragma once

#include "zel/path.h"

namespace zel::files {

// A reader's hold on every path list: no element it reaches is freed until
// it ends. Holds nest.
class PathListRead {
 public:
  PathListRead();
  ~PathListRead();
  PathListRead(const PathListRead &) = delete;
  PathListRead &operator=(const PathListRead &) = delete;
};

inline t_pathlink *pathlist_first(t_pathlink *const *list) { return __atomic_load_n(list, __ATOMIC_ACQUIRE); }
inline t_pathlink *pathlink_next(const t_pathlink *link) { return __atomic_load_n(&link->pl_next, __ATOMIC_ACQUIRE); }

// Makes fresh the list (its elements are the list's from now on); the
// elements it had are freed once no reader holds them.
void pathlist_replace(t_pathlink **list, t_pathlink *fresh);

}  // namespace zel::files
