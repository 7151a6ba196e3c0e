// The data view's columns: the class "jcolumn", adding, deleting and moving
// columns, finding them by name, id and header place, their widths, and the
// column setters. Invariant: a column is in the view's column list exactly
// while the id table holds it; the name table holds the last column added
// under each name. A deleted column leaves every list and record of the
// view (search, return-key and pending sort column, the sort record) and is
// freed once "columndeleted" has gone out.
#include <atomic>

#include "dataview/DataViewComponent.h"
#include "dataview/dataview_links_internal.h"
#include "dataview/jdataview_parts.h"
#include "zel/class.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/object.h"
#include "zel/post.h"
#include "zel/symbol.h"

namespace zel::dataview {
namespace {

// Makes columns and keeps them reachable in three ways: by model order in the list, by name and by
// id. Adding, moving and deleting update these records and tell the components, with the column
// itself as the argument. The setters of a single column find the view through its dataview
// pointer and notify only on a real change. Lookups by header place ask the first component,
// because the shown order can differ from the model's, and fall back to the list.
t_class *g_column = nullptr;
// Column ids count from 1 for the process and are never given twice.
std::atomic<int> g_nextId{1};

// Stores the number itself in the key pointer. The table is keyed by pointer value, so this works
// as long as nobody reads the key as a symbol. Ids start at 1, so no column gets a null key.
t_symbol *idKey(t_atom_long id) { return reinterpret_cast<t_symbol *>(static_cast<intptr_t>(id)); }

// Covers columns that are freed without passing through forgetColumn, such as one from jcolumn_new
// that belongs to no view. The sort record is shared by all views and must not keep a freed
// column.
void jcolumnFree(t_jcolumn *c) {
  if (s_jdataview_psr.column == c) s_jdataview_psr.column = nullptr;
}

// Creates the object and its defaults but enters it nowhere; jdataview_addcolumn_internal does
// that. x may be null, and the setters then store without notifying.
t_jcolumn *newColumn(t_jdataview *x, t_symbol *name, t_symbol *before) {
  jcolumn_initclass();
  auto *c = g_column ? static_cast<t_jcolumn *>(object_alloc(g_column)) : nullptr;
  if (!c) return nullptr;
  c->name = name;
  c->dataview = x;
  c->id = g_nextId.fetch_add(1);
  c->width = 50;
  c->maxwidth = 100;
  c->minwidth = 50;
  c->label = ps_;
  c->sortable = 1;
  c->sortdirection = 1;
  c->draggable = 1;
  c->insertbefore = before;
  return c;
}

template <typename T>
void setNotifying(t_jcolumn *c, T *field, T value, t_symbol *note) {
  // Setting the present value again is silent. A new column has width 50, so setting 50 sends
  // nothing and setting 80 sends one ps_columnwidthchanged. A component that writes back the width
  // it was just told causes no further round.
  if (!c || *field == value) return;
  *field = value;
  if (c->dataview) notify(c->dataview, note, c);
}

// c must be in this view's list; the callers check that. The notification comes first, while the
// column is whole and can still be found by id. The count drops afterwards, so during it
// jdataview_getnumcolumns still includes the column.
void removeColumn(t_jdataview *x, t_jcolumn *c) {
  notify(x, ps_columndeleted, c);
  forgetColumn(x, c);
  // Takes the column out of the owning list without freeing it, which leaves the freeobject at the
  // end as the only release.
  linklist_chuckobject(x->columns, c);
  t_object *held = nullptr;
  // The name may by now belong to a later column. If two columns were added as "a", the table
  // holds the second, and deleting the first must leave that entry in place.
  if (hashtab_lookup(x->nametable, c->name, &held) == 0 && held == &c->ob) hashtab_chuckkey(x->nametable, c->name);
  hashtab_chuckkey(x->idtable, idKey(c->id));
  --x->numcolumns;
  freeobject(&c->ob);
}

}  // namespace

// Gives null for a null or unknown name, and also once jdataview_free has dropped the table.
t_jcolumn *columnNamed(t_jdataview *x, t_symbol *name) {
  t_object *c = nullptr;
  if (!name || !x->nametable || hashtab_lookup(x->nametable, name, &c) != 0) return nullptr;
  return reinterpret_cast<t_jcolumn *>(c);
}

// Each pointer is compared before it is cleared, so choices that name another column survive. A
// new field in the view that points at a column must be cleared here too.
void forgetColumn(t_jdataview *x, t_jcolumn *c) {
  if (x->searchcolumn == c) x->searchcolumn = nullptr;
  if (x->returnkeycolumn == c) x->returnkeycolumn = nullptr;
  if (x->pendingsortcolumn == c) x->pendingsortcolumn = nullptr;
  if (s_jdataview_psr.column == c) s_jdataview_psr.column = nullptr;
}

// Without a component the order is the model's. The count is read once, so f must not add or
// delete columns.
void eachColumnInHeaderOrder(t_jdataview *x, const std::function<void(t_jcolumn *)> &f) {
  for (long i = 0, n = (long)linklist_getsize(x->columns); i < n; ++i)
    if (t_jcolumn *c = jdataview_getnthcolumn(&x->ob, i)) f(c);
}

}  // namespace zel::dataview

using namespace zel::dataview;

extern "C" {

// g_column is set only after registration succeeds, so a failure leaves it null, newColumn returns
// null and the next call tries again.
void jcolumn_initclass(void) {
  if (g_column) return;
  t_class *c = class_new("jcolumn", zel::asMethod(jcolumn_new), zel::asMethod(jcolumnFree), sizeof(t_jcolumn),
                         nullptr, 0);
  if (c && class_register(ps_nobox, c) == 0) g_column = c;
}

t_jcolumn *jcolumn_new(void) { return newColumn(nullptr, nullptr, nullptr); }

t_jcolumn *jdataview_addcolumn_internal(t_object *xo, t_symbol *name, t_symbol *before, short visible) {
  t_jdataview *x = view(xo);
  t_jcolumn *c = newColumn(x, name, before);
  if (!c) return nullptr;
  // The anchor is looked up before the new name is stored. Adding a second "a" before "a"
  // therefore lands in front of the older one. A null or unknown name puts the column at the end.
  if (t_jcolumn *anchor = columnNamed(x, before))
    linklist_insertbeforeobjptr(x->columns, c, anchor);
  else
    linklist_append(x->columns, c);
  // Storing replaces an earlier holder of the same name. The reference flag leaves ownership with
  // the columns list. A column without a name can be found by id or place only.
  if (name) hashtab_storeflags(x->nametable, name, &c->ob, ownflag_reference);
  hashtab_storeflags(x->idtable, idKey(c->id), &c->ob, ownflag_reference);
  // Written directly, not through jcolumn_setvisible, which would send ps_visibilitychanged about
  // a column the components haven't met yet.
  c->hidden = visible ? 0 : 1;
  notify(x, visible ? ps_columnadded : ps_columnadded_hidden, c);
  // Raised after the notification: while a third column is being announced,
  // jdataview_getnumcolumns still answers 2.
  ++x->numcolumns;
  return c;
}

t_jcolumn *jdataview_addcolumn(t_object *x, t_symbol *name, t_symbol *before) {
  return jdataview_addcolumn_internal(x, name, before, 1);
}

t_jcolumn *jdataview_addcolumn_hidden(t_object *x, t_symbol *name, t_symbol *before) {
  return jdataview_addcolumn_internal(x, name, before, 0);
}

// The pointer is only compared with the list's entries, so null or a column of another view is
// ignored without being read.
void jdataview_deletecolumn(t_object *x, t_jcolumn *c) {
  if (c && linklist_objptr2index(view(x)->columns, c) >= 0) removeColumn(view(x), c);
}

void jdataview_colname_delete(t_object *x, t_symbol *name) {
  if (t_jcolumn *c = columnNamed(view(x), name))
    removeColumn(view(x), c);
  else
    object_error(nullptr, "jdataview: no column %s to delete", name ? name->s_name : "");
}

// The index counts places before the column is taken out, and the column goes in front of whatever
// stands there. In A B C D, moving A to index 2 finds C and gives B A C D. An index past the end
// moves it to the end.
void jdataview_movecolumn(t_object *xo, t_jcolumn *c, t_atom_long index) {
  t_jdataview *x = view(xo);
  if (!c || linklist_objptr2index(x->columns, c) < 0) return;
  auto *at = static_cast<t_jcolumn *>(linklist_getindex(x->columns, (long)index));
  // Records the new neighbour before the notification goes out, since ps_columnmoved carries only
  // the column.
  c->insertbefore = at ? at->name : nullptr;
  linklist_chuckobject(x->columns, c);
  if (at && at != c)
    linklist_insertbeforeobjptr(x->columns, c, at);
  else
    linklist_append(x->columns, c);
  notify(x, ps_columnmoved, c);
}

t_jcolumn *jdataview_getnamedcolumn(t_object *x, t_symbol *name) { return columnNamed(view(x), name); }

t_jcolumn *jdataview_getnthcolumn(t_object *xo, t_atom_long index) {
  t_jdataview *x = view(xo);
  // An id of 0 means that the component has no column at this place, which is unambiguous because
  // ids start at 1. The model list then answers.
  if (DataViewComponent *c = firstComponent(x))
    if (int id = c->getColumnIdOfIndex((int)index))
      if (t_jcolumn *col = jdataview_id2column(xo, id)) return col;
  return index < 0 ? nullptr : static_cast<t_jcolumn *>(linklist_getindex(x->columns, (long)index));
}

t_atom_long jdataview_getnumcolumns(t_object *x) { return view(x)->numcolumns; }

// Unknown names give -1 here, whereas jcolumn_getid gives 0 for a null column.
t_atom_long jdataview_colname2id(t_object *x, t_symbol *name) {
  t_jcolumn *c = columnNamed(view(x), name);
  return c ? c->id : -1;
}

t_jcolumn *jdataview_id2column(t_object *x, int id) {
  t_object *c = nullptr;
  if (!view(x)->idtable || hashtab_lookup(view(x)->idtable, idKey(id), &c) != 0) return nullptr;
  return reinterpret_cast<t_jcolumn *>(c);
}

t_symbol *jdataview_id2colname(t_object *x, t_atom_long id) {
  t_jcolumn *c = jdataview_id2column(x, (int)id);
  return c ? c->name : nullptr;
}

// The place on screen is known only to a component, so a view that isn't showing answers -1, as
// does a null column.
t_atom_long jdataview_column2visibleindex(t_object *x, t_jcolumn *c) {
  DataViewComponent *comp = firstComponent(view(x));
  return comp && c ? comp->getVisibleIndexOfColumnId(c->id) : -1;
}

void jdataview_colname_setvisible(t_object *, t_symbol *, t_atom_long) {}
t_atom_long jdataview_colname_getvisible(t_object *, t_symbol *) { return 1; }

// The caller receives a new dictionary and has to free it. With no component it is empty, and with
// several the first one's columns are used.
void jdataview_savecolumnwidths(t_object *x, t_dictionary **out) {
  if (!out) return;
  *out = dictionary_new();
  if (DataViewComponent *c = firstComponent(view(x)); c && *out) c->appendColumnInfo(*out);
}

// Keys are column names, and a width of 0 stands for a hidden column. With name 80 and size 0,
// "name" is shown 80 wide and "size" is hidden but keeps its old width. Unknown names and entries
// without a number are passed over, and columns not mentioned stay as they are.
void jdataview_restorecolumnwidths(t_object *x, t_dictionary *d) {
  long count = 0;
  t_symbol **keys = nullptr;
  if (!d || dictionary_getkeys_ordered(d, &count, &keys) != 0) return;
  for (long i = 0; i < count; ++i) {
    t_jcolumn *c = columnNamed(view(x), keys[i]);
    t_atom_long width = 0;
    if (!c || dictionary_getlong(d, keys[i], &width) != 0) continue;
    if (width == 0) {
      jcolumn_setvisible(c, 0);
      continue;
    }
    jcolumn_setvisible(c, 1);
    jcolumn_setwidth(c, width);
  }
  // The key array was allocated by the dictionary call and is released the same way; the symbols
  // in it are not freed.
  if (keys) dictionary_freekeys(d, count, keys);
}

// ---- column objects

t_symbol *jcolumn_getname(t_jcolumn *c) { return c ? c->name : nullptr; }
t_atom_long jcolumn_getid(t_jcolumn *c) { return c ? c->id : 0; }
t_atom_long jcolumn_getwidth(t_jcolumn *c) { return c ? c->width : 0; }
t_atom_long jcolumn_getvisible(t_jcolumn *c) { return c && !c->hidden ? 1 : 0; }
t_atom_long jcolumn_getnumeric(t_jcolumn *c) { return c && c->numeric ? 1 : 0; }
// A null column counts as sorted forwards, the same direction a new column starts with.
t_atom_long jcolumn_getsortdirection(t_jcolumn *c) { return c ? c->sortdirection : 1; }
void *jcolumn_getreference(t_jcolumn *c) { return c ? c->reference : nullptr; }

void jcolumn_setlabel(t_jcolumn *c, t_symbol *label) { setNotifying(c, &c->label, label, ps_columnnamechanged); }
void jcolumn_setwidth(t_jcolumn *c, t_atom_long w) { setNotifying(c, &c->width, w, ps_columnwidthchanged); }
void jcolumn_setmaxwidth(t_jcolumn *c, t_atom_long w) { setNotifying(c, &c->maxwidth, w, ps_columnminmaxchanged); }
void jcolumn_setminwidth(t_jcolumn *c, t_atom_long w) { setNotifying(c, &c->minwidth, w, ps_columnminmaxchanged); }
void jcolumn_setvisible(t_jcolumn *c, t_atom_long f) {
  // The field holds the opposite of the argument. The flag is reduced to 0 or 1 first, so passing
  // 1 and then 5 counts as no change and sends nothing.
  setNotifying(c, &c->hidden, (char)(f ? 0 : 1), ps_visibilitychanged);
}
void jcolumn_setsortable(t_jcolumn *c, t_atom_long f) {
  setNotifying(c, &c->sortable, (char)(f ? 1 : 0), ps_sortablechanged);
}
void jcolumn_setdraggable(t_jcolumn *c, t_atom_long f) {
  setNotifying(c, &c->draggable, (char)(f ? 1 : 0), ps_draggablechanged);
}
void jcolumn_sethideable(t_jcolumn *c, t_atom_long f) {
  setNotifying(c, &c->hideable, (char)(f ? 1 : 0), ps_hideablechanged);
}

// Sends the named notification for this column without changing a field, for use after setters
// that are silent.
void jcolumn_update(t_jcolumn *c, t_symbol *name) {
  if (c && name && c->dataview) notify(c->dataview, name, c);
}

// From here on the setters need a real column, since they don't test for null, and they tell no
// component of the change.
void jcolumn_setautosize(t_jcolumn *c, t_atom_long f) { c->autosize = f ? 1 : 0; }
void jcolumn_setnumeric(t_jcolumn *c, t_atom_long f) { c->numeric = f ? 1 : 0; }
void jcolumn_setcustompaint(t_jcolumn *c, t_symbol *msg) { c->custompaint = msg; }
void jcolumn_setcustomsort(t_jcolumn *c, t_symbol *msg) { c->customsort = msg; }
void jcolumn_setoverridesort(t_jcolumn *c, char f) { c->overridesort = f; }
void jcolumn_setinitiallysorted(t_jcolumn *c, t_atom_long f) { c->initiallysorted = f; }
void jcolumn_setreference(t_jcolumn *c, void *reference) { c->reference = reference; }
void jcolumn_setrowcomponentmsg(t_jcolumn *c, t_symbol *msg) { c->rowcomponentmsg = msg; }
void jcolumn_setcellcluemsg(t_jcolumn *c, t_symbol *msg) { c->cellcluemsg = msg; }
void jcolumn_setcelltextcolormsg(t_jcolumn *c, t_symbol *msg) { c->celltextcolormsg = msg; }
void jcolumn_setcelltextstylemsg(t_jcolumn *c, t_symbol *msg) { c->celltextstylemsg = msg; }
void jcolumn_setshowinfobutton(t_jcolumn *c, char f) { c->showinfobutton = f; }

double jcolumn_setindentspacing(t_jcolumn *c, double spacing) { return c->indentspacing = spacing; }

t_atom_long jcolumn_setcheckbox(t_jcolumn *c, t_symbol *msg) {
  // A checkbox column also becomes numeric, and a null msg clears both along with valuemsg. This
  // overwrites an earlier jcolumn_setnumeric, so call that one afterwards if it should differ.
  c->checkbox = c->numeric = msg ? 1 : 0;
  c->valuemsg = msg;
  return c->checkbox;
}

// Shares valuemsg with jcolumn_setcheckbox, so the later call decides the message. The checkbox
// and numeric flags aren't touched here.
void jcolumn_setvaluemsg(t_jcolumn *c, t_symbol *msg, t_symbol *beginmsg, t_symbol *endmsg) {
  c->valuemsg = msg;
  c->beginchangemsg = beginmsg;
  c->endchangemsg = endmsg;
}

}  // extern "C"
