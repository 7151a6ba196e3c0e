// "jdatatest": columns "one" to "five" (text, numeric, custom paint, check
// box, row component), two sections holding the rows 1, 2 and 3, 4, and a
// box listener that posts the mouse passing over boxes of its patcher.
// The check states, the stored values, the kept sort record and the
// editability toggle are static: every "jdatatest" box shares them (it is
// a test box). Only rows 1 to 4 have stored states; any other row counts
// as 0 and stores nothing.
#include <cstdio>
#include <cstdlib>

#include "dataview/jdatatest.h"
#include "dataview/jdataview.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher_bulk.h"
#include "zel/zel.h"
#include "zel/host/method.h"
#include "zel/jcolor.h"

namespace zel::dataview {
namespace {

constexpr t_atom_ulong kClassFlags = 8192;
constexpr long kBoxFlags = 327;
constexpr long kRows = 4;

struct JDataTest {
  t_jbox box;
  void *outlet;
  t_object *dataview;
  t_atom_long lastrow;  // the highest row number in the view
  t_object *listening;  // the patcher it listens to
};

t_class *g_class = nullptr;

// Shared by every instance.
long s_checks[kRows];
t_atom s_values[2];  // rows 1 and 3
t_jdv_sortrec *s_sortrec = nullptr;
bool s_editable = true;

// The row number of a row reference, 0 outside 1 to 4.
long rowNumber(void *row) {
  const auto n = (t_atom_long)(t_ptr_int)row;
  return n >= 1 && n <= kRows ? (long)n : 0;
}

void *rowRef(t_atom_long n) { return (void *)(t_ptr_int)n; }

bool is(t_symbol *s, const char *name) { return s && s == gensym(name); }

void initDataView(JDataTest *x) {
  t_object *dv = x->dataview;
  jdataview_setclient(dv, &x->box.ob);
  jdataview_setcolumnheaderheight(dv, 40);
  jdataview_setoverridefocus(dv, 1);
  t_jcolumn *c = jdataview_addcolumn(dv, ps_one, nullptr);
  jcolumn_setlabel(c, ps_one);
  c = jdataview_addcolumn(dv, ps_two, nullptr);
  jcolumn_setlabel(c, ps_two);
  jcolumn_setnumeric(c, 1);
  jcolumn_setinitiallysorted(c, 1);
  c = jdataview_addcolumn(dv, ps_three, nullptr);
  jcolumn_setlabel(c, ps_three);
  jcolumn_setcustompaint(c, ps_paint3);
  jcolumn_setsortable(c, 0);
  jcolumn_sethideable(c, 1);
  c = jdataview_addcolumn(dv, ps_four, nullptr);
  jcolumn_setlabel(c, gensym("checked?"));
  jcolumn_setcheckbox(c, ps_check4);
  c = jdataview_addcolumn(dv, ps_five, nullptr);
  jcolumn_setlabel(c, ps_five);
  jcolumn_setrowcomponentmsg(c, ps_rowcomp5);
  jcolumn_setvaluemsg(c, ps_value5, nullptr, nullptr);
  jcolumn_setdraggable(c, 0);
  t_jdv_section *one = jdataview_newsection(dv, "section one", nullptr, nullptr, 1, 1);
  t_jdv_section *two = jdataview_newsection(dv, "section two", nullptr, nullptr, 1, 1);
  jdataview_addrowtosection(dv, one, rowRef(1));
  jdataview_addrowtosection(dv, one, rowRef(2));
  jdataview_addrowtosection(dv, two, rowRef(3));
  jdataview_addrowtosection(dv, two, rowRef(4));
}

void *jdatatestNew(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<JDataTest *>(object_alloc(g_class));
  if (!x) return nullptr;
  if (jbox_new(&x->box.ob, kBoxFlags, argc, argv) != KERR_NONE) {
    freeobject(&x->box.ob);
    return nullptr;
  }
  x->box.object = &x->box.ob;
  x->outlet = outlet_new(&x->box.ob, nullptr);
  x->lastrow = kRows;
  x->dataview = jdataview_new();
  if (x->dataview) initDataView(x);
  x->listening = jbox_get_patcher(&x->box.ob);
  if (x->listening) jpatcher_addboxlistener(x->listening, &x->box.ob);
  jbox_ready(&x->box.ob);
  return x;
}

void jdatatestFree(JDataTest *x) {
  if (x->listening) jpatcher_removeboxlistener(x->listening, &x->box.ob);
  if (x->dataview) freeobject(x->dataview);
  jbox_free(&x->box.ob);
}

void newPatcherView(JDataTest *x, t_object *pv) {
  if (x->dataview) jdataview_patchervis(x->dataview, pv, &x->box.ob);
}
void freePatcherView(JDataTest *x, t_object *pv) {
  if (x->dataview) jdataview_patcherinvis(x->dataview, pv);
}

void getCellText(JDataTest *, t_symbol *col, void *row, char *buf, long size) {
  if (!buf || size <= 0) return;
  const long r = rowNumber(row);
  if (is(col, "two"))
    std::snprintf(buf, (size_t)size, "%ld", 2 * r);
  else
    std::snprintf(buf, (size_t)size, "%d--%ld", is(col, "one") ? 1 : is(col, "three") ? 3 : 0, r);
}

void getCellValue(JDataTest *, t_symbol *col, void *row, t_atom_long *count, t_atom *a) {
  if (!count || !a) return;
  const long r = rowNumber(row);
  if (is(col, "two")) {
    atom_setlong(a, 2 * r);
  } else if (is(col, "four")) {
    atom_setlong(a, r ? s_checks[r - 1] : 0);
  } else if (is(col, "five") && (r == 1 || r == 3)) {
    *a = s_values[r == 1 ? 0 : 1];
  } else {
    return;
  }
  *count = 1;
}

void getCellColor(JDataTest *, t_symbol *col, void *, t_atom_long flag, t_jrgba *c) {
  if (!c) return;
  static const double tints[][3] = {{0.95, 0.93, 0.90}, {0.90, 0.95, 0.92}, {0.92, 0.92, 0.97}};
  const int i = is(col, "one") ? 0 : is(col, "two") ? 1 : 2;
  const double d = flag ? 0.05 : 0;
  jrgba_set(c, tints[i][0] - d, tints[i][1] - d, tints[i][2] - d, 1);
}

t_atom_long getCellEditable(JDataTest *, t_symbol *, void *row) {
  if ((t_atom_long)(t_ptr_int)row != 2) return 1;
  s_editable = !s_editable;
  return s_editable ? 1 : 0;
}

void paint3(JDataTest *, t_object *pv, t_symbol *, void *, long, long, double width, double height) {
  t_jgraphics *g = pv ? patcherview_get_jgraphics(pv) : nullptr;
  if (!g) return;
  jgraphics_set_source_rgba(g, 0.9, 0.9, 0.9, 1);
  jgraphics_rectangle(g, 5, 5, width - 10, height - 10);
  jgraphics_fill(g);
  jgraphics_set_source_rgba(g, 0, 0, 0, 1);
  jgraphics_set_line_width(g, 1);
  jgraphics_move_to(g, 0, 0);
  jgraphics_line_to(g, width, height);
  jgraphics_move_to(g, width, 0);
  jgraphics_line_to(g, 0, height);
  jgraphics_stroke(g);
}

void sortData(JDataTest *, t_symbol *, t_jdv_sortrec *rec) { s_sortrec = rec; }

// The comparison itself, called with two row references.
long sort3(void *a, void *b) {
  const auto ra = (t_atom_long)(t_ptr_int)a, rb = (t_atom_long)(t_ptr_int)b;
  if (s_sortrec && s_sortrec->direction == 0) return ra > rb;
  return ra < rb;
}

void check4(JDataTest *, t_symbol *, void *row, long count, t_atom *argv) {
  const long r = rowNumber(row);
  if (r && count >= 1 && argv && atom_gettype(argv) != atomtype_obj) s_checks[r - 1] = atom_getlong(argv) ? 1 : 0;
  freeObjectValues(count, argv);
}

void rowComp5(JDataTest *, t_symbol *, void *row, t_atom_long *type, t_atom_long *options, t_symbol **) {
  if (type) *type = rowNumber(row);
  if (options) *options = 0;
}

void value5(JDataTest *x, t_symbol *, void *row, long count, t_atom *argv) {
  const auto n = (t_atom_long)(t_ptr_int)row;
  if (n == 1 || n == 3) {
    if (count >= 1 && argv && atom_gettype(argv) != atomtype_obj) s_values[n == 1 ? 0 : 1] = argv[0];
    object_post(&x->box.ob, n == 1 ? "row one value5" : "row three value5");
  } else {
    object_post(&x->box.ob, "some other value row %lx", (unsigned long)n);
  }
  freeObjectValues(count, argv);
}

void addColumn(JDataTest *x, t_symbol *, long argc, t_atom *argv) {
  t_object *dv = x->dataview;
  if (!dv) return;
  char name[64];
  std::snprintf(name, sizeof name, "col %ld", (long)jdataview_getnumcolumns(dv) + 1);
  t_symbol *colname = argc > 0 && atom_gettype(argv) == atomtype_sym ? atom_getsym(argv) : gensym(name);
  t_symbol *label = argc > 1 && atom_gettype(argv + 1) == atomtype_sym ? atom_getsym(argv + 1) : colname;
  const t_atom_long width = argc > 2 ? atom_getlong(argv + 2) : 100;
  const t_atom_long minimum = argc > 3 ? atom_getlong(argv + 3) : 50;
  const t_atom_long maximum = argc > 4 ? atom_getlong(argv + 4) : 200;
  t_symbol *before = argc > 5 && atom_gettype(argv + 5) == atomtype_sym ? atom_getsym(argv + 5) : nullptr;
  t_jcolumn *c = jdataview_addcolumn_hidden(dv, colname, before);
  if (!c) return;
  jcolumn_setlabel(c, label);
  jcolumn_setwidth(c, width);
  jcolumn_setminwidth(c, minimum);
  jcolumn_setmaxwidth(c, maximum);
  jcolumn_setvisible(c, 1);
}

void addRow(JDataTest *x) {
  if (x->dataview) jdataview_addrow(x->dataview, rowRef(++x->lastrow));
}

void colName(JDataTest *x) {
  t_jcolumn *c = x->dataview ? jdataview_getnamedcolumn(x->dataview, ps_three) : nullptr;
  if (!c) return;
  jcolumn_setlabel(c, gensym("oof!"));
  jcolumn_update(c, ps_three);
}

t_jcolumn *named(JDataTest *x, t_symbol *s) { return x->dataview && s ? jdataview_getnamedcolumn(x->dataview, s) : nullptr; }

void deleteColumn(JDataTest *x, t_symbol *s) {
  if (t_jcolumn *c = named(x, s)) jdataview_deletecolumn(x->dataview, c);
}
void setColumnVisible(JDataTest *x, t_symbol *s, t_atom_long v) {
  if (t_jcolumn *c = named(x, s)) jcolumn_setvisible(c, v);
}
void setColumnDraggable(JDataTest *x, t_symbol *s, t_atom_long v) {
  if (t_jcolumn *c = named(x, s)) jcolumn_setdraggable(c, v);
}
void setColumnSortable(JDataTest *x, t_symbol *s, t_atom_long v) {
  if (t_jcolumn *c = named(x, s)) jcolumn_setsortable(c, v);
}
void setColumnHideable(JDataTest *x, t_symbol *s, t_atom_long v) {
  if (t_jcolumn *c = named(x, s)) jcolumn_sethideable(c, v);
}
void setColumnWidth(JDataTest *x, t_symbol *s, t_atom_long v) {
  if (t_jcolumn *c = named(x, s)) jcolumn_setwidth(c, v);
}
void setColumnResizable(JDataTest *, t_symbol *, t_atom_long) {}

void editCell(JDataTest *x, t_symbol *s, t_atom_long row) {
  if (x->dataview) jdataview_editcell(x->dataview, s, rowRef(row));
}

void scrollStuff(JDataTest *x) {
  if (!x->dataview) return;
  double v[4] = {0, 0, 0, 0};
  jdataview_gethorizscrollvalues(x->dataview, v, v + 1, v + 2, v + 3);
  object_post(&x->box.ob, "horiz %.2f %.2f %.2f %.2f", v[0], v[1], v[2], v[3]);
  double w[4] = {0, 0, 0, 0};
  jdataview_getvertscrollvalues(x->dataview, w, w + 1, w + 2, w + 3);
  object_post(&x->box.ob, "vert %.2f %.2f %.2f %.2f", w[0], w[1], w[2], w[3]);
}

void setScroll(JDataTest *x, double horizontal, double vertical) {
  if (!x->dataview) return;
  double v[4] = {0, 0, 0, 0};
  if (jdataview_gethorizscrollvalues(x->dataview, v, v + 1, v + 2, v + 3) == 0)
    jdataview_sethorizscrollvalues(x->dataview, horizontal, v[3]);
  if (jdataview_getvertscrollvalues(x->dataview, v, v + 1, v + 2, v + 3) == 0)
    jdataview_setvertscrollvalues(x->dataview, vertical, v[3]);
}

void bang(JDataTest *x) { object_post(&x->box.ob, "test"); }
void key(JDataTest *x) { object_post(&x->box.ob, "key!"); }

// Box listener calls: (listener, box, patcher view, point, modifiers).
void boxMouseEnter(JDataTest *x, t_object *box, t_object *, double *, long) {
  object_post(&x->box.ob, "boxmouseenter %lx", (unsigned long)(t_ptr_uint)box);
}
void boxMouseMove(JDataTest *x, t_object *box, t_object *, double *, long) {
  object_post(&x->box.ob, "boxmousemove %lx", (unsigned long)(t_ptr_uint)box);
}
void boxMouseLeave(JDataTest *x, t_object *box, t_object *, double *, long) {
  object_post(&x->box.ob, "boxmouseleave %lx", (unsigned long)(t_ptr_uint)box);
}

}  // namespace
}  // namespace zel::dataview

using namespace zel::dataview;

extern "C" void jdatatest_initclass(void) {
  if (!g_class) {
    t_class *c = class_new("jdatatest", zel::asMethod(jdatatestNew), zel::asMethod(jdatatestFree), sizeof(JDataTest),
                           nullptr, atomtype_gimme, 0);
    jbox_initclass(c, kClassFlags);
    auto cant = [c](auto f, const char *name) { class_addmethod(c, zel::asMethod(f), name, atomtype_cant, 0); };
    cant(newPatcherView, "newpatcherview");
    cant(freePatcherView, "freepatcherview");
    cant(getCellText, "getcelltext");
    cant(getCellValue, "getcellvalue");
    cant(getCellColor, "getcellcolor");
    cant(getCellEditable, "getcelleditable");
    cant(paint3, "paint3");
    cant(sortData, "sortdata");
    cant(sort3, "sort3");
    cant(check4, "check4");
    cant(rowComp5, "rowcomp5");
    cant(value5, "value5");
    cant(boxMouseEnter, "boxmouseenter");
    cant(boxMouseMove, "boxmousemove");
    cant(boxMouseLeave, "boxmouseleave");
    class_addmethod(c, zel::asMethod(addColumn), "addcolumn", atomtype_gimme, 0);
    class_addmethod(c, zel::asMethod(addRow), "addrow", 0);
    class_addmethod(c, zel::asMethod(colName), "colname", 0);
    class_addmethod(c, zel::asMethod(deleteColumn), "deletecolumn", atomtype_sym, 0);
    class_addmethod(c, zel::asMethod(setColumnVisible), "setcolumnvisible", atomtype_sym, atomtype_deflong, 0);
    class_addmethod(c, zel::asMethod(setColumnDraggable), "setcolumndraggable", atomtype_sym, atomtype_deflong, 0);
    class_addmethod(c, zel::asMethod(setColumnSortable), "setcolumnsortable", atomtype_sym, atomtype_deflong, 0);
    class_addmethod(c, zel::asMethod(setColumnHideable), "setcolumnhideable", atomtype_sym, atomtype_deflong, 0);
    class_addmethod(c, zel::asMethod(setColumnWidth), "setcolumnwidth", atomtype_sym, atomtype_deflong, 0);
    class_addmethod(c, zel::asMethod(setColumnResizable), "setcolumnresizable", atomtype_sym, atomtype_deflong, 0);
    class_addmethod(c, zel::asMethod(editCell), "editcell", atomtype_sym, atomtype_deflong, 0);
    class_addmethod(c, zel::asMethod(scrollStuff), "scrollstuff", 0);
    class_addmethod(c, zel::asMethod(setScroll), "setscroll", atomtype_deffloat, atomtype_deffloat, 0);
    class_addmethod(c, zel::asMethod(bang), "bang", 0);
    class_addmethod(c, zel::asMethod(key), "key", atomtype_gimme, 0);
    if (t_dictionary *proto = dictionary_prototypefromclass(c)) {
      t_atom r[4];
      for (int i = 0; i < 4; ++i) atom_setlong(r + i, i < 2 ? 0 : i == 2 ? 320 : 240);
      dictionary_appendatoms(proto, ps_rect, 4, r);
    }
    class_register(ps_box, c);
    g_class = c;
  }
  fcb_initclass();
}
