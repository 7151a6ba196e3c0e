// The least form of the patcher's cord sorting that the canvas's keys need.
#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "patcheredit/jpatchercontroller.h"
#include "patcheredit/jpatchercontroller_boxes.h"
#include "patcherview/BoxComponent.h"
#include "patcherview/PatcherComponent.h"
#include "patcherview/patcherview_neighbours_internal.h"
#include "zel/host/symbols.h"
#include "zel/jbox.h"
#include "zel/jpatcher_document.h"
#include "zel/dictionary.h"
#include "zel/jpatcher_lines.h"
#include "zel/jpatchline.h"

namespace zel::patcherview::neighbours {

// Sorts the cords in place by where they start, top to bottom and then left to right, then by
// outlet, and after that by the destination's position and inlet in the same way. A source at y 5
// goes before one at y 10 whatever their x. A missing box counts as position 0, 0, and equal cords
// keep their order.
void jpatcher_sortlines(std::vector<t_object *> &cords) {
  auto key = [](t_object *c) {
    t_rect a{0, 0, 0, 0}, b{0, 0, 0, 0};
    if (t_object *s = jpatchline_get_box1(c)) jbox_get_patching_rect(s, &a);
    if (t_object *d = jpatchline_get_box2(c)) jbox_get_patching_rect(d, &b);
    return std::make_tuple(a.y, a.x, jpatchline_get_outletnum(c), b.y, b.x, jpatchline_get_inletnum(c));
  };
  std::stable_sort(cords.begin(), cords.end(), [&](t_object *l, t_object *r) { return key(l) < key(r); });
}

}  // namespace zel::patcherview::neighbours
