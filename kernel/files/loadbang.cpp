// The loadbang queue and its dispatch, and the "loadbang" box. Every new
// patcher enters the queue (newest first, linked through each patcher's
// next-loadbang field); a document load sends loadbang to what it made,
// while a suspension lets patchers collect until the last resume.

#include <cstdio>
#include <unordered_map>

#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/core/symbol_internal.h"
#include "kernel/files/files_testing.h"
#include "kernel/files/loader_internal.h"
#include "zel/class.h"
#include "zel/eventcontext.h"
#include "zel/external.h"
#include "zel/interface.h"
#include "zel/loadbang.h"
#include "zel/object.h"
#include "zel/attribute.h"
#include "zel/object_method.h"
#include "zel/outlet.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/typedmess.h"

namespace {

using zel::asMethod;

t_object *g_head = nullptr;
// Each queued patcher's predecessor (null for the head), so that entering
// and leaving the queue take constant time however long it grows.
std::unordered_map<t_object *, t_object *> &previous() {
  static auto *table = new std::unordered_map<t_object *, t_object *>();
  return *table;
}
char g_dispatching = 0;
long g_suspended = 0;
char g_inhibited = 0;
char g_neverInhibit = 0;

bool debugging() { return g_zel_debug.load() != 0; }

t_object *nextOf(t_object *patcher) {
  t_object *next = nullptr;
  if (zgetfn(patcher, ps_getnextloadbang)) object_method(patcher, ps_getnextloadbang, &next);
  return next;
}

void setNext(t_object *patcher, t_object *next) {
  if (zgetfn(patcher, ps_setnextloadbang)) object_method(patcher, ps_setnextloadbang, next);
}

void sendLoadbang(t_object *patcher) {
  if (zgetfn(patcher, ps_loadbang)) object_method(patcher, ps_loadbang);
}

long visitSend(t_object *patcher, void *) {
  sendLoadbang(patcher);
  return 0;
}

long visitDequeue(t_object *patcher, void *) {
  loadbang_deleteobject(patcher);
  sendLoadbang(patcher);
  return 0;
}

// Parameters first, then the patcher and its sub-patchers, sub-patchers first.
void dispatch(t_object *patcher, zel::files::loader::PatcherVisit visit) {
  const auto &services = zel::files::loader::patcherServices();
  if (services.loadbangparameter) services.loadbangparameter(patcher);
  if (services.traverse) {
    t_object *stopped = nullptr;
    services.traverse(patcher, visit, nullptr, &stopped, 2);
  } else {
    visit(patcher, nullptr);
  }
}

// The "loadbang" box.
struct t_loadbang {
  t_object ob;
  void *out;
};

t_class *g_loadbangClass = nullptr;

void *loadbang_new() {
  auto *x = static_cast<t_loadbang *>(object_alloc(g_loadbangClass));
  if (x) x->out = bangout(x);
  return x;
}

void loadbang_loadbang(t_loadbang *x) {
  if (!g_inhibited) outlet_bang(x->out);
}

void loadbang_bang(t_loadbang *x) { outlet_bang(x->out); }

void loadbang_assist(t_loadbang *, void *, long, long, char *text) {
  std::snprintf(text, 512, "%s", " Outputs bang When Patcher Window is Loaded");
}

}  // namespace

namespace zel::files::loadbang {

long suspensionCount() { return g_suspended; }

void resetForTests() {
  g_head = nullptr;
  previous().clear();
  g_dispatching = 0;
  g_suspended = 0;
  g_inhibited = 0;
  g_neverInhibit = 0;
}

}  // namespace zel::files::loadbang

extern "C" {

void loadbang_queueobject(t_object *patcher) {
  if (!patcher || patcher == g_head) return;
  // A patcher queued again (popped while still queued) moves to the front;
  // linking it twice would close the queue into a loop.
  loadbang_deleteobject(patcher);
  setNext(patcher, g_head);
  if (g_head) previous()[g_head] = patcher;
  previous()[patcher] = nullptr;
  g_head = patcher;
}

void loadbang_clearqueue(void) {
  if (g_dispatching) return;
  if (debugging()) post("loadbang_clearqueue");
  g_head = nullptr;
  previous().clear();
}

void loadbang_deleteobject(t_object *patcher) {
  if (!patcher || !g_head) return;
  auto &table = previous();
  auto found = table.find(patcher);
  if (found == table.end()) return;
  t_object *before = found->second;
  table.erase(found);
  t_object *next = nextOf(patcher);
  if (before)
    setNext(before, next);
  else
    g_head = next;
  if (next) table[next] = before;
}

long loadbang_suspend(void) {
  if (g_suspended == 0) loadbang_clearqueue();
  return ++g_suspended;
}

void loadbang_resume(void) {
  if (g_suspended <= 0) return;
  const long was = g_suspended--;
  if (was == 1 && !zel::files::loader::inLoad()) loadbang_dequeue();
}

void loadbang_dequeue(void) {
  if (g_dispatching) return;
  g_dispatching = 1;
  while (t_object *head = g_head) {
    eventcontext_begin(EVENTCONTEXT_CLASS_LOADING, EVENTCONTEXT_CODE_LOADBANG, 0, head);
    dispatch(head, visitDequeue);
    eventcontext_end();
    // A head that its own walk did not reach still leaves the queue.
    if (g_head == head) loadbang_deleteobject(head);
  }
  g_dispatching = 0;
}

void loadbang_patcher(t_object *patcher) {
  if (interface_CmdKeyDown() && interface_ShiftKeyDown() && !g_neverInhibit) {
    g_inhibited = 1;
    const auto &services = zel::files::loader::patcherServices();
    if (services.errorobtrusive)
      services.errorobtrusive(patcher, str_tr("loadbang inhibited (due to cmd and shift keys down)"), nullptr,
                              ps_loadbang_disable_noshow);
  }
  if (patcher) dispatch(patcher, visitSend);
  g_inhibited = 0;
}

long loadbang_disabled(void) { return g_inhibited ? 1 : 0; }

void noloadbangdisable_set(long value) { g_neverInhibit = value ? 1 : 0; }

long noloadbangdisable_get(void) { return g_neverInhibit; }

void loadbang_initclass(void) {
  if (g_loadbangClass) return;
  t_class *c = class_new("loadbang", asMethod(loadbang_new), nullptr, sizeof(t_loadbang), nullptr, 0);
  if (!c) return;
  class_addmethod(c, asMethod(loadbang_loadbang), "loadbang", 0);
  class_addmethod(c, asMethod(loadbang_bang), "bang", 0);
  class_sticky(c, ps_sticky_method, ps_label, attribute_new_parse("label", ps_symbol, 0, "Retrigger"));
  class_addmethod(c, asMethod(loadbang_bang), "dblclick", atomtype_cant, 0);
  class_sticky_clear(c, ps_sticky_method, nullptr);
  class_addmethod(c, asMethod(loadbang_assist), "assist", atomtype_cant, 0);
  class_register(ps_box, c);
  g_loadbangClass = c;
}

}  // extern "C"
