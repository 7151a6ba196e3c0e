// The patcher hit test against the plain algorithm it shortens: try the
// nearest box (the front-most holding the point, else the closest), drop
// it when it answers nothing, repeat. Boxes far from the point are never
// tried, and a crowd of boxes under the point still yields its front-most.
#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "patcheredit/jbox_hittest.h"
#include "patcheredit/jboxview.h"
#include "patcheredit/jpatcher_geometry.h"
#include "tests/patcheredit/patcheredit_testing.h"
#include "zel/obex.h"
#include "zel/object_register.h"
#include "zel/outlet.h"
#include "zel/symbol.h"

namespace zel::test {
namespace {

struct Answer {
  long area = 0, index = 0;
  t_object *box = nullptr;
};

// The plain algorithm: every eligible box is a candidate.
Answer reference(t_object *patcher, t_object *view, double x, double y) {
  std::vector<t_atom> left;
  for (t_object *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b)) {
    if (jbox_get_hidden(b) || jbox_get_ignoreclick(b)) continue;
    t_atom a;
    atom_setobj(&a, b);
    left.push_back(a);
  }
  Answer r;
  while (!left.empty()) {
    t_object *near = nullptr;
    jpatcher_nearestbox(patcher, view, (long)left.size(), left.data(), &near, x, y);
    if (!near) break;
    r.box = near;
    long index = 0;
    const long area = jbox_hittest(near, view, 0, nullptr, &index, x, y);
    if (area) {
      r.area = area;
      r.index = index;
      return r;
    }
    for (size_t i = 0; i < left.size(); ++i)
      if (atom_getobj(&left[i]) == near) left.erase(left.begin() + (long)i);
  }
  return r;
}

class PatcherHitTest : public EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    // Unlocked at zoom 1, not linked to any patcher.
    rec_ = view(nullptr, nullptr);
    view_ = &rec_->ob;
  }
  Answer ask(t_object *patcher, double x, double y) {
    Answer a;
    jpatcher_hittest(patcher, view_, &a.area, &a.box, &a.index, x, y);
    return a;
  }
  RecView *rec_ = nullptr;
  t_object *view_ = nullptr;
};

TEST_F(PatcherHitTest, AnswersAsTryingEveryBoxNearestFirst) {
  std::mt19937 random(57);
  std::uniform_real_distribution<double> place(0, 400), size(15, 90);
  std::vector<std::string> boxes;
  for (int i = 0; i < 40; ++i) {
    const std::string extra = i % 7 == 3 ? R"(,"ignoreclick":1)" : (i % 11 == 5 ? R"(,"hidden":1)" : "");
    boxes.push_back(cell("obj-" + std::to_string(i), place(random), place(random), size(random), size(random) / 3,
                         extra));
  }
  t_object *p = patcherOf(boxes);
  ASSERT_NE(p, nullptr);
  std::uniform_real_distribution<double> point(-20, 500);
  for (const long locked : {0L, 1L}) {
    rec_->locked = locked;
    int hits = 0;
    for (int i = 0; i < 600; ++i) {
      const double x = point(random), y = point(random);
      SCOPED_TRACE(testing::Message() << "locked " << locked << " at " << x << ", " << y);
      const Answer want = reference(p, view_, x, y), got = ask(p, x, y);
      ASSERT_EQ(got.area, want.area);
      if (want.area) {
        ++hits;
        ASSERT_EQ(got.box, want.box);
        if (want.area == 2 || want.area == 3) ASSERT_EQ(got.index, want.index);
      }
    }
    EXPECT_GT(hits, 40) << "the points must reach boxes";
  }
}

TEST_F(PatcherHitTest, ACrowdUnderThePointYieldsItsFrontMostBox) {
  std::vector<std::string> boxes;
  for (int i = 0; i < 90; ++i) boxes.push_back(cell("obj-" + std::to_string(i), 100 + i * 0.1, 100, 60, 20));
  t_object *p = patcherOf(boxes);
  ASSERT_NE(p, nullptr);
  const Answer a = ask(p, 130, 110);
  EXPECT_EQ(a.area, 7);
  // The patcher's last box is its front-most.
  EXPECT_EQ(a.box, jpatcher_get_lastobject(p));
  EXPECT_EQ(a.box, reference(p, view_, 130, 110).box);
}

}  // namespace
}  // namespace zel::test

// ---- boxes that show a patcher view

namespace zel::test {
namespace {

// A view with what the hit tests read, and the patcher it shows.
struct HitView {
  t_object ob;
  t_atom_long locked, presentation, autolockunselected;
  double zoomfactor;
  t_object *patcher;
};

t_class *hitViewClass() {
  static t_class *c = [] {
    t_class *k = class_new("zqhitview", nullptr, nullptr, sizeof(HitView), nullptr, 0);
    class_addattr(k, attr_offset_new("locked", gensym("long"), 0, nullptr, nullptr, offsetof(HitView, locked)));
    class_addattr(
        k, attr_offset_new("presentation", gensym("long"), 0, nullptr, nullptr, offsetof(HitView, presentation)));
    class_addattr(k, attr_offset_new("autolockunselected", gensym("long"), 0, nullptr, nullptr,
                                     offsetof(HitView, autolockunselected)));
    class_addattr(
        k, attr_offset_new("zoomfactor", gensym("float64"), 0, nullptr, nullptr, offsetof(HitView, zoomfactor)));
    class_addattr(k, attr_offset_new("patcher", gensym("object"), 0, nullptr, nullptr, offsetof(HitView, patcher)));
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// Which contained view a box's object gives for which outer view.
std::map<std::pair<t_object *, t_object *>, t_object *> &containedViews() {
  static std::map<std::pair<t_object *, t_object *>, t_object *> table;
  return table;
}

// An object box's object that shows a patcher view: it answers
// "candisplayview", shows it at once and gives the view the test chose.
struct ViewCell {
  t_object ob;
  void *out;
};

t_class *viewCellClass() {
  static t_class *c = [] {
    t_class *k = class_new("zqviewcell", zel::asMethod(+[]() -> void * {
                             auto *x = static_cast<ViewCell *>(
                                 object_alloc(class_findbyname(gensym("box"), gensym("zqviewcell"))));
                             if (x) x->out = outlet_new(x, nullptr);
                             return x;
                           }),
                           nullptr, sizeof(ViewCell), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](ViewCell *) -> long { return 1; }), "candisplayview", atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(+[](ViewCell *) -> long { return 1; }), "defaultvisibility", atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(+[](ViewCell *x, t_object *outer) -> t_object * {
                      t_object *box = nullptr;
                      object_obex_lookup(&x->ob, gensym("#B"), &box);
                      auto it = containedViews().find({box, outer});
                      return it == containedViews().end() ? nullptr : it->second;
                    }),
                    "getboxview", atomtype_cant, 0);
    class_register(gensym("box"), k);
    return k;
  }();
  return c;
}

class ContainedViewHitTest : public EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    viewCellClass();
    containedViews().clear();
  }
  void TearDown() override {
    // A freed outer view takes the views it contains with it.
    for (HitView *v : views_) freeobject(&v->ob);
    containedViews().clear();
    EditTest::TearDown();
  }
  static std::string holderCell(const std::string &id, double x, double y, double w, double h) {
    char rect[128];
    std::snprintf(rect, sizeof rect, R"(,"patching_rect":[%g,%g,%g,%g])", x, y, w, h);
    return box("newobj", "zqviewcell", id, rect);
  }
  HitView *newView(t_object *patcher, bool locked) {
    auto *v = static_cast<HitView *>(object_alloc(hitViewClass()));
    v->locked = locked ? 1 : 0;
    v->zoomfactor = 1;
    v->patcher = patcher;
    object_register(gensym("nobox"), symbol_unique(), v);
    views_.push_back(v);
    return v;
  }
  // The box shows the view's patcher inside itself for the outer view; the
  // box's record owns the inner view from now on.
  void shows(t_object *box, HitView *outer, HitView *inner) {
    containedViews()[{box, &outer->ob}] = &inner->ob;
    ASSERT_TRUE(jboxview_can_display_containingview(box));
    zel::patcheredit::jboxview_newcontainedview(box, &outer->ob);
    ASSERT_EQ(jboxview_find_containedview(box, &outer->ob), &inner->ob);
    views_.erase(std::remove(views_.begin(), views_.end(), inner), views_.end());
  }
  std::vector<HitView *> views_;
};

TEST_F(ContainedViewHitTest, ThePointGoesDownThroughEveryContainedViewToTheBoxUnderIt) {
  t_object *outer = patcherOf({holderCell("holder", 100, 100, 200, 150)});
  t_object *inner = patcherOf({cell("inside", 20, 30, 100, 60), holderCell("deep", 10, 100, 80, 40)});
  t_object *deepest = patcherOf({cell("bottom", 5, 5, 30, 20)});
  ASSERT_TRUE(outer && inner && deepest);
  HitView *outerView = newView(outer, false), *innerView = newView(inner, true), *deepView = newView(deepest, true);
  t_object *holder = boxOf(outer, "holder"), *deep = boxOf(inner, "deep");
  shows(holder, outerView, innerView);
  shows(deep, innerView, deepView);
  const struct {
    const char *what;
    double x, y;  // relative to the holder
    long area;
    t_object *box;
  } rows[] = {
      {"on a box of the contained patcher", 50, 50, 1, boxOf(inner, "inside")},
      {"on a box two views down", 10 + 15, 100 + 12, 1, boxOf(deepest, "bottom")},
      {"on nothing two views down", 10 + 60, 100 + 30, 0, nullptr},
      {"on nothing of the contained patcher", 180, 10, 0, nullptr},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.what);
    long area = -1, index = -1;
    t_object *hit = holder;
    EXPECT_EQ(jboxview_hittest(holder, &outerView->ob, &area, &hit, &index, r.x, r.y), r.area);
    EXPECT_EQ(area, r.area);
    EXPECT_EQ(hit, r.box);
    EXPECT_EQ(index, 0);
  }
  // A view for which the box shows no contained view: nothing, all cleared.
  long area = -1, index = -1;
  t_object *hit = holder;
  EXPECT_EQ(jboxview_hittest(holder, &innerView->ob, &area, &hit, &index, 50, 50), 0);
  EXPECT_EQ(area, 0);
  EXPECT_EQ(hit, nullptr);
  EXPECT_EQ(index, 0);
}

TEST_F(ContainedViewHitTest, AnEditedHolderInAnAutoLockedViewAnswersForWhatItShowsElseForItself) {
  t_object *outer = patcherOf({holderCell("holder", 100, 100, 200, 150)});
  t_object *inner = patcherOf({cell("inside", 20, 30, 100, 60)});
  ASSERT_TRUE(outer && inner);
  HitView *outerView = newView(outer, false), *innerView = newView(inner, true);
  outerView->autolockunselected = 1;
  t_object *holder = boxOf(outer, "holder");
  shows(holder, outerView, innerView);
  // Canvas points: the holder's origin is (100, 100).
  EXPECT_EQ(jbox_hittest(holder, &outerView->ob, 0, nullptr, nullptr, 150, 150), 1);
  EXPECT_EQ(jbox_hittest(holder, &outerView->ob, 0, nullptr, nullptr, 280, 110), 7);
  // Without the auto-lock the holder is an ordinary edited box.
  outerView->autolockunselected = 0;
  EXPECT_EQ(jbox_hittest(holder, &outerView->ob, 0, nullptr, nullptr, 150, 150), 7);
}

}  // namespace
}  // namespace zel::test
