// "filldemo": a box that shows its "bgcolor" fill over its whole area and,
// in edit mode, lets the mouse drag the gradient's start, end and
// proportion marker. Every mouse change goes back into "bgcolor" as a fill
// dictionary; clients hear "drag_start", "fill_dictionary_changed" and
// "drag_end". Points are in unit coordinates of the box. Main thread only.
#pragma once

#include "zel/jbox.h"
#include "zel/style.h"

struct t_filldemo {
  t_jbox box;
  char editmode;
  int32_t dragtarget;  // -1 nothing, 0 start, 1 end, 2 proportion marker
  t_fillspec fill;
  t_jrgba bgcolor;
  char startoutside;
  char endoutside;
  t_pt visiblestart;  // as last drawn: on the box edge when outside
  t_pt visibleend;
  double linelength;  // pixels, of the line last drawn
};

// Where point i (0 start, 1 end) is drawn; stored as its visible point.
t_pt filldemo_visiblepoint(t_filldemo *x, int i);
