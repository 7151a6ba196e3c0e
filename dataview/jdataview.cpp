// The data view's life: its class, making and freeing it, the fan-out of
// notifications to its components and the components' arrival and leave.
// Invariant: while the notifications-suspended flag is set no notification
// reaches a component, except the replay of jdataview_patchervis to the one
// it makes.
#include <cstring>

#include "dataview/DataViewComponent.h"
#include "dataview/dataview_links_internal.h"
#include "dataview/jdataview_parts.h"
#include "uikit/theme.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jcolor.h"
#include "zel/jgraphics_color.h"
#include "zel/jpatcher_document.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/typedmess.h"

namespace zel::dataview {

namespace {

// Keeps the model that a client fills and any number of on-screen components show. A setter stores
// its value in the t_jdataview and, where components must react, calls notify, which hands a
// stack-held t_jdv_notifier to each listed component through jdataview_compnotify. Components come
// and go with jdataview_patchervis and jdataview_patcherinvis, and a new one has earlier settings
// replayed to it because it missed their notifications. The view owns its columns and sections,
// but neither its client nor its components.
t_class *g_class = nullptr;

// Reaches one component directly, without looking at nonotify or the component list. That is what
// lets jdataview_patchervis bring a component up to date before it is listed, even during a
// suspended set-up.
void deliver(t_jdataview *x, DataViewComponent *c, t_symbol *name, void *arg) {
  t_jdv_notifier n{x, name, arg};
  jdataview_compnotify(c, &n);
}

// A section is a plain memory block, not an object, so its row map is released as an object and
// the block itself with sysmem_freeptr. clientdata and icon are left alone here.
void freeSection(t_jdv_section *s) {
  if (s->rows) freeobject(&s->rows->ob);
  sysmem_freeptr(s);
}

void showhidden(t_jdataview *x) { notify(x, ps_showallcolumns); }

void notifycomponents(t_jdataview *x, t_symbol *name, void *arg) { notify(x, name, arg); }

t_atom_long getheightMethod(t_jdataview *x) { return (t_atom_long)x->rowheight; }

// The callback of redrawqelem. A qelem that is set several times before it runs fires once, so a
// burst of requests ends in a single ps_cellschanged.
void redrawAll(t_jdataview *x) { notify(x, ps_cellschanged); }

// Colour attributes a client may link to theme colours by name.
void addColourAttributes(t_class *c) {
  const struct {
    const char *name;
    long offset;
  } colours[] = {{"rowcolor1", (long)offsetof(t_jdataview, rowcolor1)},
                 {"rowcolor2", (long)offsetof(t_jdataview, rowcolor2)},
                 {"selectcolor", (long)offsetof(t_jdataview, selectcolor)},
                 {"bordercolor", (long)offsetof(t_jdataview, bordercolor)},
                 {"headerbgcolor", (long)offsetof(t_jdataview, headerbgcolor)},
                 {"headertextcolor", (long)offsetof(t_jdataview, headertextcolor)},
                 {"headerlinecolor", (long)offsetof(t_jdataview, headerlinecolor)}};
  for (const auto &k : colours) {
    // Four doubles at the field's offset match the red, green, blue and alpha of a t_jrgba. The
    // count offset of 0 means that there is no separate length field, and the null getter leaves
    // reading to the default.
    class_addattr(c, attr_offset_array_new(k.name, ps_float64, 4, 0, nullptr, zel::asMethod(jgraphics_attr_setrgba), 0,
                                           k.offset));
    class_attr_addattr_parse(c, k.name, "paint", ps_long, 0, "1");
  }
}

}  // namespace

// Does nothing while nonotify is set or when the list is gone, as it is late in jdataview_free. A
// notification stopped here is lost, not queued. The notifier lives on this stack frame, so a
// receiver may use it only during the call.
void notify(t_jdataview *x, t_symbol *name, void *arg) {
  if (x->nonotify || !x->components) return;
  t_jdv_notifier n{x, name, arg};
  linklist_funall(x->components, zel::asMethod(jdataview_compnotify), &n);
}

void notifyOne(t_jdataview *x, DataViewComponent *c, t_symbol *name, void *arg) { deliver(x, c, name, arg); }

// The size is read once, so f must not add or remove components. With four entries, removing entry
// 1 would shift entry 2 into its place and the loop would step over it.
void eachComponent(t_jdataview *x, const std::function<void(DataViewComponent &)> &f) {
  for (long i = 0, n = x->components ? (long)linklist_getsize(x->components) : 0; i < n; ++i)
    if (auto *c = static_cast<DataViewComponent *>(linklist_getindex(x->components, i))) f(*c);
}

DataViewComponent *firstComponent(t_jdataview *x) {
  return x->components ? static_cast<DataViewComponent *>(linklist_getindex(x->components, 0)) : nullptr;
}

// A null pv means that the caller doesn't care which view, and gets the first component. A pv that
// matches none gives null, so callers must test the result.
DataViewComponent *componentFor(t_jdataview *x, t_object *pv) {
  if (!pv) return firstComponent(x);
  DataViewComponent *found = nullptr;
  eachComponent(x, [&](DataViewComponent &c) {
    // eachComponent can't stop early, so the test on found keeps the first match.
    if (!found && c.getPatcherView() == pv) found = &c;
  });
  return found;
}

// Tells whether sending msg is worthwhile. A lookup can yield method_false instead of null for a
// message the object doesn't have, so both count as no answer.
bool clientAnswers(t_object *client, t_symbol *msg) {
  if (!client || !msg) return false;
  method m = zgetfn(client, msg);
  return m && m != zel::asMethod(method_false);
}

}  // namespace zel::dataview

using namespace zel::dataview;

extern "C" {

// Has the shape linklist_funall calls: the list item first, then the shared argument. The notifier
// is unpacked here into the sender, name and argument that handleNotification takes.
void jdataview_compnotify(void *component, t_jdv_notifier *n) {
  if (component && n) static_cast<DataViewComponent *>(component)->handleNotification(&n->dataview->ob, n->name, n->arg);
}

// Can be called repeatedly, as jdataview_new does each time. g_class is set last, so a failed
// class_new leaves it null and the next call tries again.
void jdataview_initclass(void) {
  if (g_class) return;
  // A view needs both classes at once: its sections keep rows in index maps and its column list
  // holds jcolumn objects.
  indexmap_initclass();
  jcolumn_initclass();
  t_class *c = class_new("jdataview", zel::asMethod(jdataview_new), zel::asMethod(jdataview_free),
                         sizeof(t_jdataview), nullptr, 0);
  if (!c) return;
  addColourAttributes(c);
  class_addmethod(c, zel::asMethod(showhidden), "showhidden", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(notifycomponents), "notifycomponents", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(getheightMethod), "getheight", atomtype_cant, 0);
  class_register(ps_nobox, c);
  g_class = c;
}

// Builds a view with default looks, one section and no components. The parts are checked together
// at the end, and a failure goes through jdataview_free, which therefore has to cope with any of
// them being null.
t_object *jdataview_new(void) {
  jdataview_initclass();
  auto *x = g_class ? static_cast<t_jdataview *>(object_alloc(g_class)) : nullptr;
  if (!x) return nullptr;
  x->components = linklist_new();
  x->nametable = hashtab_new(0);
  x->idtable = hashtab_new(0);
  x->columns = linklist_new();
  x->sections = linklist_new();
  // Both tables only point at columns that the columns list owns. Without the reference flag a
  // column could be freed by a table as well as by the list. The columns list gets no such flag
  // because it is the owner.
  hashtab_flags(x->nametable, ownflag_reference);
  hashtab_flags(x->idtable, ownflag_reference);
  linklist_flags(x->components, ownflag_reference);
  // Sections are not objects, so the list must not try to free them as such; jdataview_free
  // releases each with freeSection.
  linklist_flags(x->sections, ownflag_reference);
  x->rowheight = 18;
  x->rowcolor1 = zel::uikit::themeRgba("inspector_background");
  x->rowcolor2 = zel::uikit::themeRgba("refbar_stripe2");
  x->selectcolor = zel::uikit::themeRgba("inspector_selectedrow");
  x->fontname = systemfontsym();
  x->fontsize = 14;
  x->redrawqelem = qelem_new(x, zel::asMethod(redrawAll));
  x->columnheaderheight = 22;
  x->drawgrid = 1;
  x->keyfocusable = 1;
  x->showvertscroll = x->showhorizscroll = 1;
  x->usesystemfont = 1;
  x->drawheadertopline = 1;
  // Gives every view a section to put rows in from the start. The check below counts on exactly
  // one being there, so a failed section fails the whole creation.
  jdataview_newsection(&x->ob, "default", nullptr, nullptr, 1, 0);
  if (!x->components || !x->nametable || !x->idtable || !x->columns || !x->sections || !x->redrawqelem ||
      linklist_getsize(x->sections) != 1) {
    freeobject(&x->ob);
    return nullptr;
  }
  return &x->ob;
}

// Takes the view apart in an order that keeps late calls harmless: each pointer is cleared once
// its part is gone, and notify and the column lookups test for null. It also runs on a half-built
// view from jdataview_new.
void jdataview_free(t_jdataview *x) {
  if (x->nametable) hashtab_chuck(x->nametable);
  x->nametable = nullptr;
  // Goes out only when a change is under way (inchange) and notifications aren't suspended. It has
  // to come before the component list is dropped, since notify needs it. By now names no longer
  // resolve to columns, while ids still do.
  if (x->components && linklist_getsize(x->components) && x->inchange && !x->nonotify) notify(x, ps_wantfree);
  // The patcher views still own the components: they must not keep a
  // pointer to this view.
  eachComponent(x, [](DataViewComponent &c) { c.forgetDataView(); });
  // Chucking releases the list but not its items, which belong to the patcher views.
  if (x->components) linklist_chuck(x->components);
  x->components = nullptr;
  if (x->idtable) hashtab_chuck(x->idtable);
  x->idtable = nullptr;
  // Clears the search, return-key, pending sort and shared sort record pointers while the columns
  // still exist, so that none outlives its column.
  if (x->columns)
    for (long i = 0, n = (long)linklist_getsize(x->columns); i < n; ++i)
      forgetColumn(x, static_cast<t_jcolumn *>(linklist_getindex(x->columns, i)));
  // Unlike the chucked lists, this one is freed as an object and so frees the columns in it.
  if (x->columns) freeobject(reinterpret_cast<t_object *>(x->columns));
  x->columns = nullptr;
  // Freeing the qelem also cancels a redraw still waiting in the queue, which would otherwise call
  // redrawAll with a dead view.
  if (x->redrawqelem) qelem_free(x->redrawqelem);
  x->redrawqelem = nullptr;
  freeNavCache(x);
  if (x->sections) {
    for (long i = 0, n = (long)linklist_getsize(x->sections); i < n; ++i)
      freeSection(static_cast<t_jdv_section *>(linklist_getindex(x->sections, i)));
    linklist_chuck(x->sections);
  }
  x->sections = nullptr;
}

void jdataview_setclient(t_object *x, t_object *client) { view(x)->client = client; }
t_object *jdataview_getclient(t_object *x) { return view(x)->client; }

// Opens a set-up phase in which setters store values silently. This is a flag, not a counter: with
// two nested pairs, the inner end already turns notifications back on.
void jdataview_init_nonotify_begin(t_object *x) { view(x)->nonotify = 1; }

void jdataview_init_nonotify_end(t_object *x) {
  // The flag must fall first, or notify would drop ps_init too. That one message stands in for
  // everything suppressed since the begin call.
  view(x)->nonotify = 0;
  notify(view(x), ps_init);
}

// Makes the component for one patcher view and brings it level with the model. Until the append it
// is not in the list, so the replay goes by notifyOne and the other components hear nothing.
void jdataview_patchervis(t_object *xo, t_object *pv, t_object *box) {
  t_jdataview *x = view(xo);
  auto *c = new DataViewComponent(xo);
  if (x->usecharheightfont) notifyOne(x, c, ps_usecharheight);
  c->patchervis(pv);
  // Only a patcher view that implements the message is given the component, together with the box
  // it belongs to.
  if (pv && zgetfn(pv, ps_setcontainedcomponent)) object_method(pv, ps_setcontainedcomponent, box, c);
  // These settings may have been changed before this component existed, when notify couldn't reach
  // it. A new setting that components learn of only by notification needs its name in this list.
  for (t_symbol *s : {ps_rowheightchanged, ps_fontnamechanged, ps_fontsizechanged, ps_canselectchanged, ps_update,
                      ps_keyfocuschanged, ps_borderchanged})
    notifyOne(x, c, s);
  linklist_append(x->components, c);
  // Applied only when scrollbarsset says a choice was made; otherwise the component keeps its own
  // setting.
  if (x->scrollbarsset) c->setScrollBarsShown(x->showvertscroll, x->showhorizscroll);
  // A sort asked for before any component could take it waits here. It is cleared before delivery,
  // so it is handed over once: if two views open, the first gets the sort column and the second
  // doesn't.
  if (t_jcolumn *pending = x->pendingsortcolumn) {
    x->pendingsortcolumn = nullptr;
    notifyOne(x, c, ps_sortcolumn, pending);
  }
}

void jdataview_patcherinvis(t_object *x, t_object *pv) {
  if (DataViewComponent *c = componentFor(view(x), pv)) {
    // Unlisted before it closes, so a notification sent during closing can't come back to it.
    // Chucking removes the entry without freeing the component.
    linklist_chuckobject(view(x)->components, c);
    c->ownerClosing(true);
  }
}

// A cell's open pop-up closes when the view is hidden.
void jdataview_obscuring(t_object *x, t_object *pv) {
  if (DataViewComponent *c = componentFor(view(x), pv)) c->ownerClosing(false);
}

void jdataview_repaintforview(t_object *x, t_object *pv) {
  if (DataViewComponent *c = componentFor(view(x), pv)) c->repaint();
}

// ---- look and behaviour

void jdataview_setheight(t_object *x, t_atom_long height) {
  // Kept as a double but set from a whole number, so jdataview_getheight gives back the value
  // passed in.
  view(x)->rowheight = (double)height;
  notify(view(x), ps_rowheightchanged);
}
t_atom_long jdataview_getheight(t_object *x) { return (t_atom_long)view(x)->rowheight; }

void jdataview_setcolumnheaderheight(t_object *x, double height) {
  view(x)->columnheaderheight = height;
  notify(view(x), ps_columnheaderheightchanged);
}
double jdataview_getcolumnheaderheight(t_object *x) { return view(x)->columnheaderheight; }

void jdataview_setfontname(t_object *x, t_symbol *name) {
  view(x)->fontname = name;
  notify(view(x), ps_fontnamechanged);
}
t_symbol *jdataview_getfontname(t_object *x) { return view(x)->fontname; }

void jdataview_setfontsize(t_object *x, double size) {
  view(x)->fontsize = size;
  notify(view(x), ps_fontsizechanged);
}
double jdataview_getfontsize(t_object *x) { return view(x)->fontsize; }

// A null colour means no change: the field keeps its value and nothing is sent.
static void setColour(t_object *x, t_jrgba *field, const t_jrgba *c, t_symbol *note) {
  if (!c) return;
  *field = *c;
  notify(view(x), note);
}

void jdataview_setrowcolor1(t_object *x, t_jrgba *c) { setColour(x, &view(x)->rowcolor1, c, ps_rowcolorchanged); }
void jdataview_setrowcolor2(t_object *x, t_jrgba *c) { setColour(x, &view(x)->rowcolor2, c, ps_rowcolorchanged); }
void jdataview_setselectcolor(t_object *x, t_jrgba *c) { setColour(x, &view(x)->selectcolor, c, ps_rowcolorchanged); }
void jdataview_setbordercolor(t_object *x, t_jrgba *c) {
  // Marked before setColour notifies, so a component handling ps_borderchanged finds both the flag
  // and the colour in place. A null colour leaves the flag as it was.
  if (c) view(x)->bordercolorset = 1;
  setColour(x, &view(x)->bordercolor, c, ps_borderchanged);
}

void jdataview_setborderthickness(t_object *x, t_atom_long pixels) {
  view(x)->borderthickness = pixels;
  notify(view(x), ps_borderchanged);
}

// Reduces any non-zero flag to 1 before it is stored in a char. A plain cast would turn 256 into
// 0. With a null note the value is stored and components aren't told.
static void setFlag(t_object *x, char *field, t_atom_long flag, t_symbol *note) {
  *field = flag ? 1 : 0;
  if (note) notify(view(x), note);
}

void jdataview_setkeyfocusable(t_object *x, t_atom_long f) {
  setFlag(x, &view(x)->keyfocusable, f, ps_keyfocuschanged);
}
void jdataview_setcanselectmultiple(t_object *x, t_atom_long f) {
  setFlag(x, &view(x)->canselectmultiple, f, ps_canselectchanged);
}
void jdataview_setcancopy(t_object *x, t_atom_long f) { setFlag(x, &view(x)->cancopy, f, ps_cancopychanged); }
void jdataview_setcanpaste(t_object *x, t_atom_long f) { setFlag(x, &view(x)->canpaste, f, ps_canpastechanged); }
t_atom_long jdataview_getcancopy(t_object *x) { return view(x)->cancopy; }
t_atom_long jdataview_getcanpaste(t_object *x) { return view(x)->canpaste; }

void jdataview_setusegradient(t_object *x, t_atom_long f) { setFlag(x, &view(x)->usegradient, f, nullptr); }
void jdataview_setautosizeright(t_object *x, t_atom_long f) { setFlag(x, &view(x)->autosizeright, f, nullptr); }
void jdataview_setautosizebottom(t_object *x, t_atom_long f) { setFlag(x, &view(x)->autosizebottom, f, nullptr); }
void jdataview_setautosizerightcolumn(t_object *x, t_atom_long f) {
  setFlag(x, &view(x)->autosizerightcolumn, f, nullptr);
}
void jdataview_setdragenabled(t_object *x, t_atom_long f) { setFlag(x, &view(x)->dragenabled, f, nullptr); }
// Components already showing aren't told. jdataview_patchervis reads the flag when it makes a
// component, so it has to be set before the view appears to work that way.
void jdataview_setusecharheightfont(t_object *x, t_atom_long f) { setFlag(x, &view(x)->usecharheightfont, f, nullptr); }
void jdataview_setusesystemfont(t_object *x, t_atom_long f) { setFlag(x, &view(x)->usesystemfont, f, nullptr); }
void jdataview_setoverridefocus(t_object *x, t_atom_long f) { setFlag(x, &view(x)->overridefocus, f, nullptr); }
// This and the other setters that take a char store it unchanged and send nothing, so a visible
// component isn't prompted to redraw.
void jdataview_setcustomselectcolor(t_object *x, char f) { view(x)->customselectcolor = f; }
void jdataview_setpaintcellseparator(t_object *x, char f) { view(x)->paintcellseparator = f; }
void jdataview_setdrawgrid(t_object *x, char f) { view(x)->drawgrid = f; }
void jdataview_setshowcolumnheadercaptions(t_object *x, char f) { view(x)->showcolumnheadercaptions = f; }
void jdataview_setheadersolidcolor(t_object *x, char f) { view(x)->headersolidcolor = f; }
void jdataview_setdrawheadertopline(t_object *x, char f) { view(x)->drawheadertopline = f; }
void jdataview_setdrawheaderbottomline(t_object *x, char f) { view(x)->drawheaderbottomline = f; }
void jdataview_setcolumnheadercluemsg(t_object *x, t_symbol *msg) { view(x)->columnheadercluemsg = msg; }
// The view borrows this column and the search column. forgetColumn clears both pointers when the
// column is deleted, so they don't dangle.
void jdataview_setreturnkeycolumn(t_object *x, t_jcolumn *c) { view(x)->returnkeycolumn = c; }
void jdataview_setsearchcolumn(t_object *x, t_jcolumn *c) { view(x)->searchcolumn = c; }
void jdataview_setcontext(t_object *x, t_object *context) { view(x)->context = context; }

void jdataview_setheadertextcolor(t_object *x, t_jrgba *c) {
  if (c) view(x)->headertextcolor = *c;
}

void jdataview_setrowinset(t_object *x, t_atom_long top, t_atom_long bottom) {
  view(x)->rowinsettop = top;
  view(x)->rowinsetbottom = bottom;
}

}  // extern "C"
