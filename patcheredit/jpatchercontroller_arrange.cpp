// Arrangement edits: lining up, aligning, distributing and snapping boxes,
// their drawing order and background membership, hiding, clicks and
// presentation, and shifting boxes so their connections run straight.
// Rectangles are recorded through "setboxrect", attributes through
// "setattr"; only the order edits record invocations of their own.

#include <cmath>
#include <string>
#include <vector>

#include "patcheredit/jpatchercontroller.h"
#include "patcheredit/jpatchercontroller_internal.h"
#include "patcheredit/patcheredit_links_internal.h"
#include "zel/host/symbols.h"

namespace zel::patcheredit {
namespace {

// One box being edited: the atom that names it as the caller sent it, and a working copy of its
// rectangle as x, y, width, height. Index at (0 or 1) is a position and index 2 + at the size on
// the same axis, which the distribute code relies on.
struct Placed {
  t_atom atom;
  double r[4];
};

// The boxes among the atoms that can be found, with their rectangles.
std::vector<Placed> placed(Controller *x, t_symbol *rectsym, long count, t_atom *boxes) {
  std::vector<Placed> out;
  for (long i = 0; i < count; ++i) {
    Placed p{boxes[i], {0, 0, 0, 0}};
    // A box without a rectangle is left out and the order of the rest is kept, so the result can
    // be shorter than count or empty.
    if (links::boxRect(resolve(x, &boxes[i]), rectsym, p.r)) out.push_back(p);
  }
  return out;
}

void setRect(Controller *x, t_symbol *rectsym, Placed &p) {
  jpatchercontroller_setboxrect(&x->ob, 1, &p.atom, rectsym, p.r);
}

// Takes the rectangle's name and at least two boxes. Boxes spread wider than they are tall form a
// row and share the leftmost box's y; otherwise they share the topmost box's x. With corners at
// (10, 50) and (200, 60) the spreads are 190 and 10, so both boxes get y 50.
long methodAlignboxes(Controller *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 3 || !isSym(&argv[0])) return 0;
  t_symbol *rectsym = atom_getsym(&argv[0]);
  jpatchercontroller_begintransaction_command(&x->ob, ps_lineup);
  std::vector<Placed> boxes = placed(x, rectsym, argc - 1, argv + 1);
  // The extremes start inverted, so the first box replaces them. With no boxes found both spreads
  // stay negative and equal, and the transaction closes without an edit.
  double minx = 1e10, maxx = -1e10, miny = 1e10, maxy = -1e10;
  for (const Placed &p : boxes) {
    minx = std::fmin(minx, p.r[0]), maxx = std::fmax(maxx, p.r[0]);
    miny = std::fmin(miny, p.r[1]), maxy = std::fmax(maxy, p.r[1]);
  }
  const bool row = maxx - minx > maxy - miny;
  double reference = 0;
  // The exact comparison is sound because the minimum was copied from one of these values. When
  // several boxes share it, the first in argument order gives the reference.
  for (const Placed &p : boxes)
    if (row ? p.r[0] == minx : p.r[1] == miny) {
      reference = row ? p.r[1] : p.r[0];
      break;
    }
  for (Placed &p : boxes) {
    p.r[row ? 1 : 0] = reference;
    setRect(x, rectsym, p);
  }
  jpatchercontroller_endtransaction(&x->ob);
  return 0;
}

long methodAlignspecific(Controller *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 4 || !isSym(&argv[0]) || !isSym(&argv[1])) return 0;
  t_symbol *rectsym = atom_getsym(&argv[0]);
  t_symbol *how = atom_getsym(&argv[1]);
  jpatchercontroller_begintransaction_submenu_command(&x->ob, ps_alignmenu, how);
  std::vector<Placed> boxes = placed(x, rectsym, argc - 2, argv + 2);
  // The common bounds are complete before any box moves, so each box is aligned to the original
  // extent and not to one that shifts during the loop. For centring, boxes at x 0 width 100 and x
  // 50 width 250 span 0 to 300, so they go to x 100 and x 25.
  double left = 1e10, top = 1e10, right = -1e10, bottom = -1e10;
  for (const Placed &p : boxes) {
    left = std::fmin(left, p.r[0]), top = std::fmin(top, p.r[1]);
    right = std::fmax(right, p.r[0] + p.r[2]), bottom = std::fmax(bottom, p.r[1] + p.r[3]);
  }
  for (Placed &p : boxes) {
    if (how == ps_align_left) p.r[0] = left;
    else if (how == ps_align_center) p.r[0] = (left + right) / 2 - p.r[2] / 2;
    else if (how == ps_align_right) p.r[0] = right - p.r[2];
    else if (how == ps_align_top) p.r[1] = top;
    else if (how == ps_align_middle) p.r[1] = (top + bottom) / 2 - p.r[3] / 2;
    else if (how == ps_align_bottom) p.r[1] = bottom - p.r[3];
    else continue;  // other alignments are not offered and change nothing
    setRect(x, rectsym, p);
  }
  jpatchercontroller_endtransaction(&x->ob);
  return 0;
}

long methodDistribute(Controller *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 5 || !isSym(&argv[0]) || !isSym(&argv[1])) return 0;
  t_symbol *rectsym = atom_getsym(&argv[0]);
  const bool across = atom_getsym(&argv[1]) == ps_distribute_horizontally;
  if (!across && atom_getsym(&argv[1]) != ps_distribute_vertically) return 0;
  // Sorting works on a copy, which leaves the caller's atoms in their order.
  std::vector<t_atom> order(argv + 2, argv + argc);
  jpatchercontroller_begintransaction_submenu_command(&x->ob, ps_distributemenu, atom_getsym(&argv[1]));
  if (across)
    links::sortBoxesByX(x->patcher, rectsym, (long)order.size(), order.data());
  else
    links::sortBoxesByY(x->patcher, rectsym, (long)order.size(), order.data());
  std::vector<Placed> boxes = placed(x, rectsym, (long)order.size(), order.data());
  const int at = across ? 0 : 1;
  double sum = 0, low = 1e10, high = -1e10;
  for (const Placed &p : boxes) {
    sum += p.r[2 + at];
    low = std::fmin(low, p.r[at]);
    high = std::fmax(high, p.r[at] + p.r[2 + at]);
  }
  // The free space is shared equally between neighbours. Boxes 20 wide at x 0, 50 and 180 span 200
  // and fill 60, so the gap is 140 / 2 = 70 and they land at 0, 90 and 180. The size test also
  // avoids dividing by zero for a single box.
  double gap = boxes.size() > 1 ? (high - low - sum) / (double)(boxes.size() - 1) : 0;
  // Boxes that together are longer than their span would give a negative gap, that is, overlaps.
  // With 0 they are packed edge to edge, and the last ones may end beyond the old extent.
  if (gap < 0) gap = 0;
  // The first box stays as the anchor. Each later position builds on the already updated one
  // before it, so the loop must run in sorted order.
  for (size_t i = 1; i < boxes.size(); ++i) {
    boxes[i].r[at] = boxes[i - 1].r[at] + boxes[i - 1].r[2 + at] + gap;
    setRect(x, rectsym, boxes[i]);
  }
  jpatchercontroller_endtransaction(&x->ob);
  return 0;
}

// Halves away from zero.
double nearestMultiple(double v, double step) { return step > 0 ? std::round(v / step) * step : v; }

long methodApplygrid(Controller *x, t_symbol *, long argc, t_atom *argv) {
  // Unlike the aligning methods, this one does nothing at all unless edits are being recorded.
  if (!recording(x) || argc < 4 || !isSym(&argv[0])) return 0;
  t_symbol *rectsym = atom_getsym(&argv[0]);
  const double sx = atom_getfloat(&argv[1]), sy = atom_getfloat(&argv[2]);
  const bool size = atom_getlong(&argv[3]) != 0;
  jpatchercontroller_begintransaction_localized(&x->ob, ps_applygrid);
  for (Placed &p : placed(x, rectsym, argc - 4, argv + 4)) {
    // With a step of 15, x 37 goes to 30 and 37.5 to 45. A step of 0 or less leaves that axis as
    // it is.
    p.r[0] = nearestMultiple(p.r[0], sx);
    p.r[1] = nearestMultiple(p.r[1], sy);
    if (size) {
      p.r[2] = nearestMultiple(p.r[2], sx);
      p.r[3] = nearestMultiple(p.r[3], sy);
    }
    setRect(x, rectsym, p);
  }
  jpatchercontroller_endtransaction(&x->ob);
  return 0;
}

// ---- drawing order ----
std::vector<t_atom> monikersOf(Controller *x, long argc, t_atom *argv) {
  // The monikers in the result belong to the caller, who has to free them; boxes that yield none
  // are skipped.
  std::vector<t_atom> out;
  for (long i = 0; i < argc; ++i)
    if (t_object *m = monikerFor(x, resolve(x, &argv[i]))) {
      t_atom a;
      atom_setobj(&a, m);
      out.push_back(a);
    }
  return out;
}

void sendToPatcher(Controller *x, t_symbol *message, long argc, t_atom *argv) {
  t_atom rv;
  object_method_typed(x->patcher, message, argc, argv, &rv);
}

// Gives the command name for the transaction. The two background messages have no shorter name
// here and use their own selector.
const char *orderCommand(t_symbol *message) {
  if (message == ps_bringtofront) return "bfront";
  if (message == ps_sendtoback) return "back";
  if (message == ps_bringforward) return "forward";
  if (message == ps_sendbackward) return "backward";
  return message->s_name;
}

// When nothing is being recorded, the message goes straight to the patcher with the atoms as
// given. Otherwise the old order is saved, the message is recorded for redo under its own
// selector, and then the patcher is told to make the change.
long reorder(Controller *x, t_symbol *message, long argc, t_atom *argv) {
  if (!recording(x)) {
    sendToPatcher(x, message, argc, argv);
    return 0;
  }
  jpatchercontroller_begintransaction_command(&x->ob, gensym(orderCommand(message)));
  // This has to come before the patcher gets the message, because it reads each box's current
  // neighbour.
  jpatchercontroller_savezorders(&x->ob, undoList(x), argc, argv);
  std::vector<t_atom> monikers = monikersOf(x, argc, argv);
  std::vector<t_atom> copies;
  for (t_atom &m : monikers) {
    t_atom c;
    // The invocation takes over the objects in its atoms, so it gets clones. The originals are
    // still needed for the message to the patcher and are freed after it.
    atom_setobj(&c, object_clone(static_cast<t_object *>(atom_getobj(&m))));
    if (atom_getobj(&c)) copies.push_back(c);
  }
  if (!copies.empty()) record(x, true, invocationOf(x, message->s_name, (long)copies.size(), copies.data()));
  // These two messages change background membership as well as order, so the old attribute values
  // are saved too, again before the change.
  if (message == ps_includebg || message == ps_excludebg)
    jpatchercontroller_saveattr(&x->ob, 0, argc, argv, ps_background);
  sendToPatcher(x, message, (long)monikers.size(), monikers.data());
  for (t_atom &m : monikers) freeobject(static_cast<t_object *>(atom_getobj(&m)));
  return jpatchercontroller_endtransaction(&x->ob);
}

// One method for the six order messages: the selector says which.
long methodReorder(Controller *x, t_symbol *s, long argc, t_atom *argv) { return reorder(x, s, argc, argv); }

// Puts back an order saved as pairs of a box and the box that followed it. It opens no transaction
// and records nothing itself.
long methodSetzorder(Controller *x, t_symbol *, long argc, t_atom *argv) {
  if (argc % 2) return -1;
  // Pairs that contradict each other never settle: one pass per pair, and one more.
  const long passes = argc / 2 + 1;
  // Placing one box can split a pair settled earlier, so passes repeat until one changes nothing.
  // From C B A with pairs (A, B) and (B, C), the first pass gives B C A, the second A B C, and the
  // third finds nothing to do.
  for (long pass = 0; pass < passes; ++pass) {
    bool changed = false;
    for (long i = 0; i + 1 < argc; i += 2) {
      t_object *box = resolve(x, &argv[i]);
      t_object *next = resolve(x, &argv[i + 1]);
      if (!box || links::nextBox(x->patcher, box) == next) continue;
      object_method(box, ps_orderbefore, next);
      changed = true;
    }
    if (!changed) break;
  }
  return 0;
}

// ---- attributes of many boxes ----
long setFlag(Controller *x, long argc, t_atom *argv, const char *command, const char *attr, long value) {
  jpatchercontroller_begintransaction_command(&x->ob, gensym(command));
  // The presentation rectangles are saved before the attribute is cleared, in a transaction nested
  // in the outer one, so they belong to the same edit.
  if (std::string(command) == "removefrompresentation" && recording(x)) {
    jpatchercontroller_begintransaction_localized(&x->ob, ps_saveboxrects);
    jpatchercontroller_dosaveboxrects(&x->ob, nullptr, ps_presentation_rect, argc, argv);
    jpatchercontroller_endtransaction(&x->ob);
  }
  t_atom v;
  atom_setlong(&v, value);
  const long result = jpatchercontroller_setattr(&x->ob, argc, argv, gensym(attr), -1, 1, &v);
  jpatchercontroller_endtransaction(&x->ob);
  return result;
}

// Ties a message to the attribute it sets and the value it gives. The message text also serves as
// the transaction's command name.
struct Flag {
  const char *message;
  const char *attr;
  long value;
};

const Flag kFlags[] = {
    {"hide", "hidden", 1},           {"show", "hidden", 0},
    {"ignoreclick", "ignoreclick", 1}, {"respondtoclick", "ignoreclick", 0},
    {"addtopresentation", "presentation", 1}, {"removefrompresentation", "presentation", 0},
};

// One method for the six flag messages: the selector says which.
long methodFlag(Controller *x, t_symbol *s, long argc, t_atom *argv) {
  // Symbols are unique per string, so comparing pointers is enough.
  for (const Flag &f : kFlags)
    if (s == gensym(f.message)) return setFlag(x, argc, argv, f.message, f.attr, f.value);
  return -1;
}

// ---- connections ----
double ioCentre(t_object *box, long index, bool outlet, double boxX) {
  // The placement is relative to the box's left edge: a box at x 100 with an outlet at offset 10
  // and width 8 gives 114.
  double r[4] = {0, 0, 0, 0};
  links::ioPlacement(box, index, outlet, r);
  return boxX + r[0] + r[2] / 2;
}

void shiftBox(Controller *x, t_object *box, double dx) {
  double r[4];
  // The rectangle is read afresh, so a shift made for an earlier cord in the same run is included.
  if (!links::boxRect(box, ps_patching_rect, r)) return;
  r[0] += dx;
  t_atom a;
  atom_setobj(&a, box);
  jpatchercontroller_setboxrect(&x->ob, 1, &a, ps_patching_rect, r);
}

long methodAlignconnections(Controller *x, t_symbol *, long argc, t_atom *argv) {
  // The temporary marks of this run get their own level, cleared at the start. It must be popped
  // on the way out, so the code in between has no early return.
  jpatcher_box_pushtemp(x->patcher);
  jpatcher_box_cleartemp(x->patcher);
  long n = 0;
  t_atom *cords = nullptr;
  const t_zel_err err = jpatcher_getfullyconnectedlines(x->patcher, argc, argv, &n, &cords);
  bool opened = false;
  for (long i = 0; i < n; ++i) {
    auto *cord = static_cast<t_object *>(atom_getobj(&cords[i]));
    const long outlet = (long)object_attr_getlong(cord, ps_outletnum);
    const long inlet = (long)object_attr_getlong(cord, ps_inletnum);
    // A cord counts when it uses the first outlet or the first inlet; others are not straightened.
    if (outlet != 0 && inlet != 0) continue;
    auto *a = static_cast<t_object *>(object_attr_getobj(cord, ps_box1));
    auto *b = static_cast<t_object *>(object_attr_getobj(cord, ps_box2));
    double ra[4], rb[4];
    if (!links::boxRect(a, ps_patching_rect, ra) || !links::boxRect(b, ps_patching_rect, rb)) continue;
    // The distance the destination must move for both ends to share one x. An outlet centred at
    // 120 and an inlet at 105 give 15: the destination moves by 15, or the source by -15.
    const double delta = ioCentre(a, outlet, true, ra[0]) - ioCentre(b, inlet, false, rb[0]);
    // Opened at the first usable cord, so a selection without one leaves no empty transaction.
    if (!opened) jpatchercontroller_begintransaction_command(&x->ob, ps_lineupconnections);
    opened = true;
    // A cord into the first inlet moves its destination, any other its source. The box that stays
    // is marked, and later cords skip moving a marked box, so a cord already straightened is not
    // bent by shifting its fixed end.
    if (inlet == 0) {
      if (jpatcher_box_checktemp(x->patcher, b)) continue;
      jpatcher_box_settemp(x->patcher, a, 1);
      shiftBox(x, b, delta);
    } else {
      if (jpatcher_box_checktemp(x->patcher, a)) continue;
      jpatcher_box_settemp(x->patcher, b, 1);
      shiftBox(x, a, -delta);
    }
  }
  sysmem_freeptr(cords);
  if (opened) jpatchercontroller_endtransaction(&x->ob);
  jpatcher_box_poptemp(x->patcher);
  return err;
}

}  // namespace

// Every method is registered with the selector and raw atoms as arguments, which lets one function
// serve several messages. The names must match those given to recorded invocations, such as
// "setzorder", or undo and redo would not find their method.
void addArrangementEdits(t_class *c) {
  struct Edit {
    const char *name;
    method fn;
  };
  const Edit edits[] = {
      {"alignboxes", asMethod(methodAlignboxes)},
      {"alignboxes_specific", asMethod(methodAlignspecific)},
      {"distribute", asMethod(methodDistribute)},
      {"applygrid", asMethod(methodApplygrid)},
      {"setzorder", asMethod(methodSetzorder)},
      {"bringtofront", asMethod(methodReorder)},
      {"sendtoback", asMethod(methodReorder)},
      {"bringforward", asMethod(methodReorder)},
      {"sendbackward", asMethod(methodReorder)},
      {"includebg", asMethod(methodReorder)},
      {"excludebg", asMethod(methodReorder)},
      {"hide", asMethod(methodFlag)},
      {"show", asMethod(methodFlag)},
      {"ignoreclick", asMethod(methodFlag)},
      {"respondtoclick", asMethod(methodFlag)},
      {"addtopresentation", asMethod(methodFlag)},
      {"removefrompresentation", asMethod(methodFlag)},
      {"alignconnections", asMethod(methodAlignconnections)},
  };
  for (const Edit &e : edits) class_addmethod(c, e.fn, e.name, atomtype_gimme, 0);
}

}  // namespace zel::patcheredit

using namespace zel::patcheredit;

extern "C" {

// Records each box's current successor as a "setzorder" invocation, so call it before the order
// changes. Boxes that cannot be found are skipped.
t_zel_err jpatchercontroller_savezorders(t_object *controller, t_linklist *list, long count, t_atom *boxes) {
  Controller *x = asController(controller);
  if (!x || !list) return -1;
  std::vector<t_atom> pairs;
  for (long i = 0; i < count; ++i) {
    t_object *box = resolve(x, &boxes[i]);
    if (!box) continue;
    t_object *next = links::nextBox(x->patcher, box);
    t_atom a[2];
    // Both boxes are stored by id and not by pointer; the last box, which has no successor, is
    // paired with ps_.
    atom_setsym(&a[0], jbox_get_id(box));
    atom_setsym(&a[1], next ? jbox_get_id(next) : ps_);
    pairs.push_back(a[0]);
    pairs.push_back(a[1]);
  }
  t_object *inv = invocationOf(x, "setzorder", (long)pairs.size(), pairs.data());
  if (!inv) return -1;
  // The do list grows at its end, in the order of the edits. Any other list gets the invocation at
  // its front, so the newest comes first and edits are reversed last to first.
  if (list == doList(x))
    linklist_append(list, inv);
  else
    linklist_insertindex(list, inv, 0);
  return 0;
}

}  // extern "C"
