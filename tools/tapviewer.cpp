// The Watchpoints window: a locked patcher holding one "tapviewer" box,
// whose data view has a row ("tapdisplay") per watchpoint. Rows follow
// their watchpoints through notifications; a menu choice looks its row up
// again before acting, since the watchpoint may have gone while the menu
// was open. Removing a watchpoint runs later, on the system queue, and
// finds its watchpoint by serial number.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dataview/jdataview.h"
#include "patcheredit/jpatchercontroller.h"
#include "tools/tapviewer.h"
#include "tools/tapviewer_internal.h"
#include "zel/host/owner_methods.h"
#include "zel/host/inspector.h"
#include "zel/host/method.h"
#include "zel/host/msgdebug.h"
#include "zel/host/symbols.h"
#include "zel/host/wiretap.h"
#include "zel/host/wiretap_records.h"
#include "zel/jbox.h"
#include "zel/jcolor.h"
#include "zel/jfont.h"
#include "zel/jgraphics.h"
#include "zel/jgraphics_path.h"
#include "zel/jgraphics_pattern.h"
#include "zel/jpatcher_document.h"
#include "zel/jpatcher_script.h"
#include "zel/jpatchercontroller.h"
#include "zel/jtextlayout.h"
#include "zel/patcherview.h"
#include "zel/preferences.h"
#include "zel/sysmem.h"
#include "zel/zel.h"

namespace zel::tools::wiretap {
namespace {

using zel::asMethod;

constexpr long kBoxFlags = 71;
constexpr t_atom_ulong kClassFlags = 0x42000;
constexpr t_atom_long kMenu = 5;
// Upper limit on the history column's text, whatever the cell buffer's size: a buffer of 1000
// bytes gets 256, one of 100 gets 100.
constexpr size_t kHistoryBytes = 256;
const char *const kWidthsFile = "tapwindow.zelpref";

struct t_tapviewer;

// The data view's row handle is a pointer to this object. The tap is borrowed and watched by
// attachment, so its ps_free notification ends the row. The viewer is a plain back pointer, and
// title is read once, when the row is added.
struct t_tapdisplay {
  t_object ob;
  t_wiretap *tap;
  t_tapviewer *viewer;
  t_symbol *title;
};

// The box must stay the first member, since the code casts between t_object, t_jbox and
// t_tapviewer pointers. The viewer owns dv and rows: viewerNew makes them and viewerFree releases
// them.
struct t_tapviewer {
  t_jbox box;
  t_object *dv;
  double brgba[4];
  double frgba[4];
  double frgba2[4];
  double rowheight;
  std::vector<t_tapdisplay *> *rows;
};

// The controller owns the patcher and the widths dictionary. The viewer pointer is borrowed, as
// that box lives inside the patcher, and view is the window's first view, or null while the window
// is closed.
struct t_tapcontroller {
  t_object ob;
  t_object *viewer;
  t_object *patcher;
  t_dictionary *widths;
  t_object *view;
};

t_class *g_display = nullptr;
t_class *g_viewerClass = nullptr;
t_class *g_controllerClass = nullptr;
// The viewer made last. New watchpoints and redraws go to it, and viewerFree clears it when that
// same viewer goes.
t_tapviewer *g_viewer = nullptr;
t_tapcontroller *g_controller = nullptr;
// Left, top, width and height for the next window. It outlives the controller: keepRect updates it
// from the open view, and the preference reads and writes it.
double g_rect[4] = {300, 100, 380, 400};

// ---- actions

struct Action {
  const char *name;
  uint32_t flags;
};
// The position in this table is the menu item number, and the second value is the flag word stored
// on the cord. A new entry needs a matching case in actionItem, or its watchpoints will show as
// "none".
constexpr Action kActions[] = {{"none", 0}, {"watch", 1}, {"break", 2}, {"break/watch", 3}, {"print", 5}};

// The reverse of the kActions lookup: flags 5 give item 4, "print". Any combination missing from
// the table, such as 4 or 7, gives 0, so the result can index kActions without a further check.
long actionItem(uint32_t flags) {
  switch (flags) {
    case 1: return 1;
    case 2: return 2;
    case 3: return 3;
    case 5: return 4;
    default: return 0;
  }
}

// ---- rows

bool listed(t_tapviewer *v, t_tapdisplay *row) {
  // Compares addresses without reading through row, so a handle to a row already freed can be
  // tested here. liveTap depends on this running before it reads r->tap.
  return v && v->rows && row && std::find(v->rows->begin(), v->rows->end(), row) != v->rows->end();
}

// The row's watchpoint when the row still belongs to the current viewer
// and its watchpoint still exists.
t_wiretap *liveTap(t_tapviewer *v, void *row) {
  auto *r = static_cast<t_tapdisplay *>(row);
  if (!listed(v, r) || !isLive(r->tap)) return nullptr;
  return r->tap;
}

// Ends a row, whether its watchpoint is going or its viewer is. It leaves the vector first, so
// from then on liveTap refuses the handle if the data view asks about it during the delete. The
// object is freed last, and the caller must not touch it afterwards.
void displayDrop(t_tapdisplay *row) {
  t_tapviewer *v = row->viewer;
  if (v && v->rows) v->rows->erase(std::remove(v->rows->begin(), v->rows->end(), row), v->rows->end());
  if (v && v->dv) jdataview_deleterow(v->dv, row);
  if (row->tap) object_detach_byptr(row, row->tap);
  row->tap = nullptr;
  row->viewer = nullptr;
  freeobject(&row->ob);
}

void *displayNotify(t_tapdisplay *row, t_symbol *, t_symbol *msg, t_object *sender, void *data) {
  if (!row->tap || sender != &row->tap->ob) return nullptr;
  if (msg == ps_free) {
    // The row no longer exists after this call, so the path must go straight to the return.
    displayDrop(row);
  } else if (msg == ps_attr_modified && data && row->viewer && row->viewer->dv) {
    // For a modified attribute, data is the attribute object, which is asked for its name. A
    // change other than to the last message or the flags causes no redraw here.
    auto *name = static_cast<t_symbol *>(object_method(static_cast<t_object *>(data), ps_getname));
    if (name == ps_lastmessage || name == ps_flags) jdataview_redrawrow(row->viewer->dv, row);
  }
  return nullptr;
}

// Called by viewerNew for the watchpoints that already exist and by viewerAddRow for those that
// come later. Without a viewer, its row list or the row class it does nothing.
void addRow(t_tapviewer *v, t_wiretap *tap) {
  if (!v || !v->rows || !g_display) return;
  auto *row = static_cast<t_tapdisplay *>(object_alloc(g_display));
  if (!row) return;
  row->tap = tap;
  row->viewer = v;
  row->title = tap->patcher ? jpatcher_get_title(tap->patcher) : ps_;
  if (!row->title) row->title = ps_;
  object_register_unique(ps_nobox, symbol_unique(), row);
  object_attach_byptr(row, &tap->ob);
  // The row must be listed before the data view hears of it, because the cell methods answer for
  // listed rows only and would otherwise give empty text.
  v->rows->push_back(row);
  if (v->dv) jdataview_addrow(v->dv, row);
}

// ---- cells

void copyText(char *buf, long size, const std::string &text) {
  if (!buf || size <= 0) return;
  // Cuts text that is too long and still ends it with a zero byte: "watch" in a buffer of 4
  // becomes "wat".
  std::snprintf(buf, (size_t)size, "%s", text.c_str());
}

void cellText(t_tapviewer *v, t_symbol *col, void *row, char *buf, long size) {
  t_wiretap *x = liveTap(v, row);
  // A row whose watchpoint has gone still gets a valid, empty string, so the caller's buffer is
  // not left unset.
  if (!x) return copyText(buf, size, "");
  auto *r = static_cast<t_tapdisplay *>(row);
  std::string text;
  if (col == ps_number) {
    text = std::to_string((long long)x->id);
  } else if (col == ps_action) {
    text = kActions[actionItem(x->flags)].name;
  } else if (col == ps_classname) {
    text = x->classname ? x->classname->s_name : "";
  } else if (col == ps_patchername) {
    text = r->title->s_name;
  } else if (col == ps_value) {
    text = wiretap_get_lastmessage(&x->ob);
  } else if (col == ps_count) {
    char n[32];
    std::snprintf(n, sizeof n, "%ld", (long)x->count);
    text = n;
  } else if (col == ps_history) {
    // A size of zero or less is turned into 0 before the cast, since a negative long would become
    // a huge size_t and slip past the limit.
    text = historyColumnText(x->history, size > 0 ? std::min((size_t)size, kHistoryBytes) : 0);
  }
  copyText(buf, size, text);
}

// On entry count is the room in out, on return the number of atoms written, 0 or 1. The action
// column reports its menu position rather than its flags, so "print" gives 4, not 5; the other
// columns report the watchpoint's number.
void cellValue(t_tapviewer *v, t_symbol *col, void *row, t_atom_long *count, t_atom *out) {
  if (!count || !out) return;
  t_wiretap *x = liveTap(v, row);
  if (!x || *count < 1) {
    *count = 0;
    return;
  }
  *count = 1;
  if (col == ps_action)
    atom_setlong(out, actionItem(x->flags));
  else
    atom_setlong(out, x->id);
}

bool tracingHeld() { return zel::msgdebug::state().inTraceLoop.load() != 0; }

void cellMenu(t_tapviewer *v, t_symbol *col, void *row, t_atom_long *count, t_atom *items, char **enabled,
              t_atom_long *ticked) {
  // The outputs get their empty state before any early return: nothing ticked, no enabled array,
  // no items. The room is saved first, because count serves as both input and output.
  if (ticked) *ticked = -1;
  if (enabled) *enabled = nullptr;
  const t_atom_long room = count ? *count : 0;
  if (count) *count = 0;
  t_wiretap *x = liveTap(v, row);
  if (!x || !count || !items) return;
  std::vector<std::pair<std::string, bool>> menu;
  if (col == ps_action) {
    for (const Action &a : kActions) menu.emplace_back(a.name, true);
    if (ticked) *ticked = actionItem(x->flags);
  } else if (col == ps_number) {
    const bool held = x->history && x->history->count > 0;
    // The positions here are the case numbers in numberSetValue. The separator takes position 3,
    // so the history switch is 4, clear is 5 and open is 6. Moving or inserting an item means
    // renumbering those cases.
    menu = {{gensym_tr("Remove Watchpoint")->s_name, !tracingHeld()},
            {gensym_tr("Show in Patcher")->s_name, true},
            {gensym_tr("Reset Count")->s_name, true},
            {"-", false},
            {gensym_tr(x->historyon ? "Disable History" : "Enable History")->s_name, true},
            {gensym_tr("Clear History")->s_name, held},
            {gensym_tr("Open History in Text Window")->s_name, held}};
  }
  // A menu that does not fit is left out whole and count stays 0, as a shortened one would lack
  // choices without notice. The number column needs room for 7 items and the action column for 5.
  if ((t_atom_long)menu.size() > room) return;
  // The array of enabled marks passes to the caller and is not freed here. If it cannot be
  // allocated, the items are still returned, with a null array.
  char *flags = enabled ? static_cast<char *>(sysmem_newptr((t_ptr_size)menu.size())) : nullptr;
  for (size_t i = 0; i < menu.size(); ++i) {
    atom_setsym(&items[i], gensym(menu[i].first.c_str()));
    if (flags) flags[i] = menu[i].second ? 1 : 0;
  }
  *count = (t_atom_long)menu.size();
  if (enabled) *enabled = flags;
}

void rowComponent(t_tapviewer *, t_symbol *col, void *, t_atom_long *type, t_atom_long *options, t_symbol **) {
  if (type) *type = kMenu;
  if (options) *options = col == ps_number ? 13 : 9;
}

// The cord's "wiretap_info" through its patcher's controller, as one
// undoable step.
void setInfo(t_wiretap *x, t_atom_long id, uint32_t flags, bool localised, const char *name) {
  t_object *cord = x->cord;
  t_atom value[2], target;
  atom_setlong(&value[0], id);
  atom_setlong(&value[1], (t_atom_long)flags);
  atom_setobj(&target, cord);
  t_object *controller = x->patcher ? jpatcher_get_controller(x->patcher) : nullptr;
  // Without a controller there is no transaction to open, so the attribute is set directly on the
  // cord and this function records no undo step.
  if (!controller) {
    object_attr_setvalueof(cord, ps_wiretap_info, 2, value);
    return;
  }
  if (localised)
    jpatchercontroller_begintransaction_localized(controller, gensym(name));
  else
    jpatchercontroller_begintransaction(controller, str_tr(name));
  jpatchercontroller_setattr(controller, 1, &target, ps_wiretap_info, 0, 2, value);
  jpatchercontroller_endtransaction(controller);
}

// Runs from the system queue: the watchpoint may be gone by now.
void removeLater(void *, t_symbol *, long argc, t_atom *argv) {
  if (argc < 1 || !argv) return;
  t_wiretap *x = bySerial(atom_getlong(argv));
  if (!x || !x->cord) return;
  // An id of 0 with flags of 0 is how a removal is written to the cord. It goes through setInfo
  // like any other change, so with a controller it can be undone.
  setInfo(x, 0, 0, false, "Remove Watchpoint");
}

void openHistory(t_wiretap *x) {
  const std::string text = historyText(x->history);
  if (text.empty()) return;
  // The text editor is above the tools: it is made by class name.
  auto *editor = static_cast<t_object *>(object_new(ps_nobox, ps_jed, (void *)nullptr, (void *)0));
  if (!editor) return;
  object_method(editor, ps_settext, (void *)text.c_str(), ps_utf_8);
  std::string title = gensym_tr("Wiretap History")->s_name;
  title += " (";
  title += x->classname ? x->classname->s_name : "";
  title += ")";
  object_attr_setsym(editor, ps_title, gensym(title.c_str()));
}

// The atom holds the chosen position in the menu that cellMenu built. Position 3 is the separator
// and falls to the default, as does any number out of range.
void numberSetValue(t_tapviewer *v, t_symbol *, void *row, long count, t_atom *argv) {
  t_wiretap *x = liveTap(v, row);
  if (!x || count < 1 || !argv) return;
  switch (atom_getlong(argv)) {
    case 0: {
      // The menu already greys this item while tracing is held, but that was decided when it
      // opened. The test is made again because the state may have changed before the choice.
      if (tracingHeld()) return;
      t_atom serial;
      // The serial number travels instead of the pointer: by the time the queue runs, the
      // watchpoint may have been freed and its address used again.
      atom_setlong(&serial, x->serial);
      defer_sys_low(nullptr, asMethod(removeLater), nullptr, 1, &serial);
      break;
    }
    case 1:
      if (x->patcher) object_method(x->patcher, ps_vis);
      break;
    case 2:
      x->count = 0;
      if (v->dv) jdataview_redrawcell(v->dv, ps_count, row);
      break;
    case 4:
      // No redraw is needed: the history text is built from the stored history, not from this
      // switch, and cellMenu picks the Enable or Disable caption afresh each time.
      x->historyon = x->historyon ? 0 : 1;
      break;
    case 5:
      historyClear(x->history);
      if (v->dv) jdataview_redrawrow(v->dv, row);
      break;
    case 6:
      openHistory(x);
      break;
    default:
      break;
  }
}

void actionSetValue(t_tapviewer *v, t_symbol *, void *row, long count, t_atom *argv) {
  t_wiretap *x = liveTap(v, row);
  if (!x || count < 1 || !argv) return;
  const t_atom_long item = atom_getlong(argv);
  // The item is used as a table index, so it is checked at both ends first; 0 to 4 are accepted.
  if (item < 0 || item >= (t_atom_long)std::size(kActions)) return;
  const uint32_t flags = kActions[item].flags;
  // Choosing the action already in force writes nothing, which avoids an empty undo step. Choosing
  // "print" writes the unchanged id with flags 5.
  if (flags != x->flags) setInfo(x, x->id, flags, true, "Modify Watchpoint");
  // Setting the attribute may end this watchpoint and, through displayNotify, its row, so x is
  // tested again before row is used.
  if (isLive(x) && v->dv) jdataview_redrawrow(v->dv, row);
}

void numberPaint(t_tapviewer *v, t_object *view, t_symbol *, void *row, long, long, double width, double height) {
  t_wiretap *x = liveTap(v, row);
  t_jgraphics *g = view ? patcherview_get_jgraphics(view) : nullptr;
  if (!x || !g) return;
  const double cx = width / 2, cy = height / 2;
  const uint32_t f = x->flags;
  double c[4] = {0.8, 0.8588, 0.8, 1};
  // The pair must be tested before kWatch alone, which would match it too. Flags that match no
  // branch keep the pale default colour.
  if ((f & kWatch) && (f & kPrint)) {
    const double w[4] = {0.3725, 0.6784, 0.8235, 1};
    std::copy(w, w + 4, c);
  } else if (f & kWatch) {
    const double w[4] = {0.9216, 0.6314, 0.3451, 1};
    std::copy(w, w + 4, c);
  } else if (f & kBreak) {
    const double w[4] = {0.8667, 0.2745, 0.3216, 1};
    std::copy(w, w + 4, c);
  }
  jgraphics_set_source_rgba(g, c[0], c[1], c[2], c[3]);
  jgraphics_ellipse(g, cx - 8, cy - 8, 16, 16);
  jgraphics_fill(g);
  // Break with watch has already taken the watch colour, so a smaller dot in the break colour
  // marks the second half. The test is for equality, so a further flag suppresses the dot. It is
  // drawn solid while tracing and dimmed otherwise.
  if (f == (kWatch | kBreak)) {
    jgraphics_set_source_rgba(g, 0.8667, 0.2745, 0.3216, zel::msgdebug::tracing() ? 1.0 : 0.68);
    jgraphics_ellipse(g, cx - 5, cy - 5, 9, 9);
    jgraphics_fill(g);
  }
  char text[32];
  std::snprintf(text, sizeof text, "%ld", (long)x->id);
  t_symbol *fontname = preferences_getsystemfontname();
  t_jfont *font = jfont_create(fontname ? fontname->s_name : "Arial", 0, 0, 11.5);
  t_jtextlayout *layout = jtextlayout_create();
  if (font && layout) {
    // White digits for a watchpoint with any flag set, black for one with none, whose disc is
    // pale.
    const t_jrgba ink = f ? t_jrgba{1, 1, 1, 1} : t_jrgba{0, 0, 0, 1};
    jtextlayout_set(layout, text, font, cx - 4, cy - 7, 20, 20, 1, 1);
    jtextlayout_settextcolor(layout, &ink);
    jtextlayout_draw(layout, g);
  }
  if (layout) jtextlayout_destroy(layout);
  if (font) jfont_destroy(font);
}

void columnClue(t_tapviewer *, t_jcolumn *c, void *, char **text, char **second, char *isClue) {
  // Static because the caller receives a pointer to it and reads it after this function has
  // returned.
  static const char kTopic[] = "tapwindow";
  if (text) *text = const_cast<char *>(kTopic);
  if (second) *second = c ? const_cast<char *>(jcolumn_getname(c)->s_name) : nullptr;
  if (isClue) *isClue = 1;
}

// The row handle is the tapdisplay object itself, so no lookup is needed.
void *rowObject(t_tapviewer *, void *row) { return row; }
void nothing(t_tapviewer *) {}

// ---- widths

// The saved widths as outside input: only numbers count, a negative width
// hides its column.
t_dictionary *cleanWidths(t_dictionary *read) {
  if (!read) return nullptr;
  t_dictionary *out = dictionary_new();
  long n = 0;
  t_symbol **keys = nullptr;
  if (!out || dictionary_getkeys_ordered(read, &n, &keys) != KERR_NONE) return out;
  for (long i = 0; i < n; ++i) {
    t_atom a;
    if (dictionary_getatom(read, keys[i], &a) != KERR_NONE) continue;
    if (a.a_type != atomtype_long && a.a_type != atomtype_float) continue;
    const double w = atom_getfloat(&a);
    // lround has no defined result for infinity or a NaN, so such entries are dropped. Of the
    // rest, 74.6 is stored as 75 and -5 as 0.
    if (!std::isfinite(w)) continue;
    dictionary_appendlong(out, keys[i], w < 0 ? 0 : (t_atom_long)std::lround(w));
  }
  dictionary_freekeys(read, n, keys);
  return out;
}

// Gives a new dictionary that the caller must free, or null when nothing could be read. The raw
// dictionary is freed here once the cleaned copy exists.
t_dictionary *readWidths() {
  t_dictionary *read = nullptr;
  if (preferences_readdictionary(kWidthsFile, &read) != KERR_NONE || !read) return nullptr;
  t_dictionary *clean = cleanWidths(read);
  freeobject(reinterpret_cast<t_object *>(read));
  return clean;
}

void saveWidths(t_tapviewer *v) {
  if (!v || !v->dv) return;
  t_dictionary *d = nullptr;
  jdataview_savecolumnwidths(v->dv, &d);
  if (!d) return;
  preferences_writedictionary(d, kWidthsFile);
  // The controller takes over the dictionary when this is its own viewer, so reopening the window
  // restores the latest widths without reading the file. For any other viewer it is freed here
  // after writing.
  if (g_controller && g_controller->viewer == &v->box.ob) {
    if (g_controller->widths) freeobject(reinterpret_cast<t_object *>(g_controller->widths));
    g_controller->widths = d;
  } else {
    freeobject(reinterpret_cast<t_object *>(d));
  }
}

// ---- the viewer box

struct Column {
  const char *name;
  const char *caption;
  t_atom_long width, min, max;
  bool hideable;
};
// The names are the column symbols that cellText and cellMenu compare against, so a renamed column
// needs its symbol changed too. Equal width, minimum and maximum keep the number column fixed at
// 22.
constexpr Column kColumns[] = {
    {"number", "", 22, 22, 22, false},      {"action", "Action", 50, 40, 100, true},
    {"classname", "Sender", 75, 50, 150, true}, {"patchername", "Patcher", 75, 50, 150, true},
    {"value", "Value", 75, 50, 250, false}, {"count", "Count", 60, 30, 100, true},
    {"history", "History", 100, 30, 350, true},
};

// Must run after the box's attributes have been processed, because the row height and font are
// read from the box here, once.
void makeDataview(t_tapviewer *v) {
  v->dv = jdataview_new();
  if (!v->dv) return;
  jdataview_setclient(v->dv, &v->box.ob);
  jdataview_setautosizeright(v->dv, 1);
  jdataview_setautosizebottom(v->dv, 1);
  jdataview_setheight(v->dv, (t_atom_long)v->rowheight);
  if (t_symbol *font = jbox_get_fontname(&v->box.ob)) jdataview_setfontname(v->dv, font);
  jdataview_setfontsize(v->dv, jbox_get_fontsize(&v->box.ob));
  jdataview_setdragenabled(v->dv, 0);
  jdataview_setcolumnheadercluemsg(v->dv, ps_columnclue);
  for (auto [theme, attr] : {std::pair{"inspector_selectedrow", "selectcolor"},
                             {"inspector_background", "rowcolor1"},
                             {"refbar_stripe2", "rowcolor2"},
                             {"zelwindow_posttext", "headertextcolor"},
                             {"inspector_header_background", "headerbgcolor"},
                             {"inspector_headerline", "headerlinecolor"}})
    jcolor_linkcolor(v->dv, gensym(theme), gensym(attr));
  for (const Column &k : kColumns) {
    t_jcolumn *c = jdataview_addcolumn(v->dv, gensym(k.name), nullptr);
    // An empty label would show the column's name: the number column's
    // caption is a blank.
    jcolumn_setlabel(c, k.caption[0] ? gensym_tr(k.caption) : ps_blank);
    jcolumn_setwidth(c, k.width);
    jcolumn_setminwidth(c, k.min);
    jcolumn_setmaxwidth(c, k.max);
    jcolumn_sethideable(c, k.hideable ? 1 : 0);
  }
  t_jcolumn *number = jdataview_getnamedcolumn(v->dv, ps_number);
  // These symbols must match the method names registered in viewerInitClasses. The number and
  // action columns alone get a row component and a value message, so the others take no choices.
  jcolumn_setcustompaint(number, ps_number_paint);
  jcolumn_setrowcomponentmsg(number, ps_number_rowcomponent);
  jcolumn_setvaluemsg(number, ps_number_setvalue, nullptr, nullptr);
  t_jcolumn *action = jdataview_getnamedcolumn(v->dv, ps_action);
  jcolumn_setrowcomponentmsg(action, ps_action_rowcomponent);
  jcolumn_setvaluemsg(action, ps_action_setvalue, nullptr, nullptr);
}

void *viewerNew(t_symbol *, long argc, t_atom *argv) {
  auto *d = reinterpret_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
  if (!d) return nullptr;
  auto *v = static_cast<t_tapviewer *>(object_alloc(g_viewerClass));
  if (!v) return nullptr;
  if (jbox_new(&v->box.ob, kBoxFlags, argc, argv) != KERR_NONE) {
    freeobject(&v->box.ob);
    return nullptr;
  }
  v->box.object = &v->box.ob;
  v->rows = new (std::nothrow) std::vector<t_tapdisplay *>;
  // The defaults come before attr_dictionary_process so that attributes given with the box replace
  // them: makeController asks for a row height of 21, which then wins over 18.
  v->rowheight = 18;
  const double b[4] = {1, 1, 1, 1}, f[4] = {0.95, 0.95, 0.95, 1}, f2[4] = {0.65, 0.67, 0.75, 1};
  std::copy(b, b + 4, v->brgba);
  std::copy(f, f + 4, v->frgba);
  std::copy(f2, f2 + 4, v->frgba2);
  attr_dictionary_process(v, d);
  makeDataview(v);
  // A box without its row list or data view is given up. viewerFree accepts either one being null,
  // so a half-built box can be freed in the ordinary way.
  if (!v->rows || !v->dv) {
    freeobject(&v->box.ob);
    return nullptr;
  }
  // Catches up with the watchpoints set before the window opened. Those made later arrive through
  // viewerAddRow, which looks at g_viewer, set just below.
  for (t_wiretap *tap : all()) addRow(v, tap);
  g_viewer = v;
  jbox_ready(&v->box.ob);
  return v;
}

void viewerFree(t_tapviewer *v) {
  if (g_viewer == v) g_viewer = nullptr;
  if (v->rows) {
    // Works on a copy because displayDrop erases the row from v->rows, which would invalidate an
    // iterator over the original. The data view has to outlive this loop, since each drop also
    // deletes its row there.
    const std::vector<t_tapdisplay *> rows = *v->rows;
    for (t_tapdisplay *r : rows) displayDrop(r);
    delete v->rows;
    v->rows = nullptr;
  }
  if (v->dv) freeobject(v->dv);
  v->dv = nullptr;
  jbox_free(&v->box.ob);
}

void viewerNewView(t_tapviewer *v, t_object *pv) {
  if (v->dv) jdataview_patchervis(v->dv, pv, &v->box.ob);
}

void viewerFreeView(t_tapviewer *v, t_object *pv) {
  // The widths are saved before the data view is told that its patcher view is going.
  saveWidths(v);
  if (v->dv) jdataview_patcherinvis(v->dv, pv);
}

long viewerContainerSize(t_tapviewer *v, double *width, double *height, long right, long bottom, double cw,
                         double ch) {
  return jdataview_containersizechange(&v->box.ob, width, height, (int)right, (int)bottom, cw, ch);
}

void *viewerNotify(t_tapviewer *v, t_symbol *s, t_symbol *msg, t_object *sender, void *data) {
  return (void *)(t_ptr_int)jbox_notify(&v->box.ob, s, msg, sender, data);
}

// ---- the controller

t_object *newWindowPatcher() {
  t_dictionary *d = dictionary_new();
  if (!d) return nullptr;
  t_atom rect[4], white[4];
  for (int i = 0; i < 4; ++i) atom_setfloat(&rect[i], g_rect[i]);
  for (t_atom &a : white) atom_setfloat(&a, 1);
  dictionary_appendatoms(d, ps_defrect, 4, rect);
  dictionary_appendsym(d, ps_title, gensym_tr("Watchpoints"));
  dictionary_appendatoms(d, ps_bgcolor, 4, white);
  dictionary_appendlong(d, ps_noedit, 1);
  dictionary_appendlong(d, ps_presentation, 0);
  dictionary_appendsym(d, ps_toolbarid, ps_);
  t_atom a;
  atom_setobj(&a, d);
  auto *p = static_cast<t_object *>(object_new_typed(ps_nobox, ps_jpatcher, 1, &a));
  // Freed before the result is tested, so the dictionary is released whether or not the patcher
  // could be made.
  freeobject(reinterpret_cast<t_object *>(d));
  if (!p) return nullptr;
  object_attr_setlong(p, ps_locked, 1);
  object_attr_setlong(p, ps_enablehscroll, 0);
  object_attr_setlong(p, ps_enablevscroll, 0);
  return p;
}

void keepRect(t_tapcontroller *x) {
  t_rect r{};
  // A failed read or an empty size leaves the earlier rectangle alone, so the next window does not
  // open with no area.
  if (x->view && patcherview_get_rect(x->view, &r) == KERR_NONE && r.width > 0 && r.height > 0) {
    g_rect[0] = r.x;
    g_rect[1] = r.y;
    g_rect[2] = r.width;
    g_rect[3] = r.height;
  }
}

// Drops the attachments and pointers but frees nothing. A caller that still has to free the
// patcher must save its pointer first.
void forget(t_tapcontroller *x) {
  if (x->view) object_detach_byptr(x, x->view);
  if (x->patcher) object_detach_byptr(x, x->patcher);
  x->view = x->patcher = x->viewer = nullptr;
}

// Runs from the low-priority queue because the controller is still inside its own notification
// when it decides to go.
void controllerFreeLater(t_tapcontroller *x, t_symbol *, long, t_atom *) { freeobject(&x->ob); }

void *controllerNotify(t_tapcontroller *x, t_symbol *, t_symbol *msg, t_object *sender, void *) {
  if (!sender || (msg != ps_free && msg != ps_willfree)) return nullptr;
  if (sender == x->view) {
    // Closing the window ends the view but not the patcher: the position is read while the view
    // pointer is still held, and tapcontroller_show can later open the same patcher again.
    keepRect(x);
    object_detach_byptr(x, x->view);
    x->view = nullptr;
  } else if (sender == x->patcher) {
    keepRect(x);
    // The patcher is already being freed, so its pointer is cleared here to keep controllerFree
    // from freeing it a second time. Clearing g_controller lets the next show build a new window
    // at once, before the old controller is freed.
    forget(x);
    if (g_controller == x) g_controller = nullptr;
    defer_low(x, asMethod(controllerFreeLater), nullptr, 0, nullptr);
  }
  return nullptr;
}

void controllerFree(t_tapcontroller *x) {
  if (g_controller == x) g_controller = nullptr;
  // Kept aside because forget clears the field. Detaching before the free also means the patcher's
  // own ps_free no longer comes back to this controller.
  t_object *p = x->patcher;
  forget(x);
  if (x->widths) freeobject(reinterpret_cast<t_object *>(x->widths));
  x->widths = nullptr;
  if (p) freeobject(p);
}

void *controllerUpdateCommand(t_tapcontroller *x, t_symbol *command, t_atom_long *flag) {
  if (flag) *flag = 1;
  return (void *)(t_ptr_int)object_commandenabled(x, command);
}

t_tapcontroller *makeController() {
  auto *x = static_cast<t_tapcontroller *>(object_alloc(g_controllerClass));
  if (!x) return nullptr;
  x->patcher = newWindowPatcher();
  if (!x->patcher) {
    freeobject(&x->ob);
    return nullptr;
  }
  object_attach_byptr_register(x, x->patcher, ps_nobox);
  x->widths = readWidths();
  t_symbol *font = preferences_getsystemfontname();
  // The box starts at the patcher's origin with the window's width and height. Making it runs
  // viewerNew, which fills in the rows and sets g_viewer. A failure is reported, yet the
  // controller is kept and the window can still open.
  x->viewer = newobject_sprintf(x->patcher,
                                "@zelclass tapviewer @patching_rect %.6f %.6f %.6f %.6f @fontname %s \t\t@fontsize 14. "
                                "@rowheight 21. @frgba .97 .97 .89 1.0 @brgba 1.0 1.0 1.0 1.0",
                                0.0, 0.0, g_rect[2], g_rect[3], font ? font->s_name : "Arial");
  if (!x->viewer) object_error(&x->ob, "could not make tapviewer");
  return x;
}

// ---- the preference

t_zel_err rectGet(t_object *, t_object *, long *argc, t_atom **argv) {
  if (!argc || !argv) return KERR_GENERIC;
  char allocated = 0;
  if (atom_alloc_array(4, argc, argv, &allocated) != KERR_NONE || *argc < 4) return KERR_GENERIC;
  // An open window may have been moved since the rectangle was last kept, so it is read again
  // before being reported.
  if (g_controller && g_controller->view) keepRect(g_controller);
  for (int i = 0; i < 4; ++i) atom_setfloat(*argv + i, g_rect[i]);
  *argc = 4;
  return KERR_NONE;
}

t_zel_err rectSet(t_object *, t_object *, long argc, t_atom *argv) {
  if (argc < 4 || !argv) return KERR_NONE;
  // All four types are checked before anything is stored, so three numbers and a symbol leave the
  // rectangle untouched. Unsuitable input is ignored without an error.
  for (int i = 0; i < 4; ++i)
    if (argv[i].a_type != atomtype_long && argv[i].a_type != atomtype_float) return KERR_NONE;
  for (int i = 0; i < 4; ++i) g_rect[i] = atom_getfloat(argv + i);
  return KERR_NONE;
}

template <typename F>
void cant(t_class *c, F f, const char *name) {
  class_addmethod(c, asMethod(f), name, atomtype_cant, 0);
}

void viewerAddRow(t_wiretap *x) {
  if (g_viewer) addRow(g_viewer, x);
}

void viewerRedrawAll() {
  // With no view open there is nothing to redraw, even though the viewer and its rows may still
  // exist.
  if (g_controller && g_controller->view && g_viewer && g_viewer->dv) jdataview_redrawrow(g_viewer->dv, nullptr);
}

}  // namespace

t_object *currentViewer() { return g_viewer ? &g_viewer->box.ob : nullptr; }

t_object *viewerDataview(t_object *viewer) {
  // The class is compared before the cast, so an object of another kind gives null instead of
  // being read as a viewer.
  auto *v = viewer && g_viewerClass && object_class(viewer) == g_viewerClass ? reinterpret_cast<t_tapviewer *>(viewer)
                                                                            : nullptr;
  return v ? v->dv : nullptr;
}

t_object *windowPatcher() { return g_controller ? g_controller->patcher : nullptr; }

namespace {

void viewerInitClasses() {
  // The row class has neither a new nor a free method: addRow fills its objects in and displayDrop
  // undoes that before freeing them.
  t_class *d = class_new("tapdisplay", nullptr, nullptr, sizeof(t_tapdisplay), nullptr, 0);
  cant(d, displayNotify, "notify");
  class_register(ps_nobox, d);
  g_display = d;

  t_class *c = class_new("tapviewer", asMethod(viewerNew), asMethod(viewerFree), sizeof(t_tapviewer), nullptr,
                         atomtype_gimme, 0);
  c->flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(c, kClassFlags);
  cant(c, viewerNotify, "notify");
  cant(c, viewerNewView, "newpatcherview");
  cant(c, viewerFreeView, "freepatcherview");
  cant(c, viewerContainerSize, "containersizechange");
  cant(c, cellText, "getcelltext");
  cant(c, cellValue, "getcellvalue");
  cant(c, cellMenu, "getcellmenu");
  cant(c, rowObject, "getrowobject");
  cant(c, nothing, "selected");
  cant(c, nothing, "unselected");
  cant(c, numberPaint, "number_paint");
  cant(c, rowComponent, "number_rowcomponent");
  cant(c, numberSetValue, "number_setvalue");
  cant(c, rowComponent, "action_rowcomponent");
  cant(c, actionSetValue, "action_setvalue");
  cant(c, columnClue, "columnclue");
  class_addattr(c, attr_offset_new("dv", ps_object, attrflag_set_closed | attrflag_user_set_closed, nullptr, nullptr,
                                   (long)offsetof(t_tapviewer, dv)));
  struct Colour {
    const char *name, *def;
    size_t offset;
  };
  for (const Colour &k : {Colour{"brgba", "1. 1. 1. 1.", offsetof(t_tapviewer, brgba)},
                          Colour{"frgba", "0.95 0.95 0.95 1.", offsetof(t_tapviewer, frgba)},
                          Colour{"frgba2", "0.65 0.67 0.75 1.", offsetof(t_tapviewer, frgba2)}}) {
    class_addattr(c, attr_offset_array_new(k.name, ps_float64, 4, 0, asMethod(jgraphics_attr_getrgba),
                                           asMethod(jgraphics_attr_setrgba), 0, (long)k.offset));
    class_attr_addattr_parse(c, k.name, "default", ps_float64, 0, k.def);
    class_attr_addattr_parse(c, k.name, "paint", ps_long, 0, "1");
  }
  class_addattr(c,
                attr_offset_new("rowheight", ps_float64, 0, nullptr, nullptr, (long)offsetof(t_tapviewer, rowheight)));
  class_attr_addattr_parse(c, "rowheight", "default", ps_float64, 0, "18");
  class_attr_addattr_parse(c, "patching_rect", "default", ps_float64, 0, "0. 0. 200. 200.");
  class_register(ps_box, c);
  g_viewerClass = c;

  t_class *k = class_new("tapcontroller", nullptr, asMethod(controllerFree), sizeof(t_tapcontroller), nullptr, 0);
  cant(k, controllerNotify, "notify");
  zel::class_addupdatecommand(k, controllerUpdateCommand);
  class_register(ps_nobox, k);
  g_controllerClass = k;

  preferences_define("tapwindow_rect", "atom", "Wiretap Window Location", "rect", "Windows", 0, asMethod(rectGet),
                     asMethod(rectSet), PREFERENCES_HIDDEN);
  // Puts the function's address in the symbol, so a caller that knows just the symbol can reach
  // it. It is not an object, whatever its type here says, and must be cast back to a function
  // before use.
  ps_tapcontroller_show->s_thing = reinterpret_cast<t_object *>(tapcontroller_show);
}

// An attribute's value as the inspector writes it ("" without one).
std::string attrText(t_object *x, t_symbol *name) {
  long length = 0;
  char *text = nullptr;
  std::string out;
  if (object_attr_gettext(x, name, &length, &text) == KERR_NONE && text) out = text;
  // The buffer is released even when the call reported an error, as long as one was handed over.
  if (text) sysmem_freeptr(text);
  return out;
}

const WindowCalls kWindowCalls = {viewerAddRow, viewerRedrawAll, viewerInitClasses, attrText};

// The variable exists for its initialiser, which hands the call table over while the program's
// static objects are being set up. The table must stay defined above it.
const bool g_handedOver = [] {
  set_window_calls(&kWindowCalls);
  return true;
}();

}  // namespace

}  // namespace zel::tools::wiretap

using namespace zel::tools::wiretap;

extern "C" void tapcontroller_show(void) {
  // The classes are set up on first use, since makeController needs them.
  if (!g_controllerClass) wiretap_initclass();
  if (!g_controller) g_controller = makeController();
  t_tapcontroller *x = g_controller;
  if (!x || !x->patcher) return;
  // Saved widths are applied just before the first view opens. A window already showing keeps the
  // widths the user has dragged. The last test makes sure that g_viewer is the box in this window
  // and not some other viewer.
  if (!jpatcher_get_firstview(x->patcher) && x->widths && g_viewer && g_viewer->dv &&
      x->viewer == &g_viewer->box.ob)
    jdataview_restorecolumnwidths(g_viewer->dv, x->widths);
  object_method(x->patcher, ps_vis);
  t_object *view = jpatcher_get_firstview(x->patcher);
  // Reopening creates a different view, so the attachment moves to it. Without this,
  // controllerNotify would not hear it close and its position would not be kept.
  if (view && view != x->view) {
    if (x->view) object_detach_byptr(x, x->view);
    x->view = view;
    object_attach_byptr_register(x, view, ps_nobox);
  }
  if (view) object_attr_setobj(view, ps_owner, &x->ob);
}
