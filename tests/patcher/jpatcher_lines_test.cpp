// The patcher's cord queries and the model's notices: connecting without
// duplicates, the cords touching a set of boxes, the boxes downstream and
// nearby, cords set aside and put back; name notices, the box mark bit
// stack, bulk updates, dirty propagation and pending redraws.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/patcher/cord_testing.h"
#include "zel/jpatcher_bulk.h"

namespace {

using zel::test::arrivals;
using zel::test::CordTest;
using zel::test::nameOfBox;

// The kernel environment is the one jpatcher_test.cpp adds to this program.

struct NameListener {
  // The header comes first so that the listener can be used as an object. The vector belongs to
  // the fixture; the listener only points to it.
  t_object ob;
  std::vector<std::string> *heard;
};

t_class *nameListenerClass() {
  static t_class *c = [] {
    // No constructor is given because listen allocates the object directly, and the class is
    // registered under "nobox" because no box is ever made from it.
    t_class *k = class_new("cordtest_namelistener", nullptr, nullptr, sizeof(NameListener), nullptr, 0);
    // Stores each notice as message and name, for example "varname_set later". The data pointer is
    // read as a symbol, so the listener may only be attached to a sender whose notices carry one.
    class_addmethod(k, zel::asMethod(+[](NameListener *x, t_symbol *, t_symbol *msg, void *, void *data) {
                      x->heard->push_back(std::string(msg->s_name) + " " + static_cast<t_symbol *>(data)->s_name);
                    }),
                    "notify", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

class Lines : public CordTest {
 protected:
  void TearDown() override {
    // Only tests that called listen have a listener. It is detached before it is freed because the
    // notifier outlives the test and would otherwise keep a pointer to a dead object.
    if (listener_) {
      object_detach_byptr(listener_, gensym("##varname_notifier##")->s_thing);
      freeobject(&listener_->ob);
    }
    CordTest::TearDown();
  }
  // Starts hearing the process-wide name notifier.
  void listen() {
    // The vector is set before attaching, so no notice can arrive while heard is still unset.
    listener_ = static_cast<NameListener *>(object_alloc(nameListenerClass()));
    listener_->heard = &names_;
    ASSERT_EQ(object_attach_byptr(listener_, gensym("##varname_notifier##")->s_thing), KERR_NONE);
  }
  // Boxes P, Q, R, S (and more) of the receiver class, in a row.
  t_object *boxes(const std::vector<std::string> &ids, const std::string &lines = "") {
    // Each box stands 100 to the right of the last and 25 lower: the first at (10, 12.5), the
    // second at (110, 37.5). No two share a position, so an order that depends on position is
    // definite.
    std::vector<std::string> parts;
    double x = 10;
    for (const std::string &id : ids) {
      parts.push_back(obj(id, "cordtest_recv " + id + " 1 1", x, 10 + x / 4));
      x += 100;
    }
    return make(docWith(join(parts), lines));
  }
  static std::string nameOf(t_object *cord) {
    return nameOfBox(jpatchline_get_box1(cord)) + ">" + nameOfBox(jpatchline_get_box2(cord));
  }
  // Turns a result array into readable names, "P>Q" for a cord and the box's name otherwise. It
  // also frees the array, so each result may be passed in only once.
  static std::vector<std::string> names(long n, t_atom *av) {
    std::vector<std::string> out;
    for (long i = 0; i < n; ++i) {
      auto *o = static_cast<t_object *>(atom_getobj(av + i));
      out.push_back(zel::patcher::asPatchline(o) ? nameOf(o) : nameOfBox(o));
    }
    sysmem_freeptr(av);
    return out;
  }
  // Gives the names in keep in the patcher's own box order, so that a test need not assume how
  // loading arranged the boxes.
  static std::vector<std::string> boxOrder(t_object *p, const std::vector<std::string> &keep) {
    std::vector<std::string> out;
    for (t_object *b : order(p))
      if (std::find(keep.begin(), keep.end(), nameOfBox(b)) != keep.end()) out.push_back(nameOfBox(b));
    return out;
  }
  // Describes a box by type and id. The dictionary goes into dicts_ so that it stays alive while a
  // query reads it through its atom.
  t_dictionary *moniker(const char *id) {
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, gensym("type"), gensym("jbox"));
    dictionary_appendsym(d, gensym("id"), gensym(id));
    dicts_.push_back(d);
    return d;
  }
  // The new box comes back through rv. It is set to null first, so a call that makes nothing gives
  // a null pointer and not a stray value.
  t_object *newBox(t_object *p, const std::string &json) {
    t_dictionary *d = dictFrom(json);
    dicts_.push_back(d);
    t_atom a, rv;
    atom_setobj(&a, d);
    atom_setobj(&rv, nullptr);
    jpatcher_newobject(p, 1, &a, &rv);
    return static_cast<t_object *>(atom_getobj(&rv));
  }
  // Looks for the text anywhere within a line, so whatever surrounds the message does not matter.
  bool said(const std::string &text) {
    for (const zel::test::ConsoleLine &l : console_.lines())
      if (l.text.find(text) != std::string::npos) return true;
    return false;
  }

  NameListener *listener_ = nullptr;
  std::vector<std::string> names_;
};

// ---- connecting ----

TEST_F(Lines, ConnectingTheSameEndsTwiceMakesOneCord) {
  t_object *p = boxes({"P", "Q"});
  t_object *first = jpatcher_doconnectobj(p, B(p, "P"), 0, B(p, "Q"), 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(rec(p)->lastline, first);
  // The two calls report a duplicate differently: this one returns null, jpatcher_connectobj
  // returns -1. Neither adds a cord.
  EXPECT_EQ(jpatcher_doconnectobj(p, B(p, "P"), 0, B(p, "Q"), 0), nullptr);
  EXPECT_EQ(jpatcher_connectobj(p, B(p, "P"), 0, B(p, "Q"), 0, 0, 0, 0), -1);
  EXPECT_EQ(lineCount(p), 1);
  // Sends a number through as well, because a second connection missing from the cord list would
  // still show up as a second arrival.
  outlet_int(jbox_getoutlet(B(p, "P"), 0), 1);
  EXPECT_EQ(arrivals(), (std::vector<std::string>{"Q:0 1"}));
  EXPECT_EQ(jpatcher_getpatchline(p, B(p, "P"), 0, B(p, "Q"), 0), first);
  // The ends are ordered: a cord from P to Q does not answer a question about Q to P.
  EXPECT_EQ(jpatcher_getpatchline(p, B(p, "Q"), 0, B(p, "P"), 0), nullptr);
}

TEST_F(Lines, ConnectobjHidesAndColoursTheCord) {
  t_object *p = boxes({"P", "Q"});
  ASSERT_EQ(jpatcher_connectobj(p, B(p, "P"), 0, B(p, "Q"), 0, 0, 0, 1), 0);
  t_object *l = cord(p, "P", 0, "Q", 0);
  EXPECT_EQ(jpatchline_get_hidden(l), 1);
  EXPECT_EQ(L(l)->owncolor, 0);
  // The format is taken from the hidden cord and used for one running the other way, Q to P. Those
  // are different ends, so it does not count as a duplicate.
  t_dictionary *format = jpatchline_getformatting(l);
  ASSERT_NE(format, nullptr);
  ASSERT_EQ(jpatcher_connectobj_withlineformat(p, B(p, "Q"), 0, B(p, "P"), 0, format), 0);
  EXPECT_EQ(jpatchline_get_hidden(cord(p, "Q", 0, "P", 0)), 1) << "the format carries the look over";
  // The formatting dictionary belongs to the caller, even after it has been used to make a cord.
  freeobject(reinterpret_cast<t_object *>(format));
}

// Each box's cords, as the patcher answers them, against a walk of the
// whole cord list after every kind of edit.
class BoxCords : public Lines {
 protected:
  // The slow reference answer: every cord of the patcher is looked at. One test covers both ends,
  // so a cord from a box to itself is listed once.
  static std::vector<std::string> walked(t_object *p, t_object *box) {
    std::vector<std::string> out;
    for (long i = 0; auto *l = static_cast<t_object *>(linklist_getindex(rec(p)->lines, i)); ++i)
      if (L(l)->box1 == box || L(l)->box2 == box) out.push_back(nameOf(l));
    return out;
  }
  static std::vector<std::string> indexed(t_object *p, t_object *box) {
    std::vector<std::string> out;
    for (zel::patcher::Patchline *l : zel::patcher::linelist::at(rec(p), box)) out.push_back(nameOf(&l->ob));
    return out;
  }
  // Compares whole vectors, so the order of the cords has to match as well as the set. A failed
  // ASSERT in here leaves only this helper; the calling test goes on.
  void agree(t_object *p, const std::vector<std::string> &ids, const char *after) {
    for (const std::string &id : ids) {
      t_object *b = B(p, id.c_str());
      ASSERT_NE(b, nullptr) << id;
      EXPECT_EQ(indexed(p, b), walked(p, b)) << id << " after " << after;
      // Works out from the cord list whether anything ends at inlet 0, to check
      // jbox_io_isconnected against the same reference.
      bool in = false;
      for (long i = 0; auto *l = static_cast<t_object *>(linklist_getindex(rec(p)->lines, i)); ++i)
        in = in || (L(l)->box2 == b && L(l)->inletnum == 0);
      EXPECT_EQ(jbox_io_isconnected(b, 0, 0), in ? 1 : 0) << id << " after " << after;
    }
  }
};

// New cords go to the front, so after connecting the list reads R>S, Q>Q, S>Q, Q>R, P>Q. Every
// later step edits that list and compares the two answers again.
TEST_F(BoxCords, EachBoxsCordsFollowConnectingCuttingDeletingAndASwappedList) {
  t_object *p = boxes({"P", "Q", "R", "S"}, join({line("P", 0, "Q", 0), line("Q", 0, "R", 0)}));
  agree(p, {"P", "Q", "R", "S"}, "the load");
  ASSERT_NE(jpatcher_doconnectobj(p, B(p, "S"), 0, B(p, "Q"), 0), nullptr);
  ASSERT_NE(jpatcher_doconnectobj(p, B(p, "Q"), 0, B(p, "Q"), 0), nullptr) << "a box may feed itself";
  ASSERT_NE(jpatcher_doconnectobj(p, B(p, "R"), 0, B(p, "S"), 0), nullptr);
  agree(p, {"P", "Q", "R", "S"}, "connecting");
  EXPECT_EQ(indexed(p, B(p, "Q")), (std::vector<std::string>{"Q>Q", "S>Q", "Q>R", "P>Q"})) << "newest first";
  EXPECT_EQ(jpatcher_doconnectobj(p, B(p, "S"), 0, B(p, "Q"), 0), nullptr) << "the duplicate is found";

  freeobject(cord(p, "Q", 0, "R", 0));
  EXPECT_EQ(cord(p, "Q", 0, "R", 0), nullptr);
  agree(p, {"P", "Q", "R", "S"}, "cutting a cord");

  // After the cut R>S, Q>Q, S>Q and P>Q remain. Deleting S takes R>S and S>Q, which leaves Q>Q and
  // P>Q.
  freeobject(B(p, "S"));
  EXPECT_EQ(lineCount(p), 2) << "S's two cords went with it";
  agree(p, {"P", "Q", "R"}, "deleting a box");

  // A list given whole, in another order, is the order from then on.
  t_linklist *reversed = linklist_new();
  // The list only refers to the cords and does not own them, as they still belong to the patcher.
  // Inserting each at index 0 reverses the order, giving P>Q, Q>Q.
  linklist_flags(reversed, ownflag_reference);
  for (long i = 0; auto *l = static_cast<t_object *>(linklist_getindex(rec(p)->lines, i)); ++i)
    linklist_insertindex(reversed, l, 0);
  jpatcher_swaplinelist(p, reversed);
  agree(p, {"P", "Q", "R"}, "swapping the list");
  ASSERT_NE(jpatcher_doconnectobj(p, B(p, "R"), 0, B(p, "Q"), 0), nullptr);
  agree(p, {"P", "Q", "R"}, "connecting after the swap");
  // Even after a list in another order was swapped in, a new cord still goes to the front.
  EXPECT_EQ(indexed(p, B(p, "Q")).front(), "R>Q");
}

// ---- cord sets: P > Q, Q > R, S > Q ----

struct SetCase {
  const char *name;
  // The four queries share this signature, so one test body can run them all through the pointer.
  t_zel_err (*query)(t_object *, long, t_atom *, long *, t_atom **);
  std::vector<std::string> of;
  std::vector<std::string> cords;  // in cord-list order (newest first)
  bool asBoxes = false;             // the set names each box by the box itself
};

class CordSets : public Lines, public ::testing::WithParamInterface<SetCase> {};

// The cords are loaded as P>Q, Q>R, S>Q, and the list is newest first, so results come as S>Q,
// Q>R, P>Q with the ones that don't match left out.
TEST_P(CordSets, CordsTouchingASetOfBoxes) {
  const SetCase &c = GetParam();
  t_object *p = boxes({"P", "Q", "R", "S"},
                      join({line("P", 0, "Q", 0), line("Q", 0, "R", 0), line("S", 0, "Q", 0)}));
  ASSERT_EQ(lineCount(p), 3);
  // The set names its boxes by id, by moniker and by the box itself.
  std::vector<t_atom> set;
  for (size_t i = 0; i < c.of.size(); ++i) {
    const char *id = c.of[i].c_str();
    if (c.asBoxes)
      set.push_back(O(B(p, id)));
    else
      set.push_back(i % 3 == 0 ? S(id) : i % 3 == 1 ? O(reinterpret_cast<t_object *>(moniker(id))) : O(B(p, id)));
  }
  // Starts at -1 so that a query which forgets to write its count is noticed, even where the right
  // answer is 0.
  long n = -1;
  t_atom *out = nullptr;
  ASSERT_EQ(c.query(p, (long)set.size(), set.data(), &n, &out), 0);
  EXPECT_EQ(names(n, out), c.cords);
  EXPECT_EQ(rec(p)->markmask, 0) << "the mark level is closed again";
  // Without a place for the count the query refuses with -1.
  EXPECT_EQ(c.query(p, (long)set.size(), set.data(), nullptr, &out), -1);
}

// Semi-connected needs one end in the set, fully connected needs both, and the inlet and outlet
// queries look only at where a cord ends or starts. P, R and S give no full connection because
// every cord has Q at one end. Sets of one box go by id unless asBoxes is true, hence the cases
// that repeat Q with the box itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, CordSets,
    ::testing::Values(SetCase{"SemiOfQ", jpatcher_getsemiconnectedlines, {"Q"}, {"S>Q", "Q>R", "P>Q"}},
                      SetCase{"FullyOfPQ", jpatcher_getfullyconnectedlines, {"P", "Q"}, {"P>Q"}},
                      SetCase{"InletOfQ", jpatcher_getinletlines, {"Q"}, {"S>Q", "P>Q"}},
                      SetCase{"OutletOfQ", jpatcher_getoutletlines, {"Q"}, {"Q>R"}},
                      SetCase{"FullyOfPRS", jpatcher_getfullyconnectedlines, {"P", "R", "S"}, {}},
                      SetCase{"SemiOfNothing", jpatcher_getsemiconnectedlines, {}, {}},
                      SetCase{"SemiOfTheBoxQ", jpatcher_getsemiconnectedlines, {"Q"}, {"S>Q", "Q>R", "P>Q"}, true},
                      SetCase{"SemiOfTheBoxP", jpatcher_getsemiconnectedlines, {"P"}, {"P>Q"}, true},
                      SetCase{"InletOfTheBoxQ", jpatcher_getinletlines, {"Q"}, {"S>Q", "P>Q"}, true},
                      SetCase{"OutletOfTheBoxQ", jpatcher_getoutletlines, {"Q"}, {"Q>R"}, true},
                      SetCase{"FullyOfTheBoxQ", jpatcher_getfullyconnectedlines, {"Q"}, {}, true},
                      SetCase{"InletOfTheBoxP", jpatcher_getinletlines, {"P"}, {}, true}),
    [](const ::testing::TestParamInfo<SetCase> &info) { return std::string(info.param.name); });

// P>Q and S>Q end at Q and Q>R starts there, which gives 2 in and 1 out. The last argument of
// jbox_io_isconnected picks the side: 0 asks about an inlet, 1 about an outlet.
TEST_F(Lines, ConnectionCountsOfABox) {
  t_object *p = boxes({"P", "Q", "R", "S"},
                      join({line("P", 0, "Q", 0), line("Q", 0, "R", 0), line("S", 0, "Q", 0)}));
  long in = -1, out = -1;
  ASSERT_EQ(jpatcher_getboxconnectioncounts(p, B(p, "Q"), &in, &out), 0);
  EXPECT_EQ(in, 2);
  EXPECT_EQ(out, 1);
  EXPECT_EQ(jbox_io_isconnected(B(p, "Q"), 0, 1), 1);
  EXPECT_EQ(jbox_io_isconnected(B(p, "Q"), 0, 0), 1);
  EXPECT_EQ(jbox_io_isconnected(B(p, "P"), 0, 0), 0) << "nothing ends at P";
  EXPECT_EQ(jbox_io_isconnected(B(p, "R"), 0, 1), 0) << "nothing starts at R";
}

// The cords form a ring P>Q>R>P, so the walk must stop by itself, and P counts as downstream of
// itself. S has no cord and must not appear.
TEST_F(Lines, FindconnectedGivesEachDownstreamBoxOnceInBoxListOrder) {
  t_object *p = boxes({"P", "Q", "R", "S"},
                      join({line("P", 0, "Q", 0), line("Q", 0, "R", 0), line("R", 0, "P", 0)}));
  t_atom from = O(B(p, "P"));
  long n = -1;
  t_atom *out = nullptr;
  jpatcher_findconnected(p, 1, &from, &n, &out);
  EXPECT_EQ(names(n, out), boxOrder(p, {"P", "Q", "R"}));
  EXPECT_EQ(rec(p)->markmask, 0);
  // A mark left on any box could be mistaken for a fresh one by a later level that uses the same
  // bit.
  for (t_object *b : order(p)) EXPECT_EQ(zel::patcher::asBox(b)->marks, 0);

  // With no starting box the outputs are still written: a count of 0 and a null array, replacing
  // the pointer that names has just freed.
  jpatcher_findconnected(p, 0, &from, &n, &out);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(out, nullptr);
}

// Candidates met in box-list order at these distances from the reference
// point; the slots kept, as indexes into that order.
struct NeighbourCase {
  // Distances belong to the candidates in box-list order, and kept holds slots in the order they
  // come back, which need not be sorted by distance.
  std::vector<double> distances;
  long capacity;
  std::vector<size_t> kept;
};

class Neighbours : public Lines, public ::testing::WithParamInterface<NeighbourCase> {};

TEST_P(Neighbours, AFullListGivesItsFarthestSlotToANearerBox) {
  const NeighbourCase &c = GetParam();
  std::vector<std::string> ids = {"ref"};
  for (size_t i = 0; i < c.distances.size(); ++i) ids.push_back("n" + std::to_string(i));
  t_object *p = boxes(ids);
  // The reference point is the bottom centre (50, 20); a candidate's
  // distance is its top's distance from 20 plus its centre's from 50.
  jbox_setrect(B(p, "ref"), gensym("patching_rect"), 0, 0, 100, 20);
  // Distances are handed out by position in the patcher's box order, not by id, because which slot
  // a box gets depends on when it is met.
  std::vector<t_object *> met;
  for (t_object *b : order(p))
    if (b != B(p, "ref")) met.push_back(b);
  ASSERT_EQ(met.size(), c.distances.size());
  // With x 40 and width 20 every candidate is centred on 50, so the sideways part is 0 and the
  // distance is exactly the number in the case.
  for (size_t i = 0; i < met.size(); ++i)
    jbox_setrect(met[i], gensym("patching_rect"), 40, 20 + c.distances[i], 20, 20);
  long n = -1;
  t_atom *out = nullptr;
  // The list of excluded classes ends with an empty symbol, so this one excludes nothing.
  t_symbol *none[] = {gensym("")};
  jpatcher_getneighbors(p, B(p, "ref"), 0, c.capacity, none, &n, &out);
  std::vector<std::string> expected;
  for (size_t k : c.kept) expected.push_back(nameOfBox(met[k]));
  EXPECT_EQ(names(n, out), expected);

  t_symbol *recvs[] = {gensym("cordtest_recv"), gensym("")};
  jpatcher_getneighbors(p, B(p, "ref"), 0, c.capacity, recvs, &n, &out);
  EXPECT_EQ(n, 0) << "every candidate is of an excluded class";
  EXPECT_EQ(out, nullptr);
}

// With distances 30, 10, 20 and two slots, boxes 0 and 1 fill the list, then box 2 at 20 beats the
// 30 in the first slot, which gives 2, 1. With 30, 40, 40, 20 and three slots, two are equally far
// and the first of them gives way: 0, 3, 2. In the third case the box at 40 is no nearer than the
// farthest kept, so nothing changes.
INSTANTIATE_TEST_SUITE_P(Cases, Neighbours,
                         ::testing::Values(NeighbourCase{{30, 10, 20}, 2, {2, 1}},
                                           NeighbourCase{{30, 40, 40, 20}, 3, {0, 3, 2}},
                                           NeighbourCase{{30, 10, 40}, 2, {0, 1}}, NeighbourCase{{10}, 2, {0}}));

class NearestInlet : public Lines, public ::testing::WithParamInterface<bool> {};

// Runs with the array in both orders, so the winner must follow the array and not the position or
// the patcher's own box order.
TEST_P(NearestInlet, OfEqualDistancesTheFirstInTheArrayWins) {
  t_object *p = boxes({"A", "B"});
  jbox_setrect(B(p, "A"), gensym("patching_rect"), 0, 100, 60, 20);
  jbox_setrect(B(p, "B"), gensym("patching_rect"), 200, 100, 60, 20);
  double io[4];
  // The placement is an offset from the box's corner plus a size. Both boxes are 60 wide at the
  // same height, 200 apart, so the midpoint lies 100 to the right of the middle of A's inlet.
  ASSERT_EQ(jbox_ioplacement(B(p, "A"), nullptr, 0, io, nullptr, 0), 0);
  // Halfway between the two inlets' middles.
  const double y = 100 + io[1] + io[3] / 2, x = (io[0] + io[2] / 2 + 200 + io[0] + io[2] / 2) / 2;
  std::vector<t_atom> list = {O(B(p, "A")), O(B(p, "B"))};
  if (GetParam()) std::swap(list[0], list[1]);
  t_object *found = nullptr;
  long index = -2;
  ASSERT_EQ(jpatcher_nearestinlet(p, nullptr, 2, list.data(), &found, &index, x, y), 0);
  EXPECT_EQ(found, static_cast<t_object *>(atom_getobj(&list[0])));
  EXPECT_EQ(index, 0);
  EXPECT_EQ(jpatcher_nearestoutlet(p, nullptr, 2, list.data(), &found, &index, x, y + 200), 0);
  EXPECT_EQ(found, static_cast<t_object *>(atom_getobj(&list[0])));
  // An empty array is not an error. The result is still 0, but the box and index left from the
  // call before must be overwritten with null and -1.
  EXPECT_EQ(jpatcher_nearestinlet(p, nullptr, 0, list.data(), &found, &index, x, y), 0);
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(index, -1);
}
INSTANTIATE_TEST_SUITE_P(BothOrders, NearestInlet, ::testing::Bool());

TEST_F(Lines, BaggedCordsComeBackToABoxReplacedUnderTheSameId) {
  t_object *p = boxes({"P", "Q", "R"}, join({line("P", 0, "Q", 0), line("Q", 0, "R", 0)}));
  long n = 0;
  t_object **bag = nullptr;
  ASSERT_EQ(jpatcher_baglines(p, B(p, "Q"), &n, &bag), 0);
  ASSERT_EQ(n, 2);
  // Deleting Q takes the patcher's own two cords with it, while the bag keeps what is needed to
  // make them again.
  freeobject(B(p, "Q"));
  ASSERT_EQ(lineCount(p), 0);
  // The replacement shares nothing with the old box but its id, so the bagged cords have to find
  // their ends by id.
  t_object *again = newBox(p, R"({"zelclass":"newobj","text":"","id":"Q","patching_rect":[110,40,60,22]})");
  ASSERT_NE(again, nullptr);
  ASSERT_EQ(B(p, "Q"), again);
  ASSERT_EQ(jpatcher_restorelines(p, n, bag), 0);
  EXPECT_EQ(lineCount(p), 2);
  EXPECT_NE(cord(p, "P", 0, "Q", 0), nullptr);
  EXPECT_NE(cord(p, "Q", 0, "R", 0), nullptr);
  // Restoring does not use up the bag. The caller owns both the objects in it and the array, and
  // frees the objects first because the array is the way to reach them.
  for (long i = 0; i < n; ++i) freeobject(bag[i]);
  sysmem_freeptr(bag);

  EXPECT_EQ(jpatcher_restorelines(p, 0, bag), -1);
  EXPECT_EQ(jpatcher_baglines(p, B(p, "Q"), nullptr, &bag), -1);
  // A box without cords is no error: the call succeeds with a count of 0 and a null bag.
  t_object *lone = placeholder(p);
  ASSERT_EQ(jpatcher_baglines(p, lone, &n, &bag), 0);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(bag, nullptr);
}

// ---- name notices ----

TEST_F(Lines, FreeingANamedBoxForgetsTheNameFreesItsCordsAndTellsTheNotifierLater) {
  listen();
  t_object *p = make(docWith(join({PatcherTest::box("newobj", "cordtest_recv osc", "obj-1", R"(,"varname":"osc")"),
                                   obj("obj-2", "cordtest_recv d", 10, 100)}),
                             line("obj-1", 0, "obj-2", 0)));
  t_object *osc = jpatcher_getnamedbox(p, gensym("osc"));
  ASSERT_EQ(osc, B(p, "obj-1"));
  ASSERT_EQ(lineCount(p), 1);
  // Runs whatever loading left in the queue and clears the list, so that only notices caused by
  // freeing the box are compared below.
  drain();
  names_.clear();
  freeobject(osc);
  EXPECT_EQ(jpatcher_getnamedbox(p, gensym("osc")), nullptr);
  EXPECT_EQ(lineCount(p), 0);
  EXPECT_TRUE(names_.empty()) << "low priority: not yet";
  drain();
  EXPECT_EQ(names_, (std::vector<std::string>{"varname_unset osc"}));
}

// Names read with the document are kept quietly; a name set once the load
// is over is announced, though no loadbang has come yet.
TEST_F(Lines, NamesOfTheDocumentAreKeptQuietlyAndLaterOnesAnnouncedBeforeALoadbang) {
  listen();
  t_object *p = make(docWith(PatcherTest::box("newobj", "cordtest_recv a", "obj-1", R"(,"varname":"loaded")"), ""));
  t_object *b = B(p, "obj-1");
  ASSERT_EQ(jpatcher_getnamedbox(p, gensym("loaded")), b) << "a name read with the document";
  jbox_set_varname(b, gensym("early"));
  drain();
  EXPECT_EQ(jpatcher_getnamedbox(p, gensym("early")), b);
  // Counts just this one entry, which leaves room for other notices about the renamed box.
  EXPECT_EQ(std::count(names_.begin(), names_.end(), "varname_set early"), 1);
  EXPECT_TRUE(std::find(names_.begin(), names_.end(), "varname_set loaded") == names_.end());
}

TEST_F(Lines, AfterItsLoadbangAPatcherMadeOutsideALoadAnnouncesEachNameOnce) {
  listen();
  t_object *p = empty();
  t_object *b = placeholder(p);
  ASSERT_NE(b, nullptr);
  // The patcher was not read from a document, so the test sends the loadbang itself before it sets
  // the name.
  object_method(p, gensym("loadbang"));
  jbox_set_varname(b, gensym("later"));
  EXPECT_EQ(jpatcher_getnamedbox(p, gensym("later")), b);
  drain();
  EXPECT_EQ(std::count(names_.begin(), names_.end(), "varname_set later"), 1);
}

// ---- marks ----

TEST_F(Lines, MarkLevelsNestEachWithItsOwnBit) {
  // The first push uses bit 1 and the second bit 2. Marking A on the inner level sets bit 2, so
  // after one pop the check looks at bit 1 and finds A unmarked.
  t_object *p = boxes({"A", "B"});
  t_object *a = B(p, "A");
  jpatcher_box_pushtemp(p);
  // Popping leaves the bits on the boxes, so a new level has to clear its own bit before it can
  // rely on it.
  jpatcher_box_cleartemp(p);
  jpatcher_box_pushtemp(p);
  jpatcher_box_cleartemp(p);
  t_atom one = S("A");
  jpatcher_box_marktemp(p, 1, &one);
  EXPECT_EQ(jpatcher_box_checktemp(p, a), 1);
  EXPECT_EQ(jpatcher_box_checktemp(p, B(p, "B")), 0);
  jpatcher_box_poptemp(p);
  EXPECT_EQ(zel::patcher::asBox(a)->marks & 2, 2) << "the inner level's bit stays";
  EXPECT_EQ(jpatcher_box_checktemp(p, a), 0);
  jpatcher_box_settemp(p, a, 1);
  EXPECT_EQ(jpatcher_box_checktemp(p, a), 1);
  jpatcher_box_poptemp(p);
  EXPECT_EQ(rec(p)->markmask, 0);
  // With every level popped the mask is 0, so no box counts as marked, whatever bits it still
  // carries. A null box also gives 0.
  EXPECT_EQ(jpatcher_box_checktemp(p, a), 0);
  EXPECT_EQ(jpatcher_box_checktemp(p, nullptr), 0);
}

// With no open level there is no bit to set, so the call must complain on the console and leave
// the box's marks at 0.
TEST_F(Lines, MarkingOutsideEveryLevelMarksNothing) {
  t_object *p = boxes({"A"});
  t_atom one = S("A");
  jpatcher_box_marktemp(p, 1, &one);
  EXPECT_TRUE(said("jpatcher_box_marktemp: not inside jpatcher_box_pushtemp!"));
  EXPECT_EQ(zel::patcher::asBox(B(p, "A"))->marks, 0);
}

TEST_F(Lines, DuringABulkUpdateAMovedBoxIsMarkedAndItsCordsWait) {
  t_object *p = boxes({"S", "A", "B"}, join({line("S", 0, "A", 0), line("S", 0, "B", 0)}));
  std::vector<std::string> heard;
  view(p, &heard);
  // Two levels are opened so that the current bit is 2. The check on marks then shows that the
  // move used the current level and not simply the first bit.
  jpatcher_box_pushtemp(p);
  jpatcher_box_pushtemp(p);
  rec(p)->bulkupdate = 1;
  jbox_setrect(B(p, "A"), gensym("patching_rect"), 900, 10, 60, 22);
  EXPECT_EQ(zel::patcher::asBox(B(p, "A"))->marks, 2);
  EXPECT_EQ(heard, (std::vector<std::string>{"boxnotify patching_rect A"}));
  // Cords fire from right to left. Before the move B at 210 came ahead of A at 110; with A now at
  // 900 a fresh sort would put A first, so B arriving first shows that sorting was put off.
  outlet_int(jbox_getoutlet(B(p, "S"), 0), 1);
  EXPECT_EQ(arrivals(), (std::vector<std::string>{"B:0 1", "A:0 1"})) << "not sorted again yet";
  // The flag was set by hand, so it is cleared by hand, before the two levels are popped.
  rec(p)->bulkupdate = 0;
  jpatcher_box_poptemp(p);
  jpatcher_box_poptemp(p);
}

// ---- dirty state and redraw ----

TEST_F(Lines, DirtyGoesUpToThePatcherThatOwnsAFile) {
  t_object *top = make(R"({"patcher":{"boxes":[{"box":{"zelclass":"newobj","id":"obj-1","text":"p inner",)"
                       R"("patcher":{"boxes":[]}}}]}})");
  t_object *inner = jbox_get_object(B(top, "obj-1"));
  ASSERT_NE(zel::patcher::asPatcher(inner), nullptr);
  std::vector<std::string> up, down;
  view(top, &up);
  view(inner, &down);
  jpatcher_updatedirty(inner);
  EXPECT_EQ(down, (std::vector<std::string>{"patchernotify dirty"}));
  EXPECT_EQ(up, (std::vector<std::string>{"patchernotify dirty"})) << "an embedded subpatcher passes it on";
  // Both lists are emptied so that the second half sees only notices from its own call.
  up.clear();
  down.clear();
  // A path that is not 0 makes the inner patcher count as having its own file, though none exists
  // here. It is set back to 0 once the checks are done.
  rec(inner)->path = 1;
  jpatcher_updatedirty(inner);
  EXPECT_EQ(down, (std::vector<std::string>{"patchernotify dirty"}));
  EXPECT_TRUE(up.empty()) << "a patcher with its own file stops it";
  rec(inner)->path = 0;
}

TEST_F(Lines, APendingContentsRedrawIsToldOnce) {
  t_object *p = boxes({"A"});
  std::vector<std::string> heard;
  view(p, &heard);
  jbox_redrawcontents(B(p, "A"));
  // The first call sends the waiting notice and clears it, so the second finds nothing to send.
  jpatcher_redrawpendingnow(p);
  jpatcher_redrawpendingnow(p);
  EXPECT_EQ(heard, (std::vector<std::string>{"boxnotify redrawcontents A"}));
  jbox_redraw(B(p, "A"));
  jpatcher_redrawpendingnow(p);
  EXPECT_EQ(heard.back(), "boxnotify redraw A");
  // Two in all: the contents notice sent earlier is not repeated along with the full redraw.
  EXPECT_EQ(heard.size(), 2u);
}

}  // namespace
