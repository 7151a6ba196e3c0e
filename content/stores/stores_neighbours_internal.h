// Least forms of what the content stores need from parts not built yet.
#pragma once

#include <string>
#include <vector>

#include "zel/zel.h"

namespace zel::stores::neighbours {

// The shared drag object's item text and drop point; anything that is not
// the shared drag object gives no text and the point (0, 0).
const char *jdrag_itemtext(t_object *drag, long index);
void jdrag_location(t_object *drag, long index, t_pt *out);

// least form until the patcher view's image export is reachable from here
// (it lies above the content stores' layer, with no table to reach it by):
// the preview is the empty text.
std::string patcherview_exportimage_base64(t_object *patcher, t_object *view, const std::vector<t_object *> &boxes);

}  // namespace zel::stores::neighbours
