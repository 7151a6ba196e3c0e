// Undo history costs: adding a "setboxrect" or "setattr" invocation to a
// command that already holds 10, 1,000 and 100,000 of them for other boxes
// (the match table should keep this flat, within 2x); rewriting the
// crash-recovery log with 10, 100 and 1,000 unsaved commands (goal: under
// one 60 Hz frame, 16.7 ms, at 1,000); and a command of 1,000 invocations
// pushed, undone and redone.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "patcher/jpatcher_internal.h"
#include "patcher/patcher_neighbours_internal.h"
#include "patcheredit/jpatchercontroller.h"
#include "patcheredit/jpatchercontroller_internal.h"
#include "zel/zel.h"

namespace {

using zel::patcheredit::Controller;

// Times the undo history at three levels: single invocations added to a command, the log file
// rewritten by the undo manager, and whole transactions run through the patcher's controller. Each
// benchmark makes its own patcher with patcherWithBoxes, takes the controller from it and frees
// the patcher at the end. Boxes are addressed by ids "b-1", "b-2" and so on, which boxAt and the
// atom lists must spell the same way. setUp runs its body once per process and has to come before
// the first patcher.
void setUp() {
  static bool done = [] {
    char home[] = "/tmp/zel-undobench-XXXXXX";
    // HOME is moved to a fresh directory before the core starts, so paths derived from it from
    // then on lie there and not in the user's home.
    if (mkdtemp(home)) setenv("HOME", home, 1);
    zel_core_init(ZEL_TARGET_EDITOR | ZEL_TARGET_EDITOR2);
    jpatcher_initclass();
    jpatchercontroller_initclass();
    return true;
  }();
  (void)done;
}

// A patcher with boxes "b-1" ... "b-n", each at a rectangle.
t_object *patcherWithBoxes(long n) {
  setUp();
  auto *p = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
  // Clears the symbol's binding, so nothing made later picks up this patcher through it.
  gensym("#P")->s_thing = nullptr;
  // One dictionary serves all the boxes: its "id" is written anew before each box_new, and it is
  // freed after the loop.
  t_dictionary *d = dictionary_new();
  const double rect[4] = {10, 10, 50, 20};
  for (long i = 1; i <= n; ++i) {
    dictionary_appendsym(d, gensym("id"), gensym(("b-" + std::to_string(i)).c_str()));
    t_object *box = zel::patcher::box_new(zel::patcher::asPatcher(p), d);
    if (box) object_attr_setdouble_array(box, gensym("patching_rect"), 4, rect);
  }
  freeobject(reinterpret_cast<t_object *>(d));
  return p;
}

// Counts from 1, as patcherWithBoxes does.
t_object *boxAt(t_object *p, long i) { return jpatcher_getboxfromid(p, gensym(("b-" + std::to_string(i)).c_str())); }

// Lays out the atoms as attribute name, 1, the box's moniker, then the rectangle 10, 11, 12, 13.
// The moniker sits at index 2, ahead of the values.
t_object *rectInvocation(t_object *c, t_object *p, t_object *box) {
  t_atom a[7];
  atom_setsym(&a[0], gensym("patching_rect"));
  atom_setlong(&a[1], 1);
  atom_setobj(&a[2], jpatcher_monikerforobject(p, box));
  for (int k = 0; k < 4; ++k) atom_setfloat(&a[3 + k], 10.0 + k);
  return invocation_new(c, gensym("setboxrect"), 7, a);
}

// Here the moniker is the last atom, after the value, unlike in rectInvocation; each layout
// belongs with the match and hash functions of its own kind.
t_object *attrInvocation(t_object *c, t_object *p, t_object *box) {
  t_atom a[5];
  atom_setsym(&a[0], gensym("fontsize"));
  atom_setlong(&a[1], -1);
  atom_setlong(&a[2], 1);
  atom_setfloat(&a[3], 12);
  atom_setobj(&a[4], jpatcher_monikerforobject(p, box));
  return invocation_new(c, gensym("setattr"), 5, a);
}

// Fills a command with one invocation for each of the first boxes, then times adding more for one
// box that none of them names. With an argument of 10 the patcher has 11 boxes, and "b-11" is kept
// for the timed loop.
template <bool Rect>
void addAfter(benchmark::State &state) {
  const long earlier = state.range(0);
  t_object *p = patcherWithBoxes(earlier + 1);
  t_object *c = jpatcher_get_controller(p);
  t_object *command = undoable_command_new("bench");
  auto *cmd = zel::patcheredit::asCommand(command);
  // Match, key and maker are picked by the same flag and must stay a set, since the first two are
  // applied to the atoms the third lays out.
  auto match = Rect ? jpatchercontroller_match_setboxrect_invocation : jpatchercontroller_match_setattr_invocation;
  auto key = Rect ? jpatchercontroller_hash_setboxrect_invocation : jpatchercontroller_hash_setattr_invocation;
  auto make = Rect ? rectInvocation : attrInvocation;
  for (long i = 1; i <= earlier; ++i)
    undoable_command_add_invocation(command, cmd->do_invocations, 1, make(c, p, boxAt(p, i)), match, key);
  // Looked up once outside the loop, because finding a box by id is not what is measured. Building
  // the invocation and its moniker is still inside.
  t_object *last = boxAt(p, earlier + 1);
  for (auto _ : state) undoable_command_add_invocation(command, cmd->do_invocations, 1, make(c, p, last), match, key);
  state.SetItemsProcessed(state.iterations());
  // Freed before the patcher, as its invocations were made with that patcher's controller and
  // monikers.
  undoable_command_free(command);
  freeobject(p);
}

void BM_AddSetboxrect(benchmark::State &state) { addAfter<true>(state); }
void BM_AddSetattr(benchmark::State &state) { addAfter<false>(state); }
BENCHMARK(BM_AddSetboxrect)->Arg(10)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AddSetattr)->Arg(10)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_UpdateLogFile(benchmark::State &state) {
  t_object *p = patcherWithBoxes(1);
  t_object *c = jpatcher_get_controller(p);
  t_atom box;
  atom_setsym(&box, gensym("b-1"));
  // Each call stands outside a transaction and moves the box: it starts at x = 10 and goes to 0,
  // 1, 2 and so on, so no call repeats the rectangle before it.
  for (long i = 0; i < state.range(0); ++i) {
    const double r[4] = {(double)i, 10, 50, 20};
    jpatchercontroller_setboxrect(c, 1, &box, gensym("patching_rect"), r);
  }
  // The manager is taken from the controller, and its update is called directly, so the work
  // happens inside the timed loop.
  t_object *manager = &zel::patcheredit::asController(c)->undomanager->ob;
  for (auto _ : state) undomanager_doupdatelogfile(manager);
  freeobject(p);
}
BENCHMARK(BM_UpdateLogFile)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

constexpr long kWide = 1000;

void BM_PushCommandOf1000(benchmark::State &state) {
  t_object *p = patcherWithBoxes(kWide);
  t_object *c = jpatcher_get_controller(p);
  std::vector<t_atom> boxes((size_t)kWide);
  // The vector counts from 0 and the ids from 1, hence i + 1. Making the symbols here keeps gensym
  // on the ids out of the timing.
  for (long i = 0; i < kWide; ++i) atom_setsym(&boxes[(size_t)i], gensym(("b-" + std::to_string(i + 1)).c_str()));
  double x = 0;
  for (auto _ : state) {
    // Begin and end bracket the 1,000 calls so that they form one command; without them each call
    // would stand alone, as in BM_UpdateLogFile.
    jpatchercontroller_begintransaction(c, "Move");
    // A new x on every pass makes each transaction a real move. Nothing is undone here, so the
    // passes pile up on the same patcher's history.
    x += 1;
    for (t_atom &b : boxes) {
      const double r[4] = {x, 10, 50, 20};
      jpatchercontroller_setboxrect(c, 1, &b, gensym("patching_rect"), r);
    }
    jpatchercontroller_endtransaction(c);
  }
  freeobject(p);
}
BENCHMARK(BM_PushCommandOf1000)->Unit(benchmark::kMillisecond);

void BM_UndoRedoCommandOf1000(benchmark::State &state) {
  t_object *p = patcherWithBoxes(kWide);
  t_object *c = jpatcher_get_controller(p);
  // One transaction, made before timing starts, moves every box from x = 10 to 30.
  jpatchercontroller_begintransaction(c, "Move");
  for (long i = 1; i <= kWide; ++i) {
    t_atom b;
    atom_setsym(&b, gensym(("b-" + std::to_string(i)).c_str()));
    const double r[4] = {30, 10, 50, 20};
    jpatchercontroller_setboxrect(c, 1, &b, gensym("patching_rect"), r);
  }
  jpatchercontroller_endtransaction(c);
  // An undo and its redo form one iteration, so each pass starts from the same state and the
  // reported time covers both.
  for (auto _ : state) {
    jpatchercontroller_undo(c);
    jpatchercontroller_redo(c);
  }
  freeobject(p);
}
BENCHMARK(BM_UndoRedoCommandOf1000)->Unit(benchmark::kMillisecond);

}  // namespace
