// "rectbar": a thin bar of named rectangles, each over a horizontal span
// of the box with a small state that picks its colour. The mouse hovers
// and clicks them; attached clients hear "rectbar_track", "rectbar_click"
// and "rectbar_modified"; a caption shows over a hovered rectangle whose
// state is not 0. The box paints through its own paint method. Main
// thread only.
#pragma once

#include "zel/jbox.h"

constexpr int kRectbarSlots = 50;       // one spare for the shift on removal
constexpr int kRectbarMaxRects = 49;
constexpr int kRectbarColours = 8;

struct t_rectbar {
  t_jbox box;
  t_symbol *names[kRectbarSlots];
  double starts[kRectbarSlots];
  double ends[kRectbarSlots];
  signed char states[kRectbarSlots];
  long count;
  t_object *caption;
  // By state: "bgcolor", "color", "color2" ... "color6", "playcolor".
  t_jrgba colours[kRectbarColours];
  char expand;
  char toggle;
  char playbutton;
  char showcaption;
  t_atom_long normalheight;
  double gradient;
  t_object *statesupplier;
  t_atom_long id;
  t_atom_long mouseover;
};

// The colour table entry of a state; states outside the table draw in the
// state-0 colour.
int rectbar_colourindex(long state);
