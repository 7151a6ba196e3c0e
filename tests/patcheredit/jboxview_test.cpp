// The record of a box that shows a patcher view: when it is made, the
// attributes it adds, the sizes kept while the view is hidden and shown,
// drag-scrolling, cached attributes across a rebuild, and the contained
// views it frees whichever goes first.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "patcheredit/editlinks_testing.h"
#include "patcheredit/jbox_contextmenu.h"
#include "patcheredit/jboxview.h"
#include "tests/patcheredit/patcheredit_testing.h"
#include "zel/dictionary.h"
#include "zel/jbox.h"
#include "zel/obex.h"
#include "zel/object_attr.h"
#include "zel/object_register.h"
#include "zel/outlet.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace zel::test {
namespace {

namespace nb = zel::patcheredit::links;

// A view stand-in with what the record sets and reads; it counts how often
// it is freed and what "updateoffset" it heard.
struct StandInView {
  // The header must stay first: object_alloc's result is cast to StandInView, and a view is passed
  // on or freed as a plain t_object through &v->ob, so both pointers have to be the same address.
  t_object ob;
  // The class's attributes reach these fields by offset, so the types here have to match the
  // attribute types given in standInClass: t_atom_long for "long", double for "float64".
  t_atom_long locked, presentation, enablehscroll, enablevscroll;
  double zoomfactor;
  t_object *patcher;
  // Written by the "updateoffset" handler alone. A test can therefore compare them with the box's
  // offset to see whether the view was told.
  double lastx, lasty;
  long offsets;
};

// Counts by address, filled by the view class's free function. Asking for a view with no entry
// creates one with 0, so an unfreed view reads as 0. An address can be used again by a later
// allocation, which is why standIn() sets its entry back to 0.
std::map<t_object *, int> &freed() {
  static std::map<t_object *, int> counts;
  return counts;
}

// The lambda runs on the first call and registers the class under "nobox"; later calls return the
// same pointer, so the name is registered once per process.
t_class *standInClass() {
  static t_class *c = [] {
    t_class *k = class_new("zqstandinview", nullptr, zel::asMethod(+[](StandInView *x) { ++freed()[&x->ob]; }),
                           sizeof(StandInView), nullptr, 0);
    // The comparisons are against std::string so that text is compared, not pointers. The last
    // branch has no test of its own: a name added to this list needs its own branch, or it would
    // be tied to enablevscroll's storage.
    for (const char *a : {"locked", "presentation", "enablehscroll", "enablevscroll"})
      class_addattr(k, attr_offset_new(a, gensym("long"), 0, nullptr, nullptr,
                                       a == std::string("locked")          ? offsetof(StandInView, locked)
                                       : a == std::string("presentation")  ? offsetof(StandInView, presentation)
                                       : a == std::string("enablehscroll") ? offsetof(StandInView, enablehscroll)
                                                                           : offsetof(StandInView, enablevscroll)));
    class_addattr(k, attr_offset_new("zoomfactor", gensym("float64"), 0, nullptr, nullptr,
                                     offsetof(StandInView, zoomfactor)));
    class_addattr(k, attr_offset_new("patcher", gensym("object"), 0, nullptr, nullptr, offsetof(StandInView, patcher)));
    // Registered as atomtype_cant because the two offsets arrive as plain C doubles, not as atoms.
    class_addmethod(k, zel::asMethod(+[](StandInView *x, double ox, double oy) {
                      x->lastx = ox;
                      x->lasty = oy;
                      ++x->offsets;
                    }),
                    "updateoffset", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// What the test's object answers: whether it shows a view, the view it
// gives, its default size.
struct Answers {
  long candisplay = 1;
  long visibility = 1;
  // Handed out once: "getboxview" clears it after giving it, so it has to be set again for each
  // outer view.
  t_object *give = nullptr;
};
// Global because the class methods below are lambdas without captures. SetUp puts the defaults
// back, so a test's answers do not leak into the next.
Answers g_answers;

// A box of its own (box flag 0x800000) that shows a patcher view.
struct ViewBox {
  t_jbox box;
};

// Makes and registers one box class per name. The tests need several names because the record's
// background mode and attributes depend on the class name of the box.
t_class *viewBoxClass(const char *name) {
  t_class *k = class_new(name, zel::asMethod(+[](t_symbol *s, long argc, t_atom *argv) -> void * {
                           // The class is looked up by the name the constructor is called with, so
                           // this one lambda serves every class made here.
                           auto *x = static_cast<ViewBox *>(object_alloc(class_findbyname(gensym("box"), s)));
                           // A box that jbox_new refuses is freed here and null is returned, so no
                           // half-made box reaches the patcher.
                           if (jbox_new(&x->box.ob, 0, argc, argv) != KERR_NONE) {
                             freeobject(&x->box.ob);
                             return nullptr;
                           }
                           // The box is its own object, so the pointer leads back to the box
                           // itself; it is set before jbox_ready completes the box.
                           x->box.object = &x->box.ob;
                           jbox_ready(&x->box.ob);
                           return x;
                         }),
                         zel::asMethod(+[](ViewBox *x) { jbox_free(&x->box.ob); }), sizeof(ViewBox), nullptr,
                         atomtype_gimme, 0);
  jbox_initclass(k, boxflag_containedview);
  // The editing environment's hook, as start-up installs it.
  jbox_register_gui(k);
  class_addmethod(k, zel::asMethod(+[](ViewBox *) -> long { return g_answers.candisplay; }), "candisplayview",
                  atomtype_cant, 0);
  class_addmethod(k, zel::asMethod(+[](ViewBox *) -> long { return g_answers.visibility; }), "defaultvisibility",
                  atomtype_cant, 0);
  // Gives the prepared view and forgets it in the same step. A second request without a new show()
  // gets null, so two outer views can't end up sharing one contained view.
  class_addmethod(k, zel::asMethod(+[](ViewBox *, t_object *) -> t_object * {
                    t_object *v = g_answers.give;
                    g_answers.give = nullptr;
                    return v;
                  }),
                  "getboxview", atomtype_cant, 0);
  // Neither size equals one the tests give a box, so a box that turns up at 240 by 180 can only
  // have got it from here.
  class_addmethod(k, zel::asMethod(+[](ViewBox *, double *patching, double *presentation) {
                    patching[0] = 240, patching[1] = 180, presentation[0] = 120, presentation[1] = 90;
                  }),
                  "boxview_getdefaultsize", atomtype_cant, 0);
  class_register(gensym("box"), k);
  return k;
}

class JboxviewRecord : public EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    // Classes stay registered for the life of the process, so they are made for the first test
    // only, while the answers and the free counts are reset for each.
    static bool made = false;
    if (!made) {
      for (const char *n : {"zqviewobj", "zel~", "tzdv~", "vst~"}) viewBoxClass(n);
      standInClass();
      made = true;
    }
    jboxview_init();
    g_answers = Answers();
    freed().clear();
  }
  // The count is read just before each view is freed, not once in advance, because freeing an
  // outer view can free its contained view as well. With owned_ holding {outer, inner}, freeing
  // outer raises inner's count to 1 and the loop then passes over inner. This runs before the base
  // class takes down its own part.
  void TearDown() override {
    for (StandInView *v : owned_)
      if (!freed()[&v->ob]) freeobject(&v->ob);
    EditTest::TearDown();
  }
  // Builds a patcher with a single box, "holder", of the given class. Both rectangles get the same
  // size but different corners, (10,10) and (5,5), so a result shows which of them it came from.
  // The patcher comes back through p because rectOf and "remove" need it; the result is null when
  // no patcher could be made.
  t_object *holderIn(t_object *&p, const char *cls, double w = 60, double h = 20) {
    char entry[256];
    std::snprintf(entry, sizeof entry,
                  R"({"box":{"zelclass":"%s","id":"holder","patching_rect":[10,10,%g,%g],"presentation_rect":[5,5,%g,%g]}})",
                  cls, w, h, w, h);
    p = patcherOf({entry});
    return p ? boxOf(p, "holder") : nullptr;
  }
  // The fixture keeps every view made here and frees it in TearDown unless its count shows it has
  // gone, so a test may free a view itself or leave it. The unique name keeps views registered
  // side by side apart.
  StandInView *standIn(bool registered = true) {
    auto *v = static_cast<StandInView *>(object_alloc(standInClass()));
    v->zoomfactor = 1;
    freed()[&v->ob] = 0;  // the memory of one freed before
    if (registered) object_register(gensym("nobox"), symbol_unique(), v);
    owned_.push_back(v);
    return v;
  }
  // The box shows `inner` for `outer`.
  static void show(t_object *box, StandInView *outer, StandInView *inner) {
    // Set before the call, since the box's "getboxview" is asked for the view while the call runs.
    g_answers.give = &inner->ob;
    zel::patcheredit::jboxview_newcontainedview(box, &outer->ob);
  }
  static long getLong(t_object *box, const char *a) { return (long)object_attr_getlong(box, gensym(a)); }
  // May hold pointers to views already freed; look at freed() before using one.
  std::vector<StandInView *> owned_;
};

TEST_F(JboxviewRecord, IsMadeOnlyForAnObjectThatAnswersAndIsStoredUnderItsName) {
  t_object *p = nullptr;
  // Refused before the box is made, so that the box starts without a record. A nonzero lookup
  // result below means there is no such entry.
  g_answers.candisplay = 0;
  t_object *box = holderIn(p, "zqviewobj");
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(jboxview_can_display_containingview(box));
  t_object *record = nullptr;
  EXPECT_NE(object_obex_lookup(box, gensym("jboxview"), &record), 0);
  EXPECT_EQ(object_attr_get(box, gensym("viewvisibility")), nullptr);
  // The same box now agrees, and asking again is enough to give it a record: the earlier refusal
  // was not remembered.
  g_answers.candisplay = 1;
  EXPECT_TRUE(jboxview_can_display_containingview(box));
  ASSERT_EQ(object_obex_lookup(box, gensym("jboxview"), &record), 0);
  EXPECT_EQ(object_classname(record), gensym("jboxview"));
  EXPECT_TRUE(jboxview_display_containingview(box));
  // Asked again: the same record.
  jboxview_can_display_containingview(box);
  t_object *again = nullptr;
  object_obex_lookup(box, gensym("jboxview"), &again);
  EXPECT_EQ(again, record);
}

TEST_F(JboxviewRecord, TheHostedKindDecidesTheBackgroundModeAndTheAttributesAdded) {
  const struct {
    const char *cls;
    long bgmode;
    bool scrolling;  // the four attributes a plug-in box goes without
  } rows[] = {{"zqviewobj", 0, true}, {"zel~", 1, true}, {"tzdv~", 1, true}, {"vst~", 0, false}};
  for (const auto &r : rows) {
    SCOPED_TRACE(r.cls);
    t_object *p = nullptr;
    t_object *box = holderIn(p, r.cls);
    ASSERT_TRUE(box && jboxview_can_display_containingview(box));
    EXPECT_EQ(getLong(box, "bgmode"), r.bgmode);
    // object_attr_get gives null for an attribute the box does not have. For "vst~" these four
    // must be null, while the five in the next loop are expected on every kind.
    for (const char *a : {"lockeddragscroll", "enablehscroll", "enablevscroll", "lockedsize"})
      EXPECT_EQ(object_attr_get(box, gensym(a)) != nullptr, r.scrolling) << a;
    for (const char *a : {"viewvisibility", "offset", "clickthrough", "bgmode", "border"})
      EXPECT_NE(object_attr_get(box, gensym(a)), nullptr) << a;
  }
}

TEST_F(JboxviewRecord, OffsetTakesExactlyTwoFiniteValuesAndMovesEveryContainedView) {
  t_object *p = nullptr;
  t_object *box = holderIn(p, "zqviewobj");
  ASSERT_TRUE(box && jboxview_can_display_containingview(box));
  StandInView *outer = standIn(), *inner = standIn();
  show(box, outer, inner);
  ASSERT_EQ(jboxview_find_containedview(box, &outer->ob), &inner->ob);
  // The test set nothing on the inner view, so the lock comes from showing it in the box.
  EXPECT_EQ(inner->locked, 1);
  const double inf = std::numeric_limits<double>::infinity();
  // The rows share one box and build on each other. The first sets (12, -8); one value, three
  // values and an infinite one must each leave that pair standing. The last row shows that zero is
  // an ordinary offset: (0, 5) is taken.
  const struct {
    std::vector<double> values;
    double x, y;
  } rows[] = {{{12, -8}, 12, -8}, {{1}, 12, -8}, {{1, 2, 3}, 12, -8}, {{inf, 4}, 12, -8}, {{0, 5}, 0, 5}};
  for (const auto &r : rows) {
    std::vector<t_atom> a(r.values.size());
    for (size_t i = 0; i < a.size(); ++i) atom_setfloat(&a[i], r.values[i]);
    object_attr_setvalueof(box, gensym("offset"), (long)a.size(), a.data());
    // Starts at -1, which no row expects, so a value that was not filled in is noticed.
    double now[2] = {-1, -1};
    ASSERT_EQ(object_attr_getdouble_array(box, gensym("offset"), 2, now), 2);
    EXPECT_EQ(now[0], r.x);
    EXPECT_EQ(now[1], r.y);
    // The contained view must agree with the attribute after a refused value as well as after an
    // accepted one.
    EXPECT_EQ(inner->lastx, r.x);
    EXPECT_EQ(inner->lasty, r.y);
  }
}

TEST_F(JboxviewRecord, HidingForgetsNoSizeAndShowingGivesTheRememberedOneBack) {
  t_object *p = nullptr;
  t_object *box = holderIn(p, "zqviewobj", 200, 120);
  ASSERT_TRUE(box && jboxview_can_display_containingview(box));
  // Hidden before any size was known: the width stays, the height is the
  // least there is.
  object_attr_setlong(box, gensym("viewvisibility"), 0);
  // The attribute is set first and this call then applies it to the box; the same pair of steps is
  // repeated for each change below.
  jboxview_viewvisibilitychanged(box);
  // rectOf gives x, y, width, height. The whole rectangle is kept because the exact hidden height
  // isn't fixed by this test, only that hiding a second time brings the same one back.
  const std::vector<double> hidden = rectOf(p, "holder");
  EXPECT_EQ(hidden[2], 200);
  EXPECT_LT(hidden[3], 120);
  EXPECT_NE(object_attr_getdisabled(box, gensym("border")), 0) << "the view's attributes wait while it is hidden";
  EXPECT_EQ(object_attr_getdisabled(box, gensym("viewvisibility")), 0);
  object_attr_setlong(box, gensym("viewvisibility"), 1);
  jboxview_viewvisibilitychanged(box);
  EXPECT_EQ(rectOf(p, "holder"), std::vector<double>({10, 10, 200, 120}));
  EXPECT_EQ(object_attr_getdisabled(box, gensym("border")), 0);
  // And hidden again: the size it had while hidden.
  object_attr_setlong(box, gensym("viewvisibility"), 0);
  jboxview_viewvisibilitychanged(box);
  EXPECT_EQ(rectOf(p, "holder"), hidden);
  // With the sizes forgotten the object's default size is shown.
  ASSERT_NE(zgetfn(box, gensym("clearsizecache")), nullptr);
  object_method(box, gensym("clearsizecache"));
  object_attr_setlong(box, gensym("viewvisibility"), 1);
  jboxview_viewvisibilitychanged(box);
  // The size is the patching pair of "boxview_getdefaultsize", not its presentation pair of 120 by
  // 90, and the corner stays at (10, 10).
  EXPECT_EQ(rectOf(p, "holder"), std::vector<double>({10, 10, 240, 180}));
}

TEST_F(JboxviewRecord, DragScrollingNeedsCommandAndShiftAndInALockedViewItsAttribute) {
  const struct {
    const char *what;
    // In modifiers, 1 is command and 2 is shift, so 3 is both held together.
    long locked, lockeddragscroll, modifiers;
    bool scrolls;
  } rows[] = {
      {"unlocked, command and shift", 0, 0, 3, true},
      {"unlocked, command only", 0, 0, 1, false},
      {"unlocked, shift only", 0, 0, 2, false},
      {"locked without the attribute", 1, 0, 3, false},
      {"locked with the attribute", 1, 1, 3, true},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.what);
    t_object *p = nullptr;
    t_object *box = holderIn(p, "zqviewobj");
    ASSERT_TRUE(box && jboxview_can_display_containingview(box));
    StandInView *outer = standIn(), *inner = standIn();
    // The lock that counts is that of the outer view, where the mouse is. It is set before the box
    // is shown in it.
    outer->locked = r.locked;
    show(box, outer, inner);
    object_attr_setlong(box, gensym("lockeddragscroll"), r.lockeddragscroll);
    // Empties the clue text so that a row that must not scroll can't find the text of the row
    // before it.
    nb::clueWritetext("", "");
    method down = zgetfn(box, gensym("mousedown")), drag = zgetfn(box, gensym("mousedrag")),
           up = zgetfn(box, gensym("mouseup"));
    ASSERT_TRUE(down && drag && up);
    zel::invoke<void>(down, box, &outer->ob, t_pt{20, 20}, r.modifiers);
    zel::invoke<void>(drag, box, &outer->ob, t_pt{25.9, 27}, r.modifiers);
    zel::invoke<void>(drag, box, &outer->ob, t_pt{30.5, 20}, r.modifiers);
    zel::invoke<void>(up, box, &outer->ob, t_pt{30.5, 20}, r.modifiers);
    // From the press at (20, 20) the pointer goes to (25.9, 27) and then (30.5, 20). The offset is
    // the net distance from the press, 30.5 - 20 = 10.5 and 20 - 20 = 0, so the 7 down and the 7
    // back up cancel out.
    double now[2] = {-1, -1};
    object_attr_getdouble_array(box, gensym("offset"), 2, now);
    EXPECT_DOUBLE_EQ(now[0], r.scrolls ? 10.5 : 0);
    EXPECT_DOUBLE_EQ(now[1], 0);
    const auto clue = nb::clueLastText();
    if (r.scrolls) {
      EXPECT_EQ(clue.first, "Move bpatcher Contents");
      // The clue shows whole numbers while the attribute keeps the fraction: 10.5 reads as 10.
      EXPECT_EQ(clue.second, "X Offset 10, Y Offset 0");
    } else {
      EXPECT_EQ(clue.second, "");
    }
    // A drag after the release moves nothing.
    zel::invoke<void>(drag, box, &outer->ob, t_pt{90, 90}, r.modifiers);
    object_attr_getdouble_array(box, gensym("offset"), 2, now);
    // Were the drag still going on, x would have become 90 - 20 = 70.
    EXPECT_DOUBLE_EQ(now[0], r.scrolls ? 10.5 : 0);
  }
}

TEST_F(JboxviewRecord, CachedAttributesSurviveARebuildOnce) {
  t_object *p = nullptr;
  t_object *box = holderIn(p, "zqviewobj");
  ASSERT_TRUE(box && jboxview_can_display_containingview(box));
  // Values are given as text and parsed by the attribute, so "3. 4." becomes the two floats of
  // "offset".
  const char *values[][2] = {{"viewvisibility", "1"}, {"offset", "3. 4."}, {"lockeddragscroll", "1"},
                             {"clickthrough", "1"},   {"enablehscroll", "1"}, {"enablevscroll", "0"},
                             {"lockedsize", "1"},     {"bgmode", "2"},       {"border", "1"}};
  for (auto &v : values) object_attr_setparse(box, gensym(v[0]), v[1]);
  t_dictionary *saved = dictionary_new();
  // A key that is no attribute of the record; it must not get into the cache, which is checked
  // further down.
  dictionary_appendlong(saved, gensym("unrelated"), 5);
  jboxview_dictionary_appendattributes(box, reinterpret_cast<t_object *>(saved));
  // The box is made again from its dictionary: a fresh box, a fresh record.
  t_object *p2 = nullptr;
  t_object *fresh = holderIn(p2, "zqviewobj");
  ASSERT_TRUE(fresh && jboxview_can_display_containingview(fresh));
  // Caching only stores the values with the box; jboxview_restorejboxviewattributes applies them,
  // so the two calls have to come in this order.
  ASSERT_EQ(jboxview_cachejboxviewattributes(fresh, reinterpret_cast<t_object *>(saved)), 0);
  t_object *kept = nullptr;
  ASSERT_EQ(object_obex_lookup(fresh, gensym("cached_jboxview_attributes"), &kept), 0);
  EXPECT_FALSE(dictionary_hasentry(reinterpret_cast<t_dictionary *>(kept), gensym("unrelated")));
  jboxview_restorejboxviewattributes(fresh);
  for (auto &v : values) {
    SCOPED_TRACE(v[0]);
    long n1 = 0, n2 = 0;
    // The pointers start null so that the call allocates the atoms; the test then owns them and
    // frees them below.
    t_atom *a1 = nullptr, *a2 = nullptr;
    object_attr_getvalueof(box, gensym(v[0]), &n1, &a1);
    object_attr_getvalueof(fresh, gensym(v[0]), &n2, &a2);
    ASSERT_EQ(n1, n2);
    // Reading every atom as a float lets one comparison serve the whole-number attributes and the
    // two floats of "offset".
    for (long i = 0; i < n1; ++i) EXPECT_EQ(atom_getfloat(a1 + i), atom_getfloat(a2 + i));
    sysmem_freeptr(a1);
    sysmem_freeptr(a2);
  }
  EXPECT_NE(object_obex_lookup(fresh, gensym("cached_jboxview_attributes"), &kept), 0) << "the cache entry is gone";
  freeobject(reinterpret_cast<t_object *>(saved));
}

TEST_F(JboxviewRecord, EachContainedViewIsFreedOnceWhicheverGoesFirst) {
  // The outer view first: its contained view goes with it, and the box's
  // end later frees nothing twice.
  {
    t_object *p = nullptr;
    t_object *box = holderIn(p, "zqviewobj");
    ASSERT_TRUE(box && jboxview_can_display_containingview(box));
    StandInView *outer = standIn(), *inner = standIn();
    show(box, outer, inner);
    // The test frees the outer view itself. Its count becomes 1, so TearDown leaves it alone.
    freeobject(&outer->ob);
    EXPECT_EQ(freed()[&inner->ob], 1);
    EXPECT_EQ(jboxview_find_containedview(box, &outer->ob), nullptr);
    EXPECT_EQ(zel::patcheredit::jboxview_containedcount(box), 0);
  }
  // The box first: the record frees what it still holds, once.
  {
    t_object *p = nullptr;
    t_object *box = holderIn(p, "zqviewobj");
    ASSERT_TRUE(box && jboxview_can_display_containingview(box));
    StandInView *outer = standIn(), *inner = standIn(), *second = standIn(), *inner2 = standIn();
    show(box, outer, inner);
    show(box, second, inner2);
    EXPECT_EQ(zel::patcheredit::jboxview_containedcount(box), 2);
    // An outer view that says "freepatcherview" before it goes.
    zel::patcheredit::jboxview_freecontainedview(box, &second->ob);
    EXPECT_EQ(freed()[&inner2->ob], 1);
    // "remove" takes the box as an object atom. It ends the box while both outer views are still
    // alive: inner is freed now, and inner2, already freed with its count at 1, must stay at 1.
    t_atom a;
    atom_setobj(&a, box);
    object_method_typed(p, gensym("remove"), 1, &a, nullptr);
    EXPECT_EQ(freed()[&inner->ob], 1);
    EXPECT_EQ(freed()[&inner2->ob], 1);
    // The outer views can go afterwards without a word to the freed record.
    freeobject(&outer->ob);
    freeobject(&second->ob);
    EXPECT_EQ(freed()[&inner->ob], 1);
  }
}

}  // namespace
}  // namespace zel::test
