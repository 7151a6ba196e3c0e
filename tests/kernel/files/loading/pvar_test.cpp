// The pvar box: connecting to the box of its patcher that bears its name
// (at creation, at loadbang, on renaming), mirroring that box's leftmost
// outlets, forwarding messages, and its argument check and descriptions.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/core/object_internal.h"
#include "kernel/core/objectlife_testing.h"
#include "kernel/sys/sysmem_internal.h"
#include "kernel/sys/sysmem_testing.h"
#include "tests/kernel/files/loading/loader_testing.h"
#include "zel/zel.h"

namespace {

using zel::test::probeLog;

// Builds small patchers from JSON, or loads the pvar.zelpat fixture, and watches both directions
// of a pvar: what its target sends out through it, and what it passes on to the target. Probe
// objects write to the shared probeLog(), so a test clears the log before the step it wants to see
// alone. The assist text is a second witness, since it names the target and says whether it is
// connected. The last test repeats a load with one allocation failing at a time and checks that
// nothing stays registered.
class Pvar : public zel::test::LoaderWorld {
 protected:
  // The varname is how objectOf finds the box and also the name a pvar looks for; left empty, the
  // box has no name to be found by.
  static std::string box(const char *text, const char *varname = "") {
    return std::string(R"({"box":{"zelclass":"newobj","text":")") + text + R"(","varname":")" + varname + "\"}}";
  }
  static std::string doc(const std::string &boxes) { return R"({"patcher":{"boxes":[)" + boxes + "]}}"; }

  std::string assist(t_object *x, long io, long index) {
    char text[512] = "";
    // io is 1 for an inlet and 2 for an outlet, and index counts from 0, while the text it gives
    // back counts outputs from 1.
    object_method(x, gensym("assist"), nullptr, (void *)io, (void *)index, text);
    return text;
  }
};

TEST_F(Pvar, NamedAfterABoxMadeLaterConnectsAtLoadbangAndMirrorsItsLeftmostOutlets) {
  auto *patcher = own(static_cast<t_object *>(fileload("pvar.zelpat", id("sp"))));
  ASSERT_NE(patcher, nullptr) << dump();
  t_object *pvar = objectOf(patcher, "mirror");
  t_object *target = objectOf(patcher, "later");
  ASSERT_NE(pvar, nullptr);
  ASSERT_NE(target, nullptr);
  ASSERT_EQ(outlet_count(pvar), 2);
  cord(pvar, 0, probe("left"));
  cord(pvar, 1, probe("right"));
  probeLog().clear();
  // The target sends the number n out of its outlet n, so the value in the log tells which outlet
  // it came from.
  for (long n : {0L, 1L, 2L}) object_method(target, gensym("send"), (void *)n);
  // The target's third outlet has no pvar outlet to leave by.
  EXPECT_EQ(probeLog(), (std::vector<std::string>{"left int 0", "right int 1"}));

  probeLog().clear();
  t_atom a;
  atom_setlong(&a, 5);
  typedmess(pvar, gensym("int"), 1, &a);
  typedmess(pvar, gensym("hello"), 1, &a);
  // The entries begin with the target's own tag, "later 3", not with left or right: the messages
  // went into the target and not out of the pvar's outlets.
  EXPECT_EQ(probeLog(), (std::vector<std::string>{"later 3 int 5", "later 3 hello 5"}));
  EXPECT_EQ(assist(pvar, 1, 0), "Messages for Object later (Connected)");
  EXPECT_EQ(assist(pvar, 2, 1), "Object later (Connected) output 2 (In Use)");
}

TEST_F(Pvar, MessageToAMissingBoxIsDropped) {
  t_object *patcher = patcherFrom(doc(box("pvar ghost", "p")));
  t_object *pvar = objectOf(patcher, "p");
  ASSERT_NE(pvar, nullptr);
  t_atom a;
  atom_setlong(&a, 3);
  typedmess(pvar, gensym("int"), 1, &a);
  // The pvar keeps working without a target: the int goes nowhere, and the assist text below still
  // gives the name it is waiting for.
  EXPECT_TRUE(probeLog().empty());
  EXPECT_EQ(assist(pvar, 1, 0), "Messages for Object ghost (Disconnected)");
  EXPECT_EQ(assist(pvar, 2, 0), "Object ghost (Disconnected) output 1 (Not In Use)");
}

TEST_F(Pvar, RenamingTheBoxConnectsAndRemovingTheNameDisconnects) {
  t_object *patcher = patcherFrom(doc(box("pvar x", "p") + "," + box("probe t", "")));
  t_object *pvar = objectOf(patcher, "p");
  // Made last, so the back-most box.
  t_object *targetBox = jpatcher_get_firstobject(patcher);
  // The name belongs to the box and the messages go to the object inside it, so the test needs
  // both.
  t_object *target = jbox_get_object(targetBox);
  ASSERT_NE(target, nullptr);
  cord(pvar, 0, probe("out"));
  object_method(target, gensym("send"), (void *)0L);
  EXPECT_TRUE(probeLog().empty()) << "not connected yet";

  // Nothing else prompts the pvar here: giving the box the awaited name is enough to connect it,
  // with no loadbang or message to the pvar.
  jbox_set_varname(targetBox, gensym("x"));
  object_method(target, gensym("send"), (void *)0L);
  EXPECT_EQ(probeLog(), (std::vector<std::string>{"out int 0"}));

  probeLog().clear();
  jbox_set_varname(targetBox, gensym(""));
  object_method(target, gensym("send"), (void *)0L);
  EXPECT_TRUE(probeLog().empty()) << "disconnected";
}

TEST_F(Pvar, SetnameMovesToAnotherBox) {
  t_object *patcher =
      patcherFrom(doc(box("probe a", "a") + "," + box("probe b", "b") + "," + box("pvar a", "p")));
  t_object *pvar = objectOf(patcher, "p");
  cord(pvar, 0, probe("out"));
  object_method(objectOf(patcher, "a"), gensym("send"), (void *)0L);
  EXPECT_EQ(probeLog(), (std::vector<std::string>{"out int 0"}));

  probeLog().clear();
  t_atom name;
  atom_setsym(&name, gensym("b"));
  // Changes the target while the old one still exists under its name, so the pvar has to drop a
  // live connection before it takes the new one.
  typedmess(pvar, gensym("setname"), 1, &name);
  object_method(objectOf(patcher, "a"), gensym("send"), (void *)0L);
  EXPECT_TRUE(probeLog().empty()) << "the old box is let go";
  object_method(objectOf(patcher, "b"), gensym("send"), (void *)0L);
  // Tests the other direction after the move: the bang sent to the pvar must arrive at b, which
  // logs it under its own tag.
  typedmess(pvar, gensym("bang"), 0, nullptr);
  EXPECT_EQ(probeLog(), (std::vector<std::string>{"out int 0", "b bang"}));
}

TEST_F(Pvar, OutletCountArguments) {
  struct Case {
    const char *text;
    t_atom_long outlets;
    bool error;
  };
  // A leading number is the outlet count and whatever follows it is ignored, so "pvar 2 7" has 2
  // outlets. After a name, the second argument is the count, so "pvar x 4" has 4. With no count
  // there is one outlet. A negative count posts the error and leaves a pvar with no outlets, but
  // the object is still made.
  const Case cases[] = {
      {"pvar", 1, false},
      {"pvar 3", 3, false},
      {"pvar 2 7", 2, false},
      {"pvar x", 1, false},
      {"pvar x 4", 4, false},
      {"pvar x -1", 0, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    t_object *patcher = patcherFrom(doc(box(c.text, "p")));
    t_object *pvar = objectOf(patcher, "p");
    ASSERT_NE(pvar, nullptr);
    EXPECT_EQ(outlet_count(pvar), c.outlets);
    std::vector<std::string> errors;
    // Taking the lines empties the console, so an error from one case cannot be counted in the
    // next; kind 1 marks the error lines.
    for (const auto &l : console.take())
      if (l.kind == 1) errors.push_back(l.text);
    EXPECT_EQ(errors, c.error ? std::vector<std::string>{"pvar: bad outlet count argument"}
                              : std::vector<std::string>{});
  }
}

TEST_F(Pvar, NeverTalksToItself) {
  t_object *patcher = patcherFrom(doc(box("pvar self", "self")));
  t_object *pvar = objectOf(patcher, "self");
  // The box bears the very name its pvar looks for. Were it to connect, the bang would be
  // forwarded straight back to the object that is forwarding it.
  typedmess(pvar, gensym("bang"), 0, nullptr);
  object_method(pvar, gensym("loadbang"));
  EXPECT_EQ(assist(pvar, 1, 0), "Messages for Object self (Disconnected)");
}

}  // namespace

namespace {

// The names registered in a name space.
long registeredIn(const char *space) {
  long count = 0;
  t_symbol **names = nullptr;
  object_register_getnames(gensym(space), &count, &names);
  // The array of names is the caller's to free, but the symbols in it are not; only the count is
  // wanted here.
  sysmem_freeptr(names);
  return count;
}

// Each allocation of a load in turn fails: whatever the load made, a pvar
// that could not attach to its target never keeps it, so freeing the
// patcher (the target first) touches nothing freed, and no registration is
// left behind. (Hash tables keep the slot lists they grew, so the count of
// live blocks is no measure here.)
TEST_F(Pvar, EachFailedAllocationOfALoadLeavesNothingBehind) {
  // One target and two pvars on it, with 2 outlets and 1, so a failure can also strike when one
  // pvar is already attached and the other is not.
  const std::string text = doc(box("probe later 3", "later") + "," + box("pvar later 2", "mirror") + "," +
                               box("pvar later 1", "second"));
  auto load = [&] {
    return lowload_jpatcher_frombuffer(text.c_str(), (long)text.size());
  };
  // A first load with no failures gets one-time setup out of the way, so that the loop compares
  // loads that start from the same state.
  t_object *warm = load();
  ASSERT_NE(warm, nullptr);
  freeobject(warm);
  zel::outlet::reclaim();
  console.take();
  // Fails the first allocation, then the second, and so on. The loop ends with the first load that
  // finishes before the failure is reached, which shows that every allocation of the load has had
  // its turn.
  for (int skip = 0;; ++skip) {
    SCOPED_TRACE("allocation " + std::to_string(skip) + " fails");
    const long boxes = registeredIn("box"), others = registeredIn("nobox");
    // Freed objects stay readable, so a late touch is told, not undefined.
    zel::object::holdFreedBlocks(true);
    zel::sysmem::failAllocationAfter(skip);
    t_object *p = load();
    // Passing -1 disarms the failure and returns what was left of the count; a negative value
    // means it has already struck. If a load makes 25 allocations, skip 24 reports a failure and
    // skip 25 does not. This comes before freeobject so that the cleanup runs with a working
    // allocator.
    const bool failed = zel::sysmem::failAllocationAfter(-1) < 0;
    // A failed allocation may leave no patcher at all or one with parts missing, and both outcomes
    // are allowed as long as the checks below hold.
    if (p) freeobject(p);
    for (const zel::test::ConsoleLine &l : console.take())
      EXPECT_EQ(l.text.find("bad object"), std::string::npos) << l.text;
    // Holding stops first and the held blocks are released after, once the console has been read,
    // so a late touch during freeobject was still able to report itself.
    zel::object::holdFreedBlocks(false);
    zel::object::releaseHeldBlocks();
    EXPECT_EQ(registeredIn("box"), boxes);
    EXPECT_EQ(registeredIn("nobox"), others);
    if (!failed) break;
    // A stop for the case where the failure strikes at any count: without it the loop would not
    // end.
    ASSERT_LT(skip, 20000);
  }
}

}  // namespace
