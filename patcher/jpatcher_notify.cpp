// Notifications: the patcher tells its views of every change, and keeps its
// own tables before a box notification goes on. All of it runs on the main
// thread: a notification raised elsewhere waits in the main queue, so the
// lists are never changed from another thread. The "varname_notifier"
// hears every scripting-name change after a low-priority deferral.

#include <cstring>
#include <vector>

#include "patcher/jpatcher_internal.h"
#include "zel/defaults.h"
#include "zel/host/files.h"
#include "zel/host/symbols.h"
#include "zel/style.h"
#include "zel/atom.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/defer.h"
#include "zel/object.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/systhread.h"
#include "zel/jwind.h"
#include "zel/snapshot.h"

namespace zel::patcher {
namespace {

using zel::asMethod;

t_class *g_notifierClass = nullptr;
t_object *g_notifier = nullptr;

t_object *atomObject(long argc, t_atom *argv) {
  return argc > 0 && argv[0].a_type == atomtype_obj ? static_cast<t_object *>(atom_getobj(&argv[0])) : nullptr;
}

// Copies the view list, so a view that unlinks while it hears does not
// change the walk.
std::vector<t_object *> viewsOf(Patcher *x) {
  std::vector<t_object *> out;
  for (long i = 0; x->views; ++i) {
    auto *v = static_cast<t_object *>(linklist_getindex(x->views, i));
    if (!v) break;
    out.push_back(v);
  }
  return out;
}

bool hasViews(Patcher *x) { return x->views && linklist_getsize(x->views) > 0; }

// Most notices come while a patcher loads, before it has a view.
void tellViews(Patcher *x, t_symbol *selector, t_symbol *msg, t_object *about) {
  if (!hasViews(x)) return;
  for (t_object *v : viewsOf(x))
    if (!object_isnogood(v) && zgetfn(v, selector)) object_method(v, selector, msg, about);
}

bool untitled(Patcher *x) {
  const char *prefix = jwind_getuntitledprefix();
  return x->filename == empty() && x->name != empty() &&
         std::strncmp(x->name->s_name, prefix, std::strlen(prefix)) == 0;
}

void patcherNotifyOnMain(Patcher *x, t_symbol *msg, long, t_atom *) {
  tellViews(x, ps_patchernotify, msg, &x->ob);
  if (x->tab && msg == ps_title && zgetfn(x->tab, ps_updatename)) object_method(x->tab, ps_updatename);
  if (msg == ps_free && x->snapshots && untitled(x)) snapshotlist_deleteallsnapshots(x->snapshots);
}

void notifierSend(t_object *notifier, t_symbol *msg, long argc, t_atom *argv) {
  if (argc > 0) object_notify(notifier, msg, atom_getsym(&argv[0]));
}

void tellNotifier(t_symbol *msg, t_symbol *name) {
  if (!g_notifier) return;
  t_atom a;
  atom_setsym(&a, name);
  defer_low(g_notifier, asMethod(notifierSend), msg, 1, &a);
}

void forgetName(Patcher *x, Box *b) {
  t_object *held = nullptr;
  if (!b->varname || b->varname == empty() || !x->boxnames) return;
  if (hashtab_lookup(x->boxnames, b->varname, &held) != 0 || held != &b->ob) return;
  hashtab_chuckkey(x->boxnames, b->varname);
  object_notify(x, ps_varname_unset, b);
  tellNotifier(ps_varname_unset, b->varname);
}

// A patcher being made or read, or any document load.
bool insideLoad(Patcher *x) { return x->constructing || documentReads() > 0 || zel::files::loader::inLoad(); }

// Names read with a document are kept without a notice to the patcher's
// clients or the name notifier; any other name is announced, before a
// loadbang as after it.
void keepName(Patcher *x, Box *b) {
  if (!b->varname || b->varname == empty() || !x->boxnames) return;
  hashtab_storeflags(x->boxnames, b->varname, &b->ob, ownflag_reference);
  if (insideLoad(x)) return;
  object_notify(x, ps_varname_set, b);
  tellNotifier(ps_varname_set, b->varname);
}

// The cords with the box at an end, in cord-list order.
std::vector<Patchline *> cordsOf(Patcher *x, t_object *box) { return linelist::at(x, box); }

void freeCordsOf(Patcher *x, t_object *box) {
  for (Patchline *l : cordsOf(x, box)) freeobject(&l->ob);
}

void updateCordsOf(Patcher *x, t_object *box) {
  for (Patchline *l : cordsOf(x, box)) refreshCord(l, box, false);
}

void boxNotifyOnMain(Patcher *x, t_symbol *msg, long argc, t_atom *argv) {
  // Every box's notices pass here (many per box as a patcher loads): the
  // names are looked up once.
  Box *b = asBox(atomObject(argc, argv));
  if (!b) return;
  if (msg == ps_free && x->newobjectlog) linklist_chuckobject(x->newobjectlog, b);
  if (msg == ps_varname_unset || msg == ps_free) forgetName(x, b);
  if (msg == ps_varname_set) keepName(x, b);
  tellViews(x, ps_boxnotify, msg, &b->ob);
  if (!x->lines) return;
  if (msg == ps_free) freeCordsOf(x, &b->ob);
  if (msg == ps_patching_rect) {
    // A bulk update refreshes the marked boxes' cords when it ends.
    if (x->bulkupdate)
      b->marks |= x->markmask;
    else
      updateCordsOf(x, &b->ob);
  }
}

void lineNotifyOnMain(Patcher *x, t_symbol *msg, long argc, t_atom *argv) {
  t_object *line = atomObject(argc, argv);
  if (!line) return;
  if (msg == ps_free && x->lastline == line) x->lastline = nullptr;
  tellViews(x, ps_linenotify, msg, line);
}

void fromViews(Patcher *x, t_symbol *msg, t_object *view) {
  if (linklist_getsize(x->views) < 2 || linklist_objptr2index(x->views, view) < 0) return;
  if (msg == ps_startdrag) x->dragging = 1;
  if (msg == ps_enddrag) x->dragging = 0;
}

void jpatcher_notify(Patcher *x, t_symbol *, t_symbol *msg, t_object *sender, void *data) {
  if (!msg) return;
  if (sender && sender == x->creatorpatcher && sender != &x->ob && msg == ps_free) {
    // The creator is going: forget it now, never read it afterwards.
    x->creatorpatcher = nullptr;
    return;
  }
  if (sender == &x->ob) {
    if (msg == ps_attr_modified && data && object_attr_isstyleattr(&x->ob, attrName(static_cast<t_object *>(data))))
      jpatcher_style_attrchanged(&x->ob, attrName(static_cast<t_object *>(data)));
    if (msg == ps_attr_modified && data && attrName(static_cast<t_object *>(data)) == ps_title)
      if (t_object *first = jpatcher_get_firstview(&x->ob))
        if (zgetfn(first, ps_commandupdate)) object_method(first, ps_commandupdate);
    return;
  }
  if (jpatcher_defaults_notify(&x->ob, msg, sender, data)) return;
  if (msg == ps_param_valuechanged && data == (void *)1) snapshotlist_devalidate_snapshot(x->snapshots);
  if (x->views) fromViews(x, msg, sender);
}

void jpatcher_patchernotify_method(Patcher *x, t_symbol *msg) { jpatcher_patchernotify(&x->ob, msg); }

}  // namespace

void addNotifyMethods(t_class *c) {
  class_addmethod(c, asMethod(jpatcher_notify), "notify", atomtype_cant, 0);
  class_addmethod(c, asMethod(jpatcher_patchernotify_method), "patchernotify", atomtype_cant, 0);
}

void initNotifierClass() {
  if (g_notifierClass) return;
  g_notifierClass = class_new("varname_notifier", nullptr, nullptr, sizeof(t_object), nullptr, 0);
  if (!g_notifierClass) return;
  class_register(ps_nobox, g_notifierClass);
  g_notifier = static_cast<t_object *>(object_alloc(g_notifierClass));
  if (!g_notifier) return;
  object_register(ps_nobox, ps_hashvarname_notifier, g_notifier);
  ps_hashvarname_notifier->s_thing = g_notifier;
}

}  // namespace zel::patcher

using namespace zel::patcher;

extern "C" {

void jpatcher_patchernotify(t_object *patcher, t_symbol *message) {
  Patcher *x = asPatcher(patcher);
  if (x && message) defer(x, asMethod(patcherNotifyOnMain), message, 0, nullptr);
}

void jpatcher_boxnotify(t_object *patcher, t_object *box, t_symbol *message) {
  Patcher *x = asPatcher(patcher);
  if (!x || !box || !message) return;
  // Most notices come while a patcher loads: on the main thread, one that
  // keeps none of the tables above, with no view to tell, changes nothing.
  const bool tables = message == ps_free || message == ps_varname_set || message == ps_varname_unset ||
                      (message == ps_patching_rect && x->lines && linklist_getsize(x->lines) > 0);
  if (!tables && !hasViews(x) && systhread_ismainthread()) return;
  t_atom a;
  atom_setobj(&a, box);
  defer(x, asMethod(boxNotifyOnMain), message, 1, &a);
}

void jpatcher_linenotify(t_object *patcher, t_object *line, t_symbol *message) {
  Patcher *x = asPatcher(patcher);
  if (!x || !line || !message) return;
  if (message != ps_free && !hasViews(x) && systhread_ismainthread()) return;
  t_atom a;
  atom_setobj(&a, line);
  defer(x, asMethod(lineNotifyOnMain), message, 1, &a);
}

void jpatcher_linkview(t_object *patcher, t_object *view) {
  if (Patcher *x = asPatcher(patcher); x && view) linkview(x, view);
}

void jpatcher_unlinkview(t_object *patcher, t_object *view) {
  if (Patcher *x = asPatcher(patcher); x && view) unlinkview(x, view);
}

}  // extern "C"
