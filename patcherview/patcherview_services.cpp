// Small services of a view: file drags its owner may take, keyboard focus,
// a child component for the canvas, closing its window, the temporary
// windows shown while the application is active, and finding a view by a
// screen point.
#include <juce_gui_basics/juce_gui_basics.h>

#include "patcherview/PatcherComponent.h"
#include "patcherview/patcherview_internal.h"
#include "patcherview/patcherview_neighbours_internal.h"
#include "zel/atom.h"
#include "zel/class.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/linklist.h"
#include "zel/object.h"
#include "zel/object_method.h"
#include "zel/patcherview.h"
#include "zel/symbol.h"
#include "zel/typedmess.h"

namespace zel::patcherview {
namespace {

using zel::asMethod;


// The owner's answer to a file-drag message, when it has the method.
bool ownerDrag(t_patcherview *x, t_symbol *name, t_pt p, long ac, t_atom *av, long *answer) {
  if (!x->owner) return false;
  method m = zgetfn(x->owner, name);
  if (!m) return false;
  *answer = zel::invoke<long>(m, x->owner, &x->ob, p, ac, av);
  return true;
}

long isinterestedinfiledrag(t_patcherview *x, t_pt p, long ac, t_atom *av) {
  long answer = 0;
  if (ownerDrag(x, ps_isinterestedinfiledrag, p, ac, av, &answer)) return answer;
  return x->owner && zgetfn(x->owner, ps_dropfiles) ? 1 : 0;
}

template <int N>
long passDrag(t_patcherview *x, t_pt p, long ac, t_atom *av) {
  t_symbol *const names[] = {ps_dragenter, ps_dragmove, ps_dragexit, ps_dropfiles};
  long answer = 0;
  return ownerDrag(x, names[N], p, ac, av, &answer) ? answer : 0;
}

void updatelookandfeel(t_patcherview *x) {
  if (x->owner && zgetfn(x->owner, ps_updatelookandfeel)) object_method(x->owner, ps_updatelookandfeel);
}

// Only the window's main view closes it: a view in a tab or the sidebar
// of another view's window never does.
long wclose(t_patcherview *x) {
  if (!x->window) return 0;
  if (rootPatcherView(x) != &x->ob) return 0;
  // A window class may take "close" with an atom list ("jwind" does) or
  // with plain arguments.
  t_atom answer;
  atom_setlong(&answer, 0);
  if (object_method_typed(x->window, ps_close, 0, nullptr, &answer) == KERR_NONE)
    return atom_gettype(&answer) == atomtype_long ? (long)atom_getlong(&answer) : 0;
  return (long)(t_ptr_int)object_method(x->window, ps_close);
}

void selectMessage(t_patcherview *x) {
  if (!x->canvas) return;
  if (juce::Component *focus = x->canvas->getFocusComponent()) {
    if (focus->isShowing()) focus->grabKeyboardFocus();
    return;
  }
  x->canvas->grabKeyboardFocus();
}

long hasfocus(t_patcherview *x) { return x->canvas && x->canvas->hasKeyboardFocus(true) ? 1 : 0; }

void setchildcomponent(t_patcherview *x, juce::Component *c) {
  if (x->canvas && c) x->canvas->addAndMakeVisible(c, -1);
}

void processactive(t_patcherview *x, long flag) {
  if (!x->tempwindows) return;
  std::vector<t_object *> windows;
  for (long i = 0; auto *w = static_cast<t_object *>(linklist_getindex(x->tempwindows, i)); ++i) windows.push_back(w);
  for (t_object *w : windows) object_method(w, flag ? ps_vis : ps_invis, x);
}

long addtempwindow(t_patcherview *x, t_object *w) {
  if (!x->tempwindows) {
    x->tempwindows = linklist_new();
    if (!x->tempwindows) return -1;
    linklist_flags(x->tempwindows, ownflag_reference);
  }
  return (long)linklist_append(x->tempwindows, w);
}

void removetempwindow(t_patcherview *x, t_object *w) {
  if (x->tempwindows) linklist_chuckobject(x->tempwindows, w);
}

// The drawing context of the paint under way, for box classes below the
// view's layer (they cannot call patcherview_get_jgraphics).
t_jgraphics *getjgraphics(t_patcherview *x) { return patcherview_get_jgraphics(&x->ob); }

}  // namespace

void addServiceMethods(t_class *c) {
  class_addmethod(c, asMethod(getjgraphics), "getjgraphics", atomtype_cant, 0);
  class_addmethod(c, asMethod(isinterestedinfiledrag), "isinterestedinfiledrag", atomtype_cant, 0);
  class_addmethod(c, asMethod(passDrag<0>), "dragenter", atomtype_cant, 0);
  class_addmethod(c, asMethod(passDrag<1>), "dragmove", atomtype_cant, 0);
  class_addmethod(c, asMethod(passDrag<2>), "dragexit", atomtype_cant, 0);
  class_addmethod(c, asMethod(passDrag<3>), "dropfiles", atomtype_cant, 0);
  class_addmethod(c, asMethod(updatelookandfeel), "updatelookandfeel", atomtype_cant, 0);
  class_addmethod(c, asMethod(wclose), "wclose", atomtype_cant, 0);
  class_addmethod(c, asMethod(selectMessage), "select", atomtype_cant, 0);
  class_addmethod(c, asMethod(hasfocus), "hasfocus", atomtype_cant, 0);
  class_addmethod(c, asMethod(setchildcomponent), "setchildcomponent", atomtype_cant, 0);
  class_addmethod(c, asMethod(processactive), "processactive", atomtype_cant, 0);
  class_addmethod(c, asMethod(addtempwindow), "addtempwindow", atomtype_cant, 0);
  class_addmethod(c, asMethod(removetempwindow), "removetempwindow", atomtype_cant, 0);
}

}  // namespace zel::patcherview

extern "C" t_object *patcherview_findpatcherview(int x, int y) {
  juce::Component *c = juce::Desktop::getInstance().findComponentAt({x, y});
  for (; c; c = c->getParentComponent())
    if (auto *canvas = dynamic_cast<PatcherComponent *>(c)) return canvas->getView();
  return nullptr;
}
