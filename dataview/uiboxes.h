// The small interface boxes: "playcircle", "rectbar", "closebutton" and
// "filldemo". Each class registers once; the start-up of the interface
// classes calls the first three, the application's start-up the last.
#pragma once

#include "zel/class.h"

extern "C" {
void playcircle_initclass(void);
// Also registers the least "caption" class when no other is registered.
void rectbar_initclass(void);
void closebutton_initclass(void);
void filldemo_initclass(void);
}

// A class's default box size: the "patching_rect" default and the "rect"
// of the class prototype, which a box saved without a rectangle gets.
void uibox_setdefaultsize(t_class *c, double width, double height);
