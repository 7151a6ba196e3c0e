// The parameter banks window. The table "param_banks_windata" shows a
// hub's bank records (the row reference is the record); an edit is sent on
// as "bankschanged" with a copy of the bank, and the table changes only
// when the hub announces the stored banks ("addsomerows", "newbank",
// "editbank", "deletebank" to the controller "param_banks_window"). The
// window patcher's attributes are dictionary entries, never parsed text.
#include "tools/parameters/param_banks_window.h"
#include "tools/parameters/param_windows_internal.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "dataview/jdataview.h"
#include "zel/host/owner_methods.h"
#include "zel/host/param_banks.h"
#include "zel/host/param_hub.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jcolor.h"
#include "zel/jpatcher_script.h"
#include "zel/patcherview.h"

namespace zel::tools::parameters {
namespace {

using zel::parameters::t_param_bank;
using zel::parameters::t_param_hub;

// Builds a table of banks inside its own patcher window and keeps it in step with a hub through
// notifications. The window object creates the patcher, then the table and the view, and watches
// all of them and the hub. An edited cell travels from tableSetValue through windowNotify to
// whoever listens to the window, and rows change later through addSomeRows, newBank, editBank or
// deleteBank. Toolbar commands go straight to the hub in the same one-way manner. When the patcher
// or the hub goes, the window lets go of its pointers first and is freed later from the
// low-priority queue.
constexpr t_atom_ulong kClassFlags = 8192;
constexpr t_atom_long kText = 2, kMenu = 5;
constexpr int kSlots = 8;
// The slot menu's parameters: at most this many names after "--".
constexpr long kMenuNames = 511;
// The name column and eight slot columns need 150 + 8 * 110 = 1030, which fits in the width of
// 1050.
constexpr t_rect kDefaultRect{50, 100, 1050, 300};
// Room for a bank's name and a long parameter name in the default window.
constexpr t_atom_long kNameWidth = 150, kSlotWidth = 110;

// Shared by all banks windows: windowNotify stores the rectangle of a closing window here, and the
// next window opens with it.
t_rect g_saved = kDefaultRect;
// Both class pointers are set at the end of registration and serve as the class test before an
// object is cast to one of the structs below.
t_class *g_window = nullptr;
t_class *g_table = nullptr;

// The box must stay the first member, because the code passes and casts the same pointer as a
// plain object.
struct t_bankstable {
  t_jbox box;
  // The window that made the table. It is set through the "owner" attribute after the window is
  // shown, so code that follows it has to accept null.
  t_object *owner;
  t_object *dv;
  // Read once in initTable; the attribute has no setter, so a later change does not reach the data
  // view.
  double rowheight;
  char reporting;  // set while an edit is being reported
};

// Every pointer here is watched by attachment and set to null when its object goes, so each use
// tests it first. Only the patcher is freed by this object; the table lives in the patcher, and
// the hub belongs to others.
struct t_bankswindow {
  t_object ob;
  t_object *patcher;
  t_object *view;
  t_object *table;
  t_object *hub;
};

// The slot of a column "param1" to "param8", or -1.
int slotOf(t_symbol *column) {
  int n = 0;
  // Column names count from 1 and slots from 0, so "param1" gives slot 0 and "param8" gives slot
  // 7.
  if (!column || std::sscanf(column->s_name, "param%d", &n) != 1 || n < 1 || n > kSlots) return -1;
  char text[16];
  // The scan alone would accept "param03" or "param3x". Writing the number back as "param3" and
  // comparing the whole text rejects both.
  std::snprintf(text, sizeof text, "param%d", n);
  return std::strcmp(text, column->s_name) == 0 ? n - 1 : -1;
}

t_param_bank *bankOf(void *row) { return static_cast<t_param_bank *>(row); }

bool empty(t_symbol *s) { return !s || !s->s_name[0]; }

// ---- the table ----

void copyText(char *buf, long size, const char *text) {
  if (buf && size > 0) std::snprintf(buf, (size_t)size, "%s", text);
}

// A bank without a name is shown by its position counted from 1, so index 0 reads "Bank 1". An
// empty slot reads "-", and a column that is neither the name nor a slot reads "INVALID".
void tableCellText(t_bankstable *, t_symbol *column, void *row, char *buf, long size) {
  t_param_bank *b = bankOf(row);
  if (!b) return copyText(buf, size, "");
  if (column == ps_bankname) {
    if (!empty(b->name)) return copyText(buf, size, b->name->s_name);
    return (void)std::snprintf(buf, (size_t)size, "Bank %ld", (long)b->index + 1);
  }
  const int slot = slotOf(column);
  if (slot < 0) return copyText(buf, size, "INVALID");
  copyText(buf, size, empty(b->slots[slot]) ? "-" : b->slots[slot]->s_name);
}

// Answers with exactly one symbol whatever the row or column, and writes nothing when either
// output pointer is null.
void tableCellValue(t_bankstable *, t_symbol *column, void *row, t_atom_long *count, t_atom *out) {
  if (!count || !out) return;
  *count = 1;
  t_param_bank *b = bankOf(row);
  const int slot = slotOf(column);
  if (b && column == ps_bankname) {
    // Only a null name is replaced, and by the bare index counted from 0: the bank shown as "Bank
    // 3" gives "2" here. A name that is set but empty is returned as it is.
    char text[32];
    std::snprintf(text, sizeof text, "%ld", (long)b->index);
    atom_setsym(out, b->name ? b->name : gensym(text));
  } else if (b && slot >= 0) {
    atom_setsym(out, b->slots[slot] ? b->slots[slot] : ps_dash);
  } else {
    atom_setsym(out, ps_empty);
  }
}

// The class test keeps another kind of owner from being read as a window. The result is null
// before the owner is set and after the hub has gone.
t_object *hubOf(t_bankstable *x) {
  auto *w = x->owner && g_window && object_class(x->owner) == g_window ? reinterpret_cast<t_bankswindow *>(x->owner)
                                                                       : nullptr;
  return w ? w->hub : nullptr;
}

void tableCellMenu(t_bankstable *x, t_symbol *column, void *, t_atom_long *count, t_atom *items, char **enabled,
                   t_atom_long *ticked) {
  if (ticked) *ticked = -1;
  // The count carries the room in the item array on the way in and the number of items on the way
  // out, so it is read before it is cleared. The early return then leaves an empty menu.
  const t_atom_long room = count ? *count : 0;
  if (count) *count = 0;
  if (!count || !items || slotOf(column) < 0 || room < 1) return;
  long n = 0;
  // The first item stands for no parameter; tableSetValue turns it into the dash that an empty
  // slot stores.
  atom_setsym(&items[n++], ps_sign_dash_dash);
  t_param_hub *h = zel::parameters::param_hub_cast(hubOf(x));
  zel::parameters::ParamSet *s = h ? zel::parameters::param_hub_current(h) : nullptr;
  for (auto *r : zel::parameters::param_hub_items(s ? s->list : nullptr)) {
    // The count includes the leading "--", so a full menu has 512 items. With room for 4 the loop
    // stops after three names.
    if (n > kMenuNames || n >= room) break;
    // A parameter without a long name still takes up an item, and choosing it empties the slot.
    atom_setsym(&items[n++], r && !empty(r->longname) ? r->longname : ps_sign_dash_dash);
  }
  *count = n;
  if (enabled) *enabled = nullptr;
}

t_atom_long tableCellEditable(t_bankstable *, t_symbol *, void *) { return 1; }

void tableCellTextColor(t_bankstable *, t_symbol *, void *row, t_jrgba *colour) {
  t_param_bank *b = bankOf(row);
  // Only the colour marks a placeholder bank; tableCellEditable lets its cells be edited like the
  // others. The colour handed in is left alone for normal banks.
  if (b && colour && b->placeholder) jcolor_getcolor(ps_inspector_disabled_text, colour, colour);
}

void *tableRowObject(t_bankstable *, void *row) { return row; }

void tableRowComponent(t_bankstable *, t_symbol *column, void *, t_atom_long *type, t_atom_long *options, t_symbol **) {
  if (type) *type = column == ps_bankname ? kText : kMenu;
  if (options) *options = 0;
}

// Clears the flag however the report ends.
struct Reporting {
  explicit Reporting(char &flag) : flag_(flag) { flag_ = 1; }
  ~Reporting() { flag_ = 0; }
  // A reference into the table, so the table has to outlive this object.
  char &flag_;
};

void tableSetValue(t_bankstable *x, t_symbol *column, void *row, long count, t_atom *argv) {
  t_param_bank *b = bankOf(row);
  // An edit that arrives while another is being reported is dropped, which stops a listener's
  // reaction from starting a second report.
  if (x->reporting || !b) return;
  // The edit is made on a copy, so the hub's record and the visible row stay as they are until the
  // hub announces the result.
  t_param_bank copy = *b;
  t_symbol *given = count > 0 && atom_gettype(argv) == atomtype_sym ? atom_getsym(argv) : nullptr;
  if (column == ps_bankname) {
    copy.name = given ? given : ps_;
  } else if (int slot = slotOf(column); slot >= 0) {
    // An empty text, a value that is no symbol and the menu's "--" all clear the slot to the same
    // dash.
    copy.slots[slot] = empty(given) || given == ps_sign_dash_dash ? ps_dash : given;
  } else {
    return;
  }
  Reporting reporting(x->reporting);
  // The copy lives on this call's stack, so a listener that wants to keep it must copy it before
  // returning.
  object_notify(x, ps_bankschanged, &copy);
}

// Serves both selecting and unselecting. The toolbar has to be asked again because removeEnabled
// depends on the selection.
void tableSelected(t_bankstable *x) {
  auto *w = x->owner && g_window && object_class(x->owner) == g_window ? reinterpret_cast<t_bankswindow *>(x->owner)
                                                                       : nullptr;
  if (w && w->view) object_method(w->view, ps_invalidatetoolbar);
}

void initTable(t_bankstable *x) {
  x->dv = jdataview_new();
  if (!x->dv) return;
  jdataview_setclient(x->dv, &x->box.ob);
  jdataview_setautosizeright(x->dv, 1);
  jdataview_setautosizebottom(x->dv, 1);
  jdataview_setheight(x->dv, (t_atom_long)x->rowheight);
  jdataview_setcolumnheadercluemsg(x->dv, ps_columnclue);
  param_windows_linkcolours(x->dv);
  t_jcolumn *c = jdataview_addcolumn(x->dv, ps_bankname, nullptr);
  jcolumn_setlabel(c, gensym_tr("Name"));
  jcolumn_setwidth(c, kNameWidth);
  for (int i = 1; i <= kSlots; ++i) {
    char name[16], label[8];
    // These names must keep the form that slotOf accepts; the header shows just the number.
    std::snprintf(name, sizeof name, "param%d", i);
    std::snprintf(label, sizeof label, "%d", i);
    c = jdataview_addcolumn(x->dv, gensym(name), nullptr);
    jcolumn_setlabel(c, gensym(label));
    jcolumn_setwidth(c, kSlotWidth);
  }
  // Every column, the name included, gets the same three messages, so the handlers tell columns
  // apart by the symbol they receive. The messages must match the names registered in
  // initTableClass.
  for (t_atom_long i = 0, n = jdataview_getnumcolumns(x->dv); i < n; ++i) {
    t_jcolumn *col = jdataview_getnthcolumn(x->dv, i);
    jcolumn_setrowcomponentmsg(col, ps_banks_rowcomponent);
    jcolumn_setvaluemsg(col, ps_banks_setvalue, nullptr, nullptr);
    jcolumn_setcelltextcolormsg(col, ps_getcelltextcolor);
  }
  object_attach_byptr_register(x, x->dv, ps_nobox);
}

void *tableNew(t_symbol *, long argc, t_atom *argv) {
  return param_windows_newtable<t_bankstable>(g_table, argc, argv, initTable);
}

void *tableNotify(t_bankstable *x, t_symbol *, t_symbol *msg, t_object *sender, void *) {
  if (msg == ps_free && sender) object_detach_byptr(x, sender);
  return nullptr;
}

void initTableClass() {
  t_class *c = class_new("param_banks_windata", asMethod(tableNew), asMethod(param_windows_freetable<t_bankstable>), sizeof(t_bankstable), nullptr,
                         atomtype_gimme, 0);
  c->flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(c, kClassFlags);
  // Registered as "cant", these methods can be called from code with typed pointers but not by a
  // message typed in a patcher.
  auto cant = [c](auto f, const char *name) { class_addmethod(c, asMethod(f), name, atomtype_cant, 0); };
  param_windows_addviewmethods<t_bankstable>(c);
  cant(tableNotify, "notify");
  cant(tableCellText, "getcelltext");
  cant(tableCellMenu, "getcellmenu");
  cant(tableCellValue, "getcellvalue");
  cant(tableCellEditable, "getcelleditable");
  cant(tableCellTextColor, "getcelltextcolor");
  cant(tableRowObject, "getrowobject");
  cant(tableRowComponent, "banks_rowcomponent");
  cant(tableSetValue, "banks_setvalue");
  cant(tableSelected, "selectedrow");
  cant(tableSelected, "unselected");
  class_addattr(c, attr_offset_new("owner", ps_object, 0, nullptr, nullptr, (long)offsetof(t_bankstable, owner)));
  class_addattr(c,
                attr_offset_new("rowheight", ps_float64, 0, nullptr, nullptr, (long)offsetof(t_bankstable, rowheight)));
  class_register(ps_box, c);
  g_table = c;
}

// ---- the controller ----

t_object *dataview(t_bankswindow *x) {
  auto *t = x->table && g_table && object_class(x->table) == g_table ? reinterpret_cast<t_bankstable *>(x->table)
                                                                     : nullptr;
  return t ? t->dv : nullptr;
}

t_symbol *titleFor(t_object *hub) {
  t_object *patcher = static_cast<t_object *>(object_method(hub, ps_getowner));
  t_symbol *name = patcher ? jpatcher_get_name(patcher) : nullptr;
  // The title uses the patcher's name, then the name of the hub's plug device, and "[unknown]" if
  // both are missing.
  if (empty(name)) {
    t_param_hub *h = zel::parameters::param_hub_cast(hub);
    if (h && h->plugdevice && object_attr_get(h->plugdevice, ps_name))
      name = object_attr_getsym(h->plugdevice, ps_name);
  }
  if (empty(name)) name = gensym("[unknown]");
  std::string format = gensym_tr("Parameter Banks in %s")->s_name;
  // The name is put in by search and replace instead of printf, so a translated format without
  // "%s" just gives a title without the name.
  const size_t at = format.find("%s");
  if (at != std::string::npos) format.replace(at, 2, name->s_name);
  return gensym(format.c_str());
}

t_object *newWindowPatcher(t_object *hub) {
  t_dictionary *d = param_windows_attributes(g_saved, titleFor(hub), t_jrgba{1, 1, 1, 1}, ps_parameterbankswindow);
  if (!d) return nullptr;
  t_object *p = param_windows_newpatcher(d);
  // The dictionary belongs to this function and is freed whether or not a patcher came of it.
  freeobject(reinterpret_cast<t_object *>(d));
  return p;
}

void *windowNew(t_symbol *, long argc, t_atom *argv) {
  t_object *hub = argc > 0 ? static_cast<t_object *>(atom_getobj(argv)) : nullptr;
  if (!zel::parameters::param_hub_cast(hub)) return nullptr;
  auto *x = static_cast<t_bankswindow *>(object_alloc(g_window));
  if (!x) return nullptr;
  x->hub = hub;
  x->patcher = newWindowPatcher(hub);
  if (!x->patcher) {
    freeobject(&x->ob);
    return nullptr;
  }
  object_attach_byptr_register(x, x->patcher, ps_nobox);
  // The table starts at the size of the saved rectangle, so it fills the new window.
  x->table = newobject_sprintf(x->patcher,
                               "@zelclass param_banks_windata @patching_rect 0. 0. %.6f %.6f @fontname Arial "
                               "@fontsize 12. @rowheight 18.",
                               g_saved.width, g_saved.height);
  if (x->table) object_attach_byptr_register(x, x->table, ps_nobox);
  object_method(x->patcher, ps_vis);
  // The view is asked for after the patcher has been made visible, since a patcher that is not
  // shown may have none.
  x->view = jpatcher_get_firstview(x->patcher);
  if (x->table) object_attr_setobj(x->table, ps_owner, &x->ob);
  if (x->view) {
    object_attr_setobj(x->view, ps_owner, &x->ob);
    object_attach_byptr_register(x, x->view, ps_nobox);
  }
  object_attach_byptr_register(x, hub, ps_nobox);
  return x;
}

// Detaches before clearing, so no later notification from these objects reaches the window. It
// frees nothing.
void forget(t_bankswindow *x) {
  if (x->table) object_detach_byptr(x, x->table);
  if (x->view) object_detach_byptr(x, x->view);
  if (x->patcher) object_detach_byptr(x, x->patcher);
  x->table = x->view = x->patcher = nullptr;
}

void windowFree(t_bankswindow *x) {
  if (x->hub) object_detach_byptr(x, x->hub);
  x->hub = nullptr;
  // The pointer is kept because forget clears it. The patcher is freed after the detach, so its
  // "free" message does not come back to a window that is itself being freed.
  t_object *p = x->patcher;
  forget(x);
  if (p) freeobject(p);
}

void freeLater(t_bankswindow *x, t_symbol *, short, t_atom *) { freeobject(&x->ob); }

void addSomeRows(t_bankswindow *x, t_linklist *banks) {
  t_object *dv = dataview(x);
  if (!dv) return;
  // The list replaces the rows, so announcing the same banks twice does not double them.
  jdataview_clear(dv);
  for (t_param_bank *b : zel::parameters::param_hub_items<t_param_bank>(banks)) jdataview_addrow(dv, b);
}

void clearRows(t_bankswindow *x) {
  if (t_object *dv = dataview(x)) jdataview_clear(dv);
}

void newBank(t_bankswindow *x, t_atom_long index, t_param_bank *b) {
  if (t_object *dv = dataview(x); dv && b) jdataview_insertrow(dv, index, b);
}

void deleteBank(t_bankswindow *x, t_atom_long index) {
  t_object *dv = dataview(x);
  if (!dv) return;
  const t_atom_long rows = jdataview_getnumrows(dv);
  // An index outside the current rows is ignored.
  if (index < 0 || index >= rows) return;
  if (rows == 1) return jdataview_clear(dv);
  t_atom_long n = 0;
  // The row is found by its position and deleted by the reference stored there, so the caller does
  // not need the old record. Position and bank index agree only while the rows stand in bank
  // order.
  void **all = jdataview_section_getallrows(dv, jdataview_getnthsection(dv, 0), &n);
  if (all && index < n) jdataview_deleterow(dv, all[index]);
  sysmem_freeptr(all);
}

void editBank(t_bankswindow *x, t_atom_long index, t_param_bank *b) {
  // Deleting first makes the index right for the insertion: for row 2 of five, four remain and the
  // new one goes in at 2. With a null bank the row is just removed.
  deleteBank(x, index);
  newBank(x, index, b);
}

void *windowNotify(t_bankswindow *x, t_symbol *, t_symbol *msg, t_object *sender, void *data) {
  if (!sender) return nullptr;
  if (msg == ps_bankschanged && sender == x->table) {
    object_notify(x, ps_bankschanged, data);
  } else if (msg == ps_free || msg == ps_willfree) {
    if (sender == x->patcher) {
      t_rect r{};
      // The rectangle must be read before forget clears the view. If the view has already gone, or
      // reports no width, the earlier rectangle stays.
      if (x->view && patcherview_get_rect(x->view, &r) == KERR_NONE && r.width > 0) g_saved = r;
      forget(x);
      // Freeing waits because this runs inside the patcher's own notification. Since forget has
      // cleared the patcher pointer, windowFree will not free it a second time.
      defer_low(x, asMethod(freeLater), nullptr, 0, nullptr);
    } else if (sender == x->hub) {
      // The rows are the hub's bank records, freed with it: none is shown
      // (or painted) while the window waits to close.
      clearRows(x);
      object_detach_byptr(x, x->hub);
      x->hub = nullptr;
      // The patcher pointer is still set here, so the delayed free also closes the window.
      defer_low(x, asMethod(freeLater), nullptr, 0, nullptr);
    } else if (sender == x->view) {
      object_detach_byptr(x, x->view);
      x->view = nullptr;
    } else if (sender == x->table) {
      object_detach_byptr(x, x->table);
      x->table = nullptr;
    }
  }
  return nullptr;
}

void *getViewer(t_bankswindow *x, t_object **out) {
  if (out) *out = x->table;
  return x->table;
}
void *getPatcherView(t_bankswindow *x) { return x->view; }

void *updateCommand(t_bankswindow *x, t_symbol *command, t_atom_long *flag) {
  if (flag) *flag = 1;
  return (void *)(t_ptr_int)object_commandenabled(x, command);
}

// The selected banks' indexes, in row order.
std::vector<t_atom_long> selectedIndexes(t_bankswindow *x) {
  std::vector<t_atom_long> out;
  t_object *dv = dataview(x);
  // The list of rows ends with a null entry and is released here. The index comes from the bank
  // record, not from the row's position.
  void **rows = dv && x->view ? jdataview_getselectedrowsforview(dv, x->view) : nullptr;
  for (void **r = rows; r && *r; ++r) out.push_back(bankOf(*r)->index);
  sysmem_freeptr(rows);
  return out;
}

t_zel_err addBankCommand(t_bankswindow *x, t_symbol *, long, t_atom *, t_atom *) {
  if (!x->hub) return KERR_NONE;
  std::vector<t_atom_long> selected = selectedIndexes(x);
  // The new bank goes after the first selected one: with banks 2 and 4 selected the position is 3.
  // Without a selection -1 is passed on.
  const t_atom_long at = selected.empty() ? -1 : selected.front() + 1;
  zel::parameters::param_banks_newbank(x->hub, nullptr, at, ps_, 0, nullptr);
  return KERR_NONE;
}

t_zel_err removeBankCommand(t_bankswindow *x, t_symbol *, long, t_atom *, t_atom *) {
  if (!x->hub) return KERR_NONE;
  // The indexes are collected before the first deletion, because the hub's announcements can
  // change the rows during the loop. With 1 and 3 selected, 3 goes first and 1 is still correct.
  std::vector<t_atom_long> selected = selectedIndexes(x);
  // From the last, so the indexes still to go stay where they were.
  for (auto it = selected.rbegin(); it != selected.rend(); ++it) zel::parameters::param_banks_deletebank(x->hub, nullptr, *it);
  return KERR_NONE;
}

// Undo and redo belong to the patcher that holds the hub, not to this window's patcher, so they
// are sent to that patcher's first view.
t_object *hubView(t_bankswindow *x) {
  t_object *patcher = x->hub ? static_cast<t_object *>(object_method(x->hub, ps_getowner)) : nullptr;
  return patcher && object_classname(patcher) == ps_jpatcher ? jpatcher_get_firstview(patcher) : nullptr;
}

// Carried out as the view's own command, with its answer.
t_zel_err undoCommand(t_bankswindow *x, t_symbol *s, long argc, t_atom *argv, t_atom *rv) {
  t_object *view = hubView(x);
  if (!view) return KERR_NONE;
  // The command's own symbol is passed on, which lets one method serve both undo and redo.
  return object_method_typed(view, s, argc, argv, rv);
}

long alwaysEnabled(t_bankswindow *, t_symbol *) { return 1; }
long removeEnabled(t_bankswindow *x, t_symbol *) { return selectedIndexes(x).empty() ? 0 : 1; }
long undoEnabled(t_bankswindow *x, t_symbol *s) {
  t_object *view = hubView(x);
  return view ? object_commandenabled(view, s) : 0;
}

void initWindowClass() {
  t_class *c = class_new("param_banks_window", asMethod(windowNew), asMethod(windowFree), sizeof(t_bankswindow),
                         nullptr, atomtype_gimme, 0);
  auto cant = [c](auto f, const char *name) { class_addmethod(c, asMethod(f), name, atomtype_cant, 0); };
  cant(windowNotify, "notify");
  cant(addSomeRows, "addsomerows");
  cant(clearRows, "clear");
  cant(newBank, "newbank");
  cant(deleteBank, "deletebank");
  cant(editBank, "editbank");
  cant(getViewer, "getviewer");
  cant(getPatcherView, "getpatcherview");
  zel::class_addupdatecommand(c, updateCommand);
  class_addcommand(c, asMethod(addBankCommand), asMethod(alwaysEnabled), nullptr, "addbank");
  class_addcommand(c, asMethod(removeBankCommand), asMethod(removeEnabled), nullptr, "removebank");
  class_addcommand(c, asMethod(undoCommand), asMethod(undoEnabled), nullptr, "undo");
  class_addcommand(c, asMethod(undoCommand), asMethod(undoEnabled), nullptr, "redo");
  class_register(ps_nobox, c);
  g_window = c;
}

}  // namespace

t_rect param_banks_window_saved_rect() { return g_saved; }
void param_banks_window_set_saved_rect(const t_rect &r) { g_saved = r; }

t_object *param_banks_windata_dataview(t_object *table) {
  auto *t = table && g_table && object_class(table) == g_table ? reinterpret_cast<t_bankstable *>(table) : nullptr;
  return t ? t->dv : nullptr;
}

}  // namespace zel::tools::parameters

extern "C" void param_banks_window_initclass(void) {
  using namespace zel::tools::parameters;
  // The pointers guard against registering twice, so calling this again does nothing.
  if (!g_table) initTableClass();
  if (!g_window) initWindowClass();
}
