// The about window: a small locked patcher made on demand and held by the
// one instance of the hidden class "sysabout".
#pragma once

#include "zel/object.h"
#include <string>

#include "zel/geometry.h"

namespace juce {
class Label;
}

extern "C" {

// Registers the class on first use, makes the patcher when the holder has
// none, shows it and makes the holder the owner of its first view.
t_object *sysabout_show(void);

}  // extern "C"

namespace zel::app::about {

// The window's rectangle: 492 x 444, centred on the given display area.
t_rect windowRect(const t_rect &display);

// The attribute text the window's patcher is made from.
std::string patcherText(const t_rect &display);

// The holder's patcher, or null (none made yet, or its window was closed).
t_object *heldPatcher();

// The label that shows the program's name and version while no text box
// class is built; null otherwise.
juce::Label *versionLabel();

// Frees the holder and its patcher (shut-down and tests).
void release();

}  // namespace zel::app::about
