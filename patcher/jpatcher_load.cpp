// How a patcher starts, closes, knows its file and shows itself: the
// loadbang phases (once per load), closebang, the file identity, dirty and
// clean, writing, disposing, windows, scaling, help names and the file
// list. Main thread; the requests that must not run inside the message
// that asked for them are deferred at low priority.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "patcher/jpatcher_internal.h"
#include "zel/thispatcher.h"
#include "zel/filedialog.h"
#include "zel/zel_core.h"
#include "zel/filewatcher.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher_document.h"
#include "patcher/jpatcher_load_internal.h"
#include "patcher/patcher_neighbours_internal.h"
#include "zel/host/object_attr.h"
#include "zel/atom.h"
#include "zel/outlet.h"
#include "zel/object_register.h"
#include "zel/collective.h"
#include "zel/defer.h"
#include "zel/eventcontext.h"
#include "zel/fileformat.h"
#include "zel/interface.h"
#include "zel/loader.h"
#include "zel/locatefile.h"
#include "zel/nametab.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/path.h"
#include "zel/sysmem.h"
#include "zel/typedmess.h"
#include "zel/snapshot.h"

namespace zel::patcher {
namespace {

using zel::asMethod;

// Size of the buffer that jpatcher_helpname fills. No length is passed along with it, so every
// caller must supply at least this many bytes.
constexpr size_t kHelpBytes = 256;

void notifyClients(Patcher *x, const char *what) { object_notify(x, sym(what), nullptr); }

// One pass over the boxes for one loadbang phase. A loadbang can run patch logic that deletes
// other boxes, so each one is tested again just before its turn.
void runPhase(Patcher *x, long phase) {
  for (t_object *box : boxObjects(x))
    if (!object_isnogood(box)) jpatcher_loadbangfun(box, phase);
}

long afterRestore(Box *b, void *) {
  jpatcher_aftersnapshotrestorefun(&b->ob);
  return 0;
}

// ---- messages ----
void patcherLoadbang(Patcher *x) { jpatcher_loadbang(&x->ob); }

// Sent to the object inside each box, not to the box, and only where the object has such a method.
// There is no guard like the load serial, so a second closebang goes out again.
void patcherClosebang(Patcher *x) {
  for (t_object *box : boxObjects(x)) {
    t_object *o = jbox_get_object(box);
    if (o && !object_isnogood(o) && zgetfn(o, ps_closebang)) object_method(o, ps_closebang, ps_closebang);
  }
}

void getNextLoadbang(Patcher *x, t_object **out) {
  if (out) *out = x->nextloadbang;
}
void setNextLoadbang(Patcher *x, t_object *next) { x->nextloadbang = next; }

void patcherFilename(Patcher *x, t_symbol *name, t_atom_long path) {
  jpatcher_filename(&x->ob, name ? name->s_name : "", (short)path);
}

// The dirty state is kept as an attribute of the controller. A patcher without one, or whose
// controller lacks the attribute, ignores the request.
void setDirty(Patcher *x, long on) {
  if (x->controller && object_attr_get(x->controller, ps_dirty))
    object_attr_setlong(x->controller, ps_dirty, on);
}
void patcherDirty(Patcher *x) { setDirty(x, 1); }
void patcherClean(Patcher *x) { setDirty(x, 0); }

void doWrite(Patcher *x, t_symbol *, short, t_atom *) { jpatcher_dowrite(&x->ob); }
void doWriteas(Patcher *x, t_symbol *, short, t_atom *) { jpatcher_dowriteas(&x->ob); }
// In runtime mode a write request is dropped without a message. Otherwise it waits in the low
// priority queue, since writing may open a dialog.
void patcherWrite(Patcher *x) {
  if (!runtimeMode()) defer_low(x, asMethod(doWrite), nullptr, 0, nullptr);
}
void patcherWriteas(Patcher *x) {
  if (!runtimeMode()) defer_low(x, asMethod(doWriteas), nullptr, 0, nullptr);
}

// A patcher that sits in a box is removed by deleting that box from the outer patcher, so that no
// box is left behind holding a freed patcher. Only one without a box or an outer patcher is freed
// directly.
void doDispose(Patcher *x, t_symbol *, short, t_atom *) {
  if (x->box && asBox(x->box)) {
    t_object *outer = asBox(x->box)->patcher;
    if (outer) {
      jpatcher_deleteobj(outer, x->box);
      return;
    }
  }
  freeobject(&x->ob);
}
// The request may come from an object inside this very patcher. Freeing at once would destroy the
// sender while its message is still running.
void patcherDispose(Patcher *x) { defer_low(x, asMethod(doDispose), nullptr, 0, nullptr); }

// All arguments are joined into one title. With no arguments the name stays as it was, yet the
// title notification is still sent. The text can be freed right after gensym, which keeps its own
// copy.
void patcherName(Patcher *x, t_symbol *, long argc, t_atom *argv) {
  char *text = nullptr;
  long size = 0;
  if (argc > 0 && atom_gettext(argc, argv, &size, &text, 0) == KERR_NONE && text) x->name = gensym(text);
  sysmem_freeptr(text);
  jpatcher_patchernotify(&x->ob, ps_title);
}

// The new collective is referenced before the old one is released, because both may be the same.
// With a single reference the count goes 1, 2, 1; the other order would reach 0 and free it while
// it is still needed. Null simply lets go of the current one.
void takeCollective(Patcher *x, t_xpcoll *collective) {
  if (collective) xpcoll_reference(collective);
  if (x->collective) xpcoll_dereference(x->collective);
  x->collective = collective;
}
void patcherSetcoll(Patcher *x, t_xpcoll *collective) { takeCollective(x, collective); }

void patcherVis(Patcher *x) { jpatcher_vis_imp(&x->ob, 0); }

// The window flags are collected by the first window message and put into effect by the exec that
// follows, so they must go out in that order and before the patcher is shown. Editing is then
// turned off whether or not flag was set.
void patcherFrontcoll(Patcher *x, t_xpcoll *collective, long flag) {
  takeCollective(x, collective);
  if (flag) {
    t_atom a[2];
    atom_setsym(a, ps_flags);
    atom_setsym(a + 1, ps_noclose);
    typedmess(&x->ob, ps_window, 2, a);
    atom_setsym(a, ps_exec);
    typedmess(&x->ob, ps_window, 1, a);
  }
  patcherVis(x);
  x->noedit = 1;
}

// An existing first view is given the new owner instead of a second view being made. Either way
// the owner is in place before the patcher is shown.
void patcherOwnervis(Patcher *x, t_object *owner) {
  if (t_object *v = x->views ? static_cast<t_object *>(linklist_getindex(x->views, 0)) : nullptr) {
    if (object_attr_get(v, ps_owner)) object_attr_setobj(v, ps_owner, owner);
  } else {
    jpatcher_makeview(&x->ob, owner);
  }
  patcherVis(x);
}

void doFront(Patcher *x, t_symbol *, short, t_atom *) { jpatcher_vis_imp(&x->ob, 1); }
void doFrontnocheck(Patcher *x, t_symbol *, short, t_atom *) { jpatcher_vis_imp(&x->ob, 0); }
void patcherFront(Patcher *x) { defer_low(x, asMethod(doFront), nullptr, 0, nullptr); }
void patcherFrontnocheck(Patcher *x) { defer_low(x, asMethod(doFrontnocheck), nullptr, 0, nullptr); }

// The box that holds the patcher gets the first say. Only when there is no box, or it has no
// method for this, is the patcher's own window shown.
void patcherEditobject(Patcher *x) {
  if (x->box && zgetfn(x->box, ps_editobject))
    object_method(x->box, ps_editobject);
  else
    patcherVis(x);
}

// The views are copied out first because closing one may take it off the list, which would shift
// the indexes of the rest. Closing one may also free another, hence the test before each message.
void patcherWclose(Patcher *x) {
  std::vector<t_object *> views;
  for (long i = 0; x->views; ++i) {
    auto *v = static_cast<t_object *>(linklist_getindex(x->views, i));
    if (!v) break;
    views.push_back(v);
  }
  for (t_object *v : views)
    if (!object_isnogood(v) && zgetfn(v, ps_wclose)) object_method(v, ps_wclose);
}

t_object *firstViewOf(Patcher *x) {
  return x->views ? static_cast<t_object *>(linklist_getindex(x->views, 0)) : nullptr;
}

// The view receives the patcher first and the value second, the value widened to pointer size for
// the untyped call. With no view, or one that lacks the method, nothing happens.
void forwardLong(Patcher *x, const char *message, long value) {
  t_object *v = firstViewOf(x);
  if (v && zgetfn(v, sym(message))) object_method(v, sym(message), x, (void *)(t_ptr_int)value);
}
void patcherFullscreen(Patcher *x, long on) { forwardLong(x, "fullscreen", on); }
void patcherTopmost(Patcher *x, long on) { forwardLong(x, "topmost", on); }
void patcherSavewindow(Patcher *x, void *a, void *b) {
  t_object *v = firstViewOf(x);
  if (v && zgetfn(v, ps_savewindow)) object_method(v, ps_savewindow, a, b);
}

// Takes whole numbers from 0 to 255 and stores them as fractions with full opacity. Channels not
// given stay 0, so 255 128 becomes 1, about 0.502, 0 and 1. Values beyond 255 are not clamped
// here.
void patcherBrgb(Patcher *x, t_symbol *, long argc, t_atom *argv) {
  double c[3] = {0, 0, 0};
  for (long i = 0; i < argc && i < 3; ++i) c[i] = (double)atom_getlong(argv + i) / 255.;
  t_atom a[4];
  for (int i = 0; i < 3; ++i) atom_setfloat(a + i, c[i]);
  atom_setfloat(a + 3, 1.);
  object_attr_setvalueof(x, ps_locked_bgcolor, 4, a);
}

// Unlike brgb the values are already fractions, and fewer than three are ignored altogether. A
// missing fourth value means opaque.
void patcherBrgba(Patcher *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 3) return;
  t_atom a[4];
  for (int i = 0; i < 3; ++i) atom_setfloat(a + i, atom_getfloat(argv + i));
  atom_setfloat(a + 3, argc > 3 ? atom_getfloat(argv + 3) : 1.);
  object_attr_setvalueof(x, ps_locked_bgcolor, 4, a);
}

double clampScale(double v) { return v < 1 ? 1 : v > 10 ? 10 : v; }

// Multiplies what the boxes have now, so the caller passes the change since the last scale and not
// the scale itself. Scaling all four numbers of the rectangle moves the boxes apart from the
// origin as well as enlarging them. The values are set through attributes, so their setters run.
void scaleBoxes(Patcher *x, double factor, bool fonts) {
  for (t_object *box : boxObjects(x)) {
    Box *b = asBox(box);
    if (!b) continue;
    if (fonts) {
      object_attr_setfloat(box, ps_fontsize, b->fontsize * factor);
      continue;
    }
    double r[4];
    for (int i = 0; i < 4; ++i) r[i] = b->patching_rect[i] * factor;
    object_attr_setdouble_array(box, ps_patching_rect, 4, r);
  }
}

// The stored scale turns an absolute request into a ratio. From scale 2 a request for 3 gives 1.5,
// so a box first 100 wide goes from 200 to 300; asking for 1 then brings back 100. A request for
// 0.5 is raised to 1, and a stored scale that is not positive counts as 1.
void patcherScale(Patcher *x, double value) {
  const double v = clampScale(value);
  scaleBoxes(x, v / (x->scale > 0 ? x->scale : 1), false);
  x->scale = v;
}

// Keeps its own stored scale, apart from the one for rectangles, so the two can be changed
// independently in either order.
void patcherScalefonts(Patcher *x, double value) {
  const double v = clampScale(value);
  scaleBoxes(x, v / (x->fontscale > 0 ? x->fontscale : 1), true);
  x->fontscale = v;
}

void doRefresh(Patcher *x, t_symbol *, short, t_atom *) { jpatcher_patchernotify(&x->ob, ps_redraw); }
void patcherRefresh(Patcher *x) { defer_low(x, asMethod(doRefresh), nullptr, 0, nullptr); }

// While the object updates, the default folder is this patcher's and the event context says a load
// is under way. Both are global to the program, so nothing between here and the end may return
// without undoing them.
void patcherPupdate(Patcher *x, t_object *object) {
  if (!object || object_isnogood(object) || !zgetfn(object, ps_pupdate)) return;
  const short was = path_getdefault();
  path_setdefault(x->path, 0);
  eventcontext_begin(EVENTCONTEXT_CLASS_LOADING, 0, 0, topOf(x));
  object_method(object, ps_pupdate, object, x);
  eventcontext_end();
  path_setdefault(was, 0);
}

void patcherFilechanged(Patcher *x) {
  Patcher *holder = asPatcher(jpatcher_get_hubholder(&x->ob));
  t_object *device = nullptr;
  if (holder) object_obex_lookup(&holder->ob, ps_hashplugdevice, &device);
  // A patcher whose hub holder belongs to a plug device of this class does not react to file
  // changes here.
  if (device && !object_isnogood(device) && object_classname(device) == ps_zeltilde_plugdevice) return;
  // The object to update is the box the patcher sits in, or else the object associated with it.
  // With neither, a changed file has no effect.
  t_object *owner = x->box ? x->box : x->assoc;
  if (!owner || object_isnogood(owner)) return;
  patcherPupdate(x, owner);
  t_object *top = topOf(x);
  // The dependency list of the top patcher is cleared before the notification, so that clients do
  // not hear of the update while the old list is still there.
  interface_jpatcher_cleardependencylist(top);
  object_notify(top, ps_pupdate, nullptr);
}

// The second argument is a flag carried in a pointer and is never dereferenced: setclass passes 1
// and clearclass passes null.
long markAbstraction(t_object *patcher, void *on) {
  if (Patcher *p = asPatcher(patcher)) p->abstraction = on ? 1 : 0;
  return 0;
}
void patcherSetclass(Patcher *x) {
  jpatcher_traverse_flags(&x->ob, reinterpret_cast<t_jpatcher_visit_fn>(markAbstraction), (void *)1, nullptr, 0);
}
void patcherClearclass(Patcher *x) {
  jpatcher_traverse_flags(&x->ob, reinterpret_cast<t_jpatcher_visit_fn>(markAbstraction), nullptr, nullptr, 0);
}

void *patcherMakeview(Patcher *x, t_object *owner) { return jpatcher_makeview(&x->ob, owner); }
// A negative index, or a patcher that has no list of views yet, gives null.
void *patcherGetnthview(Patcher *x, long n) {
  return x->views && n >= 0 ? linklist_getindex(x->views, n) : nullptr;
}

// The offset belongs to the box that holds the patcher, so a patcher without a box ignores it, as
// it does a border.
void patcherOffset(Patcher *x, long dx, long dy) {
  if (!x->box || !object_attr_get(x->box, ps_offset)) return;
  t_atom a[2];
  atom_setlong(a, dx);
  atom_setlong(a + 1, dy);
  object_attr_setvalueof(x->box, ps_offset, 2, a);
}

void patcherBorder(Patcher *x, long on) {
  if (x->box && object_attr_get(x->box, ps_border)) object_attr_setlong(x->box, ps_border, on);
}

long patcherOpenoriginal(Patcher *x) { return jpatcher_openoriginal(&x->ob); }

void patcherOpenparent(Patcher *x) {
  if (Patcher *p = asPatcher(parentOf(x))) patcherVis(p);
}
void patcherOpentoppatcher(Patcher *x) {
  if (Patcher *p = asPatcher(topOf(x))) patcherVis(p);
}

void patcherListfiles(Patcher *x) { jpatcher_listfiles(&x->ob); }

// The top patcher (saved first when it is dirty) collected into a folder
// the user chooses.
void patcherCollectfiles(Patcher *x) {
  Patcher *top = asPatcher(topOf(x));
  if (!top) return;
  t_object *view = jpatcher_get_firstview(&top->ob);
  // Saving comes before the collecting so that unsaved edits can be part of what is copied. It
  // needs a view, because the view is what does the saving.
  if (jpatcher_get_dirty(&top->ob) && view && zgetfn(view, ps_windsave)) object_method(view, ps_windsave);
  short folder = 0;
  // A non-zero result means no folder was chosen. Nothing is collected then, but a save made above
  // is not undone.
  if (interface_getfolder(&folder) != 0) return;
  jpatcher_collectfiles_to(&top->ob, folder);
}

void patcherHelpname(Patcher *x, char *buffer) {
  if (buffer) jpatcher_helpname(&x->ob, buffer);
}

void patcherGetmenuclassname(Patcher *x, t_symbol **out) {
  if (!out) return;
  char name[kPatcherNameBytes];
  jpatcher_namestring(&x->ob, name);
  *out = gensym(name);
}

void patcherEmbedproject(Patcher *x, t_object *project) { jpatcher_embedproject(&x->ob, project); }

void patcherPath(Patcher *x) {
  // The answer goes out through an outlet that thispatcher supplies, not as a return value. With
  // no such outlet there is nobody to answer.
  void *receiver = thispatcher_getoutlet2();
  if (!receiver) return;
  Patcher *top = asPatcher(topOf(x));
  char folder[MAX_PATH_CHARS];
  if (!top || !top->path || path_topathname(top->path, "", folder) != 0) return;
  // The folder is sent with a closing slash, added only when it is missing, so a file name can be
  // appended directly. It goes out as the message name itself, without arguments.
  std::string text = folder;
  if (text.empty() || text.back() != '/') text += '/';
  outlet_anything(receiver, gensym(text.c_str()), 0, nullptr);
}

}  // namespace

// Binds the messages to their handlers in groups by how the arguments arrive. A handler's
// parameters must agree with the types listed for it, since asMethod drops the signature and the
// compiler can no longer check them.
void addLoadMethods(t_class *c) {
  struct Row {
    const char *name;
    method fn;
    long type;
  };
  const Row plain[] = {
      {"loadbang", asMethod(patcherLoadbang), 0},       {"closebang", asMethod(patcherClosebang), 0},
      {"dirty", asMethod(patcherDirty), 0},             {"clean", asMethod(patcherClean), 0},
      {"write", asMethod(patcherWrite), 0},             {"writeas", asMethod(patcherWriteas), 0},
      {"dispose", asMethod(patcherDispose), 0},         {"front", asMethod(patcherFront), 0},
      {"frontnocheck", asMethod(patcherFrontnocheck), 0}, {"wclose", asMethod(patcherWclose), 0},
      {"refresh", asMethod(patcherRefresh), 0},         {"listfiles", asMethod(patcherListfiles), 0},
      {"path", asMethod(patcherPath), 0},
  };
  for (const Row &r : plain) class_addmethod(c, r.fn, r.name, 0);
  // Collecting files is left out of the class in a runtime target, so the message is not even
  // known there.
  if (!(zel_target_flags_get() & ZEL_TARGET_RUNTIME))
    class_addmethod(c, asMethod(patcherCollectfiles), "collectfiles", 0);
  // These take raw pointers or hand results back through them, so they are marked cant: C code
  // calls them, and a message typed in a patch cannot.
  const Row cant[] = {
      {"getnextloadbang", asMethod(getNextLoadbang), 0},  {"setnextloadbang", asMethod(setNextLoadbang), 0},
      {"filename", asMethod(patcherFilename), 0},         {"frontcoll", asMethod(patcherFrontcoll), 0},
      {"setcoll", asMethod(patcherSetcoll), 0},           {"vis", asMethod(patcherVis), 0},
      {"ownervis", asMethod(patcherOwnervis), 0},         {"mousedoubleclick", asMethod(patcherVis), 0},
      {"dblclick", asMethod(patcherVis), 0},              {"editobject", asMethod(patcherEditobject), 0},
      {"savewindow", asMethod(patcherSavewindow), 0},     {"pupdate", asMethod(patcherPupdate), 0},
      {"filechanged", asMethod(patcherFilechanged), 0},   {"setclass", asMethod(patcherSetclass), 0},
      {"clearclass", asMethod(patcherClearclass), 0},     {"makeview", asMethod(patcherMakeview), 0},
      {"openoriginal", asMethod(patcherOpenoriginal), 0}, {"openparent", asMethod(patcherOpenparent), 0},
      {"opentoppatcher", asMethod(patcherOpentoppatcher), 0}, {"helpname", asMethod(patcherHelpname), 0},
      {"getmenuclassname", asMethod(patcherGetmenuclassname), 0}, {"embedproject", asMethod(patcherEmbedproject), 0},
  };
  for (const Row &r : cant) class_addmethod(c, r.fn, r.name, atomtype_cant, 0);
  // Both names lead to the same handler, so a patcher created under the short name takes its title
  // in the same way.
  class_addmethod(c, asMethod(patcherName), "patcher", atomtype_gimme, 0);
  class_addmethod(c, asMethod(patcherName), "p", atomtype_gimme, 0);
  class_addmethod(c, asMethod(patcherFullscreen), "fullscreen", atomtype_long, 0);
  class_addmethod(c, asMethod(patcherTopmost), "topmost", atomtype_long, 0);
  class_addmethod(c, asMethod(patcherBrgb), "brgb", atomtype_gimme, 0);
  class_addmethod(c, asMethod(patcherBrgba), "brgba", atomtype_gimme, 0);
  class_addmethod(c, asMethod(patcherScale), "scale", atomtype_float, 0);
  class_addmethod(c, asMethod(patcherScalefonts), "scalefonts", atomtype_float, 0);
  class_addmethod(c, asMethod(patcherGetnthview), "getnthview", atomtype_long, 0);
  class_addmethod(c, asMethod(patcherOffset), "offset", atomtype_long, atomtype_long, 0);
  class_addmethod(c, asMethod(patcherBorder), "border", atomtype_long, 0);
}

}  // namespace zel::patcher

using namespace zel::patcher;

extern "C" {

// Announces and runs the three phases in a fixed order. A phase covers all boxes before the next
// one starts, so a box in phase 1 can count on every box having had phase 0.
void jpatcher_loadbang(t_object *patcher) {
  Patcher *x = asPatcher(patcher);
  if (!x) return;
  const t_atom_long serial = neighbours::loadserial();
  // A patcher answers once per load serial. The serial is stored before the phases start, so a
  // loadbang that arrives from inside one of them returns here instead of starting the sequence
  // again.
  if (x->loadbangserial == serial) return;
  x->loadbangserial = serial;
  notifyClients(x, "loadbang_start");
  notifyClients(x, "loadbang_pattr");
  runPhase(x, 0);
  notifyClients(x, "loadbang_internal");
  runPhase(x, 1);
  notifyClients(x, "loadbang_loadbang");
  runPhase(x, 2);
  notifyClients(x, "loadbang_end");
  // A non-zero result ends the sequence here. Otherwise the clients and then every box are told at
  // once that the snapshot stage is over.
  if (snapshotlist_initial_restore(x->snapshots)) return;
  notifyClients(x, "aftersnapshotrestore");
  eachBox(x, afterRestore, nullptr);
}

// Stores the folder and two forms of the name, brings the file watcher into line and only then
// notifies, so that clients reading the fields see the new values.
void jpatcher_filename(t_object *patcher, const char *name, short path) {
  Patcher *x = asPatcher(patcher);
  if (!x) return;
  std::string given = name ? name : "";
  std::string stripped = given;
  t_symbol *type = jpatcher_getfiletype(patcher);
  // The suffix the type is saved with (".zelpat" for "JSON").
  const size_t dot = stripped.rfind('.');
  // The title loses its last suffix while the file name keeps it: song.v2.zelpat gives the title
  // song.v2. A name whose only dot comes first stays whole, as does any name when the patcher has
  // no file type.
  if (dot != std::string::npos && dot > 0 && type) stripped.resize(dot);
  x->path = path;
  x->name = gensym(stripped.c_str());
  // An imported patcher remembers the file as its source and leaves filename untouched.
  // jpatcher_openoriginal falls back on that source.
  if (x->imported)
    x->sourcefilename = gensym(given.c_str());
  else
    x->filename = gensym(given.c_str());
  // A watcher already set to this folder and name is kept. Any other is freed and its pointer
  // cleared, which is what lets the next step make a new one.
  if (x->filewatcher && zgetfn(x->filewatcher, ps_matchkeyforpath) &&
      object_method(x->filewatcher, ps_matchkeyforpath, (void *)(t_ptr_int)path, given.c_str())) {
    // Still watching this file.
  } else if (x->filewatcher) {
    freeobject(x->filewatcher);
    x->filewatcher = nullptr;
  }
  // Only a negative path together with a file name gets a watcher; otherwise the patcher goes
  // without one.
  if (!x->filewatcher && path < 0 && !given.empty()) {
    x->filewatcher = filewatcherclient_new(patcher, path, given.c_str());
  }
  // Reached by a kept watcher as well as by a new one.
  if (x->filewatcher && zgetfn(x->filewatcher, ps_start)) object_method(x->filewatcher, ps_start);
  jpatcher_patchernotify(patcher, ps_filepath);
  jpatcher_patchernotify(patcher, ps_title);
}

t_object *jpatcher_makeview(t_object *patcher, t_object *owner) {
  Patcher *x = asPatcher(patcher);
  if (!x) return nullptr;
  t_atom a[2];
  atom_setobj(a, patcher);
  atom_setobj(a + 1, owner);
  // The owner is passed only when there is one: the argument count is 1 or 2, so a null owner
  // never reaches the view as an argument.
  return static_cast<t_object *>(object_new_typed(ps_nobox, ps_patcherview, owner ? 2 : 1, a));
}

// The buffer first gets the patcher's own name, which is the final answer for a patcher without a
// box. For one in a box the name is kept, without its suffix, only if a help file for it can be
// found; otherwise a class name takes its place.
void jpatcher_helpname(t_object *patcher, char *buffer) {
  Patcher *x = asPatcher(patcher);
  if (!x || !buffer) return;
  char own[kPatcherNameBytes];
  jpatcher_namestring(patcher, own);
  std::snprintf(buffer, kHelpBytes, "%s", own);
  Box *holder = asBox(x->box);
  if (!holder) return;
  std::string name = buffer;
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  char mapped[kHelpBytes] = "";
  // The name table may send the name to another help file. An empty answer leaves the name as it
  // is.
  if (nametab_helpname(mapped, gensym(name.c_str())) && mapped[0]) name = mapped;
  // For a patcher named tool.zelpat, and with no mapping, this looks for tool.zelhelp and then
  // tool.help. The first one found settles it, and the buffer receives tool without a suffix.
  for (const char *form : {"%s.zelhelp", "%s.help"}) {
    char file[MAX_PATH_CHARS];
    std::snprintf(file, sizeof file, form, name.c_str());
    short path = 0;
    t_fourcc type = 0;
    if (locatefile_extended(file, &path, &type, nullptr, 0) == 0) {
      std::snprintf(buffer, kHelpBytes, "%s", name.c_str());
      return;
    }
  }
  // No help file was found. A box of the newobj class gives the plain word patcher, and any other
  // box gives the class of the object it holds.
  t_symbol *cls = object_classname(jbox_get_object(&holder->ob));
  std::snprintf(buffer, kHelpBytes, "%s",
                cls && object_classname(&holder->ob) != ps_newobj ? cls->s_name : "patcher");
}

// Loads the file again as a separate patcher and shows it, leaving this one untouched. Returns -1
// when neither name is set or the load fails.
long jpatcher_openoriginal(t_object *patcher) {
  Patcher *x = asPatcher(patcher);
  if (!x) return -1;
  t_symbol *file = x->filename && x->filename != empty() ? x->filename : x->sourcefilename;
  if (!file || file == empty()) return -1;
  t_object *opened = jpatcher_load(file->s_name, x->path, 0, nullptr);
  if (!opened) return -1;
  if (zgetfn(opened, ps_vis)) object_method(opened, ps_vis);
  return 0;
}

// A null project clears both the pointer and the ownership flag, and nothing more is done.
void jpatcher_embedproject(t_object *patcher, t_object *project) {
  Patcher *x = asPatcher(patcher);
  if (!x) return;
  x->project = project;
  x->ownsproject = project ? 1 : 0;
  if (!project) return;
  t_object *vol = nullptr;
  // The stored value is a number kept in a pointer-sized slot, so it is cast back and never
  // followed as an object.
  if (object_obex_lookup(patcher, ps_hashpluginvol, &vol) == 0 && object_attr_get(project, ps_pluginvol))
    object_attr_setlong(project, ps_pluginvol, (t_atom_long)(t_ptr_int)vol);
  t_object *type = nullptr;
  if (object_obex_lookup(patcher, ps_hashtzdvtype, &type) == 0 && type) {
    if (zgetfn(project, ps_settzdvtype)) object_method(project, ps_settzdvtype, type);
    if (object_attr_get(project, ps_tzdvtype)) {
      t_atom e[4];
      // Of the four choices the first is disabled and the other three are enabled.
      for (int i = 0; i < 4; ++i) atom_setlong(e + i, i ? 1 : 0);
      object_attr_setenumenabled(project, ps_tzdvtype, 4, e);
    }
  }
}

}  // extern "C"
