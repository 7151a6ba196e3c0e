// What the outside box classes share: making a box from its dictionary,
// their attribute declarations, and the drawing context and rectangle of a
// paint. Main thread only.
#pragma once

#include <cstddef>

#include "zel/atom.h"
#include "zel/class.h"
#include "zel/geometry.h"
#include "zel/host/method.h"
#include "zel/attribute.h"
#include "zel/jbox.h"
#include "zel/jcolor.h"
#include "zel/jgraphics.h"
#include "zel/jgraphics_path.h"
#include "zel/jgraphics_pattern.h"
#include "zel/object.h"
#include "zel/object_register.h"

namespace zel::inspector {

using zel::asMethod;

// The box's rectangle in the view (its patching rectangle without one).
t_rect rectIn(t_object *box, t_object *view);
// The view's drawing context during a paint, or null.
t_jgraphics *graphicsOf(t_object *view);

// Colour attributes (4 floats) that redraw and can be linked to theme colours.
void addColour(t_class *c, const char *name, size_t offset);
void addLong(t_class *c, const char *name, size_t offset);
void addDouble(t_class *c, const char *name, size_t offset);
void addSymbol(t_class *c, const char *name, size_t offset);

// A box class made from its dictionary (class flag 4) with the box base.
t_class *boxClass(const char *name, method make, method free, long size, long boxflags);
// The box's setup around defaults: none without a dictionary; the box is
// its own object, the dictionary's attributes applied, the box ready.
void *makeBox(t_class *c, long boxflags, long argc, t_atom *argv, void (*defaults)(t_object *));
void freeBox(t_object *x);
void registerBox(t_class *c, double width, double height);

// One line of text in the box's font, placed in the area as justified
// (jtextlayout's flags). With fit, a text wider than the area is drawn in a
// font made smaller until it fits (not below kSmallestFittedSize), so a
// label is read whole instead of cut at the edge.
constexpr double kSmallestFittedSize = 7;
void drawText(t_jgraphics *g, t_object *box, const char *text, const t_jrgba &colour, const t_rect &area,
              long justification, bool fit = false);

// Fills the caller's atoms, allocating them when it gave none or too few.
t_zel_err giveAtoms(long *count, t_atom **atoms, const t_atom *values, long n);

// Registrations, each once (outside.cpp calls them all).
void comment_initclass();
void panel_initclass();
void line_initclass();
void tab_initclass();
void slider_initclass();
void swatches_initclass();
void textbutton_initclass();

}  // namespace zel::inspector
