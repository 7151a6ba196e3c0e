// The area a group move's step repaints: every moved view's place before
// and after the step lies inside it, neighbours in a row come out as one
// rectangle, views far apart stay apart, and the merged area is never more
// than the views' own places painted one by one.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "patcherview/MoveRepaintArea.h"
#include "tests/support/ui_support.h"

namespace zel::test {
namespace {

struct Case {
  const char *name;
  std::vector<juce::Rectangle<int>> views;
  juce::Point<int> step;
  size_t rectangles;
};

std::int64_t area(const juce::Rectangle<int> &r) { return (std::int64_t)r.getWidth() * r.getHeight(); }

class MoveRepaintAreaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::startGui();
    top_.setBounds(0, 0, 800, 600);
    // The views sit in a layer offset inside the component repainted.
    top_.addAndMakeVisible(layer_);
    layer_.setBounds(10, 20, 700, 500);
  }
  juce::Component *addView(juce::Rectangle<int> r) {
    views_.push_back(std::make_unique<juce::Component>());
    layer_.addAndMakeVisible(*views_.back());
    views_.back()->setBounds(r);
    return views_.back().get();
  }
  juce::Component top_, layer_;
  std::vector<std::unique_ptr<juce::Component>> views_;
};

TEST_F(MoveRepaintAreaTest, EveryViewsOldAndNewPlaceIsCoveredByFewRectangles) {
  const Case cases[] = {
      {"a row of touching boxes", {{0, 0, 32, 28}, {30, 0, 32, 28}, {60, 0, 32, 28}, {90, 0, 32, 28}}, {4, 3}, 1},
      {"two boxes far apart", {{0, 0, 32, 28}, {400, 300, 32, 28}}, {4, 3}, 2},
      {"a box and the thin cord below it", {{0, 0, 32, 28}, {12, 28, 8, 60}}, {-4, 3}, 2},
      {"two cords over the same span", {{100, 100, 38, 68}, {100, 100, 38, 68}, {101, 100, 37, 68}}, {4, -3}, 1},
      {"two rows apart", {{0, 0, 32, 28}, {30, 0, 32, 28}, {0, 60, 32, 28}, {30, 60, 32, 28}}, {4, 3}, 2},
      {"no step", {{0, 0, 32, 28}, {30, 0, 32, 28}}, {0, 0}, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    views_.clear();
    MoveRepaintArea area_;
    std::int64_t apart = 0;
    std::vector<juce::Rectangle<int>> places;
    for (const auto &r : c.views) {
      area_.add(*addView(r), top_, c.step);
      const auto before = r + layer_.getPosition();
      places.push_back(before);
      places.push_back(before + c.step);
      apart += area(before.getUnion(before + c.step));
    }
    const auto &merged = area_.merged();
    EXPECT_EQ(merged.size(), c.rectangles);
    juce::RectangleList<int> covered;
    std::int64_t total = 0;
    for (const auto &m : merged) {
      covered.add(m);
      total += area(m);
    }
    for (const auto &p : places) EXPECT_TRUE(covered.containsRectangle(p)) << p.toString();
    EXPECT_LE(total, apart);
  }
}

TEST_F(MoveRepaintAreaTest, HiddenViewsAddNothingAndARepaintStartsAfresh) {
  MoveRepaintArea area_;
  juce::Component *hidden = addView({0, 0, 32, 28});
  hidden->setVisible(false);
  area_.add(*hidden, top_, {4, 3});
  EXPECT_TRUE(area_.merged().empty());
  area_.add(*addView({100, 0, 32, 28}), top_, {4, 3});
  ASSERT_EQ(area_.merged().size(), 1u);
  EXPECT_EQ(area_.merged().front(), juce::Rectangle<int>(110, 20, 36, 31));
  area_.repaint(top_);
  EXPECT_TRUE(area_.merged().empty());
}

}  // namespace
}  // namespace zel::test
