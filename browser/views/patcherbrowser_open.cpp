// Opening a file browser panel for a host view, the table of open panels by
// host view, the category commands of the patcher view, freeing (always
// after the handler that asked for it), and "browserdragger".

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "browser/categories/categoryowner.h"
#include "browser/search/browsermodel.h"
#include "browser/views/patcherbrowser_internal.h"
#include "browser/views/photogrid.h"
#include "browser/views/results.h"
#include "browser/views/svgcolor.h"
#include "patcherframe/PatcherFrameClickScreenComponent.h"
#include "patcherframe/PatcherFrameComponent.h"
#include "patcherframe/PatcherToolbarComponent.h"
#include "patcherview/PatcherComponent.h"
#include "zel/host/patcherview.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jcolor.h"
#include "zel/jmenu.h"
#include "zel/jpatcher.h"
#include "zel/jpatcher_script.h"

namespace zel::views {

namespace {

// Null until patcherbrowser_initclass has run, which uses it as its guard against registering the
// classes twice.
t_class *s_patcherbrowser = nullptr;
t_class *s_browserdragger = nullptr;

// Open panels in the order they opened; the host view's code reads it.
std::vector<t_patcherbrowser *> &openPanels() {
  static std::vector<t_patcherbrowser *> panels;
  return panels;
}

// Holds a panel from allocation until its free method starts, longer than openPanels, which it
// leaves with its host. Deferred calls look their pointer up here by value, so a panel freed in
// the meantime is never dereferenced.
std::set<t_patcherbrowser *> &livePanels() {
  static std::set<t_patcherbrowser *> live;
  return live;
}

// Draggers by the panel that made them. keepDragger adds to the list and patcherbrowserFree
// empties it, so a dragger stays valid as long as its panel.
std::map<t_patcherbrowser *, std::vector<t_object *>> &draggers() {
  static std::map<t_patcherbrowser *, std::vector<t_object *>> kept;
  return kept;
}

// These names are both the categories and the commands registered on the patcher view. The
// command's symbol goes to patcherbrowser_toggle as the category unchanged, so the spelling must
// match what the owner lookup expects.
const char *const kCategories[] = {"browser_images",  "browser_video",   "browser_snippet",   "browser_audio",
                                   "browser_plugin",  "browser_objects", "browsecollections", "browsekeldsp",
                                   "browsekelrvx",    "browsekelop_dsp", "browsekelop_rvx",   "browsequox",
                                   "browsemodra",     "browseglimmo",    "browsezelfortrelo"};

// Keeps the others in opening order, and does nothing for a panel that never got into the table.
void unregisterPanel(t_patcherbrowser *x) {
  auto &panels = openPanels();
  panels.erase(std::remove(panels.begin(), panels.end(), x), panels.end());
}

PatcherToolbarComponent *leftToolbar(t_patcherbrowser *x) { return x->frame ? x->frame->getLeftToolbar() : nullptr; }

// The flag is cleared first, so the one raise done in patcherbrowser_open is undone at most once,
// however often the panel leaves. It needs x->frame, so it must run before leaveHost clears that.
void lowerHold(t_patcherbrowser *x) {
  if (!x->heldtoolbar) return;
  x->heldtoolbar = 0;
  if (PatcherToolbarComponent *t = leftToolbar(x)) t->lowerHoldCount();
}

// The host leaves the panel: detach, leave the table, lower the hold
// count, remove the click screen and take the panel's canvas off the frame.
void leaveHost(t_patcherbrowser *x) {
  // Toggle, hostGone and the free method can all get here for the same panel. The first call does
  // the work and clears hostview; later ones return here.
  if (!x->hostview) return;
  object_detach_byptr(x, x->hostview);
  unregisterPanel(x);
  lowerHold(x);
  removeClickScreen(x);
  if (juce::Component *c = patcherbrowser_component(x))
    if (juce::Component *parent = c->getParentComponent()) parent->removeChildComponent(c);
  // Cleared last, because lowering the hold count and removing the click screen above still go
  // through the frame.
  x->hostview = nullptr;
  x->frame = nullptr;
}

// Runs later from the queue. The panel may have been freed directly in between, so the pointer is
// checked before it is used.
void doFree(t_patcherbrowser *x, t_symbol *, short, t_atom *) {
  if (!patcherbrowser_alive(x)) return;
  freeobject(&x->ob);
}

// Also serves panels that patcherbrowser_open gave up on halfway, which is why each part is tested
// for null. Leaving the live set and raising freeing come first, so that queued calls drop out and
// patcherGone does not queue another free for an object already going.
void patcherbrowserFree(t_patcherbrowser *x) {
  livePanels().erase(x);
  x->freeing = 1;
  // Sent while hostview is still set; leaveHost clears it a few lines on.
  if (x->hostview) object_method(x->hostview, ps_commandupdate);
  if (x->model) object_detach_byptr(x, x->model);
  if (x->zelattached && ps_zel->s_thing) object_detach_byptr(x, ps_zel->s_thing);
  x->zelattached = 0;
  leaveHost(x);
  if (x->dblistener) object_detach_byptr(x, x->dblistener);
  x->dblistener = nullptr;
  if (x->resultsbox) object_detach_byptr(x, boxObject(x->resultsbox));
  if (x->searchfield) object_detach_byptr(x, boxObject(x->searchfield));
  // The symbol may by now point to another panel, so it is cleared only when it still names this
  // one.
  if (ps___patcherbrowser__->s_thing == &x->ob) ps___patcherbrowser__->s_thing = nullptr;
  // The parts go with the patcher; the model and the owner are told first,
  // while the patcher still stands.
  if (t_object *patcher = x->patcher) {
    // This sets x->patcher to null, so the patcher is freed through the local copy.
    patcherGone(x);
    object_detach_byptr(x, patcher);
    freeobject(patcher);
  }
  // Freed after patcherGone, which has to close the model's query first.
  if (x->model) freeobject(x->model);
  x->model = nullptr;
  // A panel without draggers gets an empty entry from this lookup, and the next line erases it
  // again.
  for (t_object *d : draggers()[x]) freeobject(d);
  draggers().erase(x);
  // results and queryextra are retained, so they are released. filtertabs was filled in by the
  // owner's "filtertab" method and is freed outright.
  if (x->results) object_release(reinterpret_cast<t_object *>(x->results));
  if (x->queryextra) object_release(reinterpret_cast<t_object *>(x->queryextra));
  if (x->filtertabs) object_free(x->filtertabs);
  if (x->savedselection) sysmem_freeptr(x->savedselection);
  x->results = x->queryextra = x->filtertabs = nullptr;
  x->savedselection = nullptr;
}

t_object *makeBox(t_object *patcher, const char *text) { return newobject_sprintf(patcher, "%s", text); }

// The details: a markup box, or without one a plain text line.
t_object *makeDetails(t_object *patcher) {
  if (class_findbyname(ps_box, ps_markup))
    if (t_object *b = makeBox(patcher, "@zelclass markup @patching_rect -100 -100 10 10 @fontsize 11")) return b;
  return makeBox(patcher, "@zelclass comment @patching_rect -100 -100 10 10 @fontsize 11");
}

// The two labels of a category with both views, or false.
bool viewLabels(t_patcherbrowser *x, t_symbol **grid, t_symbol **list) {
  *grid = *list = nullptr;
  // An owner without this method has a single view, so no switch is made. Leaving either label
  // null has the same effect.
  method m = ownerMethod(x->owner, "viewcontrol");
  if (!m) return false;
  zel::invoke(m, x->owner, grid, list);
  return *grid && *list;
}

// Index 0 is the grid and 1 the list in all three arrays. The boxes are created out of sight at
// -100, -100, until the layout places them.
void makeViewSwitch(t_patcherbrowser *x, t_symbol *grid, t_symbol *list) {
  t_symbol *labels[2] = {grid, list};
  const char *icons[2] = {"browser_viewgrid.svg", "browser_viewlist.svg"};
  for (int i = 0; i < 2; ++i) {
    x->switchlabels[i] = newobject_sprintf(x->patcher, "@zelclass comment @patching_rect -100 -100 10 10 @fontsize 11 @text \"%s\"",
                                           labels[i]->s_name);
    x->switchicons[i] = newobject_sprintf(
        x->patcher, "@zelclass svgcolor @patching_rect -100 -100 12 12 @filename %s @togglemode 1", icons[i]);
    x->switchareas[i] = makeBox(x->patcher, "@zelclass browserarea @patching_rect -100 -100 10 10");
    // With the panel as target, a press arrives there as "clickscreen_mousedown" with the area as
    // argument.
    if (x->switchareas[i]) object_attr_setobj(boxObject(x->switchareas[i]), ps_target, &x->ob);
  }
  x->hasviewswitch = 1;
}

}  // namespace

// Compares the address without reading through it, so it can be asked about null or about a panel
// that is already gone.
bool patcherbrowser_alive(t_patcherbrowser *x) { return x && livePanels().count(x) != 0; }

void keepDragger(t_patcherbrowser *x, t_object *dragger) { draggers()[x].push_back(dragger); }

juce::Component *patcherbrowser_component(t_patcherbrowser *x) {
  t_patcherview *v = x && x->view ? zel::patcherview::asView(x->view) : nullptr;
  return v ? v->canvas : nullptr;
}

// A frame holds one click screen, so an existing one is left in place. The panel's canvas is then
// raised above the new screen, or the screen would take the panel's own clicks; false leaves the
// keyboard focus where it is.
void addClickScreen(t_patcherbrowser *x) {
  if (!x->frame || x->frame->getClickScreen()) return;
  x->frame->addClickScreen(&x->ob, juce::BorderSize<int>(0, 1, 0, 0));
  if (juce::Component *c = patcherbrowser_component(x)) c->toFront(false);
}

// Removes the screen only if this panel owns it, so a screen put up for something else stays.
void removeClickScreen(t_patcherbrowser *x) {
  if (!x->frame) return;
  if (PatcherFrameClickScreenComponent *screen = x->frame->getClickScreen())
    if (screen->getOwner() == &x->ob) x->frame->removeClickScreen();
}

// The host is left at once because its pointers go stale, while the free waits until the
// notification that led here has returned.
void hostGone(t_patcherbrowser *x) {
  leaveHost(x);
  patcherbrowser_deferfree(x);
}

// Reached from the free method and when the patcher goes by itself. The query and the owner are
// closed before the part pointers are cleared. In the free method freeing is already 1, so the
// last step queues nothing.
void patcherGone(t_patcherbrowser *x) {
  if (x->model) zel::search::browsermodel_closequery(reinterpret_cast<zel::search::t_browsermodel *>(x->model));
  if (x->owner) object_method(x->owner, ps_close);
  if (x->patcher) object_detach_byptr(x, x->patcher);
  // The parts die with the patcher.
  x->patcher = x->view = nullptr;
  x->label = x->resultsbox = x->filterlist = x->searchfield = x->details = x->separator = nullptr;
  for (int i = 0; i < 2; ++i) x->switchlabels[i] = x->switchicons[i] = x->switchareas[i] = nullptr;
  // Unchecks the category's menu command, which needs the category before it is cleared below.
  if (x->category) jmenu_command_setstate(x->category, 0);
  x->category = nullptr;
  if (!x->freeing) patcherbrowser_deferfree(x);
}

// The freeing flag makes repeated requests harmless: the first queues doFree, and later ones
// return until it has run.
void patcherbrowser_deferfree(t_patcherbrowser *x) {
  if (!patcherbrowser_alive(x) || x->freeing) return;
  x->freeing = 1;
  defer_low(x, asMethod(doFree), nullptr, 0, nullptr);
}

t_patcherbrowser *patcherbrowser_forview(t_object *hostview) {
  for (t_patcherbrowser *p : openPanels())
    if (p->hostview == hostview) return p;
  return nullptr;
}

long patcherbrowser_count() { return (long)openPanels().size(); }

const char *const *patcherbrowser_categories(long *count) {
  if (count) *count = (long)(sizeof kCategories / sizeof kCategories[0]);
  return kCategories;
}

void patcherbrowser_hideslideouts(t_object *hostview, long flag) {
  t_patcherbrowser *x = patcherbrowser_forview(hostview);
  if (!x) return;
  // Only bit 0 counts: a flag of 1 or 3 shrinks the panel, 0 or 2 frees it.
  if (flag & 1)
    object_method(&x->ob, ps_shrink);
  else
    patcherbrowser_deferfree(x);
}

// Returns null before anything is allocated if the view has no frame or canvas, already holds a
// panel, or the category has no owner. After the allocation, failures go through freeobject, so
// patcherbrowserFree cleans up whatever was built.
t_patcherbrowser *patcherbrowser_open(t_object *hostview, t_symbol *category) {
  patcherbrowser_initclass();
  t_patcherview *host = zel::patcherview::asView(hostview);
  if (!host || !host->frame || !host->canvas || !category || patcherbrowser_forview(hostview)) return nullptr;
  t_symbol *space = host->patcher ? object_attr_getsym(host->patcher, ps_classnamespace) : nullptr;
  // A patcher without a class namespace, or with an empty one, counts as an ordinary "box" patcher
  // for the owner lookup.
  if (!space || !*space->s_name) space = ps_box;
  t_object *owner = nullptr;
  if (zel::categories::categoryowner_lookup(category, space, &owner) != KERR_NONE || !owner) return nullptr;

  auto *x = static_cast<t_patcherbrowser *>(object_alloc(s_patcherbrowser));
  if (!x) return nullptr;
  // Entered before anything attaches to the panel or can fail, as patcherbrowser_alive depends on
  // it.
  livePanels().insert(x);
  x->searchtext = ps_;
  x->pendingsubcategory = -1;
  x->category = category;
  x->classnamespace = space;
  x->owner = owner;
  // A new patcher binds "#P" to itself; the host's patching goes on after.
  t_object *current = ps_pound_P->s_thing;
  x->patcher = static_cast<t_object *>(object_new_typed(ps_nobox, ps_jpatcher, 0, nullptr));
  ps_pound_P->s_thing = current;
  if (!x->patcher) {
    freeobject(&x->ob);
    return nullptr;
  }
  object_attach_byptr_register(x, x->patcher, ps_nobox);
  t_patcherview *view = zel::patcherview::patcherview_new(x->patcher);
  if (!view || !view->canvas) {
    freeobject(&x->ob);
    return nullptr;
  }
  x->view = &view->ob;
  object_attach_byptr_register(x, x->view, ps_nobox);
  object_attr_setlong(x->view, ps_locked, 1);
  // Parts moved out of sight must not scroll the panel.
  object_attr_setlong(x->view, ps_enablehscroll, 0);
  object_attr_setlong(x->view, ps_enablevscroll, 0);

  // Beside the host's left toolbar, over its canvas, as tall as the canvas.
  x->hostview = hostview;
  x->frame = host->frame;
  object_attach_byptr_register(x, hostview, ps_nobox);
  juce::Component *hostCanvas = host->frame->getPatcherComponent();
  // The canvas's bounds are relative to its parent, so they are converted to frame coordinates,
  // where the panel's canvas is added. Without a host canvas the panel covers the frame's area
  // from its corner.
  const juce::Rectangle<int> under =
      hostCanvas ? host->frame->getLocalArea(hostCanvas->getParentComponent(), hostCanvas->getBounds())
                 : host->frame->getLocalBounds();
  PatcherComponent *canvas = view->canvas;
  host->frame->addAndMakeVisible(canvas);
  // The width starts at 360 and the height is at least 120: a host canvas 80 high gives 120, one
  // 700 high gives 700.
  canvas->setBounds(under.getX(), under.getY(), 360, std::max(120, under.getHeight()));

  // The dark grey stays in place if the colour lookup writes nothing. The off colour is there only
  // because the call takes two.
  const t_jrgba bg = [] {
    t_jrgba on{0.2, 0.2, 0.2, 1}, off{0, 0, 0, 0};
    jcolor_getcolor(ps_browser_background, &on, &off);
    return on;
  }();
  object_attr_setvalueof(x->patcher, ps_editing_bgcolor, 0, nullptr);
  {
    t_atom c[4];
    atom_setfloat(c, bg.red);
    atom_setfloat(c + 1, bg.green);
    atom_setfloat(c + 2, bg.blue);
    // Opaque whatever the theme says, so the host's canvas does not show through.
    atom_setfloat(c + 3, 1);
    object_attr_setvalueof(x->patcher, ps_locked_bgcolor, 4, c);
    object_attr_setvalueof(x->patcher, ps_editing_bgcolor, 4, c);
  }

  x->label = makeBox(x->patcher, "@zelclass comment @patching_rect 5 3 70 20 @fontsize 11");
  if (x->label) themeColour(boxObject(x->label), "textcolor", "patcherbrowser_results_textcolor");
  x->searchfield = makeBox(x->patcher, "@zelclass browsersearchfield @patching_rect 94 3 100 22");
  // Attaching is what brings the field's "searchtext" notifications to the panel.
  if (x->searchfield) object_attach_byptr_register(x, boxObject(x->searchfield), ps_box);
  x->details = makeDetails(x->patcher);
  if (x->details) themeColour(boxObject(x->details), "textcolor", "patcherbrowser_results_textcolor");
  x->separator = makeBox(x->patcher, "@zelclass browserarea @patching_rect -100 -100 1 1 @bgcolor 0.5 0.5 0.5 1");
  t_symbol *grid = nullptr, *list = nullptr;
  if (viewLabels(x, &grid, &list)) makeViewSwitch(x, grid, list);

  if (auto *model = zel::search::browsermodel_new()) {
    x->model = &model->ob;
    object_attach_byptr_register(x, x->model, ps_nobox);
  }
  if (t_object *app = ps_zel->s_thing)
    x->zelattached = object_attach_byptr_register(x, app, ps_nobox) == KERR_NONE ? 1 : 0;

  // Placed after the early returns, so a failed open leaves no entry that would block the next one
  // for this host.
  openPanels().push_back(x);
  if (PatcherToolbarComponent *t = leftToolbar(x)) {
    t->raiseHoldCount();
    x->heldtoolbar = 1;
  }
  // The owner writes its dictionary straight into the field. Without the method it stays null,
  // which the free method accepts.
  if (method m = ownerMethod(owner, "filtertab")) zel::invoke(m, owner, &x->filtertabs);
  buildResults(x);
  colourSwitch(x, isGrid(x));
  patcherbrowser_layout(x);
  addClickScreen(x);
  jmenu_command_setstate(category, 1);
  // The lists get their views from the canvas later; the first query waits
  // for them.
  defer_low(x, asMethod(+[](t_patcherbrowser *p, t_symbol *, short, t_atom *) {
              if (patcherbrowser_alive(p) && !p->freeing) object_method(&p->ob, ps_initquery);
            }),
            nullptr, 0, nullptr);
  return x;
}

// With images open, choosing images again closes the panel and unchecks the command. Choosing
// audio instead detaches the images panel, queues its free and opens audio in its place. Detaching
// first matters, because patcherbrowser_open refuses a host that is still in the table.
void patcherbrowser_toggle(t_object *hostview, t_symbol *category) {
  if (t_patcherbrowser *open = patcherbrowser_forview(hostview)) {
    const bool same = open->category == category;
    // Leave the host now so the new panel can take its place.
    leaveHost(open);
    patcherbrowser_deferfree(open);
    if (same) {
      jmenu_command_setstate(category, 0);
      return;
    }
  }
  // A command whose panel could not open must not stay checked.
  if (!patcherbrowser_open(hostview, category)) jmenu_command_setstate(category, 0);
}

// ---- browserdragger

t_object *browserdragger_new(t_patcherbrowser *panel, long row, t_symbol *kind, t_symbol *filename,
                             t_symbol *dragname) {
  // A dragger can be asked for before any panel was opened through this file, so the class is made
  // sure of first.
  patcherbrowser_initclass();
  auto *d = static_cast<t_browserdragger *>(object_alloc(s_browserdragger));
  if (!d) return nullptr;
  // A plain pointer without attachment. It holds because the panel frees the draggers given to
  // keepDragger when it goes.
  d->panel = &panel->ob;
  d->row = row;
  d->dragrole = kind;
  d->filename = filename;
  d->dragname = dragname;
  return &d->ob;
}

namespace {

// As every drag item answers: the name through the out pointer.
void draggerGetname(t_browserdragger *d, t_symbol **name) {
  if (name) *name = d->dragname;
}

// The category commands, as the host view receives them.
t_zel_err categoryCommand(t_object *view, t_symbol *s, long, t_atom *, t_atom *rv) {
  patcherbrowser_toggle(view, s);
  if (rv) atom_setlong(rv, 1);
  return KERR_NONE;
}

long categoryEnable(t_object *view, t_symbol *) { return zel::patcherview::asView(view) ? 1 : 0; }

void hideslideouts(t_object *view, long flag) { patcherbrowser_hideslideouts(view, flag); }

void addCommands() {
  t_class *view = class_findbyname(ps_nobox, ps_patcherview);
  // Without the patcher view class there is nothing to add the commands to, and the rest of the
  // setup still goes on.
  if (!view) return;
  for (const char *name : kCategories)
    class_addcommand(view, asMethod(categoryCommand), asMethod(categoryEnable), nullptr, name);
}

}  // namespace

}  // namespace zel::views

extern "C" void patcherbrowser_initclass(void) {
  using namespace zel::views;
  if (s_patcherbrowser) return;
  // There is no constructor, as panels are allocated directly in patcherbrowser_open, which also
  // fills in the fields.
  t_class *c = class_new("patcherbrowser", nullptr, zel::asMethod(patcherbrowserFree), sizeof(t_patcherbrowser), nullptr, 0);
  addMessages(c);
  addAnswers(c);
  class_register(ps_box, c);
  s_patcherbrowser = c;

  t_class *d = class_new("browserdragger", nullptr, nullptr, sizeof(t_browserdragger), nullptr, 0);
  class_addmethod(d, zel::asMethod(draggerGetname), "getname", atomtype_cant, 0);
  class_addattr(
      d, attr_offset_new("dragrole", ps_symbol, 0, nullptr, nullptr, (long)offsetof(t_browserdragger, dragrole)));
  class_register(ps_nobox, d);
  s_browserdragger = d;

  searchfield_initclass();
  browserarea_initclass();
  results_initclass();
  photogrid2_initclass();
  svgcolor_initclass();
  addCommands();
  // The host view reaches the open panels through this function.
  ps_hashpatcherbrowser_hideslideouts->s_thing = reinterpret_cast<t_object *>(zel::asMethod(hideslideouts));
}
