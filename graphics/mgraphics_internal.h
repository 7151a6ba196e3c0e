// The records of the scriptable drawing object and its companions, for
// the code (and tests) that read them directly.
#pragma once

#include "zel/jgraphics.h"
#include "zel/jsvg.h"
#include "zel/zel.h"

struct t_mgraphics {
  t_object ob;
  t_atom_long autosketch, autopaint, autofill, relative_coords;
  t_jgraphics *g;
  t_jsurface *surface;  // owned in off-screen mode
  t_object *owner;
  t_atom_long size[2];
  t_object *view;
};

struct t_mgraphics_pattern {
  t_object ob;
  t_jpattern *pattern;
};

struct t_mgraphics_path {
  t_object ob;
  t_jpath *path;
};

struct t_mgraphics_svg {
  t_object ob;
  t_jsvg *svg;
  t_atom_long loaded;
  t_jsvg_remap *remap;
};

