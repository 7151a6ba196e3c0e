// Least forms the tree's messages need (see patcher_neighbours_internal.h).

#include "patcher/patcher_neighbours_internal.h"
#include "zel/host/symbols.h"
#include "zel/object.h"
#include "zel/object_method.h"

namespace zel::patcher::neighbours {

long jpatcher_updateobjectpaths(t_object *patcher) {
  Patcher *x = asPatcher(patcher);
  if (!x) return 0;
  eachBox(
      x,
      [](Box *b, void *) -> long {
        // A box with its own "updatepath" method gets the message itself; otherwise its object
        // does, if valid and able to answer. Never both, so no path is updated twice through one
        // box.
        t_object *to = zgetfn(&b->ob, ps_updatepath) ? &b->ob : b->object;
        if (to && to != &b->ob && (object_isnogood(to) || !zgetfn(to, ps_updatepath))) to = nullptr;
        if (to) object_method(to, ps_updatepath);
        return 0;
      },
      nullptr);
  return 0;
}

}  // namespace zel::patcher::neighbours
