// Least forms of the parts the patcher calls that are not built yet (see
// patcher_neighbours_internal.h): snapshots and views as records of calls,
// a controller without undo, the patcher lists and tables kept plainly,
// error bars as error lines, and the box-by-box document reader.

#include "patcher/patcher_neighbours_internal.h"
#include "patcher/jpatcher_names_internal.h"
#include "zel/jpatcher_document.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "zel/atom.h"
#include "zel/atomarray.h"
#include "zel/class.h"
#include "zel/collective.h"
#include "zel/loadbang.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/path.h"
#include "zel/interface.h"
#include "zel/jpatcher.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/eventcontext.h"

namespace zel::patcher::neighbours {
namespace {

using zel::asMethod;

t_atom_long g_nextPatcherId = 1;
// The id table's slots before it first grows (hashtab_new's default).
constexpr long kIdSlots = 59;

void record(const char *what) { calls().push_back(what); }

t_symbol *dictSym(t_dictionary *d, const char *key) {
  t_symbol *s = nullptr;
  if (dictionary_getsym(d, sym(key), &s) != 0 || !s) return empty();
  return s;
}

void setColor(t_jrgba &c, double r, double g, double b, double a) { c = t_jrgba{r, g, b, a}; }

void newId(Patcher *x) {
  if (x->patcherid && idTable()) hashtab_chuckkey(idTable(), x->patcherid);
  char id[32];
  std::snprintf(id, sizeof id, "pat-%ld", (long)g_nextPatcherId++);
  x->patcherid = gensym(id);
  if (idTable()) hashtab_storeflags(idTable(), x->patcherid, &x->ob, ownflag_reference);
}

void readArguments(Patcher *x, t_dictionary *d) {
  long count = 0;
  t_atom *args = nullptr;
  if (dictionary_getatoms(d, sym("arguments"), &count, &args) != 0 || count <= 0) return;
  auto *copy = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * count));
  if (!copy) return;
  std::memcpy(copy, args, sizeof(t_atom) * count);
  sysmem_freeptr(x->argv);
  x->argv = copy;
  x->argc = count;
}

void readBoxes(Patcher *x, t_dictionary *d) {
  t_object *boxes = nullptr;
  if (dictionary_getatomarray(d, sym("boxes"), &boxes) != 0 || !boxes) return;
  long n = 0;
  t_atom *entries = nullptr;
  atomarray_getatoms(reinterpret_cast<t_atomarray *>(boxes), &n, &entries);
  for (long i = 0; i < n; ++i) {
    auto *entry = entries[i].a_type == atomtype_obj ? static_cast<t_object *>(atom_getobj(&entries[i])) : nullptr;
    t_object *box = nullptr;
    if (!entry || object_classname(entry) != sym("dictionary")) continue;
    if (dictionary_getdictionary(reinterpret_cast<t_dictionary *>(entry), sym("box"), &box) != 0 || !box ||
        object_classname(box) != sym("dictionary"))
      continue;
    t_atom a, rv;
    atom_setobj(&a, box);
    jpatcher_newobject(&x->ob, 1, &a, &rv);
  }
}

void readLines(Patcher *x, t_dictionary *d) {
  t_object *lines = nullptr;
  if (dictionary_getatomarray(d, sym("lines"), &lines) != 0 || !lines) return;
  long n = 0;
  t_atom *entries = nullptr;
  atomarray_getatoms(reinterpret_cast<t_atomarray *>(lines), &n, &entries);
  for (long i = 0; i < n; ++i) {
    auto *entry = entries[i].a_type == atomtype_obj ? static_cast<t_object *>(atom_getobj(&entries[i])) : nullptr;
    t_object *line = nullptr;
    if (!entry || object_classname(entry) != sym("dictionary")) continue;
    if (dictionary_getdictionary(reinterpret_cast<t_dictionary *>(entry), sym("patchline"), &line) != 0 || !line ||
        object_classname(line) != sym("dictionary"))
      continue;
    t_atom a[2];
    atom_setobj(a, &x->ob);
    atom_setobj(a + 1, line);
    object_new_typed(sym("nobox"), sym("jpatchline"), 2, a);
  }
}

// ---- the controller ----
struct Controller {
  t_object ob;
  t_object *patcher;
};

t_class *g_controllerClass = nullptr;

void noTransaction(Controller *) {}

}  // namespace

std::vector<std::string> &calls() {
  static std::vector<std::string> log;
  return log;
}

// ---- parameters and snapshots ----
t_object *snapshotlist_init(t_object *, t_dictionary *) {
  record("snapshotlist_init");
  return reinterpret_cast<t_object *>(linklist_new());
}

void snapshotlist_free(t_object *list) {
  if (!list) return;
  record("snapshotlist_free");
  freeobject(list);
}

void snapshotlist_deleteallsnapshots(t_object *list) {
  if (list) record("snapshotlist_deleteallsnapshots");
}

void snapshotlist_devalidate(t_object *list) {
  if (list) record("snapshotlist_devalidate");
}

t_object *hubholder(t_object *patcher) { return jpatcher_get_toppatcher(patcher); }

// ---- UI toolkit ----
const char *untitledPrefix() { return "Untitled"; }

// ---- patcher view ----
void view_set_locked(t_object *view, long locked) { object_attr_setlong(view, sym("locked"), locked); }
long view_get_locked(t_object *view) { return (long)object_attr_getlong(view, sym("locked")); }
void view_set_presentation(t_object *view, long on) { object_attr_setlong(view, sym("presentation"), on); }
long view_get_presentation(t_object *view) { return (long)object_attr_getlong(view, sym("presentation")); }

bool view_get_rect(t_object *view, double rect[4]) {
  return object_attr_getdouble_array(view, sym("rect"), 4, rect) == 4;
}

void view_set_rect(t_object *view, const double rect[4]) { object_attr_setdouble_array(view, sym("rect"), 4, rect); }
double view_get_zoomfactor(t_object *view) { return object_attr_getfloat(view, sym("zoomfactor")); }
void view_set_zoomfactor(t_object *view, double zoom) { object_attr_setfloat(view, sym("zoomfactor"), zoom); }

bool view_ownswindow(t_object *view) {
  return view && zgetfn(view, sym("viewownswindow")) && object_method(view, sym("viewownswindow")) != nullptr;
}

// ---- patcher editing ----
t_object *controller_new(t_object *patcher) {
  // The editing layer registers the real class at start-up.
  t_class *real = class_findbyname(sym("nobox"), sym("jpatchercontroller"));
  if (real && real != g_controllerClass) {
    t_atom a;
    atom_setobj(&a, patcher);
    return static_cast<t_object *>(object_new_typed(sym("nobox"), sym("jpatchercontroller"), 1, &a));
  }
  if (!g_controllerClass) {
    g_controllerClass = class_new("jpatchercontroller", nullptr, nullptr, sizeof(Controller), nullptr, 0);
    for (const char *name : {"begintransaction", "canceltransaction", "endtransaction"})
      class_addmethod(g_controllerClass, asMethod(noTransaction), name, atomtype_cant, 0);
    class_register(sym("nobox"), g_controllerClass);
  }
  auto *c = static_cast<Controller *>(object_alloc(g_controllerClass));
  if (c) c->patcher = patcher;
  return c ? &c->ob : nullptr;
}

// ---- inspector ----
void object_show(long count, t_object **objects) {
  if (count > 0 && objects && objects[0]) record("object_show");
}

// ---- patcher model, other share ----
bool linkbox(Patcher *x, t_object *box) {
  if (linklist_insertindex(x->boxes, box, 0) < 0) return false;
  // The id table learns each box as it links, so a fresh id is checked
  // without walking the list.
  Box *b = asBox(box);
  if (!b || !b->id || b->id == empty()) return true;
  hashtab_storeflags(x->boxids, b->id, box, ownflag_reference);
  // Grown as the boxes come, so a look-up stays a few steps.
  const long size = (long)linklist_getsize(x->boxes);
  if (size > 2 * std::max(x->boxidslots, kIdSlots)) {
    x->boxidslots = 2 * size + 1;
    hashtab_setslotcount(x->boxids, x->boxidslots);
  }
  return true;
}

bool idtaken(Patcher *x, t_symbol *id) {
  t_object *held = nullptr;
  return x && x->boxids && hashtab_lookup(x->boxids, id, &held) == 0 && held;
}

void unlinkbox(Patcher *x, t_object *box) {
  if (x->freeing) return;
  linklist_chuckobject(x->boxes, box);
  Box *b = asBox(box);
  t_object *held = nullptr;
  if (b && b->id && hashtab_lookup(x->boxids, b->id, &held) == 0 && held == box)
    hashtab_chuckkey(x->boxids, b->id);
}

bool linkline(Patcher *x, t_object *line) { return linklist_insertindex(x->lines, line, 0) >= 0; }

void unlinkline(Patcher *x, t_object *line) {
  if (!x->freeing) linklist_chuckobject(x->lines, line);
}

void linkview(Patcher *x, t_object *view) {
  if (!x->views || linklist_objptr2index(x->views, view) >= 0) return;
  linklist_append(x->views, view);
  object_notify(x, sym("linkview"), view);
}

void unlinkview(Patcher *x, t_object *view) {
  if (!x->views || linklist_chuckobject(x->views, view) != 0) return;
  object_notify(x, sym("unlinkview"), view);
}

t_symbol *newobjid(Patcher *x) {
  char id[256];
  for (;;) {
    const long n = (long)x->nextboxnumber++;
    if (x->boxidprefix && x->boxidprefix != empty())
      std::snprintf(id, sizeof id, "obj-%s-%ld", x->boxidprefix->s_name, n);
    else
      std::snprintf(id, sizeof id, "obj-%ld", n);
    if (!idtaken(x, gensym(id))) return gensym(id);
  }
}

namespace {
long matchesId(void *box, void *id) {
  Box *b = asBox(static_cast<t_object *>(box));
  return b && b->id == id;
}
}  // namespace

t_object *getboxfromid(Patcher *x, t_symbol *id) {
  if (!x || !id || !x->boxids) return nullptr;
  t_object *box = nullptr;
  if (hashtab_lookup(x->boxids, id, &box) == 0 && box) return box;
  void *found = nullptr;
  if (linklist_findfirst(x->boxes, &found, matchesId, id) < 0 || !found) return nullptr;
  hashtab_storeflags(x->boxids, id, static_cast<t_object *>(found), ownflag_reference);
  return static_cast<t_object *>(found);
}

t_symbol *uniqueglobalpatchername(Patcher *x, t_symbol *name) {
  if (!globalNames()) return name;
  return uniqueName(
      name,
      [](t_symbol *s, void *self) {
        t_object *held = nullptr;
        return hashtab_lookup(globalNames(), s, &held) == 0 && held && held != self;
      },
      &x->ob);
}

void error_obtrusive_owner_options(Patcher *x, t_object *owner, const char *text, const char *, t_symbol *,
                                   t_symbol *) {
  object_error(owner ? owner : &x->ob, "%s", text ? text : "");
}

void clear_obtrusiveerrors(Patcher *x) {
  if (x->obtrusiveerrors) freeobject(reinterpret_cast<t_object *>(x->obtrusiveerrors));
  x->obtrusiveerrors = nullptr;
}

void fromdictionary(Patcher *x, t_dictionary *d) {
  initDefaults(x);
  x->filename = dictSym(d, "filename");
  t_atom_long vol = 0;
  if (dictionary_getlong(d, sym("vol"), &vol) == 0) x->path = (short)vol;
  jpatcher_filename(&x->ob, x->filename->s_name, x->path);
  t_symbol *space = dictSym(d, "classnamespace");
  if (space != empty()) x->classnamespace = space;
  readArguments(x, d);
  // "#P" names the patcher while its boxes are made; it stays bound after.
  t_object *was = sym("#P")->s_thing;
  sym("#P")->s_thing = &x->ob;
  ++documentReads();
  readBoxes(x, d);
  readLines(x, d);
  --documentReads();
  sym("#P")->s_thing = was;
  x->fileversion = 1;
}

void vis(Patcher *x) {
  record("vis");
  x->visible = 1;
}

void freebang(Patcher *x) {
  eachBox(
      x,
      [](Box *b, void *) -> long {
        if (b->object && zgetfn(b->object, sym("freebang"))) object_method(b->object, sym("freebang"));
        return 0;
      },
      nullptr);
}

}  // namespace zel::patcher::neighbours

namespace zel::patcher {

// The defaults of the record; a new id replaces the old one.
void initDefaults(Patcher *x) {
  static const double kViewValues[16] = {3, 8, 0, 8, 0, 0, 1, 0, 146 / 255.0, 146 / 255.0, 146 / 255.0, 1, 1, 1, 1, 0};
  static const double kViewValues2[12] = {0, 0.3, 1, 0.9, 0.4, 0.6, 1, 0.9, 0.4, 0.3, 3, 0.5};
  const double rect[4] = {0, 0, 640, 480};
  std::memcpy(x->defrect, rect, sizeof rect);
  std::memset(x->openrect, 0, sizeof x->openrect);
  x->title = x->name = x->filename = x->sourcefilename = empty();
  x->defaultfocusbox = x->globalpatchername = x->description = x->digest = x->tags = empty();
  x->subpatcher_template = empty();
  x->toolbarid = runtimeMode() ? empty() : sym("patchereditor");
  x->nextboxnumber = 1;
  x->locked = 1;
  x->cansave = x->collective ? 0 : 1;
  x->gridsize[0] = x->gridsize[1] = 15;
  x->scale = x->fontscale = x->zoomfactor = 1;
  x->inlettargetwidth = 7;
  x->inletscaleratio = 0.85;
  x->inletinset = 6;
  std::memcpy(x->viewvalues, kViewValues, sizeof kViewValues);
  std::memcpy(x->viewvalues2, kViewValues2, sizeof kViewValues2);
  x->boxanimatetime = 200;
  x->enablehscroll = x->enablevscroll = x->toolbarvisible = x->save_frozen_text = 1;
  x->showrootpatcherontab = x->objectsnaponopen = 1;
  x->statusbarvisible = 2;
  x->fileversion = 1;
  x->fontname = interface_preferences_getdefaultfontname();
  x->fontsize = interface_preferences_getdefaultfontsize();
  x->fontface = 0;
  neighbours::setColor(x->default_plcolor, .8, .8, .8, .9);
  neighbours::setColor(x->default_sigplcolor, 0.854, 1., 0.514, 1.);
  neighbours::setColor(x->default_matrixplcolor, 0.5, 0.9, .5, 1.);
  neighbours::setColor(x->default_multichannelplcolor, 0.43, 0.85, 1., 1.);
  neighbours::setColor(x->locked_iocolor, .45, .45, .45, 1.);
  neighbours::setColor(x->unlocked_iocolor, .33, .33, .33, 1.);
  neighbours::setColor(x->locked_bgcolor, 1, 1, 1, 1);
  neighbours::setColor(x->editing_bgcolor, 1, 1, 1, 1);
  neighbours::newId(x);
}

}  // namespace zel::patcher

namespace zel::patcher::neighbours {

// least form until i28
namespace {
void savebangObjects(Patcher *x) {
  eachBox(
      x,
      [](Box *b, void *) -> long {
        t_object *o = b->object;
        if (o && !object_isnogood(o) && zgetfn(o, sym("savebang"))) object_method(o, sym("savebang"));
        return 0;
      },
      nullptr);
}

void savebangTree(Patcher *x, int depth) {
  if (!x || depth > 256) return;
  eachBox(
      x,
      [](Box *b, void *arg) -> long {
        const int d = (int)(t_ptr_int)arg;
        eachSubpatcherOf(b->object, [d](t_object *sub) -> long {
          savebangTree(asPatcher(sub), d + 1);
          savebangObjects(asPatcher(sub));
          return 0;
        });
        return 0;
      },
      (void *)(t_ptr_int)depth);
}
}  // namespace

void savebang(t_object *patcher) {
  Patcher *x = asPatcher(patcher);
  if (!x) return;
  savebangTree(x, 0);
  savebangObjects(x);
}

// least form until dynamic colours restore saved attribute attributes
void dynamiccolor_process_saved_attr_attributes(t_object *, t_dictionary *) {}

// least form until the snapshot system
void snapshotlist_setorigin(t_object *list, t_symbol *) {
  if (list) record("snapshotlist_setorigin");
}
void snapshotlist_appendtodictionary(t_object *, t_dictionary *) {}
long snapshotlist_restoreinitial(t_object *list) {
  if (list) record("snapshotlist_restoreinitial");
  return 0;
}

// least form until the kernel keeps a load serial
t_atom_long loadserial() {
  static t_atom_long outside = 0;
  t_atom_long id = 0;
  for (t_eventcontext *ec = eventcontext_get(); ec; ec = ec->ec_previous)
    if (ec->ec_class == EVENTCONTEXT_CLASS_LOADING) id = ec->ec_id;
  return id ? id : -(++outside);
}

}  // namespace zel::patcher::neighbours

namespace zel::patcher::neighbours {

// least form until i28
void loadbangfun(t_object *box, long phase) {
  t_object *o = jbox_get_object(box);
  if (!o || object_isnogood(o) || subpatcherOf(o, 0)) return;
  t_symbol *cls = object_classname(o);
  const bool preset = cls == sym("preset");
  const bool last = cls == sym("loadbang") || cls == sym("loadmess") || cls == sym("patcherargs");
  if ((phase == 0 && !preset) || (phase == 1 && (preset || last)) || (phase == 2 && !last)) return;
  if (o != box && zgetfn(box, sym("loadbang")))
    object_method(box, sym("loadbang"));
  else if (zgetfn(o, sym("loadbang")))
    object_method(o, sym("loadbang"));
}

// least form until the code editor
std::vector<TextWindow> &textwindows() {
  static std::vector<TextWindow> windows;
  return windows;
}

t_object *textwindow_new(const char *title) {
  textwindows().push_back(TextWindow{title ? title : "", "", false});
  record("jed");
  return reinterpret_cast<t_object *>(textwindows().size());
}

void textwindow_append(t_object *window, const char *text) {
  const auto i = (size_t)reinterpret_cast<t_ptr_int>(window);
  if (i >= 1 && i <= textwindows().size() && text) textwindows()[i - 1].text += text;
}

void textwindow_clean(t_object *window) {
  const auto i = (size_t)reinterpret_cast<t_ptr_int>(window);
  if (i >= 1 && i <= textwindows().size()) textwindows()[i - 1].clean = true;
}

}  // namespace zel::patcher::neighbours
