// The "trelowind" object, as its components read it.
#pragma once

#include "zel/zel.h"

namespace juce {
class Component;
}

namespace zel::platform {

class TreloDeviceComponent;

struct t_trelowind {
  t_object ob;
  void *obex;
  TreloDeviceComponent *component;
  t_object *assoc;
  t_atom_long devicerectcount;
  t_atom_long devicerects[8];
  double scalefactor;
  t_object *nativehandle;
  char viewmode;
};

// The component of a trelowind object, null for anything else.
juce::Component *trelowind_component(t_object *x);

}  // namespace zel::platform
