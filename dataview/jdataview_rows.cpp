// The data view's sections and rows: making sections, opening and closing
// them, adding, inserting and deleting rows, finding a row's section, and
// the walks over rows that ask the client for texts or send it a message.
// Invariant: the view always holds at least its first section; the
// section-less row operations work on it.
#include <cstring>
#include <string>
#include <vector>

#include "dataview/DataViewComponent.h"
#include "dataview/dataview_links_internal.h"
#include "dataview/jdataview_parts.h"
#include "zel/host/symbols.h"
#include "zel/object.h"
#include "zel/object_method.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace zel::dataview {
namespace {

// The size of the buffer a client writes a cell text into for copying.
constexpr long kCopyTextSize = 512;

// The number of sections is read once, before the first call, so f must not add or remove
// sections. A view without a section list makes no calls.
template <typename F>
void eachSection(t_jdataview *x, F f) {
  for (long i = 0, n = x->sections ? (long)linklist_getsize(x->sections) : 0; i < n; ++i)
    f(static_cast<t_jdv_section *>(linklist_getindex(x->sections, i)));
}

// The array has one slot more than there are rows, zeroed by the allocation, and that null is
// where countRows and the client walks stop. Three rows take four slots, and no rows give an array
// holding just the null. The result is null only when the allocation fails. Whoever receives the
// array frees it with sysmem_freeptr.
void **newRowArray(const std::vector<void *> &rows) {
  auto **out = static_cast<void **>(sysmem_newptrclear((t_ptr_size)(rows.size() + 1) * sizeof(void *)));
  if (out && !rows.empty()) std::memcpy(out, rows.data(), rows.size() * sizeof(void *));
  return out;
}

// The section is looked up in the view's list before its rows are touched, so one that has been
// removed is ignored. The notification goes out once per call, whatever the count and even when
// nothing was appended, so adding 100 rows in one call costs one notification instead of 100.
void appendRows(t_jdataview *x, t_jdv_section *s, t_atom_long count, void **rows) {
  if (s && holdsSection(x, s) && rows)
    for (t_atom_long i = 0; i < count; ++i) indexmap_append(s->rows, rows[i]);
  notify(x, ps_numrowschanged);
}

// Rows are named by their pointers, not by index, so the caller need not care how positions shift
// during the deletion. As in appendRows, there is one notification per call, sent also when
// nothing was deleted.
void deleteRows(t_jdataview *x, t_jdv_section *s, t_atom_long count, void **rows) {
  if (s && holdsSection(x, s) && rows && count > 0) indexmap_delete_multi(s->rows, count, rows);
  notify(x, ps_numrowschanged);
}

// Counts up to the terminating null: {a, b, null} gives 2, and a null array gives 0.
t_atom_long countRows(void **rows) {
  t_atom_long n = 0;
  while (rows && rows[n]) ++n;
  return n;
}

// Carries the first component's selection over an open or close: the first
// list row alone, then each saved row still shown.
void reselect(t_jdataview *x, DataViewComponent *c, void **saved) {
  // Passing true replaces whatever is selected. The saved rows are then added with false, which
  // would otherwise drop the ones before them.
  c->selectListRow(0, true);
  for (void **r = saved; *r; ++r) {
    t_jdv_section *s = nullptr;
    // The index is looked up again for each row, because the selection was saved as row pointers.
    // A row that has left the view yields no section and is skipped.
    const t_atom_long row = findRow(x, *r, &s);
    if (s && s->open) c->selectRowInSection(s, row, false);
  }
}

// The selection is read into its own array first, since the deletion and its notification change
// what the component shows. That array belongs to this function and is freed at the end.
void deleteSelected(t_jdataview *x, DataViewComponent *c) {
  if (!c) return;
  void **rows = c->getSelection();
  deleteRows(x, firstSection(x), countRows(rows), rows);
  c->deselectAllRows();
  sysmem_freeptr(rows);
}

// Joins the row's cell texts in header order. Empty cells are left out together with their
// separator, so the texts a, nothing and c with a comma give "a,c" and not "a,,c". A null
// separator joins the texts directly.
std::string rowText(t_jdataview *x, void *row, const char *separator) {
  std::string line;
  eachColumnInHeaderOrder(x, [&](t_jcolumn *c) {
    // The buffer starts empty, so a client that writes nothing counts as an empty cell.
    char text[kCopyTextSize] = "";
    object_method(x->client, ps_getcelltext, c->name, row, text, (void *)kCopyTextSize);
    // The last byte is forced to zero, which caps a cell at 511 characters even if the client
    // fills the whole buffer.
    text[kCopyTextSize - 1] = 0;
    if (!*text) return;
    if (!line.empty() && separator) line += separator;
    line += text;
  });
  return line;
}

}  // namespace

t_jdv_section *firstSection(t_jdataview *x) {
  return x->sections ? static_cast<t_jdv_section *>(linklist_getindex(x->sections, 0)) : nullptr;
}

// Only the pointer is compared with the list; the section itself is not read. That lets callers
// test a section that may already have been freed.
bool holdsSection(t_jdataview *x, t_jdv_section *s) {
  return s && x->sections && linklist_objptr2index(x->sections, s) >= 0;
}

// The index counts within the section, not over the whole view: with sections {a, b} and {c}, row
// c gives index 0 and the second section. Once a section is found the later ones are no longer
// searched, so index keeps the first match. The section argument may be null.
t_atom_long findRow(t_jdataview *x, void *row, t_jdv_section **section) {
  t_atom_long index = -1;
  t_jdv_section *found = nullptr;
  eachSection(x, [&](t_jdv_section *s) {
    if (!found && indexmap_indexfromdata(s->rows, row, &index) == 0) found = s;
  });
  if (section) *section = found;
  return found ? index : -1;
}

// Only the row decides the result. An unknown column name still returns true, with -1 as the
// column, and out is left untouched when the result is false.
bool describe(t_jdataview *x, t_symbol *colname, void *row, t_celldesc *out) {
  t_jdv_section *s = nullptr;
  const t_atom_long index = findRow(x, row, &s);
  if (!s) return false;
  t_jcolumn *c = columnNamed(x, colname);
  *out = t_celldesc{index, c ? c->id : -1, s, 0};
  return true;
}

}  // namespace zel::dataview

using namespace zel::dataview;

extern "C" {

// ---- sections

t_jdv_section *jdataview_newsection(t_object *xo, const char *name, void *clientdata, juce::Image *icon, char open,
                                    char headervisible) {
  t_jdataview *x = view(xo);
  auto *s = static_cast<t_jdv_section *>(sysmem_newptrclear(sizeof(t_jdv_section)));
  if (!s) return nullptr;
  s->rows = indexmap_new();
  // A section without its row map never reaches the list, so code that walks the sections can use
  // s->rows unchecked.
  if (!s->rows) {
    sysmem_freeptr(s);
    return nullptr;
  }
  s->name = gensym(name ? name : "");
  s->clientdata = clientdata;
  s->icon = icon;
  s->open = open;
  s->headervisible = headervisible;
  // New sections go to the end, so the first one made stays the target of the calls that name no
  // section. The list keeps the returned pointer, and jdataview_clear frees all sections but the
  // first. No notification is sent here.
  linklist_append(x->sections, s);
  return s;
}

t_atom_long jdataview_numsections(t_object *x) { return (t_atom_long)linklist_getsize(view(x)->sections); }

t_jdv_section *jdataview_getnthsection(t_object *x, t_atom_long index) {
  return index < 0 ? nullptr : static_cast<t_jdv_section *>(linklist_getindex(view(x)->sections, (long)index));
}

// These getters test only for null and then read the section, so the pointer must be to a live
// section. The calls that use holdsSection are stricter.
t_symbol *jdataview_section_getname(t_object *, t_jdv_section *s) { return s ? s->name : nullptr; }
juce::Image *jdataview_section_geticon(t_object *, t_jdv_section *s) { return s ? s->icon : nullptr; }
t_atom_long jdataview_section_isopen(t_object *, t_jdv_section *s) { return s && s->open ? 1 : 0; }
t_atom_long jdataview_section_headervisible(t_object *, t_jdv_section *s) { return s && s->headervisible ? 1 : 0; }

void jdataview_section_setheadervisible(t_object *, t_jdv_section *s, t_atom_long flag) {
  if (s) s->headervisible = flag ? 1 : 0;
}

void jdataview_section_setopen(t_object *xo, t_jdv_section *s, t_atom_long open) {
  t_jdataview *x = view(xo);
  // A section already in the wanted state returns early, without a notification or any change to
  // the selection.
  if (!holdsSection(x, s) || s->open == (open ? 1 : 0)) return;
  DataViewComponent *c = firstComponent(x);
  // The selection has to be saved before the flag changes, then the components are notified, and
  // only then is it restored, against the new list of rows. Only the first component's selection
  // is carried over.
  void **saved = c ? c->getSelection() : nullptr;
  s->open = open ? 1 : 0;
  notify(x, ps_numrowschanged);
  if (saved) reselect(x, c, saved);
  sysmem_freeptr(saved);
}

t_atom_long jdataview_section_getnumrows(t_object *x, t_jdv_section *s) {
  return holdsSection(view(x), s) ? indexmap_getsize(s->rows) : 0;
}

// Returns null when the view has no component, even if the section has rows, and count is then
// left as it was. On success the caller owns the array.
void **jdataview_section_getallrows(t_object *x, t_jdv_section *s, t_atom_long *count) {
  if (!firstComponent(view(x)) || !holdsSection(view(x), s)) return nullptr;
  std::vector<void *> rows;
  for (t_atom_long i = 0, n = indexmap_getsize(s->rows); i < n; ++i) rows.push_back(indexmap_datafromindex(s->rows, i));
  if (count) *count = (t_atom_long)rows.size();
  return newRowArray(rows);
}

// Gives one byte per section and a final zero. A closed section is a zero byte too, so open,
// closed, open gives 1, 0, 1, 0, and the length must come from the number of sections, not from
// strlen. The caller frees the buffer.
void jdataview_getsectionopenness(t_object *x, char **state) {
  if (!state) return;
  std::vector<char> bytes;
  eachSection(view(x), [&](t_jdv_section *s) { bytes.push_back(s->open); });
  bytes.push_back(0);
  *state = static_cast<char *>(sysmem_newptr((t_ptr_size)bytes.size()));
  if (*state) std::memcpy(*state, bytes.data(), bytes.size());
}

// One byte per section, as jdataview_getsectionopenness gives them.
void jdataview_setsectionopenness(t_object *x, char *state) {
  if (!state) return;
  // The sections are gathered before any is changed, because each change sends notifications. A
  // section that goes meanwhile is skipped by the check in jdataview_section_setopen. The state
  // must hold a byte for every section.
  std::vector<t_jdv_section *> all;
  eachSection(view(x), [&](t_jdv_section *s) { all.push_back(s); });
  for (size_t i = 0; i < all.size(); ++i) jdataview_section_setopen(x, all[i], state[i]);
}

// ---- rows

void jdataview_addrow(t_object *x, void *row) { appendRows(view(x), firstSection(view(x)), 1, &row); }
void jdataview_addrows(t_object *x, t_atom_long count, void **rows) {
  appendRows(view(x), firstSection(view(x)), count, rows);
}
void jdataview_addrowtosection(t_object *x, t_jdv_section *s, void *row) { appendRows(view(x), s, 1, &row); }
void jdataview_addrowstosection(t_object *x, t_jdv_section *s, t_atom_long count, void **rows) {
  appendRows(view(x), s, count, rows);
}

void jdataview_insertrow(t_object *x, t_atom_long index, void *row) {
  if (t_jdv_section *s = firstSection(view(x))) indexmap_insert(s->rows, index, row);
  notify(view(x), ps_numrowschanged);
}

void jdataview_deleterow(t_object *x, void *row) { deleteRows(view(x), firstSection(view(x)), 1, &row); }
void jdataview_deleterowfromsection(t_object *x, t_jdv_section *s, void *row) { deleteRows(view(x), s, 1, &row); }
void jdataview_deleterows(t_object *x, t_atom_long count, void **rows) {
  deleteRows(view(x), firstSection(view(x)), count, rows);
}
void jdataview_deleterowsfromsection(t_object *x, t_jdv_section *s, t_atom_long count, void **rows) {
  deleteRows(view(x), s, count, rows);
}

void jdataview_deleteselectedrows(t_object *x) { deleteSelected(view(x), firstComponent(view(x))); }
void jdataview_deleteselectedrowsforview(t_object *x, t_object *pv) {
  deleteSelected(view(x), componentFor(view(x), pv));
}

void jdataview_clear(t_object *xo) {
  t_jdataview *x = view(xo);
  // Sections are removed from the end until one is left, which keeps the first section in place
  // for the calls that name none.
  while (linklist_getsize(x->sections) > 1) {
    auto *s = static_cast<t_jdv_section *>(linklist_getindex(x->sections, (long)linklist_getsize(x->sections) - 1));
    // The section is unlinked first and freed by hand after that, its row map before the record
    // that points to it.
    linklist_chuckobject(x->sections, s);
    freeobject(&s->rows->ob);
    sysmem_freeptr(s);
  }
  // The first section only loses its rows; its name, client data and openness stay.
  if (t_jdv_section *s = firstSection(x)) indexmap_clear(s->rows);
  notify(x, ps_numrowschanged);
}

// Rows of closed sections are counted too, so this can be more than the components show.
t_atom_long jdataview_getnumrows(t_object *x) {
  t_atom_long n = 0;
  eachSection(view(x), [&](t_jdv_section *s) { n += indexmap_getsize(s->rows); });
  return n;
}

// Rows come in section order, those of closed sections included. Without a component the result is
// null, while an empty view with a component gives an array holding just the terminating null.
void **jdataview_getallrows(t_object *x) {
  if (!firstComponent(view(x))) return nullptr;
  std::vector<void *> rows;
  eachSection(view(x), [&](t_jdv_section *s) {
    for (t_atom_long i = 0, n = indexmap_getsize(s->rows); i < n; ++i) rows.push_back(indexmap_datafromindex(s->rows, i));
  });
  return newRowArray(rows);
}

t_atom_long jdataview_row2id(t_object *x, void *row, t_jdv_section **section) { return findRow(view(x), row, section); }

void jdataview_gettextinrows(t_object *xo, void **rows, char *separator, char **text) {
  t_jdataview *x = view(xo);
  if (!rows || !text || !x->client) return;
  // Each line ends in a carriage return, the last one too: rows a and b give "a\rb\r". A row whose
  // cells are all empty adds no line.
  std::string all;
  for (void **r = rows; *r; ++r)
    if (std::string line = rowText(x, *r, separator); !line.empty()) all += line + "\r";
  // With nothing gathered, *text is not written, so the caller should set it to null beforehand to
  // tell the cases apart.
  if (all.empty()) return;
  *text = static_cast<char *>(sysmem_newptr((t_ptr_size)all.size() + 1));
  if (*text) std::memcpy(*text, all.c_str(), all.size() + 1);
}

// With bycell zero the client gets one message per row, with the row alone. Otherwise it gets one
// per column in header order, with the column name before the row, so 2 rows and 3 columns make 6
// messages. The rows must end with a null.
void jdataview_applytorows(t_object *xo, t_symbol *msg, char bycell, void **rows) {
  t_jdataview *x = view(xo);
  if (!x->client || !msg || !rows) return;
  for (void **r = rows; *r; ++r) {
    if (!bycell) {
      object_method(x->client, msg, *r);
      continue;
    }
    eachColumnInHeaderOrder(x, [&](t_jcolumn *c) { object_method(x->client, msg, c->name, *r); });
  }
}

void jdataview_applytoselectedrows(t_object *x, t_symbol *msg, char bycell) {
  DataViewComponent *c = firstComponent(view(x));
  // Without a component rows is null, and jdataview_applytorows then returns at once.
  void **rows = c ? c->getSelection() : nullptr;
  jdataview_applytorows(x, msg, bycell, rows);
  sysmem_freeptr(rows);
}

}  // extern "C"
