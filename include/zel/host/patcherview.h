// The view object of a patcher as the canvas offers it to the rest of the
// program but not plug-ins (never included by plug-ins or by zel/zel.h):
// the view owns the canvas, for window views the frame, and usually the
// window object that shows them; it carries the view state that is not
// part of the document as attributes. Main thread only.
#pragma once

#include "zel/jgraphics.h"
#include "zel/linklist.h"
#include "zel/qelem.h"
#include "zel/zel_types.h"

class PatcherComponent;
class PatcherFrameComponent;

// What the canvas's selection summary holds for menu enabling.
struct _pvselinfo {
  long boxes;
  long lines;
  long sameclass;
};

struct t_patcherview {
  t_object ob;
  void *obex;
  t_object *patcher;
  t_object *owner;
  t_object *window;
  t_atom_long ownswindow;
  PatcherComponent *canvas;
  PatcherFrameComponent *frame;
  t_jgraphics *jgraphics;
  t_symbol *title;
  char visible;
  char locked;
  char autolockunselected;
  char operateselected;
  char unlockedinteraction;
  char presentation;
  char ismappingenabled;
  char enablehscroll;
  char enablevscroll;
  char skipnextactivation;
  char listwindow;
  char windowrebuild;
  char grid;
  char gridsnap;
  char snaptoobjects;
  char toolbarvisible;
  char active;
  char closing;
  char showcpuusage;
  t_symbol *toolbarid;
  t_object *findmaster;
  t_qelem *findqelem;
  char findactive_unlocked, findactive_locked;
  long findcount;
  t_atom *findboxes;
  long findsubcount;
  t_atom *findsubboxes;
  t_atom_long findindex;
  t_atom_long drawerwidth;
  double minimumviewspan[4];
  t_linklist *mouselisteners;
  t_object *drawercontroller;
  t_object *keydelegate;
  t_linklist *tempwindows;
  t_object *captionowner;
  char fitinwindow;
  char overridelockedcommandenable;
  t_sysqelem *commandupdate;
  t_atom_long selinfocontext;
  _pvselinfo selinfo;
  char consolebadge[3];
  t_object *mapping_ctx_box;
  char inhibitosboundsconstraints;
  // How many command updates the view asked for.
  t_atom_long commandupdates;
  // Set: the user cannot drag the window's drawer divider.
  char drawer_cantresize;
};

namespace zel::patcherview {

// A view that does not count as showing its patcher (the magnifier's own):
// closing or hiding the window beside it still closes or hides the patcher.
void setUncountedView(t_object *view, bool on);

// Registers the nobox class "patcherview" once.
void patcherview_initclass();
// A view of the patcher without a window (made with the empty symbol): its
// canvas shows the boxes and cords the patcher holds already.
t_patcherview *patcherview_new(t_object *patcher);
// The view record of an object of the class "patcherview", else null.
t_patcherview *asView(t_object *view);
inline PatcherComponent *canvasOf(t_object *view) {
  t_patcherview *x = asView(view);
  return x ? x->canvas : nullptr;
}

// The view's rectangle on screen (the owner's when it answers).
void patcherview_get_rect(t_patcherview *x, double r[4]);
// Closes the frame's drawer, hides the view it showed unless that is the
// current tab's, and activates the current tab's view.
void patcherview_closedrawer(t_patcherview *x);
// Puts the keyboard focus into the Search field of the view's toolbars,
// its text selected; false when the view's frame has none.
bool patcherview_focussearchbar(t_object *view);

}  // namespace zel::patcherview

extern "C" {
// Puts the text into the frame's toolbar search bar: 1 when there is one.
long patcherview_setsearchbartext(t_object *view, const char *text);
}
