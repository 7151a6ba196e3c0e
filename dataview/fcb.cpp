// "fcb": a grid of numbers in a data view, one column "c <index>" per grid
// column and one row per grid row (the row reference is the row number
// counted from 1), with one selected cell painted grey. Cells outside the
// grid, and column names without an index after their first character, are
// ignored.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dataview/jdatatest.h"
#include "dataview/jdataview.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jcolor.h"
#include "zel/zel.h"

namespace zel::dataview {
namespace {

// Stores numbers and selection marks in two parallel arrays and serves them to a data view, which
// calls back for each cell's text and colour. Callbacks name a cell by row reference and column
// name; rowOf and columnOf turn these into indices, and a result of -1 makes the callback leave
// the cell alone. Messages from the patch use plain indices counted from 0 and go through inGrid
// instead. Code that changes a cell or the selection redraws the affected rows itself, and growing
// the grid always resizes the arrays before the view hears of the new row or column.
constexpr t_atom_ulong kClassFlags = 0x102000;
constexpr long kBoxFlags = 71;
constexpr long kStartSize = 10;

struct Fcb {
  t_jbox box;
  void *outlet;
  t_object *dataview;
  long rows;
  long columns;
  double *cells;     // rows x columns, row by row
  char *selections;  // as many bytes
};

t_class *g_class = nullptr;

// Counting from 1 keeps row 0 from becoming a null pointer.
void *rowRef(long row) { return (void *)(t_ptr_int)(row + 1); }

// The grid row of a row reference, -1 outside the grid.
long rowOf(Fcb *x, void *ref) {
  // Reference 3 gives row 2. A null reference gives -1 and fails the range test.
  const auto n = (t_atom_long)(t_ptr_int)ref - 1;
  return n >= 0 && n < x->rows ? (long)n : -1;
}

// The grid column named after the first character, -1 when there is no
// index there or it is outside the grid.
long columnOf(Fcb *x, t_symbol *name) {
  // Testing for an empty name first guarantees that the next line still points inside the string.
  if (!name || !name->s_name[0]) return -1;
  const char *digits = name->s_name + 1;
  char *end = nullptr;
  // strtol sets errno on overflow but never clears it, so an old error would otherwise reject a
  // good name.
  errno = 0;
  const long n = std::strtol(digits, &end, 10);
  // Rejects a name without digits, with trailing text or with a number too large for a long.
  // strtol skips the blank, so "c 3" gives 3, while "c 3x" gives -1.
  if (end == digits || *end || errno) return -1;
  return n >= 0 && n < x->columns ? n : -1;
}

bool inGrid(Fcb *x, t_atom_long row, t_atom_long column) {
  return row >= 0 && row < x->rows && column >= 0 && column < x->columns;
}

// The name written here must stay readable for columnOf, which gets it back in each callback.
void addColumnToView(Fcb *x, long index) {
  char name[32];
  std::snprintf(name, sizeof name, "c %ld", index);
  t_jcolumn *c = jdataview_addcolumn(x->dataview, gensym(name), nullptr);
  if (!c) return;
  jcolumn_setsortable(c, 0);
  jcolumn_sethideable(c, 0);
  jcolumn_setdraggable(c, 0);
  // An edited value comes back through this message to setCellValue.
  jcolumn_setvaluemsg(c, ps_setcellvalue, nullptr, nullptr);
}

// New arrays of the given size keeping the cells that still fit; false
// (and nothing changed) when memory runs out.
bool resize(Fcb *x, long rows, long columns) {
  // Cleared memory makes added cells 0 and unselected.
  auto *cells = static_cast<double *>(sysmem_newptrclear(rows * columns * (long)sizeof(double)));
  auto *sel = static_cast<char *>(sysmem_newptrclear(rows * columns));
  // One allocation may have succeeded alone, so both are released before giving up.
  if (!cells || !sel) {
    sysmem_freeptr(cells);
    sysmem_freeptr(sel);
    return false;
  }
  for (long r = 0; r < x->rows && r < rows; ++r)
    for (long c = 0; c < x->columns && c < columns; ++c) {
      // Each array is indexed with its own row width. Growing from 10 to 11 columns moves cell (2,
      // 3) from position 23 to 25, so copying the block as a whole would scramble the rows.
      cells[r * columns + c] = x->cells[r * x->columns + c];
      sel[r * columns + c] = x->selections[r * x->columns + c];
    }
  sysmem_freeptr(x->cells);
  sysmem_freeptr(x->selections);
  x->cells = cells;
  x->selections = sel;
  x->rows = rows;
  x->columns = columns;
  return true;
}

void initDataView(Fcb *x) {
  t_object *dv = x->dataview;
  // The box becomes the client before rows exist, because the view gets cell contents by calling
  // its client.
  jdataview_setclient(dv, &x->box.ob);
  jdataview_setcustomselectcolor(dv, 1);
  jdataview_setborderthickness(dv, 1);
  for (long c = 0; c < x->columns; ++c) addColumnToView(x, c);
  for (long r = 0; r < x->rows; ++r) jdataview_addrow(dv, rowRef(r));
}

void *fcbNew(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<Fcb *>(object_alloc(g_class));
  if (!x) return nullptr;
  if (jbox_new(&x->box.ob, kBoxFlags, argc, argv) != KERR_NONE) {
    freeobject(&x->box.ob);
    return nullptr;
  }
  x->box.object = &x->box.ob;
  x->outlet = outlet_new(&x->box.ob, nullptr);
  // The grid is filled before the data view is set up, as initDataView takes the number of columns
  // and rows from it. Cell (3, 4) starts as 20 + 12 = 32.
  if (resize(x, kStartSize, kStartSize))
    for (long r = 0; r < x->rows; ++r)
      for (long c = 0; c < x->columns; ++c) x->cells[r * x->columns + c] = 20.0 + (double)(r * c);
  x->dataview = jdataview_new();
  if (x->dataview) initDataView(x);
  jbox_ready(&x->box.ob);
  return x;
}

void fcbFree(Fcb *x) {
  // The view goes first, since its callbacks read the arrays freed below.
  if (x->dataview) freeobject(x->dataview);
  sysmem_freeptr(x->cells);
  sysmem_freeptr(x->selections);
  jbox_free(&x->box.ob);
}

void newPatcherView(Fcb *x, t_object *pv) {
  if (x->dataview) jdataview_patchervis(x->dataview, pv, &x->box.ob);
}
void freePatcherView(Fcb *x, t_object *pv) {
  if (x->dataview) jdataview_patcherinvis(x->dataview, pv);
}

// Writes two decimals, cut to fit the buffer with its terminator. For a cell outside the grid the
// buffer stays as the caller passed it.
void getCellText(Fcb *x, t_symbol *col, void *row, char *buf, long size) {
  if (!buf || size <= 0) return;
  const long r = rowOf(x, row), c = columnOf(x, col);
  if (r < 0 || c < 0) return;
  std::snprintf(buf, (size_t)size, "%.2f", x->cells[r * x->columns + c]);
}

void getCellValue(Fcb *, t_symbol *, void *, t_atom_long *count, t_atom *a) {
  if (!count || !a) return;
  atom_setlong(a, 0);
  *count = 1;
}

void setCellValue(Fcb *x, t_symbol *col, void *row, long count, t_atom *argv) {
  const long r = rowOf(x, row), c = columnOf(x, col);
  // Only a float atom is stored; an integer leaves the cell unchanged. The values are handed to
  // freeObjectValues on either path.
  if (r >= 0 && c >= 0 && count >= 1 && argv && atom_gettype(argv) == atomtype_float)
    x->cells[r * x->columns + c] = atom_getfloat(argv);
  freeObjectValues(count, argv);
}

void getCellColor(Fcb *x, t_symbol *col, void *row, t_atom_long, t_jrgba *colour) {
  if (!colour) return;
  const long r = rowOf(x, row), c = columnOf(x, col);
  if (r < 0 || c < 0) return;
  // Selection overrides the stripes below.
  if (x->selections[r * x->columns + c]) {
    jrgba_set(colour, 0.67, 0.67, 0.67, 1);
    return;
  }
  // Odd rows are darker, and odd columns have less red. Cell (0, 1) gets 0.9, 1, 1 and cell (1, 1)
  // gets 0.7, 0.8, 0.8.
  const double grey = (r + 1) % 2 == 0 ? 0.8 : 1.0;
  jrgba_set(colour, c % 2 ? grey - 0.1 : grey, grey, grey, 1);
}

// Makes the cell the only selected one and redraws the rows that changed.
void selectOnly(Fcb *x, long r, long c) {
  for (long i = 0; i < x->rows; ++i) {
    bool changed = false;
    for (long j = 0; j < x->columns; ++j) {
      char &s = x->selections[i * x->columns + j];
      const char want = i == r && j == c;
      if (s != want) s = want, changed = true;
    }
    // Row r is left out on purpose: both callers decide themselves whether to redraw it.
    if (changed && i != r) jdataview_redrawrow(x->dataview, rowRef(i));
  }
}

void selected(Fcb *x, t_symbol *col, void *row) {
  const long r = rowOf(x, row), c = columnOf(x, col);
  if (r < 0 || c < 0) return;
  bool other = false;
  // Has to run before selectOnly, which clears the marks it looks for. Row r is redrawn only if
  // another cell in it loses its selection.
  for (long j = 0; j < x->columns; ++j) other = other || (j != c && x->selections[r * x->columns + j]);
  selectOnly(x, r, c);
  if (other) jdataview_redrawrow(x->dataview, rowRef(r));
}

void addRow(Fcb *x) {
  // If memory runs out the view is not told, so it never shows a row the arrays lack. Going from
  // 10 to 11 rows adds index 10, whose reference is 11.
  if (!resize(x, x->rows + 1, x->columns)) return;
  jdataview_addrow(x->dataview, rowRef(x->rows - 1));
}

void addColumn(Fcb *x) {
  if (!resize(x, x->rows, x->columns + 1)) return;
  addColumnToView(x, x->columns - 1);
}

void setCell(Fcb *x, t_atom_long row, t_atom_long column, double value) {
  // The range is checked at full atom width, before the row is narrowed to long below.
  if (!inGrid(x, row, column)) return;
  x->cells[row * x->columns + column] = value;
  jdataview_redrawrow(x->dataview, rowRef((long)row));
}

void setCellMessage(Fcb *x, t_symbol *, long argc, t_atom *argv) {
  if (argc >= 3) setCell(x, atom_getlong(argv), atom_getlong(argv + 1), atom_getfloat(argv + 2));
}

// Three numbers store a cell; two output it and select it.
void list(Fcb *x, t_symbol *, long argc, t_atom *argv) {
  // Atoms after the third are ignored, and a list with fewer than two does nothing.
  if (argc >= 3) {
    setCellMessage(x, nullptr, argc, argv);
    return;
  }
  if (argc != 2) return;
  const t_atom_long r = atom_getlong(argv), c = atom_getlong(argv + 1);
  if (!inGrid(x, r, c)) return;
  t_atom out[3];
  atom_setlong(out, r);
  atom_setlong(out + 1, c);
  atom_setfloat(out + 2, x->cells[r * x->columns + c]);
  selectOnly(x, (long)r, (long)c);
  jdataview_redrawrow(x->dataview, rowRef((long)r));
  // Output comes last, since objects connected to the outlet may send messages back to this box
  // while the call runs. By then the selection is done and the values are copies. With the
  // starting values, "2 3" sends 2, 3 and 26.
  outlet_list(x->outlet, nullptr, 3, out);
}

void setScroll(Fcb *x, t_atom_long vertical, t_atom_long horizontal) {
  // Without a data view the result counts as a failure, so the second text is posted.
  const long result = x->dataview ? jdataview_setscrollvisible(x->dataview, vertical, horizontal) : -1;
  object_post(&x->box.ob, result == 0 ? "scroller call succeeded" : "scroller call problematic");
}

// Bound to "deleterow", "deletecolumn" and "bang", so these messages are accepted and leave the
// grid as it is.
void nothing(Fcb *) {}

}  // namespace
}  // namespace zel::dataview

using namespace zel::dataview;

extern "C" void fcb_initclass(void) {
  if (g_class) return;
  t_class *c = class_new("fcb", zel::asMethod(fcbNew), zel::asMethod(fcbFree), sizeof(Fcb), nullptr, atomtype_gimme,
                         0);
  jbox_initclass(c, kClassFlags);
  // Marks the methods the data view and the host call directly with raw pointers; a patch can't
  // send them as messages.
  auto cant = [c](auto f, const char *name) { class_addmethod(c, zel::asMethod(f), name, atomtype_cant, 0); };
  cant(newPatcherView, "newpatcherview");
  cant(freePatcherView, "freepatcherview");
  cant(getCellText, "getcelltext");
  cant(getCellValue, "getcellvalue");
  cant(setCellValue, "setcellvalue");
  cant(getCellColor, "getcellcolor");
  cant(selected, "selected");
  class_addmethod(c, zel::asMethod(addRow), "addrow", 0);
  class_addmethod(c, zel::asMethod(addColumn), "addcolumn", 0);
  class_addmethod(c, zel::asMethod(setCellMessage), "setcell", atomtype_gimme, 0);
  class_addmethod(c, zel::asMethod(list), "list", atomtype_gimme, 0);
  class_addmethod(c, zel::asMethod(setScroll), "setscroll", atomtype_deflong, atomtype_deflong, 0);
  class_addmethod(c, zel::asMethod(nothing), "deleterow", 0);
  class_addmethod(c, zel::asMethod(nothing), "deletecolumn", 0);
  class_addmethod(c, zel::asMethod(nothing), "bang", 0);
  class_attr_addattr_parse(c, "patching_rect", "default", ps_atom, 0, "0. 0. 200. 200.");
  class_register(ps_box, c);
  g_class = c;
}
