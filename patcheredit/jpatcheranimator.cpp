// The patcher animator. A task keeps its target and the "animate" method
// found when it was added; the animator listens to each target, so a
// target freed without cancelling loses its tasks as it goes and is never
// read again. Tasks cancelled or added while a tick walks the list are
// marked and appended, never erased under the walk: an "animate" call may
// free its own target, whose free cancels its tasks, or the patcher and
// with it the animator, after which the tick touches nothing more.
#include "patcheredit/jpatcheranimator.h"

#include <algorithm>
#include <new>
#include <vector>

#include "zel/class.h"
#include "zel/clock.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/object_register.h"
#include "zel/symbol.h"
#include "zel/systimer.h"
#include "zel/typedmess.h"

namespace {

// The step between ticks while tasks run.
constexpr double kTickMs = 33;

struct Task {
  double start;
  method animate;
  t_object *target;
  void *data;
  double duration;
};

struct Animator {
  t_object ob;
  t_object *patcher;
  t_clock *clock;
  std::vector<Task> *tasks;
  double now;
  char ticking;
};

t_class *g_class = nullptr;
t_symbol *g_key = nullptr;

Animator *asAnimator(t_object *o) {
  return o && g_class && object_class(o) == g_class ? reinterpret_cast<Animator *>(o) : nullptr;
}

void *notify(Animator *x, t_symbol *, t_symbol *msg, t_object *sender, void *);

bool initClass() {
  if (g_class) return true;
  t_class *c = class_new("jpatcheranimator", nullptr, zel::asMethod(jpatcheranimator_free), sizeof(Animator),
                         nullptr, 0);
  if (!c) return false;
  class_addmethod(c, zel::asMethod(notify), "notify", atomtype_cant, 0);
  class_register(ps_nobox, c);
  g_class = c;
  g_key = ps_hashpatcheranimator;
  return true;
}

void tellViews(Animator *x, t_symbol *message) {
  if (x->patcher) jpatcher_patchernotify(x->patcher, message);
}

// A cancelled task keeps its place with a null target until the walk ends.
bool live(const Task &t) { return t.target != nullptr; }

long liveCount(const Animator *x) { return (long)std::count_if(x->tasks->begin(), x->tasks->end(), live); }

void compact(Animator *x) {
  auto &v = *x->tasks;
  v.erase(std::remove_if(v.begin(), v.end(), [](const Task &t) { return !live(t); }), v.end());
}

bool hasTasks(const Animator *x, const t_object *target) {
  return std::any_of(x->tasks->begin(), x->tasks->end(), [&](const Task &t) { return t.target == target; });
}

// Marks the target's tasks cancelled; false when it had none.
bool cancel(Animator *x, t_object *target) {
  bool had = false;
  for (Task &t : *x->tasks)
    if (t.target == target) {
      t.target = nullptr;
      had = true;
    }
  return had;
}

// The animator stops listening to a target once it has no task left.
void letGo(Animator *x, t_object *target) {
  if (target && !hasTasks(x, target)) object_detach_byptr(x, target);
}

// A target going away takes its tasks; its registration ends with it.
void *notify(Animator *x, t_symbol *, t_symbol *msg, t_object *sender, void *) {
  if ((msg == ps_free || msg == ps_willfree) && sender) cancel(x, sender);
  return nullptr;
}

// Advances task i; false when it is finished.
bool advance(Animator *x, size_t i) {
  const Task t = (*x->tasks)[i];
  if (!t.animate) return false;
  const double elapsed = x->now - t.start;
  const bool running = elapsed >= 0 && elapsed < t.duration;
  if (running)
    zel::invoke<void>(t.animate, t.target, t.data, 0L, elapsed / t.duration);
  else
    zel::invoke<void>(t.animate, t.target, t.data, 1L, 1.0);
  return running;
}

void tick(Animator *x) {
  x->now = systimer_gettime();
  // A call may free the patcher and with it this animator.
  t_object *self = objectdeletionwatcher_new(&x->ob);
  if (!self) return;
  x->ticking = 1;
  // Tasks added by a call wait for the next tick.
  const size_t due = x->tasks->size();
  for (size_t i = 0; i < due; ++i) {
    if (!live((*x->tasks)[i])) continue;
    t_object *target = (*x->tasks)[i].target;
    const bool keep = advance(x, i);
    if (objectdeletionwatcher_wasobjectdeleted(self)) {
      objectdeletionwatcher_free(self);
      return;
    }
    // The call may have cancelled the task (its target freed itself).
    Task &t = (*x->tasks)[i];
    if (!keep && t.target == target) {
      t.target = nullptr;
      letGo(x, target);
    }
  }
  objectdeletionwatcher_free(self);
  x->ticking = 0;
  compact(x);
  if (!x->tasks->empty())
    clock_fdelay(x->clock, kTickMs);
  else
    tellViews(x, ps_jpatcheranimator_end);
}

}  // namespace

t_object *jpatcheranimator_new(t_object *patcher) {
  if (!initClass()) return nullptr;
  auto *x = static_cast<Animator *>(object_alloc(g_class));
  if (!x) return nullptr;
  x->patcher = patcher;
  x->tasks = new (std::nothrow) std::vector<Task>;
  x->clock = clock_new(x, zel::asMethod(tick));
  if (!x->tasks || !x->clock) {
    freeobject(&x->ob);
    return nullptr;
  }
  clock_set_mainthread(x->clock, 1);
  return &x->ob;
}

void jpatcheranimator_free(t_object *animator) {
  auto *x = reinterpret_cast<Animator *>(animator);
  if (!x) return;
  if (x->tasks)
    for (Task &t : *x->tasks)
      if (t.target) {
        t_object *target = t.target;
        cancel(x, target);
        object_detach_byptr(x, target);
      }
  if (x->clock) freeobject(reinterpret_cast<t_object *>(x->clock));
  x->clock = nullptr;
  delete x->tasks;
  x->tasks = nullptr;
}

t_object *jpatcheranimator_get(t_object *patcher) {
  if (!patcher || !initClass()) return nullptr;
  t_object *found = nullptr;
  if (object_obex_lookup(patcher, g_key, &found) == KERR_NONE && asAnimator(found)) return found;
  t_object *made = jpatcheranimator_new(patcher);
  if (!made) return nullptr;
  if (object_obex_store(patcher, g_key, made) != KERR_NONE) {
    freeobject(made);
    return nullptr;
  }
  return made;
}

long jpatcheranimator_addtask(t_object *animator, t_object *target, void *data, double duration) {
  Animator *x = asAnimator(animator);
  if (!x || !target) return 0;
  // Inside a tick the tick itself sets the clock again.
  const bool first = !x->ticking && liveCount(x) == 0;
  if (!hasTasks(x, target) && object_attach_byptr_register(x, target, ps_nobox) != KERR_NONE) return 0;
  x->tasks->push_back(Task{systimer_gettime(), zgetfn(target, ps_animate), target, data, duration});
  if (first) {
    clock_fdelay(x->clock, 0);
    tellViews(x, ps_jpatcheranimator_begin);
  }
  return 0;
}

void jpatcheranimator_canceltasks(t_object *animator, t_object *target) {
  Animator *x = asAnimator(animator);
  if (!x || !target) return;
  if (cancel(x, target)) object_detach_byptr(x, target);
  if (!x->ticking) compact(x);
}

void jpatcheranimator_tick(t_object *animator) {
  if (Animator *x = asAnimator(animator)) tick(x);
}

long jpatcheranimator_taskcount(t_object *animator) {
  Animator *x = asAnimator(animator);
  return x ? liveCount(x) : 0;
}
