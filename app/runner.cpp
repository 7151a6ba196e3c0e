// The runner. The triggers may be called from any thread, also before the
// runner exists: they read it through an atomic pointer, published only
// after its handlers are made and cleared before they are deleted (the
// scheduler and timer stop before the runner is freed).

#include "app/runner.h"

#include <juce_events/juce_events.h>

#include <atomic>

#include "app/MainThreadEventHandler.h"
#include "app/leastforms.h"
#include "web/cef_startup.h"
#include "app/zelobj_internal.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"

namespace {

using zel::asMethod;
using namespace zel::app;

constexpr int kNestedLoopSliceMs = 10;

t_class *g_class = nullptr;
std::atomic<t_zelapplication *> g_runner{nullptr};
void (*g_quitAction)() = nullptr;

void *zelapplicationNew() { return zelapplication_new(); }

// "quit" sent as a message with atoms (the quit confirmation sends 1).
void quitTyped(t_zelapplication *x, t_symbol *, long argc, t_atom *argv) {
  zelapplication_quit(x, argc > 0 && argv ? (short)atom_getlong(argv) : 0);
}

void notify(t_zelapplication *x, t_symbol *, t_symbol *msg, t_object *sender, void *data) {
  t_zelapplication *runner = x;
  t_zelobj *app = instance();
  if (msg != ps_attr_modified || !app || sender != &app->ob || !data) return;
  auto *name = static_cast<t_symbol *>(object_method(data, ps_getname));
  if (name == ps_eventinterval) {
    double ms = (double)object_attr_getlong(sender, name);
    runner->queueHandler->setIntervalMs(ms);
    runner->schedPollHandler->setIntervalMs(ms);
  } else if (name == ps_refreshrate) {
    runner->sysqueueHandler->setIntervalMs(refreshIntervalMs(object_attr_getfloat(sender, name)));
  }
}

template <class Handler>
void trigger(Handler *t_zelapplication::*member) {
  if (t_zelapplication *runner = g_runner.load(std::memory_order_acquire))
    if (Handler *h = runner->*member) h->triggerEvent();
}

void juceQuit() {
  if (auto *app = juce::JUCEApplicationBase::getInstance())
    app->quit();
  else if (auto *mm = juce::MessageManager::getInstanceWithoutCreating())
    mm->stopDispatchLoop();
}

}  // namespace

namespace zel::app {
void setQuitAction(void (*action)()) { g_quitAction = action; }
}  // namespace zel::app

extern "C" {

void zelapplication_initclass(void) {
  if (g_class) return;
  t_class *c = class_new("zelapplication", asMethod(zelapplicationNew), asMethod(zelapplication_free),
                         sizeof(t_zelapplication), nullptr, 0);
  if (!c) return;
  class_addmethod(c, asMethod(zelapplication_run), "run", atomtype_cant, 0);
  class_addmethod(c, asMethod(zelapplication_quit), "quit", atomtype_cant, 0);
  class_addtypedwrapper(c, asMethod(quitTyped), "quit", atomtype_gimme, 0);
  class_addmethod(c, asMethod(notify), "notify", atomtype_cant, 0);
  class_register(ps_nobox, c);
  g_class = c;
}

t_zelapplication *zelapplication_new(void) {
  auto *x = static_cast<t_zelapplication *>(object_alloc(g_class));
  if (!x) return nullptr;
  x->runDepth = 0;
  x->queueHandler = new QueueHandler();
  x->sysqueueHandler = new SysqueueHandler();
  x->schedPollHandler = new SchedPollHandler();
  ps_zelapplication->s_thing = &x->ob;
  if (t_zelobj *app = instance()) object_attach_byptr(x, app);
  return x;
}

void zelapplication_free(t_zelapplication *x) {
  if (!x) return;
  t_zelapplication *self = x;
  g_runner.compare_exchange_strong(self, nullptr);
  if (t_zelobj *app = instance()) object_detach_byptr(x, app);
  if (ps_zelapplication->s_thing == &x->ob) ps_zelapplication->s_thing = nullptr;
  delete x->queueHandler;
  delete x->sysqueueHandler;
  delete x->schedPollHandler;
  x->queueHandler = nullptr;
  x->sysqueueHandler = nullptr;
  x->schedPollHandler = nullptr;
}

void zelapplication_init(void) {
  if (g_runner.load()) return;
  zelapplication_initclass();
  auto *x = static_cast<t_zelapplication *>(object_new(ps_nobox, ps_zelapplication));
  if (!x) return;
  if (t_zelobj *app = instance()) {
    double ms = (double)object_attr_getlong(app, ps_eventinterval);
    x->queueHandler->setIntervalMs(ms);
    x->schedPollHandler->setIntervalMs(ms);
    x->sysqueueHandler->setIntervalMs(refreshIntervalMs(object_attr_getfloat(app, ps_refreshrate)));
  }
  g_runner.store(x, std::memory_order_release);
  x->queueHandler->triggerEvent();
  x->sysqueueHandler->triggerEvent();
}

t_zelapplication *zelapplication_get(void) { return g_runner.load(); }

void zelapplication_release(void) {
  if (t_zelapplication *x = g_runner.exchange(nullptr)) object_free(x);
}

void zelapplication_triggerscheddequeue(void) { trigger(&t_zelapplication::queueHandler); }
void zelapplication_triggersysqelemdequeue(void) { trigger(&t_zelapplication::sysqueueHandler); }
void zelapplication_triggerschedpoll(void) { trigger(&t_zelapplication::schedPollHandler); }

long zelapplication_run(t_zelapplication *x) {
  const t_atom_long depth = ++x->runDepth;
  auto *mm = juce::MessageManager::getInstance();
  while (x->runDepth == depth) {
    if (!mm->runDispatchLoopUntil(kNestedLoopSliceMs)) break;
    juce::Timer::callPendingTimersSynchronously();
  }
  return 0;
}

long zelapplication_quit(t_zelapplication *x, long flag) {
  zellogger_log(nullptr, 0, "zelapplication_quit");
  if (x->runDepth > 0)
    --x->runDepth;
  else if ((short)flag != 0)
    zel_cef_preparetoquit(zelapplication_finishquit);
  return 0;
}

void zelapplication_finishquit(void) {
  zellogger_log(nullptr, 0, "zelapplication_finishquit");
  (g_quitAction ? g_quitAction : juceQuit)();
}

}  // extern "C"
