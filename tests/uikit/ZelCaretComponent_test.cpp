// The caret keeps the editor's position and height and is one pixel wide.

#include "uikit/ZelCaretComponent.h"

#include <gtest/gtest.h>

namespace {

TEST(ZelCaretComponent, IsOnePixelWideAtTheGivenPlace) {
  juce::ScopedJuceInitialiser_GUI gui;
  juce::Component owner;
  ZelCaretComponent caret(&owner);
  const std::pair<juce::Rectangle<int>, juce::Rectangle<int>> rows[] = {
      {{5, 6, 9, 14}, {5, 6, 1, 14}}, {{0, 0, 0, 20}, {0, 0, 1, 20}}, {{-3, 40, 12, 7}, {-3, 40, 1, 7}}};
  for (auto [given, expected] : rows) {
    SCOPED_TRACE(given.toString().toStdString());
    caret.setCaretPosition(given);
    EXPECT_EQ(caret.getBounds(), expected);
  }
}

}  // namespace
