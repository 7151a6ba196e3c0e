// Rectangle arithmetic of the pen-style calls: integer rectangles by their
// edges and double rectangles by origin and size. No pen state is used.

#include "zel/qd.h"

// Moves, insets, compares and converts rectangles held either as four 16-bit edges or as a double
// origin with width and height. Each call touches only what its arguments point to, so no order of
// calls is needed.
void qd_SetRect(t_qd_rect *r, long left, long top, long right, long bottom) {
  *r = {(int16_t)top, (int16_t)left, (int16_t)bottom, (int16_t)right};
}

void qd_InsetRect(t_qd_rect *r, long dh, long dv) {
  r->left = (int16_t)(r->left + dh);
  r->top = (int16_t)(r->top + dv);
  r->right = (int16_t)(r->right - dh);
  r->bottom = (int16_t)(r->bottom - dv);
}

void qd_OffsetRect(t_qd_rect *r, long dh, long dv) {
  r->left = (int16_t)(r->left + dh);
  r->right = (int16_t)(r->right + dh);
  r->top = (int16_t)(r->top + dv);
  r->bottom = (int16_t)(r->bottom + dv);
}

void qd_InsetTRect(t_rect *r, double dx, double dy) {
  r->x += dx;
  r->y += dy;
  // The origin has already moved in by dx, so the width loses dx twice to bring the far edge in as
  // well.
  r->width -= 2 * dx;
  r->height -= 2 * dy;
}

void qd_OffsetTRect(t_rect *r, double dx, double dy) {
  r->x += dx;
  r->y += dy;
}

long qd_EqualTRect(const t_rect *a, const t_rect *b) {
  return a->x == b->x && a->y == b->y && a->width == b->width && a->height == b->height;
}

long qd_TPtInTRect(const t_rect *r, double x, double y) {
  // Both far edges count as inside, so rectangles sharing an edge both contain its points.
  return x >= r->x && x <= r->x + r->width && y >= r->y && y <= r->y + r->height;
}

void qd_TRectToRect(const t_rect *trect, t_qd_rect *rect) {
  rect->left = (int16_t)trect->x;
  rect->top = (int16_t)trect->y;
  // Truncates the far edge, not the width: x 1.5 with width 2.6 gives edges 1 and 4.
  rect->right = (int16_t)(trect->x + trect->width);
  rect->bottom = (int16_t)(trect->y + trect->height);
}

void qd_RectToTRect(const t_qd_rect *rect, t_rect *trect) {
  *trect = {(double)rect->left, (double)rect->top, (double)(rect->right - rect->left),
            (double)(rect->bottom - rect->top)};
}

void qd_TRectToRectZero(const t_rect *trect, t_qd_rect *rect) {
  *rect = {0, 0, (int16_t)trect->height, (int16_t)trect->width};
}
