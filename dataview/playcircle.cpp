// See playcircle.h.
#include "dataview/playcircle.h"

#include <algorithm>
#include <new>

#include "dataview/uiboxes.h"
#include "zel/attribute.h"
#include "zel/atom.h"
#include "zel/class.h"
#include "zel/defer.h"
#include "zel/dictionary.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/symbol.h"

namespace {

// Runs a timed progress animation for a box: the clock tick moves a number in the record and sets
// a queue element, whose function copies the number into the component. An incoming int is
// deferred before it starts or stops the clock. Each new view is given its own component, while
// the record points at the latest one and watches one visible view for its freeing. The class must
// be registered before the first instance, as allocation uses the pointer kept here.
t_class *g_class = nullptr;

using zel::asMethod;

// The clock's thread may be the scheduler's: only the progress and the
// queue element.
void playcircleTick(t_playcircle *x) {
  x->progress = std::min(1.0, x->progress + kPlayCircleStep);
  // Sums of 1/150 fall just short of 1 after 150 ticks.
  if (x->progress > 1.0 - 1e-9) x->progress = 1.0;
  qelem_set(x->qelem);
  // The clock fires once per delay, so the tick schedules the next one; at 1 the chain ends, and
  // the queue element set above still delivers the last value.
  if (x->progress < 1.0) clock_fdelay(x->clock, kPlayCircleTickMs);
}

void playcircleQfn(t_playcircle *x) {
  PlayCircleComponent *c = x->component.getComponent();
  // Without a component the clock still carries the progress on to 1.
  if (!c) return;
  if (c->getProgress() != x->progress) c->setProgress(x->progress);
  if (x->progress >= 1.0) {
    c->setPlaying(false);
    clock_unset(x->clock);
  }
}

void *playcircleNew(t_symbol *, long argc, t_atom *argv) {
  auto *d = reinterpret_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
  if (!d) return nullptr;
  auto *x = static_cast<t_playcircle *>(object_alloc(g_class));
  if (!x) return nullptr;
  // Built before jbox_new, so that the pointer is a valid object on the failure path too.
  new (&x->component) juce::Component::SafePointer<PlayCircleComponent>();
  if (jbox_new(&x->box.ob, 0x43, argc, argv) != KERR_NONE) {
    freeobject(&x->box.ob);
    return nullptr;
  }
  x->box.object = &x->box.ob;
  x->attachedview = nullptr;
  x->progress = 0;
  x->clock = clock_new(x, asMethod(playcircleTick));
  x->qelem = qelem_new(x, asMethod(playcircleQfn));
  attr_dictionary_process(x, d);
  jbox_ready(&x->box.ob);
  return x;
}

// Clears the pointer as well, so a second call does nothing.
void detach(t_playcircle *x) {
  if (!x->attachedview) return;
  object_detach_byptr(x, x->attachedview);
  x->attachedview = nullptr;
}

void playcircleFree(t_playcircle *x) {
  // The clock first, so that no tick sets the element while it goes.
  if (x->clock) freeobject(reinterpret_cast<t_object *>(x->clock));
  if (x->qelem) qelem_free(x->qelem);
  detach(x);
  jbox_free(&x->box.ob);
  // Pairs with the placement new in playcircleNew; nothing else would run this destructor.
  x->component.~SafePointer();
}

void playcircleRun(t_playcircle *x, t_atom_long n) {
  PlayCircleComponent *c = x->component.getComponent();
  if (n) {
    if (c) c->setPlaying(true);
    // A finished run starts again from 0, while one stopped at 0.4 goes on from 0.4.
    if (x->progress >= 1.0) x->progress = 0;
    clock_fdelay(x->clock, kPlayCircleTickMs);
  } else {
    if (c) c->setPlaying(false);
    clock_unset(x->clock);
  }
}

void runDeferred(t_playcircle *x, t_symbol *, short argc, t_atom *argv) {
  if (argc > 0) playcircleRun(x, atom_getlong(argv));
}

// A number may come from the scheduler's thread; the component is touched
// on the main thread only.
void playcircleInt(t_playcircle *x, t_atom_long n) {
  t_atom a;
  atom_setlong(&a, n);
  defer(x, asMethod(runDeferred), nullptr, 1, &a);
}

// A view freed before it hides tells its clients "free": it is forgotten
// then, so that "patcherview_invis" never reaches a freed view.
t_zel_err playcircleNotify(t_playcircle *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
  if (sender && sender == x->attachedview && (msg == ps_free || msg == ps_willfree)) {
    x->attachedview = nullptr;
    return KERR_NONE;
  }
  return jbox_notify(&x->box.ob, s, msg, sender, data);
}

void patcherviewVis(t_playcircle *x, t_object *view) {
  if (!view || view == x->attachedview) return;
  detach(x);
  // Remembered only when the attachment succeeded, so detach never undoes one that was not made.
  if (object_attach_byptr_register(x, view, ps_nobox) == KERR_NONE) x->attachedview = view;
}

void patcherviewInvis(t_playcircle *x, t_object *view) {
  if (view && view == x->attachedview) detach(x);
}

// With two views open, only the later one's component follows the progress, since the record's
// pointer is replaced here.
void newpatcherview(t_playcircle *x, t_object *view) {
  auto *c = new PlayCircleComponent(&x->box.ob);
  c->setVisible(true);
  object_method(view, ps_setcontainedcomponent, &x->box.ob, c);
  x->component = c;
  c->reset();
}

void freepatcherview(t_playcircle *, t_object *) {}

}  // namespace

extern "C" void playcircle_initclass(void) {
  if (g_class) return;
  t_class *c = class_new("playcircle", asMethod(playcircleNew), asMethod(playcircleFree), sizeof(t_playcircle), nullptr,
                         atomtype_gimme, 0);
  if (!c) return;
  // playcircleNew gives up without a dictionary argument, which this flag asks for.
  c->flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(c, 0);
  class_addmethod(c, asMethod(playcircleInt), "int", atomtype_long, 0);
  auto cant = [c](auto f, const char *name) { class_addmethod(c, asMethod(f), name, atomtype_cant, 0); };
  cant(playcircleNotify, "notify");
  cant(patcherviewVis, "patcherview_vis");
  cant(patcherviewInvis, "patcherview_invis");
  cant(newpatcherview, "newpatcherview");
  cant(freepatcherview, "freepatcherview");
  uibox_setdefaultsize(c, 22, 22);
  class_register(ps_box, c);
  // Set last, so a null g_class means that registration has not been completed.
  g_class = c;
}
