// The view's messages that start, steer and end the text editing of a box.
// Starting works on this view's canvas; steering and ending reach the edit
// box of the outermost canvas, which holds it for the whole window.
#include "patcherview/BoxComponent.h"
#include "patcherview/PatcherComponent.h"
#include "patcherview/patcherview_internal.h"
#include "patcherview/patcherview_neighbours_internal.h"
#include "zel/atom.h"
#include "zel/class.h"
#include "zel/jpatcher_names.h"
#include "zel/object.h"
#include "patcherview/patcherview_links_internal.h"

namespace pvlinks = zel::patcherview::links;

namespace nb = zel::patcherview::neighbours;

namespace zel::patcherview {
namespace {

// Null stands for either a view with no canvas or a canvas with no box being edited, so callers
// test only this one result.
BoxComponent *outerEditBox(t_patcherview *x) {
  PatcherComponent *outer = x->canvas ? outermostCanvas(x) : nullptr;
  return outer ? outer->getCurrentEditBox() : nullptr;
}

void begineditbox(t_patcherview *x, t_symbol *, long ac, t_atom *av) {
  // The count is checked before the atom is read, and only the first atom is used. An atom that
  // resolves to no box leaves any edit in progress alone.
  if (!x->canvas || ac < 1 || !av) return;
  if (t_object *box = pvlinks::jpatcher_boxfromatom(x->patcher, av)) x->canvas->beginEditBox(box, nullptr);
}

t_object *endeditbox(t_patcherview *x, t_symbol *, long, t_atom *) {
  // The box component that leaves editing is turned into its object for the caller. Null means
  // there was no canvas or nothing came back from it.
  BoxComponent *v = x->canvas ? x->canvas->endEditBox() : nullptr;
  return v ? v->getObject() : nullptr;
}

void seteditboxhighlightedregion(t_patcherview *x, t_symbol *, long ac, t_atom *av) {
  if (ac < 2 || !av) return;
  if (BoxComponent *v = outerEditBox(x)) {
    const long start = (long)atom_getlong(av), end = (long)atom_getlong(av + 1);
    // The message carries a start and an end, while the box takes a start and a length: 3 and 8
    // become 3 and 5. A negative end passes -1 as the length, whatever the start is.
    v->setTextHighlightedRegion((int)start, end < 0 ? -1 : (int)(end - start));
  }
}

void seteditboxcaretposition(t_patcherview *x, t_symbol *, long ac, t_atom *av) {
  if (ac < 1 || !av) return;
  if (BoxComponent *v = outerEditBox(x)) v->setTextCaretPosition((int)atom_getlong(av));
}

// Begins editing as begineditbox does, but takes the box directly and hands its text on instead of
// null.
void insertboxtext(t_patcherview *x, t_object *box, const char *text) {
  if (x->canvas && box) x->canvas->beginEditBox(box, text);
}

}  // namespace

void addEditBoxMethods(t_class *c) {
  class_addmethod(c, zel::asMethod(begineditbox), "begineditbox", atomtype_gimme, 0);
  class_addmethod(c, zel::asMethod(endeditbox), "endeditbox", atomtype_gimme, 0);
  class_addmethod(c, zel::asMethod(seteditboxhighlightedregion), "seteditboxhighlightedregion", atomtype_gimme, 0);
  class_addmethod(c, zel::asMethod(seteditboxcaretposition), "seteditboxcaretposition", atomtype_gimme, 0);
  addPrivateMethod(c, insertboxtext, "insertboxtext");
}

}  // namespace zel::patcherview
