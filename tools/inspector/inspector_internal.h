// The inspector box and its rows: the records the inspector's files share.
// Invariant: every row a data view may still show is alive; a row replaced
// under its name in the table moves to the retired list and is freed only
// when the inspector is rebuilt or freed.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "tools/inspector/outside_internal.h"
#include "zel/attr_inspect.h"
#include "zel/dictionary.h"
#include "zel/host/inspector.h"
#include "zel/jpatcher.h"
#include "zel/typedmess.h"
#include "zel/jdataview.h"
#include "zel/objectlist.h"

namespace zel::inspector {

// One category's section and marks.
struct Category {
  t_jdv_section *section = nullptr;
  bool marked = false;
  int menuIndex = 0;
};

// What the C record cannot hold: object_alloc runs no constructors.
struct InspectorPeer {
  std::vector<t_attreditor *> rows;  // current rows, in creation order
  std::unordered_map<t_symbol *, t_attreditor *> byName;
  std::vector<t_attreditor *> retired;
  std::unordered_map<t_symbol *, Category> categories;
  // Cleared when the box goes: an edit that frees the inspector sees it.
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
  std::string clueTitle, clueText, clueDigest;
};

}  // namespace zel::inspector

struct _attreditor {
  t_object ob;
  t_object *attr;  // the first object's attribute
  t_inspector *inspector;
  t_objectlist *list;
  t_symbol *name;
  t_symbol *dragrole;
  t_atom *revert;
  t_symbol *filekind;
  t_object *answered;  // the last fill dictionary handed to a colour cell
  long revertcount;
  char hasprototype;
  char shown;
  char held;
  char boxattr;
  char basic;
  // Sort keys, read when the row is made or renamed: an attribute's own
  // attributes do not change while its rows live.
  long order;
  t_symbol *label;
  t_symbol *category;
};

struct _inspector {
  t_jbox box;
  t_jrgba brgba;
  t_jrgba frgba;
  t_jrgba selectedrow;
  t_object *dv;
  t_objectlist *inspectees;
  t_objectlist *held;
  double name_width, name_minwidth, name_maxwidth;
  double attrname_width, attrname_minwidth, attrname_maxwidth;
  double value_width, value_minwidth, value_maxwidth;
  double rowheight;
  char autosize, boxtarget, attrvisible, cluelookupattr, showsaveable;
  t_atom_long newattrcounter;
  t_symbol *clueclass;
  char objtype, modal;
  int32_t top_inset, bottom_inset;
  char savelasttab;
  char inchange;
  t_object *controller;
  t_object *owner;
  t_symbol *viewname;
  t_symbol *filtertext;
  double poptime;
  t_dictionary *disclosure;
  zel::inspector::InspectorPeer *peer;
};

namespace zel::inspector {

// Registered once each by jinspector_initclass.
void inspector_initclass();
void attreditor_initclass();
void symobj_initclass();
t_class *attreditorClass();

// ---- rows (attreditor.cpp)
t_attreditor *attreditor_new(t_inspector *x, t_objectlist *list, t_symbol *name, bool held);
// Frees every row, current and retired.
void freeRows(t_inspector *x);
// The label: the attribute's non-empty "label", else its name.
t_symbol *rowLabel(t_attreditor *r);
t_symbol *rowCategory(t_attreditor *r);
t_object *firstObject(t_attreditor *r);
t_symbol *rowEditorType(t_attreditor *r);
long rowOrder(t_attreditor *r);
bool rowFrozen(t_attreditor *r);
// Reads the row's order, label and category into its sort keys.
void refreshKeys(t_attreditor *r);
// Row order for a section or the "name" column sort: a before b (by the
// sort keys).
bool rowBefore(t_attreditor *a, t_attreditor *b, bool byName);
// Category order: plain names first, "#" names after by the rest.
bool categoryBefore(t_symbol *a, t_symbol *b);
// The category's title and icon file: no "#", no ".svg".
std::string categoryTitle(t_symbol *name);

// ---- views (inspector_views.cpp)
void markBasicRows(t_inspector *x);
void buildCategories(t_inspector *x);
void selectView(t_inspector *x, long index);
void showRow(t_inspector *x, t_attreditor *r);
void hideRow(t_inspector *x, t_attreditor *r);
// The SVG of a category name drawn once, or null.
juce::Image *categoryIcon(t_symbol *name);

// ---- cells (inspector_cells.cpp)
void addCellMethods(t_class *c);

// ---- edits (inspector_edit.cpp)
void addEditMethods(t_class *c);
void beginChange(t_inspector *x, t_attreditor *r);
void endChange(t_inspector *x);
// Sets the row's attribute as the value column does; false when the set
// freed the inspector.
bool setRowValue(t_inspector *x, t_attreditor *r, long count, t_atom *atoms);
void renameRow(t_inspector *x, t_attreditor *r, t_symbol *newname);
t_zel_err inspectorNotify(t_inspector *x, t_symbol *s, t_symbol *msg, void *sender, void *data);

// ---- recent lists (inspector_recent.cpp)
void recent_init();

// The view selector's last tab: the translated "All" and a small triangle.
t_symbol *allTabName();

// The owning controller's answer, or null.
void *askController(t_inspector *x, const char *message, void *arg = nullptr);
bool isPatcher(t_object *o);
// The attribute's own attribute as a symbol (null when absent).
t_symbol *attrAttrSym(t_object *o, t_symbol *name, const char *attrattr);
t_atom_long attrAttrLong(t_object *o, t_symbol *name, const char *attrattr);

}  // namespace zel::inspector
