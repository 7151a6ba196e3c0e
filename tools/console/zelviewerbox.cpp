// The console viewer box (see zelviewerbox.h). The box keeps its colours in
// attributes linked to theme colours; the list component belongs to the
// view that shows it, which tells the box before it frees it.

#include "tools/console/zelviewerbox.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "tools/console/consoleview.h"
#include "tools/console/console_links_internal.h"
#include "tools/console/reveal.h"
#include "tools/console/zelwindowcontroller.h"
#include "zel/host/jpopupmenu.h"
#include "zel/atom.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/defer.h"
#include "zel/dictionary.h"
#include "zel/external.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jcolor.h"
#include "zel/jgraphics_color.h"
#include "zel/jpatcher_document.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/symbol.h"
#include "zel/systemclip.h"
#include "zel/typedmess.h"
#include "zel/sysmem.h"

namespace zel::console {

namespace {

// Joins a console that holds the postings, a model that holds the rows to show, and a list
// component that draws them. Console notices reach viewerNotify, which updates the model first and
// then refreshes the list. Filter messages change the model, and the class and patcher filters
// leave the rows alone until zelviewerbox_rebuild runs. What comes into the inlet is turned into
// text and posted to the console, not put into the list. The model lives from viewerNew to
// viewerFree, while the list pointer is null when there is no view, so code tests it before use.
t_class *g_class = nullptr;

using zel::asMethod;

// Ties an attribute to the offset of its t_jrgba field in the box, the theme colour it starts with
// and the theme colour it is linked to afterwards.
struct ColourLink {
  const char *attr;
  size_t offset;
  const char *initial;
  const char *link;
};

// The table drives the first colours, the attributes, the theme links and the repaint on a change,
// so a new colour needs a field and one line here. Only hilitetext starts from a different theme
// colour than the one it is linked to.
const ColourLink kColours[] = {
    {"bgcolor", offsetof(t_zelviewerbox, bgcolor), "inspector_background", "inspector_background"},
    {"stripe2", offsetof(t_zelviewerbox, stripe2), "refbar_stripe2", "refbar_stripe2"},
    {"errorbg1", offsetof(t_zelviewerbox, errorbg1), "zelwindow_errorbackground", "zelwindow_errorbackground"},
    {"errorbg2", offsetof(t_zelviewerbox, errorbg2), "zelwindow_errorbackground2", "zelwindow_errorbackground2"},
    {"warntext", offsetof(t_zelviewerbox, warntext), "zelwindow_warningtext", "zelwindow_warningtext"},
    {"bugtext", offsetof(t_zelviewerbox, bugtext), "zelwindow_bugtext", "zelwindow_bugtext"},
    {"errortext", offsetof(t_zelviewerbox, errortext), "zelwindow_errortext", "zelwindow_errortext"},
    {"warnbg1", offsetof(t_zelviewerbox, warnbg1), "zelwindow_warningbackground1", "zelwindow_warningbackground1"},
    {"warnbg2", offsetof(t_zelviewerbox, warnbg2), "zelwindow_warningbackground2", "zelwindow_warningbackground2"},
    {"posttext", offsetof(t_zelviewerbox, posttext), "zelwindow_posttext", "zelwindow_posttext"},
    {"postobject", offsetof(t_zelviewerbox, postobject), "zelwindow_postobject", "zelwindow_postobject"},
    {"selectionbg", offsetof(t_zelviewerbox, selectionbg), "zelwindow_selection_background",
     "zelwindow_selection_background"},
    {"hilitetext", offsetof(t_zelviewerbox, hilitetext), "toolbar_enabled_on", "zelwindow_postobject_hilite"},
};

t_jrgba &colourAt(t_zelviewerbox *x, size_t offset) {
  return *reinterpret_cast<t_jrgba *>(reinterpret_cast<char *>(x) + offset);
}

// Gives null for a negative index or a missing model, so a caller can pass the list's "no row"
// index straight in and test the result.
Postrow *shownRow(t_zelviewerbox *x, t_atom_long index) {
  return x->model && index >= 0 ? x->model->rowAt((int)index) : nullptr;
}

// Kind 0 stands for no row and lands in the default branch of the colour switches, which gives the
// plain colours.
long kindAt(t_zelviewerbox *x, t_atom_long index) {
  Postrow *r = shownRow(x, index);
  return r ? r->kind : 0;
}

// ---- construction ----

double dictionaryNumber(t_dictionary *d, const char *key, double otherwise) {
  double v = otherwise;
  if (d && dictionary_hasentry(d, gensym(key))) dictionary_getfloat(d, gensym(key), &v);
  return v;
}

// Falls back when the key is absent, the read fails or the symbol is null, so the result is null
// only if the fallback is.
t_symbol *dictionarySymbol(t_dictionary *d, const char *key, t_symbol *otherwise) {
  t_symbol *v = nullptr;
  if (d && dictionary_hasentry(d, gensym(key)) && dictionary_getsym(d, gensym(key), &v) == KERR_NONE && v) return v;
  return otherwise;
}

void *viewerNew(t_symbol *, long argc, t_atom *argv) {
  auto *d = reinterpret_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
  if (!d) return nullptr;
  auto *x = static_cast<t_zelviewerbox *>(object_alloc(g_class));
  if (!x) return nullptr;
  if (jbox_new(&x->box.ob, 0x142, argc, argv) != KERR_NONE) {
    freeobject(&x->box.ob);
    return nullptr;
  }
  x->box.object = &x->box.ob;
  x->fontname = dictionarySymbol(d, "fontname", zelwindowcontroller_fontname());
  x->fontsize = dictionaryNumber(d, "fontsize", zelwindowcontroller_fontsize());
  // Theme colours go in first, so that colours saved in the dictionary overwrite them in the next
  // step.
  for (const ColourLink &c : kColours) jcolor_getcolor(gensym(c.initial), &colourAt(x, c.offset), nullptr);
  attr_dictionary_process(x, d);
  zelviewerbox_linkcolors(x);
  x->focused = 0;
  // The dictionary has to be processed before this test, because it is what sets globalzelwindow.
  // privatemodel records that the console was made here and must be freed with the box.
  if (x->globalzelwindow) {
    x->console = reinterpret_cast<t_zelwindow *>(zelwindow_global());
  } else {
    x->console = zelwindow_new();
    x->privatemodel = 1;
  }
  x->model = new ZelWindowEventViewerModel(x->console, &x->box.ob);
  // Attaching is what brings the console's notices to viewerNotify.
  if (x->console) object_attach_byptr(x, x->console);
  // No list exists yet, so this stores the name and size and sets the model's font only;
  // newpatcherview repeats the call once there is a list to give a line height.
  zelviewerbox_setfont(x, x->fontname, x->fontsize);
  x->model->updateData();
  jbox_ready(&x->box.ob);
  return x;
}

// The views let their components go (jbox_free) before the model they
// draw from.
void viewerFree(t_zelviewerbox *x) {
  jbox_free(&x->box.ob);
  delete x->model;
  x->model = nullptr;
  x->list = nullptr;
  if (!x->console) return;
  // A private console goes with the box, while the shared one outlives it and only loses this
  // listener.
  if (x->privatemodel) {
    freeobject(&x->console->ob);
  } else {
    object_detach_byptr(x, x->console);
  }
  x->console = nullptr;
}

// ---- views ----

void newpatcherview(t_zelviewerbox *x, t_object *view) {
  if (!x->model) return;
  auto *list = new EventViewerComponent(x->model);
  // The box remembers one list, that of the newest view, and does not own it: the view holds the
  // component, and freepatcherview clears the pointer.
  x->list = list;
  x->listview = view;
  view::setcontainedcomponent(view, &x->box.ob, list);
  // Null and 0 keep the current name and size; the call is made for the new list, which still
  // lacks its line height.
  zelviewerbox_setfont(x, nullptr, 0);
  if (!x->controller) return;
  const int32_t kind = zelwindowcontroller_onlyerrors(x->controller) ? 1 : -1;
  // The controller's settings are copied into the model here, since they may have been chosen
  // before this view existed. The rows are built again only if the filter really differs.
  if (x->model->kindFilter != kind) {
    x->model->kindFilter = kind;
    x->model->updateData();
  }
  const bool times = zelwindowcontroller_showtimestamps(x->controller);
  if (x->model->showTimes != times) {
    x->model->showTimes = times;
    x->model->setFont(x->model->font);
  }
  zelviewerbox_refresh(x);
}

void refreshLater(t_zelviewerbox *x, t_symbol *, long, t_atom *) { zelviewerbox_refresh(x); }

// The refresh waits in the low-priority queue until the current event is over. If the view has
// gone by then, the list is null and the refresh does nothing.
void patcherviewVis(t_zelviewerbox *x, t_object *) { defer_low(x, asMethod(refreshLater), nullptr, 0, nullptr); }

void freepatcherview(t_zelviewerbox *x, t_object *view) {
  // Compared because a newer view may have taken over; the end of an older one must not drop the
  // newer list.
  if (view == x->listview) {
    x->list = nullptr;
    x->listview = nullptr;
  }
}

// ---- events from the list ----

void rowdoubleclicked(t_zelviewerbox *x, t_atom_long index) {
  if (Postrow *r = shownRow(x, index)) postrow_reveal(r);
}

// Which commands apply can depend on the selection, so the controller is asked to look at them
// again.
void selectionchanged(t_zelviewerbox *x) {
  if (x->controller) object_method(x->controller, ps_refreshcommands);
}

// Kinds 2 and 3 share the warning stripes and differ only in text colour. An error at index 3 is
// odd and gets errorbg2, one at index 4 gets errorbg1.
void background(t_zelviewerbox *x, t_atom_long index, t_jrgba *out) {
  if (!out) return;
  // Tested against 0 and not 1, because in C++ -1 % 2 is -1.
  const bool odd = index % 2 != 0;
  switch (kindAt(x, index)) {
    case 1:
      *out = odd ? x->errorbg2 : x->errorbg1;
      break;
    case 2:
    case 3:
      *out = odd ? x->warnbg2 : x->warnbg1;
      break;
    default:
      *out = odd ? x->stripe2 : x->bgcolor;
  }
}

// The caller supplies the colour for ordinary rows: posttext for the message and postobject for
// the name. Kinds 1 to 3 override both alike.
t_jrgba kindColour(t_zelviewerbox *x, t_atom_long index, const t_jrgba &plain) {
  switch (kindAt(x, index)) {
    case 1:
      return x->errortext;
    case 2:
      return x->warntext;
    case 3:
      return x->bugtext;
    default:
      return plain;
  }
}

void textcolor(t_zelviewerbox *x, t_atom_long index, t_jrgba *out) {
  if (out) *out = kindColour(x, index, x->posttext);
}

void nameTextcolor(t_zelviewerbox *x, t_atom_long index, t_jrgba *out, t_jrgba *hilite) {
  if (out) *out = kindColour(x, index, x->postobject);
  if (hilite) *hilite = x->hilitetext;
}

// ---- notifications ----

void onAdd(t_zelviewerbox *x) {
  // The model takes the new rows even when no list is there, so a view opened later finds them.
  x->model->addIncrementally();
  if (!x->list) return;
  // The refresh comes before the scroll, because scrolltoend goes to the last row by the list's
  // own count.
  zelviewerbox_refresh(x);
  if (x->autoscroll || (x->controller && zelwindowcontroller_now(x->controller)))
    object_method(x, ps_scrolltoend);
}

// Console notices and font changes end here. Everything else, colour changes included, goes on to
// jbox_notify.
t_zel_err viewerNotify(t_zelviewerbox *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
  if (x->model && sender == x->console) {
    if (msg == ps_add) {
      onAdd(x);
      return KERR_NONE;
    }
    if (msg == ps_invalidate || msg == ps_clear) {
      x->model->updateData();
      // The list selects by row number, so after a clear an old selection would mark whatever rows
      // come next. An invalidate keeps the selection.
      if (msg == ps_clear && x->list) x->list->getListBox().deselectAllRows();
      zelviewerbox_refresh(x);
      return KERR_NONE;
    }
    if (msg == ps_font) {
      if (auto *f = static_cast<ConsoleFontNotice *>(data)) zelviewerbox_setfont(x, f->name, f->size);
      return KERR_NONE;
    }
  }
  if (msg == ps_attr_modified && sender == x && data) {
    auto *name = static_cast<t_symbol *>(object_method(data, ps_getname));
    if (name == ps_fontname || name == ps_fontsize) {
      // The values are read back through the attributes and passed to the one function that also
      // updates the model and the line height.
      zelviewerbox_setfont(x, object_attr_getsym(x, ps_fontname), object_attr_getfloat(x, ps_fontsize));
      return KERR_NONE;
    }
    // The rows read the colours as they paint: a theme change shows at once.
    for (const ColourLink &c : kColours)
      if (x->list && name && std::strcmp(name->s_name, c.attr) == 0) x->list->repaint();
  }
  return jbox_notify(&x->box.ob, s, msg, sender, data);
}

// ---- filters ----

void showonlyerrors(t_zelviewerbox *x, t_atom_long flag) {
  if (!x->model) return;
  const int32_t kind = flag ? 1 : -1;
  // Asking for the filter already in force ends here and saves a rebuild.
  if (x->model->kindFilter == kind) return;
  x->model->kindFilter = kind;
  zelviewerbox_rebuild(x);
}

// Edits the list of classes only; the rows stay as they are until the model is updated. With clear
// and a name the name replaces the list, with clear and no name the list ends up empty.
void classfilter(t_zelviewerbox *x, t_symbol *name, t_atom_long clear) {
  if (!x->model) return;
  if (clear) x->model->classList.clear();
  if (name && name != ps_) x->model->classList.push_back(name);
}

// A clear takes effect even when patcher is null, but leaves sidebarPatcher alone. The sidebar
// holds a single patcher, so adding replaces it and removing empties it whichever patcher is
// passed. In the list a patcher added twice is there twice, and a removal takes out one entry.
void patcherfilter(t_zelviewerbox *x, t_object *patcher, t_atom_long add, t_atom_long sidebar, t_atom_long clear) {
  if (!x->model) return;
  auto &list = x->model->patcherList;
  if (clear) list.clear();
  if (!patcher) return;
  if (sidebar) {
    x->model->sidebarPatcher = add ? patcher : nullptr;
  } else if (add) {
    list.push_back(patcher);
  } else if (auto it = std::find(list.begin(), list.end(), patcher); it != list.end()) {
    list.erase(it);
  }
}

void textfilter(t_zelviewerbox *x, t_symbol *text) {
  if (x->model) x->model->setTextFilter(juce::String::fromUTF8(text ? text->s_name : ""));
}

t_atom_long performfilter(t_zelviewerbox *x, Postrow *row) { return zelviewerbox_performfilter(x, row) ? 1 : 0; }

// Reached by name from onAdd as well as from outside. An empty list has no last row, hence the
// test before n - 1.
void scrolltoend(t_zelviewerbox *x) {
  if (!x->list) return;
  const int n = x->list->getNumRows();
  if (n > 0) x->list->getListBox().scrollToEnsureRowIsOnscreen(n - 1);
}

void setFocused(t_zelviewerbox *x, t_atom_long on) {
  x->focused = on;
  jbox_redraw(&x->box.ob);
}
void focusgained(t_zelviewerbox *x) { setFocused(x, 1); }
void focuslost(t_zelviewerbox *x) { setFocused(x, 0); }

// ---- the row menu ----

void runMenuChoice(t_zelviewerbox *x, Postrow *row, t_object *object, const juce::String &selected, int id) {
  std::vector<Postrow *> rows;
  switch (id) {
    case viewermenu_show:
      postrow_reveal(row);
      break;
    case viewermenu_select:
      postrow_select(row);
      break;
    case viewermenu_filter:
      if (x->controller) zelwindowcontroller_filter_helper(x->controller, 3, object);
      break;
    case viewermenu_copyall:
      zelviewerbox_selectbyreferent(x, object, rows);
      zelviewerbox_copyfromrows(x, rows);
      break;
    case viewermenu_deleteall:
      // Collected now and not when the menu was built, so the rows are those the model holds after
      // the menu closed.
      zelviewerbox_selectbyreferent(x, object, rows);
      if (!rows.empty() && x->console) zelwindow_delete(x->console, rows.data(), (long)rows.size());
      break;
    case viewermenu_copyselected:
      systemclip_puttext_open(selected.toRawUTF8(), (t_ptr_size)selected.getNumBytesAsUTF8());
      break;
    default:
      break;
  }
}

void contextmenu(t_zelviewerbox *x, Postrow *row, t_atom_long sx, t_atom_long sy) {
  if (!x->showcontextmenu || !x->model) return;
  std::vector<Postrow *> selected;
  zelviewerbox_makeselectedarray(x, selected);
  // The text is taken before the menu opens, so copying still works if the selected rows disappear
  // while it is up.
  const juce::String text = zelviewerbox_text(selected);
  t_object *object = row ? postrow_existingobject(row) : nullptr;
  // A style-1 popup menu, shown synchronously below the click.
  t_jpopupmenu *menu = jpopupmenu_create();
  jpopupmenu_setstandardstyle(menu, 1, 0, 0);
  int count = 0;
  const auto add = [&](int id, const char *label) {
    jpopupmenu_additem(menu, id, str_tr(label), nullptr, 0, 0, nullptr);
    ++count;
  };
  if (object) {
    add(viewermenu_show, "Show This Object");
    // Selecting and the device items need a host application.
    if (zelwindow_hostversion11()) add(viewermenu_select, "Select This Object");
    add(viewermenu_filter, "Filter By This Object");
    add(viewermenu_copyall, "Copy All Output By This Object");
    add(viewermenu_deleteall, "Delete All Output By This Object");
  }
  if (text.isNotEmpty()) add(viewermenu_copyselected, "Copy Selected Text");
  // With neither an object nor selected text there is nothing to offer, and the empty menu is
  // destroyed unshown.
  if (count == 0) {
    jpopupmenu_destroy(menu);
    return;
  }
  // The row may go while the menu is open; its object is checked again.
  t_object *watcher = objectdeletionwatcher_new(&x->box.ob);
  // Saved now because row may no longer be readable once the menu returns.
  const uint64_t serial = row ? row->serial : 0;
  // The rectangle ends at the click: for a click at 200, 120 it runs from y 110 to 120, and a menu
  // below it opens at 120.
  const int id = jpopupmenu_popup_belowrect(menu, {(double)sx, (double)sy - 10, 10, 10}, 0);
  jpopupmenu_destroy(menu);
  const bool alive = !objectdeletionwatcher_wasobjectdeleted(watcher);
  object_free(watcher);
  // If the box was deleted while the menu was open, x must not be touched again. An id of 0 or
  // less means nothing was chosen.
  if (id <= 0 || !alive) return;
  // The row and its object may have gone meanwhile.
  const bool objectAlive = object && postingobjects_exists(object, serial);
  const auto &shown = x->model->rows;
  // Only pointers are compared, so this works even if row has been freed. Show and select read the
  // row and need it to be listed; the other object choices do without it.
  const bool rowShown = std::find(shown.begin(), shown.end(), row) != shown.end();
  if (id == viewermenu_copyselected)
    runMenuChoice(x, nullptr, nullptr, text, id);
  else if (objectAlive && (rowShown || (id != viewermenu_show && id != viewermenu_select)))
    runMenuChoice(x, row, object, text, id);
}

// ---- the hover highlight ----

void tinge(t_zelviewerbox *x, t_object *object) {
  // Hovering over the same object again changes nothing, so the highlight is not restarted on each
  // call.
  if (!x->controller || object == x->highlighted) return;
  t_object *root = zelwindowcontroller_rootpatcherview(x->controller);
  if (!root) return;
  t_object *view = nullptr;
  // The root is asked only if it has the method; otherwise view stays null and the highlight is
  // forgotten below.
  if (zgetfn(root, ps_currenttabpatcherview)) object_method(root, ps_currenttabpatcherview, &view);
  if (!view) {
    x->highlighted = nullptr;
    x->highlight = nullptr;
    return;
  }
  t_object *patcher = view::patcher(view);
  if (x->highlight) {
    object_method(view, ps_fadetinge, x->highlight, (void *)(t_ptr_int)-1);
    x->highlight = nullptr;
  }
  // Cleared before the next test can return, so an object that could not be highlighted now is
  // tried again on the next call.
  x->highlighted = nullptr;
  // Only an object in the patcher of the current tab can be highlighted. For any other the work
  // ends here, with the old highlight already fading.
  if (!valid(object) || !patcher || object_patcher(object) != patcher) return;
  t_atom a;
  atom_setobj(&a, object);
  x->highlight = static_cast<t_object *>(object_method(view, ps_tinge, (void *)(t_ptr_int)1, &a, nullptr,
                                                       (void *)0, (void *)0, (void *)1));
  x->highlighted = object;
}

// ---- the inlet ----

void postText(t_zelviewerbox *x, const char *text) {
  // With globalzelwindow set the console is the shared one, so inlet text goes there and not to
  // this box alone.
  if (x->console) zelwindow_poststring(x->console, nullptr, 0, 7, text);
}

void postAtoms(t_zelviewerbox *x, long argc, t_atom *argv) {
  long size = 0;
  char *text = nullptr;
  // Starting from size 0 and a null pointer makes atom_gettext allocate the buffer, which is why
  // it is freed here after posting.
  if (atom_gettext(argc, argv, &size, &text, 0) != KERR_NONE || !text) return;
  postText(x, text);
  sysmem_freeptr(text);
}

void viewerBang(t_zelviewerbox *x) { postText(x, "bang"); }

void viewerInt(t_zelviewerbox *x, t_atom_long n) {
  t_atom a;
  atom_setlong(&a, n);
  postAtoms(x, 1, &a);
}

void viewerFloat(t_zelviewerbox *x, double f) {
  t_atom a;
  atom_setfloat(&a, f);
  postAtoms(x, 1, &a);
}

void viewerList(t_zelviewerbox *x, t_symbol *, long argc, t_atom *argv) { postAtoms(x, argc, argv); }

void viewerAnything(t_zelviewerbox *x, t_symbol *s, long argc, t_atom *argv) {
  // The selector becomes the first atom: "foo 1 2" arrives as foo with two arguments and is posted
  // as three atoms. The extra place also means the vector is never empty when s is written.
  std::vector<t_atom> all((size_t)argc + 1);
  atom_setsym(&all[0], s);
  std::copy(argv, argv + argc, all.begin() + 1);
  postAtoms(x, argc + 1, all.data());
}

// Methods of type cant receive raw pointers and C values, so they can be called from code but not
// by a message typed in a patcher.
template <typename F>
void addCant(t_class *c, F f, const char *name) {
  class_addmethod(c, asMethod(f), name, atomtype_cant, 0);
}

void addColourAttributes(t_class *c) {
  for (const ColourLink &k : kColours) {
    // Four float64 values match the four doubles of a t_jrgba, and the table's offset says where
    // they lie in the box.
    t_object *attr = attr_offset_array_new(k.attr, ps_float64, 4, 0, asMethod(jgraphics_attr_getrgba),
                                           asMethod(jgraphics_attr_setrgba), 0, (long)k.offset);
    class_addattr(c, attr);
  }
}

void addCharAttribute(t_class *c, const char *name, size_t offset) {
  class_addattr(c, attr_offset_new(name, ps_long, 0, nullptr, nullptr, (long)offset));
}

}  // namespace

void zelviewerbox_initclass() {
  // A second call returns here. g_class is set last, so it is non-null only once the class is
  // complete and registered.
  if (g_class) return;
  t_class *c = class_new("zelviewerbox", asMethod(viewerNew), asMethod(viewerFree), sizeof(t_zelviewerbox), nullptr,
                         atomtype_gimme, 0);
  if (!c) return;
  // Makes creation pass a dictionary, without which viewerNew returns null.
  c->flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(c, 0x142000);
  addCant(c, newpatcherview, "newpatcherview");
  addCant(c, patcherviewVis, "patcherview_vis");
  addCant(c, freepatcherview, "freepatcherview");
  addCant(c, rowdoubleclicked, "rowdoubleclicked");
  addCant(c, selectionchanged, "selectionchanged");
  addCant(c, background, "background");
  addCant(c, textcolor, "textcolor");
  addCant(c, nameTextcolor, "name_textcolor");
  addCant(c, viewerNotify, "notify");
  addCant(c, showonlyerrors, "showonlyerrors");
  addCant(c, classfilter, "classfilter");
  addCant(c, patcherfilter, "patcherfilter");
  addCant(c, textfilter, "textfilter");
  addCant(c, contextmenu, "contextmenu");
  addCant(c, tinge, "tinge");
  addCant(c, performfilter, "performfilter");
  addCant(c, scrolltoend, "scrolltoend");
  addCant(c, focusgained, "focusgained");
  addCant(c, focuslost, "focuslost");
  class_addmethod(c, asMethod(viewerBang), "bang", 0);
  class_addmethod(c, asMethod(viewerInt), "int", atomtype_long, 0);
  class_addmethod(c, asMethod(viewerFloat), "float", atomtype_float, 0);
  class_addmethod(c, asMethod(viewerList), "list", atomtype_gimme, 0);
  class_addmethod(c, asMethod(viewerAnything), "anything", atomtype_gimme, 0);
  addColourAttributes(c);
  addCharAttribute(c, "showcontextmenu", offsetof(t_zelviewerbox, showcontextmenu));
  // viewerNew reads this to choose the console; setting it later does not swap the console of an
  // existing box.
  addCharAttribute(c, "globalzelwindow", offsetof(t_zelviewerbox, globalzelwindow));
  addCharAttribute(c, "focused", offsetof(t_zelviewerbox, focused));
  addCharAttribute(c, "autoscroll", offsetof(t_zelviewerbox, autoscroll));
  class_register(ps_box, c);
  g_class = c;
}

// A null name or a size of 0 or less keeps the old value, so a caller can change one of them or
// just apply both again. Without a model the values are only stored.
void zelviewerbox_setfont(t_zelviewerbox *x, t_symbol *name, double size) {
  if (name) x->fontname = name;
  if (size > 0) x->fontsize = size;
  if (!x->model) return;
  const char *family = x->fontname && *x->fontname->s_name ? x->fontname->s_name : "Arial";
  x->model->setFont(eventviewer_font(juce::String::fromUTF8(family), (float)x->fontsize));
  if (!x->list) return;
  // Read from the model's font, so it must follow setFont. The cast drops the fraction: a font
  // height of 13 gives 19.5 and so a line height of 19.
  x->list->getListBox().setLineHeight((int)(x->model->getFont().getHeight() * 1.5f));
  zelviewerbox_refresh(x);
  x->list->repaint();
}

void zelviewerbox_refresh(t_zelviewerbox *x) {
  if (x->list) x->list->refresh();
}

// The step that makes filter edits visible: update the model, then let the list read it. Several
// edits can be made first and share one rebuild.
void zelviewerbox_rebuild(t_zelviewerbox *x) {
  if (!x->model) return;
  x->model->updateData();
  zelviewerbox_refresh(x);
}

// Empties the four lists but leaves the kind filter, the text filter and sidebarPatcher in force,
// and does not rebuild the rows.
void zelviewerbox_clearfilterlist(t_zelviewerbox *x) {
  if (!x->model) return;
  x->model->patcherList.clear();
  x->model->classList.clear();
  x->model->objectList.clear();
  x->model->deviceList.clear();
}

void zelviewerbox_reveal(t_zelviewerbox *x) {
  if (!x->list) return;
  // getSelectedRow gives -1 when nothing is selected, which shownRow turns into null.
  const int first = x->list->getListBox().getSelectedRow(0);
  if (Postrow *r = shownRow(x, first)) postrow_reveal(r);
}

// Appends to rows without clearing it. An index the model has no row for adds a null, which
// zelviewerbox_text leaves out.
void zelviewerbox_makeselectedarray(t_zelviewerbox *x, std::vector<Postrow *> &rows) {
  if (!x->list) return;
  const juce::SparseSet<int> selected = x->list->getListBox().getSelectedRows();
  for (int i = 0; i < selected.size(); ++i) rows.push_back(shownRow(x, selected[i]));
}

// Appends in display order. A null object would match the rows whose object is no longer found;
// the row menu calls this only with an object that still exists.
void zelviewerbox_selectbyreferent(t_zelviewerbox *x, t_object *object, std::vector<Postrow *> &rows) {
  if (!x->model) return;
  for (Postrow *r : x->model->rows)
    if (postrow_existingobject(r) == object) rows.push_back(r);
}

// Returns an empty string when no row is left after dropping nulls; contextmenu relies on that to
// leave out its copy item.
juce::String zelviewerbox_text(const std::vector<Postrow *> &rows) {
  std::vector<Postrow *> present;
  for (Postrow *r : rows)
    if (r) present.push_back(r);
  return present.empty() ? juce::String() : zelwindow_gettext(present.data(), (long)present.size());
}

void zelviewerbox_copyfromrows(t_zelviewerbox *, const std::vector<Postrow *> &rows) {
  const juce::String text = zelviewerbox_text(rows);
  // Empty text leaves the clipboard as it was.
  if (text.isNotEmpty()) systemclip_puttext_open(text.toRawUTF8(), (t_ptr_size)text.getNumBytesAsUTF8());
}

void zelviewerbox_linkcolors(t_zelviewerbox *x) {
  for (const ColourLink &c : kColours) jcolor_linkcolor(&x->box.ob, gensym(c.link), gensym(c.attr));
}

// A missing model or a null row counts as not passing the filter.
bool zelviewerbox_performfilter(t_zelviewerbox *x, Postrow *row) {
  return x->model && row && x->model->performFilter(row);
}

}  // namespace zel::console
