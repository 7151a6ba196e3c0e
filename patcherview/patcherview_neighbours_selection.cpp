// Least forms the selection set needs.

#include "patcherview/BoxComponent.h"
#include "patcherview/PatcherComponent.h"
#include "patcherview/patcherview_neighbours_internal.h"

namespace zel::patcherview::neighbours {

namespace {
// Answers whether boxes are being moved or sized, from the canvas's own state or from this
// process-wide flag, which overrides every canvas while set.
bool g_moving = false;
}
bool canvas_moving_or_sizing(PatcherComponent &canvas) {
  return g_moving || canvas.isMovingBoxes() || canvas.isSizingBoxes();
}
void set_canvas_moving_for_testing(bool moving) { g_moving = moving; }

}  // namespace zel::patcherview::neighbours
