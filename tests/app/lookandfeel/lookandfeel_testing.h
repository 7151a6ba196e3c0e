// The world of the look-and-feel and widget tests: the kernel in the editor
// edition with the patcher, the application object (its preferences) and the
// patcher view classes, JUCE's GUI and the program's look-and-feel as the
// desktop's default; theme colours set to distinct values; pixel helpers.
#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

#include "tests/support/ui_support.h"
#include "zel/zel.h"

namespace zel::test::lookandfeel {

// Starts everything once per program; patcherview_initjuce makes the
// desktop's look-and-feel.
void startWorld();

// Makes or replaces a theme colour.
void setThemeColour(const char *id, juce::Colour c);

// An image of the size, transparent, with a Graphics over it.
struct Canvas {
  Canvas(int w, int h) : image(juce::Image::ARGB, w, h, true), g(image) {}
  juce::Colour at(int x, int y) const { return image.getPixelAt(x, y); }
  juce::Image image;
  juce::Graphics g;
};

// True when the two colours differ by at most tolerance in each channel.
bool near(juce::Colour a, juce::Colour b, int tolerance = 3);
std::string describe(juce::Colour c);
// The columns of the image between x0 and x1 (exclusive) that hold a pixel
// with alpha above 40: the first and last such column, -1 when none.
std::pair<int, int> inkColumns(const juce::Image &image, int x0, int x1);

class LookAndFeelTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

}  // namespace zel::test::lookandfeel
