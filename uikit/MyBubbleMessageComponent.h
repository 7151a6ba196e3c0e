// A bubble holding a text message: one line when it is short, balanced lines
// at most 250 pixels wide when it is long, with an optional activity light.
#pragma once

#include <memory>

#include "uikit/ActivityIndicator.h"
#include "uikit/MyBubbleContentComponent.h"

class MyBubbleMessageComponent : public MyBubbleContentComponent {
 public:
  /** A one-line text this wide or wider is laid out on several lines. */
  static constexpr float kLongTextWidth = 251.f;

  MyBubbleMessageComponent();
  ~MyBubbleMessageComponent() override;

  void getContentSize(int &width, int &height) override;
  void paintContent(juce::Graphics &, int width, int height) override;
  /** Called at the end of paintContent; nothing here. */
  virtual void paintAfterContent(juce::Graphics &) {}

  /** Shows the text near a point of a target rectangle (no attachment, no
      time-out). */
  void showAt(int x, int y, juce::Rectangle<int> target, const juce::String &text);
  /** Shows the text beside a rectangle (no attachment, no time-out). */
  void showAt(juce::Rectangle<int> target, const juce::String &text);
  /** Attaches to a component and shows the text beside it; again on the
      same target only the text changes. */
  void showAt(juce::Component *target, const juce::String &text);
  void updateTextLayout(const juce::String &text);

  bool isLongText() const { return oneLineWidth >= kLongTextWidth; }

  juce::Colour textColour;
  juce::Font font;
  juce::String oneLineText;
  float oneLineWidth = 0.f;
  std::unique_ptr<ActivityIndicator> indicator;
  juce::TextLayout layout;

 private:
  void lightIndicator();
  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MyBubbleMessageComponent)
};
