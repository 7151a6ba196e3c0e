// The Mappings window. The controller "parameter_map_window" keeps its own
// copies of the mapping records the table hands it ("addsomerows"): the
// table's records go with its next refresh and its copies with the call, so
// the rows shown are the window's copies, replaced only after the data view
// has let go of them. Edits go back to the table as undoable steps; a row
// selected again after an edit is looked up by source and parameter, since
// the table's refresh replaces every row. The window patcher's attributes
// are dictionary entries, never parsed text.
#include "tools/parameters/parameter_map_window.h"
#include "tools/parameters/param_windows_internal.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "dataview/jdataview.h"
#include "parameters/mapping/parameter_map.h"
#include "zel/host/owner_methods.h"
#include "zel/host/parameter_map.h"
#include "zel/host/param_api.h"
#include "patcheredit/jpatchercontroller.h"
#include "zel/atom.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher_document.h"
#include "zel/jcolor.h"
#include "zel/jmenu.h"
#include "zel/jpatcher_script.h"
#include "zel/patcherview.h"

namespace zel::tools::parameters {
namespace {

constexpr t_atom_ulong kClassFlags = 0x2000;
// The component kinds that rowComponent answers with for a cell.
constexpr t_atom_long kCheck = 1, kText = 2, kMenu = 5;
// The list box sits below the view selector.
constexpr double kTabsHeight = 30;
constexpr double kWidth = 600, kHeight = 600;

// windowOf and listOf compare an object's class with these two before casting, so both answer null
// until the classes are registered.
t_class *g_window = nullptr;
t_class *g_list = nullptr;

using Records = std::vector<t_parameter_mapinfo *>;

// The controller's state. The patchers, view, boxes and table it points to are attached to it, so
// windowNotify hears when one is freed and clears the pointer. Other functions must therefore
// expect null in these fields at any time between two messages.
struct t_mapwindow {
  t_object ob;
  t_object *toppatcher;
  t_object *patcher;
  t_object *view;
  t_object *list;
  t_object *tabs;
  t_object *line;
  // The source type on show, compared by pointer with each record's srctype. While it is null,
  // refill adds no rows.
  t_symbol *filter;
  Records *rows;  // the window's copies of the records last received
  t_object *table;
};

struct t_maplist {
  t_jbox box;
  t_object *dv;
  // The controller, set by makePatcher through the "owner" attribute. topOf reaches the top
  // patcher through it.
  t_object *owner;
  double rowheight;
  char updating;  // set while an edit is reported
  // The edited record waiting to be selected again, owned here so that a
  // box freed before the deferred call frees it too.
  t_parameter_mapinfo *pending;
  // The column of the cell to select for the pending record; it has no meaning while pending is
  // null.
  t_symbol *pendingColumn;
};

// ---- the mode menus ----

const char *const kRelative[] = {"Off", "Ploon User / Arturia REL 2", "Arturia REL 1", "Arturia REL 3"};
// In these three lists a name's position is the number stored in the record: a trigger of 2 shows
// "Cycle". Reordering a list would give existing mappings another meaning.
const char *const kTrigger[] = {"Toggle", "Momentary Switch", "Cycle", "Retrigger"};
const char *const kPickup[] = {"Off", "Pickup", "Scale"};

// Ties a mode column to its names and, by a pointer to member, to the record's field, so that
// showing, listing and editing the three mode columns share one path.
struct Modes {
  const char *const *names;
  uint32_t count;
  uint32_t t_parameter_mapinfo::*field;
};

// Doubles as the test for a menu column. The result is written only when the answer is true, so
// callers start from an empty Modes.
bool modesOf(t_symbol *column, Modes *out) {
  if (column == ps_relative)
    *out = {kRelative, 4, &t_parameter_mapinfo::relative};
  else if (column == ps_trigger)
    *out = {kTrigger, 4, &t_parameter_mapinfo::trigger};
  else if (column == ps_pickup)
    *out = {kPickup, 3, &t_parameter_mapinfo::pickup};
  else return false;
  return true;
}

// The setup of one column. The name becomes the column's symbol, which the cell functions compare
// by pointer, so it has to match a symbol they test. The label is just header text and is
// translated.
struct Column {
  const char *name;
  const char *label;
  t_atom_long width;
  t_atom_long kind;
  bool shown;
  bool hideable;
  bool numeric;
};

// Columns are added in this order. Type is the one that starts hidden: refill shows a single
// source type at a time, so its text is the same in each row.
const Column kColumns[] = {
    {"active", "On", 30, kCheck, true, false, false},
    {"type", "Type", 40, kText, false, true, false},
    {"source", "Source", 60, kText, true, false, false},
    {"parameter", "Parameter", 60, kText, true, false, false},
    {"min", "Min.", 50, kText, true, false, true},
    {"max", "Max.", 50, kText, true, false, true},
    {"exponent", "Exponent", 50, kText, true, true, true},
    {"steps", "Steps", 40, kText, true, true, true},
    {"relative", "Relative Mode", 70, kMenu, true, true, true},
    {"trigger", "Trigger Mode", 70, kMenu, true, true, true},
    {"pickup", "Pickup Mode", 70, kMenu, true, true, true},
};

// The row pointers refill gives to the data view are the records themselves. The cast holds in the
// callbacks only as long as nothing else is added as a row.
t_parameter_mapinfo *recordOf(void *row) { return static_cast<t_parameter_mapinfo *>(row); }

// A checked cast: null for a null object, for an object of another class and before the class is
// registered.
t_mapwindow *windowOf(t_object *o) {
  return o && g_window && object_class(o) == g_window ? reinterpret_cast<t_mapwindow *>(o) : nullptr;
}
t_maplist *listOf(t_object *o) {
  return o && g_list && object_class(o) == g_list ? reinterpret_cast<t_maplist *>(o) : nullptr;
}

// Null when the list has no controller or the controller's top patcher is gone. setValue then
// refuses the edit and currentValue gives 0.
t_object *topOf(t_maplist *x) {
  t_mapwindow *w = windowOf(x->owner);
  return w ? w->toppatcher : nullptr;
}

void copyText(char *buf, long size, const char *text) {
  if (buf && size > 0) std::snprintf(buf, (size_t)size, "%s", text);
}

// ---- cells ----

bool editable(t_symbol *column, const t_parameter_mapinfo *r) {
  // Two bits of the record's flags lock cells: bit 1 locks exponent and steps, and the relative
  // mode is open only with bit 2 set. With flags 0 the relative mode is locked and exponent is
  // open; with flags 3 it is the other way round.
  if (column == ps_type) return false;
  if ((column == ps_exponent || column == ps_steps) && (r->flags & 1)) return false;
  if (column == ps_relative && !(r->flags & 2)) return false;
  return true;
}

// Asks for the parameter's present value instead of reading the record. Only the first atom
// counts, and the value is 0 without a top patcher, on an error or when no atoms come back. The
// atoms are this function's to free.
double currentValue(t_maplist *x, const t_parameter_mapinfo *r) {
  t_object *top = topOf(x);
  long n = 0;
  t_atom *a = nullptr;
  double v = 0;
  if (top && zel::parameters::parameter_api_getvalue(top, r->dstname, &n, &a) == 0 && n > 0) v = atom_getfloat(a);
  sysmem_freeptr(a);
  return v;
}

// "INVALID" is the answer unless something better is found. The buffer gets it before the row is
// checked, and the local text keeps it for a type that fails verification, a source without a
// readable name, a mode number outside its list and a column not known here.
void cellText(t_maplist *x, t_symbol *column, void *row, char *buf, long size) {
  copyText(buf, size, "INVALID");
  const t_parameter_mapinfo *r = recordOf(row);
  if (!r || !column) return;
  char text[256] = "INVALID";
  Modes m{};
  if (column == ps_active) {
    std::snprintf(text, sizeof text, "%d", r->active ? 1 : 0);
  } else if (column == ps_type) {
    if (r->srctype && zel::mapping::parameter_map_global_verify_srctype(r->srctype))
      std::snprintf(text, sizeof text, "%s", r->srctype->s_name);
  } else if (column == ps_source) {
    if (t_symbol *s = zel::mapping::parameter_map_readablesrcname_fromsrcname(r->srctype, r->srcname))
      std::snprintf(text, sizeof text, "%s", s->s_name);
  } else if (column == ps_parameter) {
    std::snprintf(text, sizeof text, "%s", r->dstname ? r->dstname->s_name : "");
  } else if (column == ps_min || column == ps_max || column == ps_exponent) {
    const double v = column == ps_min ? r->min : column == ps_max ? r->max : r->exponent;
    // Three decimals are for show only: a stored 0.12345 reads "0.123" here, while cellValue hands
    // out the full number.
    std::snprintf(text, sizeof text, "%0.3f", v);
  } else if (column == ps_steps) {
    std::snprintf(text, sizeof text, "%ld", (long)r->steps);
  } else if (modesOf(column, &m)) {
    const uint32_t v = r->*m.field;
    // The record's number is checked before it is used as an index. Relative mode has names for 0
    // to 3, so a stored 4 stays "INVALID" instead of reading past the list.
    if (v < m.count) std::snprintf(text, sizeof text, "%s", m.names[v]);
  } else if (column == ps_value) {
    std::snprintf(text, sizeof text, "%0.3f", currentValue(x, r));
  }
  copyText(buf, size, text);
}

// The typed counterpart of cellText: numbers go out as numbers and names as symbols, one atom per
// cell. Nothing is written when either output pointer is null.
void cellValue(t_maplist *x, t_symbol *column, void *row, t_atom_long *count, t_atom *out) {
  if (!count || !out) return;
  *count = 1;
  const t_parameter_mapinfo *r = recordOf(row);
  Modes m{};
  if (!r || !column) {
    atom_setsym(out, ps_INVALID);
  } else if (column == ps_active) {
    atom_setlong(out, r->active ? 1 : 0);
  } else if (column == ps_type) {
    atom_setsym(out, r->srctype ? r->srctype : ps_);
  } else if (column == ps_source) {
    t_symbol *s = zel::mapping::parameter_map_readablesrcname_fromsrcname(r->srctype, r->srcname);
    atom_setsym(out, s ? s : ps_INVALID);
  } else if (column == ps_parameter) {
    atom_setsym(out, r->dstname ? r->dstname : ps_);
  } else if (column == ps_min) {
    atom_setfloat(out, r->min);
  } else if (column == ps_max) {
    atom_setfloat(out, r->max);
  } else if (column == ps_exponent) {
    atom_setfloat(out, r->exponent);
  } else if (column == ps_steps) {
    atom_setlong(out, r->steps);
  } else if (modesOf(column, &m)) {
    // The mode's number, not its name: "Cycle" goes out as 2, and setValue takes the same kind of
    // number back.
    atom_setlong(out, (t_atom_long)(r->*m.field));
  } else if (column == ps_value) {
    atom_setfloat(out, currentValue(x, r));
  } else {
    atom_setsym(out, ps_INVALID);
  }
}

// On entry count holds the room in items, on return the number filled. A list that does not fit
// whole is not given in part: with room for 3 the four trigger modes give a count of 0, while the
// three pickup modes fit.
void cellMenu(t_maplist *, t_symbol *column, void *, t_atom_long *count, t_atom *items, char **enabled,
              t_atom_long *ticked) {
  if (ticked) *ticked = -1;
  const t_atom_long room = count ? *count : 0;
  // Set to 0 before the checks, so that each early return reports an empty menu.
  if (count) *count = 0;
  Modes m{};
  if (!count || !items || !modesOf(column, &m) || room < (t_atom_long)m.count) return;
  for (uint32_t i = 0; i < m.count; ++i) atom_setsym(&items[i], gensym_tr(m.names[i]));
  *count = m.count;
  if (enabled) *enabled = nullptr;
}

t_atom_long cellEditable(t_maplist *, t_symbol *column, void *row) {
  const t_parameter_mapinfo *r = recordOf(row);
  return r && editable(column, r) ? 1 : 0;
}

// Dims the cells that the record's flags lock. Type cannot be edited in any row and keeps its
// usual colour, so dimming marks what is locked for this mapping in particular.
void cellTextColor(t_maplist *, t_symbol *column, void *row, t_jrgba *colour) {
  const t_parameter_mapinfo *r = recordOf(row);
  if (!r || !colour || column == ps_type || editable(column, r)) return;
  jcolor_getcolor(ps_inspector_disabled_text, colour, colour);
}

void *rowObject(t_maplist *, void *row) { return row; }

// Answers from the column alone. A locked cell gets the same component as an open one and is held
// back by cellEditable.
void rowComponent(t_maplist *, t_symbol *column, void *, t_atom_long *type, t_atom_long *options, t_symbol **) {
  Modes m{};
  const bool menu = modesOf(column, &m);
  if (type) *type = column == ps_active ? kCheck : menu ? kMenu : kText;
  // A menu's value is the item's number.
  if (options) *options = menu ? 1 : 0;
}

// ---- selecting the edited cell again ----

void selectAgain(t_maplist *x, t_symbol *, short, t_atom *) {
  // The record and column are taken out of the list before anything else happens. An edit made
  // while the cell is being selected then finds pending empty and queues a call of its own.
  t_parameter_mapinfo *wanted = x->pending;
  t_symbol *column = x->pendingColumn;
  x->pending = nullptr;
  x->pendingColumn = nullptr;
  if (!wanted) return;
  if (x->dv) {
    t_atom_long n = 0;
    void **rows = jdataview_section_getallrows(x->dv, jdataview_getnthsection(x->dv, 0), &n);
    for (t_atom_long i = 0; rows && i < n; ++i) {
      const t_parameter_mapinfo *r = recordOf(rows[i]);
      // Symbols are unique for their text, so comparing pointers compares names. The first match
      // is selected. There may be none, for instance when the filter now shows another source
      // type, and then the selection is left alone.
      if (r && r->srctype == wanted->srctype && r->srcname == wanted->srcname && r->dstname == wanted->dstname) {
        jdataview_selectcell(x->dv, column, rows[i]);
        break;
      }
    }
    sysmem_freeptr(rows);
  }
  zel::mapping::mapinfo_free(wanted);
}

// Takes the copy. The latest edit's cell is the one selected; an earlier
// copy still waiting goes.
void reselect(t_maplist *x, t_symbol *column, t_parameter_mapinfo *copy) {
  if (!copy) return;
  // One deferred call serves all edits made before it runs, because a further edit only replaces
  // the waiting record. Edits A and then B queue one call, and that call selects B.
  const bool queued = x->pending != nullptr;
  zel::mapping::mapinfo_free(x->pending);
  x->pending = copy;
  x->pendingColumn = column;
  // If the call cannot be queued, nothing would collect the copy, and a record left in pending
  // would also stop later edits from queuing a call. So it is dropped here, and the edit itself
  // stands.
  if (!queued && !defer_low(x, asMethod(selectAgain), nullptr, 0, nullptr)) {
    zel::mapping::mapinfo_free(x->pending);
    x->pending = nullptr;
  }
}

void freeList(t_maplist *x) {
  zel::mapping::mapinfo_free(x->pending);
  x->pending = nullptr;
  param_windows_freetable<t_maplist>(x);
}

// ---- edits ----

// Clears the flag however the edit ends.
struct Updating {
  explicit Updating(char &flag) : flag_(flag) { flag_ = 1; }
  ~Updating() { flag_ = 0; }
  char &flag_;
};

// The cell's text comes parsed into words: all of them are the name, so
// that "reso @min 3" names no parameter rather than "reso".
t_symbol *textOf(long argc, t_atom *argv) {
  if (argc < 1) return nullptr;
  // A single symbol is taken as it is. Anything else is turned back into one text, so a lone
  // number 7 becomes the name "7". The result is null when there are no atoms or the conversion
  // fails.
  if (argc == 1 && atom_gettype(argv) == atomtype_sym) return atom_getsym(argv);
  char *text = nullptr;
  long size = 0;
  t_symbol *s = nullptr;
  if (atom_gettext(argc, argv, &size, &text, atomtext_rawsymbols) == KERR_NONE && text) s = gensym(text);
  sysmem_freeptr(text);
  return s;
}

// One finite number; "64 80" is no number either.
bool numberOf(long argc, t_atom *argv, double *out) {
  if (argc != 1 || (atom_gettype(argv) != atomtype_long && atom_gettype(argv) != atomtype_float)) return false;
  *out = atom_getfloat(argv);
  // Infinity and NaN are turned away here. The output has been written by then, so callers may use
  // it only when the answer is true.
  return std::isfinite(*out);
}

// Applies the edit of one cell. Source and parameter are changed by name, active has a call of its
// own, and the other columns go through a changed copy of the record. A successful edit goes on to
// reselect with a copy, because the refresh replaces the row. Only a refused edit uses the row
// afterwards, to redraw it.
void setValue(t_maplist *x, t_symbol *column, void *row, long argc, t_atom *argv) {
  t_parameter_mapinfo *r = recordOf(row);
  t_object *top = topOf(x);
  // This check has to come before Updating is made. A nested call that got as far as making one
  // would clear the flag on its way out, while the outer edit is still being reported.
  if (x->updating || !r || !top || !column || column == ps_type || column == ps_value) return;
  Updating updating(x->updating);
  if (column == ps_source || column == ps_parameter) {
    t_symbol *text = textOf(argc, argv);
    t_parameter_mapinfo *result = nullptr;
    // The result record becomes this function's to own: reselect takes it on success and it is
    // freed here on failure. selectAgain looks rows up by name, so after a rename the search goes
    // by this record and not by the old row.
    if (!text || zel::mapping::parameter_map_updatesrcdst(top, r, text, column == ps_parameter ? 1 : 0, &result) != 0) {
      zel::mapping::mapinfo_free(result);
      if (x->dv) jdataview_redrawcell(x->dv, column, row);
      return;
    }
    reselect(x, column, result);
    return;
  }
  double v = 0;
  if (column == ps_active) {
    if (!numberOf(argc, argv, &v)) return;
    // Copied first: the row is the window's copy, replaced by any refresh.
    t_parameter_mapinfo *copy = zel::mapping::mapinfo_copy(r);
    // Any number but 0 switches the mapping on, so 0.5 counts as 1. The call comes before the test
    // of the copy: when no copy could be made the edit still happens, and only the selecting
    // afterwards is lost.
    if (zel::mapping::parameter_map_active(top, r, v != 0 ? 1 : 0) == 0 && copy) {
      copy->active = v != 0 ? 1 : 0;
      reselect(x, column, copy);
    } else {
      zel::mapping::mapinfo_free(copy);
    }
    return;
  }
  Modes m{};
  // A plain struct copy: the symbols are shared with the row and nothing here is freed. One field
  // is changed below, and the update then gets the old and the new record side by side.
  t_parameter_mapinfo changed = *r;
  // Numbers that are not finite leave the mapping as it was.
  if (!numberOf(argc, argv, &v)) {
    if (x->dv) jdataview_redrawcell(x->dv, column, row);
    return;
  }
  // Turns false for a number the field cannot hold. The update at the end is then skipped and the
  // cell is redrawn.
  bool fits = true;
  if (column == ps_min) {
    changed.min = v;
  } else if (column == ps_max) {
    changed.max = v;
  } else if (column == ps_exponent) {
    changed.exponent = v;
  } else if (column == ps_steps) {
    // Beyond the integer's range the conversion is undefined.
    fits = std::fabs(v) < 9.2e18;
    // The conversion drops the fraction: 4.7 becomes 4 steps.
    if (fits) changed.steps = (t_atom_long)v;
  } else if (modesOf(column, &m)) {
    // The range is checked on the double, since converting a number of -1 or less to an unsigned
    // integer is undefined. With four trigger modes 3.9 passes and is stored as 3, while 4 is
    // refused.
    fits = v >= 0 && v < m.count;
    if (fits) changed.*m.field = (uint32_t)v;
  } else {
    return;
  }
  // An edit that changes nothing or is refused leaves no step and so no
  // refresh: the cell shows the stored value again, not the typed text.
  if (fits && zel::mapping::parameter_map_updatemap(top, r, &changed) == 0)
    reselect(x, column, zel::mapping::mapinfo_copy(&changed));
  else if (x->dv)
    jdataview_redrawcell(x->dv, column, row);
}

// What travels with the message is the parameter's symbol and not the record, so a receiver is not
// left with a pointer to a row that the next refresh frees.
void selectedRow(t_maplist *x, void *row) {
  const t_parameter_mapinfo *r = recordOf(row);
  if (r) object_notify(x, ps_selectedrow, r->dstname);
}
void unselected(t_maplist *x) { object_notify(x, ps_unselected, nullptr); }

// ---- the list box ----

void initDataView(t_maplist *x) {
  // param_windows_newtable calls this after the box's attributes have been processed, so rowheight
  // already holds the value asked for.
  x->dv = jdataview_new();
  if (!x->dv) return;
  // As the client, the box receives the data view's cell messages, which are answered by the
  // methods added in initListClass.
  jdataview_setclient(x->dv, &x->box.ob);
  jdataview_setautosizeright(x->dv, 1);
  jdataview_setautosizebottom(x->dv, 1);
  jdataview_setheight(x->dv, (t_atom_long)x->rowheight);
  jdataview_setcolumnheadercluemsg(x->dv, ps_columnclue);
  jdataview_setcanselectmultiple(x->dv, 1);
  param_windows_linkcolours(x->dv);
  for (const Column &c : kColumns) {
    t_jcolumn *col = c.shown ? jdataview_addcolumn(x->dv, gensym(c.name), nullptr)
                             : jdataview_addcolumn_hidden(x->dv, gensym(c.name), nullptr);
    if (!col) continue;
    jcolumn_setlabel(col, gensym_tr(c.label));
    jcolumn_setwidth(col, c.width);
    // Lowers the least width where the starting width is below it, so that a narrow column such as
    // "On" at 30 lies within its own range. A column whose least width is smaller already keeps
    // it.
    if (c.width < col->minwidth) jcolumn_setminwidth(col, c.width);
    jcolumn_setsortable(col, 1);
    jcolumn_setdraggable(col, 0);
    jcolumn_sethideable(col, c.hideable ? 1 : 0);
    jcolumn_setnumeric(col, c.numeric ? 1 : 0);
    // The messages set on the column must carry the names given to class_addmethod in
    // initListClass, or the column's questions and edits would find no method.
    jcolumn_setrowcomponentmsg(col, ps_map_rowcomponent);
    jcolumn_setvaluemsg(col, ps_map_setvalue, nullptr, nullptr);
    jcolumn_setcelltextcolormsg(col, ps_getcelltextcolor);
  }
  object_attach_byptr_register(x, x->dv, ps_nobox);
}

void *listNew(t_symbol *, long argc, t_atom *argv) {
  return param_windows_newtable<t_maplist>(g_list, argc, argv, initDataView);
}

void *listNotify(t_maplist *x, t_symbol *, t_symbol *msg, t_object *sender, void *) {
  if (msg == ps_free && sender) object_detach_byptr(x, sender);
  return nullptr;
}

void initListClass() {
  t_class *c = class_new("parameter_map_windata", asMethod(listNew), asMethod(freeList), sizeof(t_maplist), nullptr,
                         atomtype_gimme, 0);
  // The box is made from a dictionary, and param_windows_newtable makes nothing without one.
  c->flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(c, kClassFlags);
  // Methods added as atomtype_cant get their arguments unchecked. Each function's parameters must
  // agree exactly with what the data view sends under that name, and the compiler cannot tell when
  // they do not.
  auto cant = [c](auto f, const char *name) { class_addmethod(c, asMethod(f), name, atomtype_cant, 0); };
  param_windows_addviewmethods<t_maplist>(c);
  cant(listNotify, "notify");
  cant(cellText, "getcelltext");
  cant(cellValue, "getcellvalue");
  cant(cellMenu, "getcellmenu");
  cant(cellEditable, "getcelleditable");
  cant(cellTextColor, "getcelltextcolor");
  cant(rowObject, "getrowobject");
  cant(rowComponent, "map_rowcomponent");
  cant(setValue, "map_setvalue");
  cant(selectedRow, "selectedrow");
  cant(unselected, "unselected");
  class_addattr(c, attr_offset_new("owner", ps_object, 0, nullptr, nullptr, (long)offsetof(t_maplist, owner)));
  class_addattr(c, attr_offset_new("rowheight", ps_float64, 0, nullptr, nullptr, (long)offsetof(t_maplist, rowheight)));
  class_register(ps_box, c);
  // listNew allocates from this class and listOf tests against it. A value here also tells
  // parameter_map_window_initclass that the class is done.
  g_list = c;
}

// ---- the controller ----

t_object *dataview(t_mapwindow *x) {
  // Null as well when the box is gone, so callers test the data view alone.
  t_maplist *l = listOf(x->list);
  return l ? l->dv : nullptr;
}

// Frees the records but keeps the vector, which lives until windowFree. Rows of a data view that
// still point at the records would dangle, so a caller whose list stays clears the data view
// first.
void freeRows(Records *rows) {
  if (!rows) return;
  for (t_parameter_mapinfo *r : *rows) zel::mapping::mapinfo_free(r);
  rows->clear();
}

// Shows the kept rows of the filter's source type.
void refill(t_mapwindow *x) {
  t_object *dv = dataview(x);
  if (!dv) return;
  // The rows are built again from nothing, so repeated calls leave no duplicates. The data view
  // only gets pointers, and x->rows stays the owner. With two midi records and one key record, a
  // filter of key shows one row while all three are kept.
  jdataview_clear(dv);
  if (!x->filter) return;
  for (t_parameter_mapinfo *r : *x->rows)
    if (r->srctype == x->filter) jdataview_addrow(dv, r);
}

// Replaces the whole set; nothing is added to the earlier rows. A null list leaves the window
// empty, and a record that cannot be copied is left out.
void addSomeRows(t_mapwindow *x, t_linklist *records) {
  Records fresh;
  for (t_atom_long i = 0, n = records ? linklist_getsize(records) : 0; i < n; ++i)
    if (auto *r = static_cast<t_parameter_mapinfo *>(linklist_getindex(records, (long)i)))
      if (t_parameter_mapinfo *c = zel::mapping::mapinfo_copy(r)) fresh.push_back(c);
  // The data view lets go of the old copies before they are freed.
  if (t_object *dv = dataview(x)) jdataview_clear(dv);
  // This empties the vector too, so the move that follows overwrites no pointer that still has to
  // be freed.
  freeRows(x->rows);
  *x->rows = std::move(fresh);
  refill(x);
}

// Keeps the order of addSomeRows, data view first and records second. The filter stays, so the
// next records appear under it.
void clearRows(t_mapwindow *x) {
  if (t_object *dv = dataview(x)) jdataview_clear(dv);
  freeRows(x->rows);
}

bool hasType(t_object *top, const char *type) { return parameter_map_mapcount_forsource(top, gensym(type)) > 0; }

// The source type being mapped right now comes first. Otherwise key is chosen only when there are
// key mappings and no MIDI ones, and midi in all other cases: 2 MIDI and 5 key mappings open on
// midi, 5 key mappings alone on key.
t_symbol *startingFilter(t_object *top) {
  t_symbol *mapped = nullptr;
  if (parameter_map_ismapping(top, &mapped) && mapped && mapped->s_name[0]) return mapped;
  if (!hasType(top, "midi") && hasType(top, "key")) return ps_key;
  return ps_midi;
}

// The translated text is not used as a printf format; its first "%s" is replaced by hand. A
// patcher named "synth" gives "Mappings in synth", one without a name leaves the place empty, and
// a translation without "%s" is used as it stands.
t_symbol *titleFor(t_object *top) {
  t_symbol *name = top ? jpatcher_get_name(top) : nullptr;
  std::string format = gensym_tr("Mappings in %s")->s_name;
  const size_t at = format.find("%s");
  if (at != std::string::npos) format.replace(at, 2, name ? name->s_name : "");
  return gensym(format.c_str());
}

// The window's patcher with its list box: 0, or -1 without a top patcher.
long makePatcher(t_mapwindow *x) {
  if (!x->toppatcher) return -1;
  t_jrgba back{1, 1, 1, 1};
  jcolor_getcolor(ps_inspector_background, &back, &back);
  t_dictionary *d =
      param_windows_attributes(t_rect{600, 100, kWidth, kHeight}, titleFor(x->toppatcher), back, ps_mappings);
  if (!d) return -1;
  x->patcher = param_windows_newpatcher(d);
  // Freed before the null check, so a patcher that cannot be made leaves no dictionary behind.
  freeobject(reinterpret_cast<t_object *>(d));
  if (!x->patcher) return -1;
  // The dictionary held the colour as it was at this moment; the link ties the patcher's locked
  // background to the theme colour by name.
  jcolor_linkcolor(x->patcher, ps_inspector_background, ps_locked_bgcolor);
  object_attach_byptr_register(x, x->patcher, ps_nobox);
  x->list = newobject_sprintf(x->patcher,
                              "@zelclass parameter_map_windata @patching_rect 0. %.2f %.2f %.2f @fontname Arial "
                              "@fontsize 12. @rowheight 18.",
                              kTabsHeight, kWidth, kHeight - kTabsHeight);
  // A list that cannot be made is no failure: the patcher stays, dataview answers null and refills
  // do nothing.
  if (x->list) {
    // Until the owner is set, topOf finds no top patcher and setValue refuses each edit.
    object_attr_setobj(x->list, ps_owner, &x->ob);
    object_attach_byptr_register(x, x->list, ps_nobox);
  }
  return 0;
}

void updateFilter(t_mapwindow *x, t_symbol *srctype, bool selectorOnly = false);

// The list box below the selector, the separator along the selector's
// foot, both as wide as the view.
void resized(t_mapwindow *x) {
  t_rect r{};
  if (!x->view || patcherview_get_rect(x->view, &r) != KERR_NONE) return;
  const t_rect list{0, kTabsHeight, r.width, r.height - kTabsHeight};
  const t_rect line{0, kTabsHeight - 1, r.width, 2};
  const t_rect tabs{0, 0, r.width, kTabsHeight};
  if (x->list) jbox_set_rect_for_view(x->list, x->view, &list);
  if (x->line) jbox_set_rect_for_view(x->line, x->view, &line);
  if (x->tabs) jbox_set_rect_for_view(x->tabs, x->view, &tabs);
}

// The view selector ("MIDI", "Keyboard") and the separator under it. A
// program without these box classes shows the table alone.
void makeSelector(t_mapwindow *x) {
  t_rect visible{0, 0, kWidth, kHeight};
  object_method(x->view, ps_getvisiblecanvasrect, &visible);
  // The default width stands in when the view reports none, so the boxes are not made with a width
  // of 0. makePatcherView calls resized right afterwards, which fits them to the view.
  const double w = visible.width > 0 ? visible.width : kWidth;
  // The boxes belong to the patcher and not to the view. They stay when a view is replaced, so
  // each is made only where it is missing.
  if (!x->line) {
    x->line = newobject_sprintf(x->patcher,
                                "@zelclass trelo.line @patching_rect 0. %.2f %.2f 2. @linecolor 0.5 0.5 0.5 1.0",
                                kTabsHeight - 1, w);
    if (x->line) object_attach_byptr_register(x, x->line, ps_box);
  }
  if (x->tabs) return;
  // Translated text and font names can contain spaces. Quoted, each stays one value when the box's
  // text is split into words.
  const std::string name = mayquote(gensym_tr("View Selector")->s_name);
  const std::string hint = mayquote(gensym_tr("Use this tab to filter the mappings you are viewing")->s_name);
  const std::string font = mayquote(systemfontname());
  // The order and the names of the tabs matter: tabChosen reads tab 0 as midi and tab 1 as key,
  // and tabNameFor returns these same names.
  x->tabs = newobject_sprintf(x->patcher,
                              "@zelclass tab @patching_rect 0. 0. %.2f %.2f @fontsize 11.6 @fontname %s "
                              "@fontface bold @tabs MIDI Keyboard @mode 1 @valign 1 @segmented 1 "
                              "@colorselectedtext 1 @annotation_name %s @annotation %s",
                              w, kTabsHeight, font.c_str(), name.c_str(), hint.c_str());
  if (!x->tabs) return;
  jcolor_linkcolor(x->tabs, ps_toolbar_enabled_off, ps_tabcolor);
  jcolor_linkcolor(x->tabs, ps_inspector_tab, ps_htabcolor);
  object_attach_byptr_register(x, x->tabs, ps_box);
}

// The selector's name for a source type. A type without a tab of its own comes back unchanged.
t_symbol *tabNameFor(t_symbol *srctype) {
  if (srctype == ps_midi) return ps_MIDI;
  if (srctype == ps_key) return ps_Keyboard;
  return srctype;
}

// Detaches the view without freeing it: makePatcherView frees the old view itself, and windowFree
// goes on to free the patcher. The pointer is cleared here because no notification will do it once
// the view is detached.
void forgetView(t_mapwindow *x) {
  if (x->view) object_detach_byptr(x, x->view);
  x->view = nullptr;
}

// A view for the sidebar (no window; it keeps the toolbar "mappings"), or
// the view of a window of its own. An existing view goes first.
t_object *makePatcherView(t_mapwindow *x, long sidebar) {
  // windowNew has normally made the patcher already. This makes a new one after windowNotify has
  // seen the old one freed, and gives up when the top patcher is gone.
  if (!x->patcher && makePatcher(x) != 0) return nullptr;
  if (t_object *old = x->view) {
    forgetView(x);
    freeobject(old);
  }
  if (sidebar) {
    t_atom args[2];
    atom_setobj(args, x->patcher);
    atom_setsym(args + 1, ps_);
    x->view = static_cast<t_object *>(object_new_typed(ps_nobox, ps_patcherview, 2, args));
  } else {
    // The toolbar id goes in before "vis" brings up the window. The patcher has a view to fetch
    // only after that.
    object_attr_setsym(x->patcher, ps_toolbarid, ps_mappings_notitle);
    object_method(x->patcher, ps_vis);
    x->view = jpatcher_get_firstview(x->patcher);
  }
  if (!x->view) return nullptr;
  object_attr_setobj(x->view, ps_owner, &x->ob);
  object_attach_byptr_register(x, x->view, ps_nobox);
  // The order counts: makeSelector measures the new view, resized places the boxes makeSelector
  // has made, and updateFilter needs the selector to exist before it can set the tab.
  makeSelector(x);
  resized(x);
  updateFilter(x, x->filter, true);
  // The kept rows show in the new view (the sidebar's is not refilled by
  // the table).
  refill(x);
  return x->view;
}

// The filter, shown by the selector; the rows follow unless only the
// selector needs setting.
void updateFilter(t_mapwindow *x, t_symbol *srctype, bool selectorOnly) {
  if (!srctype) return;
  const bool changed = srctype != x->filter;
  // Stored before the tab is set. The tab's change comes back through windowNotify to tabChosen,
  // which finds the midi or key filter already in place and stops. The other way round, the rows
  // would be filled twice and mapping mode could be switched from here.
  x->filter = srctype;
  if (x->tabs) {
    t_symbol *tab = tabNameFor(srctype);
    if (object_attr_getsym(x->tabs, ps_activetabname) != tab) object_method(x->tabs, ps_symbol, tab);
  }
  if (changed && !selectorOnly) refill(x);
}

// A tab chosen: the filter follows, and so does mapping mode when it is on.
void tabChosen(t_mapwindow *x) {
  const t_atom_long tab = object_attr_getlong(x->tabs, ps_activetab);
  t_symbol *filter = tab == 0 ? ps_midi : tab == 1 ? ps_key : object_attr_getsym(x->tabs, ps_activetabname);
  if (!filter || filter == x->filter) return;
  x->filter = filter;
  refill(x);
  // Mapping mode is moved to the new source type only when it is on and set to another type. While
  // it is off, choosing a tab does not switch it on.
  t_symbol *mapped = nullptr;
  if (x->toppatcher && parameter_map_ismapping(x->toppatcher, &mapped) && mapped != filter)
    parameter_map_mappingenabled(x->toppatcher, filter, 1);
}

// Receives the messages of all attached objects. It clears pointers to objects that go away and
// passes changes on to the functions that handle them. Names such as attr_modified can come from
// several senders, so each case checks the sender as well.
void *windowNotify(t_mapwindow *x, t_symbol *, t_symbol *msg, t_object *sender, void *data) {
  if (!sender) return nullptr;
  if (msg == ps_free || msg == ps_willfree) {
    // This message comes ahead of the freeing, while the object still exists. The pointers are
    // cleared on "free".
    if (msg == ps_willfree) return nullptr;
    object_detach_byptr(x, sender);
    if (sender == x->toppatcher) x->toppatcher = nullptr;
    if (sender == x->table) x->table = nullptr;
    if (sender == x->view) x->view = nullptr;
    if (sender == x->tabs) x->tabs = nullptr;
    if (sender == x->line) x->line = nullptr;
    if (sender == x->list) {
      x->list = nullptr;
      // With the list gone there is no data view left to clear, so the records are freed directly.
      freeRows(x->rows);
    }
    if (sender == x->patcher) {
      // The view and the list go with their patcher. If the window is asked for a view later,
      // makePatcherView starts with a new patcher.
      x->patcher = x->view = x->list = nullptr;
      freeRows(x->rows);
    }
  } else if (msg == ps_selectedrow && sender == x->list) {
    // The data is the parameter's symbol that selectedRow sent along.
    if (x->toppatcher) parameter_map_setlearning_forparameter(x->toppatcher, static_cast<t_symbol *>(data));
  } else if (msg == ps_updatewindow && sender == x->table) {
    // The table only announces a change. The window asks back and names itself as the receiver,
    // and the records then arrive through addSomeRows.
    object_method(x->table, ps_updatewindow, &x->ob);
  } else if (msg == ps_updatefilter && sender == x->table) {
    // Only the table's data is known to be a source type.
    updateFilter(x, static_cast<t_symbol *>(data));
  } else if (msg == ps_attr_modified && sender == x->view) {
    // The data here is the attribute object and not its name, so the name is asked for. Without
    // data the name is null and no attribute matches.
    t_symbol *attr = data ? static_cast<t_symbol *>(object_method(data, ps_getname)) : nullptr;
    if (attr == ps_rect) resized(x);
  } else if (msg == ps_attr_modified && sender == x->tabs) {
    t_symbol *attr = data ? static_cast<t_symbol *>(object_method(data, ps_getname)) : nullptr;
    if (attr == ps_activetab) tabChosen(x);
  }
  return nullptr;
}

// Takes a mapping table, whose owner is then the top patcher, or a patcher, from which the top
// patcher and its table are looked up. Without a top patcher the window still exists, with the
// midi filter and no patcher of its own. The result of makePatcher is not needed, since
// makePatcherView tries again.
void *windowNew(t_object *arg) {
  auto *x = static_cast<t_mapwindow *>(object_alloc(g_window));
  if (!x) return nullptr;
  // refill, addSomeRows and clearRows use the vector without a null check, so it has to exist
  // before the first message arrives.
  x->rows = new Records;
  // A mapping table or any patcher of the tree.
  t_object *top = nullptr;
  if (arg && object_classname(arg) == ps__parameter_map) {
    x->table = arg;
    top = reinterpret_cast<t_parameter_map *>(arg)->owner;
  } else {
    top = zel::mapping::parameter_map_toppatcher(arg);
    t_parameter_map *m = top ? zel::mapping::parameter_map_get(top, true) : nullptr;
    x->table = m ? &m->ob : nullptr;
  }
  x->toppatcher = top;
  x->filter = top ? startingFilter(top) : ps_midi;
  if (top) object_attach_byptr_register(x, top, ps_nobox);
  if (x->table) object_attach_byptr_register(x, x->table, ps_nobox);
  makePatcher(x);
  return x;
}

void windowFree(t_mapwindow *x) {
  if (x->toppatcher) object_detach_byptr(x, x->toppatcher);
  if (x->table) object_detach_byptr(x, x->table);
  if (x->list) object_detach_byptr(x, x->list);
  forgetView(x);
  t_object *p = x->patcher;
  if (p) object_detach_byptr(x, p);
  x->patcher = x->list = nullptr;
  // The list goes with its patcher, and with it the data view whose rows point at the records.
  // Only after that are the records freed.
  if (p) freeobject(p);
  freeRows(x->rows);
  delete x->rows;
}

// The list box goes out both ways, through the pointer and as the result; both are null when there
// is no list.
void *getViewer(t_mapwindow *x, t_object **out) {
  if (out) *out = x->list;
  return x->list;
}
void *getPatcherView(t_mapwindow *x) { return x->view; }

// The answer comes from the enabler registered with the command in initWindowClass and travels as
// an integer in the pointer-sized return value.
void *updateCommand(t_mapwindow *x, t_symbol *command, t_atom_long *flag) {
  if (flag) *flag = 1;
  return (void *)(t_ptr_int)object_commandenabled(x, command);
}

// ---- commands ----

t_zel_err removeMapCommand(t_mapwindow *x, t_symbol *, long, t_atom *, t_atom *) {
  t_object *dv = dataview(x);
  // The selection is asked for per view, so without a view nothing counts as selected. The array
  // ends with a null pointer and is freed below.
  void **rows = dv && x->view ? jdataview_getselectedrowsforview(dv, x->view) : nullptr;
  t_linklist *list = linklist_new();
  if (list) {
    for (void **r = rows; r && *r; ++r) linklist_append(list, *r);
    // Called only with at least one record, since removeAllCommand uses the same function with a
    // null list to delete all mappings.
    if (linklist_getsize(list) > 0 && x->toppatcher) zel::mapping::parameter_map_deletemaps(x->toppatcher, list);
    // linklist_chuck frees the list but not its items, which is needed here because the records
    // still belong to x->rows.
    linklist_chuck(list);
  }
  sysmem_freeptr(rows);
  return KERR_NONE;
}

t_zel_err removeAllCommand(t_mapwindow *x, t_symbol *, long, t_atom *, t_atom *) {
  if (x->toppatcher) zel::mapping::parameter_map_deletemaps(x->toppatcher, nullptr);
  return KERR_NONE;
}

// The undo history is the top patcher's, so mapping edits share it with other steps. That is why
// undoEnabled looks at the category of the top step.
t_object *controllerOf(t_mapwindow *x) { return x->toppatcher ? jpatcher_get_controller(x->toppatcher) : nullptr; }

t_zel_err undoCommand(t_mapwindow *x, t_symbol *, long, t_atom *, t_atom *) {
  if (t_object *c = controllerOf(x)) jpatchercontroller_undo(c);
  return KERR_NONE;
}
t_zel_err redoCommand(t_mapwindow *x, t_symbol *, long, t_atom *, t_atom *) {
  if (t_object *c = controllerOf(x)) jpatchercontroller_redo(c);
  return KERR_NONE;
}

t_zel_err saveCommand(t_mapwindow *x, t_symbol *, long, t_atom *, t_atom *) {
  if (x->toppatcher) zel::mapping::parameter_map_savemappings(x->toppatcher, nullptr);
  return KERR_NONE;
}
t_zel_err loadCommand(t_mapwindow *x, t_symbol *, long, t_atom *, t_atom *) {
  if (x->toppatcher) zel::mapping::parameter_map_loadmappings(x->toppatcher, nullptr);
  return KERR_NONE;
}
// Works on the top patcher's first view, not on the window's own. The method is looked up before
// the call, so a view that has no such method is passed over.
t_zel_err closeSidebarCommand(t_mapwindow *x, t_symbol *, long, t_atom *, t_atom *) {
  if (t_object *view = x->toppatcher ? jpatcher_get_firstview(x->toppatcher) : nullptr)
    if (zgetfn(view, ps_closesidebar)) object_method(view, ps_closesidebar);
  return KERR_NONE;
}
// A command has to be registered with a function to run. For "titleenabler" the work is done in
// titleEnabled.
t_zel_err nothingCommand(t_mapwindow *, t_symbol *, long, t_atom *, t_atom *) { return KERR_NONE; }

// The command's menu text with the step's name, or its own text.
void setUndoText(t_symbol *command, const char *own, const char *step) {
  if (step && step[0]) {
    // Only the command word is translated; the step's name is used as it comes. A step named
    // "Change" gives "Undo Change", and text beyond 511 bytes is cut.
    char text[512];
    std::snprintf(text, sizeof text, "%s %s", gensym_tr(own)->s_name, step);
    jmenu_command_settext(command, text);
  } else {
    jmenu_command_settext(command, gensym_tr(own)->s_name);
  }
}

// Undo is offered only when the latest step belongs to the mappings, so this window does not take
// back some other edit of the patcher. The menu text is set again on each question, so the name of
// an earlier step does not linger.
long undoEnabled(t_mapwindow *x, t_symbol *command) {
  t_object *c = controllerOf(x);
  const bool on = c && jpatchercontroller_canundo(c) && jpatchercontroller_topundocategory(c) == ps_parameter_map;
  setUndoText(command, "Undo", on ? jpatchercontroller_topundoname(c) : nullptr);
  return on ? 1 : 0;
}

long redoEnabled(t_mapwindow *x, t_symbol *command) {
  t_object *c = controllerOf(x);
  const bool on = c && jpatchercontroller_canredo(c);
  const bool ours = on && jpatchercontroller_topredocategory(c) == ps_parameter_map;
  setUndoText(command, "Redo", ours ? jpatchercontroller_topredoname(c) : nullptr);
  return on ? 1 : 0;
}

long alwaysEnabled(t_mapwindow *, t_symbol *) { return 1; }

// Asked for its side effect: the command's state follows whether the view has the focus, while the
// command itself stays enabled.
long titleEnabled(t_mapwindow *x, t_symbol *command) {
  const bool focused = x->view && zgetfn(x->view, ps_hasfocus) && object_method(x->view, ps_hasfocus);
  jmenu_command_setstate(command, focused ? 1 : 0);
  return 1;
}

void initWindowClass() {
  t_class *c = class_new("parameter_map_window", asMethod(windowNew), asMethod(windowFree), sizeof(t_mapwindow),
                         nullptr, atomtype_cant, 0);
  auto cant = [c](auto f, const char *name) { class_addmethod(c, asMethod(f), name, atomtype_cant, 0); };
  cant(addSomeRows, "addsomerows");
  cant(windowNotify, "notify");
  cant(getViewer, "getviewer");
  cant(getPatcherView, "getpatcherview");
  cant(makePatcherView, "makepatcherview");
  zel::class_addupdatecommand(c, updateCommand);
  cant(clearRows, "clear");
  struct Command {
    const char *name;
    method command;
    method enabler;
  };
  // Each command is paired with the enabler that decides whether it is available. An enabler may
  // also set the command's text or state, as the ones for undo, redo and the title do.
  const Command commands[] = {
      {"removemap", asMethod(removeMapCommand), asMethod(alwaysEnabled)},
      {"removeallmaps", asMethod(removeAllCommand), asMethod(alwaysEnabled)},
      {"undo", asMethod(undoCommand), asMethod(undoEnabled)},
      {"redo", asMethod(redoCommand), asMethod(redoEnabled)},
      {"savemappings", asMethod(saveCommand), asMethod(alwaysEnabled)},
      {"loadmappings", asMethod(loadCommand), asMethod(alwaysEnabled)},
      {"closesidebar", asMethod(closeSidebarCommand), asMethod(alwaysEnabled)},
      {"titleenabler", asMethod(nothingCommand), asMethod(titleEnabled)},
  };
  for (const Command &k : commands) class_addcommand(c, k.command, k.enabler, nullptr, k.name);
  // Closed to setting from outside, because x->view goes together with an attachment that
  // makePatcherView and forgetView keep in step with it.
  class_addattr(c, attr_offset_new("patcherview", ps_object, attrflag_set_closed, nullptr, nullptr,
                                   (long)offsetof(t_mapwindow, view)));
  class_register(ps_nobox, c);
  g_window = c;
}

}  // namespace

// Null for an object that is not a list of this class, or when the list has no data view.
t_object *parameter_map_windata_dataview(t_object *list) {
  t_maplist *l = listOf(list);
  return l ? l->dv : nullptr;
}

t_symbol *parameter_map_window_filter(t_object *window) {
  t_mapwindow *w = windowOf(window);
  return w ? w->filter : nullptr;
}

}  // namespace zel::tools::parameters

extern "C" void parameter_map_window_initclass(void) {
  using namespace zel::tools::parameters;
  // Calling this again is harmless, since each class is made only while its global is null. Both
  // must be registered before a window is made: makePatcher creates the list by its class name.
  if (!g_list) initListClass();
  if (!g_window) initWindowClass();
  for (const char *s : {"parameter", "--", "steps", "exponent", "relative", "trigger", "pickup", "midi", "key",
                        "updatewindow", "updatefilter"})
    gensym(s);
}
