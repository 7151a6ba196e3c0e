// The console model: its class, the global model and its life, and the
// methods its clients call (see zelwindow.h). The global model is made once
// by whichever thread posts first; posting threads read it under a shared
// lock that shut-down takes alone, so no post can reach a model being freed.

#include "tools/console/zelwindow.h"

#include <cstring>
#include <mutex>

#include "tools/console/console_links_internal.h"
#include "tools/console/clickscreen.h"
#include "tools/console/consolelog.h"
#include "tools/console/searchrow.h"
#include "tools/console/zelviewerbox.h"
#include "tools/console/zelwindowcontroller.h"
#include "zel/atom.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/defer.h"
#include "zel/hashtab.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/systhread.h"
#include "zel/trelo.h"

namespace zel::console {

namespace {

// Makes, publishes and tears down the console model and answers its clients' queries.
// zelwindow_initclass runs makeGlobal once, then registers the classes directly or through the
// main queue; zelwindow_new builds each model's state, global or private. The query methods read
// state->rows, while zelwindow_clear and zelwindow_pvqfn tell clients of changes through
// object_notify. zelwindow_shutdown withdraws the global pointer under the exclusive lock before
// freeing the model, which ends in freeModel.
t_class *g_class = nullptr;
// Used up even when makeGlobal fails: later calls do not try again and g_global stays null.
std::once_flag g_made;
std::atomic<t_zelwindow *> g_global{nullptr};
std::atomic<bool> g_shutdown{false};
std::atomic<bool> g_registered{false};
// Limits the deferral to one; g_registered separately limits the work itself, since a direct
// main-thread call may overtake the queued one.
std::atomic<bool> g_registrationQueued{false};
std::atomic<bool> g_hostversion11{false};

using zel::asMethod;

void notifyFree(t_zelwindow *x, t_symbol *, t_symbol *msg, t_object *sender, void *);
void freeModel(t_zelwindow *x);

t_class *makeClass() {
  t_class *c = class_new("zelwindow", nullptr, asMethod(zelwindow_free), sizeof(t_zelwindow), nullptr, 0);
  if (!c) return nullptr;
  class_addmethod(c, asMethod(notifyFree), "notify", atomtype_cant, 0);
  class_addmethod(c, asMethod(zelwindow_getsize), "getsize", atomtype_cant, 0);
  class_addmethod(c, asMethod(zelwindow_getdata), "getdata", atomtype_cant, 0);
  class_addmethod(c, asMethod(zelwindow_clear), "clear", atomtype_cant, 0);
  class_addmethod(c, asMethod(zelwindow_getalltext), "getalltext", atomtype_cant, 0);
  class_addattr(c, attr_offset_new("loop", ps_object, 0, nullptr, nullptr, offsetof(t_zelwindow, loop)));
  return c;
}

void makeGlobal() {
  g_class = makeClass();
  t_zelwindow *x = g_class ? zelwindow_new() : nullptr;
  if (!x) return;
  // Bound before g_global is stored, so a thread that sees the pointer also finds the symbol
  // bound.
  ps___zelwindow__->s_thing = &x->ob;
  g_global.store(x);
}

// The class, the window classes and the host version: main-thread work.
void registerClasses() {
  // The flag turns true before the registrations below run, so a nested or queued second call
  // returns at once.
  if (g_registered.exchange(true)) return;
  if (g_class) class_register(ps_nobox, g_class);
  zelwindowcontroller_initclass();
  zelviewerbox_initclass();
  searchrow_initclass();
  clickscreen_initclass();
  long major = 0;
  // A failed version query leaves this false, as does major 10; 11 and above give true.
  g_hostversion11.store(trelo_major_version(&major) == 0 && major >= 11);
}

void registerLater(t_object *, t_symbol *, long, t_atom *) { registerClasses(); }

// The tables are main-thread data: a "free" heard on another thread reaches
// them through the main queue (the address is only a key by then).
void forgetObject(t_zelwindow *x, t_object *gone) {
  // These two tables are keyed by object address. The classes table is keyed by reference class,
  // so a freed object has no entry to remove there.
  for (t_hashtab *table : {x->state->patchers, x->state->objects})
    hashtab_chuckkey(table, reinterpret_cast<t_symbol *>(gone));
}

void forgetLater(t_zelwindow *x, t_symbol *, long argc, t_atom *argv) {
  if (argc > 0) forgetObject(x, static_cast<t_object *>(argv[0].a_w.w_obj));
}

void notifyFree(t_zelwindow *x, t_symbol *, t_symbol *msg, t_object *sender, void *) {
  if (msg != ps_free || !sender) return;
  // Runs at once on the notifying thread, unlike the table clean-up, which may have to wait for
  // the main queue.
  postingobjects_remove(sender);
  if (systhread_ismainthread()) {
    forgetObject(x, sender);
    return;
  }
  t_atom a;
  atom_setobj(&a, sender);
  defer_low(x, asMethod(forgetLater), nullptr, 1, &a);
}

t_hashtab *newTable() { return hashtab_new(0); }

// The pending row may or may not be in rows and must be freed exactly once. With rows {A, B} and
// pending B, the loop frees B and the last step is skipped; with pending C, C is freed after the
// loop.
void freeRows(std::vector<Postrow *> &rows, Postrow *pending) {
  bool pendingListed = false;
  for (Postrow *row : rows) {
    pendingListed = pendingListed || row == pending;
    postrow_free(row);
  }
  if (pending && !pendingListed) postrow_free(pending);
  rows.clear();
}

void freeModel(t_zelwindow *x) {
  ZelwindowState *s = x->state;
  if (!s) return;
  Postrow **rows = nullptr;
  // Queued rows have not reached s->rows, so they are freed here batch by batch until dequeue
  // answers 0. The array that carries each batch is freed too.
  while (int n = s->queue.dequeue(&rows, (int)links::dequeuesize())) {
    for (int i = 0; i < n; ++i) postrow_free(rows[i]);
    sysmem_freeptr(rows);
  }
  freeRows(s->rows, s->pending);
  s->pending = nullptr;
  if (s->drain) qelem_free(s->drain);
  if (s->update) qelem_free(s->update);
  if (s->sysqelem) freeobject(s->sysqelem);
  for (t_hashtab *table : {s->classes, s->patchers, s->objects})
    if (table) hashtab_chuck(table);
}

}  // namespace

void zelwindow_initclass() {
  if (g_shutdown.load()) return;
  std::call_once(g_made, makeGlobal);
  if (g_registered.load()) return;
  // In the other branch the model is tested before the queued flag is taken, so a missing model
  // does not use up the single deferral.
  if (systhread_ismainthread()) {
    registerClasses();
  } else if (t_zelwindow *x = g_global.load(); x && !g_registrationQueued.exchange(true)) {
    defer_low(x, asMethod(registerLater), nullptr, 0, nullptr);
  }
}

t_object *zelwindow_global() {
  t_zelwindow *x = g_global.load();
  return x ? &x->ob : nullptr;
}

bool zelwindow_hostversion11() { return g_hostversion11.load(); }

t_zelwindow *zelwindow_new() {
  if (!g_class) return nullptr;
  auto *x = static_cast<t_zelwindow *>(object_alloc(g_class));
  if (!x) return nullptr;
  auto *s = new ZelwindowState((int)links::queuesize());
  // Attached before the queue elements are made, because they get x as the argument of their
  // callbacks.
  x->state = s;
  // The sysqelem and drain elements share the callback zelwindow_qfn; update runs zelwindow_pvqfn.
  s->sysqelem = static_cast<t_object *>(object_new(ps_nobox, ps_sysqelem, x, asMethod(zelwindow_qfn)));
  s->drain = qelem_new(x, asMethod(zelwindow_qfn));
  s->update = qelem_new(x, asMethod(zelwindow_pvqfn));
  s->classes = newTable();
  s->patchers = newTable();
  s->objects = newTable();
  // Registration lets clients attach and hear object_notify; the unique symbol keeps private
  // models apart from the global one.
  object_register_unique(ps_nobox, symbol_unique(), x);
  return x;
}

// The state goes last, after the rows, the queue elements and the tables.
void zelwindow_free(t_zelwindow *x) {
  freeModel(x);
  delete x->state;
  x->state = nullptr;
}

void zelwindow_shutdown() {
  static std::shared_mutex &lock = zelwindow_globallock();
  t_zelwindow *x = nullptr;
  {
    // Waits for posters holding the lock shared, then changes flag and pointer together. The lock
    // is released before the model is freed, so a post made during the freeing can still take it
    // and finds a null pointer.
    std::unique_lock<std::shared_mutex> hold(lock);
    g_shutdown.store(true);
    x = g_global.exchange(nullptr);
  }
  // Later lines are written to the log at once, after every earlier one.
  consolelog_stop();
  // A second call gets null from the exchange and stops here.
  if (!x) return;
  if (ps___zelwindow__->s_thing == &x->ob) ps___zelwindow__->s_thing = nullptr;
  freeobject(&x->ob);
}

bool zelwindow_isshutdown() { return g_shutdown.load(); }

bool zelwindow_canshow() { return g_registered.load() && !g_shutdown.load() && g_global.load(); }

std::shared_mutex &zelwindow_globallock() {
  static std::shared_mutex *lock = new std::shared_mutex;  // posts may come after exit starts
  return *lock;
}

void zelwindow_mayshow() {
  t_object *app = ps_zel->s_thing;
  if (valid(app) && object_attr_getlong(app, ps_zelatstartup))
    zelwindowcontroller_showstandalone();
}

void zelwindow_getsize(t_zelwindow *x, t_atom_long *size) {
  if (size) *size = (t_atom_long)x->state->rows.size();
}

void zelwindow_getdata(t_zelwindow *x, t_atom_long index, Postrow **row, t_object **object, t_object **loop,
                       const char **name, const char **text, long *kind) {
  const auto &rows = x->state->rows;
  // With 3 rows, index 3 or -1 sets only *object to null and leaves the other outputs untouched. A
  // valid row can also answer a null object, so callers should check the index against getsize.
  if (index < 0 || index >= (t_atom_long)rows.size()) {
    if (object) *object = nullptr;
    return;
  }
  Postrow *r = rows[(size_t)index];
  if (row) *row = r;
  if (object) *object = postrow_existingobject(r);
  if (loop) *loop = r->loop;
  // A row without a name answers an empty string, not null. The text pointer belongs to the row
  // and lasts only until the row is freed.
  if (name) *name = r->name ? r->name->s_name : "";
  if (text) *text = r->text;
  if (kind) *kind = r->kind;
}

// The views hold the rows until they have heard "clear", so the rows go
// only after it.
void zelwindow_clear(t_zelwindow *x) {
  static t_ptr_int zeros[2] = {0, 0};
  ZelwindowState *s = x->state;
  std::vector<Postrow *> removed;
  // The model is already empty when clients are notified: getsize answers 0 inside their
  // callbacks, while row pointers they still hold stay valid until freeRows.
  removed.swap(s->rows);
  Postrow *pending = s->pending;
  s->pending = nullptr;
  s->errors.store(0);
  s->warnings.store(0);
  // Matching the emptied rows, this makes an update still queued return early in zelwindow_pvqfn
  // unless new rows have arrived.
  s->reportedRows = s->reportedErrors = s->reportedWarnings = 0;
  object_notify(x, ps_zelwindow_updated, nullptr);
  object_notify(x, ps_clear, zeros);
  freeRows(removed, pending);
}

void zelwindow_getalltext(t_zelwindow *x, t_handle text) {
  if (!text) return;
  const juce::String all = zelwindow_gettext(x->state->rows.data(), (long)x->state->rows.size());
  const size_t bytes = all.getNumBytesAsUTF8();
  // The byte count leaves out the terminator, so "ab\n" needs 3 + 1 bytes. When the resize fails,
  // nothing is copied.
  if (sysmem_resizehandle(text, (t_ptr_size)bytes + 1) != 0) return;
  std::memcpy(*text, all.toRawUTF8(), bytes + 1);
}

void zelwindow_pvqfn(t_zelwindow *x) {
  ZelwindowState *s = x->state;
  const auto rows = (t_atom_long)s->rows.size();
  // The row count is the gate: while it equals the last reported one, no notice is sent.
  if (rows == s->reportedRows) return;
  s->reportedRows = rows;
  // The notice carries a number in the pointer argument, so receivers must not dereference it: 1
  // for rows alone, -2 when the warning count changed, -1 when the error count changed. Errors
  // win: if rows go from 5 to 7 with one new warning and one new error, both reported counts are
  // updated and -1 is sent. The null sent by zelwindow_clear reads as 0.
  t_ptr_int data = 1;
  if (const t_atom_long w = s->warnings.load(); w != s->reportedWarnings) {
    s->reportedWarnings = w;
    data = -2;
  }
  if (const t_atom_long e = s->errors.load(); e != s->reportedErrors) {
    s->reportedErrors = e;
    data = -1;
  }
  object_notify(x, ps_zelwindow_updated, reinterpret_cast<void *>(data));
}

}  // namespace zel::console
