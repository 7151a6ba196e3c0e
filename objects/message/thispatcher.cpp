// thispatcher: every message goes on to the patcher that holds the box, so
// a patch can script itself. While the patcher handles it, this box is the
// thread's current thispatcher and the patcher's replies leave through its
// outlets. Messages that close or rebuild the window, and every message
// sent off the main thread, are queued to the main thread (the kernel
// copies the atoms and drops the call when this box is freed first; object
// atoms are passed as they are).

#include "objects/message/message_internal.h"
#include "objects/message/thispatcher_internal.h"
#include "zel/binbuf.h"
#include "zel/defer.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher.h"
#include "zel/systhread.h"
#include "zel/thispatcher.h"

namespace zel::message {
namespace {

struct t_thispatcher {
  t_object ob;
  t_object *patcher;
  ThispatcherOutlets outlets;
  short savewindow;
};

t_class *g_class = nullptr;
thread_local const ThispatcherOutlets *t_current = nullptr;

void *thispatcherNew() {
  auto *x = static_cast<t_thispatcher *>(object_alloc(g_class));
  if (!x) return nullptr;
  x->patcher = nullptr;
  object_obex_lookup(x, ps_pound_P, &x->patcher);
  // Outlets are made right to left.
  x->outlets.right = outlet_new(x, nullptr);
  x->outlets.left = outlet_new(x, nullptr);
  x->savewindow = 0;
  // Old-form messages stored right after the box are addressed to "#Q".
  ps_pound_Q->s_thing = &x->ob;
  return x;
}

void thispatcherFree(t_thispatcher *x) {
  if (ps_pound_Q->s_thing == &x->ob) ps_pound_Q->s_thing = nullptr;
}

// Runs the message on the patcher with this box current; the one current
// before is put back, so nested use restores the outer box.
void run(t_thispatcher *x, t_symbol *s, long argc, t_atom *argv) {
  if (!x->patcher || object_isnogood(x->patcher)) return;
  const ThispatcherOutlets *outer = thispatcherSwapCurrent(&x->outlets);
  typedmess(x->patcher, s == ps_bgcolor ? ps_locked_bgcolor : s, argc, argv);
  thispatcherSwapCurrent(outer);
}

void runQueued(t_thispatcher *x, t_symbol *s, short argc, t_atom *argv) { run(x, s, argc, argv); }

bool alwaysQueued(t_thispatcher *x, t_symbol *s) {
  // While its patcher is read ("#Q" still names this box), "window" sets
  // up the window it is about to open: at once.
  if (s == ps_window) return ps_pound_Q->s_thing != &x->ob;
  return s == ps_replace || s == ps_patcher || s == ps_wclose;
}

void thispatcherAnything(t_thispatcher *x, t_symbol *s, long argc, t_atom *argv) {
  if (!s) return;
  if (alwaysQueued(x, s) || !systhread_ismainthread())
    defer_low(x, asMethod(runQueued), s, (short)argc, argv);
  else
    run(x, s, argc, argv);
}

void thispatcherSavewindow(t_thispatcher *x, t_atom_long on) { x->savewindow = on != 0; }

void thispatcherEnd(t_thispatcher *x) {
  if (ps_pound_Q->s_thing == &x->ob) ps_pound_Q->s_thing = nullptr;
}

t_object *tabHost(t_thispatcher *x) {
  t_object *p = x->patcher;
  if (object_attr_getlong(p, ps_showontab) == 2) return jpatcher_get_toppatcher(p);
  if (t_object *parent = jpatcher_get_parentpatcher(p)) return parent;
  return p;
}

void thispatcherSetactivetab(t_thispatcher *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 1 || !x->patcher || object_isnogood(x->patcher)) return;
  t_object *host = tabHost(x), *tab = nullptr;
  if (!host) return;
  if (argv[0].a_type == atomtype_long) {
    if (zgetfn(host, ps_gettabpatcherbyindex))
      tab =
          static_cast<t_object *>(object_method(host, ps_gettabpatcherbyindex, (void *)(t_ptr_int)atom_getlong(argv)));
  } else if (argv[0].a_type == atomtype_sym) {
    if (zgetfn(host, ps_gettabpatcherbyname))
      tab = static_cast<t_object *>(object_method(host, ps_gettabpatcherbyname, atom_getsym(argv)));
  }
  if (!tab || object_isnogood(tab)) return;
  t_object *view = jpatcher_get_firstview(tab);
  if (view && zgetfn(view, ps_showtab)) object_method(view, ps_showtab);
}

void thispatcherSave(t_thispatcher *x, t_binbuf *b) {
  if (!b) return;
  binbuf_vinsert(b, "ss", ps_pound_N, ps_thispatcher);
  if (x->savewindow) {
    if (x->patcher && !object_isnogood(x->patcher) && zgetfn(x->patcher, ps_savewindow))
      object_method(x->patcher, ps_savewindow, b, ps_pound_Q);
    binbuf_vinsert(b, "ssl", ps_pound_Q, ps_savewindow, (t_atom_long)1);
  }
  binbuf_vinsert(b, "ss", ps_pound_Q, ps_end);
}

void thispatcherAssist(t_thispatcher *, void *, long msg, long arg, char *dst) {
  if (msg == 1)
    assistf(dst, "%s", " Messages (write,dispose,etc.) to Send to Patcher");
  else
    assistf(dst, "%s", arg == 0 ? " Output From window info Messages" : " Pathname If patcher Is a File");
}

}  // namespace

const ThispatcherOutlets *thispatcherSwapCurrent(const ThispatcherOutlets *next) {
  const ThispatcherOutlets *was = t_current;
  t_current = next;
  return was;
}

}  // namespace zel::message

using namespace zel::message;

extern "C" {

void *thispatcher_getoutlet1(void) { return t_current ? t_current->left : nullptr; }
void *thispatcher_getoutlet2(void) { return t_current ? t_current->right : nullptr; }

void thispatcher_initclass(void) {
  if (g_class) return;
  t_class *c =
      class_new("thispatcher", asMethod(thispatcherNew), asMethod(thispatcherFree), sizeof(t_thispatcher), nullptr, 0);
  if (!c) return;
  class_addmethod(c, asMethod(thispatcherAnything), "anything", atomtype_gimme, 0);
  class_addmethod(c, asMethod(thispatcherSavewindow), "savewindow", atomtype_long, 0);
  class_addmethod(c, asMethod(thispatcherSetactivetab), "setactivetab", atomtype_gimme, 0);
  class_addmethod(c, asMethod(thispatcherEnd), "end", 0);
  class_addmethod(c, asMethod(thispatcherSave), "save", atomtype_cant, 0);
  class_addmethod(c, asMethod(thispatcherAssist), "assist", atomtype_cant, 0);
  class_register(ps_box, c);
  g_class = c;
}

}  // extern "C"
