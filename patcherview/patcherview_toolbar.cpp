// What the view tells and answers the toolbars of its frame: whether a
// toolbar shows a command, rebuilding and laying out the toolbars, and the
// bottom toolbar's progress line.
#include "patcherframe/PatcherFrameComponent.h"
#include "patcherframe/PatcherToolbarItemFactory.h"
#include "patcherview/patcherview_internal.h"
#include "uikit/jmenu_internal.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/symbol.h"

namespace zel::patcherview {
namespace {

t_symbol *S(const char *s) { return gensym(s); }

PatcherFrameComponent *frameOf(t_patcherview *x) {
  if (x->frame) return x->frame;
  auto *root = asView(rootPatcherView(x));
  return root ? root->frame : nullptr;
}

template <typename F>
void eachToolbar(PatcherFrameComponent *f, F fn) {
  if (!f) return;
  for (PatcherToolbarComponent *t :
       {f->getBottomToolbar(), f->getTopToolbar(), f->getLeftToolbar(), f->getRightToolbar()})
    if (t) fn(*t);
}

void refreshtoolbars(t_patcherview *x) {
  if (!x->toolbarvisible) return;
  eachToolbar(frameOf(x), [](PatcherToolbarComponent &t) { t.toolbarChanged(); });
}

void updatevisibletoolbarcommands(t_patcherview *x) {
  eachToolbar(x->frame, [](PatcherToolbarComponent &t) { t.updateAllItemPositions(false); });
}

void invalidatetoolbar(t_patcherview *x) {
  eachToolbar(frameOf(x), [](PatcherToolbarComponent &t) {
    if (auto *f = t.getFactory()) f->updateToolbar();
  });
}

void setprogress(t_patcherview *x, double value) { patcherview_setprogress(&x->ob, value); }

void setprogresscolor(t_patcherview *x, t_symbol *name) {
  PatcherFrameComponent *f = frameOf(x);
  ToolbarProgressComponent *p = f ? f->getBottomToolbar()->getProgressComponent() : nullptr;
  if (p && name) p->setColourName(name->s_name);
}

}  // namespace

void addToolbarMethods(t_class *c) {
  class_addmethod(c, zel::asMethod(refreshtoolbars), "refreshtoolbars", 0);
  class_addmethod(c, zel::asMethod(updatevisibletoolbarcommands), "updatevisibletoolbarcommands", 0);
  class_addmethod(c, zel::asMethod(invalidatetoolbar), "invalidatetoolbar", 0);
  class_addmethod(c, zel::asMethod(setprogress), "setprogress", atomtype_float, 0);
  class_addmethod(c, zel::asMethod(setprogresscolor), "setprogresscolor", atomtype_sym, 0);
}

}  // namespace zel::patcherview

using namespace zel::patcherview;

void patcherview_setprogress(t_object *view, double value) {
  t_patcherview *x = asView(view);
  PatcherFrameComponent *f = x ? frameOf(x) : nullptr;
  ToolbarProgressComponent *p = f ? f->getBottomToolbar()->getProgressComponent() : nullptr;
  if (p) p->setProgress((float)value);
}
