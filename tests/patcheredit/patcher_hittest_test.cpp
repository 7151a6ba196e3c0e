// The patcher hit test against the plain algorithm it shortens: try the
// nearest box (the front-most holding the point, else the closest), drop
// it when it answers nothing, repeat. Boxes far from the point are never
// tried, and a crowd of boxes under the point still yields its front-most.
#include <random>
#include <string>
#include <vector>

#include "patcheredit/jbox_hittest.h"
#include "patcheredit/jpatcher_geometry.h"
#include "tests/patcheredit/patcheredit_test_support.h"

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
