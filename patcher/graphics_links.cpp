// The patcher library's calls handed to the drawing library below it (see
// zel/host/graphics_links.h), at program load.

#include "zel/host/graphics_links.h"
#include "zel/jbox.h"
#include "zel/jcolor.h"
#include "zel/jpatcher.h"
#include "zel/jpatcher_document.h"

namespace {

t_object *firstView(t_object *box) {
  t_object *patcher = jbox_get_patcher(box);
  return patcher ? jpatcher_get_firstview(patcher) : nullptr;
}

const zel::graphics::links::PatcherCalls kCalls = {
    firstView, jbox_get_rect_for_view, jbox_redraw, jbox_get_textfield, jcolor_getcolor, set_jrgba_from_boxcolor_index,
};

const bool g_handedOver = [] {
  zel::graphics::links::set_patcher_calls(&kCalls);
  return true;
}();

}  // namespace
