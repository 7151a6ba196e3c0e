// The console viewer box "zelviewerbox": the box that shows console rows in
// a patcher. It owns the event-viewer model with the console's filters,
// makes one list component per patcher view, answers the row colours from
// attributes linked to theme colours, follows the console model's
// notifications, offers the row menu and the hover highlight, and copies,
// reveals and deletes rows for the console controller. A box placed by a
// user without "globalzelwindow" keeps a private console model and posts
// what reaches its inlet. Main thread only.
#pragma once

#include <vector>

#include "tools/console/EventViewerComponent.h"
#include "tools/console/EventViewerModel.h"
#include "zel/jbox.h"

namespace zel::console {

struct t_zelviewerbox {
  t_jbox box;
  t_jrgba bgcolor;
  t_jrgba stripe2;
  t_jrgba errorbg1;
  t_jrgba errorbg2;
  t_jrgba warntext;
  t_jrgba bugtext;
  t_jrgba warnbg1;
  t_jrgba warnbg2;
  t_jrgba selectionbg;
  t_jrgba posttext;
  t_jrgba postobject;
  t_jrgba hilitetext;
  t_jrgba errortext;
  ZelWindowEventViewerModel *model;  // owned
  EventViewerComponent *list;        // the latest view's; owned by that view
  t_object *listview;                // the view that owns list
  t_zelwindow *console;              // the global model or the private one
  t_object *controller;              // null for a box placed by a user
  t_object *highlighted;
  t_object *highlight;
  double fontsize;
  t_symbol *fontname;
  t_atom_long focused;
  t_atom_long autoscroll;
  t_atom_long showcontextmenu;
  t_atom_long globalzelwindow;
  char privatemodel;
};

// Row menu item ids; "Copy Selected Text" keeps its own in both menus.
enum : int {
  viewermenu_show = 1,
  viewermenu_select = 2,
  viewermenu_filter = 3,
  viewermenu_copyall = 4,
  viewermenu_deleteall = 5,
  viewermenu_copyselected = 10,
};

// What the console model's "font" notice carries: a name (or null) and a
// size (0 or less: unchanged).
struct ConsoleFontNotice {
  t_symbol *name;
  double size;
};

void zelviewerbox_initclass();
// A non-null name becomes the font name, a size above 0 the font size;
// the rows are measured again and the list's line height follows.
void zelviewerbox_setfont(t_zelviewerbox *x, t_symbol *name, double size);
void zelviewerbox_refresh(t_zelviewerbox *x);
// Empties the patcher, class, object and device lists (not the sidebar
// patcher, the kind or the text filter).
void zelviewerbox_clearfilterlist(t_zelviewerbox *x);
void zelviewerbox_reveal(t_zelviewerbox *x);
// The shown rows at the selected indexes, ascending (null past the rows).
void zelviewerbox_makeselectedarray(t_zelviewerbox *x, std::vector<Postrow *> &rows);
// The shown rows whose existing object is object (null: rows without one).
void zelviewerbox_selectbyreferent(t_zelviewerbox *x, t_object *object, std::vector<Postrow *> &rows);
// Their console text to the system clipboard, when it is not empty.
void zelviewerbox_copyfromrows(t_zelviewerbox *x, const std::vector<Postrow *> &rows);
void zelviewerbox_linkcolors(t_zelviewerbox *x);
bool zelviewerbox_performfilter(t_zelviewerbox *x, Postrow *row);
// Rebuilds the shown rows from every console-model row.
void zelviewerbox_rebuild(t_zelviewerbox *x);

// The console text of the rows ("name: text\n", "text\n" without a name),
// skipping null rows.
juce::String zelviewerbox_text(const std::vector<Postrow *> &rows);

}  // namespace zel::console
