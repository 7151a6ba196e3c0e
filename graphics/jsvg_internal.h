// The SVG object and what the program's own code calls of SVG images: the
// cached drawables of named files and the shut-down of the cache.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "zel/jsvg.h"

struct _jsvg {
  std::unique_ptr<juce::Drawable> drawable;  // null when the content drew nothing
};

// A new SVG over the drawable (which may be null).
t_jsvg *jsvg_from_drawable(std::unique_ptr<juce::Drawable> drawable);
// The cached drawable of the named file; the cache keeps it until the name
// is uncached or the cache shuts down. Left as it was when there is none.
void jsvg_load_drawable(t_symbol *name, juce::Drawable **drawable);
// The next load of the name reads the file again.
void jsvg_uncache_drawable(t_symbol *name);
// Destroys every cached SVG; called before the user-interface layer shuts down.
void jgraphics_shutdown();
