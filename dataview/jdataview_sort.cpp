// Sorting a data view's sections by a column, through the client's cell
// texts or values or its own comparison, and type-ahead navigation over a
// cache of the search column's texts. The sort record is one for the
// process, so a sort started while one runs (from a client's comparison or
// "sortdata") is refused rather than let it overwrite the record.
#include <cstring>

#include "dataview/DataViewComponent.h"
#include "dataview/dataview_links_internal.h"
#include "dataview/jdataview_parts.h"
#include "zel/atom.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/object.h"
#include "zel/object_method.h"
#include "zel/post.h"
#include "zel/sysmem.h"
#include "zel/typedmess.h"

// The comparison functions receive nothing but two rows, so the column, direction and client reach
// them through this record. A null column means that no column is being sorted or that it was
// deleted during the sort.
t_jdv_sortrec s_jdataview_psr = {nullptr, 1, nullptr, nullptr};

namespace zel::dataview {
namespace {

// Buffers of the comparisons and of the cache; texts are cut to their size.
constexpr long kSortTextSize = 512;
constexpr size_t kTypedMax = 63;
// One byte is held back for the terminating zero.
constexpr size_t kEntryText = sizeof(t_ncentry::text) - 1;

bool g_sorting = false;

// Clears the flag on every way out of jdataview_sort, so an early return cannot block later sorts.
struct SortingNow {
  SortingNow() { g_sorting = true; }
  ~SortingNow() { g_sorting = false; }
};

// The text is emptied first, so a missing client or row compares as an empty text. Taking the
// array by reference ties the size told to the client to the real one.
void cellText(t_jcolumn *c, t_object *client, void *row, char (&text)[kSortTextSize]) {
  text[0] = 0;
  if (client && c && row) object_method(client, ps_getcelltext, c->name, row, text, (void *)kSortTextSize);
  text[kSortTextSize - 1] = 0;
}

double cellValue(t_jcolumn *c, t_object *client, void *row) {
  t_atom a;
  atom_setlong(&a, 0);
  // The count tells the client there is room for one atom, and the client may lower it to 0 to say
  // there is no value, which then counts as 0.
  t_atom_long count = 1;
  if (client && c && row) object_method(client, ps_getcellvalue, c->name, row, &count, &a);
  return count > 0 ? atom_getfloat(&a) : 0;
}

// ASCII case folding, whatever the process's locale.
int upper(unsigned char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

void upcase(char *p) {
  for (; *p; ++p) *p = (char)upper((unsigned char)*p);
}

// The result is the difference at the first unequal character: "abc" against "ABD" gives C - D =
// -1. A text that is the start of another sorts before it, as its terminating zero is the smaller
// value.
int foldedCompare(const char *a, const char *b) {
  for (;; ++a, ++b) {
    const int ca = upper((unsigned char)*a), cb = upper((unsigned char)*b);
    if (ca != cb || !ca) return ca - cb;
  }
}

void sortSection(t_jdataview *x, t_jcolumn *c, t_jdv_section *s) {
  if (!c->customsort) {
    indexmap_sort(s->rows, c->numeric ? jdataview_sortfun_numeric : jdataview_sortfun_textual);
    return;
  }
  // Without a client method for the custom sort, the section keeps its order.
  if (!clientAnswers(x->client, c->customsort)) return;
  method m = zgetfn(x->client, c->customsort);
  // The name is kept apart from the column because it is needed for the closing message, after
  // client code has run.
  t_symbol *name = c->name;
  // The client gets the sort record before the sort and null after it, which ends its use of the
  // record. With overridesort set, no sorting is done here and the order is left to the client.
  object_method(x->client, ps_sortdata, name, &s_jdataview_psr);
  if (!c->overridesort && s_jdataview_psr.column == c) indexmap_sort(s->rows, reinterpret_cast<t_cmpfn>(reinterpret_cast<void (*)()>(m)));
  object_method(x->client, ps_sortdata, name, nullptr);
}

// ---- type-ahead

long entryOrder(void *a, void *b) {
  // A plain byte comparison is enough, since newEntry has already upcased the texts.
  return std::strcmp(static_cast<t_ncentry *>(a)->text, static_cast<t_ncentry *>(b)->text) <= 0;
}

t_ncentry *newEntry(t_jdataview *x, void *row) {
  auto *e = static_cast<t_ncentry *>(sysmem_newptrclear(sizeof(t_ncentry)));
  if (!e) return nullptr;
  char text[kSortTextSize];
  cellText(x->searchcolumn, x->client, row, text);
  // The entry was allocated zeroed and at most kEntryText bytes are copied, so the text stays
  // terminated.
  std::memcpy(e->text, text, strnlen(text, kEntryText));
  upcase(e->text);
  e->row = row;
  return e;
}

void buildNavCache(t_jdataview *x) {
  t_linklist *list = linklist_new();
  if (!list) return;
  // The list owns the entries' memory, so freeing the list in freeNavCache frees them too.
  linklist_flags(list, ownflag_memory);
  for (long i = 0, n = (long)linklist_getsize(x->sections); i < n; ++i) {
    auto *s = static_cast<t_jdv_section *>(linklist_getindex(x->sections, i));
    // Rows of closed sections are not on show, so typing does not find them.
    if (!s->open) continue;
    for (t_atom_long r = 0, rows = indexmap_getsize(s->rows); r < rows; ++r)
      if (t_ncentry *e = newEntry(x, indexmap_datafromindex(s->rows, r))) linklist_append(list, e);
  }
  // The sorting is essential: searchEntry stops early on the strength of it.
  linklist_sort(list, entryOrder);
  x->navcache = list;
}

// State carried from entry to entry: best is the position of the best entry so far, or -1, and
// bestLength is how many typed characters it matches.
struct Search {
  char typed[kTypedMax + 1];
  long counter = 0;
  const t_ncentry *firstEntry = nullptr;
  const t_ncentry *lastEntry = nullptr;
  long best = -1;
  size_t bestLength = 0;
  unsigned char previousFirst = 0;
  void *bestRow = nullptr;
};

// One entry of the walk; true stops it (later entries cannot match better).
bool searchEntry(const t_ncentry *e, Search &st) {
  const long counter = st.counter++;
  if (!st.firstEntry) st.firstEntry = e;
  st.lastEntry = e;
  size_t i = 0;
  // An entry takes the lead only by matching more characters than the best so far, so the earliest
  // of equals wins. Typing "ban" over BALL, BANANA, BAND, CAR takes BALL with 2, then BANANA with
  // 3; BAND only ties, and CAR ends the walk.
  for (; st.typed[i] && e->text[i] == st.typed[i]; ++i)
    if (i >= st.bestLength) st.best = counter, st.bestRow = e->row, st.bestLength = i + 1;
  if (st.typed[i] && i < st.bestLength && st.best >= 0 && st.best < counter) return true;
  const unsigned char first = (unsigned char)e->text[0], typedFirst = (unsigned char)st.typed[0];
  // While no first letter has matched, the entry after the gap is taken: "m" between KIWI and PEAR
  // gives PEAR. The first entry has no predecessor, so search() handles texts that sort before it.
  if (st.best < 0 && counter > 0 && st.previousFirst <= typedFirst && typedFirst <= first)
    st.best = counter, st.bestRow = e->row, st.bestLength = 0;
  st.previousFirst = first;
  return false;
}

void *search(t_jdataview *x, const char *text) {
  Search st{};
  std::memcpy(st.typed, text, strnlen(text, kTypedMax));
  upcase(st.typed);
  linklist_funall_break(x->navcache, zel::asMethod(+[](t_ncentry *e, Search *s) -> long { return searchEntry(e, *s); }),
                        &st);
  if (st.best >= 0) return st.bestRow;
  // An empty cache, for instance when all sections are closed, gives no row.
  if (!st.firstEntry) return nullptr;
  // Nothing qualified: the text sorts before every entry or after them all
  // (the walk went to the end, so the last entry is the last seen).
  const auto typedFirst = (unsigned char)st.typed[0];
  if (typedFirst <= (unsigned char)st.firstEntry->text[0]) return st.firstEntry->row;
  if (typedFirst >= (unsigned char)st.lastEntry->text[0]) return st.lastEntry->row;
  return nullptr;
}

}  // namespace

void freeNavCache(t_jdataview *x) {
  if (x->navcache) freeobject(reinterpret_cast<t_object *>(x->navcache));
  // The null makes the next jdataview_keynavigate build a fresh cache.
  x->navcache = nullptr;
}

}  // namespace zel::dataview

using namespace zel::dataview;

extern "C" {

// A nonzero result puts a before b: values 3 and 5 give 1 ascending and 0 descending. The sort
// record must be filled in first.
long jdataview_sortfun_numeric(void *a, void *b) {
  const t_jdv_sortrec &r = s_jdataview_psr;
  const double va = cellValue(r.column, r.client, a), vb = cellValue(r.column, r.client, b);
  return r.direction ? va < vb : va >= vb;
}

long jdataview_sortfun_textual(void *a, void *b) {
  const t_jdv_sortrec &r = s_jdataview_psr;
  char ta[kSortTextSize], tb[kSortTextSize];
  cellText(r.column, r.client, a, ta);
  cellText(r.column, r.client, b, tb);
  const int order = foldedCompare(ta, tb);
  return r.direction ? order <= 0 : order >= 0;
}

void jdataview_sort(t_object *xo, t_symbol *colname, int direction) {
  t_jdataview *x = view(xo);
  t_jcolumn *c = columnNamed(x, colname);
  if (!c || !c->sortable) return;
  if (g_sorting) {
    object_error(xo, "jdataview_sort: a sort is already running");
    return;
  }
  SortingNow sorting;
  // The record has to be complete before the first section is sorted, as the comparisons read
  // everything from it.
  s_jdataview_psr = t_jdv_sortrec{c, (char)(direction ? 1 : 0), x->client, x};
  // The column is checked again before each section because client code may delete it during the
  // sort, which clears it in the record.
  for (long i = 0; i < (long)linklist_getsize(x->sections) && s_jdataview_psr.column == c; ++i)
    sortSection(x, c, static_cast<t_jdv_section *>(linklist_getindex(x->sections, i)));
  // The client may have deleted the column meanwhile.
  if (s_jdataview_psr.column == c) c->sortdirection = direction ? 1 : 0;
}

void jdataview_sortcolumn(t_object *xo, t_symbol *colname, int forwards) {
  t_jdataview *x = view(xo);
  t_jcolumn *c = columnNamed(x, colname);
  if (!c) return;
  // The direction is stored first, because the notification carries only the column. Without a
  // component to notify, the column is kept as pending instead.
  c->sortdirection = forwards ? 1 : 0;
  if (firstComponent(x))
    notify(x, ps_sortcolumn, c);
  else
    x->pendingsortcolumn = c;
}

void jdataview_resort(t_object *x) { notify(view(x), ps_resort); }

t_atom_long jdataview_getsortcolumn(t_object *x) {
  DataViewComponent *c = firstComponent(view(x));
  return c ? c->getSortColumnId() : 0;
}

void jdataview_keynavigate(t_object *xo, char *text) {
  t_jdataview *x = view(xo);
  if (!x->searchcolumn) return;
  // An empty text ends the navigation and drops the cache, so the next typed text sees the current
  // rows and cell texts.
  if (!text || !*text) {
    freeNavCache(x);
    return;
  }
  if (!x->navcache) buildNavCache(x);
  if (!x->navcache) return;
  void *row = search(x, text);
  t_celldesc d;
  // The cache may be older than the rows, so the row found is looked up again, and one that has
  // left the view is ignored.
  if (!row || !describe(x, x->searchcolumn->name, row, &d)) return;
  d.value = x->numcolumns;
  eachComponent(x, [&](DataViewComponent &c) {
    c.scrollToEnsureRowIsOnscreen(c.sectionAndRowToRow(d.section, d.row));
    if (x->numcolumns > 1) c.scrollToEnsureColumnIsOnscreen((int)d.column);
  });
  jdataview_selectcell(xo, x->searchcolumn->name, row);
}

}  // extern "C"
