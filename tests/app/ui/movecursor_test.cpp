// "movecursor" moves the real pointer: its packed point, x in the high and
// y in the low sixteen bits, read back from the X server.

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>

#include "zel/keystate.h"

namespace {

t_atom_long packed(int16_t x, int16_t y) { return (t_atom_long)((uint32_t)(uint16_t)x << 16 | (uint16_t)y); }

TEST(Movecursor, MovesThePointerToThePackedPoint) {
  juce::ScopedJuceInitialiser_GUI gui;
  for (const auto &[x, y] : {std::pair<int, int>{321, 123}, {40, 300}, {700, 2}}) {
    movecursor(packed((int16_t)x, (int16_t)y));
    const juce::Point<int> at = juce::Desktop::getMousePosition();
    EXPECT_EQ(at, juce::Point<int>(x, y)) << x << ", " << y;
  }
}

}  // namespace
