// Least form of the view's "mappingenabled" until the view's mapping modes
// are built: it sets the view's mode and tells the canvas, with the
// mapping source's colour.
#include "patcherview/PatcherComponent.h"
#include "patcherview/patcherview_internal.h"
#include "patcherview/patcherview_neighbours_internal.h"
#include "zel/host/symbols.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_register.h"

namespace zel::patcherview::neighbours {

void mappingenabled(t_patcherview *x, long on, t_symbol *kind, double *colour) {
  if (!x) return;
  x->ismappingenabled = on ? 1 : 0;
  juce::Colour c = colour ? juce::Colour::fromFloatRGBA((float)colour[0], (float)colour[1], (float)colour[2],
                                                        (float)colour[3])
                          : juce::Colours::red;
  if (x->canvas) x->canvas->patcherviewnotify_mappingenabled(on != 0, on ? kind : ps_, c);
  if (t_object *attr = object_attr_get(&x->ob, ps_ismappingenabled)) object_notify(&x->ob, ps_attr_modified, attr);
}

}  // namespace zel::patcherview::neighbours
