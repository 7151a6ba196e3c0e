// The view object of a patcher, in the least form the canvas needs: it makes
// the canvas, keeps the view state the canvas reads ("locked",
// "presentation", "zoomfactor", "ismappingenabled", "autolockunselected",
// "minimumviewspan") and hands "boxnotify" and "linenotify" to the canvas.
// Its window, frame and commands come with the view object's own issues.
#pragma once

#include "zel/zel_types.h"

class PatcherComponent;

struct t_patcherview {
  t_object ob;
  t_object *patcher;
  PatcherComponent *canvas;
  t_atom_long locked;
  t_atom_long presentation;
  t_atom_long ismappingenabled;
  t_atom_long autolockunselected;
  double minimumviewspan[4];
  t_atom_long commandupdates;
};

namespace zel::patcherview {

// Registers the nobox class "patcherview" once.
void patcherview_initclass();
// A new view of the patcher with its canvas; it shows the boxes and cords
// the patcher holds already.
t_patcherview *patcherview_new(t_object *patcher);
inline PatcherComponent *canvasOf(t_object *view) {
  return view ? reinterpret_cast<t_patcherview *>(view)->canvas : nullptr;
}

}  // namespace zel::patcherview
