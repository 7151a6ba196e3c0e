// Least forms of what the content stores need from parts not built yet.
//
//   the view's image export, from here   a snippet's preview is empty
#pragma once

#include <string>
#include <vector>

#include "zel/zel.h"

namespace zel::stores::neighbours {

// least form until the patcher view's image export is reachable from here
// (it lies above the content stores' layer, with no table to reach it by):
// the preview is the empty text.
std::string patcherview_exportimage_base64(t_object *patcher, t_object *view, const std::vector<t_object *> &boxes);

}  // namespace zel::stores::neighbours
