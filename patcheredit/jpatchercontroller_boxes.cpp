// New, removed and replaced boxes as edits. New boxes are placed (into
// view, to the offset point, clear of other boxes), connected to the
// selection and recorded as a "removeobjects" undo and a "newobjects" redo
// of their saved dictionaries with the cords that touch them; a removal
// records the reverse, and a replacement records the old boxes' re-creation
// behind a removal of the new ones, which keep the old ids.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "zel/host/jbox.h"
#include "zel/host/jpatcher.h"
#include "patcheredit/patcher_walk.h"
#include "patcheredit/jinlet.h"
#include "patcheredit/jpatcher_geometry.h"
#include "patcheredit/jpatchercontroller.h"
#include "patcheredit/jpatchercontroller_boxes.h"
#include "patcheredit/jpatchercontroller_internal.h"
#include "patcheredit/patcheredit_links_internal.h"
#include "zel/objdata.h"
#include "zel/prototype.h"
#include "zel/host/dictionary.h"
#include "zel/host/dispatch.h"
#include "zel/host/sysmem_region.h"
#include "zel/host/symbols.h"
#include "zel/jgraphics_color.h"
#include "zel/jpatcher_document.h"
#include "zel/jpatchline.h"
#include "zel/msg_stack.h"

namespace zel::patcheredit {
namespace {

namespace nb = links;

// Creates, removes and replaces boxes of a patcher and writes the records that undo and redo these
// edits. For new boxes the patcher's log of new objects gathers what was made; processnewobjects
// then reads the log and selects, sizes, places, connects and finally records. Removal and
// replacement save the boxes first, while they still exist, and then change the patcher. The
// selection kept on the controller must be captured before new boxes get selected, because
// autoconnect works from it. The flag bits steer the steps and travel inside the saved newobjects
// records.
constexpr long kFront = 0x1;
// Asks for scrolling while recording; outside recording and restoring intoView scrolls without it.
constexpr long kScroll = 0x2;
// Left out of the redo record, because the saved dictionaries already hold the final places.
constexpr long kToOffset = 0x4;
constexpr long kFixWidth = 0x8;
constexpr long kSelect = 0x10;
constexpr long kAvoid = 0x20;
constexpr long kIntoView = 0x40;
// Set by methodReplace, which writes its own records and would otherwise get a second set from
// processnewobjects.
constexpr long kNoRecord = 0x200;
// Needs a selection captured before the boxes are made; without one autoconnect returns at once.
constexpr long kConnect = 0x400;
constexpr long kRecent = 0x800;

// Edits of this many boxes or more make their records in a region: about
// as many bytes of records as a document read in one.
constexpr long kRegionFromBoxes = 200;

// Collision avoidance gives up past this shift.
constexpr double kMaxAvoidShift = 500;

// Gives the object in the atom, or null for a null pointer or an atom of another type. It does not
// look at what the object is: callers also use it for dictionaries and cords.
t_object *boxAt(t_atom *a) { return a && a->a_type == atomtype_obj ? static_cast<t_object *>(atom_getobj(a)) : nullptr; }

// A transaction opened only when recording, ended once.
class Transaction {
 public:
  // Whether to open is decided once and kept in open_, so a begin is matched by an end even if the
  // recording state changes in between.
  Transaction(Controller *x, const char *key) : x_(x), open_(recording(x)) {
    if (open_) jpatchercontroller_begintransaction_localized(&x->ob, gensym(key));
  }
  // Covers the early returns, such as a removal that could not save its boxes. After an explicit
  // end() this does nothing, since open_ is already false.
  ~Transaction() { end(); }
  long end() {
    if (!open_) return 0;
    open_ = false;
    return jpatchercontroller_endtransaction(&x_->ob);
  }
  // A copy would carry open_ with it and end the same transaction twice.
  Transaction(const Transaction &) = delete;
  Transaction &operator=(const Transaction &) = delete;

 private:
  Controller *x_;
  bool open_;
};

// Atoms that yield no moniker are dropped, so the result can be shorter than count and may be
// empty; createRemoveobjectsInvocation tests for that.
std::vector<t_atom> monikersOf(Controller *x, long count, t_atom *boxes) {
  std::vector<t_atom> out;
  for (long i = 0; i < count; ++i)
    if (t_object *m = monikerFor(x, resolve(x, boxes + i))) {
      t_atom a;
      atom_setobj(&a, m);
      out.push_back(a);
    }
  return out;
}

// Moves the boxes by an offset through the patcher's own message: rectangle name, dx, dy, then the
// boxes. A zero move sends nothing.
void moveBoxes(Controller *x, t_symbol *rectsym, double dx, double dy, long count, t_atom *boxes) {
  if (dx == 0 && dy == 0) return;
  std::vector<t_atom> args((size_t)(3 + count));
  atom_setsym(&args[0], rectsym);
  atom_setfloat(&args[1], dx);
  atom_setfloat(&args[2], dy);
  std::copy(boxes, boxes + count, args.begin() + 3);
  t_atom rv;
  object_method_typed(x->patcher, ps_moveboxes, (long)args.size(), args.data(), &rv);
}

// Pointers and counts are cleared together, so a second call is harmless and autoconnect cannot
// read a freed list.
void freeSelection(Controller *x) {
  sysmem_freeptr(x->savedselectedboxes);
  sysmem_freeptr(x->savedselectedlines);
  x->savedselectedboxes = x->savedselectedlines = nullptr;
  x->savedselectedboxcount = x->savedselectedlinecount = 0;
}

bool isEditableClass(t_object *box) {
  t_symbol *c = object_classname(box);
  return c == ps_newobj || c == ps_message || c == ps_comment;
}

// ---- placing ----

void intoView(Controller *x, t_object *view, long flags, long count, t_atom *boxes) {
  // Outside recording the view follows the boxes even without kScroll. During a restore neither
  // scrolling nor moving into view takes place, so undo and redo put boxes back where they were.
  const bool scroll = !restoring(x) && ((flags & kScroll) || !recording(x));
  const bool visible = (flags & kIntoView) && !restoring(x);
  // Placing at the offset point is the model's; showing needs a view.
  if (!(flags & kToOffset) && (!view || !(scroll || visible))) return;
  t_symbol *rectsym = zel::patcheredit::rectSymForView(view);
  t_rect span{0, 0, 0, 0};
  // The span is the rectangle around the boxes as a group, so the moves below shift them together
  // and keep their arrangement.
  jpatcher_boxspan(x->patcher, view, count, boxes, &span);
  t_rect vis{0, 0, 0, 0};
  if (view && visible && nb::view_visiblecanvasrect(view, &vis)) {
    if (x->pasteoffsetx > vis.x + vis.width - 50 || x->pasteoffsety > vis.y + vis.height - 50) {
      x->pasteoffsetx = 15;
      x->pasteoffsety = 15;
    }
    // A box whose height is not laid out yet still has its place.
    t_rect probe = span;
    if (probe.width < 1) probe.width = 1;
    if (probe.height < 1) probe.height = 1;
    // Boxes that already show, even partly, stay where they are. Only a span wholly outside the
    // visible part is brought in.
    if (!jgraphics_rectintersectsrect(&probe, &vis)) {
      // Puts the span's corner at the paste offset inside the visible part. With the view at x
      // 500, an offset of 15 and a span at 20, dx is 495 and the boxes land at 515.
      const double dx = vis.x + x->pasteoffsetx - span.x, dy = vis.y + x->pasteoffsety - span.y;
      moveBoxes(x, rectsym, dx, dy, count, boxes);
      // The span is moved along by hand, because the offset step and the scrolling below both work
      // from it.
      span.x += dx;
      span.y += dy;
    }
  }
  if (flags & kToOffset) {
    // The offset point overrides the placing above: the move is taken from where the span now is,
    // so its corner ends exactly on the point.
    double at[2] = {0, 0};
    jpatcher_getoffset(x->patcher, at);
    moveBoxes(x, rectsym, at[0] - span.x, at[1] - span.y, count, boxes);
    span.x = at[0];
    span.y = at[1];
  }
  if (view && scroll) nb::view_scrollviewtoshow(view, &span);
}

}  // namespace

void releaseCapturedSelection(Controller *x) { freeSelection(x); }

void captureSelection(Controller *x) {
  // Drops an earlier capture first, so capturing twice does not lose the first arrays.
  freeSelection(x);
  // Without a view the counts stay 0, which autoconnect takes as nothing to connect to.
  if (!x->view) return;
  x->savedselectedboxcount = nb::view_selection(x->view, "selectedboxes", &x->savedselectedboxes);
  x->savedselectedlinecount = nb::view_selection(x->view, "selectedlines", &x->savedselectedlines);
}

// Shifts the boxes right, as a group, until they clear the others. The test rectangle is 3 wider
// on each side: a span at 100 is tested from 97, and if the colliding box ends at 140 the shift is
// 43, so the span lands at 143 with a gap of 3.
void movetoavoidcollision(Controller *x, t_object *view, long count, t_atom *boxes) {
  t_symbol *rectsym = zel::patcheredit::rectSymForView(view);
  t_rect span{0, 0, 0, 0};
  jpatcher_boxspan(x->patcher, view, count, boxes, &span);
  t_rect test{span.x - 3, span.y - 3, span.width + 6, span.height + 6};
  const double startx = test.x;
  std::vector<t_object *> others;
  // The patcher's temporary marks tell the moved boxes from the others, which must not include
  // them or they would collide with themselves. Push and pop keep marks that a caller may be
  // using.
  jpatcher_box_pushtemp(x->patcher);
  jpatcher_box_cleartemp(x->patcher);
  jpatcher_box_marktemp(x->patcher, count, boxes);
  for (t_object *b : zel::patcheredit::boxesInOrder(x->patcher))
    if (!jpatcher_box_checktemp(x->patcher, b)) others.push_back(b);
  jpatcher_box_poptemp(x->patcher);
  double shift = 0;
  for (;;) {
    // Starts below any real coordinate, so the first hit sets it. The loop then finds the right
    // edge reaching furthest among the boxes hit.
    double right = -1e300;
    bool hit = false;
    for (t_object *b : others) {
      t_rect r;
      if (!zel::patcheredit::boxRectForView(b, view, &r) || !jgraphics_rectintersectsrect(&r, &test)) continue;
      hit = true;
      right = std::max(right, r.x + r.width);
    }
    if (!hit) break;
    // A colliding span that does not move the rectangle (touching edges,
    // boxes of no width) would repeat for ever: stop without progress.
    if (right <= test.x) break;
    // The rectangle jumps past the boxes hit and is tested again, since the new place may touch
    // others that were clear before.
    test.x = right;
    shift = test.x - startx;
    // Past the limit the shift is dropped altogether, so the boxes stay where they were, not
    // somewhere far off.
    if (shift > kMaxAvoidShift) {
      shift = 0;
      break;
    }
  }
  if (shift != 0) moveBoxes(x, rectsym, shift, 0, count, boxes);
}

namespace {

// Rounds to the nearest grid line, away from zero at the midpoint. With a grid of 15, 23 becomes
// 30.5 and then 30, and -23 becomes -30.5 and then -30. The caller makes sure g is above 0, as
// fmod needs.
double snapToGrid(double v, double g) {
  v += v > 0 ? g / 2 : -g / 2;
  return v - std::fmod(v, g);
}

bool canConnect(t_object *source, long outlet, t_object *destination, long inlet) {
  return jbox_outletcanconnecttoinlet(destination, source, outlet, inlet) != 0;
}

// A pair that cannot be connected is passed over without a word, so callers may offer connections
// that turn out not to fit.
void connect(Controller *x, t_object *source, long outlet, t_object *destination, long inlet) {
  if (canConnect(source, outlet, destination, inlet))
    jpatcher_connectobj(x->patcher, source, outlet, destination, inlet, 0, 0, 0);
}

// The horizontal place of an inlet or outlet, which autoconnect uses to set two of them one above
// the other.
double ioLeft(t_object *box, long index, bool outlet) {
  double r[4] = {0, 0, 0, 0};
  nb::ioPlacement(box, index, outlet, r);
  return r[0];
}

// Joins the first new box to the captured selection. One selected box may place it by the pointer,
// several boxes are connected by their height, and a lone cord is split to take it in. Other
// selections leave everything as it is.
void autoconnect(Controller *x, t_object *view, long count, t_atom *boxes) {
  const bool oneBox = x->savedselectedboxcount == 1;
  const bool oneCord = x->savedselectedboxcount == 0 && x->savedselectedlinecount == 1;
  if (count < 1 || !(oneBox || oneCord)) return;
  double grid[2] = {0, 0};
  object_attr_getdouble_array(x->patcher, ps_gridsize, 2, grid);
  // The space between the two boxes is the vertical grid step, but at most 10.
  const double gap = std::min(grid[1], 10.0);
  t_object *n = boxAt(boxes);
  t_symbol *rectsym = zel::patcheredit::rectSymForView(view);
  if (oneBox && nb::autoconnectUsesMouse()) {
    t_object *s = boxAt(x->savedselectedboxes);
    t_rect R, Q;
    if (!s || !zel::patcheredit::boxRectForView(s, view, &R) || !zel::patcheredit::boxRectForView(n, view, &Q)) return;
    double px = 0, py = 0;
    nb::pointerOnCanvas(view, &px, &py);
    t_object *source = nullptr, *destination = nullptr;
    long outlet = 0, inlet = 0;
    // The pointer in the upper half of the selected box puts the new one above, feeding the inlet
    // nearest to the pointer; in the lower half it goes below and is fed by the nearest outlet.
    if (py < R.y + R.height / 2) {
      t_object *found = nullptr;
      jpatcher_nearestinlet(x->patcher, view, 1, x->savedselectedboxes, &found, &inlet, px, py);
      source = n;
      destination = s;
      if (Q.height == 0) Q.height = 25;
      Q.y = R.y - Q.height - gap;
      // Lines up the new box's first outlet with the chosen inlet: with R.x 100, the inlet at 20
      // and the outlet at 0, the box goes to 120.
      Q.x = R.x + ioLeft(s, inlet, false) - ioLeft(n, 0, true);
    } else {
      t_object *found = nullptr;
      jpatcher_nearestoutlet(x->patcher, view, 1, x->savedselectedboxes, &found, &outlet, px, py);
      source = s;
      destination = n;
      Q.y = R.y + R.height + gap;
      Q.x = R.x + ioLeft(s, outlet, true) - ioLeft(n, 0, false);
    }
    // Only the height is snapped. Snapping x as well would undo the alignment of inlet and outlet.
    if (nb::view_gridsnap(view) && grid[1] > 0) Q.y = snapToGrid(Q.y, grid[1]);
    const double q[4] = {Q.x, Q.y, Q.width, Q.height};
    nb::setBoxRect(n, rectsym, q);
    connect(x, source, outlet, destination, inlet);
    return;
  }
  if (oneBox || x->savedselectedboxcount > 0) {
    for (long i = 0; i < x->savedselectedboxcount; ++i) {
      t_object *b = boxAt(x->savedselectedboxes + i);
      t_rect rn, rb;
      if (!b || b == n || !zel::patcheredit::boxRectForView(n, view, &rn) || !zel::patcheredit::boxRectForView(b, view, &rb)) continue;
      // The higher box feeds the lower one, first outlet to first inlet. At equal heights the
      // selected box is the source.
      if (rn.y < rb.y)
        connect(x, n, 0, b, 0);
      else
        connect(x, b, 0, n, 0);
    }
    return;
  }
  t_object *cord = boxAt(x->savedselectedlines);
  // The cord was captured before the new boxes were made, so it is checked for being alive before
  // its ends are read.
  if (!cord || object_isnogood(cord)) return;
  t_object *a = jpatchline_get_box1(cord), *d = jpatchline_get_box2(cord);
  const long o = jpatchline_get_outletnum(cord), i = jpatchline_get_inletnum(cord);
  // Both halves must be possible before the cord is touched; otherwise the old connection would be
  // cut with nothing whole to replace it.
  if (!canConnect(a, o, n, 0) || !canConnect(n, 0, d, i)) return;
  // Fetched while the cord still exists, like its ends and its outlet and inlet numbers. Both new
  // cords take this formatting, and it is freed at the end after its last use.
  t_dictionary *format = jpatchline_getformatting(cord);
  t_rect ra, rd, rn;
  zel::patcheredit::boxRectForView(a, view, &ra);
  zel::patcheredit::boxRectForView(d, view, &rd);
  zel::patcheredit::boxRectForView(n, view, &rn);
  // Halfway between the tops of the two ends: for 100 and 200 the new box goes to 150. The
  // alignment and distribution below then settle the place.
  const double q[4] = {rn.x, ra.y + (rd.y - ra.y) / 2, rn.width, rn.height};
  nb::setBoxRect(n, rectsym, q);
  t_atom c;
  atom_setobj(&c, cord);
  // Goes through the controller's own removal, not straight to the patcher, so the cord's removal
  // is treated as an edit as well.
  jpatchercontroller_removelines(&x->ob, 1, &c);
  jpatcher_connectobj_withlineformat(x->patcher, a, o, n, 0, format);
  jpatcher_connectobj_withlineformat(x->patcher, n, 0, d, i, format);
  t_atom two[2], three[5];
  atom_setobj(two, a);
  atom_setobj(two + 1, n);
  object_method_typed(&x->ob, ps_alignconnections, 2, two, nullptr);
  atom_setsym(three, ps_patching_rect);
  atom_setsym(three + 1, ps_distribute_vertically);
  atom_setobj(three + 2, a);
  atom_setobj(three + 3, n);
  atom_setobj(three + 4, d);
  object_method_typed(&x->ob, ps_distribute, 5, three, nullptr);
  if (format) freeobject(reinterpret_cast<t_object *>(format));
}

// Puts new boxes on a list of those still waiting for their loadbang; it sends none itself.
// Nothing is queued when the setting is off or a workspace is being restored.
void queueLoadbangs(Controller *x, long count, t_atom *boxes) {
  if (!nb::loadbangOnPaste() || nb::insideWorkspaceRestore()) return;
  if (!x->pendingloadbangs) x->pendingloadbangs = atomarray_new(0, nullptr);
  if (!x->pendingloadbangs) return;
  for (long i = 0; i < count; ++i) {
    t_object *b = boxAt(boxes + i);
    if (!b) continue;
    t_object *o = jbox_get_object(b);
    t_symbol *space = o && object_class(o) ? ps_box : ps_nobox;
    // Attaches the controller to the box while it waits. The name space depends on whether the box
    // holds an object with a class, and a later detach has to use the same one.
    object_attach_byptr_register(&x->ob, b, space);
  }
  atomarray_appendatoms(x->pendingloadbangs, count, boxes);
}

// Ends a command's cached log text after its lists changed.
void changed(Command *c) {
  if (c) dropJson(c);
}

}  // namespace

// ---- saving boxes ----

t_object *createNewobjectsInvocation(Controller *x, long flags, long count, t_atom *boxes) {
  t_object *p = x->patcher;
  // The records of a large edit are made at once and go at once, with
  // their command: they are carved from chunks, as a large document's.
  zel::sysmem::Region region(count >= kRegionFromBoxes);
  // Marks the boxes to save, so the walk below can go through the whole patcher in order and still
  // pick just these.
  jpatcher_box_pushtemp(p);
  jpatcher_box_cleartemp(p);
  jpatcher_box_marktemp(p, count, boxes);
  std::vector<t_atom> args(1);
  atom_setlong(&args[0], flags);
  const std::vector<t_object *> order = zel::patcheredit::boxesInOrder(p);
  // Boxes written together are mostly alike: each takes room for as many
  // keys as the one before it wrote. The records are the editor's alone
  // (main thread), so they take no locks, as a document's read ones.
  t_atom_long room = 0;
  // Walks from the last box to the first, so the neighbour that a record names in orderbefore
  // exists by the time the record is made. With order A, B, C and A and B to save, the list is B
  // before C, then A before B.
  for (size_t k = order.size(); k-- > 0;) {
    t_object *b = order[k];
    if (!jpatcher_box_checktemp(p, b)) continue;
    t_dictionary *d = zel::dictionary::newReadonlyWithRoom(room);
    t_dictionary *entry = zel::dictionary::newReadonlyWithRoom(1);
    if (!d || !entry) {
      if (d) freeobject(reinterpret_cast<t_object *>(d));
      if (entry) freeobject(reinterpret_cast<t_object *>(entry));
      continue;
    }
    jbox_appendtodictionary(b, d);
    // Whatever order entries the box wrote itself are removed, so the ones set below are the only
    // ones.
    dictionary_deleteentry(d, ps_orderbefore);
    dictionary_deleteentry(d, ps_orderfront);
    if (k + 1 < order.size())
      dictionary_appendsym(d, ps_orderbefore, jbox_get_id(order[k + 1]));
    else
      dictionary_appendlong(d, ps_orderfront, 1);
    // The count of this record is the room given to the next; it is a hint for size and does not
    // limit the entries.
    room = dictionary_getentrycount(d);
    dictionary_appenddictionary(entry, ps_box, reinterpret_cast<t_object *>(d));
    t_atom a;
    atom_setobj(&a, entry);
    args.push_back(a);
  }
  jpatcher_box_poptemp(p);
  // Flags alone, with no box behind them, are no edit. The null tells saveBoxes to give up and
  // refreshBoxes to do nothing.
  if (args.size() < 2) return nullptr;
  return invocationOf(x, "newobjects", (long)args.size(), args.data());
}

t_object *createRemoveobjectsInvocation(Controller *x, long refresh, long count, t_atom *boxes) {
  // The boxes' monikers are records of the command as well.
  zel::sysmem::Region region(count >= kRegionFromBoxes);
  std::vector<t_atom> args;
  // A negative refresh writes no leading number, and methodRemoveobjects then takes its default of
  // refreshing. Replacement passes 0 to turn that off.
  if (refresh >= 0) {
    t_atom a;
    atom_setlong(&a, refresh);
    args.push_back(a);
  }
  std::vector<t_atom> m = monikersOf(x, count, boxes);
  if (m.empty()) return nullptr;
  args.insert(args.end(), m.begin(), m.end());
  return invocationOf(x, "removeobjects", (long)args.size(), args.data());
}

// Saves the boxes, and with them the cords that touch them, at the right end of a list: appended
// to the do list, put at the head of another. It reads live boxes and cords, so a removal must
// call it before anything is deleted.
long saveBoxes(Controller *x, Command *command, t_linklist *list, long flags, long count, t_atom *boxes,
               bool withcords) {
  if (!command || !list) return -1;
  t_object *lines = nullptr;
  if (withcords) {
    long n = 0;
    t_atom *cords = nullptr;
    if (jpatcher_getsemiconnectedlines(x->patcher, count, boxes, &n, &cords) == 0 && n > 0)
      lines = jpatchercontroller_create_newlines_invocation(&x->ob, n, cords);
    sysmem_freeptr(cords);
  }
  t_object *made = createNewobjectsInvocation(x, flags, count, boxes);
  if (!made) {
    // Cords without their boxes would have nothing to attach to, so their record is dropped along
    // with the failed one.
    if (lines) freeobject(lines);
    return -1;
  }
  if (list == command->do_invocations) {
    // The boxes come before their cords, since a cord can only be made once both its ends exist.
    linklist_append(list, made);
    if (lines) linklist_append(list, lines);
  } else {
    // Inserting at the head reverses the order of the calls: the cords go in first so that the
    // boxes end up in front of them.
    if (lines) linklist_insertindex(list, lines, 0);
    linklist_insertindex(list, made, 0);
  }
  changed(command);
  return 0;
}

namespace {

// ---- refreshing saved boxes ----

long matchNewobjects(Invocation *a, Invocation *b) {
  if (a->message != ps_newobjects || b->message != ps_newobjects || a->argcount != b->argcount) return 0;
  for (long i = 0; i < a->argcount; ++i) {
    t_object *da = boxAt(a->arguments + i), *db = boxAt(b->arguments + i);
    if (!da || !db || object_classname(da) != ps_dictionary || object_classname(db) != ps_dictionary)
      continue;
    t_object *ba = nullptr, *bb = nullptr;
    t_symbol *ia = nullptr, *ib = nullptr;
    if (dictionary_getdictionary(reinterpret_cast<t_dictionary *>(da), ps_box, &ba) != KERR_NONE || !ba ||
        dictionary_getdictionary(reinterpret_cast<t_dictionary *>(db), ps_box, &bb) != KERR_NONE || !bb)
      return 0;
    if (dictionary_getsym(reinterpret_cast<t_dictionary *>(ba), ps_id, &ia) != KERR_NONE ||
        dictionary_getsym(reinterpret_cast<t_dictionary *>(bb), ps_id, &ib) != KERR_NONE || !ia || ia != ib)
      return 0;
  }
  return 1;
}

// Replaces or adds the saved form of boxes that a replayed command is about to remove. Edits made
// to them outside the recorded steps thereby survive the next undo or redo.
void refreshBoxes(Controller *x, Command *command, bool intodo, long count, t_atom *boxes) {
  if (!command) return;
  t_object *fresh = createNewobjectsInvocation(x, kSelect, count, boxes);
  if (!fresh) return;
  auto *inv = reinterpret_cast<Invocation *>(fresh);
  t_linklist *list = intodo ? command->do_invocations : command->undo_invocations;
  const long n = (long)linklist_getsize(list);
  for (long i = 0; i < n; ++i) {
    auto *old = static_cast<Invocation *>(linklist_getindex(list, i));
    if (!old || !matchNewobjects(old, inv)) continue;
    if (intodo) {
      // The do list takes the boxes' state of now.
      std::swap(old->argcount, inv->argcount);
      // The saved record keeps its place in the list and only its arguments change. The old ones
      // move into fresh and leave with it.
      std::swap(old->arguments, inv->arguments);
      changed(command);
    }
    // A matching record in the undo list is kept as it was, so the fresh one is not needed there.
    freeobject(fresh);
    return;
  }
  if (intodo)
    linklist_append(list, fresh);
  else
    linklist_insertindex(list, fresh, 0);
  changed(command);
}

// ---- the messages ----

long methodNewobjects(Controller *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 1) return -1;
  const long flags = (long)atom_getlong(argv);
  // Has to come before the boxes are made, as processnewobjects clears the selection to select the
  // new ones.
  if (flags & kConnect) captureSelection(x);
  Transaction tx(x, argc - 1 < 2 ? "insertobject" : "insertobjects");
  jpatcher_beginlognewobjects_sized(x->patcher, argc - 1);
  for (long i = 1; i < argc; ++i) {
    t_atom rv;
    atom_setobj(&rv, nullptr);
    jpatcher_newobject(x->patcher, 1, argv + i, &rv);
  }
  // Runs while both the transaction and the log are open: it reads the new boxes from the log and
  // records them into the command.
  jpatchercontroller_processnewobjects(&x->ob, x->view, flags);
  freeSelection(x);
  // With keepnewobjects set the log stays open, so createobject can still read which box was made;
  // that function then closes it.
  if (!x->keepnewobjects) jpatcher_endlognewobjects(x->patcher);
  if (recording(x)) return tx.end();
  return x->keepnewobjects ? -1 : 0;
}

// Removes boxes, taking an optional leading number that turns refreshing of saved records on or
// off. It gathers the boxes, saves them in the open command or refreshes the command being
// replayed, and only then has the patcher remove them.
long methodRemoveobjects(Controller *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 1) return -1;
  bool refresh = true;
  if (argv[0].a_type == atomtype_long) {
    refresh = atom_getlong(argv) != 0;
    ++argv;
    --argc;
  }
  if (argc < 1) return -1;
  const char *name = argc <= 1 ? "removeobject" : "removeobjects";
  std::vector<t_atom> boxes;
  for (long i = 0; i < argc; ++i)
    if (t_object *b = resolve(x, argv + i)) {
      t_atom a;
      atom_setobj(&a, b);
      boxes.push_back(a);
    }
  // The whole list is checked before anything changes. One object in use by the debugger stops the
  // removal of all boxes and leaves no transaction open.
  for (t_atom &a : boxes) {
    t_object *o = jbox_get_object(boxAt(&a));
    if (o && msg_stack_contains_object(o)) {
      object_error(o, "%s: object in use by debugger", nb::localizedTransaction(gensym(name)));
      return 0;
    }
  }
  if (boxes.empty()) return -1;
  Transaction tx(x, name);
  const long n = (long)boxes.size();
  // Groups go while their boxes still exist and inside the transaction, before the boxes are
  // saved.
  if (recording(x)) jpatchercontroller_freegroups_forboxes(&x->ob, n, boxes.data());
  if (recording(x)) {
    record(x, true, createRemoveobjectsInvocation(x, -1, n, boxes.data()));
    // An inlet or outlet box takes the parent's cords at its inlet (outlet)
    // with it; undo brings them back once the box is there again.
    for (t_atom &a : boxes) {
      t_object *parent = nullptr;
      long count = 0;
      t_atom *cords = nullptr;
      if (inoutbox_parentcords(boxAt(&a), &parent, &count, &cords))
        record(x, false, invocationOf(x, "parentlines", count, cords));
      sysmem_freeptr(cords);
    }
    // The boxes go to the head of the undo list, which puts them in front of the parent cords
    // recorded above. A failed save returns before the removal, so boxes that could not be brought
    // back are not deleted.
    if (saveBoxes(x, x->opencommand, undoList(x), kSelect, n, boxes.data(), true) != 0) return -1;
  } else if (refresh && x->undomanager && x->undomanager->currentcommand) {
    // While undoing, the do list is refreshed, otherwise the undo list: the list that will be used
    // to bring these boxes back.
    refreshBoxes(x, x->undomanager->currentcommand, x->undomanager->undoing != 0, n, boxes.data());
  }
  const long result = zel::dispatch::gimmeResult(x->patcher, ps_remove, n, boxes.data()) == KERR_NONE ? 0 : -1;
  tx.end();
  return result;
}

// Cords of the parent patcher, made there directly: the parent's own
// controller records nothing of an undo in this one.
long methodParentlines(Controller *x, t_symbol *, long argc, t_atom *argv) {
  // The box that holds this patcher leads to the parent. A patcher held by no box has no parent to
  // make cords in, and the answer is -1.
  t_object *holder = jpatcher_get_box(x->patcher);
  t_object *parent = holder ? jbox_get_patcher(holder) : nullptr;
  if (!parent) return -1;
  for (long i = 0; i < argc; ++i) {
    t_atom made;
    atom_setobj(&made, nullptr);
    jpatcher_newpatchline(parent, 1, argv + i, &made);
  }
  return 0;
}

// Puts the box or boxes of one dictionary in the place of existing ones. The list is an optional
// flags number, the replacement dictionary and the old boxes; boxes that do not resolve are left
// out.
long methodReplace(Controller *x, t_symbol *, long argc, t_atom *argv) {
  long flags = 0;
  if (argc >= 1 && argv[0].a_type == atomtype_long) {
    if (argc == 1) return -1;
    flags = (long)atom_getlong(argv);
    ++argv;
    --argc;
  }
  // The dictionary is required, while the old boxes may be missing. In that case nothing is
  // recorded here, but the patcher still gets the message.
  if (argc < 1 || !boxAt(argv) || object_classname(boxAt(argv)) != ps_dictionary) return -1;
  auto *replacement = reinterpret_cast<t_dictionary *>(boxAt(argv));
  std::vector<t_atom> old;
  for (long i = 1; i < argc; ++i)
    if (t_object *b = resolve(x, argv + i)) {
      t_atom a;
      atom_setobj(&a, b);
      old.push_back(a);
    }
  // A recording replace records into the open transaction; without one it
  // opens its own, so that nothing it records is lost.
  const bool own = recording(x) && !x->opencommand;
  if (own) jpatchercontroller_begintransaction_localized(&x->ob, ps_replace);
  if (recording(x) && !old.empty()) {
    std::vector<t_atom> args(2);
    atom_setlong(&args[0], flags);
    // The record needs a dictionary of its own, because the caller keeps the one passed in;
    // applyboxprototype frees it right after the call.
    atom_setobj(&args[1], dictionary_clone(replacement));
    std::vector<t_atom> m = monikersOf(x, (long)old.size(), old.data());
    args.insert(args.end(), m.begin(), m.end());
    record(x, true, invocationOf(x, "replace", (long)args.size(), args.data()));
    // Has to run before the patcher replaces anything, since it writes the old boxes and their
    // cords from their present state.
    saveBoxes(x, x->opencommand, undoList(x), flags, (long)old.size(), old.data(), true);
    // Undo first removes the new boxes and then makes the old ones. The monikers of the old boxes
    // can name the new ones because the ids are kept. The 0 turns refreshing off for that removal.
    record(x, false, createRemoveobjectsInvocation(x, 0, (long)old.size(), old.data()));
  }
  jpatcher_beginlognewobjects(x->patcher);
  std::vector<t_atom> args(1);
  atom_setobj(&args[0], replacement);
  args.insert(args.end(), old.begin(), old.end());
  const t_zel_err replaced = zel::dispatch::gimmeResult(x->patcher, ps_replace, (long)args.size(), args.data());
  // The log has to be open still, as the new boxes are read from it. They go through the usual
  // selecting and placing, with recording held back.
  jpatchercontroller_processnewobjects(&x->ob, x->view, flags | kNoRecord);
  jpatcher_endlognewobjects(x->patcher);
  if (own) jpatchercontroller_endtransaction(&x->ob);
  return replaced == KERR_NONE ? 0 : -1;
}

t_object *methodCreateobject(Controller *x, t_dictionary *d, long flags) {
  return jpatchercontroller_createobject(&x->ob, d, flags);
}

// ---- prototypes ----

// The first box a message list makes, written as a replacement dictionary
// by a hidden patcher; null when it makes none.
t_dictionary *replacementFromList(t_binbuf *list) {
  t_object *was = ps_pound_P->s_thing;
  // The #P binding is taken away while the hidden patcher is made, so it is not created inside the
  // patcher bound there, and is put back at once, even if creation failed.
  ps_pound_P->s_thing = nullptr;
  auto *hidden = static_cast<t_object *>(object_new_typed(ps_nobox, ps_jpatcher, 0, nullptr));
  ps_pound_P->s_thing = was;
  if (!hidden) return nullptr;
  jpatcher_pastefrombinbuf(hidden, list, 0);
  t_dictionary *d = nullptr;
  if (t_object *first = jpatcher_get_firstobject(hidden)) {
    d = dictionary_new();
    t_atom a;
    atom_setobj(&a, first);
    long n = 0;
    t_atom *entries = nullptr;
    // A dictionary that could not be written or holds no box is freed, so the caller gets either a
    // usable replacement or null.
    if (d && (jpatcher_appendboxestodictionary(hidden, d, 1, &a) != 0 ||
              dictionary_getatoms(d, ps_boxes, &n, &entries) != KERR_NONE || n < 1)) {
      freeobject(reinterpret_cast<t_object *>(d));
      d = nullptr;
    }
  }
  freeobject(hidden);
  return d;
}

// A prototype kept as a dictionary is used as it is; an older message list is first turned into
// one. The caller frees the result either way.
t_dictionary *prototypeReplacement(t_symbol *classname, t_symbol *name) {
  t_dictionary *d = nullptr;
  if (prototype_getdictionary(classname, name, &d) == 0 && d) return d;
  t_binbuf *list = nullptr;
  if (prototype_getbinbuf(classname, name, &list) != 0 || !list) {
    if (list) freeobject(reinterpret_cast<t_object *>(list));
    return nullptr;
  }
  d = replacementFromList(list);
  freeobject(reinterpret_cast<t_object *>(list));
  return d;
}

}  // namespace

void addBoxEdits(t_class *c) {
  class_addmethod(c, asMethod(methodNewobjects), "newobjects", atomtype_gimme, 0);
  class_addmethod(c, asMethod(methodRemoveobjects), "removeobjects", atomtype_gimme, 0);
  class_addmethod(c, asMethod(methodReplace), "replace", atomtype_gimme, 0);
  class_addmethod(c, asMethod(methodParentlines), "parentlines", atomtype_gimme, 0);
  class_addmethod(c, asMethod(methodCreateobject), "createobject", atomtype_cant, 0);
}

}  // namespace zel::patcheredit

using namespace zel::patcheredit;

extern "C" {

long jpatchercontroller_newobjects(t_object *controller, long flags, long count, t_atom *entries) {
  Controller *x = asController(controller);
  if (!x) return -1;
  std::vector<t_atom> args((size_t)(count + 1));
  atom_setlong(&args[0], flags);
  if (count > 0) std::copy(entries, entries + count, args.begin() + 1);
  return methodNewobjects(x, ps_newobjects, (long)args.size(), args.data());
}

long jpatchercontroller_removeobjects(t_object *controller, long count, t_atom *boxes) {
  Controller *x = asController(controller);
  return x ? methodRemoveobjects(x, ps_removeobjects, count, boxes) : -1;
}

long jpatchercontroller_replace(t_object *controller, long flags, t_dictionary *replacement, long count,
                                t_atom *boxes) {
  Controller *x = asController(controller);
  if (!x || !replacement) return -1;
  std::vector<t_atom> args((size_t)(count + 2));
  atom_setlong(&args[0], flags);
  atom_setobj(&args[1], replacement);
  if (count > 0) std::copy(boxes, boxes + count, args.begin() + 2);
  return methodReplace(x, ps_replace, (long)args.size(), args.data());
}

// A nonzero value makes methodNewobjects leave the log of new boxes open; whoever sets it has to
// read and close that log and set the value back to 0.
void jpatchercontroller_setkeepnewobjects(t_object *controller, long value) {
  if (Controller *x = asController(controller)) x->keepnewobjects = value;
}

// Gives back the value it replaces, so a caller can restore it afterwards instead of assuming it
// was 0.
long jpatchercontroller_disableoffset(t_object *controller, long value) {
  Controller *x = asController(controller);
  if (!x) return 0;
  const long was = x->offsetdisabled;
  x->offsetdisabled = value;
  return was;
}

// Finishes the boxes found in the patcher's log. The order counts: widths are fixed before
// placing, placing comes before avoiding collisions and connecting, and recording comes near the
// end so that the saved boxes have their final state.
long jpatchercontroller_processnewobjects(t_object *controller, t_object *view, long flags) {
  Controller *x = asController(controller);
  if (!x) return -1;
  long count = 0;
  t_atom *boxes = nullptr;
  if (jpatcher_getnewobjects(x->patcher, &count, &boxes) != 0 || count <= 0) {
    sysmem_freeptr(boxes);
    // The request to edit the next box is dropped even when no box was made, so it cannot strike a
    // later, unrelated one.
    x->autoeditnextbox = 0;
    return -1;
  }
  // Text editing starts only for a single new box of a class that holds text; with two or more it
  // would be unclear which one to open.
  const bool edit = x->autoeditnextbox && count == 1 && isEditableClass(boxAt(boxes));
  if (view) {
    // In a view showing the presentation, new boxes are added to it, or they would not appear
    // where the user made them.
    if (recording(x) && nb::view_presentation(view)) {
      t_atom on;
      atom_setlong(&on, 1);
      jpatchercontroller_setattr(&x->ob, count, boxes, ps_presentation, -1, 1, &on);
    }
    // A box about to be edited is not selected here; editing begins at the end of this function.
    if ((flags & kSelect) && !restoring(x) && !nb::view_locked(view) && !edit) {
      nb::view_clearselection(view);
      for (long i = 0; i < count; ++i) nb::view_selectbox(view, boxAt(boxes + i));
    }
  }
  if ((flags & kFront) && recording(x)) {
    t_atom rv;
    object_method_typed(x->patcher, ps_bringtofront, count, boxes, &rv);
  }
  if (flags & kFixWidth)
    for (long i = 0; i < count; ++i) jpatchercontroller_dofixwidth(boxAt(boxes + i), nullptr);
  if (flags & kRecent) {
    t_symbol *space = object_attr_getsym(x->patcher, ps_classnamespace);
    for (long i = 0; i < count; ++i)
      objectcollection_addobject(space, ps_recent, boxAt(boxes + i));
  }
  intoView(x, view, flags, count, boxes);
  // Follows intoView, since moving the boxes afterwards could bring them onto others again.
  if ((flags & kAvoid) && view) movetoavoidcollision(x, view, count, boxes);
  if (flags & kConnect) autoconnect(x, view, count, boxes);
  queueLoadbangs(x, count, boxes);
  if (!(flags & kNoRecord) && x->opencommand && recording(x)) {
    // Undo of a creation is the removal of the boxes by moniker. The -1 leaves refreshing on, so
    // that removal can update the saved boxes for a later redo.
    record(x, false, createRemoveobjectsInvocation(x, -1, count, boxes));
    // kToOffset is masked out, as a redo has to use the places saved in the dictionaries and not
    // move the boxes to whatever the offset point is by then.
    saveBoxes(x, x->opencommand, doList(x), flags & ~kToOffset, count, boxes, true);
  }
  if (view && edit) nb::view_begineditbox(view, boxAt(boxes));
  x->autoeditnextbox = 0;
  sysmem_freeptr(boxes);
  return -1;
}

t_zel_err jpatchercontroller_saveboxes(t_object *controller, t_object *command, t_linklist *list, long flags,
                                       long count, t_atom *boxes) {
  Controller *x = asController(controller);
  if (!x) return -1;
  return saveBoxes(x, asCommand(command), list, flags, count, boxes, true);
}

// Replaces one box by a named prototype of its class. The title shown for the undo step is the
// localized text with the name in brackets, which is why the transaction is opened here.
long jpatchercontroller_applyboxprototype(t_object *controller, t_object *box, t_symbol *name, long flags) {
  Controller *x = asController(controller);
  if (!x || !box || !name) return -1;
  t_dictionary *d = prototypeReplacement(jbox_get_zelclass(box), name);
  if (!d) return -1;
  const bool open = recording(x);
  if (open) {
    const std::string title = std::string(nb::localizedTransaction(ps_applyprototype)) + " (" + name->s_name + ")";
    jpatchercontroller_begintransaction(&x->ob, title.c_str());
  }
  t_atom a;
  atom_setobj(&a, box);
  // The replacement finds the command opened above and records into it, so the step keeps the
  // title given there.
  jpatchercontroller_replace(controller, flags, d, 1, &a);
  if (open) jpatchercontroller_endtransaction(&x->ob);
  freeobject(reinterpret_cast<t_object *>(d));
  return -1;
}

// Makes one box from a dictionary and returns it, or null when none was made. It wraps the
// dictionary as a newobjects entry, under the key "box" form that saved records use as well.
t_object *jpatchercontroller_createobject(t_object *controller, t_dictionary *d, long flags) {
  Controller *x = asController(controller);
  if (!x || !d) return nullptr;
  t_dictionary *entry = dictionary_new();
  if (!entry) return nullptr;
  dictionary_appenddictionary(entry, ps_box, reinterpret_cast<t_object *>(d));
  t_atom a;
  atom_setobj(&a, entry);
  // Keeps the log open past the newobjects call; without it the list of new boxes would be closed
  // before the next lines read it.
  x->keepnewobjects = 1;
  jpatchercontroller_newobjects(controller, flags, 1, &a);
  long count = 0;
  t_atom *made = nullptr;
  t_object *box = nullptr;
  if (jpatcher_getnewobjects(x->patcher, &count, &made) == 0 && count > 0) box = boxAt(made);
  // Frees only the array of atoms; the box itself stays in the patcher.
  sysmem_freeptr(made);
  x->keepnewobjects = 0;
  jpatcher_endlognewobjects(x->patcher);
  // The wrapper does not own the caller's dictionary.
  dictionary_chuckentry(entry, ps_box);
  freeobject(reinterpret_cast<t_object *>(entry));
  return box;
}

}  // extern "C"
