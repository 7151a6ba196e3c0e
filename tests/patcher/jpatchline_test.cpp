// Patch cords: saved cords connect the boxes of a loaded document and
// messages flow in the order of the receivers' positions; how a cord is
// refused, disabled, coloured and written back; placeholders that grow the
// ends a cord asks for, within a bound.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "tests/patcher/cord_testing.h"

namespace {

using zel::test::arrivals;
using zel::test::CordTest;
using zel::test::updates;

// The kernel environment is the one jpatcher_test.cpp adds to this program.

class Cord : public CordTest {
 protected:
  // A source at x 10 and receivers a (x 30) and b (x 200), with the cords
  // listed in the given order.
  t_object *fan(const std::vector<std::string> &lines) {
    // The source has one inlet and two outlets. Both receivers share y 100, so x alone decides
    // which of them hears first.
    return make(docWith(join({obj("obj-1", "cordtest_recv src 1 2", 10, 10), obj("obj-2", "cordtest_recv a", 30, 100),
                              obj("obj-3", "cordtest_recv b", 200, 100)}),
                        join(lines)));
  }
  static void send(t_object *p, const char *box, long outlet, long v) {
    // Sends straight from the box's outlet, so what arrives depends on the cords and not on what
    // the source object does with its input.
    outlet_int(jbox_getoutlet(B(p, box), outlet), v);
  }
  static void moveTo(t_object *p, const char *box, double x) {
    double r[4];
    // Reads the rectangle first so that y, width and height go back unchanged and x is the sole
    // difference.
    jbox_getrect(B(p, box), gensym("patching_rect"), r);
    jbox_setrect(B(p, box), gensym("patching_rect"), x, r[1], r[2], r[3]);
  }
  static std::vector<t_symbol *> keys(t_dictionary *d) {
    long n = 0;
    t_symbol **k = nullptr;
    dictionary_getkeys_ordered(d, &n, &k);
    std::vector<t_symbol *> out(k, k + n);
    // The array of keys belongs to the caller and is freed; the symbols in it are shared and stay
    // valid in the returned vector.
    sysmem_freeptr(k);
    return out;
  }
  t_dictionary *entryOf(t_object *cord) {
    t_dictionary *d = dictionary_new();
    // Kept in dicts_ instead of being freed here, because callers go on reading atoms that live
    // inside the dictionary.
    dicts_.push_back(d);
    object_method(cord, gensym("appendtodictionary"), d);
    return d;
  }
  // The patcher's cord colour: its style attribute "patchlinecolor" once the
  // patcher has it, until then its "default_plcolor".
  static t_zel_err setPatcherColor(t_object *p, const char *rgba) {
    const bool styled = object_attr_get(p, gensym("patchlinecolor")) != nullptr;
    return setAtoms(p, styled ? "patchlinecolor" : "default_plcolor", rgba);
  }
  static std::vector<double> colorOf(t_object *cord) {
    // Starts from zeros, so the result is defined even if the getter writes nothing.
    t_jrgba c{};
    jpatchline_getcolor(cord, &c);
    return {c.red, c.green, c.blue, c.alpha};
  }
};

// ---- delivery order ----

class CordOrder : public Cord, public ::testing::WithParamInterface<bool> {};

TEST_P(CordOrder, TheReceiverFurtherRightHearsFirstWhateverTheSavedOrder) {
  std::vector<std::string> lines = {line("obj-1", 0, "obj-2", 0), line("obj-1", 0, "obj-3", 0)};
  // The parameter swaps the two saved lines; the expected arrivals are the same for both values.
  if (GetParam()) std::swap(lines[0], lines[1]);
  t_object *p = fan(lines);
  ASSERT_EQ(lineCount(p), 2);
  send(p, "obj-1", 0, 5);
  // An arrival reads as receiver, inlet and value: "b:0 5" is 5 in b's inlet 0. b at x 200 comes
  // before a at x 30.
  EXPECT_EQ(arrivals(), (std::vector<std::string>{"b:0 5", "a:0 5"}));
}
INSTANTIATE_TEST_SUITE_P(BothSavedOrders, CordOrder, ::testing::Bool());

TEST_F(Cord, MovingAReceiverSortsTheOutletAgainAndTellsTheEndsOnlyWhenTheOrderChanged) {
  t_object *p = fan({line("obj-1", 0, "obj-2", 0), line("obj-1", 0, "obj-3", 0)});
  // Forgets the notices from loading, so the list below holds those of the move alone.
  updates().clear();
  // 300 is right of b at 200, so a takes the first place.
  moveTo(p, "obj-2", 300);
  send(p, "obj-1", 0, 1);
  EXPECT_EQ(arrivals(), (std::vector<std::string>{"a:0 1", "b:0 1"}));
  // The number after the name tells the kind of change: 2 for a changed order here, and 0 for a
  // cut and 1 for a connection in the disabling test below.
  EXPECT_EQ(updates(), (std::vector<std::string>{"src 2", "a 2"})) << "only the moved receiver's cord, both ends";

  updates().clear();
  // Still right of b, so the sort runs to the same order as before.
  moveTo(p, "obj-2", 310);
  EXPECT_TRUE(updates().empty()) << "still first: no notice";

  moveTo(p, "obj-2", 30);
  EXPECT_EQ(updates(), (std::vector<std::string>{"src 2", "a 2"}));
  arrivals().clear();
  send(p, "obj-1", 0, 2);
  EXPECT_EQ(arrivals(), (std::vector<std::string>{"b:0 2", "a:0 2"}));
}

TEST_F(Cord, SavedOrderIsNeverReadBack) {
  // The saved numbers would put a first; the positions put b first, and the positions win.
  t_object *p = fan({line("obj-1", 0, "obj-2", 0, R"(,"order":0)"), line("obj-1", 0, "obj-3", 0, R"(,"order":1)")});
  send(p, "obj-1", 0, 3);
  EXPECT_EQ(arrivals(), (std::vector<std::string>{"b:0 3", "a:0 3"}));
}

// An outlet fanned out to many receivers: after every plug-in (and after a
// receiver moves) its connections are in exactly the order that rebuilding
// the list by insertion gives, ties and the cut-to-whole-number comparison
// included.
struct Key {
  // The object inside the box, not the box itself, since that is what outlet_getorder is asked
  // about.
  t_object *receiver;
  double x, y;
};

bool keyBeats(const Key &a, const Key &b) {
  // The whole parts decide whether x is compared, the cut difference who wins. 12 against 11.9
  // differs in whole parts, but 0.1 cuts to 0, so neither wins and y is not consulted. With equal
  // y, 11.2 ties with both 10.5 and 11.9, yet 11.9 beats 10.5. Ties are therefore not transitive,
  // and std::sort, which needs a strict weak ordering, cannot stand in for rebuilt().
  if (std::trunc(a.x) != std::trunc(b.x)) return std::trunc(a.x - b.x) >= 1;
  // Reached when the whole parts of x agree: the lower box on the canvas wins if it is at least 1
  // further down. 51.2 against 50.5 is a tie.
  return std::trunc(a.y - b.y) >= 1;
}

std::vector<Key> rebuilt(const std::vector<Key> &current) {
  std::vector<Key> out;
  for (const Key &k : current) {
    // Each key goes in front of the first one it beats, or at the end if it beats none. Equal keys
    // thus keep their order in current, and with uneven ties the result depends on that order.
    size_t at = 0;
    while (at < out.size() && !keyBeats(k, out[at])) ++at;
    out.insert(out.begin() + (long)at, k);
  }
  return out;
}

struct FanCase {
  const char *name;
  // Positions are drawn from these lists, and a value listed twice is drawn more often.
  std::vector<double> xs, ys;
  unsigned seed;
};

class FanOut : public Cord, public ::testing::WithParamInterface<FanCase> {};

TEST_P(FanOut, EveryPlugInGivesTheRebuiltOrder) {
  const FanCase &c = GetParam();
  // More receivers than places: the first case has 8 different positions and the second 12 * 3 =
  // 36, so some receivers share a place and ties are tested in every case.
  constexpr int kReceivers = 48;
  // The generator's sequence is fixed by the standard for a given seed, and the plain remainder
  // keeps it so; a failing case can be run again exactly.
  std::mt19937 random(c.seed);
  std::vector<std::string> boxes = {obj("src", "cordtest_recv src 1 1", 0, 0)};
  std::vector<Key> keys;
  for (int i = 0; i < kReceivers; ++i) {
    const double x = c.xs[random() % c.xs.size()], y = c.ys[random() % c.ys.size()];
    boxes.push_back(obj("r" + std::to_string(i), "cordtest_recv r" + std::to_string(i), x, y));
    keys.push_back(Key{nullptr, x, y});
  }
  // Loaded without cords, so that they can be plugged in one at a time below.
  t_object *p = make(docWith(join(boxes), ""));
  void *outlet = jbox_getoutlet(B(p, "src"), 0);
  const auto actual = [&](const std::vector<Key> &expected) {
    // got starts as nulls and is filled by reported position. A receiver that is missing from the
    // outlet, or two that report the same place, leave a null behind and the comparison fails.
    std::vector<t_object *> want, got(expected.size(), nullptr);
    for (size_t i = 0; i < expected.size(); ++i) {
      want.push_back(expected[i].receiver);
      const t_atom_long at = outlet_getorder(outlet, expected[i].receiver);
      if (at >= 0 && at < (t_atom_long)got.size()) got[(size_t)at] = expected[i].receiver;
    }
    return got == want;
  };
  std::vector<Key> expected;
  for (int i = 0; i < kReceivers; ++i) {
    t_object *box = B(p, ("r" + std::to_string(i)).c_str());
    // The object exists only once the patcher is made, so the null from the first loop is replaced
    // here, before the key is used.
    keys[(size_t)i].receiver = jbox_get_object(box);
    ASSERT_NE(jpatcher_doconnectobj(p, B(p, "src"), 0, box, 0), nullptr);
    // A new connection enters at the front and the list is then rebuilt, so it lands ahead of
    // connections it ties with.
    std::vector<Key> current = {keys[(size_t)i]};
    current.insert(current.end(), expected.begin(), expected.end());
    expected = rebuilt(current);
    ASSERT_TRUE(actual(expected)) << "after plugging in receiver " << i;
  }
  for (int move = 0; move < 8; ++move) {
    const size_t which = random() % keys.size();
    // The draw may give the x the receiver already has; the rebuilt order has to match in that
    // case too.
    const double x = c.xs[random() % c.xs.size()];
    t_object *box = B(p, ("r" + std::to_string(which)).c_str());
    double r[4];
    jbox_getrect(box, gensym("patching_rect"), r);
    jbox_setrect(box, gensym("patching_rect"), x, r[1], r[2], r[3]);
    // Found by receiver and not by index, because expected is in outlet order while keys is in
    // order of creation.
    for (Key &k : expected)
      if (k.receiver == keys[which].receiver) k.x = x;
    // Unlike a plug-in, a move does not bring the connection to the front first: the rebuild
    // starts from the order as it stands.
    expected = rebuilt(expected);
    ASSERT_TRUE(actual(expected)) << "after moving receiver " << which;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FanOut,
    ::testing::Values(FanCase{"WholePositionsWithTies", {10, 30, 30, 200, 450}, {100, 100, 160}, 1},
                      FanCase{"DistinctPositions", {5, 17, 29, 41, 53, 65, 77, 89, 101, 113, 125, 137}, {90, 120, 150}, 2},
                      FanCase{"FractionsThatCutDifferently", {10.5, 11.2, 11.9, 12, 40, 40.7}, {50, 50.5, 51.2, 80}, 3},
                      FanCase{"FractionsOtherSeed", {10.5, 11.2, 11.9, 12, 40, 40.7}, {50, 50.5, 51.2, 80}, 4},
                      FanCase{"AllTheSame", {60}, {100}, 5}),
    [](const ::testing::TestParamInfo<FanCase> &info) { return std::string(info.param.name); });

// ---- making cords ----

struct MakeCase {
  const char *name;
  std::vector<std::string> boxes;
  // A single saved line, which is why the count of cords is compared with 1 or 0.
  std::string cord;
  std::vector<std::string> errors;  // the error lines, "box id: text"
  bool made;
};

class CordMaking : public Cord, public ::testing::WithParamInterface<MakeCase> {};

TEST_P(CordMaking, SavedCords) {
  const MakeCase &c = GetParam();
  t_object *p = make(docWith(join(c.boxes), c.cord));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(lineCount(p), c.made ? 1 : 0);
  std::vector<std::string> seen;
  // Other errors may be posted while loading; the comparison keeps to those about cords, in the
  // order they came.
  for (const std::string &e : errors())
    if (e.find("patchcord") != std::string::npos || e.find("error connecting") != std::string::npos)
      seen.push_back(e);
  EXPECT_EQ(seen, c.errors);
}

// One inlet and one outlet on each box, so index 1 is already out of range.
const std::string kSrc = CordTest::obj("obj-1", "cordtest_recv s 1 1", 10, 10);
const std::string kDst = CordTest::obj("obj-2", "cordtest_recv d 1 1", 10, 100);

// A refusal is reported on a box that exists: the one with the bad index, or the one whose partner
// is missing. With neither box there is nobody to report on, and a negative outlet is dropped
// silently too. The connection error counts from 1, so outlet 1 and inlet 0 read as "outlet 2" and
// "inlet 1".
INSTANTIATE_TEST_SUITE_P(
    Cases, CordMaking,
    ::testing::Values(
        MakeCase{"Connects", {kSrc, kDst}, CordTest::line("obj-1", 0, "obj-2", 0), {}, true},
        MakeCase{"OutletAtTheCount",
                 {kSrc, kDst},
                 CordTest::line("obj-1", 1, "obj-2", 0),
                 {"obj-1: patchcord outlet out of range: deleting patchcord"},
                 false},
        MakeCase{"InletPastTheCount",
                 {kSrc, kDst},
                 CordTest::line("obj-1", 0, "obj-2", 3),
                 {"obj-2: patchcord inlet out of range: deleting patchcord"},
                 false},
        MakeCase{"SourceMissing",
                 {kDst},
                 CordTest::line("obj-1", 0, "obj-2", 0),
                 {"obj-2: patchcord source not found: deleting patchcord"},
                 false},
        MakeCase{"DestinationMissing",
                 {kSrc},
                 CordTest::line("obj-1", 0, "obj-2", 0),
                 {"obj-1: patchcord destination not found: deleting patchcord"},
                 false},
        MakeCase{"NeitherEnd", {}, CordTest::line("obj-1", 0, "obj-2", 0), {}, false},
        MakeCase{"NegativeOutlet", {kSrc, kDst}, CordTest::line("obj-1", -1, "obj-2", 0), {}, false},
        MakeCase{"ReceiverDeclines",
                 {CordTest::obj("obj-1", "cordtest_recv s 1 2", 10, 10),
                  CordTest::obj("obj-2", "cordtest_refuse d 3", 10, 100)},
                 CordTest::line("obj-1", 1, "obj-2", 0),
                 {"s: error connecting outlet 2 to cordtest_refuse inlet 1"},
                 false}),
    [](const ::testing::TestParamInfo<MakeCase> &info) { return std::string(info.param.name); });

TEST_F(Cord, ACordToAPlaceholderGrowsTheMissingEnds) {
  // An empty text makes a placeholder. Its ends are not fixed, so the cord's indexes decide how
  // many it needs.
  t_object *p = make(docWith(join({obj("obj-1", "", 10, 10), obj("obj-2", "", 10, 100)}),
                             line("obj-1", 3, "obj-2", 2)));
  ASSERT_EQ(lineCount(p), 1);
  t_object *l = cord(p, "obj-1", 3, "obj-2", 2);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(L(l)->connected, 1);
  // Index 3 needs four outlets, and index 2 below needs three inlets.
  EXPECT_EQ(jbox_numoutlets(B(p, "obj-1")), 4);
  EXPECT_EQ(jbox_numinlets(B(p, "obj-2")), 3);
  EXPECT_FALSE(posted("obj-1: patchcord outlet out of range: deleting patchcord"));
}

// A damaged document cannot make a placeholder grow without bound: the
// index stops at 4096 and such a cord goes with the out-of-range message.
struct GrowCase {
  long outlet, inlet;
  bool made;
  // Null when the cord is made, since no message is expected then.
  const char *error;
};

class PlaceholderBound : public Cord, public ::testing::WithParamInterface<GrowCase> {};

TEST_P(PlaceholderBound, IndexesFrom4096AreRefused) {
  const GrowCase &c = GetParam();
  t_object *p = make(docWith(join({obj("obj-1", "", 10, 10), obj("obj-2", "", 10, 100)}),
                             line("obj-1", c.outlet, "obj-2", c.inlet)));
  EXPECT_EQ(lineCount(p), c.made ? 1 : 0);
  if (c.error) {
    EXPECT_TRUE(posted(c.error)) << c.error;
  }
  if (c.made) {
    // The count is one more than the index, so the highest index accepted, 4095, gives 4096
    // outlets.
    EXPECT_EQ(jbox_numoutlets(B(p, "obj-1")), c.outlet + 1);
    EXPECT_EQ(jbox_numinlets(B(p, "obj-2")), c.inlet + 1);
  } else {
    // A refused cord must not have grown the box on the way; a placeholder may have at most one
    // end of its own.
    EXPECT_LE(jbox_numoutlets(B(p, "obj-1")), 1);
    EXPECT_LE(jbox_numinlets(B(p, "obj-2")), 1);
  }
}

// Both sides of the bound for each direction, plus an index so large that growing to it before the
// check would be noticed.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlaceholderBound,
    ::testing::Values(GrowCase{4095, 0, true, nullptr}, GrowCase{0, 4095, true, nullptr},
                      GrowCase{4096, 0, false, "obj-1: patchcord outlet out of range: deleting patchcord"},
                      GrowCase{0, 4096, false, "obj-2: patchcord inlet out of range: deleting patchcord"},
                      GrowCase{1000000000, 0, false, "obj-1: patchcord outlet out of range: deleting patchcord"}));

TEST_F(Cord, AtomsWithoutAPatcherAreRefused) {
  // A number and an unbound symbol in the patcher's place each post the error; the empty list does
  // not, hence 2 for three calls.
  EXPECT_EQ(atomCord({Lg(0)}), nullptr);
  EXPECT_EQ(atomCord({S("nothing"), Lg(0)}), nullptr);
  EXPECT_EQ(atomCord({}), nullptr);
  long missing = 0;
  for (const std::string &e : errors()) missing += e == "-: jpatchline_new: missing patcher" ? 1 : 0;
  EXPECT_EQ(missing, 2) << "no atoms at all is refused without a word";
}

TEST_F(Cord, ACordWithOnlyASourceIsPendingAndWritesNothing) {
  t_object *p = make(docWith(kSrc, ""));
  t_object *l = atomCord({O(p), O(B(p, "obj-1")), Lg(0)});
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(object_attr_getchar(l, gensym("pending")), 1);
  EXPECT_EQ(L(l)->connected, 0);
  ASSERT_EQ(setAtoms(l, "midpoints", "40 60 80 90"), 0);
  double sx = 0, sy = 0;
  ASSERT_EQ(jpatchline_getstartpoint(l, &sx, &sy), 0);
  long n = 0;
  t_atom *av = nullptr;
  ASSERT_EQ(object_attr_getvalueof(l, gensym("allpoints"), &n, &av), 0);
  std::vector<double> all;
  for (long i = 0; i < n; ++i) all.push_back(atom_getfloat(av + i));
  sysmem_freeptr(av);
  // The start, then the mid points. Nothing follows them, because the last mid point already is
  // the end of a pending cord.
  EXPECT_EQ(all, (std::vector<double>{sx, sy, 40, 60, 80, 90}));
  // A saved entry needs both ends, so not even "source" is written.
  EXPECT_TRUE(keys(entryOf(l)).empty());
  EXPECT_EQ(jpatcher_get_firstline(p), l) << "the patcher holds it and frees it";
}

TEST_F(Cord, AFailedCordIsNeverToldToTheViews) {
  t_object *p = make(docWith(join({obj("obj-1", "cordtest_recv s 1 1", 10, 10), obj("obj-2", "cordtest_refuse d", 10, 100)}),
                             ""));
  std::vector<std::string> heard;
  view(p, &heard);
  // The refusal is tried by both routes, a direct connection and a saved line, as each must clean
  // up after itself.
  EXPECT_EQ(jpatcher_doconnectobj(p, B(p, "obj-1"), 0, B(p, "obj-2"), 0), nullptr);
  EXPECT_EQ(savedCord(p, line("obj-1", 0, "obj-2", 0)), nullptr);
  drain();
  EXPECT_TRUE(heard.empty()) << (heard.empty() ? "" : heard.front());
  EXPECT_EQ(lineCount(p), 0);
  // The count alone would not show a tail still pointing at a cord that has been taken out.
  EXPECT_EQ(rec(p)->lastline, nullptr);
  // The patcher goes on working: a good cord after the failed ones.
  t_object *good = jpatcher_doconnectobj(p, B(p, "obj-2"), 0, B(p, "obj-1"), 0);
  // Here the refusing box is the source, and a refusal concerns the receiving side, so the cord is
  // made.
  ASSERT_NE(good, nullptr);
  EXPECT_EQ(heard.back(), "linenotify newobject");
}

// ---- cord state ----

TEST_F(Cord, DisablingRemovesOnlyTheKernelConnectionAndEnablingDoesNotResort) {
  t_object *p = fan({line("obj-1", 0, "obj-2", 0), line("obj-1", 0, "obj-3", 0)});
  t_object *toA = cord(p, "obj-1", 0, "obj-2", 0);
  ASSERT_NE(toA, nullptr);
  std::vector<std::string> heard;
  view(p, &heard);
  updates().clear();
  ASSERT_EQ(jpatchline_set_disabled(toA, 1), 0);
  // connected describes the link between the boxes in the patcher, which outlives the kernel
  // connection.
  EXPECT_EQ(L(toA)->connected, 1);
  // Both ends are told with 0, since messages no longer pass.
  EXPECT_EQ(updates(), (std::vector<std::string>{"src 0", "a 0"}));
  send(p, "obj-1", 0, 1);
  EXPECT_EQ(arrivals(), (std::vector<std::string>{"b:0 1"}));

  heard.clear();
  updates().clear();
  // Setting the value it already has must not disconnect a second time or send notices.
  ASSERT_EQ(jpatchline_set_disabled(toA, 1), 0);
  EXPECT_TRUE(heard.empty()) << "the same value again does nothing";
  EXPECT_TRUE(updates().empty());

  ASSERT_EQ(jpatchline_set_disabled(toA, 0), 0);
  EXPECT_EQ(updates(), (std::vector<std::string>{"src 1", "a 1"}));
  arrivals().clear();
  send(p, "obj-1", 0, 2);
  // Put back at the front of the outlet, though a lies left of b.
  EXPECT_EQ(arrivals(), (std::vector<std::string>{"a:0 2", "b:0 2"}));
}

TEST_F(Cord, ADisabledSavedCordConnectsForTheModelOnly) {
  t_object *p = make(docWith(join({kSrc, kDst}), line("obj-1", 0, "obj-2", 0, R"(,"disabled":1)")));
  t_object *l = cord(p, "obj-1", 0, "obj-2", 0);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(L(l)->connected, 1);
  // The saved flag is honoured while loading: the cord is there, but no message passes until it is
  // enabled.
  EXPECT_EQ(jpatchline_get_disabled(l), 1);
  send(p, "obj-1", 0, 4);
  EXPECT_TRUE(arrivals().empty());
  jpatchline_set_disabled(l, 0);
  send(p, "obj-1", 0, 5);
  EXPECT_EQ(arrivals(), (std::vector<std::string>{"d:0 5"}));
}

// A cord saved with its two ends alone still takes the class prototype's
// values; one that saves a value keeps its own.
TEST_F(Cord, AClassPrototypeGivesItsValuesToACordThatSavedOnlyItsEnds) {
  t_class *c = class_findbyname(gensym("nobox"), gensym("jpatchline"));
  ASSERT_NE(c, nullptr);
  t_dictionary *proto = dictionary_new();
  dictionary_appendlong(proto, gensym("hidden"), 1);
  // Stored in the class itself, so it would apply to each cord made from now on, including those
  // of later tests.
  ASSERT_EQ(class_extra_store(c, gensym("prototype"), reinterpret_cast<t_object *>(proto)), 0);
  const std::string third = obj("obj-3", "cordtest_recv e 1 1", 100, 100);
  t_object *p = make(docWith(join({kSrc, kDst, third}), join({line("obj-1", 0, "obj-2", 0),
                                                              line("obj-1", 0, "obj-3", 0, R"(,"hidden":0)")})));
  // Taking the entry out does not free it, so the dictionary is freed separately. The order
  // matters: freed first, it would leave the class with a dangling pointer. No assertion stands
  // between loading and this point that could skip the removal.
  hashtab_chuckkey(c->extra, gensym("prototype"));
  freeobject(reinterpret_cast<t_object *>(proto));
  t_object *plain = cord(p, "obj-1", 0, "obj-2", 0);
  t_object *own = cord(p, "obj-1", 0, "obj-3", 0);
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(own, nullptr);
  // Read after the prototype is gone, so the value must be the cord's own by now.
  EXPECT_EQ(jpatchline_get_hidden(plain), 1);
  EXPECT_EQ(jpatchline_get_hidden(own), 0);
}

// ---- box texts ----

// An object that keeps how many arguments it was made with and its last one.
struct Words {
  // Has to come first, so that a pointer to the object is also a pointer to the whole struct.
  t_object ob;
  long argc;
  t_symbol *last;
};

t_class *wordsClass() {
  // A static local, so the class is built and registered once however often the function is
  // called.
  static t_class *made = [] {
    // The unary plus turns the lambda, which captures nothing, into the plain function pointer
    // that asMethod takes.
    t_class *k = class_new("cordtest_words", zel::asMethod(+[](t_symbol *s, long argc, t_atom *argv) -> void * {
                             // Finds the class by the name the object is made under, since the
                             // lambda has no access to k.
                             auto *x = static_cast<Words *>(object_alloc(class_findbyname(gensym("box"), s)));
                             x->argc = argc;
                             // Null without arguments, where argv + argc - 1 would point before
                             // the first atom.
                             x->last = argc > 0 ? atom_getsym(argv + argc - 1) : nullptr;
                             return x;
                           }),
                           nullptr, sizeof(Words), nullptr, atomtype_gimme, 0);
    class_register(gensym("box"), k);
    return k;
  }();
  return made;
}

// Short texts and texts past the few words parsed on the stack alike give
// the object every word.
TEST_F(Cord, ABoxTextGivesItsObjectEveryWordWhateverItsLength) {
  wordsClass();
  // Counts the class name as a word, so 1 means no arguments. The values crowd around 32, and 300
  // is far beyond it.
  for (long words : {1L, 2L, 31L, 32L, 33L, 40L, 300L}) {
    SCOPED_TRACE(words);
    std::string text = "cordtest_words";
    for (long i = 1; i < words; ++i) text += " w" + std::to_string(i);
    t_object *p = make(docWith(obj("obj-1", text, 10, 10), ""));
    t_object *box = B(p, "obj-1");
    ASSERT_NE(box, nullptr);
    auto *held = reinterpret_cast<Words *>(jbox_get_object(box));
    ASSERT_NE(held, nullptr);
    // Confirms the type before the fields are read; another kind of object in the box would make
    // argc and last meaningless.
    ASSERT_EQ(object_classname(&held->ob), gensym("cordtest_words"));
    EXPECT_EQ(held->argc, words - 1);
    // For 300 words the last is w299 and argc is 299; for a single word there is no argument and
    // the symbol is null.
    EXPECT_EQ(held->last, words > 1 ? gensym(("w" + std::to_string(words - 1)).c_str()) : nullptr);
  }
}

TEST_F(Cord, InACodeExportPatcherNothingPasses) {
  t_object *p = make(docWith(join({kSrc, kDst}), ""));
  // Set in the record before the cord is made, because connecting is the moment at which the
  // namespace matters.
  rec(p)->classnamespace = gensym("quox");
  t_object *l = jpatcher_doconnectobj(p, B(p, "obj-1"), 0, B(p, "obj-2"), 0);
  ASSERT_NE(l, nullptr);
  // As with a disabled cord, the patcher's link exists while the kernel connection does not.
  EXPECT_EQ(L(l)->connected, 1);
  send(p, "obj-1", 0, 7);
  EXPECT_TRUE(arrivals().empty());
}

TEST_F(Cord, FreeingAnEndBoxFreesTheCordAndTheConnection) {
  t_object *p = fan({line("obj-1", 0, "obj-2", 0), line("obj-1", 0, "obj-3", 0)});
  freeobject(B(p, "obj-3"));
  EXPECT_EQ(lineCount(p), 1);
  // With the connection to b left behind, this send would reach a freed object.
  send(p, "obj-1", 0, 8);
  EXPECT_EQ(arrivals(), (std::vector<std::string>{"a:0 8"}));
}

struct ColorCase {
  const char *atoms;
  t_zel_err result;
  std::vector<double> color;  // empty: unchanged
};

class CordColor : public Cord, public ::testing::WithParamInterface<ColorCase> {};

TEST_P(CordColor, PatchlinecolorTakesThreeOrFourValues) {
  const ColorCase &c = GetParam();
  t_object *p = make(docWith(join({kSrc, kDst}), line("obj-1", 0, "obj-2", 0)));
  t_object *l = cord(p, "obj-1", 0, "obj-2", 0);
  // The colour shown without one of its own, read first because a refused value has to leave it as
  // it is.
  const std::vector<double> before = colorOf(l);
  EXPECT_EQ(setAtoms(l, "patchlinecolor", c.atoms), c.result);
  EXPECT_EQ(colorOf(l), c.color.empty() ? before : c.color);
  // A refused value must not mark the cord as having its own colour.
  EXPECT_EQ(L(l)->owncolor, c.color.empty() ? 0 : 1);
}

// Three values get alpha 1. The components are exact binary fractions, so they compare equal even
// after passing through a narrower float.
INSTANTIATE_TEST_SUITE_P(Cases, CordColor,
                         ::testing::Values(ColorCase{"0.5 0.25 0.125", 0, {0.5, 0.25, 0.125, 1.0}},
                                           ColorCase{"0.5 0.25 0.125 0.5", 0, {0.5, 0.25, 0.125, 0.5}},
                                           ColorCase{"0.5 0.25", -1, {}}, ColorCase{"", -1, {}}));

TEST_F(Cord, AColourEqualToThePatchersFollowsThePatcher) {
  t_object *p = make(docWith(join({kSrc, kDst}), line("obj-1", 0, "obj-2", 0)));
  t_object *l = cord(p, "obj-1", 0, "obj-2", 0);
  ASSERT_EQ(setPatcherColor(p, "0.1 0.2 0.3 1"), 0);
  ASSERT_EQ(setAtoms(l, "patchlinecolor", "0.1 0.2 0.3 1"), 0);
  // The colour matches the patcher's, so it counts as the default: the flag stays 0 and no "color"
  // is saved.
  EXPECT_EQ(L(l)->owncolor, 0);
  EXPECT_EQ(jpatchline_defaultattr(l, gensym("patchlinecolor")), 1);
  EXPECT_FALSE(dictionary_hasentry(entryOf(l), gensym("color")));
  ASSERT_EQ(setPatcherColor(p, "0.7 0.6 0.5 1"), 0);
  // Shows that the equal colour was not stored as the cord's own, or it would still read 0.1 0.2
  // 0.3.
  EXPECT_EQ(colorOf(l), (std::vector<double>{0.7, 0.6, 0.5, 1}));
}

// A cord marked as having its own colour keeps the one it showed, however
// its patcher's colour changed after the cord was made.
TEST_F(Cord, MadeLocalACordKeepsTheColourItShowed) {
  t_object *p = make(docWith(join({kSrc, kDst}), line("obj-1", 0, "obj-2", 0)));
  t_object *l = cord(p, "obj-1", 0, "obj-2", 0);
  ASSERT_EQ(setPatcherColor(p, "0.1 0.2 0.3 1"), 0);
  ASSERT_EQ(colorOf(l), (std::vector<double>{0.1, 0.2, 0.3, 1}));
  // The 0 asks for a colour of its own, and the one showing now is copied into the cord; the 1
  // further down gives that up again.
  jpatchline_setdefaultattr(l, gensym("patchlinecolor"), 0, 0);
  EXPECT_EQ(L(l)->owncolor, 1);
  ASSERT_EQ(setPatcherColor(p, "0.7 0.6 0.5 1"), 0);
  EXPECT_EQ(colorOf(l), (std::vector<double>{0.1, 0.2, 0.3, 1}));
  jpatchline_setdefaultattr(l, gensym("patchlinecolor"), 1, 0);
  // Back on the default, the cord shows the patcher's present colour and not the one it had kept.
  EXPECT_EQ(colorOf(l), (std::vector<double>{0.7, 0.6, 0.5, 1}));
}

// ---- the saved entry ----

TEST_F(Cord, TheSavedEntryHasItsKeysInOrder) {
  t_object *p = fan({line("obj-1", 0, "obj-2", 0), line("obj-1", 0, "obj-3", 0)});
  t_object *toA = cord(p, "obj-1", 0, "obj-2", 0), *toB = cord(p, "obj-1", 0, "obj-3", 0);
  jpatchline_set_hidden(toA, 1);
  setAtoms(toA, "patchlinecolor", "1 0 0 1");
  setAtoms(toA, "midpoints", "100 50");
  t_dictionary *a = entryOf(toA);
  // The comparison covers the order of the keys as well as their presence, so a key written
  // earlier or later fails the test.
  const std::vector<t_symbol *> all = {gensym("source"), gensym("destination"), gensym("hidden"), gensym("color"),
                                       gensym("midpoints"), gensym("order")};
  EXPECT_EQ(keys(a), all);
  long n = 0;
  t_atom *av = nullptr;
  // av points at the atoms inside the dictionary, so unlike the result of object_attr_getvalueof
  // it is not freed.
  ASSERT_EQ(dictionary_getatoms(a, gensym("source"), &n, &av), 0);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(atom_getsym(av), gensym("obj-1"));
  EXPECT_EQ(atom_getlong(av + 1), 0);
  ASSERT_EQ(dictionary_getatoms(a, gensym("color"), &n, &av), 0);
  EXPECT_EQ(n, 4);
  ASSERT_EQ(dictionary_getatoms(a, gensym("midpoints"), &n, &av), 0);
  // One mid point is two atoms, x and y.
  EXPECT_EQ(n, 2);
  // Starts at -1, which is not a valid place, so a value left unwritten would show.
  t_atom_long order = -1;
  ASSERT_EQ(dictionary_getlong(a, gensym("order"), &order), 0);
  EXPECT_EQ(order, 1) << "b, further right, is first";
  ASSERT_EQ(dictionary_getlong(entryOf(toB), gensym("order"), &order), 0);
  EXPECT_EQ(order, 0);

  // Disabled: "disabled" 1, and no longer among the outlet's connections.
  jpatchline_set_disabled(toB, 1);
  t_dictionary *b = entryOf(toB);
  // No "order" now, though the entry had one a moment ago.
  EXPECT_EQ(keys(b), (std::vector<t_symbol *>{gensym("source"), gensym("destination"), gensym("disabled")}));
  EXPECT_EQ(L(toB)->order, 0) << "the outlet has one connection left";
}

TEST_F(Cord, ASingleCordWritesNoOrderAndImprintWritesTheColour) {
  t_object *p = make(docWith(join({kSrc, kDst}), line("obj-1", 0, "obj-2", 0)));
  t_object *l = cord(p, "obj-1", 0, "obj-2", 0);
  // The outlet has just this connection, so there is no order worth saving.
  EXPECT_EQ(keys(entryOf(l)), (std::vector<t_symbol *>{gensym("source"), gensym("destination")}));
  // Adds an attribute to the patcher with the value 1, which makes a cord write its colour even
  // when it follows the patcher.
  ASSERT_EQ(object_addattr_parse(p, "imprint", gensym("char"), 0, "1"), 0);
  ASSERT_EQ(setPatcherColor(p, "0.2 0.4 0.6 1"), 0);
  t_dictionary *d = entryOf(l);
  // The cord has no colour of its own, so the one written is the patcher's 0.2 0.4 0.6 1.
  EXPECT_EQ(keys(d), (std::vector<t_symbol *>{gensym("source"), gensym("destination"), gensym("color")}));
  long n = 0;
  t_atom *av = nullptr;
  ASSERT_EQ(dictionary_getatoms(d, gensym("color"), &n, &av), 0);
  ASSERT_EQ(n, 4);
  EXPECT_DOUBLE_EQ(atom_getfloat(av + 2), 0.6);
}

TEST_F(Cord, ASavedEntryReadBackGivesTheSameCord) {
  t_object *p = make(docWith(join({kSrc, kDst}),
                             line("obj-1", 0, "obj-2", 0,
                                  R"(,"hidden":1,"color":[0.5,0.5,0.0,1.0],"midpoints":[100.0,50.0,100.0,80.0])")));
  t_object *l = cord(p, "obj-1", 0, "obj-2", 0);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(jpatchline_get_hidden(l), 1);
  EXPECT_EQ(colorOf(l), (std::vector<double>{0.5, 0.5, 0.0, 1.0}));
  // Four saved numbers make two points, (100, 50) and (100, 80).
  EXPECT_EQ(jpatchline_get_nummidpoints(l), 2);
  t_dictionary *d = entryOf(l);
  // The keys read in are the keys written out. "order" stays away because the cord is alone on its
  // outlet.
  EXPECT_EQ(keys(d), (std::vector<t_symbol *>{gensym("source"), gensym("destination"), gensym("hidden"),
                                               gensym("color"), gensym("midpoints")}));
}

}  // namespace
