// "patcherbrowser": the small file browser beside one patcher view (its host
// view): a label, a search field, filter tabs, the results as a list or a
// thumbnail grid, the details of a row and, for categories with both views,
// a view switch. Everything particular to the category comes from its owner;
// the browser model runs the queries. The panel answers the results protocol
// for its lists ("results_*", "filtertab_*"). And "browserdragger", one
// dragged result. Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "zel/zel.h"

class PatcherFrameComponent;

struct t_patcherbrowser {
  t_object ob;
  t_object *patcher;   // own patcher, holds all the parts
  t_object *view;      // the view of that patcher
  t_object *hostview;  // attached
  t_object *label;
  t_object *resultsbox;  // attached
  t_object *filterlist;
  t_object *searchfield;
  t_object *details;
  t_object *separator;
  t_symbol *category;
  t_symbol *searchtext;
  t_symbol *classnamespace;
  t_object *dblistener;
  t_object *switchlabels[2];  // left: grid, right: list
  t_object *switchicons[2];
  t_object *switchareas[2];
  t_dictionary *results;  // retained
  t_dictionary *queryextra;  // retained
  t_object *owner;
  t_dictionary *filtertabs;
  long savedcount;
  t_atom *savedselection;
  long subcategory;
  long pendingsubcategory;
  char shrunk, hasviewswitch, menuopen;
  char freeing;  // a deferred free is on its way: notifications are ignored
  char zelattached;
  t_object *model;  // the browser model (attached)
  PatcherFrameComponent *frame;  // the host view's frame holding the panel
  char heldtoolbar;  // the host's left toolbar hold count was raised
};

struct t_browserdragger {
  t_object ob;
  t_object *panel;
  long row;
  t_symbol *dragrole;
  t_symbol *filename;
  t_symbol *dragname;
};

extern "C" {
void patcherbrowser_initclass(void);
}

namespace zel::views {

// The panel of the host view, or null.
t_patcherbrowser *patcherbrowser_forview(t_object *hostview);
// Opens the category's panel for the host view; null when there is no owner
// for the category or the view has no frame to hold it. A view holds one.
t_patcherbrowser *patcherbrowser_open(t_object *hostview, t_symbol *category);
// The command: opens the panel, or frees the open one of the same category.
void patcherbrowser_toggle(t_object *hostview, t_symbol *category);
// Frees the panel after the current handler returned (once).
void patcherbrowser_deferfree(t_patcherbrowser *x);
// Hides the view's first panel: "shrink" with bit 0 of flag, else frees it.
void patcherbrowser_hideslideouts(t_object *hostview, long flag);
// How many panels are open.
long patcherbrowser_count();
// The categories that open a panel, in menu order.
const char *const *patcherbrowser_categories(long *count);
// The panel's view component (its canvas), or null.
juce::Component *patcherbrowser_component(t_patcherbrowser *x);
// Lays the parts out for the panel view's size.
void patcherbrowser_layout(t_patcherbrowser *x);

}  // namespace zel::views
