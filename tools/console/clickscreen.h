// The click area "clickscreen": an invisible box that tool windows built as
// patchers lay over a region; its mouse presses and releases go to its
// "listener", which tells its areas apart by the box it is handed.
#pragma once

#include "zel/geometry.h"
#include "zel/jbox.h"

namespace zel::console {

struct t_clickscreen {
  t_jbox box;
  t_object *listener;  // not owned; null silences the area
};

// What a listener's "clickscreen_mousedown" and "clickscreen_mouseup" are
// called as: the area, the patcher view, the point in the box, modifiers.
using ClickscreenFunction = void (*)(t_object *listener, t_object *area, t_object *view, t_pt point, long modifiers);

// Registers "clickscreen" in "box" once; later calls do nothing.
void clickscreen_initclass();

}  // namespace zel::console
