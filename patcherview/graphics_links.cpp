// The patcher view's calls handed to the units below it (see
// zel/host/graphics_links.h), at program load.

#include "zel/host/graphics_links.h"
#include "zel/patcherview.h"

namespace {

const zel::graphics::links::ViewCalls kCalls = {
    patcherview_get_jgraphics, patcherview_get_locked, patcherview_get_zoomfactor, patcherview_get_nextview,
    patcherview_canvas_to_screen,
};

const bool g_handedOver = [] {
  zel::graphics::links::set_view_calls(&kCalls);
  return true;
}();

}  // namespace
