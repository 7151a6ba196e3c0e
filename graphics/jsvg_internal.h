// The SVG object behind the jsvg_ functions and the making of one over a
// drawable; what the rest of the program calls is in zel/host/jsvg.h.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "zel/host/jsvg.h"
#include "zel/jsvg.h"

struct _jsvg {
  std::unique_ptr<juce::Drawable> drawable;  // null when the content drew nothing
};

// A new SVG over the drawable (which may be null).
t_jsvg *jsvg_from_drawable(std::unique_ptr<juce::Drawable> drawable);
