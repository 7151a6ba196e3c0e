// See DuplicateOffset.h.
#include "patcherview/DuplicateOffset.h"

namespace {

// Carries the step between two rectangles on by one more, and can refuse it when the resulting
// corner falls outside a rectangle whose right and bottom edges count as outside.
bool inside(const t_rect &r, double x, double y) {
  return x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height;
}

}  // namespace

bool duplicateOffsetFor(const t_rect &span, const t_rect &last, bool constrain, const t_rect *visible, double &dx,
                        double &dy) {
  if (last.width == 0 && last.height == 0) return false;
  const double ox = span.x - last.x, oy = span.y - last.y;
  // With span.x 120 and last.x 100 the step is 20, so the corner tested is at 140. dx and dy stay
  // untouched on refusal.
  if (constrain && (!visible || !inside(*visible, span.x + ox, span.y + oy))) return false;
  dx = ox;
  dy = oy;
  return true;
}
