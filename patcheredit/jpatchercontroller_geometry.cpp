// Box geometry edits: one rectangle set ("setboxrect"), rectangles saved
// before and after a change, a finished mouse move or resize, moving boxes
// without recording, and fitting widths to text. Within one command the
// "setboxrect" invocations of a box merge, so undo puts it where it was
// before the first change and redo where it was after the last.

#include <vector>

#include "patcheredit/jpatchercontroller.h"
#include "patcheredit/jpatchercontroller_internal.h"
#include "patcheredit/patcheredit_links_internal.h"
#include "zel/host/symbols.h"

namespace zel::patcheredit {
namespace {

// "setboxrect" [rectsym, flags, moniker, x, y, w, h].
t_object *setboxrectInvocation(Controller *x, t_symbol *rectsym, long flags, t_object *box, const double r[4]) {
  // The invocation names the box by its moniker, not its pointer, so a box that has none yields
  // null here, which addMerged and record both ignore.
  t_object *moniker = monikerFor(x, box);
  if (!moniker) return nullptr;
  t_atom atoms[7];
  atom_setsym(&atoms[0], rectsym);
  atom_setlong(&atoms[1], flags);
  atom_setobj(&atoms[2], moniker);
  for (int i = 0; i < 4; ++i) atom_setfloat(&atoms[3 + i], r[i]);
  return invocationOf(x, "setboxrect", 7, atoms);
}

// The open command is dereferenced without a test, so callers must have checked it first:
// saveRects returns early without one, and methodSetboxrect tests it in the same condition as the
// call.
void addMerged(Controller *x, t_linklist *list, long flags, t_object *inv) {
  if (inv)
    undoable_command_add_invocation(&x->opencommand->ob, list, flags, inv, jpatchercontroller_match_setboxrect_invocation,
                                    jpatchercontroller_hash_setboxrect_invocation);
}

// A null list stands for the undo list of the open command. Boxes that no longer resolve, or have
// no rectangle under that name, are skipped without failing the rest.
t_zel_err saveRects(Controller *x, t_linklist *list, t_symbol *rectsym, long count, t_atom *boxes) {
  if (!list) list = undoList(x);
  if (!list || !x->opencommand) return -1;
  for (long i = 0; i < count; ++i) {
    t_object *box = resolve(x, &boxes[i]);
    double r[4];
    if (box && links::boxRect(box, rectsym, r)) addMerged(x, list, 1, setboxrectInvocation(x, rectsym, 1, box, r));
  }
  return 0;
}

// Bit 0 of flags asks for a transaction of its own, bit 1 for the font to scale with the box. With
// flags 3 while recording, the method opens a command, saves the old rectangle for undo, records
// the new one for redo, sets it through setBoxRectScaleFont and ends the command. With flags 0 it
// opens nothing and adds only the redo step, and that only if a caller's command is already open.
long methodSetboxrect(Controller *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 7 || !isSym(&argv[0])) return -1;
  t_symbol *rectsym = atom_getsym(&argv[0]);
  const long flags = (long)atom_getlong(&argv[1]);
  t_object *box = resolve(x, &argv[2]);
  const bool rec = recording(x);
  // Selection follows the box only for a direct, unrecorded change; a restore leaves the selection
  // as it is.
  if (!rec && !restoring(x) && box) links::view_selectbox(x->view, box);
  const bool opened = rec && (flags & 0x1);
  if (opened) {
    jpatchercontroller_begintransaction_localized(&x->ob, ps_setboxrect);
    // This must run before the rectangle is set below, because it reads the box's current
    // rectangle as the one undo returns to.
    saveRects(x, undoList(x), rectsym, 1, &argv[2]);
  }
  long result = 0;
  if (box) {
    if (object_attr_get(box, ps_boxtextinfo)) object_deleteattr(box, ps_boxtextinfo);
    const double r[4] = {atom_getfloat(&argv[3]), atom_getfloat(&argv[4]), atom_getfloat(&argv[5]),
                         atom_getfloat(&argv[6])};
    if (rec && x->opencommand) addMerged(x, doList(x), 2, setboxrectInvocation(x, rectsym, flags, box, r));
    result = (flags & 0x2) ? links::setBoxRectScaleFont(box, rectsym, r) : links::setBoxRect(box, rectsym, r);
  }
  if (opened) jpatchercontroller_endtransaction(&x->ob);
  return result;
}

// The offsets must be float atoms; long atoms are refused. The whole list goes on to the patcher
// unchanged and no invocation is recorded, so callers that want undo must save the rectangles
// themselves.
long methodMoveboxes(Controller *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 4 || !isSym(&argv[0]) || argv[1].a_type != atomtype_float || argv[2].a_type != atomtype_float) return -1;
  t_atom rv;
  object_method_typed(x->patcher, ps_moveboxes, argc, argv, &rv);
  return 0;
}

long methodSizeboxes(Controller *, t_symbol *, long, t_atom *) { return -1; }

// The first atom is either the view or the name of a rectangle, and the rest are boxes: four atoms
// mean three boxes. The new width is worked out by the box, so redo cannot be recorded in advance;
// the rectangles are saved once before the change for undo and once after it for redo.
long methodFixwidth(Controller *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 2) return 0;
  t_object *view = isObj(&argv[0]) && !isSym(&argv[0]) ? static_cast<t_object *>(atom_getobj(&argv[0])) : nullptr;
  t_symbol *rectsym = isSym(&argv[0]) ? atom_getsym(&argv[0]) : ps_patching_rect;
  // A view in presentation mode overrides the default, so the rectangle saved is the one that view
  // shows.
  if (view && object_attr_getlong(view, ps_presentation)) rectsym = ps_presentation_rect;
  const long count = argc - 1;
  t_atom *boxes = argv + 1;
  const bool rec = recording(x);
  if (rec) {
    jpatchercontroller_begintransaction_command(&x->ob, ps_fixwidth);
    saveRects(x, undoList(x), rectsym, count, boxes);
  }
  for (long i = 0; i < count; ++i)
    if (t_object *box = resolve(x, &boxes[i])) jpatchercontroller_dofixwidth(box, view);
  if (!rec) return 0;
  saveRects(x, doList(x), rectsym, count, boxes);
  return jpatchercontroller_endtransaction(&x->ob);
}

}  // namespace

void addGeometryEdits(t_class *c) {
  // These names must stay equal to the message names put into invocations, since replaying a
  // "setboxrect" step sends that message back to the controller.
  class_addmethod(c, asMethod(methodSetboxrect), "setboxrect", atomtype_gimme, 0);
  class_addmethod(c, asMethod(methodMoveboxes), "moveboxes", atomtype_gimme, 0);
  class_addmethod(c, asMethod(methodSizeboxes), "sizeboxes", atomtype_gimme, 0);
  class_addmethod(c, asMethod(methodFixwidth), "fixwidth", atomtype_gimme, 0);
}

}  // namespace zel::patcheredit

using namespace zel::patcheredit;

extern "C" {

// The box atom is passed on as it came, so a symbol or an object both work; methodSetboxrect
// resolves it.
long jpatchercontroller_setboxrect(t_object *controller, long flags, t_atom *box, t_symbol *rectsym,
                                   const double rect[4]) {
  Controller *x = asController(controller);
  if (!x || !box || !rectsym || !rect) return -1;
  t_atom atoms[7];
  atom_setsym(&atoms[0], rectsym);
  atom_setlong(&atoms[1], flags);
  atoms[2] = *box;
  for (int i = 0; i < 4; ++i) atom_setfloat(&atoms[3 + i], rect[i]);
  return methodSetboxrect(x, ps_setboxrect, 7, atoms);
}

t_zel_err jpatchercontroller_dosaveboxrects(t_object *controller, t_linklist *list, t_symbol *rectsym, long count,
                                            t_atom *boxes) {
  Controller *x = asController(controller);
  if (!x || !rectsym) return -1;
  if (!list && !x->opencommand) return -1;
  saveRects(x, list, rectsym, count, boxes);
  return 0;
}

// Call this after the box has changed and while a command is open: the old values come from the
// caller, the new ones are read from the box.
t_zel_err jpatchercontroller_finishmoveorsizebox(t_object *controller, t_object *box, t_symbol *rectsym,
                                                 const double oldrect[4], double oldfontsize) {
  Controller *x = asController(controller);
  if (!x || !x->opencommand || !box || !rectsym || !oldrect) return -1;
  const double fontsize = object_attr_getfloat(box, ps_fontsize);
  double now[4] = {0, 0, 0, 0};
  links::boxRect(box, rectsym, now);
  // Undo steps go to the head, so this one, recorded first, ends up behind the old font size. Both
  // lists therefore set the font size before the rectangle, and the rectangle has the last word on
  // the box's size.
  record(x, false, setboxrectInvocation(x, rectsym, 1, box, oldrect));
  if (oldfontsize > 0 && oldfontsize != fontsize) {
    // The first pass records the old size for undo, the second the present size for redo. An old
    // size of zero or less means that no font change is to be recorded.
    for (int pass = 0; pass < 2; ++pass) {
      t_object *moniker = monikerFor(x, box);
      if (!moniker) continue;
      t_atom atoms[5];
      atom_setsym(&atoms[0], ps_fontsize);
      atom_setlong(&atoms[1], -1);
      atom_setlong(&atoms[2], 1);
      atom_setfloat(&atoms[3], pass == 0 ? oldfontsize : fontsize);
      atom_setobj(&atoms[4], moniker);
      record(x, pass == 1, invocationOf(x, "setattr", 5, atoms));
    }
  }
  record(x, true, setboxrectInvocation(x, rectsym, 1, box, now));
  return 0;
}

t_zel_err jpatchercontroller_moveboxes(t_object *controller, long count, t_atom *boxes, t_symbol *rectsym, double dx,
                                       double dy) {
  Controller *x = asController(controller);
  if (!x || count <= 0 || !boxes || !rectsym) return -1;
  // The layout is name, dx, dy, then boxes, so two boxes make five atoms. The offsets are set as
  // floats because methodMoveboxes refuses other types.
  std::vector<t_atom> atoms((size_t)(3 + count));
  atom_setsym(&atoms[0], rectsym);
  atom_setfloat(&atoms[1], dx);
  atom_setfloat(&atoms[2], dy);
  for (long i = 0; i < count; ++i) atoms[(size_t)(3 + i)] = boxes[i];
  methodMoveboxes(x, ps_moveboxes, (long)atoms.size(), atoms.data());
  return 0;
}

// "bfixwidth" takes atoms (its rectangle's name or the view); a bare
// pointer would be read as a count and an atom array.
void jpatchercontroller_dofixwidth(t_object *box, t_object *view) {
  if (!box || !zgetfn(box, ps_bfixwidth)) return;
  t_atom which;
  if (view) {
    atom_setobj(&which, view);
    object_method_typed(box, ps_bfixwidth, 1, &which, nullptr);
    return;
  }
  // Without a view to choose the rectangle, the patching one is fitted first, and the presentation
  // one too if the box is in presentation.
  atom_setsym(&which, ps_patching_rect);
  object_method_typed(box, ps_bfixwidth, 1, &which, nullptr);
  if (!object_attr_getlong(box, ps_presentation)) return;
  atom_setsym(&which, ps_presentation_rect);
  object_method_typed(box, ps_bfixwidth, 1, &which, nullptr);
}

// Two invocations match when they set the same named rectangle of the same box. Flags and
// coordinates are left out, so moves of one box to x 10 and then x 40 match, while its patching
// and presentation rectangles stay apart.
long jpatchercontroller_match_setboxrect_invocation(t_object *existing, t_object *incoming) {
  auto *a = reinterpret_cast<Invocation *>(existing);
  auto *b = reinterpret_cast<Invocation *>(incoming);
  if (a->message != ps_setboxrect || b->message != ps_setboxrect || a->argcount <= 2 || b->argcount <= 2)
    return 0;
  if (!isSym(&a->arguments[0]) || atom_getsym(&a->arguments[0]) != atom_getsym(&b->arguments[0])) return 0;
  return jpatcher_compareboxatoms(nullptr, &a->arguments[2], &b->arguments[2]) ? 1 : 0;
}

void *jpatchercontroller_hash_setboxrect_invocation(t_object *invocation) {
  auto *x = reinterpret_cast<Invocation *>(invocation);
  if (!x || x->argcount < 3) return nullptr;
  Controller *c = asController(x->target);
  // The key uses the box found, not the atom naming it, so different atoms for one box give the
  // same key, as the match above requires. A box that is not found counts as zero, leaving the
  // rectangle name's address alone.
  t_object *box = c ? jpatcher_boxfromatom(c->patcher, &x->arguments[2]) : nullptr;
  return reinterpret_cast<void *>(reinterpret_cast<t_ptr_uint>(atom_getsym(&x->arguments[0])) +
                                  reinterpret_cast<t_ptr_uint>(box));
}

}  // extern "C"
