// The drawing calls the graphics library offers the rest of the program but
// not plug-ins (never included by plug-ins or by zel/zel.h): contexts over
// a JUCE Graphics, paths and colours as JUCE types, surfaces from and to
// JUCE images and base64 text, and the library's start-up. Main thread only.
#pragma once

#include <cstddef>

#include "zel/jgraphics.h"
#include "zel/jgraphics_color.h"
#include "zel/jgraphics_path.h"
#include "zel/jgraphics_surface.h"

namespace juce {
class AffineTransform;
class Colour;
class Graphics;
class Image;
class Path;
}  // namespace juce

// A context drawing into the Graphics under the transform, over an area of
// that size; the caller frees it.
t_jgraphics *jgraphics_create_internal(juce::Graphics &graphics, const juce::AffineTransform &transform, double width,
                                       double height);
t_jpath *jgraphics_path_createstroked(t_jpath *p, double thickness, int join, int cap);
// Draws into a group of its own until the pop, which makes the group the
// source to paint with.
void jgraphics_push_group(t_jgraphics *g);
void jgraphics_pop_group_to_source(t_jgraphics *g);
juce::Path &jgraphics_juce_path_from_path(t_jpath *p);

juce::Colour juce_color_from_jrgba(const t_jrgba *c);
t_jrgba jrgba_from_juce_color(juce::Colour c);
void jcolor_getjucecolor(t_symbol *name, juce::Colour &out);
void jcolor_getjucecolors(t_symbol *name, juce::Colour &first, juce::Colour &second);
const char *jgraphics_jrgba_tohexstring(const t_jrgba *c, long includealpha);

t_jsurface *jgraphics_image_surface_create_from_base64(const char *text, size_t length);
t_jsurface *jgraphics_image_surface_create_from_juce_image(juce::Image &image);
juce::Image &jgraphics_image_from_surface(t_jsurface *s);

void jgraphics_init();
