// Cord animations: the curved-cords preference with its animator, which
// springs every cord into its new shape when the setting changes, and a
// cord's own animation on its patcher's animator (the wiggle after
// connecting, the retraction of a discarded cord). The animator's clock
// only computes the progress and sets its queue element: cord paths are
// dropped on the main thread.

#include <new>

#include "patcherview/jpatchline_gui_internal.h"
#include "patcherview/patcherview_testing.h"
#include "zel/host/patcher_attr.h"
#include "patcheredit/jpatcheranimator.h"
#include "zel/atom.h"
#include "zel/class.h"
#include "zel/clock.h"
#include "zel/defer.h"
#include "zel/eventcontext.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jkeyboard.h"
#include "zel/jpatchline.h"
#include "zel/linklist.h"
#include "zel/loadbang.h"
#include "zel/object.h"
#include "zel/preferences.h"
#include "zel/qelem.h"
#include "zel/symbol.h"
#include "zel/typedmess.h"
#include "zel/sysmem.h"
#include "zel/systimer.h"

namespace zel::patcherview::cords {
namespace {

using zel::asMethod;

// Durations of the curved-cords animation: turning on, off, with Shift.
constexpr double kOnMs = 1000;
constexpr double kOffMs = 500;
constexpr double kShiftMs = 2500;
constexpr double kStepMs = 33;
constexpr long kShiftBit = 2;

long g_curved = 1;

struct CurvedAnimator {
  t_object ob;
  t_clock *clock;
  t_qelem *qelem;
  double start;
  double duration;
  double progress;
  char running;
};

t_class *g_animatorClass = nullptr;
CurvedAnimator *g_animator = nullptr;

void notifyCord(t_object *cord, void *) { jpatchline_notifychanged(cord); }

long notifyPatcher(t_object *patcher, void *) {
  if (t_linklist *lines = model::linesOf(patcher)) linklist_funall(lines, zel::asMethod(notifyCord), nullptr);
  return 0;
}

void redrawAll(CurvedAnimator *) { patcher_eachdo(notifyPatcher, nullptr); }

void step(CurvedAnimator *x) {
  const double elapsed = systimer_gettime() - x->start;
  if (elapsed >= 0 && elapsed < x->duration) {
    x->progress = elapsed / x->duration;
    clock_fdelay(x->clock, kStepMs);
  } else {
    x->progress = 1;
    x->running = 0;
  }
  qelem_set(x->qelem);
}

void animatorFree(CurvedAnimator *x) {
  if (x->clock) object_free(x->clock);
  if (x->qelem) qelem_free(x->qelem);
}

CurvedAnimator *animator() {
  if (g_animator) return g_animator;
  if (!g_animatorClass) {
    t_class *c = class_new("jpatchlineanimator", nullptr, asMethod(animatorFree), sizeof(CurvedAnimator), nullptr, 0);
    if (!c) return nullptr;
    class_register(ps_nobox, c);
    g_animatorClass = c;
  }
  auto *x = static_cast<CurvedAnimator *>(object_alloc(g_animatorClass));
  if (!x) return nullptr;
  x->clock = clock_new(x, asMethod(step));
  x->qelem = qelem_new(x, asMethod(redrawAll));
  if (!x->clock || !x->qelem) {
    freeobject(&x->ob);
    return nullptr;
  }
  g_animator = x;
  return x;
}

bool atStartup() {
  const t_eventcontext *ec = eventcontext_get();
  return ec && ec->ec_class == EVENTCONTEXT_CLASS_STARTUP;
}

// ---- the preference
t_zel_err curvedGet(t_object *, t_object *, long *ac, t_atom **av) {
  return model::attrs::outLong(ac, av, g_curved);
}

t_zel_err curvedSet(t_object *, t_object *, long ac, t_atom *av) {
  setCurvedSetting(ac > 0 && av ? atom_getlong(av) : 0, (jkeyboard_getcurrentmodifiers() & kShiftBit) != 0);
  return KERR_NONE;
}

// ---- a cord's own animation
void freeRecord(t_object *x) {
  if (!model::cordDrawingOf(x).animation) return;
  sysmem_freeptr(model::cordDrawingFor(x)->animation);
  model::cordDrawingFor(x)->animation = nullptr;
}

void cancelAnimations(t_object *x) {
  if (!cordDrawingOf(x).animation) return;
  jpatcheranimator_canceltasks(jpatcheranimator_get(model::cordPatcherOf(x)), x);
  freeRecord(x);
}

void animate(t_object *x, void *record, long finished, double progress) {
  auto *a = static_cast<Animation *>(record);
  if (!a || a != cordDrawingOf(x).animation) return;
  a->progress = progress;
  if (finished) {
    const bool freeCord = a->freewhendone != 0;
    freeRecord(x);
    if (freeCord) {
      freeobject(x);
      return;
    }
  }
  jpatchline_notifychanged(x);
}

bool definePreference() {
  return preferences_define("patchline_curved", "long", "Curved Patch Cords", "onoff", "Patching", 0,
                            asMethod(curvedGet), asMethod(curvedSet), 0) != nullptr;
}

void defineLater(void *, t_symbol *, long, t_atom *) { definePreference(); }

}  // namespace

bool curvedSetting() { return g_curved != 0; }

AnimatorState curvedAnimator() {
  if (!g_animator || !g_animator->running) return AnimatorState{false, 1};
  return AnimatorState{true, g_animator->progress};
}

void setCurvedSetting(long v, bool shift) {
  g_curved = v != 0;
  if (atStartup()) return;
  CurvedAnimator *x = animator();
  if (!x) return;
  x->duration = shift ? kShiftMs : v ? kOnMs : kOffMs;
  x->start = systimer_gettime();
  x->progress = 0;
  x->running = 1;
  clock_unset(x->clock);
  step(x);
}

void curvedAnimatorTickForTesting() {
  if (!g_animator) return;
  clock_unset(g_animator->clock);
  if (g_animator->running) step(g_animator);
}

void addAnimationMethods(t_class *c) {
  class_addmethod(c, asMethod(animate), "animate", atomtype_cant, 0);
  class_addmethod(c, asMethod(cancelAnimations), "cancelanimations", atomtype_cant, 0);
  // The cord class registers with the patcher library, before the
  // application object exists: then the preference is defined from the
  // main queue, once start-up has made it. Without one (tests) the setting
  // keeps its start value.
  if (!definePreference()) defer_low(nullptr, asMethod(defineLater), nullptr, 0, nullptr);
}

}  // namespace zel::patcherview::cords

using namespace zel::patcherview::cords;

extern "C" {

void jpatchline_free_animated(t_object *cord, long duration) {
  t_object *x = cordOf(cord);
  if (!x) return;
  cancelAnimations(x);
  t_object *anim = jpatcheranimator_get(model::cordPatcherOf(x));
  CordDrawing *drawing = anim ? cordDrawingFor(x) : nullptr;
  auto *a = drawing ? static_cast<Animation *>(sysmem_newptrclear(sizeof(Animation))) : nullptr;
  if (!a) {
    // Nothing can run the retraction: the cord goes at once.
    freeobject(cord);
    return;
  }
  drawing->animation = a;
  jpatcheranimator_addtask(anim, cord, a, (double)duration);
  const bool endLoose = model::cordSourceOf(x) != nullptr;
  double px = 0, py = 0;
  if (endLoose) {
    a->endside = 1;
    jpatchline_getendpoint(cord, &px, &py);
    if (model::cordMidCount(x) > 0) jpatchline_removesegment(cord, -1);
  } else {
    a->startside = 1;
    jpatchline_getstartpoint(cord, &px, &py);
    if (model::cordMidCount(x) > 0) jpatchline_removesegment(cord, 0);
  }
  a->savedx = px;
  a->savedy = py;
  a->split = 1;
  a->freewhendone = 1;
}

}  // extern "C"
