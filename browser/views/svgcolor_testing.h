// The icon button's test seam: a test puts the press and pointer state in
// place of a mouse's. Included by tests and by svgcolor.cpp only.
#pragma once

class SvgButtonComponent;

struct SvgButtonsTesting {
  // As if the mouse were over the button (over) and held down on it
  // (pressed); the next paint chooses its remaps by these.
  static void setPointer(SvgButtonComponent &button, bool pressed, bool over);
};
