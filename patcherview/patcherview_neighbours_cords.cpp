// Least forms of the cords' neighbours: the view's current graphics
// context, the patcher animator and watch taps; see
// patcherview_neighbours_internal.h.
#include <algorithm>
#include <new>
#include <set>
#include <unordered_map>
#include <vector>

#include "patcherview/patcherview_neighbours_internal.h"
#include "zel/class.h"
#include "zel/clock.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/object.h"
#include "zel/symbol.h"
#include "zel/typedmess.h"
#include "zel/systimer.h"

namespace zel::patcherview::neighbours {

namespace {

// The animator's step.
constexpr double kAnimationStepMs = 33;

struct Task {
  long id;
  t_object *owner;
  void *record;
  double start, duration;
};

struct Animator {
  t_object ob;
  t_object *patcher;
  t_clock *clock;
  std::vector<Task> *tasks;
  long nextid;
};

t_class *g_animator = nullptr;

std::unordered_map<t_object *, Animator *> &animators() {
  static std::unordered_map<t_object *, Animator *> table;
  return table;
}


void animatorFree(Animator *x) {
  if (x->clock) object_free(x->clock);
  delete x->tasks;
}

bool hasTask(Animator *x, long id) {
  return std::any_of(x->tasks->begin(), x->tasks->end(), [id](const Task &t) { return t.id == id; });
}

void dropTask(Animator *x, long id) {
  auto &v = *x->tasks;
  v.erase(std::remove_if(v.begin(), v.end(), [id](const Task &t) { return t.id == id; }), v.end());
}

// One step of every task; an animator left without tasks goes.
void tick(Animator *x) {
  const double now = systimer_gettime();
  const std::vector<Task> due = *x->tasks;
  for (const Task &t : due) {
    if (!hasTask(x, t.id)) continue;
    const double progress = t.duration > 0 ? std::min(1.0, std::max(0.0, (now - t.start) / t.duration)) : 1.0;
    const bool finished = progress >= 1.0;
    if (finished) dropTask(x, t.id);
    if (method fn = zgetfn(t.owner, ps_animate)) zel::invoke<void>(fn, t.owner, t.record, finished ? 1L : 0L, progress);
  }
  if (x->tasks->empty()) {
    animators().erase(x->patcher);
    freeobject(&x->ob);
    return;
  }
  clock_fdelay(x->clock, kAnimationStepMs);
}

void animatorClassInit() {
  if (g_animator) return;
  t_class *c = class_new("jpatcheranimator", nullptr, zel::asMethod(animatorFree), sizeof(Animator),
                         nullptr, 0);
  if (!c) return;
  class_register(ps_nobox, c);
  g_animator = c;
}

// Watch taps.
struct Tap {
  t_object ob;
  void *outlet;
  t_object *source, *destination, *inlet, *patcher, *cord;
  long id, flags;
};

t_class *g_tap = nullptr;
constexpr long kTapIdLimit = 1000;

std::set<long> &tapIds() {
  static std::set<long> ids;
  return ids;
}

void tapFree(Tap *x) { tapIds().erase(x->id); }

long freeTapId(long requested) {
  if (requested > 0 && requested < kTapIdLimit && !tapIds().count(requested)) return requested;
  for (long id = 1; id < kTapIdLimit; ++id)
    if (!tapIds().count(id)) return id;
  return 0;
}

Tap *asTap(t_object *o) { return o && g_tap && object_class(o) == g_tap ? reinterpret_cast<Tap *>(o) : nullptr; }

}  // namespace

t_object *jpatcheranimator_get(t_object *patcher) {
  if (!patcher) return nullptr;
  auto found = animators().find(patcher);
  if (found != animators().end()) return &found->second->ob;
  animatorClassInit();
  auto *x = g_animator ? static_cast<Animator *>(object_alloc(g_animator)) : nullptr;
  if (!x) return nullptr;
  x->patcher = patcher;
  x->tasks = new (std::nothrow) std::vector<Task>;
  x->clock = clock_new(x, zel::asMethod(tick));
  if (!x->tasks || !x->clock) {
    freeobject(&x->ob);
    return nullptr;
  }
  animators()[patcher] = x;
  return &x->ob;
}

void jpatcheranimator_addtask(t_object *animator, t_object *owner, void *record, double duration) {
  auto *x = reinterpret_cast<Animator *>(animator);
  if (!x || !owner) return;
  const bool idle = x->tasks->empty();
  x->tasks->push_back(Task{++x->nextid, owner, record, systimer_gettime(), duration});
  if (idle) clock_fdelay(x->clock, kAnimationStepMs);
}

void jpatcheranimator_canceltasks(t_object *animator, t_object *owner) {
  auto *x = reinterpret_cast<Animator *>(animator);
  if (!x) return;
  auto &v = *x->tasks;
  v.erase(std::remove_if(v.begin(), v.end(), [owner](const Task &t) { return t.owner == owner; }), v.end());
}

void jpatcheranimator_tick_all() {
  std::vector<Animator *> all;
  for (auto &entry : animators()) all.push_back(entry.second);
  for (Animator *x : all) {
    clock_unset(x->clock);
    tick(x);
  }
}

namespace {

t_object *leastNew(void *outlet, t_object *source, t_object *destination, t_object *inlet, t_object *patcher,
                   t_object *cord, long id, long flags) {
  if (!g_tap) {
    t_class *c = class_new("wiretap", nullptr, zel::asMethod(tapFree), sizeof(Tap), nullptr, 0);
    if (!c) return nullptr;
    class_register(ps_nobox, c);
    g_tap = c;
  }
  const long got = freeTapId(id);
  auto *x = got ? static_cast<Tap *>(object_alloc(g_tap)) : nullptr;
  if (!x) return nullptr;
  *x = Tap{x->ob, outlet, source, destination, inlet, patcher, cord, got, flags};
  tapIds().insert(got);
  return &x->ob;
}

void leastRemove(t_object *tap) {
  if (Tap *x = asTap(tap)) x->outlet = nullptr;
}

long leastId(t_object *tap) {
  Tap *x = asTap(tap);
  return x ? x->id : 0;
}

long leastFlags(t_object *tap) {
  Tap *x = asTap(tap);
  return x ? x->flags : 0;
}

void leastSetFlags(t_object *tap, long flags) {
  if (Tap *x = asTap(tap)) x->flags = flags;
}

// The least tap records no messages.
const char *leastLastmessage(t_object *) { return ""; }

constexpr WiretapOps kLeastOps{leastNew, leastRemove, leastId, leastFlags, leastSetFlags, leastLastmessage};
const WiretapOps *g_ops = &kLeastOps;

}  // namespace

void set_wiretap_ops(const WiretapOps *ops) { g_ops = ops ? ops : &kLeastOps; }
const WiretapOps &wiretap_ops() { return *g_ops; }
const WiretapOps &wiretap_leastform_ops() { return kLeastOps; }

}  // namespace zel::patcherview::neighbours
