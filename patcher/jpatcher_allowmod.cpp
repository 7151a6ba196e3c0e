// "imbed" puts the patcher into a box; "allowmod" lets an abstraction be
// edited, marking the file that holds it and its subpatchers.

#include "patcher/jbox_internal.h"
#include "patcher/jpatcher_internal.h"
#include "patcher/jpatcher_script_internal.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher.h"
#include "zel/object.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/post.h"

namespace zel::patcher {
namespace {

using zel::asMethod;

void patcherImbed(Patcher *x, t_object *box) {
  if (!box) return;
  if (x->box && x->box != box && !x->editedabstraction) {
    object_error(&x->ob, "patcher: already in a box");
    return;
  }
  setHoldingBox(x, box);
  // Each box's object is put into its own box again (a subpatcher inside
  // keeps its box; handing it the outer one would refuse it). A box that is
  // its own object and answers "imbed" (an inlet or outlet box) is offered
  // the box now holding the patcher.
  eachBox(
      x,
      [](Box *b, void *holder) -> long {
        t_object *o = b->object ? b->object : &b->ob;
        if (zgetfn(o, ps_imbed)) object_method(o, ps_imbed, o != &b->ob ? &b->ob : static_cast<t_object *>(holder));
        return 0;
      },
      box);
  // The box skipped its own inlet set-up for a held patcher: do it now the
  // inlet and outlet boxes have spoken. The patcher takes messages only
  // through its inlet boxes, so it is no inlet of its box: box inlet 0 is
  // the leftmost inlet box's.
  if (Box *b = asBox(box); b && b->object == &x->ob) {
    b->drawfirstin = 0;
    jbox_io(box);
  }
  jpatcher_patchernotify(&x->ob, ps_imbed);
  object_notify(&x->ob, ps_imbed, box);
  if (Box *b = asBox(box); b && b->patcher)
    if (Patcher *outer = asPatcher(b->patcher)) {
      if (!x->noedit) x->noedit = outer->noedit;
      if (!x->abstraction) x->abstraction = outer->abstraction;
      if (!x->editedabstraction) x->editedabstraction = outer->editedabstraction;
      // Shown as a tab: the tab joins the outer patcher's tabs.
      if (x->tab && zgetfn(x->tab, ps_addtab)) object_method(x->tab, ps_addtab, b->patcher);
    }
}

void patcherAllowmod(Patcher *x) {
  t_object *p = &x->ob;
  while (p && asPatcher(p)->path == 0) p = jpatcher_get_parentpatcher(p);
  if (!p) return;
  asPatcher(p)->editedabstraction = 1;
  // Subpatchers without a file of their own are part of that file.
  jpatcher_traverse_flags(
      p,
      [](t_object *sub, void *) -> long {
        if (Patcher *s = asPatcher(sub); s && s->path == 0) s->editedabstraction = 1;
        return 0;
      },
      nullptr, nullptr, 0);
}

}  // namespace

void addAllowmodMethods(t_class *c) {
  class_addmethod(c, asMethod(patcherImbed), "imbed", atomtype_cant, 0);
  class_addmethod(c, asMethod(patcherAllowmod), "allowmod", atomtype_cant, 0);
}

}  // namespace zel::patcher
