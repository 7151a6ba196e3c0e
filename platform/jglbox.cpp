// "jglbox": made by a box object with itself as argument, it puts a
// GLBoxComponent (with its native GL window) into the box's view of one
// patcher view at a time and reports moves and visibility to the owner.
#include <algorithm>
#include <cmath>

#include "patcherview/BoxComponent.h"
#include "platform/GLBoxComponent.h"
#include "platform/jglbox.h"
#include "zel/host/method.h"
#include "zel/zel.h"

namespace zel::platform {
namespace {

struct t_jglbox {
  t_object ob;
  void *obex;
  t_object *owner;
  GLBoxComponent *component;
};

t_class *g_jglboxClass = nullptr;

void *jglboxNew(t_object *owner) {
  if (!owner) return nullptr;
  auto *x = static_cast<t_jglbox *>(object_alloc(g_jglboxClass));
  if (!x) return nullptr;
  x->owner = owner;
  x->component = nullptr;
  object_attach_byptr(x, owner);
  return x;
}

void jglboxFree(t_jglbox *x) {
  if (x->owner) object_detach_byptr(x, x->owner);
  x->owner = nullptr;
  // The patcher view owns the component with the box's view; it must not
  // call back into a freed jglbox.
  if (x->component) x->component->forgetJglbox();
  x->component = nullptr;
}

void newpatcherview(t_jglbox *x, t_object *view) {
  if (!view) return;
  juce::Component *viewComponent = nullptr;
  juce::Component *boxView = nullptr;
  object_method(view, gensym("getcomponent"), &viewComponent);
  object_method(view, gensym("boxcomponent"), x->owner, &boxView);
  GLBoxComponent *before = x->component;
  if (before) {
    error("ERROR GLBoxComponent should be NULL");
    before->forgetJglbox();
    x->component = nullptr;
  }
  auto *box = dynamic_cast<BoxComponent *>(boxView);
  // Without a box view or a component to watch the view could not hold it.
  if (viewComponent && box) {
    x->component = new GLBoxComponent(&x->ob, view, viewComponent, box);
    object_method(view, gensym("setcontainedcomponentnotransform"), x->owner, x->component);
    x->component->setVisible(false);
  }
  // A box view owns the component it shows; one it no longer shows (the new
  // one took its place) belongs to nobody, so it goes, after the new one
  // stands so that the two never share an address.
  if (before) {
    auto *holder = dynamic_cast<BoxComponent *>(before->getParentComponent());
    if (!holder || holder->getContainedComponent() != before) delete before;
  }
}

// A component already deleted has cleared the pointer itself.
void freepatcherview(t_jglbox *x, t_object *) {
  if (x->component) x->component->forgetJglbox();
  x->component = nullptr;
}

void patcherviewNotifyLocked(t_jglbox *, t_object *) {}

void nativewindow(t_jglbox *x, void **out) {
  if (!x->component || !out) return;
  *out = reinterpret_cast<void *>((juce::pointer_sized_uint)x->component->nativeView().window());
}

void setvisible(t_jglbox *x, long visible) {
  if (x->component) x->component->setVisible(visible != 0);
}

void setrect(t_jglbox *x, t_rect r) {
  if (!x->component) return;
  // Truncated, as the owner's rectangle always was; JUCE refuses negative
  // sizes. Held within a quarter of int's reach, so that the toolkit's sums
  // of edges and of the parents' offsets never overflow.
  auto clip = [](double v) {
    constexpr double reach = 1 << 29;
    return (int)std::trunc(std::isfinite(v) ? std::fmax(-reach, std::fmin(v, reach)) : 0.0);
  };
  x->component->setBounds(clip(r.x), clip(r.y), std::max(0, clip(r.width)), std::max(0, clip(r.height)));
}

t_zel_err notify(t_jglbox *, t_symbol *, t_symbol *, void *, void *) { return KERR_NONE; }

}  // namespace

t_object *jglbox_owner(t_object *jglbox) { return jglbox ? reinterpret_cast<t_jglbox *>(jglbox)->owner : nullptr; }

bool jglbox_holds(t_object *jglbox, const GLBoxComponent *component) {
  return jglbox && component && reinterpret_cast<t_jglbox *>(jglbox)->component == component;
}

void jglbox_forget(t_object *jglbox, const GLBoxComponent *component) {
  auto *x = reinterpret_cast<t_jglbox *>(jglbox);
  if (x && component && x->component == component) x->component = nullptr;
}

}  // namespace zel::platform

extern "C" void jglbox_initclass(void) {
  using namespace zel::platform;
  using zel::asMethod;
  if (g_jglboxClass) return;
  t_class *c = class_new("jglbox", asMethod(jglboxNew), asMethod(jglboxFree), sizeof(t_jglbox), nullptr,
                         atomtype_cant, 0);
  class_obexoffset_set(c, offsetof(t_jglbox, obex));
  class_addmethod(c, asMethod(newpatcherview), "newpatcherview", atomtype_cant, 0);
  class_addmethod(c, asMethod(freepatcherview), "freepatcherview", atomtype_cant, 0);
  class_addmethod(c, asMethod(patcherviewNotifyLocked), "patcherview_notify_locked", atomtype_cant, 0);
  class_addmethod(c, asMethod(nativewindow), "nativewindow", atomtype_cant, 0);
  class_addmethod(c, asMethod(setvisible), "setvisible", atomtype_cant, 0);
  class_addmethod(c, asMethod(setrect), "setrect", atomtype_cant, 0);
  class_addmethod(c, asMethod(notify), "notify", atomtype_cant, 0);
  class_register(gensym("nobox"), c);
  g_jglboxClass = c;
}
