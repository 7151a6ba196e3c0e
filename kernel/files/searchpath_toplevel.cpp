// The top-level entries of the search path, for the layers above the kernel
// that mirror it (the remote search-path synchronisation).

#include "kernel/files/path_internal.h"
#include "kernel/files/pathlist_internal.h"
#include "zel/host/files.h"

namespace zel::files {

void searchpath_eachtoplevel(void (*fn)(short path, short subfolders, void *arg), void *arg) {
  if (!fn) return;
  PathListRead hold;
  for (t_pathlink *l = pathlist_first(&g_path_pathlist_search); l; l = pathlink_next(l))
    if (l->pl_root == l->pl_path) fn(l->pl_path, l->pl_subfolders, arg);
}

}  // namespace zel::files
