// Helpers of the cord drawing and editing tests: cords between placeholder
// boxes, the elements of a path, and a cord painted into an image through
// a view's graphics context.
#pragma once

#include <string>
#include <vector>

#include "patcher/jpatchline_internal.h"
#include "patcherview/jpatchline_gui_internal.h"
#include "tests/patcherview/canvas_testing.h"
#include "zel/jpatchline_draw.h"

namespace zel::test::canvas {

struct Elem {
  int type;
  double x0, y0, x1, y1, x2, y2;
};

// The colour the patcher gives cords of a kind that have none of their own.
inline t_jrgba defaultCordColour(t_object *patcher, zel::patcher::CordKind kind) {
  t_jrgba c{};
  zel::patcher::defaultCordColourOf(patcher, kind, c);
  return c;
}

std::vector<Elem> elemsOf(t_jpath *p);
std::string elemsText(const std::vector<Elem> &e);

class CordTest : public CanvasTest {
 protected:
  void TearDown() override;
  // A patcher with a placeholder at each rectangle's place.
  t_object *twoBoxes(double x1, double y1, double x2, double y2);
  // The cord's drawing state (all zero before the cord is first drawn).
  const zel::patcher::CordDrawing &drawing(t_object *cord) { return zel::patcher::cordDrawingOf(cord); }
  // Moves the destination box so the cord's end lies (dx, dy) from its
  // start.
  void placeEnd(t_object *cord, double dx, double dy);
  // Paints the cord into a w x h image (white before) and keeps it.
  void paintCord(t_object *cord, long highlight = 0, int w = 400, int h = 300);
  t_jrgba pixel(int x, int y);
  // A pending cord from the box's outlet 0, without destination.
  t_object *pending(t_object *p, t_object *from, long outlet = 0);

  t_object *p_ = nullptr, *a_ = nullptr, *b_ = nullptr;
  t_jsurface *image_ = nullptr;
};

}  // namespace zel::test::canvas
