// See chooser.h. The box, its items, messages, output, attributes and rows;
// population and preview are in chooser_population.cpp.
#include "dataview/chooser.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

#include "dataview/DataViewComponent.h"
#include "dataview/chooser_internal.h"
#include "dataview/dataview_links_internal.h"
#include "dataview/jdataview.h"
#include "dataview/jdataview_parts.h"
#include "dataview/uiboxes.h"
#include "zel/host/jfont.h"
#include "zel/atom.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/defer.h"
#include "zel/dictionary.h"
#include "zel/host/symbols.h"
#include "zel/preset.h"
#include "zel/dictionary_access.h"
#include "zel/obex.h"
#include "zel/post.h"
#include "zel/filekind.h"
#include "zel/host/method.h"
#include "zel/jcolor.h"
#include "zel/jfont.h"
#include "zel/jgraphics.h"
#include "zel/jgraphics_color.h"
#include "zel/jgraphics_path.h"
#include "zel/jgraphics_pattern.h"
#include "zel/jpatcher_bulk.h"
#include "zel/jtextlayout.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/outlet.h"
#include "zel/path.h"
#include "zel/patcherview.h"
#include "zel/style.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/typedmess.h"
#include "zel/value_registry.h"

namespace zel::dataview::chooser {

// Keeps a list of text items behind a mutex and shows it in a data view with one column, "list",
// acting as that view's client. Rows are handed to the table as numbers, not item pointers, so
// changes to the list end in queueUpdate, which rebuilds the rows later from the list as it then
// stands. A selection made by message goes through doSet, one made by mouse through selectedRow;
// both record the index, and out sends it to the outlets. The lock is released before outlets are
// used or items freed.
t_class *g_class = nullptr;
t_class *g_itemclass = nullptr;
t_class *g_dragclass = nullptr;
// The direction of the last "sort", one value shared by all choosers.
long g_sortdirection = 0;

namespace {

using zel::asMethod;

// The table's row handles are the index plus one, so row 0 isn't a null pointer: index 0 becomes
// 1, index 4 becomes 5. Null turns back into -1, which the range checks of the callers refuse.
void *rowRef(t_atom_long index) { return (void *)(t_ptr_int)(index + 1); }
t_atom_long indexOf(void *row) { return (t_atom_long)(t_ptr_int)row - 1; }

t_jcolumn *listColumn(t_chooser *x) { return x->dataview ? jdataview_getnamedcolumn(x->dataview, ps_list) : nullptr; }

// ---- items ----

t_chooseritem *newItem(const char *text, short path) {
  auto *it = static_cast<t_chooseritem *>(object_alloc(g_itemclass));
  if (!it) return nullptr;
  it->text = string_new(text ? text : "");
  // Path 0 means the item has no folder of its own; the box's prefixpath is then used for it.
  it->path = path;
  if (!it->text) {
    // Freeing the object runs itemFree, which copes with the missing text.
    freeobject(&it->ob);
    return nullptr;
  }
  return it;
}

void itemFree(t_chooseritem *it) {
  if (it->text) freeobject(reinterpret_cast<t_object *>(it->text));
  it->text = nullptr;
}

// The words as one text: selector (when given), a blank, the arguments.
std::string wordsText(t_symbol *s, long argc, t_atom *argv) {
  std::string out = s ? s->s_name : "";
  if (argc > 0 && argv) {
    long size = 0;
    char *text = nullptr;
    // The text is allocated by the call and freed below even if the call reports an error. A
    // selector "foo" with the arguments 1 and 2 gives "foo 1 2"; without a selector the result is
    // the arguments alone.
    if (atom_gettext(argc, argv, &size, &text, 0) == KERR_NONE && text) {
      if (!out.empty()) out += ' ';
      out += text;
    }
    if (text) sysmem_freeptr(text);
  }
  return out;
}

// Rebuilds all the rows: three items give the handles 1, 2 and 3. The handles are collected under
// the lock, but the table is called after its release, so a getCellText made from there can't wait
// for a lock this thread still holds.
void doUpdateViews(t_chooser *x, t_symbol *, long, t_atom *) {
  if (!x->dataview) return;
  jdataview_clear(x->dataview);
  std::vector<void *> refs;
  {
    Lock l(x);
    for (size_t i = 0; i < x->items->size(); ++i) refs.push_back(rowRef((t_atom_long)i));
  }
  if (!refs.empty()) jdataview_addrows(x->dataview, (t_atom_long)refs.size(), refs.data());
  qelem_set(view(x->dataview)->redrawqelem);
}

void redrawNow(t_chooser *x, t_symbol *, long, t_atom *) {
  if (x->dataview) qelem_set(view(x->dataview)->redrawqelem);
}

// Selects the row on the main thread; the setting flag keeps the data
// view's selection callback from answering it.
void selectCell(t_chooser *x, t_symbol *, long argc, t_atom *argv) {
  if (!x->dataview || argc < 1) return;
  const t_atom_long index = atom_getlong(argv);
  // Checked again although doSet did so: items may have been removed between the message and this
  // deferred call.
  if (index < 0 || index >= itemCount(x)) return;
  x->setting = 1;
  jdataview_selectcell(x->dataview, ps_list, rowRef(index));
  x->setting = 0;
  qelem_set(view(x->dataview)->redrawqelem);
}

}  // namespace

// Holds the chooser's mutex for one scope, so an early return releases it too. Code inside such a
// scope reads items->size() directly, because itemCount would take the same mutex again.
Lock::Lock(t_chooser *c) : x(c) { systhread_mutex_lock(x->lock); }
Lock::~Lock() { systhread_mutex_unlock(x->lock); }

t_atom_long itemCount(t_chooser *x) {
  Lock l(x);
  return (t_atom_long)x->items->size();
}

// Passes no item data along: the rebuild reads the list when it runs, so several changes in a row
// all end in the right rows.
void queueUpdate(t_chooser *x) { defer_low(x, asMethod(doUpdateViews), nullptr, 0, nullptr); }
void requestRedraw(t_chooser *x) { defer(x, asMethod(redrawNow), nullptr, 0, nullptr); }

// The caller holds the lock. If the item can't be made, the list stays as it was.
void appendItemLocked(t_chooser *x, const char *text, short path) {
  if (t_chooseritem *it = newItem(text, path)) x->items->push_back(it);
}

// The list is swapped out under the lock and freed after it, so other threads see either all the
// items or none. The table isn't told; callers whose view lives on follow with queueUpdate.
void clearItems(t_chooser *x) {
  std::vector<t_chooseritem *> gone;
  {
    Lock l(x);
    gone.swap(*x->items);
  }
  for (t_chooseritem *it : gone) freeobject(&it->ob);
}

std::string fullPath(short path, const char *name) {
  char text[MAX_PATH_CHARS] = "";
  // When no path can be formed the bare name is returned, so name must not be null.
  if (path_topathname(path, name, text) != 0) return name;
  return text;
}

// ---- selection and output ----

bool doSet(t_chooser *x, t_atom_long index) {
  {
    Lock l(x);
    // An index outside the list leaves the selection alone, and the false tells callers to send
    // nothing.
    if (index < 0 || index >= (t_atom_long)x->items->size()) return false;
    x->selected = index;
  }
  object_notify(x, ps_modified, nullptr);
  t_atom a;
  atom_setlong(&a, index);
  // The table itself is only touched in the deferred selectCell, so doSet can be called from other
  // threads. Nothing is sent to the outlets here; callers that want output call out afterwards.
  defer(x, asMethod(selectCell), nullptr, 1, &a);
  return true;
}

namespace {

// The item's message (selector and at most one argument) by the prefix.
t_symbol *itemMessage(t_chooser *x, t_chooseritem *it, t_atom *arg, short *argc) {
  *argc = 0;
  if (!it) return ps_;
  const char *text = string_getptr(it->text);
  if (!x->prefixpath) return gensym(text);
  // The item's own folder goes before the box's common one.
  const short folder = it->path ? it->path : x->prefixpath;
  // For an item "a.wav", mode 0 sends the full path as one symbol, mode 1 the folder's path
  // followed by "a.wav" as argument, and mode 2 just "a.wav". If the path can't be formed, mode 0
  // falls back to the bare text.
  switch (x->prefix_mode) {
    case 0:
      return gensym(fullPath(folder, text).c_str());
    case 1:
      atom_setsym(arg, gensym(text));
      *argc = 1;
      return gensym(fullPath(folder, "").c_str());
    default:
      return gensym(text);
  }
}

}  // namespace

namespace {
void outDeferred(t_chooser *x, t_symbol *, long argc, t_atom *argv) {
  // Unpacks the two atoms that out packed: the index and the double-click flag.
  if (argc >= 2) out(x, atom_getlong(argv), atom_getlong(argv + 1) != 0);
}
}  // namespace

void out(t_chooser *x, t_atom_long index, bool dbl) {
  // The selection of several rows is the table's: read on the main thread.
  if (x->multiselect && !systhread_ismainthread()) {
    t_atom a[2];
    atom_setlong(a, index);
    atom_setlong(a + 1, dbl ? 1 : 0);
    defer(x, asMethod(outDeferred), nullptr, 2, a);
    return;
  }
  // Outlets 0 and 1 carry index and item of a single click or message, 2 and 3 those of a double
  // click. The item goes out before the index, from right to left, so a receiver has the text when
  // the index arrives.
  void *itemOut = x->outlets[dbl ? 3 : 1], *indexOut = x->outlets[dbl ? 2 : 0];
  if (!x->multiselect) {
    t_atom arg;
    short argc = 0;
    t_symbol *sel;
    {
      Lock l(x);
      t_chooseritem *it = index >= 0 && index < (t_atom_long)x->items->size() ? (*x->items)[(size_t)index] : nullptr;
      // The message is built under the lock and sent without it, since whatever is connected may
      // send a message straight back to this chooser. An index without an item gives the empty
      // symbol.
      sel = itemMessage(x, it, &arg, &argc);
    }
    outlet_anything(itemOut, sel, argc, argc ? &arg : nullptr);
    outlet_int(indexOut, index);
    return;
  }
  // With multiple selection the table is the source, so nothing is sent while no view of it is
  // open. The index passed in isn't used from here on.
  DataViewComponent *c = x->dataview ? firstComponent(view(x->dataview)) : nullptr;
  if (!c) return;
  void **rows = c->getSelection();
  if (!rows) return;
  std::vector<t_atom> texts, indices;
  {
    Lock l(x);
    // The rows end with a null pointer, and at most kChooserMaxSelection of them are sent. Rows 2
    // and 5 of the table's handles stand for items 1 and 4.
    for (long i = 0; rows[i] && i < kChooserMaxSelection; ++i) {
      const t_atom_long k = indexOf(rows[i]);
      t_chooseritem *it = k >= 0 && k < (t_atom_long)x->items->size() ? (*x->items)[(size_t)k] : nullptr;
      t_atom a;
      if (!it) {
        // A row whose item is gone still gets an entry, so the two lists keep the same length and
        // their places correspond.
        atom_setsym(&a, ps_);
      } else if (x->prefixpath && x->prefix_mode == 0) {
        const short folder = it->path ? it->path : x->prefixpath;
        atom_setsym(&a, gensym(fullPath(folder, string_getptr(it->text)).c_str()));
      } else {
        atom_setsym(&a, gensym(string_getptr(it->text)));
      }
      texts.push_back(a);
      atom_setlong(&a, k);
      indices.push_back(a);
    }
  }
  // The row array belongs to the caller of getSelection and is freed before anything is sent.
  sysmem_freeptr(rows);
  if (texts.empty()) return;
  outlet_anything(itemOut, ps_selecteditems, (short)texts.size(), texts.data());
  outlet_anything(indexOut, ps_selectedindices, (short)indices.size(), indices.data());
}

namespace {

// Notes the time of a selection; cellClick compares against it to leave out clicks that belong to
// the same double click.
void stamp(t_chooser *x) { clock_getftime(&x->lastselecttime); }

// ---- user messages ----

void chooserInt(t_chooser *x, t_atom_long n) {
  // An index outside the list is ignored, with no output.
  if (doSet(x, n)) {
    stamp(x);
    out(x, n, false);
  }
}
// The fraction is cut off: 2.9 selects item 2.
void chooserFloat(t_chooser *x, double f) { chooserInt(x, (t_atom_long)f); }
// Selects without sending anything.
void chooserSet(t_chooser *x, t_atom_long n) { doSet(x, n); }

void chooserBang(t_chooser *x) {
  // The stored index may lie past the end after items were deleted, and it is 0 for an empty list
  // too; both send nothing.
  if (x->selected < itemCount(x)) out(x, x->selected, false);
}

// Selects by text: the whole message must equal an item, upper and lower case included, and the
// first match wins. Selecting waits until the lock is released because doSet takes it itself.
void chooserAnything(t_chooser *x, t_symbol *s, long argc, t_atom *argv) {
  const std::string text = wordsText(s, argc, argv);
  t_atom_long found = -1;
  {
    Lock l(x);
    for (size_t i = 0; i < x->items->size() && found < 0; ++i)
      if (text == string_getptr((*x->items)[i]->text)) found = (t_atom_long)i;
  }
  if (found >= 0) chooserInt(x, found);
}

// Stepping doesn't wrap. With three items and index 2 selected, "next" asks for 3, which doSet
// refuses, so nothing changes and nothing is sent.
void step(t_chooser *x, int by, bool output) {
  const t_atom_long n = x->selected + by;
  if (doSet(x, n) && output) {
    stamp(x);
    out(x, n, false);
  }
}
void chooserSetnext(t_chooser *x) { step(x, 1, false); }
void chooserSetprev(t_chooser *x) { step(x, -1, false); }
void chooserNext(t_chooser *x) { step(x, 1, true); }
void chooserPrev(t_chooser *x) { step(x, -1, true); }

// All the arguments become one item: "append a b c" adds the single item "a b c". An empty text
// adds nothing.
void chooserAppend(t_chooser *x, t_symbol *, long argc, t_atom *argv) {
  const std::string text = wordsText(nullptr, argc, argv);
  if (text.empty()) return;
  {
    Lock l(x);
    appendItemLocked(x, text.c_str(), 0);
  }
  queueUpdate(x);
}

void chooserInsert(t_chooser *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 2 || !argv) return;
  const std::string text = wordsText(nullptr, argc - 1, argv + 1);
  if (text.empty()) return;
  const t_atom_long at = atom_getlong(argv);
  // Made before the lock is taken, so the mutex is held only for the insertion.
  t_chooseritem *it = newItem(text.c_str(), 0);
  if (!it) return;
  {
    Lock l(x);
    const auto size = (t_atom_long)x->items->size();
    // Positions outside the list move to its ends: in a list of three, 99 becomes 3 and appends,
    // and -1 becomes 0.
    const t_atom_long pos = std::clamp<t_atom_long>(at, 0, size);
    x->items->insert(x->items->begin() + pos, it);
  }
  queueUpdate(x);
}

void chooserDelete(t_chooser *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 1 || !argv) return;
  std::vector<t_chooseritem *> gone;
  {
    Lock l(x);
    // The indices are all resolved to items before anything is removed, so they refer to the list
    // as the sender knows it. With A B C D, "delete 1 2" removes B and C; erasing while reading
    // would shift the list and take D for C. An index given twice is collected once, or the item
    // would be freed twice.
    for (long i = 0; i < argc; ++i) {
      const t_atom_long k = atom_getlong(argv + i);
      if (k >= 0 && k < (t_atom_long)x->items->size()) {
        t_chooseritem *it = (*x->items)[(size_t)k];
        if (std::find(gone.begin(), gone.end(), it) == gone.end()) gone.push_back(it);
      }
    }
    for (t_chooseritem *it : gone) x->items->erase(std::find(x->items->begin(), x->items->end(), it));
  }
  // The items have left the list by now, so no other thread can reach them through it while they
  // are freed.
  for (t_chooseritem *it : gone) freeobject(&it->ob);
  queueUpdate(x);
}

void chooserClear(t_chooser *x) {
  clearItems(x);
  queueUpdate(x);
}

void chooserSort(t_chooser *x, t_atom_long direction) {
  g_sortdirection = (long)direction;
  {
    Lock l(x);
    const bool up = direction > 0;
    // A direction above 0 sorts upwards, 0 or less downwards. Case is ignored and items equal in
    // that sense keep their order: b, A, a becomes A, a, b upwards and b, A, a downwards.
    std::stable_sort(x->items->begin(), x->items->end(), [up](t_chooseritem *a, t_chooseritem *b) {
      const int c = strcasecmp(string_getptr(a->text), string_getptr(b->text));
      return up ? c < 0 : c > 0;
    });
  }
  queueUpdate(x);
}

void chooserCount(t_chooser *x) {
  t_atom a;
  // The answer goes to outlet 5, the dump outlet.
  atom_setlong(&a, itemCount(x));
  outlet_anything(x->outlets[5], ps_count, 1, &a);
}

void chooserDeselect(t_chooser *x);
void deselectDeferred(t_chooser *x, t_symbol *, long, t_atom *) { chooserDeselect(x); }

void chooserDeselect(t_chooser *x) {
  // The table component may only be used on the main thread; from another thread the call is
  // repeated there through deselectDeferred.
  if (!systhread_ismainthread()) {
    defer(x, asMethod(deselectDeferred), nullptr, 0, nullptr);
    return;
  }
  if (DataViewComponent *c = x->dataview ? firstComponent(view(x->dataview)) : nullptr) c->deselectAllRows();
}

void chooserDictionary(t_chooser *x, t_symbol *name) {
  // The dictionary comes back retained, so each path after this test has to reach the release
  // below.
  t_object *d = name ? dictobj_findregistered_retain(name) : nullptr;
  if (!d) return;
  long argc = 0;
  t_atom *argv = nullptr;
  if (dictionary_getatoms(reinterpret_cast<t_dictionary *>(d), ps_items, &argc, &argv) == KERR_NONE && argc > 0 &&
      argv) {
    // The atoms belong to the dictionary, which stays retained meanwhile.
    std::vector<std::string> texts;
    // Each atom becomes an item of its own, unlike "append", which joins them. The old items are
    // replaced only if the dictionary holds a non-empty "items" entry.
    for (long i = 0; i < argc; ++i) texts.push_back(wordsText(nullptr, 1, argv + i));
    clearItems(x);
    {
      Lock l(x);
      for (const std::string &t : texts) appendItemLocked(x, t.c_str(), 0);
    }
    // The list was changed without the attribute's setter, so listeners to "items" are told here.
    object_notify(x, ps_attr_modified, object_attr_get(x, ps_items));
  }
  dictobj_release(d);
  queueUpdate(x);
}

void chooserPreset(t_chooser *x) { preset_int(&x->box.ob, x->selected); }

t_zel_err getvalueof(t_chooser *x, long *ac, t_atom **av) {
  char alloc = 0;
  // The caller may bring its own atom or have one allocated; the value is the selected index.
  if (!ac || !av || atom_alloc(ac, av, &alloc) != KERR_NONE) return KERR_GENERIC;
  atom_setlong(*av, x->selected);
  *ac = 1;
  return KERR_NONE;
}

t_zel_err setvalueof(t_chooser *x, long ac, t_atom *av) {
  // Restoring a value acts like the "int" message, so it sends output as well.
  if (ac >= 1 && av) chooserInt(x, atom_getlong(av));
  return KERR_NONE;
}

// ---- the "items" attribute ----

t_zel_err itemsGet(t_chooser *x, t_object *, long *ac, t_atom **av) {
  std::vector<t_atom> all;
  {
    Lock l(x);
    // Joins the items into one flat list with comma atoms between them, which itemsSet splits
    // again: the items "foo 1" and "bar" become foo 1 , bar. An item that parses to nothing is
    // left out along with its comma.
    for (t_chooseritem *it : *x->items) {
      long n = 0;
      t_atom *parsed = nullptr;
      if (atom_setparse(&n, &parsed, string_getptr(it->text)) == KERR_NONE && n > 0 && parsed) {
        if (!all.empty()) {
          t_atom comma;
          comma.a_type = atomtype_comma;
          comma.a_w.w_long = 0;
          all.push_back(comma);
        }
        all.insert(all.end(), parsed, parsed + n);
      }
      if (parsed) sysmem_freeptr(parsed);
    }
  }
  // An empty list is written as a special symbol that itemsSet recognises, so saving and loading
  // keeps it empty and doesn't create an item.
  if (all.empty()) {
    t_atom e;
    atom_setsym(&e, ps_bracket_empty);
    all.push_back(e);
  }
  char alloc = 0;
  if (atom_alloc_array((long)all.size(), ac, av, &alloc) != KERR_NONE) return KERR_GENERIC;
  std::copy(all.begin(), all.end(), *av);
  *ac = (long)all.size();
  return KERR_NONE;
}

t_zel_err itemsSet(t_chooser *x, t_object *, long ac, t_atom *av) {
  clearItems(x);
  // Only this symbol standing alone counts as the empty list.
  const bool empty = ac == 1 && av && atom_gettype(av) == atomtype_sym && atom_getsym(av) == ps_bracket_empty;
  if (!empty && av) {
    Lock l(x);
    long start = 0;
    // Runs one step past the last atom so that the final group, which no comma ends, is added too.
    // For foo 1 , bar the comma at 2 closes "foo 1" and the end at 4 closes "bar". The test i < ac
    // comes first and keeps the atom past the end from being read; empty groups between two commas
    // are skipped.
    for (long i = 0; i <= ac; ++i) {
      if (i < ac && atom_gettype(av + i) != atomtype_comma) continue;
      if (i > start) {
        const std::string text = wordsText(nullptr, i - start, av + start);
        if (!text.empty()) appendItemLocked(x, text.c_str(), 0);
      }
      start = i + 1;
    }
  }
  queueUpdate(x);
  return KERR_NONE;
}

// ---- the other attributes with effects ----

t_zel_err setUseSelectionColor(t_chooser *x, t_object *, long ac, t_atom *av) {
  x->useselectioncolor = ac > 0 && av && atom_getlong(av) ? 1 : 0;
  // The colour attribute is only enabled while it has an effect.
  object_attr_setdisabled(x, ps_selectioncolor, x->useselectioncolor ? 0 : 1);
  return KERR_NONE;
}

t_zel_err setMargin(t_chooser *x, t_object *, long ac, t_atom *av) {
  if (ac > 0 && av) x->margin = atom_getlong(av);
  // The margin feeds the cell's measures; the flag is false here and true where the font has
  // changed, as in chooserNotify.
  recomputeMetrics(x, false);
  return KERR_NONE;
}

t_zel_err setHeaderHeight(t_chooser *x, t_object *, long ac, t_atom *av) {
  if (ac < 1 || !av) return KERR_NONE;
  const t_atom_long h = atom_getlong(av);
  // Heights outside 0 to 99 are ignored, not clamped, and the old one stays.
  if (h < 0 || h > 99) return KERR_NONE;
  x->headerheight = h;
  if (x->dataview) jdataview_setcolumnheaderheight(x->dataview, (double)h);
  return KERR_NONE;
}

t_zel_err setHeaderLabel(t_chooser *x, t_object *, long ac, t_atom *av) {
  // Anything but a symbol clears the label.
  t_symbol *s = ac > 0 && av && atom_gettype(av) == atomtype_sym ? atom_getsym(av) : ps_;
  x->headerlabel = s;
  t_jcolumn *c = listColumn(x);
  // The column is only touched when the label really differs.
  if (c && c->label != s) jcolumn_setlabel(c, s);
  return KERR_NONE;
}

t_zel_err setEnableDrag(t_chooser *x, t_object *, long ac, t_atom *av) {
  x->enabledrag = ac > 0 && av && atom_getlong(av) ? 1 : 0;
  if (x->dataview) jdataview_setdragenabled(x->dataview, x->enabledrag);
  return KERR_NONE;
}

t_zel_err setMultiselect(t_chooser *x, t_object *, long ac, t_atom *av) {
  x->multiselect = ac > 0 && av && atom_getlong(av) ? 1 : 0;
  if (x->dataview) jdataview_setcanselectmultiple(x->dataview, x->multiselect);
  // Mode 1 sends a selector and an argument for one item, which doesn't fit a message listing
  // several. The mode falls back to 0, and touching the attribute lets its listeners see the
  // change made behind their back.
  if (x->multiselect && x->prefix_mode == 1) {
    object_warn(&x->box.ob, "multiple selection disables prefix mode 1");
    x->prefix_mode = 0;
    object_attr_touch(x, ps_prefix_mode);
  }
  return KERR_NONE;
}

t_zel_err setPrefixMode(t_chooser *x, t_object *, long ac, t_atom *av) {
  if (ac < 1 || !av) return KERR_NONE;
  // Values outside the range move to its ends, 7 to 2 and -1 to 0.
  const t_atom_long m = std::clamp<t_atom_long>(atom_getlong(av), 0, 2);
  // The counterpart of the rule in setMultiselect: while multiple selection is on, mode 1 is
  // refused and the old mode kept.
  if (m == 1 && x->multiselect) {
    object_error(&x->box.ob, "cannot use prefix mode 1 with multiple selection");
    return KERR_NONE;
  }
  x->prefix_mode = m;
  return KERR_NONE;
}

t_zel_err setKeyNavigate(t_chooser *x, t_object *, long ac, t_atom *av) {
  x->keynavigate = ac > 0 && av && atom_getlong(av) ? 1 : 0;
  // A null search column switches the selection by keys off.
  if (x->dataview) jdataview_setsearchcolumn(x->dataview, x->keynavigate ? listColumn(x) : nullptr);
  return KERR_NONE;
}

// ---- data view client ----

void getCellText(t_chooser *x, t_symbol *, void *row, char *buf, long size) {
  if (!buf || size <= 0) return;
  // The buffer holds an empty string from here on, so a row whose item has gone reads as empty.
  // Longer texts are cut to fit.
  buf[0] = 0;
  const t_atom_long k = indexOf(row);
  Lock l(x);
  if (k >= 0 && k < (t_atom_long)x->items->size()) std::snprintf(buf, (size_t)size, "%s", string_getptr((*x->items)[(size_t)k]->text));
}

void getRowColor(t_chooser *x, void *, t_atom_long flag, t_jrgba *c) {
  if (c) *c = flag ? x->bgcolor : x->stripecolor;
}

void selectedRow(t_chooser *x, void *row) {
  // The flag is set while selectCell selects a row for a message. That message has sent its output
  // already or, like "set", wants none, so nothing may be sent here.
  if (x->setting) return;
  // Set before output, so the click that made the selection isn't reported again by cellClick.
  stamp(x);
  x->selected = indexOf(row);
  object_notify(x, ps_modified, nullptr);
  out(x, x->selected, false);
}

void doubleClick(t_chooser *x, t_symbol *, void *row) {
  stamp(x);
  x->selected = indexOf(row);
  object_notify(x, ps_modified, nullptr);
  // The same as a selection, but sent through the double-click outlets 3 and 2.
  out(x, x->selected, true);
}

t_object *getRowObject(t_chooser *x, void *row) {
  const t_atom_long k = indexOf(row);
  t_symbol *kind = nullptr;
  {
    Lock l(x);
    if (k < 0 || k >= (t_atom_long)x->items->size()) return nullptr;
    // Only items whose name tells a file kind can be dragged; for others no object is made.
    if (filekind_getname_fromfilename(string_getptr((*x->items)[(size_t)k]->text), 0, &kind) != 0 || !kind)
      return nullptr;
  }
  auto *d = static_cast<t_chooserdrag *>(object_alloc(g_dragclass));
  if (!d) return nullptr;
  // The drag object stores the index and the chooser, not the text; dragGetName looks the item up
  // when the name is asked for.
  d->row = (long)k;
  d->owner = x;
  d->dragrole = kind;
  return &d->ob;
}

void focusChange(t_chooser *x, t_object *pv, bool gained) {
  x->focus = gained ? 1 : 0;
  if (!x->dataview) return;
  // Only the component in the view whose focus changed is repainted.
  if (DataViewComponent *c = componentFor(view(x->dataview), pv)) c->repaint();
}
void focusGained(t_chooser *x, t_object *pv) { focusChange(x, pv, true); }
void focusLost(t_chooser *x, t_object *pv) { focusChange(x, pv, false); }

void paintItem(t_chooser *x, t_object *pv, t_symbol *, void *row, long selected, long, double width, double height) {
  t_jgraphics *g = pv ? patcherview_get_jgraphics(pv) : nullptr;
  if (!g) return;
  x->lastrowheight = height;
  const t_atom_long k = indexOf(row);
  // Counts rows from one: index 0 is odd and takes stripecolor, index 1 takes bgcolor.
  const bool odd = ((k + 1) & 1) != 0;
  // A selected row without a custom colour gets a fully transparent fill, so what lies beneath it
  // stays visible.
  t_jrgba fill = selected ? (x->useselectioncolor ? x->selectioncolor : t_jrgba{0, 0, 0, 0})
                          : (odd ? x->stripecolor : x->bgcolor);
  jgraphics_set_source_jrgba(g, &fill);
  jgraphics_rectangle(g, 0, 0, width, height);
  jgraphics_fill(g);
  std::string text;
  {
    Lock l(x);
    if (k < 0 || k >= (t_atom_long)x->items->size()) return;
    // The text is copied, so the lock isn't held during the drawing.
    text = string_getptr((*x->items)[(size_t)k]->text);
  }
  t_jfont *font = jbox_createfont(&x->box.ob);
  if (!font) return;
  // The effective margin depends on the font, which is at hand here, so a pending recalculation is
  // done at this point.
  if (x->marginflag) {
    x->effmargin = effectiveMargin(x, font);
    x->marginflag = 0;
  }
  const double rowh = view(x->dataview)->rowheight;
  double previewWidth = 0;
  if (x->preview) {
    // The preview button takes a square of the row height, and the text starts 1.2 row heights
    // further right. With a row height of 20, a margin of 5 and a width of 200 the text starts at
    // 29 and is 166 wide, ending 5 before the right edge.
    previewWidth = 1.2 * rowh;
    drawPreview(x, g, k == x->playingindex, x->effmargin, rowh, rowh);
  }
  static const long kJust[3] = {33, 36, 34};
  const t_atom_long tj = object_attr_getlong(x, ps_textjustification);
  // A justification outside 0 to 2 takes the value 32 in place of a table entry.
  const long just = tj >= 0 && tj <= 2 ? kJust[tj] : 32;
  t_jtextlayout *layout = jtextlayout_create();
  if (layout) {
    jtextlayout_set(layout, text.c_str(), font, x->effmargin + previewWidth, 0,
                    width - (2 * x->effmargin + previewWidth), rowh, just, 3);
    jtextlayout_settextcolor(layout, &x->textcolor);
    jtextlayout_draw(layout, g);
    jtextlayout_destroy(layout);
  }
  // The font was created for this one paint and is released after the layout that used it.
  jfont_destroy(font);
}

void cellClick(t_chooser *x, t_symbol *, void *row, double px, double py) {
  const t_atom_long k = indexOf(row);
  // With "selectedclick" on, a click on the row already selected is reported as well.
  if (k == x->selected && x->selectedclick) {
    double now = 0;
    clock_getftime(&now);
    // Clicks within the double-click time of the last selection are left out: with a time of 400,
    // one that comes 150 later is dropped and one 900 later is sent. This also keeps the click
    // that just selected the row from being sent twice.
    if (now - x->lastselecttime > juce::MouseEvent::getDoubleClickTimeout() && !x->setting) {
      x->lastselecttime = now;
      object_notify(x, ps_modified, nullptr);
      out(x, k, false);
    }
  }
  // The preview button works whether or not the row was selected before, but needs a player.
  if (x->preview && x->player && inPreviewButton(x, px, py)) previewToggle(x, k);
}

// ---- box hooks ----

void newPatcherView(t_chooser *x, t_object *pv) {
  // The data view joins each patcher view as it opens and leaves it in freePatcherView; the two
  // calls have to stay paired.
  if (x->dataview) jdataview_patchervis(x->dataview, pv, &x->box.ob);
}
void freePatcherView(t_chooser *x, t_object *pv) {
  if (x->dataview) jdataview_patcherinvis(x->dataview, pv);
}

void chooserPaint(t_chooser *x, t_object *pv) {
  t_jgraphics *g = pv ? patcherview_get_jgraphics(pv) : nullptr;
  t_rect r{0, 0, 0, 0};
  if (!g || jbox_get_rect_for_view(&x->box.ob, pv, &r) != KERR_NONE) return;
  jgraphics_set_source_jrgba(g, &x->bgcolor);
  jgraphics_rectangle(g, 0, 0, r.width, r.height);
  jgraphics_fill(g);
}

t_atom_long okSize(t_chooser *x, t_rect *r) {
  t_jcolumn *c = listColumn(x);
  // The single column follows the width of the box. Both are compared as whole numbers, so 120.6
  // against a column of 120 sets nothing. The size itself is accepted unchanged.
  if (r && c && (t_atom_long)r->width != c->width) jcolumn_setwidth(c, (t_atom_long)r->width);
  return 1;
}

void mouseDown(t_chooser *, t_object *, t_pt, long) {}

t_atom_long hasPaintOverChildren(t_chooser *x) {
  t_object *painter = nullptr;
  // Painting over the table is wanted only when a painter object is attached to the box.
  return object_obex_lookup(x, ps_jspainter, &painter) == KERR_NONE && painter ? 1 : 0;
}

void performPaintOverChildren(t_chooser *x, t_object *pv) {
  // The paint method is looked up on the object by name, not called as chooserPaint directly.
  if (method m = object_getmethod(x, ps_paint)) zel::invoke<void>(m, x, pv);
}

void assist(t_chooser *x, void *, long m, long a, char *s) {
  if (!s) return;
  // The texts stand in the order of the outlets array, 0 to 5; with multiple selection the first
  // four name the list messages that out sends in that case.
  static const char *const single[6] = {"Index (Message or Single-Click)", "Item (Message or Single-Click)",
                                        "Index (Double-Click)", "Item (Double-Click)", "Preview Control",
                                        "Dump Outlet"};
  static const char *const multi[6] = {"selectedindices Message (Message or Single-Click)",
                                       "selecteditems Message (Message or Single-Click)",
                                       "selectedindices Message (Double-Click)", "selecteditems Message (Double-Click)",
                                       "Preview Control", "Dump Outlet"};
  if (m == 1) {
    std::snprintf(s, 512, "%s", "Messages");
  } else if (a >= 0 && a < 6) {
    std::snprintf(s, 512, "%s", (x->multiselect ? multi : single)[a]);
  }
}

t_zel_err chooserNotify(t_chooser *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
  // For a change of the box's own attributes, data is the attribute, and its name decides whether
  // the font has changed and the measures must follow.
  if (msg == ps_attr_modified && sender == x && data) {
    auto *name = static_cast<t_symbol *>(object_method(data, ps_getname));
    if (name == ps_fontname || name == ps_fontsize || name == ps_fontface) recomputeMetrics(x, true);
  }
  // The player code and the box get each notification, including those handled above.
  playerNotify(x, msg, sender);
  return jbox_notify(&x->box.ob, s, msg, sender, data);
}

// ---- life ----

void initDataView(t_chooser *x) {
  t_object *dv = x->dataview;
  jdataview_setclient(dv, &x->box.ob);
  jdataview_setcolumnheaderheight(dv, 0);
  // This name is what listColumn and selectCell use to find the column.
  t_jcolumn *c = jdataview_addcolumn(dv, ps_list, nullptr);
  if (!c) return;
  jcolumn_setlabel(c, ps_);
  jdataview_setsearchcolumn(dv, c);
  // These two symbols are messages the data view sends back to the chooser; they lead to paintItem
  // and cellClick and must match the names registered in chooser_initclass.
  jcolumn_setcustompaint(c, ps_paintitem);
  c->cellclickmsg = ps_click;
  jcolumn_setmaxwidth(c, 8000);
  jdataview_setautosizerightcolumn(dv, 1);
  jdataview_setdragenabled(dv, 1);
}

void *chooserNew(t_symbol *, long argc, t_atom *argv) {
  auto *d = reinterpret_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
  if (!d) return nullptr;
  auto *x = static_cast<t_chooser *>(object_alloc(g_class));
  if (!x) return nullptr;
  // The list, the lock and the data view come before jbox_new: if that fails, freeobject runs
  // chooserFree, which uses them.
  x->items = new std::vector<t_chooseritem *>();
  systhread_mutex_new(&x->lock, 0);
  x->dataview = jdataview_new();
  if (x->dataview) initDataView(x);
  if (jbox_new(&x->box.ob, 0x147, argc, argv) != KERR_NONE) {
    freeobject(&x->box.ob);
    return nullptr;
  }
  x->types.count = 0;
  x->collection = x->prefix = x->filekind = x->filtertext = ps_;
  x->prefixpath = 0;
  x->factorycontent = 0;
  x->margin = 0;
  x->effmargin = 0;
  // Outlets are created from the right, so the first one made is outlets[5], the dump outlet, and
  // the last one outlets[0].
  for (int i = 0; i < 6; ++i) x->outlets[5 - i] = outlet_new(x, nullptr);
  x->preview = 0;
  x->playstate = 0;
  x->progress = 0;
  x->playingindex = 0;
  x->player = nullptr;
  x->loadmsg = ps_open;
  x->playerkind = 3;
  initPreview(x);
  x->marginflag = 1;
  x->headerheight = 0;
  x->selected = 0;
  x->setting = x->focus = 0;
  x->selectedclick = 0;
  x->multiselect = 0;
  x->keynavigate = 1;
  x->enabledrag = 1;
  x->headerlabel = ps_;
  x->box.object = &x->box.ob;
  x->listening = jbox_get_patcher(&x->box.ob);
  if (x->listening) jpatcher_addboxlistener(x->listening, &x->box.ob);
  x->constructing = 1;
  // Runs the setters with the saved values. The defaults have to be in place before this, or they
  // would overwrite what was saved.
  attr_dictionary_process(x, d);
  x->constructing = 0;
  // Repeated here because the setter that does this runs only if the dictionary holds the
  // attribute.
  object_attr_setdisabled(x, ps_selectioncolor, x->useselectioncolor ? 0 : 1);
  recomputeMetrics(x, true);
  x->marginflag = 0;
  jbox_ready(&x->box.ob);
  return x;
}

// Undoes chooserNew. The preview and the patcher's listener go first, while the box still exists.
// The lock goes last, since clearItems takes it.
void chooserFree(t_chooser *x) {
  freePreview(x);
  if (x->listening) jpatcher_removeboxlistener(x->listening, &x->box.ob);
  jbox_free(&x->box.ob);
  if (x->dataview) freeobject(x->dataview);
  x->dataview = nullptr;
  if (x->items) {
    clearItems(x);
    delete x->items;
    x->items = nullptr;
  }
  systhread_mutex_free(x->lock);
}

// ---- drag objects ----

t_symbol *dragGetName(t_chooserdrag *d) {
  t_chooser *x = d->owner;
  if (!x || !x->items) return ps_;
  Lock l(x);
  // The list may have become shorter since the drag began; the empty symbol is then the answer.
  if (d->row < 0 || d->row >= (long)x->items->size()) return ps_;
  t_chooseritem *it = (*x->items)[(size_t)d->row];
  const char *text = string_getptr(it->text);
  if (!x->prefixpath) return gensym(text);
  // With a prefix path the full path is given whatever the prefix mode says.
  return gensym(fullPath(it->path ? it->path : x->prefixpath, text).c_str());
}

void dragDropAction(t_chooserdrag *) {}

// ---- class set-up ----

void addAttr(t_class *c, const char *name, const char *type, size_t offset, method setter = nullptr) {
  // Without a setter the value is stored straight into the field at that offset. Attributes added
  // here are marked to be saved.
  class_addattr(c, attr_offset_new(name, gensym(type), 0, nullptr, setter, (long)offset));
  class_attr_addattr_parse(c, name, "save", ps_long, 0, "1");
}

void describe(t_class *c, const char *name, const char *label, const char *category, const char *style = nullptr) {
  class_attr_addattr_format(c, name, "label", ps_symbol, 0, "s", gensym_tr(label));
  class_attr_addattr_format(c, name, "category", ps_symbol, 0, "s", gensym_tr(category));
  if (style) class_attr_addattr_format(c, name, "style", ps_symbol, 0, "s", gensym(style));
}

void paints(t_class *c, const char *name) { class_attr_addattr_parse(c, name, "paint", ps_long, 0, "1"); }

// A colour is four doubles in a row at the offset, so the field has to be laid out like a t_jrgba.
void addColour(t_class *c, const char *name, size_t offset, const char *label, const char *preview) {
  class_addattr(
      c, attr_offset_array_new(name, ps_float64, 4, 0, nullptr, asMethod(jgraphics_attr_setrgba), 0, (long)offset));
  class_attr_addattr_parse(c, name, "save", ps_long, 0, "1");
  paints(c, name);
  describe(c, name, label, "Color", "rgba");
  class_attr_addattr_format(c, name, "preview", ps_symbol, 0, "s", gensym(preview));
  class_attr_setstyle(c, name);
}

}  // namespace
}  // namespace zel::dataview::chooser

using namespace zel::dataview::chooser;

// Registers the two helper classes and then the box class. Each has its own guard, so a second
// call registers nothing twice. The helpers come first because items and drag objects of a chooser
// are allocated from them.
extern "C" void chooser_initclass(void) {
  if (!g_itemclass) {
    t_class *k = class_new("chooseritem", nullptr, asMethod(itemFree), sizeof(t_chooseritem), nullptr, 0);
    class_register(ps_nobox, k);
    g_itemclass = k;
  }
  if (!g_dragclass) {
    t_class *k = class_new("chooserdrag", nullptr, nullptr, sizeof(t_chooserdrag), nullptr, 0);
    class_addmethod(k, asMethod(dragGetName), "getname", atomtype_cant, 0);
    class_addmethod(k, asMethod(dragDropAction), "dropaction", atomtype_cant, 0);
    class_addattr(k,
                  attr_offset_new("dragrole", ps_symbol, 0, nullptr, nullptr, (long)offsetof(t_chooserdrag, dragrole)));
    class_register(ps_nobox, k);
    g_dragclass = k;
  }
  if (g_class) return;
  t_class *c =
      class_new("chooser", asMethod(chooserNew), asMethod(chooserFree), sizeof(t_chooser), nullptr, atomtype_gimme, 0);
  if (!c) return;
  // Makes the constructor receive a dictionary, which chooserNew requires: without one it returns
  // null.
  c->flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(c, boxflag_fontattr | boxflag_textjustification);
  // Methods added this way take C arguments such as pointers and sizes, so they aren't open to
  // messages typed by a user.
  auto cant = [c](auto f, const char *name) { class_addmethod(c, asMethod(f), name, atomtype_cant, 0); };
  cant(newPatcherView, "newpatcherview");
  cant(freePatcherView, "freepatcherview");
  cant(chooserPaint, "paint");
  cant(okSize, "oksize");
  cant(chooserNotify, "notify");
  cant(mouseDown, "mousedown");
  cant(assist, "assist");
  cant(hasPaintOverChildren, "haspaintoverchildren");
  cant(performPaintOverChildren, "performpaintoverchildren");
  cant(getCellText, "getcelltext");
  cant(getRowColor, "getrowcolor");
  cant(selectedRow, "selectedrow");
  cant(doubleClick, "doubleclick");
  cant(getRowObject, "getrowobject");
  cant(focusGained, "focusgained");
  cant(focusLost, "focuslost");
  cant(paintItem, "paintitem");
  cant(cellClick, "click");
  cant(getvalueof, "getvalueof");
  cant(setvalueof, "setvalueof");
  cant(patchlineUpdate, "patchlineupdate");
  cant(linkPlayer, "link");
  class_addmethod(c, asMethod(chooserInt), "int", atomtype_long, 0);
  class_addmethod(c, asMethod(chooserFloat), "float", atomtype_float, 0);
  class_addmethod(c, asMethod(chooserBang), "bang", 0);
  class_addmethod(c, asMethod(chooserSet), "set", atomtype_long, 0);
  // Catches messages with no method of their own and treats them as item text. An item named
  // "next" or "clear" can't be chosen like this, since those words are messages themselves.
  class_addmethod(c, asMethod(chooserAnything), "anything", atomtype_gimme, 0);
  class_addmethod(c, asMethod(chooserSetnext), "setnext", 0);
  class_addmethod(c, asMethod(chooserSetprev), "setprev", 0);
  class_addmethod(c, asMethod(chooserNext), "next", 0);
  class_addmethod(c, asMethod(chooserPrev), "prev", 0);
  class_addmethod(c, asMethod(chooserAppend), "append", atomtype_gimme, 0);
  class_addmethod(c, asMethod(chooserInsert), "insert", atomtype_gimme, 0);
  class_addmethod(c, asMethod(chooserDelete), "delete", atomtype_gimme, 0);
  class_addmethod(c, asMethod(chooserClear), "clear", 0);
  // The argument may be left out and then arrives as 0, which sorts downwards.
  class_addmethod(c, asMethod(chooserSort), "sort", atomtype_deflong, 0);
  class_addmethod(c, asMethod(chooserCount), "count", 0);
  class_addmethod(c, asMethod(chooserDeselect), "deselect", 0);
  class_addmethod(c, asMethod(chooserDictionary), "dictionary", atomtype_sym, 0);
  class_addmethod(c, asMethod(chooserPreset), "preset", 0);
  class_addmethod(c, asMethod(chooserPlay), "play", atomtype_long, 0);
  class_addmethod(c, asMethod(chooserStop), "stop", 0);
  class_addmethod(c, asMethod(chooserProgress), "progress", atomtype_float, 0);

  addColour(c, "bgcolor", offsetof(t_chooser, bgcolor), "Background Color", "rect_fill");
  addColour(c, "stripecolor", offsetof(t_chooser, stripecolor), "Background Color 2", "rect_fill");
  addColour(c, "textcolor", offsetof(t_chooser, textcolor), "Text Color", "text_letter");
  class_attr_stylemap(c, "textcolor", "textcolor_inverse");
  addColour(c, "selectioncolor", offsetof(t_chooser, selectioncolor), "Selection Color", "rect_fill");

  addAttr(c, "useselectioncolor", "char", offsetof(t_chooser, useselectioncolor), asMethod(setUseSelectionColor));
  describe(c, "useselectioncolor", "Use Custom Selection Color", "Color", "onoff");
  paints(c, "useselectioncolor");
  addAttr(c, "margin", "long", offsetof(t_chooser, margin), asMethod(setMargin));
  describe(c, "margin", "Text Margin", "Appearance");
  paints(c, "margin");
  addAttr(c, "headerheight", "long", offsetof(t_chooser, headerheight), asMethod(setHeaderHeight));
  describe(c, "headerheight", "Header Height", "Appearance");
  paints(c, "headerheight");
  addAttr(c, "headerlabel", "symbol", offsetof(t_chooser, headerlabel), asMethod(setHeaderLabel));
  describe(c, "headerlabel", "Header Label", "Appearance", "text_onesymbol");
  paints(c, "headerlabel");
  // Has no setter: the field is simply stored, and paintItem and cellClick read it when they run.
  addAttr(c, "preview", "char", offsetof(t_chooser, preview));
  describe(c, "preview", "Show Preview", "Appearance", "onoff");
  paints(c, "preview");
  addAttr(c, "enabledrag", "char", offsetof(t_chooser, enabledrag), asMethod(setEnableDrag));
  describe(c, "enabledrag", "Enable Drag", "Behavior", "onoff");
  // Must agree with the value chooserNew sets, as must the default of "keynavigate" below.
  class_attr_addattr_parse(c, "enabledrag", "default", ps_long, 0, "1");
  addAttr(c, "selectedclick", "char", offsetof(t_chooser, selectedclick));
  describe(c, "selectedclick", "Report Clicks on Selected Items", "Behavior", "onoff");
  addAttr(c, "multiselect", "char", offsetof(t_chooser, multiselect), asMethod(setMultiselect));
  describe(c, "multiselect", "Multiple Selection", "Behavior", "onoff");
  class_attr_addattr_format(c, "multiselect", "description", ps_symbol, 0, "s",
                            gensym_tr("Several rows can be chosen at once; at most 1024 of them are sent out"));
  addAttr(c, "keynavigate", "char", offsetof(t_chooser, keynavigate), asMethod(setKeyNavigate));
  describe(c, "keynavigate", "Keys Select Matching Items", "Behavior", "onoff");
  class_attr_addattr_parse(c, "keynavigate", "default", ps_long, 0, "1");

  // Has no field behind it; itemsGet and itemsSet translate between the atoms and the list.
  class_addattr(c, attribute_new("items", ps_atom, 0, asMethod(itemsGet), asMethod(itemsSet)));
  class_attr_addattr_parse(c, "items", "save", ps_long, 0, "1");
  class_attr_addattr_parse(c, "items", "basic", ps_long, 0, "1");
  describe(c, "items", "Items", "Items", "text_large");
  paints(c, "items");

  class_addattr(c, attr_offset_new("prefix_mode", ps_long, 0, nullptr, asMethod(setPrefixMode),
                                   (long)offsetof(t_chooser, prefix_mode)));
  class_attr_addattr_parse(c, "prefix_mode", "save", ps_long, 0, "1");
  class_attr_addattr_format(c, "prefix_mode", "label", ps_symbol, 0, "s", gensym_tr("Prefix Mode"));
  class_attr_addattr_format(c, "prefix_mode", "category", ps_symbol, 0, "s", gensym_tr("Files"));
  class_attr_addattr_format(c, "prefix_mode", "style", ps_symbol, 0, "s", ps_enumindex);
  // The position of each word is the stored value: Concatenate 0, Prepend 1 and Ignore 2, the
  // cases of itemMessage. Reordering them would change the meaning of saved boxes.
  class_attr_addattr_parse(c, "prefix_mode", "enumvals", ps_atom, 0, "Concatenate Prepend Ignore");
  addPopulationAttributes(c);
  uibox_setdefaultsize(c, 100, 100);
  class_register(ps_box, c);
  // Set last, when the class is complete; chooserNew allocates from it.
  g_class = c;
}
