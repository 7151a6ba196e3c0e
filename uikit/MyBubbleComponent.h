// A speech bubble: a rounded body with an optional arrow whose tip points at
// a target, placed on the display that holds the target so that it stays on
// screen. Subclasses give the content's size and paint it. The fields are
// public: subclasses and users set them directly before placing the bubble.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MyBubbleComponent : public juce::Component {
 public:
  MyBubbleComponent();
  ~MyBubbleComponent() override;

  /** The content's size; the body adds the insets. */
  virtual void getContentSize(int &width, int &height) = 0;
  /** Paints the content with the origin at the body's corner. */
  virtual void paintContent(juce::Graphics &, int width, int height) = 0;
  void paint(juce::Graphics &) override;

  //==============================================================================
  /** Places the bubble beside a screen rectangle, on the side with most room. */
  void setPosition(juce::Rectangle<int> target);
  /** Places the arrow's tip near a point that lies on or in the target. */
  void setPosition(int x, int y, juce::Rectangle<int> target);
  /** Builds the shape from the tip and the body (screen coordinates) and
      sets the bounds around it. */
  void updatePathAndBounds(int tipX, int tipY, juce::Rectangle<int> body);

  void setRound(double radius) { cornerRadius = (float)radius; }
  void setColours(juce::Colour top, juce::Colour bottom, juce::Colour outline);
  void setShowArrow(bool show) { arrow = show; }

  //==============================================================================
  /** Where the tip and the body go, in screen coordinates. */
  struct Placement {
    juce::Point<int> tip;
    juce::Rectangle<int> body;
  };
  /** Beside a rectangle, in a display's user area. */
  Placement placeBeside(juce::Rectangle<int> target, juce::Rectangle<int> userArea);
  /** Near a point of a target, in a display's user area. */
  Placement placeAtPoint(int x, int y, juce::Rectangle<int> target, juce::Rectangle<int> userArea);
  /** The body's size from the content's: width and plain height. */
  juce::Point<int> bodySize();

  //==============================================================================
  juce::Path bubblePath;
  juce::Rectangle<int> content;
  float cornerRadius = 3.f;
  int horizontalInset = 16;
  int verticalInset = 16;
  int arrowDistance = 10;
  bool tipDot = false;
  float tipDotRadius = 0.f;
  float margin = 3.f;
  int extraHeight = 0;
  int minimumWidth = 0;
  juce::Path tipDotPath;
  juce::Colour tipDotColour = juce::Colour(0xffff0000).withAlpha(0.3f);
  bool painted = true;
  int preferredSide = 0;
  bool arrow = false;
  juce::Colour topColour{0x00000000}, bottomColour{0x00000000}, outlineColour;
  bool customColours = false;
  bool centred = false;

 private:
  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MyBubbleComponent)
};
