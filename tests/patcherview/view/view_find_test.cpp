// Find in a view and its subpatchers through the main view's find bar:
// stepping, labels, flags, the return key's flash, the subpatcher menu, a
// locked view, tabs and boxes deleted between the search and a step.
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "patcherframe/PatcherFrameBarContainerComponent.h"
#include "patcherframe/PatcherFrameComponent.h"
#include "patcherview/BoxComponent.h"
#include "tests/patcherview/view/view_testing.h"
#include "tests/support/json_fixture.h"
#include "tests/support/ui_menus.h"
#include "uikit/FindComponent.h"
#include "uikit/jpopupmenu_internal.h"
#include "zel/jpatcher_names.h"
#include "zel/qelem.h"

using zel::patcherview::asView;
using zel::patcherview::patcherview_find_search;
using zel::patcherview::patcherview_openfind;
using zel::test::newObjectFromJson;

namespace zel::test::view {
namespace {

juce::ComponentAnimator &animator() { return juce::Desktop::getInstance().getAnimator(); }

// A find master for locked views: answers "showfind" with its component
// (or leaves the answer empty) and counts the bar's messages.
struct Master {
  // The object header is the first member, so the pointer from object_alloc can be used as a
  // Master and &m->ob is the same address when it is passed to freeobject.
  t_object ob;
  // Borrowed from the test that made the master, never freed here. Null is a legal value and makes
  // "showfind" hand back an empty answer.
  juce::Component *component;
  // Raised by "findnextclicked" alone, so a 1 means that exactly one step was forwarded to this
  // master.
  long nexts;
};

// The class is built and registered by the initializer of a function-local static, so it happens
// once, on the first call, and later calls return the same pointer.
t_class *masterClass() {
  static t_class *c = [] {
    t_class *k = class_new("pvfindmaster", nullptr, nullptr, sizeof(Master), nullptr, 0);
    // The plus sign turns the captureless lambda into a plain function pointer, which is what
    // asMethod receives. With atomtype_cant the arguments arrive as raw C values, so the caller's
    // out pointer can be written through directly.
    class_addmethod(k, zel::asMethod(+[](Master *x, void **out) {
                      if (out) *out = x->component;
                    }),
                    "showfind", atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(+[](Master *x) { ++x->nexts; }), "findnextclicked", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

class FindView : public ViewTest {
 protected:
  // Masters are freed before the base class tears down. A test that sets a view's "findmaster"
  // therefore sets it back to null before it ends, so that no view still holds the address of a
  // freed object.
  void TearDown() override {
    for (Master *m : masters_) freeobject(&m->ob);
    ViewTest::TearDown();
  }

  // The scripting name is appended as an extra JSON member after the box's own: "k1" becomes
  // ,"varname":"k1". It is not escaped, so a name must not contain quotes or backslashes.
  t_object *named(t_object *p, const char *varname, double x = 20, double y = 20) {
    return box(p, x, y, 40, 20, std::string(R"(,"varname":")") + varname + "\"");
  }
  // The subpatcher of a new box, holding boxes with these scripting names.
  t_object *subWith(t_object *p, double x, const std::vector<std::string> &names, const char *name = "s") {
    // The inner boxes stand 50 apart, so three names give x 20, 70 and 120. The result is the
    // patcher inside the new box, not the box itself, and null when the box could not be made;
    // callers that go on to use it have to check.
    std::string boxes;
    for (size_t i = 0; i < names.size(); ++i) {
      if (i) boxes += ",";
      boxes += R"({"box":{"zelclass":"pvbox","patching_rect":[)" + std::to_string(20 + 50 * i) +
               R"(,20,40,20],"varname":")" + names[i] + R"("}})";
    }
    t_object *b = newObjectFromJson(p, R"({"box":{"zelclass":"newobj","text":"p )" + std::string(name) +
                                    R"(","patching_rect":[)" + std::to_string(x) + R"(,200,60,22],"patcher":{"boxes":[)" +
                                    boxes + "]}}}");
    return b ? jbox_get_object(b) : nullptr;
  }
  // A shown view, unlocked: only unlocked views search.
  t_patcherview *open(t_object *p) {
    // A view that could not be made comes back as null, which is why callers assert on the result,
    // and on its frame, before they touch the bar.
    t_patcherview *v = shown(p);
    if (v) object_attr_setlong(&v->ob, gensym("locked"), 0);
    return v;
  }
  // Needs a view that has a frame. A view in a tab has none, so the tab test reaches the shared
  // bar through the main view instead.
  static FindComponent &bar(t_patcherview *v) { return *v->frame->getFindComponent(); }
  // Puts the text and flags into the bar and lets the queued search run.
  void find(t_patcherview *v, const char *text, unsigned long flags = 0xffff) {
    // Text and flags go in before "updatefind", which only queues the search; the results are
    // there once runQueue returns. The default 0xffff is also what a newly opened bar reports as
    // its flags.
    bar(v).setFindText(text);
    bar(v).setFindFlags(flags);
    object_method(&v->ob, gensym("updatefind"));
    runQueue();
  }
  // Runs the main queue, where the queued search waits, then the animations.
  static void runQueue() {
    sched_dequeue();
    settle();
  }
  static std::vector<t_object *> selected(t_patcherview *v) {
    // With a zero count and a null pointer the attribute getter allocates the atom array itself,
    // so the caller has to free it. The objects are copied out first and stay owned by the
    // patcher.
    long n = 0;
    t_atom *atoms = nullptr;
    object_attr_getvalueof(&v->ob, gensym("selectedboxes"), &n, &atoms);
    std::vector<t_object *> out;
    for (long i = 0; i < n; ++i) out.push_back(static_cast<t_object *>(atom_getobj(atoms + i)));
    sysmem_freeptr(atoms);
    return out;
  }
  // Writing zero atoms to the attribute empties the selection. Tests do this before a step so that
  // whatever is selected afterwards was selected by that step.
  static void deselect(t_patcherview *v) { object_attr_setvalueof(&v->ob, gensym("selectedboxes"), 0, nullptr); }
  // The box of the match at the index.
  static t_object *match(t_patcherview *v, long i) { return jpatcher_boxfromatom(v->patcher, v->findboxes + i); }
  Master *master(juce::Component *component) {
    // object_alloc runs no C++ constructor, so both fields are set by hand. The master goes into
    // masters_ for TearDown to free, while the component remains the caller's and must live as
    // long as a view may ask for it.
    auto *m = static_cast<Master *>(object_alloc(masterClass()));
    m->component = component;
    m->nexts = 0;
    masters_.push_back(m);
    return m;
  }

  // Each master made by master(), kept so that TearDown can free it even when a failed assertion
  // ends a test early.
  std::vector<Master *> masters_;
};

// Each row runs a search, puts the index where it wants it and steps from there. -1 means that no
// match is current: next then goes to match 0 and prev to the last one, which is 2 of the three
// "mb" boxes.
TEST_F(FindView, NextAndPrevStepThroughTheMatchesAndWrap) {
  // Five matches of "m", three of them also "mb": shrinking to "ma" leaves two.
  struct Row {
    const char *name;
    const char *first;      // the search before the steps
    long startIndex;        // set after the first search
    const char *second;     // a search run after that, or null
    const char *steps;      // n: next, p: prev
    std::vector<long> picks;  // the match selected after each step, -1 none
    long endIndex;
  };
  // In the shrunk rows index 4 was the last of five matches, but "ma" leaves only two. Next would
  // be 5, past the end, and wraps to 0. Prev gives 3, which is still past the end, so nothing is
  // selected and the index stays at 3 instead of jumping to the last match.
  const Row rows[] = {
      {"three from -1", "mb", -1, nullptr, "nnnn", {0, 1, 2, 0}, 0},
      {"prev from the first", "mb", 0, nullptr, "p", {2}, 2},
      {"prev from -1", "mb", -1, nullptr, "p", {2}, 2},
      {"shrunk, next wraps", "m", 4, "ma", "n", {0}, 0},
      {"shrunk, prev only steps down", "m", 4, "ma", "p", {-1}, 3},
      {"none", "zz", -1, nullptr, "np", {-1, -1}, -1},
  };
  t_object *p = patcher();
  for (const char *name : {"ma0", "mb1", "ma2", "mb3", "mb4"}) named(p, name, 20 + 60 * (double)std::strlen(name));
  t_patcherview *v = open(p);
  ASSERT_TRUE(v && v->frame);
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    // Flag 4 restricts the comparison to scripting names, so class names and box texts cannot add
    // matches to the counts the rows rely on.
    find(v, row.first, 4);
    // Written directly, after the first search, to start from a chosen position without stepping
    // there. The second search must not reset it, or the shrunk rows would test an ordinary start
    // from -1.
    v->findindex = row.startIndex;
    if (row.second) find(v, row.second, 4);
    ASSERT_EQ(v->findindex, row.startIndex) << "a search keeps the index";
    for (size_t i = 0; row.steps[i]; ++i) {
      deselect(v);
      object_method(&v->ob, gensym(row.steps[i] == 'n' ? "findnextclicked" : "findprevclicked"));
      // Read without running the queue: a step changes the selection at once, and only searches
      // are deferred.
      const std::vector<t_object *> now = selected(v);
      if (row.picks[i] < 0) {
        EXPECT_TRUE(now.empty()) << "step " << i;
      } else {
        ASSERT_EQ(now.size(), 1u) << "step " << i;
        EXPECT_EQ(now[0], match(v, row.picks[i])) << "step " << i;
      }
    }
    EXPECT_EQ(v->findindex, row.endIndex);
  }
}

TEST_F(FindView, LabelsCountMatchesHereAndInSubpatchers) {
  struct Row {
    const char *name;
    std::vector<std::string> here;
    std::vector<std::vector<std::string>> subs;
    const char *first, *second;
    bool enabled;
  };
  // The second label changes its unit. With one matching subpatcher it counts the matches inside,
  // as in "(3 in a subpatcher)"; with several it counts the subpatchers, so one and two matches
  // below give 2, not 3. A subpatcher without matches is left out, which is why {"x1"} and {"y2"}
  // read as a single one. The buttons depend on the matches in this patcher alone.
  const Row rows[] = {
      {"one", {"x1", "y1"}, {}, "1 match", "", true},
      {"three", {"x1", "x2", "x3"}, {}, "3 matches", "", true},
      {"none", {"y1"}, {}, "0 matches", "", false},
      {"two subpatchers", {"y1"}, {{"x1"}, {"x2", "x3"}}, "0 matches", "(2 subpatchers have matches)", false},
      {"one subpatcher", {}, {{"x1", "x2", "x3"}}, "0 matches", "(3 in a subpatcher)", false},
      {"both", {"x0"}, {{"x1"}, {"y2"}}, "1 match", "(1 in a subpatcher)", true},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    // A new patcher for each row keeps the boxes of one row from adding to the counts of the next.
    t_object *p = patcher();
    for (size_t i = 0; i < row.here.size(); ++i) named(p, row.here[i].c_str(), 20 + 60 * (double)i);
    for (size_t i = 0; i < row.subs.size(); ++i) subWith(p, 20 + 100 * (double)i, row.subs[i]);
    t_patcherview *v = open(p);
    ASSERT_TRUE(v && v->frame);
    find(v, "x", 4);
    EXPECT_EQ(bar(v).getResult1Label().getText(), row.first);
    EXPECT_EQ(bar(v).getResult2Label().getText(), row.second);
    // The buttons may have different classes, and a braced list in a range-for needs one element
    // type, so each is cast to the common juce::Button pointer.
    for (juce::Button *b : {(juce::Button *)&bar(v).getSelectAllButton(), (juce::Button *)&bar(v).getPrevButton(),
                            (juce::Button *)&bar(v).getNextButton()})
      EXPECT_EQ(b->isEnabled(), row.enabled);
  }
}

TEST_F(FindView, TheFlagsChooseWhatIsCompared) {
  t_object *p = patcher();
  named(p, "Alpha1", 20);
  named(p, "beta", 80);
  newObjectFromJson(p, R"({"box":{"zelclass":"newobj","text":"p Alpha","patching_rect":[20,100,60,22],"patcher":{"boxes":[]}}})");
  t_patcherview *v = open(p);
  ASSERT_TRUE(v && v->frame);
  // The rows show what each bit does: 1 compares the class name, 2 the box text and 4 the
  // scripting name. 0x10000 makes case matter and 0x20000 asks for the whole text, so "p alpha"
  // matches the box "p Alpha" while "alpha" alone does not. 0xffff holds neither of the two high
  // bits and so finds parts of a text in any case.
  const struct {
    const char *text;
    unsigned long flags;
    long count;
  } rows[] = {
      {"pvbox", 1, 2},           {"pvbox", 6, 0},
      {"alpha", 2, 1},           {"alpha", 4, 1},
      {"alpha", 6, 2},           {"Alpha", 6 | 0x10000, 2},
      {"alpha", 6 | 0x10000, 0}, {"p alpha", 2 | 0x20000, 1},
      {"alpha", 2 | 0x20000, 0}, {"P ALPHA", 2 | 0x20000 | 0x10000, 0},
      {"beta", 0xffff, 1},       {"", 0xffff, 0},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(std::string(row.text) + " " + std::to_string(row.flags));
    // The same view is searched again for each row, so a count left over from the row before would
    // show. The last row relies on this: empty text must bring the one match of "beta" back to 0.
    find(v, row.text, row.flags);
    EXPECT_EQ(v->findcount, row.count);
  }
}

TEST_F(FindView, SelectAllSelectsEveryMatchScrollsToItAndFocusesTheCanvas) {
  t_object *p = patcher();
  t_object *near = named(p, "k1", 20, 20);
  // Placed far outside the visible area, so that it can show only if the view scrolls.
  t_object *far = named(p, "k2", 2500, 1800);
  named(p, "other", 80, 20);
  t_patcherview *v = open(p);
  ASSERT_TRUE(v && v->frame);
  find(v, "k", 4);
  ASSERT_EQ(v->findcount, 2);
  juce::Component *content = v->canvas->getContentComponent();
  auto *vp = v->canvas->getViewport();
  t_rect r{};
  ASSERT_EQ(jbox_get_rect_for_view(far, &v->ob, &r), KERR_NONE);
  const juce::Rectangle<int> farRect((int)r.x, (int)r.y, (int)r.width, (int)r.height);
  // A precondition: were the far box visible already, the wait for scrolling below would prove
  // nothing.
  ASSERT_FALSE(vp->getViewArea().contains(farRect));

  // Stepping to the far box scrolls until it shows.
  while (selected(v).empty() || selected(v).front() != far) {
    // Which of the two boxes is match 0 is not assumed, so the loop steps until the far one is
    // selected. The loop condition tests for an empty selection first because front() on an empty
    // vector is undefined.
    object_method(&v->ob, gensym("findnextclicked"));
    ASSERT_LE(v->findindex, 1);
  }
  // The scroll need not be finished when the step returns, so messages are pumped until the box
  // shows or the time runs out.
  EXPECT_TRUE(ui::pumpUntil([&] { return vp->getViewArea().contains(farRect); }, 3000))
      << vp->getViewArea().toString();
  EXPECT_TRUE(content->hasKeyboardFocus(false));

  deselect(v);
  // The step has already given the canvas the keyboard focus. Moving it to another component first
  // means that the focus seen after select-all was set by that command.
  juce::Component elsewhere;
  elsewhere.setWantsKeyboardFocus(true);
  v->frame->addAndMakeVisible(elsewhere);
  elsewhere.setBounds(0, 0, 10, 10);
  elsewhere.grabKeyboardFocus();
  ASSERT_FALSE(content->hasKeyboardFocus(false));
  object_method(&v->ob, gensym("findselectallclicked"));
  std::vector<t_object *> all = selected(v);
  // A size of two with both "k" boxes present also proves that the box named "other" was left out.
  EXPECT_EQ(all.size(), 2u);
  EXPECT_NE(std::find(all.begin(), all.end(), near), all.end());
  EXPECT_NE(std::find(all.begin(), all.end(), far), all.end());
  EXPECT_TRUE(content->hasKeyboardFocus(false));
  v->frame->removeChildComponent(&elsewhere);
}

TEST_F(FindView, ADeletedMatchIsSkippedNeverSelectedAsNull) {
  t_object *p = patcher();
  std::vector<t_object *> boxes;
  for (const char *name : {"d1", "d2", "d3"}) boxes.push_back(named(p, name, 20 + 60 * (double)boxes.size()));
  t_patcherview *v = open(p);
  ASSERT_TRUE(v && v->frame);
  find(v, "d", 4);
  ASSERT_EQ(v->findcount, 3);
  // The boxes are looked up before the deletion, since the stored entry of the middle one no
  // longer leads to a box afterwards.
  t_object *first = match(v, 0), *gone = match(v, 1), *last = match(v, 2);
  // The deletion queues a new search; the step comes before it runs.
  object_free(gone);
  ASSERT_EQ(v->findcount, 3) << "the old list is still in place";
  object_method(&v->ob, gensym("findnextclicked"));
  EXPECT_EQ(selected(v), std::vector<t_object *>{first});
  object_method(&v->ob, gensym("findnextclicked"));
  EXPECT_EQ(selected(v), std::vector<t_object *>{last}) << "the gone match is stepped over";
  // The index still counts along the old list of three: from 0 it passes the deleted entry 1 and
  // lands on 2.
  EXPECT_EQ(v->findindex, 2);
  deselect(v);
  // Select-all reads the same old list, so it meets the dead entry too and has to drop it: three
  // entries give two boxes.
  object_method(&v->ob, gensym("findselectallclicked"));
  const std::vector<t_object *> all = selected(v);
  EXPECT_EQ(all.size(), 2u);
  for (t_object *b : all) EXPECT_NE(b, nullptr);
  // The search queued by the deletion runs now and rebuilds the list, which brings the count from
  // 3 to 2.
  runQueue();
  EXPECT_EQ(v->findcount, 2) << "the queued search followed the deletion";
}

TEST_F(FindView, TheReturnKeyFlashesThePreviousMatchesThenSearches) {
  t_object *p = patcher();
  for (const char *name : {"ra", "rb1", "rb2", "rb3"}) named(p, name, 20 + 70 * (double)std::strlen(name));
  t_patcherview *v = open(p);
  ASSERT_TRUE(v && v->frame);
  // Leaves one match behind as the old result. Since "rb" will match three boxes, the number of
  // flashes tells which of the two lists was used.
  find(v, "ra", 4);
  ASSERT_EQ(v->findcount, 1);
  // Taken as a baseline, so that the check counts only the flashes added by the return key.
  const size_t tingesBefore = v->canvas->getTingeCount();
  // Changing the text alone starts no search, so the match list still belongs to "ra" when the key
  // arrives.
  bar(v).setFindText("rb");
  object_method(&v->ob, gensym("findreturnkeypressed"));
  EXPECT_EQ(v->canvas->getTingeCount(), tingesBefore + 1) << "one flash for the one old match";
  EXPECT_EQ(v->findcount, 1) << "the search waits for its queue";
  runQueue();
  EXPECT_EQ(v->findcount, 3);
  EXPECT_EQ(bar(v).getResult1Label().getText(), "3 matches");
}

TEST_F(FindView, ExecuteFindOpensTheBarAndDoneClosesIt) {
  t_object *p = patcher();
  named(p, "e1");
  t_patcherview *v = open(p);
  ASSERT_TRUE(v && v->frame);
  object_method(&v->ob, gensym("executefind"), (void *)"e");
  // The animator is asked for the height the container is heading for, not the one it has now, so
  // the check holds before any animation step has run.
  EXPECT_EQ(animator().getComponentDestination(v->frame->getFindBarContainer()).getHeight(), FindComponent::height);
  EXPECT_TRUE(v->frame->getFindBarContainer()->isShown());
  EXPECT_EQ(bar(v).getFindMaster(), &v->ob);
  // object_method returns a pointer-sized value. The cast goes through t_ptr_int, an integer of
  // that size, before it becomes a t_atom_long.
  EXPECT_EQ((t_atom_long)(t_ptr_int)object_method(&v->ob, gensym("find_active")), 1);
  EXPECT_EQ(v->findcount, 0) << "the search is queued";
  runQueue();
  EXPECT_EQ(v->findcount, 1);
  EXPECT_EQ(bar(v).getResult1Label().getText(), "1 match");

  // No queue is run after this: the bar counts as hidden and find as inactive as soon as the
  // message returns.
  object_method(&v->ob, gensym("finddoneclicked"));
  EXPECT_FALSE(v->frame->getFindBarContainer()->isShown());
  EXPECT_EQ((t_atom_long)(t_ptr_int)object_method(&v->ob, gensym("find_active")), 0);
}

// Edit > Find, Find Next and Find Previous reach the window's view as its
// commands: Find opens the bar, the steps go where the bar's buttons go.
TEST_F(FindView, TheWindowsFindCommandsOpenTheBarAndStepLikeItsButtons) {
  t_object *p = patcher();
  named(p, "e1", 20);
  named(p, "e2", 120);
  t_patcherview *v = open(p);
  ASSERT_TRUE(v && v->frame);
  t_object *view = &v->ob;
  // Receives the result of the typed calls; the test looks only at their effects.
  t_atom rv;
  // Find needs only an unlocked view, while the two step commands need an active find that has
  // matches. The checks that follow walk through these states: no bar yet, a bar with nothing
  // found, then two matches.
  EXPECT_NE(object_commandenabled(view, gensym("find")), 0);
  EXPECT_EQ(object_commandenabled(view, gensym("findnext")), 0) << "no find is active yet";
  EXPECT_EQ(object_commandenabled(view, gensym("findprev")), 0);

  object_method_typed(view, gensym("find"), 0, nullptr, &rv);
  settle();
  EXPECT_TRUE(v->frame->getFindBarContainer()->isShown());
  EXPECT_EQ(bar(v).getFindMaster(), view);
  EXPECT_EQ(object_commandenabled(view, gensym("findnext")), 0) << "nothing found to step through";

  find(v, "e", 4);
  ASSERT_EQ(v->findcount, 2);
  EXPECT_NE(object_commandenabled(view, gensym("findnext")), 0);
  EXPECT_NE(object_commandenabled(view, gensym("findprev")), 0);
  // With two matches the third findnext wraps from 1 to 0, and findprev then wraps back from 0 to
  // 1, so both ends of the list are crossed.
  const std::pair<const char *, long> steps[] = {{"findnext", 0}, {"findnext", 1}, {"findnext", 0}, {"findprev", 1}};
  for (const auto &[command, pick] : steps) {
    SCOPED_TRACE(command);
    deselect(v);
    object_method_typed(view, gensym(command), 0, nullptr, &rv);
    const std::vector<t_object *> now = selected(v);
    ASSERT_EQ(now.size(), 1u);
    EXPECT_EQ(now[0], match(v, pick));
  }

  // Locked, a view finds only through its find master, which then takes the
  // steps, as it takes the bar's buttons.
  object_attr_setlong(view, gensym("locked"), 1);
  EXPECT_EQ(object_commandenabled(view, gensym("find")), 0);
  // Declared before the master that points to it, and alive until the end of the test, which
  // covers the whole time the view has that master.
  juce::Component masterComponent;
  Master *m = master(&masterComponent);
  object_attr_setobj(view, gensym("findmaster"), &m->ob);
  EXPECT_NE(object_commandenabled(view, gensym("find")), 0);
  object_method_typed(view, gensym("find"), 0, nullptr, &rv);
  EXPECT_EQ(bar(v).getFindMaster(), &m->ob);
  EXPECT_NE(object_commandenabled(view, gensym("findnext")), 0);
  object_method_typed(view, gensym("findnext"), 0, nullptr, &rv);
  EXPECT_EQ(m->nexts, 1);
  // Detaches the view while the component and the master both still exist; the component goes at
  // the end of this scope and the master in TearDown.
  object_attr_setobj(view, gensym("findmaster"), nullptr);
}

TEST_F(FindView, ALockedViewNeitherSearchesNorOpensWithoutAFindMaster) {
  t_object *p = patcher();
  named(p, "l1");
  t_patcherview *v = open(p);
  ASSERT_TRUE(v && v->frame);
  object_attr_setlong(&v->ob, gensym("locked"), 1);
  // Makes sure the attribute really reached the view, since the rest of the test depends on the
  // lock.
  ASSERT_TRUE(v->locked);
  object_method(&v->ob, gensym("executefind"), (void *)"l");
  runQueue();
  EXPECT_FALSE(v->frame->getFindBarContainer()->isShown());
  EXPECT_EQ(v->findcount, 0);
  // Calling the search directly skips the message and the queue, so a count of 0 shows that the
  // search itself refuses to run while the view is locked.
  bar(v).setFindText("l");
  patcherview_find_search(v);
  EXPECT_EQ(v->findcount, 0) << "no search while locked";

  EXPECT_FALSE(patcherview_openfind(v)) << "no find master";
  // This master does answer "showfind", but with a null component. That has to be treated like
  // having no master: openfind returns false and the bar stays hidden.
  object_attr_setobj(&v->ob, gensym("findmaster"), &master(nullptr)->ob);
  EXPECT_FALSE(patcherview_openfind(v)) << "a master that shows nothing";
  EXPECT_FALSE(v->frame->getFindBarContainer()->isShown());

  juce::Component page;
  Master *m = master(&page);
  object_attr_setobj(&v->ob, gensym("findmaster"), &m->ob);
  EXPECT_TRUE(patcherview_openfind(v));
  EXPECT_TRUE(v->frame->getFindBarContainer()->isShown());
  EXPECT_EQ(bar(v).getFindMaster(), &m->ob);
  EXPECT_FALSE(bar(v).isSelectAllVisible()) << "the master does not answer find_enableselectall";
  EXPECT_EQ((t_atom_long)(t_ptr_int)object_method(&v->ob, gensym("find_active")), 1);
  // Calling the listener directly stands for a click on the Next button; the master's count shows
  // that the bar sends its messages to its find master and not to the view.
  bar(v).buttonClicked(&bar(v).getNextButton());
  EXPECT_EQ(m->nexts, 1) << "the bar's buttons reach the master";
  object_attr_setobj(&v->ob, gensym("findmaster"), nullptr);
}

TEST_F(FindView, AViewInATabUsesTheMainViewsFindBar) {
  // The main view starts with an empty patcher, so the single match reported in its bar can only
  // come from the tab's patcher.
  t_patcherview *main = open(patcher());
  ASSERT_TRUE(main && main->frame);
  TestWindow *w = testWindow();
  t_object *p = patcher();
  named(p, "t1");
  t_patcherview *tab = make(p, {sym("jwind"), obj(w)});
  ASSERT_TRUE(tab);
  // Without a frame the view has no find bar of its own and depends on the main view's.
  ASSERT_EQ(tab->frame, nullptr);
  object_attr_setlong(&tab->ob, gensym("locked"), 0);
  // Ties the tab's window to the main view. It has to be set before "executefind", which needs a
  // way from the tab to the bar it shares.
  w->assoc = &main->ob;
  object_method(&tab->ob, gensym("executefind"), (void *)"t");
  EXPECT_TRUE(main->frame->getFindBarContainer()->isShown());
  EXPECT_EQ(bar(main).getFindMaster(), &tab->ob);
  runQueue();
  EXPECT_EQ(tab->findcount, 1);
  EXPECT_EQ(bar(main).getResult1Label().getText(), "1 match");
  char *text = nullptr;
  // Asked through the tab although the text sits in the main view's bar. The answer is a separate
  // block that the caller frees.
  object_method(&tab->ob, gensym("getfindtext"), &text);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "t");
  sysmem_freeptr(text);

  // The main view becoming active takes the shown bar back and searches.
  t_object *mp = main->patcher;
  // The bar still holds "t", so the search after activation finds these two boxes, and the label
  // changes from the tab's one match to the main view's two.
  named(mp, "t2", 20, 20);
  named(mp, "t3", 80, 20);
  object_method(&main->ob, gensym("activate"), (void *)0);
  object_method(&main->ob, gensym("activate"), (void *)1);
  EXPECT_EQ(bar(main).getFindMaster(), &main->ob);
  runQueue();
  EXPECT_EQ(main->findcount, 2);
  EXPECT_EQ(bar(main).getResult1Label().getText(), "2 matches");

  // With the bar hidden, activation opens nothing.
  object_method(&main->ob, gensym("finddoneclicked"));
  settle();
  object_method(&tab->ob, gensym("activate"), (void *)0);
  object_method(&tab->ob, gensym("activate"), (void *)1);
  EXPECT_FALSE(main->frame->getFindBarContainer()->isShown());
  // A hidden bar also keeps its find master: activating the tab neither shows the bar nor takes it
  // over.
  EXPECT_EQ(bar(main).getFindMaster(), &main->ob);
  // The window must not keep pointing at the main view once the test is over and the views are
  // taken down.
  w->assoc = nullptr;
}

TEST_F(FindView, TheBarsTextsAndFlagsAreBoundedCopies) {
  t_patcherview *v = open(patcher());
  ASSERT_TRUE(v && v->frame);
  unsigned long flags = 0;
  object_method(&v->ob, gensym("getfindflags"), &flags);
  EXPECT_EQ(flags, 0xffffu);
  // The flags travel as a pointer-sized argument, so the number is widened through t_ptr_int
  // before it is cast to a pointer.
  object_method(&v->ob, gensym("setfindflags"), (void *)(t_ptr_int)0x10004);
  object_method(&v->ob, gensym("getfindflags"), &flags);
  EXPECT_EQ(flags, 0x10004u);

  // Longer than the limit on purpose: 700 characters are cut to 511, which with the terminating
  // zero makes 512 bytes. The result label further down is cut at the same length.
  const std::string longText(700, 'q');
  object_method(&v->ob, gensym("setfindtext"), (void *)longText.c_str());
  // Two answers are held at the same time to show that the second call neither reuses nor
  // overwrites the first block; each one is then freed on its own.
  char *a = nullptr, *b = nullptr;
  object_method(&v->ob, gensym("getfindtext"), &a);
  object_method(&v->ob, gensym("getfindtext"), &b);
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b) << "each answer is a new block";
  EXPECT_EQ(std::strlen(a), 511u);
  sysmem_freeptr(a);
  sysmem_freeptr(b);

  object_method(&v->ob, gensym("setfindresult1text"), (void *)longText.c_str());
  EXPECT_EQ(bar(v).getResult1Label().getText().length(), 511);
  object_method(&v->ob, gensym("setfindresult2text"), (void *)"(x)");
  EXPECT_EQ(bar(v).getResult2Label().getText(), "(x)");
  object_method(&v->ob, gensym("setfindenablement"), (void *)0);
  EXPECT_FALSE(bar(v).getNextButton().isEnabled());
  object_method(&v->ob, gensym("setfindenablement"), (void *)1);
  EXPECT_TRUE(bar(v).getNextButton().isEnabled());
  EXPECT_EQ((t_ptr_int)object_method(&v->ob, gensym("find_enableselectall")), 1);
}

TEST_F(FindView, TheSubpatcherMenuOpensTheChosenOneAndSearchesThere) {
  t_object *p = patcher();
  // subWith returns the inner patchers, so these pointers can be compared with what the menu opens
  // and asked for their first view.
  t_object *one = subWith(p, 20, {"s1"}, "one");
  t_object *three = subWith(p, 140, {"s1", "s2", "s3"}, "three");
  ASSERT_TRUE(one && three);
  t_patcherview *v = open(p);
  ASSERT_TRUE(v && v->frame);
  find(v, "s", 4);
  // Counts subpatchers, not matches: one and three matches make four, but the count is 2.
  ASSERT_EQ(v->findsubcount, 2);
  EXPECT_EQ(bar(v).getResult2Label().getText(), "(2 subpatchers have matches)");

  // The hover hook hears each item the keys highlight.
  std::vector<std::string> texts;
  // The hook's data pointer is the address of a local vector, so the hook must be removed before
  // this test returns.
  JPopupMenuCallback::instance().set(
      [](void *data, const char *text, int, bool, bool, bool, juce::Component *) {
        static_cast<std::vector<std::string> *>(data)->push_back(text ? text : "");
      },
      &texts);
  size_t items = 0;
  // The reaction is set up before the click so that it is in place when the menu appears. The
  // first down key highlights item one, the second item two, and return chooses the second, which
  // leaves exactly two entries in texts.
  ui::whenMenuOpens([&](juce::Component &window) {
    items = ui::menuItems(window).size();
    ui::keyPress(window, juce::KeyPress(juce::KeyPress::downKey));
    ui::keyPress(window, juce::KeyPress(juce::KeyPress::downKey));
    ui::keyPress(window, juce::KeyPress(juce::KeyPress::returnKey));
  });
  object_method(&v->ob, gensym("findresults2clicked"), 300.0, 300.0);
  runQueue();
  JPopupMenuCallback::instance().set(nullptr, nullptr);
  EXPECT_EQ(items, 2u);
  ASSERT_EQ(texts.size(), 2u);
  char description[512] = "";
  jpatcher_getdescription(three, description, sizeof description);
  const std::string threeItem = std::string(description) + " (3 matches)";
  jpatcher_getdescription(one, description, sizeof description);
  const std::string oneItem = std::string(description) + " (1 match)";
  // Compared as sets because the order of the subpatchers in the menu is not part of the rule. The
  // highlighted texts then tell which patcher was second and should have opened.
  EXPECT_EQ(std::set<std::string>(texts.begin(), texts.end()), (std::set<std::string>{threeItem, oneItem}));
  // The second item was chosen.
  t_object *chosen = texts[1] == threeItem ? three : one, *other = chosen == three ? one : three;

  auto *opened = asView(jpatcher_get_firstview(chosen));
  ASSERT_NE(opened, nullptr) << "the chosen subpatcher opened";
  // The menu created this view, not the fixture, so it is added to the list of views the fixture
  // keeps.
  views_.push_back(opened);
  ASSERT_TRUE(opened->frame);
  EXPECT_EQ(opened->frame->getFindComponent()->getFindText(), "s");
  EXPECT_TRUE(opened->frame->getFindBarContainer()->isShown());
  EXPECT_EQ(opened->findcount, chosen == three ? 3 : 1) << "the same search ran there";
  EXPECT_EQ(jpatcher_get_firstview(other), nullptr) << "the other stays closed";
}

TEST_F(FindView, ShownResultsFollowABoxTextEdit) {
  t_object *p = patcher();
  t_object *typed = placeholder(p, 20, 80, 80, 20);
  t_patcherview *v = open(p);
  ASSERT_TRUE(v && v->frame);
  // Flag 2 compares box texts, the only thing the edit below changes. The placeholder does not
  // contain "typed", so the count starts at 0.
  find(v, "typed", 2);
  ASSERT_EQ(v->findcount, 0);
  BoxComponent *b = v->canvas->boxComponentFromBox(typed);
  ASSERT_NE(b, nullptr);
  ASSERT_TRUE(b->beginEdit(nullptr));
  ASSERT_NE(b->getTextField()->getEditor(), nullptr);
  b->getTextField()->getEditor()->insertTextAtCaret("p typed");
  ui::pump(30);
  // Runs anything that typing might have queued, so the count of 0 checked next is a real result
  // and not just a search still waiting.
  sched_dequeue();
  EXPECT_EQ(v->findcount, 0) << "typing alone searches nothing";
  b->endEdit();  // the edit's box may be made anew
  // Only the view is used from here on. The old box and its component may be gone after the edit,
  // so typed and b must not be touched again.
  runQueue();
  EXPECT_EQ(v->findcount, 1);
  EXPECT_EQ(bar(v).getResult1Label().getText(), "1 match");
}

}  // namespace
}  // namespace zel::test::view
