// The view's side of its frame's drawer, click screen, covering screens and
// tabs: which view the drawer shows, the screens that cover a disabled or
// frozen canvas, and bringing a tab's view forward.
#include "patcherframe/DrawerComponent.h"
#include "patcherframe/PatcherFrameComponent.h"
#include "patcherframe/PatcherTabbedComponent.h"
#include "patcherview/PatcherComponent.h"
#include "patcherview/patcherview_internal.h"
#include "patcherview/patcherview_links_internal.h"
#include "patcherview/patcherview_neighbours_internal.h"
#include "zel/host/symbols.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/symbol.h"

namespace zel::patcherview {
namespace {

namespace pvlinks = zel::patcherview::links;

// The disabled canvas is covered in a light grey.
const juce::Colour kDisableColour = juce::Colour(245, 245, 245).withAlpha(0.7f);
// Out of 255, so about 39 percent opaque.
constexpr juce::uint8 kFreezeAlpha = 100;

// The view in the drawer is not stored in x: the drawer controller's active view attribute is the
// one record of it. Without a controller the answer is null.
t_object *drawerView(t_patcherview *x) {
  return x->drawercontroller ? static_cast<t_object *>(object_attr_getobj(x->drawercontroller, ps_activeview))
                             : nullptr;
}

// Deactivates before hiding, so the view gets the message while it is still visible. A view
// already hidden is left alone.
void deactivateAndHide(t_object *view) {
  t_patcherview *v = asView(view);
  if (!v || !v->visible) return;
  object_method(view, ps_activate, (void *)(t_atom_long)0);
  patcherview_doinvis(v);
}

// The component the drawer holds for a view: its owner's, its frame or its canvas.
juce::Component *drawerContentOf(t_patcherview *v) {
  juce::Component *c = nullptr;
  // The owner answers through the pointer. If it leaves c null, the choice falls through to the
  // frame and then the canvas.
  if (v->owner && zgetfn(v->owner, ps_getcomponent)) object_method(v->owner, ps_getcomponent, &c);
  if (c) return c;
  if (v->frame) return v->frame;
  return v->canvas;
}

// A null view means the one the drawer held last. With neither, the controller chooses what to
// open: the reference for a help file, its default tab otherwise.
void opendrawerwithpatcherview(t_patcherview *x, t_object *view) {
  if (!x->frame) return;
  t_object *active = drawerView(x);
  t_object *shown = view ? view : active;
  if (!shown) {
    if (x->patcher && object_attr_getlong(x->patcher, ps_ishelpfile))
      pvlinks::drawercontroller_reference(x->drawercontroller);
    else
      pvlinks::drawercontroller_clicked(x->drawercontroller, pvlinks::drawercontroller_defaulttab(x->drawercontroller));
    return;
  }
  // The old view goes away before the new one is shown; reopening the same view skips this, so it
  // is not hidden in between.
  if (active && active != shown) deactivateAndHide(active);
  t_patcherview *v = asView(shown);
  if (!v) return;
  // The frame is made on first use and kept in the view, so later openings reuse it. It has to
  // exist before drawerContentOf is asked, or the bare canvas would be put in the drawer.
  if (!v->frame && v->canvas) {
    v->frame = pvlinks::frame_new(shown, v->canvas);
    if (!v->window) patcherview_borrowwindow(v, x->window);
  }
  patcherview_dovisible(v, 0);
  x->frame->openDrawer(drawerContentOf(v));
  // Recorded for drawerView, through which the next opening or closing finds the view to hide.
  if (x->drawercontroller) object_attr_setobj(x->drawercontroller, ps_activeview, shown);
  object_notify(x, ps_attr_modified, nullptr);
  object_notify(shown, ps_indrawer, x->patcher);
}

void deactivatedrawerview(t_patcherview *x) {
  if (t_object *view = drawerView(x)) deactivateAndHide(view);
}

// Zero stands for a closed drawer as well as for a missing frame or drawer.
void getdrawerwidth(t_patcherview *x, t_atom_long *out) {
  if (!out) return;
  DrawerComponent *d = x->frame ? x->frame->getDrawer() : nullptr;
  *out = x->frame && x->frame->isDrawerOpen() && d ? d->getWidth() : 0;
}

void addclickscreen(t_patcherview *x, t_object *owner, t_atom_long top, t_atom_long left, t_atom_long bottom,
                    t_atom_long right) {
  // BorderSize takes top, left, bottom, right, the same order as the message's arguments.
  if (x->frame) x->frame->addClickScreen(owner, juce::BorderSize<int>((int)top, (int)left, (int)bottom, (int)right));
}

void removeclickscreen(t_patcherview *x) {
  if (x->frame && x->frame->getClickScreen()) x->frame->removeClickScreen();
}

t_atom_long disableui(t_patcherview *x, t_atom_long on) {
  if (auto *screen = x->canvas ? x->canvas->getDisableScreen() : nullptr) {
    screen->setColour(kDisableColour);
    screen->setVisible(on != 0);
  }
  return 0;
}

// Kinds other than 2 are ignored; for 2, a non-zero value shows the frozen screen and zero hides
// it.
void devicestate(t_patcherview *x, t_atom_long kind, t_atom_long value) {
  if (kind != 2 || !x->canvas) return;
  x->canvas->getFrozenScreen()->setVisible(value != 0);
}

void colors_changed(t_patcherview *x, t_object *) {
  if (!x->canvas) return;
  // Asks for the freeze colour anew at each change and replaces its alpha, so the canvas shows
  // through whatever the colour brings along.
  x->canvas->getFrozenScreen()->setColour(pvlinks::freeze_colour().withAlpha(kFreezeAlpha));
  x->canvas->sendLookAndFeelChange();
}

}  // namespace

// The active view attribute is not cleared, so a later opening with a null view brings the same
// one back.
void patcherview_closedrawer(t_patcherview *x) {
  if (!x || !x->frame) return;
  t_object *current = pvlinks::frame_shownview(x->frame);
  if (x->frame->isDrawerOpen()) x->frame->closeDrawer();
  t_object *inDrawer = drawerView(x);
  // A view that is also the frame's shown view is spared here, as it is activated on the next
  // line.
  if (inDrawer && inDrawer != current) deactivateAndHide(inDrawer);
  if (current) object_method(current, ps_activate, (void *)(t_atom_long)1);
  object_notify(x, ps_attr_modified, nullptr);
}

void addDrawerMethods(t_class *c) {
  addPrivateMethod(c, opendrawerwithpatcherview, "opendrawerwithpatcherview");
  // A tool window docked in this view's window (the snapshot sidebar) hands
  // over its view.
  addPrivateMethod(c, opendrawerwithpatcherview, "setdocwindowview");
  addPrivateMethod(c, deactivatedrawerview, "deactivatedrawerview");
  addPrivateMethod(c, getdrawerwidth, "getdrawerwidth");
  addPrivateMethod(c, addclickscreen, "addclickscreen");
  addPrivateMethod(c, removeclickscreen, "removeclickscreen");
  // Declared with one long argument, unlike its neighbours, which go through addPrivateMethod.
  class_addmethod(c, asMethod(disableui), "disableui", atomtype_long, 0);
  addPrivateMethod(c, devicestate, "devicestate");
  addPrivateMethod(c, colors_changed, "colors_changed");
  addPrivateMethod(c, patcherview_showtab, "showtab");
}

}  // namespace zel::patcherview

using namespace zel::patcherview;

// Answers 0 once the tab is in front and -1 otherwise. The window's associated view owns the tabs;
// a window without one makes the view its own main view.
long patcherview_showtab(t_object *view) {
  t_patcherview *v = asView(view);
  if (!v || !v->window) return -1;
  t_object *main = static_cast<t_object *>(object_attr_getobj(v->window, ps_assoc));
  t_patcherview *m = asView(main ? main : view);
  if (!m) return -1;
  // Done before the tab lookup, so the main view is brought up even when the answer is then -1.
  patcherview_dovisible(m, 1);
  PatcherTabbedComponent *tabs = m->frame ? m->frame->getTabbedComponent() : nullptr;
  const int index = tabs ? tabs->findTabOfPatcherView(view) : -1;
  if (index < 0) return -1;
  tabs->setCurrentTabIndex(index, true);
  return 0;
}
