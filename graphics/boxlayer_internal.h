// The cached layers of boxes: one "boxlayer" object per box, view and
// name, kept by the box's view and reached through the patcher view's
// messages ("getboxlayer" and its kin).
#pragma once

#include "zel/host/boxlayer.h"
#include "zel/jbox.h"
#include "zel/jgraphics.h"
#include "zel/jgraphics_surface.h"

namespace zel::graphics {

struct t_boxlayer {
  t_object ob;
  t_symbol *name;
  double width;     // box units, of the last successful start
  double height;
  double zoom;      // the view's zoom at the last start
  double drawzoom;  // that zoom, at most 4
  t_jsurface *surface;
  t_jgraphics *context;  // open between start and end
  t_atom_long invalid;
};

// The layer behind an object of class "boxlayer", else null.
t_boxlayer *boxlayer_cast(t_object *layer);

}  // namespace zel::graphics
