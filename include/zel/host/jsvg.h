// The SVG calls the graphics library offers the rest of the program but not
// plug-ins (never included by plug-ins or by zel/zel.h): the cached
// drawables of named files and the shut-down of the cache. Main thread only.
#pragma once

#include "zel/jsvg.h"

namespace juce {
class Drawable;
}  // namespace juce

// The cached drawable of the named file; the cache keeps it until the name
// is uncached or the cache shuts down. Left as it was when there is none.
void jsvg_load_drawable(t_symbol *name, juce::Drawable **drawable);
// The next load of the name reads the file again.
void jsvg_uncache_drawable(t_symbol *name);
// Destroys every cached SVG; called before the user-interface layer shuts down.
void jgraphics_shutdown();
