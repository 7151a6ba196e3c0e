// The console's search rows: each reads "criterion is value" above the
// list, with a minus button that removes it and a plus button that adds a
// row below. The rows' boxes are ordinary boxes of the console patcher
// (labels, click areas, icons, a panel and a line); the row lays them out
// and hears their clicks. Together the rows narrow what the list shows:
// rows of one criterion are alternatives, different criteria must all hold.
// Main thread only.
#pragma once

#include <cstdint>

#include "zel/atom.h"
#include "zel/class.h"
#include "zel/zel_types.h"

namespace zel::console {

struct t_zelwindowcontroller;

enum : t_atom_long {
  searchcriterion_class = 1,
  searchcriterion_patcher = 2,
  searchcriterion_object = 3,
  searchcriterion_device = 4,
};

struct t_searchrow {
  t_object ob;
  t_object *criterionlabel;
  t_object *criterionarea;
  t_object *islabel;
  t_object *valuelabel;
  t_object *valuearea;
  t_object *minusicon;
  t_object *minusarea;
  t_object *plusicon;
  t_object *plusarea;
  t_object *background;
  t_object *separator;
  t_atom_long criterion;
  t_atom value;  // -1 Any, a class name, or an object the row listens to
  char followspatcher;
  t_zelwindowcontroller *owner;
  uint64_t id;  // what a deferred deletion finds the row by
};

// Rows are 30 pixels high; row i lies from 30·i to 30·i + 30.
constexpr double kSearchRowHeight = 30;

// Registers "searchrow" ("nobox") once.
void searchrow_initclass();
// The controller's "addsearchrow", "insertsearchrow", "deletesearchrow" and
// "searchchanged".
void searchrow_addcontrollermethods(t_class *controller);
// A row with criterion Class and value Any and its eleven boxes; not listed.
t_searchrow *searchrow_new(t_zelwindowcontroller *owner);
void searchrow_layout(t_object *row, double width, double y);
// Sends "searchchanged" and shows the criterion and value again.
void searchrow_update(t_searchrow *x);
// The rows that follow the current patcher take the new tab's patcher.
void searchrows_followtab(t_zelwindowcontroller *x, t_object *tabview);
// All rows give way to one with the criterion and object; then the search runs.
void searchrows_replace(t_zelwindowcontroller *x, long criterion, t_object *object);
// Frees the rows and their boxes (the controller is going).
void searchrows_free(t_zelwindowcontroller *x);

}  // namespace zel::console
