// What the files of the view object share beyond its record and the calls
// in zel/host/patcherview.h: the class's message groups, its attributes,
// geometry and find. Main thread only.
#pragma once

#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "zel/class.h"
#include "zel/geometry.h"
#include "zel/host/method.h"
#include "zel/host/patcherview.h"
#include "zel/jgraphics.h"
#include "zel/linklist.h"
#include "zel/qelem.h"
#include "zel/zel_types.h"

class PatcherComponent;
class PatcherFrameComponent;

namespace zel::patcherview {

// Registers fn as a method the view's callers reach with C arguments.
template <typename F>
void addPrivateMethod(t_class *c, F fn, const char *name) {
  class_addmethod(c, zel::asMethod(fn), name, atomtype_cant, 0);
}

// Bodies of messages not built yet: they do nothing, post nothing and
// answer failure, null for a message that answers an object or a text and
// -1 for the others. A later body replaces the record in place.
void *notBuiltObject(t_patcherview *x);
long notBuiltCode(t_patcherview *x);

// ---- showing and filling (patcherview_show.cpp)
void patcherview_init(t_patcherview *x);
// Shows the view in a window another owns; the view hears of the window's
// freeing and lets it go.
void patcherview_borrowwindow(t_patcherview *x, t_object *window);
void patcherview_dovisible(t_patcherview *x, long focus);
void patcherview_doinvis(t_patcherview *x);
void patcherview_setpresentation(t_patcherview *x, long flag);
void patcherview_updatetitle(t_patcherview *x);
void addShowMethods(t_class *c);
// Closing, hiding on request and activation (patcherview_close.cpp).
void addCloseMethods(t_class *c);
// The bits of the frame's unpinned toolbars: left 1, top 2, right 4,
// bottom 8; a missing toolbar counts as pinned.
long unpinnedToolbarBits(PatcherFrameComponent *frame);

// ---- JUCE listeners (patcherview_juce.cpp)
void addMouseListenerMethods(t_class *c);
// Deletes the view's mouse listeners (before its canvas goes).
void freeMouseListeners(t_patcherview *x);
// How many mouse listeners exist in all views.
int liveMouseListeners();
// The limit of deferred paint rectangles last set, 0 for none.
int maxDeferredPaintRects();

// ---- small services (patcherview_services.cpp)
void addServiceMethods(t_class *c);

// ---- the document its window saves (patcherview_document.cpp)
void addDocumentMethods(t_class *c);

// ---- attributes (patcherview_attr.cpp)
void addAttributes(t_class *c);
// The view's main view: the window's "assoc", else the view itself.
t_object *rootPatcherView(t_patcherview *x);
// Notifies the view's clients "attr_modified" with the named attribute.
void notifyAttr(t_patcherview *x, t_symbol *name);
// Schedules the view's command update.
void commandUpdate(t_patcherview *x);
// The outermost canvas holding this view's canvas.
PatcherComponent *outermostCanvas(t_patcherview *x);
// The computed title when neither the owner nor the override gives one.
std::string patcherview_title_text(t_patcherview *x);
// Sets the view's rectangle through the window object (patcherview_geometry.cpp).
void patcherview_set_rect(t_patcherview *x, const double r[4]);
// The area of the canvas that every enclosing component leaves visible, in
// canvas coordinates (patcherview_coords.cpp).
void patcherview_visiblecanvasrect(t_patcherview *x, t_rect *r);

// ---- coordinates, zoom, components and images (patcherview_coords.cpp)
void addCoordinateMethods(t_class *c);
// A screen point in canvas coordinates and back, through the canvas's
// conversion layer and zoom.
juce::Point<double> screenPointToCanvas(PatcherComponent *c, juce::Point<int> screen);
juce::Point<int> canvasPointToScreen(PatcherComponent *c, double x, double y);

// ---- geometry, scrolling and window messages (patcherview_geometry.cpp)
void addGeometryMethods(t_class *c);
// The rectangle stored with the document as the patcher's window.
void patcherview_getsaverect(t_patcherview *x, t_rect *r);
// The native window's rectangle, read and set.
void patcherview_get_windowrect(t_patcherview *x, double r[4]);
void patcherview_set_windowrect(t_patcherview *x, const double r[4]);
// The whole scrollable canvas in canvas coordinates.
void patcherview_viewspan(t_patcherview *x, t_rect *r);
// Zooms so that the canvas rectangle fills the viewport, and scrolls to it.
void patcherview_zoomtofit(t_patcherview *x, const t_rect *r);

// ---- model notifications (patcherview_notify.cpp)
void addNotifyMethods(t_class *c);
// The toolbars' questions and the progress line (patcherview_toolbar.cpp).
void addToolbarMethods(t_class *c);
// The drawer, click and covering screens and "showtab" (patcherview_drawer.cpp).
void addDrawerMethods(t_class *c);
// The tab bar's see-also menu (patcherview_tabmenu.cpp).
void addTabMenuMethods(t_class *c);
// Find in the view and its subpatchers (patcherview_find.cpp): the search
// the find queue element runs, and opening the main view's find bar for
// this view (false when there is no bar or, locked, no find master).
void addFindMethods(t_class *c);
void patcherview_find_search(t_patcherview *x);
bool patcherview_openfind(t_patcherview *x);
// A view becoming active while its main view's find bar is fully shown
// takes the bar over and searches again.
void patcherview_find_activated(t_patcherview *x);

// ---- box layers and selection services (patcherview_selection.cpp)
void addSelectionMethods(t_class *c);

// ---- starting, steering and ending box text edits (patcherview_editbox.cpp)
void addEditBoxMethods(t_class *c);

}  // namespace zel::patcherview

extern "C" void patcherview_getvisiblecanvasrect(t_object *view, t_rect *r);
extern "C" void patcherview_getsaverect(t_object *view, t_rect *r);
// Clamps to 0..1 and shows it in the bottom toolbar's progress line.
extern "C" void patcherview_setprogress(t_object *view, double value);
// Brings the window of a view shown in a tab forward and selects its tab:
// 0, or -1 for a view in no tab.
extern "C" long patcherview_showtab(t_object *view);
// A progress bar in a toolbar button w by h: percent of the track, in the
// named colour or the default cyan on sky blue.
extern "C" void patcherview_drawprogress(t_object *view, t_symbol *command, juce::Graphics *g, int w, int h,
                                         double percent, t_symbol *colourName);
