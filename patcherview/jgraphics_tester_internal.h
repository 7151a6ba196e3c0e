// The drawing test box ("jgraphics_tester"): its record, its scene table
// and the pieces its tests reach.
#pragma once

#include "zel/host/jgraphics_tester.h"
#include "zel/jbox.h"
#include "zel/jgraphics.h"
#include "zel/jgraphics_pattern.h"
#include "zel/jsvg.h"

namespace zel::patcherview {

using t_jgraphics_tester_scene = void (*)(t_jgraphics *g, double width, double height);
constexpr long kTesterScenes = 31;

struct t_jgraphics_tester {
  t_jbox box;
  t_atom_long cursor;
  t_jgraphics_tester_scene scene;
  double param[4];
  t_jgraphics_matrix transform;
  t_jpattern *pattern;
  t_jgraphics_matrix patterntransform;
  t_jsurface *image;
  t_jsvg *svg;
  double geometry[6];
  t_atom_long radial;
  t_atom_long stopcount;
  double *stops;  // five doubles a stop: offset, red, green, blue, alpha
  t_atom_long autoscale;
  t_symbol *text;
};

// The 31 scenes, in the order "int" selects them.
extern const t_jgraphics_tester_scene s_paint_methods[kTesterScenes];

t_class *jgraphics_tester_class();
void jgraphics_tester_paint(t_jgraphics_tester *x, t_object *view);
// A name of five or more characters ending in ".svg", in any case.
bool jgraphics_tester_is_svg_name(const char *name);
// The drawn cursor: 32 x 32, a translucent red disc with a black outline.
t_jsurface *jgraphics_tester_cursor_surface();

}  // namespace zel::patcherview
