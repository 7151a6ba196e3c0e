// Least forms of what the content stores need from parts not built yet.

#include "content/stores/stores_neighbours_internal.h"

#include "zel/jdrag.h"
#include "zel/searchpath.h"

namespace zel::stores::neighbours {

namespace {
// The shared drag object, or null for anything else.
_jdrag *sharedDrag(t_object *drag) {
  return drag ? jdrag_fromstring(jdrag_tostring(reinterpret_cast<_jdrag *>(drag))) : nullptr;
}
}  // namespace

const char *jdrag_itemtext(t_object *drag, long index) {
  _jdrag *d = sharedDrag(drag);
  return d ? jdrag_getitemstring(d, index, 0, 0) : nullptr;
}

void jdrag_location(t_object *drag, long index, t_pt *out) {
  *out = t_pt{0, 0};
  if (_jdrag *d = sharedDrag(drag)) jdrag_getlocation(d, index, &out->x, &out->y);
}

std::string patcherview_exportimage_base64(t_object *, t_object *, const std::vector<t_object *> &) { return ""; }

}  // namespace zel::stores::neighbours
